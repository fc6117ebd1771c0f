#include "storage/FileStamp.h"

#include "storage/EngineConnections.h"
#include "storage/FileTimes.h"

#include <sqlite3.h>

#include <QCryptographicHash>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include <ctime>

#include <fcntl.h>

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// Times further ahead of the clock than this are of another clock (a
// network file system's): not waited for.
constexpr auto kLongestWait = std::chrono::milliseconds(200);

std::int64_t nowNs(clockid_t clock)
{
    struct timespec now {};
    ::clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// How often the coarse clock the file system stamps writes with moves on
// (the kernel's tick: 1 to 10 ms).
std::int64_t coarseTickNs()
{
    static const std::int64_t tick = [] {
        struct timespec resolution {};
        ::clock_getres(CLOCK_REALTIME_COARSE, &resolution);
        return std::max<std::int64_t>(1, std::int64_t(resolution.tv_sec) * kNsPerSecond + resolution.tv_nsec);
    }();
    return tick;
}

// The last commit of the log held open, of size bytes with header: where
// known (a version read before) has the same log header, only the frames
// after its last commit are read (EngineHeaders.h), so that the check costs
// the commits made since, not the log. None where the log could not be
// read to its end.
std::optional<LogCommit> lastCommitOf(const PlainFile& log, qint64 size, const QByteArray& header,
                                      const FileStamp::Version* known)
{
    const auto bytesAt = [&](qint64 offset, qint64 count) { return log.bytesAt(offset, count); };
    if (known && known->logHeader == header && known->lastCommit.frame >= 0) {
        LogCommit last = known->lastCommit;
        switch (ForEachFrameInLogAfter(bytesAt, size, header, known->lastCommit,
                                       [&](qint64 frame, QByteArrayView frameHeader, QByteArrayView) {
                                           if (FrameCommitSize(frameHeader) != 0)
                                               last = {frame, frameHeader.toByteArray()};
                                       })) {
        case LogRun::Continued: return last;
        case LogRun::Unreadable: return std::nullopt;
        case LogRun::OtherRun: break;
        }
    }
    return LastCommitInLog(bytesAt, size, header);
}

// The version of the file at path, read twice over (the file system's
// word on it before and after its headers): false when it is no plain file,
// cannot be read, or changed while it was read. known: a version of the
// file read before, from which the log's commits since are read.
bool readVersion(const QString& path, FileStamp::Version& out, const FileStamp::Version* known = nullptr)
{
    out = {};
    out.file = IdentityOf(path, Links::Followed);
    if (!out.file.plain)
        return false;
    {
        const PlainFile held(path, O_RDONLY, Links::Followed);
        if (!held.isOpen())
            return false;
        out.header = held.bytesAt(0, kDatabaseHeaderBytes);
    }
    const QString logPath = LogOf(path);
    const FileIdentity log = IdentityOf(logPath, Links::Followed);
    if (log.plain && log.size > 0) {
        const PlainFile heldLog(logPath, O_RDONLY, Links::Followed);
        if (!heldLog.isOpen())
            return false; // a log it may not read: what the file holds cannot be told
        out.log = log;
        out.logHeader = heldLog.bytesAt(0, kLogHeaderBytes);
        const std::optional<LogCommit> last = lastCommitOf(heldLog, log.size, out.logHeader, known);
        if (!last)
            return false; // read short, or cut meanwhile: what the log holds cannot be told
        out.lastCommit = *last;
    }
    const FileIdentity after = IdentityOf(path, Links::Followed);
    const FileIdentity logAfter = IdentityOf(logPath, Links::Followed);
    return after == out.file && (logAfter.plain && logAfter.size > 0 ? logAfter : FileIdentity{}) == out.log;
}

bool readVersion(const QString& path, FileStamp::Version& out, int attempts,
                 const FileStamp::Version* known = nullptr)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (readVersion(path, out, known))
            return true;
    return false;
}

// The content of a file that is not there: no digest looks like it.
const QByteArray kAbsent = QByteArrayLiteral("no file");

