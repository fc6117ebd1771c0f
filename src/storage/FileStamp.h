#pragma once
// The stored state of a data file that a result was computed from. A window
// takes the stamp as it reads the file and, before it shows or prints the
// result as current, asks whether the file still holds what it held then.
//
// A check costs what changed, not the size of the file. It compares first
// the file's version: what the file system says of it (device, inode,
// size, modification and status-change times) and what the database
// engine's headers say (the database header, whose change counter every
// commit in the rollback mode raises; of a file in write-ahead-log mode the
// log's header and its last commit, which every commit there moves on). An
// unchanged version proves an unchanged file once its times can be trusted:
// a replace or a copy over the file moves its identity or its times, and a
// commit of any client of the engine its counters. The file system stamps
// every write with its coarse clock (CLOCK_REALTIME_COARSE), so a write
// made after that clock was read gets a time no earlier than what was read:
// times that lie before the clock as read just before the version are
// moved by any later write. Where the times show the file system keeps
// them coarser (tens of milliseconds, whole seconds: the times' own digits
// tell), they must lie that step, or two seconds for whole seconds, before
// the clock. Nothing of this asks for a right that only the file's owner
// has: every user allowed to write the file gets the same cheap check.
//
// Where the version moved, or cannot be trusted, the file's bytes decide,
// kept as a hash of each page (FilePages.h): the file is compared page by
// page with what it held, so that a change of its times, its mode, its
// owner or its extended attributes alone (touch, chmod, a sync client, a
// backup tool) leaves it current, and the version found then is the one
// compared next time. Of a database the pages leave out the header bytes
// that only record that a write happened, so that a commit that changes no
// stored value leaves results current; a save that replaces the file, also
// with a file of the same size, header and times, makes it stale, and
// saving the same content again does not. A file that cannot be read is
// never current.
//
// A database in write-ahead-log mode keeps its latest commits in its log
// (path + "-wal") until they are checked into the file: its size, times and
// last commit are part of the version (an absent log and an empty one are
// the same), and the pages are those the engine reads with the log's
// commits (FilePages.h), which a checkpoint leaves as they were.
//
// A stamp taken as a window reads a file keeps the file's pages and
// version, in either journal mode, not its rows: its bytes are its content.
// Reading every row would cost many times what the pages cost (seconds for
// a file of tens of megabytes, against milliseconds), and the pages as the
// engine reads them already stay the same through whatever the engine does
// to a file in write-ahead-log mode without a commit: a checkpoint, a log
// cut to nothing or begun again from its start. Any commit of another
// program that changes a stored value moves them, whatever it did to the
// log first (the log's header and last commit are compared, and where its
// run is another one the pages are read again). A rewrite of the pages that
// changes no row (VACUUM) is taken for a change, in either mode: the safe
// way round.
//
// The content as the engine reads it (ContentDigest: the schema and every
// row of every table, in stored order) is kept of what the program wrote or
// built itself (OfWrittenContent, OfBuiltFile, and OfNewFile where its
// log holds commits), and of a file whose bytes cannot be read (none
// there). Where the pages differ, that content decides.
//
// The pages of a stamp taken as a window reads a file are read whole (the
// read costs as much). A stamp of what the program has just written is taken from what it
// wrote: of a new file built beside, its pages read whole; of a commit into
// the file, the pages of the stamp the write rested on with those the
// commit wrote read again (OwnCommitStamp.h). One stamp serves one thread
// at a time.
#include "storage/EngineHeaders.h"
#include "storage/FileIdentity.h"
#include "storage/FilePages.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

struct sqlite3;

// The content of the database open on db as the engine reads it, inside the
// caller's transaction: its schema and the rows of its tables in stored
// order, each value with its type (not the pages, the header's counters, the
// journal mode, nor whether a commit still lies in the log). Empty when the
// engine cannot read it.
QByteArray ContentDigest(sqlite3* db);
// The same of the file at path, read through a connection of its own in one
// read transaction; of no file (none there) a digest of that absence; of a
// file the engine does not read (no database, a journal it may not undo) a
// digest of its bytes; empty when it cannot be read at all.
QByteArray ContentDigestOf(const QString& path);

// While an object of this class lives, the reads of ContentDigestOf on this
// thread wait for no lock that another connection holds (the check of a
// source made while the target's write lock is held must hold nothing while
// it waits): a read that finds one is not made, and busy() says so.
class ReadsWaitForNoLock {
public:
    ReadsWaitForNoLock();
    ~ReadsWaitForNoLock();
    ReadsWaitForNoLock(const ReadsWaitForNoLock&) = delete;
    ReadsWaitForNoLock& operator=(const ReadsWaitForNoLock&) = delete;
    // A read found a lock held, and could not be made.
    bool busy() const { return busy_; }

private:
    friend QByteArray ContentDigestOf(const QString& path);
    ReadsWaitForNoLock* previous_;
    bool busy_ = false;
};

