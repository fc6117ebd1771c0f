#pragma once
// The database engine's headers and journal pages, read from their bytes
// (SQLite file format: the database header, the rollback journal, the
// write-ahead log header). Plain functions of byte arrays: nothing here
// opens a file.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <optional>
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
// The same as the engine first writes it: with its magic, or with zeros in
// its place (the engine writes the magic as it first syncs the journal).
bool IsJournalHeaderAsBegun(const QByteArray& header);
// The smallest journal header the engine writes whole, its padding zeros:
// a journal's page size and sector size are never below this.
constexpr int kSmallestJournalHeader = 512;
// A journal header whose count of records is -1: the engine's mark of a
// journal whose records run to its end, which it writes where it does not
// sync the journal (syncs off).
bool IsUnsyncedJournalHeader(const QByteArray& header);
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
// Each page record of such a journal in its order: the page's number and
// its original bytes (fewer where the journal ends early).
using EachJournalPage = std::function<void(std::uint32_t number, const QByteArray& page)>;
void ForEachJournalPage(const JournalBytes& bytesAt, qint64 journalSize, std::uint32_t pageSize,
                        const EachJournalPage& each);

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

// The frames of a write-ahead log as the engine recovers them (SQLite file
// format, write-ahead log). Frames follow the log's header, each a 24-byte
// frame header (the page number, the database's size in pages where the
// frame ends a commit, the log header's two salts, two checksums) and its
// page. The checksums run on from frame to frame: they start from the log
// header's own (bytes 24-31, the sums of its first 24 bytes), take in each
// frame header's first 8 bytes and its page, and a frame is valid only where
// its salts are the log header's, its page number is not 0 and its header's
// checksums (bytes 16-23) are those sums. The frames of the log's present
// run are the valid ones up to the first that is not: beyond lie frames of
// an earlier run, or one another program was killed while writing (its
// header written, its page not yet), which the engine never reads. Of a log
// whose header's checksum fails the engine reads no frame.
//
// Each frame of that run is given to each in order: its number from 0, its
// frame header and its page (valid only during the call). Every page of the
// run is read (in runs of about a megabyte): the cost follows the size of
// the log (the commits since it was last checked into the file), not the
// database's. False when the log could not be read as far as its size
// says (a read failed, or the log was cut meanwhile).
using EachLogFrame = std::function<void(qint64 frame, QByteArrayView header, QByteArrayView page)>;
constexpr int kLogFrameHeaderBytes = 24;
bool ForEachFrameInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader,
                       const EachLogFrame& each);

// The page number a frame header names, and the database's size in pages
// it gives where it ends a commit (0 where it does not).
std::uint32_t FramePageNumber(QByteArrayView frameHeader);
std::uint32_t FrameCommitSize(QByteArrayView frameHeader);

// The last commit a write-ahead log holds, as the engine recovers it: the
// frame of the log's present run (ForEachFrameInLog) that ends its last
// commit (its number from 0, -1 when the run holds no commit) and its frame
// header, whose checksums stand for every frame up to it. None where the
// log could not be read as far as its size says (a read failed, or the log
// was cut meanwhile): the frames beyond the failure may end commits, and
// "no commit" would say more than was read.
struct LogCommit {
    qint64 frame = -1;
    QByteArray frameHeader;
    bool operator==(const LogCommit&) const = default;
};
std::optional<LogCommit> LastCommitInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader);

// The frames of a log's present run that follow its commit after (as
// LastCommitInLog, or this, found it earlier in a log whose header was
// logHeader). The engine only appends to a run until it begins another,
// which gives the log's header new salts: where after's frame still lies
// where it lay, its header the same (whose checksums stand for every frame
// up to it), the run is the one it ended, and only the frames after it are
// read, each given to each as ForEachFrameInLog gives it, its checksums
// running on from after's: Continued. Where it does not lie there (another
// run began, the log was cut) or the log's header fails its checksum,
// nothing is given: OtherRun. Unreadable where
// the log could not be read as far as its size says. An after of no commit
// (frame -1) reads the run from its start.
enum class LogRun { Continued, OtherRun, Unreadable };
LogRun ForEachFrameInLogAfter(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader,
                              const LogCommit& after, const EachLogFrame& each);
