#include "storage/FileStamp.h"

#include "storage/EngineConnections.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstring>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// A change within this long of a confirmation may not move the file's times
// (file systems stamp with a coarse clock; some keep two-second times).
constexpr std::int64_t kClockTickNs = 2'000'000'000;

std::int64_t nowNs() { return QDateTime::currentMSecsSinceEpoch() * 1'000'000; }

// The version of the file at path, read twice over (the file system's
// word on it before and after its headers): false when it is no plain file,
// cannot be read, or changed while it was read.
bool readVersion(const QString& path, FileStamp::Version& out)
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
        out.lastCommit = LastCommitInLog([&](qint64 offset, qint64 count) { return heldLog.bytesAt(offset, count); },
                                         log.size, out.logHeader);
    }
    const FileIdentity after = IdentityOf(path, Links::Followed);
    const FileIdentity logAfter = IdentityOf(logPath, Links::Followed);
    return after == out.file && (logAfter.plain && logAfter.size > 0 ? logAfter : FileIdentity{}) == out.log;
}

bool readVersion(const QString& path, FileStamp::Version& out, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (readVersion(path, out))
            return true;
    return false;
}

// Marks the file at path as this program's write of this instant: its
// modification time set to the present to the nanosecond, which a later
// write of anyone replaces by the file system's own, coarser time. True
// when the file keeps the mark as set (it may not keep nanoseconds, or
// refuse a time set by anyone but its owner).
bool markNow(const QString& path)
{
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const struct timespec times[2] = {{0, UTIME_OMIT}, now};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return false;
    return IdentityOf(path, Links::Followed).modifiedNs == std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Bytes of a database header that change with every commit whatever it
// changes (SQLite file format): the file change counter (24-27), the change
// counter for which the page count is valid (92-95) and the version number
// of the engine that wrote last (96-99).
constexpr char kDatabaseMagic[] = "SQLite format 3"; // with its terminating zero: 16 bytes
constexpr int kHeaderBytes = kDatabaseHeaderBytes;
constexpr struct {
    int from, to;
} kWriteRecordBytes[] = {{24, 28}, {92, 100}};

// Reads the plain file held open into file, which never closes it: the
// descriptor goes as PlainFile's (EngineConnections.h), so that reading a
// file that a connection of this process holds drops none of its locks.
bool readThrough(QFile& file, const PlainFile& held)
{
    return held.isOpen() && file.open(held.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

// The digest of the file's content, without the bytes above when it is a
// database; empty when it cannot be read.
QByteArray digestOf(const QString& path)
{
    const PlainFile held(path, O_RDONLY, Links::Followed);
    QFile file;
    if (!readThrough(file, held))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray header = file.read(kHeaderBytes);
    if (header.size() == kHeaderBytes && header.startsWith(QByteArray(kDatabaseMagic, sizeof kDatabaseMagic)))
        for (const auto& range : kWriteRecordBytes)
            std::fill(header.begin() + range.from, header.begin() + range.to, '\0');
    hash.addData(header);
    if (!hash.addData(&file))
        return {};
    hash.addData(QByteArray::number(file.size()));
    // The commits held in the log beside it (none when it is absent or empty).
    const PlainFile heldLog(LogOf(path), O_RDONLY, Links::Followed);
    QFile log;
    if (readThrough(log, heldLog) && log.size() > 0) {
        hash.addData(QByteArrayLiteral("-wal"));
        if (!hash.addData(&log))
            return {};
        hash.addData(QByteArray::number(log.size()));
    }
    return hash.result();
}

// Whether the database at path is in write-ahead-log mode (its header's
// read and write versions, SQLite file format), or a log with content lies
// beside it.
bool inWriteAheadLogMode(const QString& path)
{
    const QByteArray header = FirstBytesOf(path, 20, Links::Followed);
    if (header.size() == 20 && header.startsWith(QByteArray(kDatabaseMagic, sizeof kDatabaseMagic)) &&
        (header[18] == 2 || header[19] == 2))
        return true;
    return IdentityOf(LogOf(path), Links::Followed).size > 0;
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

bool trustedTimes(const FileStamp::Version& version, std::int64_t checkedNs)
{
    return std::max({version.file.modifiedNs, version.file.statusChangedNs, version.log.modifiedNs,
                     version.log.statusChangedNs}) +
               kClockTickNs <
           checkedNs;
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

QByteArray ContentDigestOf(const QString& path)
{
    const FileIdentity there = IdentityOf(path, Links::Followed);
    if (!there.exists)
        return kAbsent;
    if (!there.plain)
        return {};
    EngineConnection connection;
    QByteArray digest;
    int code = connection.openUntrusted(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    if (code == SQLITE_OK) {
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
    // What the engine takes for no database (or will not read as one) is its bytes.
    if (digest.isEmpty() && (code & 0xff) == SQLITE_NOTADB) {
        const QByteArray bytes = digestOf(path);
        if (!bytes.isEmpty())
            digest = QByteArrayLiteral("bytes ") + bytes;
    }
    return digest;
}

FileStamp::FileStamp(const QString& path) : path_(path) { confirm(&digest_); }

FileStamp::FileStamp(const QString& path, WithContent) : path_(path)
{
    // Of a file whose bytes cannot be read (none there), what is there is
    // known by its content alone.
    if (!confirm(&digest_) || inWriteAheadLogMode(path))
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
    return FileStamp(built, WithContent::Kept).movedTo(path);
}

FileStamp FileStamp::ofOwnWrite(const QString& path, const QString& written)
{
    FileStamp stamp;
    stamp.path_ = path;
    const bool marked = markNow(written);
    const std::int64_t checked = nowNs();
    if (!readVersion(written, stamp.version_, 3)) {
        stamp.version_ = {};
        return stamp; // of a content not known
    }
    stamp.trusted_ = marked || trustedTimes(stamp.version_, checked);
    // Where the file keeps no mark, the version cannot be trusted for a
    // clock tick: the bytes are what a later check decides by.
    if (!stamp.trusted_) {
        stamp.digest_ = digestOf(written);
        FileStamp::Version after;
        if (stamp.digest_.isEmpty() || !readVersion(written, after) || !(after == stamp.version_)) {
            stamp.digest_.clear();
            stamp.version_ = {};
        }
    }
    if (stamp.version_.log.size > 0) {
        // A commit after the program's own lies in the log.
        if (path == written)
            return OfWrittenContent(path, {});
        // Commits still in the log are checked into the file at the close of
        // a connection that may write: that moves bytes and changes no row.
        stamp.content_ = ContentDigestOf(written);
    }
    return stamp;
}

FileStamp FileStamp::OfNewFile(const QString& path, const QString& building) { return ofOwnWrite(path, building); }

FileStamp FileStamp::OfOwnCommit(const QString& path) { return ofOwnWrite(path, path); }

FileStamp FileStamp::renamedIntoPlace() const
{
    FileStamp placed = *this;
    Version there;
    if (!version_.file.exists || !readVersion(path_, there, 3) || !sameButStatusChange(there, version_)) {
        placed.version_ = {};
        placed.trusted_ = false;
        return placed;
    }
    placed.version_ = there;
    return placed;
}

FileStamp FileStamp::movedTo(const QString& path) const
{
    // Of the program's own write only the version is known: the copy is
    // taken as it lies, while the original still holds what was written.
    if (digest_.isEmpty() && content_.isEmpty())
        return version_.file.exists && isCurrent() ? FileStamp(path, WithContent::Kept) : OfWrittenContent(path, {});
    // The version confirmed stays (the sizes are compared first), never
    // trusted: the copy is another file, its bytes are read.
    FileStamp moved = *this;
    moved.path_ = path;
    moved.trusted_ = false;
    return moved;
}

void FileStamp::keepContent(sqlite3* db)
{
    int rc = SQLITE_OK;
    if (InLogModeAfter(db, "PRAGMA journal_mode", &rc))
        content_ = ContentDigest(db);
}

bool FileStamp::confirm(QByteArray* digest) const
{
    const std::int64_t checked = nowNs();
    Version before;
    if (!readVersion(path_, before, 3))
        return false;
    *digest = digestOf(path_);
    Version after;
    if (digest->isEmpty() || !readVersion(path_, after) || !(after == before)) {
        digest->clear();
        return false;
    }
    version_ = before;
    trusted_ = trustedTimes(before, checked);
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
    const std::int64_t checked = nowNs();
    Version before;
    QByteArray bytes;
    const bool bytesRead = readVersion(path_, before) && !(bytes = digestOf(path_)).isEmpty();
    const QByteArray now = ContentDigestOf(path_);
    if (now.isEmpty() || now != content_)
        return false;
    // The bytes read before that content are its bytes while nothing moved
    // in between: later checks compare the version, then them, first.
    Version after;
    if (bytesRead && readVersion(path_, after) && after == before) {
        digest_ = bytes;
        version_ = before;
        trusted_ = trustedTimes(before, checked);
    }
    return true;
}

bool FileStamp::bytesCurrent() const
{
    if (!version_.file.exists)
        return false;
    Version now;
    if (!readVersion(path_, now, 3))
        return false;
    if (trusted_ && now == version_)
        return true;
    // Moved, or not to be trusted: the bytes decide, where they are known.
    // The digest leaves out no byte's presence.
    if (digest_.isEmpty() || now.file.size != version_.file.size || now.log.size != version_.log.size)
        return false;
    const Version before = version_;
    const bool wasTrusted = trusted_;
    QByteArray digest;
    if (confirm(&digest) && digest == digest_)
        return true;
    // Stale: what was confirmed before stays, so that no later check takes the
    // changed file's version for the stamp's.
    version_ = before;
    trusted_ = wasTrusted;
    return false;
}
