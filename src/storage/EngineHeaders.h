#pragma once
// The database engine's headers and journal pages, read from their bytes
// (SQLite file format: the database header, the rollback journal, the
// write-ahead log header). Plain functions of byte arrays: nothing here
// opens a file.
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// The sizes of the headers: a database file's first bytes, a rollback
// journal's and a write-ahead log's.
constexpr int kDatabaseHeaderBytes = 100;
constexpr int kJournalHeaderBytes = 28;
constexpr int kLogHeaderBytes = 32;

// What a database header says; pageSize 0 when it is no database.
struct DatabaseHeader {
    std::uint32_t pageSize = 0;
    bool writeAheadLog = false;
    std::uint32_t changeCounter = 0;
    // The size in pages as the engine takes it: the header's count while it
    // is valid (written by the commit that the change counter records), else
    // the file's size.
    std::uint32_t pageCount = 0;
    // The pages the file holds, by its size.
    qint64 pagesOnDisk = 0;
};
// The header at the start of bytes (the first bytes of a file of fileSize
// bytes, or a copy of its first page).
DatabaseHeader ParseDatabaseHeader(const QByteArray& bytes, qint64 fileSize);

// A rollback journal's header: its magic and a valid page size.
bool IsJournalHeader(const QByteArray& header);
// A journal whose first byte is 0 is not hot: the engine ignores it (an
// outside tool in PERSIST mode leaves it so after every commit).
bool IsHotJournal(const QByteArray& header);
// The page size a journal's header records, and the file's size in pages
// when the interrupted write began.
std::uint32_t JournalPageSize(const QByteArray& header);
std::uint32_t JournalOriginalPageCount(const QByteArray& header);

// A write-ahead log's header: its magic (either checksum byte order) and a
// valid page size; and that page size.
bool IsLogHeader(const QByteArray& header);
std::uint32_t LogPageSize(const QByteArray& header);

// What a rollback journal holds: the number of every page it has an
// original of, and the original of page 1 (empty when it holds none).
struct JournalPages {
    std::vector<std::uint32_t> numbers;
    QByteArray pageOne;
};
// The bytes of a journal from offset, count of them (fewer at its end).
using JournalBytes = std::function<QByteArray(qint64 offset, qint64 count)>;
// The pages of a journal of journalSize bytes whose pages are pageSize bytes.
JournalPages ReadJournalPages(const JournalBytes& bytesAt, qint64 journalSize, std::uint32_t pageSize);

// Whether a hot journal can be the one of a database file as it is now: No,
// or yes by the page counts alone, or by its copy of the first page too:
// FirstPage when the file's first page is still that copy (the interrupted
// write had not written it), FirstPageWritten when the file's is that copy
// one commit on (the write had written it: killed within its commit, or
// after its cache spilled the first page).
enum class JournalFit { No, PageCounts, FirstPage, FirstPageWritten };
// journalHeader and pages are the journal's, file the file's header;
// filePageOne gives the file's first page, read only when it is needed.
JournalFit FitOfJournal(const QByteArray& journalHeader, const JournalPages& pages, const DatabaseHeader& file,
                        const std::function<QByteArray()>& filePageOne);

// The super-journal a rollback journal names, as the engine reads it. A
// transaction of the engine that writes several database files at once
// (files attached to one connection) lists their journals in a super-journal
// beside the first of them, and names it at the end of each journal (the
// lock page's number, the name's bytes, their count, the sum of the bytes as
// the platform's chars, the journal's magic; counts big-endian). Its
// removal is that transaction's commit: a journal whose super-journal is
// gone belongs to a committed transaction, and the engine removes it
// without undoing anything. Empty when the journal of journalSize bytes
// names none (or that record is not whole).
QByteArray SuperJournalNamedBy(const JournalBytes& bytesAt, qint64 journalSize);

// The last commit a write-ahead log holds, as the engine recovers it from
// the log: frames follow the header, each a 24-byte frame header (page
// number, the database's size in pages where the frame ends a commit, the
// log header's two salts, a checksum of this frame and every one before it)
// and its page; the frames of the log's present run are those with its
// salts, up to the first without them (the run before it lies beyond). The
// frame that ends the last commit of that run (its number from 0, -1 when
// the run holds no commit) and its frame header, whose checksum stands for
// every frame up to it. Read frame header by frame header: the cost follows
// the frames in the log (the commits since it was last checked into the
// file), not the database's size. The checksums are not verified: a torn
// last frame is taken for a commit the engine would not take, which makes
// the log look changed, never unchanged.
struct LogCommit {
    qint64 frame = -1;
    QByteArray frameHeader;
    bool operator==(const LogCommit&) const = default;
};
constexpr int kLogFrameHeaderBytes = 24;
LogCommit LastCommitInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader);
// The number of the page of every frame of the log's present run up to the
// frame that ends its last commit (the pages a checkpoint writes into the
// database), in the order of the frames; none when the run holds no commit.
std::vector<std::uint32_t> PagesInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader);
