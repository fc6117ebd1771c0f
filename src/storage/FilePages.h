#pragma once
// The bytes of a data file kept as a hash of each of its pages (of a
// database its pages as the engine writes them; of any other file blocks of
// 4 KB). Of a database in write-ahead-log mode whose log holds commits, the
// pages are those the engine reads: each page as the last commit in the log
// has it, else as the file has it, up to the size that commit gives the
// database (SQLite file format: a frame's header names its page and, where
// the frame ends a commit, the database's size in pages; only the frames
// whose checksums hold count, EngineHeaders.h), so that a
// checkpoint, which copies pages from the log into the file and empties
// the log, changes none of them. A log beside the file that is no log of
// its pages is kept in blocks of 64 KB.
//
// A page list serves where one digest of the whole file could not: the
// stamp of a commit of the program's own is the list of the file before it
// with only the pages that commit wrote read again, so that it costs what
// changed, not what the file weighs; and a file whose times, mode or owner
// moved is compared page by page with what it held.
//
// Of a log the list keeps where its commits ended (its header and its last
// commit, EngineHeaders.h): while the log runs on from there, a later look
// reads only the frames after it, and compares the pages they hold. The
// engine writes a database in write-ahead-log mode only where a checkpoint
// copies pages from the log into it, which leaves every page as the engine
// reads it: while the run goes on, the file's own pages are not read again;
// where there was no commit in the log, they stand while the file is as the
// system said it was (the same file, size and times), where those times lay
// a step before the file system's clock as the pages were read (FileTimes.h:
// a write within that tick keeps them). A run that began since, or a file
// that moved under a log of no commit, or whose times could not be trusted,
// is read whole.
//
// Of a database's first page the bytes that only record that a write
// happened (SQLite file format: the change counter, 24-27; the counter for
// which the page count is valid and the version of the engine that wrote
// last, 92-99) are left out, so that a commit that changes no stored value
// leaves the pages as they were. The hash is Qt's qHashBits with a fixed
// seed: 64 bits a page, fast, never stored beyond the process.
#include "storage/EngineHeaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class FilePages {
public:
    // Of bytes not known.
    FilePages() = default;
    // The pages of the file at path and of its log, read whole now; not
    // known when the file, or a log with content beside it, cannot be read.
    static FilePages Read(const QString& path);
    // The pages of the file at path which held these, once a write changed
    // the pages numbered in written (from 1, as the engine numbers them:
    // those written into the file and those of the frames written into its
    // log) and nothing else below the old end: those read again, and
    // whatever lies beyond the old end now. Where these are not known, the
    // page size moved or most pages changed, the file read whole.
    FilePages afterWrite(const QString& path, const std::vector<std::uint32_t>& written) const;

    bool isKnown() const { return known_; }
    // Whether the file at path, and its log, hold exactly these bytes now:
    // their sizes, then page by page up to the first that differs.
    bool heldBy(const QString& path) const;
    // One digest of all the pages, to be compared with another's.
    QByteArray digest() const;
    // How many pages of the file (a partial last one counted).
    qsizetype pageCount() const { return pages_.size(); }

private:
    // Whether the file at path and its log hold these bytes, read from what
    // changed since (the frames after the last commit these include); none
    // where that cannot tell, and everything is to be read.
    std::optional<bool> heldSince(const QString& path) const;

    bool known_ = false;
    std::uint32_t pageSize_ = 0;
    // Of the pages as the engine reads them with the log's commits: their
    // count times the page size.
    qint64 fileSize_ = 0;
    QList<quint64> pages_;
    // A log beside the file that is no log of its pages, in blocks.
    qint64 logSize_ = 0;
    QList<quint64> log_;
    // The pages include the log's commits.
    bool withLog_ = false;
    // Of those commits: the log's header, its last commit and the pages its
    // commits hold (sorted), from which a later look goes on.
    QByteArray logHeader_;
    LogCommit lastCommit_;
    std::vector<std::uint32_t> logPages_;
    // The file as the system said it was when its pages were read, and
    // whether its times then lay a step before the file system's clock
    // (FileTimes.h): only then is the same identity, size and times now
    // the same bytes.
    struct Seen {
        std::uint64_t device = 0, inode = 0;
        qint64 size = -1, modifiedNs = 0, statusChangedNs = 0;
        bool trusted = false;
        bool sameFile(const Seen& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
                   statusChangedNs == o.statusChangedNs;
        }
    } seen_;
};

// How many pages and log blocks this process has hashed so far: the work a
// stamp did, for tests that show a check read no more than what changed.
std::uint64_t PagesHashed();