// Values handed to the hash in blocks (one call per value would cost more
// than the hashing).
class ContentHash {
public:
    void add(const void* data, qsizetype size)
    {
        buffer_.append(static_cast<const char*>(data), size);
        if (buffer_.size() >= 1 << 16)
            flush();
    }
    void addNumber(std::int64_t value) { add(&value, sizeof value); }
    void addSized(const void* data, int size)
    {
        addNumber(size);
        if (size > 0)
            add(data, size);
    }
    QByteArray result()
    {
        flush();
        return hash_.result();
    }

private:
    void flush()
    {
        hash_.addData(buffer_);
        buffer_.clear();
    }
    QCryptographicHash hash_{QCryptographicHash::Sha1};
    QByteArray buffer_;
};

enum class Rows { Added, NotPrepared, Failed };

// Every row of the query, each value with its type: 1 and 1.0, "1" and a
// blob of the same bytes, Null and an empty text all differ.
Rows addRows(sqlite3* db, const QByteArray& sql, ContentHash& hash)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return Rows::NotPrepared;
    }
    const int columns = sqlite3_column_count(st);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        hash.add("r", 1);
        for (int c = 0; c < columns; ++c) {
            const char type = static_cast<char>(sqlite3_column_type(st, c));
            hash.add(&type, 1);
            switch (type) {
            case SQLITE_INTEGER: hash.addNumber(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: {
                const double value = sqlite3_column_double(st, c);
                std::int64_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                hash.addNumber(bits);
                break;
            }
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(st, c);
                hash.addSized(text, sqlite3_column_bytes(st, c));
                break;
            }
            case SQLITE_BLOB: {
                const void* blob = sqlite3_column_blob(st, c);
                hash.addSized(blob, sqlite3_column_bytes(st, c));
                break;
            }
            default: break; // Null
            }
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? Rows::Added : Rows::Failed;
}

// The times of the file and of its log, where there is one.
std::vector<std::int64_t> timesOf(const FileStamp::Version& v)
{
    std::vector<std::int64_t> times = {v.file.modifiedNs, v.file.statusChangedNs};
    if (v.log.exists)
        times.insert(times.end(), {v.log.modifiedNs, v.log.statusChangedNs});
    return times;
}

// The latest of the version's times.
std::int64_t latestTime(const FileStamp::Version& v)
{
    const std::vector<std::int64_t> times = timesOf(v);
    return *std::max_element(times.begin(), times.end());
}

// The step of the file system's times as the version's times show it.
std::int64_t timeStep(const FileStamp::Version& v) { return TimeStepOf(timesOf(v)); }

// Whether the version's times lie a step of the file system's times before
// the clock as read before the version (FileTimes.h).
bool trustedTimes(const FileStamp::Version& version, std::int64_t clockBeforeNs)
{
    return TimesLieBeforeClock(timesOf(version), clockBeforeNs);
}

// The versions the same but for the file's status-change time (which a
// rename moves).
bool sameButStatusChange(FileStamp::Version a, const FileStamp::Version& b)
{
    a.file.statusChangedNs = b.file.statusChangedNs;
    return a == b;
}
} // namespace