class FileStamp {
public:
    // Of no file: never current.
    FileStamp() = default;
    // Taken now: the version and the digest of the bytes.
    explicit FileStamp(const QString& path);
    // Taken now, and of a file whose bytes cannot be read (none there), with
    // the content as the engine reads it (ContentDigestOf).
    enum class WithContent { Kept };
    FileStamp(const QString& path, WithContent);
    // Of what a write put into the file at path: its content (ContentDigest)
    // and no bytes; with no content, of a file whose content is not known
    // (never current).
    static FileStamp OfWrittenContent(const QString& path, QByteArray content);
    // Of a file lying at built, complete, as it would be at path (a copy of
    // it put there, or its content written there in place): its bytes and
    // its content.
    static FileStamp OfBuiltFile(const QString& path, const QString& built);
    // Of the file this program has just built at building, complete and
    // closed by its writer, that is to be renamed over path: its pages read
    // whole and its version taken. Once it is renamed, renamedIntoPlace().
    static FileStamp OfNewFile(const QString& path, const QString& building);
    // Of the file at path that this program has just committed to, taken
    // where no other program can have committed since (under the read lock
    // that follows the commit): its version, and its pages as before holds
    // them (the stamp the write rested on, whose bytes the file held when it
    // was checked under the write lock) with the pages numbered in written
    // read again (those the connection wrote into the file and into its
    // log, and any beyond the old end); without either, read whole. The times
    // of a commit made just now cannot be trusted yet: trustOnceTheClockPassed().
    static FileStamp OfOwnCommit(const QString& path, const FileStamp* before,
                                 const std::vector<std::uint32_t>* written);
    // A stamp of OfNewFile once the file has been renamed over its path (the
    // rename moved only its status-change time): the same stamp of the file
    // there. Should the file there be another, or have changed since, of a
    // file whose content is not known.
    FileStamp renamedIntoPlace() const;
    // To be called holding no lock, right after the stamp of a write of the
    // program's own: waits (a clock tick at most) until the file system's
    // clock has passed the file's times, and trusts them when the file's
    // version is still the stamp's. Where the file system keeps whole
    // seconds, or the times lie ahead of the clock, nothing is waited for:
    // the next check compares the pages.
    void trustOnceTheClockPassed();

    const QString& path() const { return path_; }
    // Whether the stamp knows anything of what the file held (a version,
    // bytes or content): a stamp that knows nothing is never current.
    bool isKnown() const { return version_.file.exists || bytes_.isKnown() || !content_.isEmpty(); }
    // True while the file holds the content it held when the stamp was taken.
    bool isCurrent() const;
    // Whether the last check of this stamp (isCurrent, holdsThrough) found
    // the file holding its bytes, by the version or page by page: its pages
    // and version are then the file's as it was at that check.
    bool bytesHeldAtLastCheck() const { return bytesHeld_; }

    // The content kept; empty when none was.
    const QByteArray& content() const { return content_; }
    // Under the engine's write lock on the file, db being the connection
    // that holds it (inside its transaction; null when the file is no
    // database the lock was taken on): true when the file holds what the
    // stamp was taken of, its version or its bytes the same or, where they
    // are not, its content. current, when given, receives the content found
    // (empty when the version or the bytes decided, or when the engine could
    // not read it).
    bool holdsThrough(sqlite3* db, QByteArray* current = nullptr) const;
    // Whether the file holds what the stamp was taken of by its version or
    // its bytes, its content not read (a check where it may not be).
    bool holdsByBytes() const { return bytesCurrent(); }
    // The same stamp at another path, where a copy of the file has just
    // been made: while the file still holds what the stamp was taken of, the
    // copy is taken as it lies (a copy through the engine's backup lays its
    // pages out anew); else the copy holds what the stamp was taken of while
    // it has the same bytes, or (of a file in write-ahead-log mode) the same
    // content.
    FileStamp movedTo(const QString& path) const;

    // What the file system and the engine's headers say of the file,
    // compared before its content.
    struct Version {
        FileIdentity file;
        QByteArray header;    // the first bytes: a database's header
        FileIdentity log;     // all 0 when there is no log beside the file, or it is empty
        QByteArray logHeader; // empty with no log
        LogCommit lastCommit; // the log's last commit
        bool operator==(const Version&) const = default;
    };

    // The version the stamp was taken with, or that its last check found
    // the file holding its bytes with.
    const Version& version() const { return version_; }

private:
    // Takes the version and the pages of the file at at (path_ or a file
    // built for it); true when it could be read and did not move meanwhile.
    bool confirm(const QString& at);
    // True while the version, or else the pages, are those the stamp confirmed last.
    bool bytesCurrent() const;
    // True when the content read now is the one kept; the pages read just
    // before it are then confirmed as its, when nothing moved meanwhile.
    bool contentCurrent() const;

    QString path_;
    mutable FilePages bytes_; // not known: the bytes are not known
    QByteArray content_;      // empty: not kept
    // The version with which the content was last found to be the stamp's
    // (file.exists false: none), and whether it can be trusted.
    mutable Version version_;
    mutable bool trusted_ = false;
    mutable bool bytesHeld_ = false;
};