QByteArray ContentDigest(sqlite3* db)
{
    if (!db)
        return {};
    ContentHash hash;
    // What each table, index, view and trigger is, not where its pages lie.
    if (addRows(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name", hash) != Rows::Added)
        return {};
    QList<QByteArray> tables;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &st,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return {};
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            // A virtual table keeps its rows in tables of its own, read as any table.
            const QByteArray sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (!sql.trimmed().toUpper().startsWith("CREATE VIRTUAL"))
                tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return {};
    }
    for (const QByteArray& table : tables) {
        hash.addSized(table.constData(), int(table.size()));
        const QByteArray quoted = '"' + QByteArray(table).replace('"', "\"\"") + '"';
        // In stored order, each row with its row number (none in a table
        // without one, read in the order of its key).
        Rows rows = addRows(db, "SELECT _rowid_, * FROM " + quoted + " ORDER BY _rowid_", hash);
        if (rows == Rows::NotPrepared)
            rows = addRows(db, "SELECT * FROM " + quoted, hash);
        if (rows != Rows::Added)
            return {};
    }
    return hash.result();
}

namespace {
thread_local ReadsWaitForNoLock* readsWaitForNoLock = nullptr;
} // namespace

ReadsWaitForNoLock::ReadsWaitForNoLock() : previous_(readsWaitForNoLock) { readsWaitForNoLock = this; }

ReadsWaitForNoLock::~ReadsWaitForNoLock() { readsWaitForNoLock = previous_; }

QByteArray ContentDigestOf(const QString& path)
{
    const FileIdentity there = IdentityOf(path, Links::Followed);
    if (!there.exists)
        return kAbsent;
    if (!there.plain)
        return {};
    EngineConnection connection;
    QByteArray digest;
    int code = connection.openReading(path);
    if (code == SQLITE_OK) {
        if (!readsWaitForNoLock)
            connection.waitAsTheEngineWaits();
        sqlite3* db = connection.handle();
        code = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) {
            digest = ContentDigest(db);
            if (digest.isEmpty())
                code = sqlite3_extended_errcode(db);
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    connection.close();
    if (readsWaitForNoLock && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED))
        readsWaitForNoLock->busy_ = true;
    // What the engine takes for no database (or will not read as one) is its bytes.
    if (digest.isEmpty() && (code & 0xff) == SQLITE_NOTADB) {
        const QByteArray bytes = FilePages::Read(path).digest();
        if (!bytes.isEmpty())
            digest = QByteArrayLiteral("bytes ") + bytes;
    }
    return digest;
}

FileStamp::FileStamp(const QString& path) : path_(path) { confirm(path); }

FileStamp::FileStamp(const QString& path, WithContent) : path_(path)
{
    // Of a file whose bytes cannot be read (none there), what is there is
    // known by its content alone.
    if (!confirm(path))
        content_ = ContentDigestOf(path);
}

FileStamp FileStamp::OfWrittenContent(const QString& path, QByteArray content)
{
    FileStamp stamp;
    stamp.path_ = path;
    stamp.content_ = std::move(content);
    return stamp;
}

FileStamp FileStamp::OfBuiltFile(const QString& path, const QString& built)
{
    // Its bytes, as a copy of it has them, and its content, as a file written
    // from it in place holds it (bytes of its own): never what lies at path
    // now, which may hold another program's commit since.
    FileStamp stamp(built, WithContent::Kept);
    if (stamp.content_.isEmpty())
        stamp.content_ = ContentDigestOf(built);
    stamp.path_ = path;
    stamp.trusted_ = false;
    return stamp;
}

FileStamp FileStamp::OfNewFile(const QString& path, const QString& building)
{
    FileStamp stamp;
    stamp.path_ = path;
    if (!stamp.confirm(building))
        return OfWrittenContent(path, {});
    // Commits still in the log are checked into the file at the close of a
    // connection that may write: that moves bytes and changes no row.
    if (stamp.version_.log.size > 0)
        stamp.content_ = ContentDigestOf(building);
    return stamp;
}

FileStamp FileStamp::OfOwnCommit(const QString& path, const FileStamp* before,
                                 const std::vector<std::uint32_t>* written)
{
    FileStamp stamp;
    stamp.path_ = path;
    const std::int64_t clock = CoarseClockNs();
    Version version;
    const Version* known = before ? &before->version_ : nullptr;
    if (!readVersion(path, version, 3, known))
        return OfWrittenContent(path, {});
    FilePages pages = before && written ? before->bytes_.afterWrite(path, *written) : FilePages::Read(path);
    Version after;
    if (!pages.isKnown() || !readVersion(path, after, &version) || !(after == version))
        return OfWrittenContent(path, {});
    stamp.version_ = version;
    stamp.bytes_ = std::move(pages);
    stamp.trusted_ = trustedTimes(version, clock);
    return stamp;
}

FileStamp FileStamp::renamedIntoPlace() const
{
    FileStamp placed = *this;
    const std::int64_t clock = CoarseClockNs();
    Version there;
    if (!version_.file.exists || !readVersion(path_, there, 3, &version_) || !sameButStatusChange(there, version_)) {
        placed.version_ = {};
        placed.trusted_ = false;
        return placed;
    }
    placed.version_ = there;
    placed.trusted_ = trustedTimes(there, clock);
    return placed;
}

void FileStamp::trustOnceTheClockPassed()
{
    if (trusted_ || !version_.file.exists || timeStep(version_) >= kWholeSecondsStep)
        return;
    // The file system stamps writes from the coarse clock, which moves on
    // in ticks of a few milliseconds: the wait is one tick at most. Times
    // further ahead are of another clock, and a clock set back ends it.
    const std::int64_t until = latestTime(version_) + timeStep(version_);
    const std::int64_t start = CoarseClockNs();
    if (until - start > std::chrono::nanoseconds(kLongestWait).count())
        return;
    for (std::int64_t now = start; now < until; now = CoarseClockNs()) {
        if (now < start)
            return;
        // Until the tick that brings the coarse clock to until, the fine
        // clock running about a tick ahead of it.
        const std::int64_t left = std::max(until, now + coarseTickNs()) - nowNs(CLOCK_REALTIME);
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<std::int64_t>(left, 50'000)));
    }
    const std::int64_t clock = CoarseClockNs();
    Version now;
    if (readVersion(path_, now, 3, &version_) && now == version_ && trustedTimes(now, clock))
        trusted_ = true;
}

FileStamp FileStamp::movedTo(const QString& path) const
{
    // The copy was made from the file as it is: while the file still holds
    // what the stamp was taken of, so does the copy, whatever its bytes (a
    // copy through the engine's backup lays its pages out anew), and it is
    // taken as it lies.
    if (isCurrent())
        return FileStamp(path, WithContent::Kept);
    // Else the copy holds what the stamp was taken of only where it has the
    // same bytes or content. The version confirmed stays (the sizes are
    // compared first), never trusted: the copy is another file.
    if (!bytes_.isKnown() && content_.isEmpty())
        return OfWrittenContent(path, {});
    FileStamp moved = *this;
    moved.path_ = path;
    moved.trusted_ = false;
    return moved;
}

bool FileStamp::confirm(const QString& at)
{
    const std::int64_t clock = CoarseClockNs();
    Version before;
    if (!readVersion(at, before, 3))
        return false;
    FilePages pages = FilePages::Read(at);
    Version after;
    if (!pages.isKnown() || !readVersion(at, after, &before) || !(after == before))
        return false;
    version_ = before;
    bytes_ = std::move(pages);
    trusted_ = trustedTimes(before, clock);
    return true;
}

bool FileStamp::isCurrent() const { return bytesCurrent() || (!content_.isEmpty() && contentCurrent()); }

bool FileStamp::holdsThrough(sqlite3* db, QByteArray* current) const
{
    if (current)
        current->clear();
    if (bytesCurrent())
        return true;
    if (content_.isEmpty() && !current)
        return false;
    // The connection that holds the lock reads the file; another one could
    // not while it does (an exclusive hold).
    const QByteArray now = db ? ContentDigest(db) : ContentDigestOf(path_);
    if (current)
        *current = now;
    return !now.isEmpty() && now == content_;
}

bool FileStamp::contentCurrent() const
{
    const std::int64_t clock = CoarseClockNs();
    Version before;
    FilePages pages;
    if (readVersion(path_, before, &version_))
        pages = FilePages::Read(path_);
    const QByteArray now = ContentDigestOf(path_);
    if (now.isEmpty() || now != content_)
        return false;
    // The pages read before that content are its pages while nothing moved
    // in between: later checks compare the version, then them, first.
    Version after;
    if (pages.isKnown() && readVersion(path_, after, &before) && after == before) {
        bytes_ = std::move(pages);
        version_ = before;
        trusted_ = trustedTimes(before, clock);
    }
    return true;
}

bool FileStamp::bytesCurrent() const
{
    bytesHeld_ = false;
    if (!version_.file.exists)
        return false;
    const std::int64_t clock = CoarseClockNs();
    Version now;
    if (!readVersion(path_, now, 3, &version_))
        return false;
    if (trusted_ && now == version_)
        return bytesHeld_ = true;
    // Moved, or not to be trusted: the pages decide, where they are known,
    // whatever the times, the mode or the owner say (of a file with a log,
    // as the engine reads them, which a checkpoint does not change).
    if (!bytes_.isKnown() ||
        (version_.log.size == 0 && now.log.size == 0 && now.file.size != version_.file.size))
        return false;
    Version after;
    if (!bytes_.heldBy(path_) || !readVersion(path_, after, &now) || !(after == now))
        return false;
    // The version found is the one compared next time.
    version_ = now;
    trusted_ = trustedTimes(now, clock);
    return bytesHeld_ = true;
}
