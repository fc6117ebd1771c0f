#include "storage/EngineConnections.h"

#include "storage/FileLocks.h"
#include "storage/LockWait.h"
#include "storage/OwnWrites.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The connections of this process by file, and the descriptors kept for
// each file until its last connection closes. The mutex is held by every
// release of a descriptor and every test of the engine's locks, and taken
// by every connection before the engine can lock anything, so that no
// descriptor is closed between a connection's first lock and its noting.
std::mutex registryMutex;
std::map<FileKey, int>& connections()
{
    static std::map<FileKey, int> open;
    return open;
}
std::multimap<FileKey, int>& kept()
{
    static std::multimap<FileKey, int> descriptors;
    return descriptors;
}

// True while more than one connection of this process has the file open.
bool sharedInProcess(const FileKey& file)
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    const auto it = connections().find(file);
    return it != connections().end() && it->second > 1;
}

bool keyOf(const QString& path, FileKey* key)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *key = {st.st_dev, st.st_ino};
    return true;
}

// Called with registryMutex held.
void releaseLocked(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && connections().count({st.st_dev, st.st_ino}) > 0) {
        kept().emplace(FileKey{st.st_dev, st.st_ino}, fd);
        return;
    }
    ::close(fd);
}
} // namespace

// ---------------------------------------------------------------- PlainFile

namespace {
// A descriptor kept for the file at path while a connection of this process
// holds it, opened for reading or for reading and writing as flags say,
// taken out of the kept ones for the caller's use (-1: none to reuse). The
// engine's Unix layer reuses its kept descriptors so; without it, every
// read of a held file would keep one more until the last connection closed.
// Read from its start, as a new one would be.
int takeKept(const QString& path, int flags, Links links)
{
    if (flags != O_RDONLY && flags != O_RDWR)
        return -1;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if ((links == Links::Followed ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0 ||
        !S_ISREG(st.st_mode))
        return -1;
    const FileKey key{st.st_dev, st.st_ino};
    const std::lock_guard<std::mutex> lock(registryMutex);
    if (connections().count(key) == 0)
        return -1;
    const auto [from, to] = kept().equal_range(key);
    for (auto k = from; k != to; ++k) {
        const int fd = k->second;
        const int mode = ::fcntl(fd, F_GETFL);
        if (mode >= 0 && (mode & O_ACCMODE) == flags && ::lseek(fd, 0, SEEK_SET) == 0) {
            kept().erase(k);
            return fd;
        }
    }
    return -1;
}
} // namespace

PlainFile::PlainFile(const QString& path, int flags, Links links) : fd_(takeKept(path, flags, links))
{
    if (fd_ < 0)
        fd_ = OpenPlainFile(path, flags, links);
    if (fd_ < 0)
        error_ = errno;
}

PlainFile& PlainFile::operator=(PlainFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

QByteArray PlainFile::bytesAt(qint64 offset, qint64 count) const
{
    return fd_ < 0 ? QByteArray() : BytesAt(fd_, offset, count);
}

void PlainFile::close()
{
    if (fd_ >= 0)
        ReleaseDescriptor(fd_);
    fd_ = -1;
}

QByteArray FirstBytesOf(const QString& path, qint64 count, Links links)
{
    return PlainFile(path, O_RDONLY, links).bytesAt(0, count);
}

QByteArray FirstBytesThrough(sqlite3* db, int count)
{
    sqlite3_file* file = nullptr;
    if (!db || count <= 0 || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods)
        return {};
    QByteArray bytes(count, '\0');
    return file->pMethods->xRead(file, bytes.data(), count, 0) == SQLITE_OK ? bytes : QByteArray();
}

void ReleaseDescriptor(int fd)
{
    const std::lock_guard<std::mutex> lock(registryMutex);
    releaseLocked(fd);
}

// --------------------------------------------------------- EngineConnection

struct EngineConnection::Waiting {
    FileKey file;
    QString path;
    std::chrono::milliseconds patience{0};
    std::optional<LockWait> wait;
    bool cancelled = false;
};

namespace {
// The engine's busy handler: count is 0 at the first call of each wait.
int busyHandler(void* context, int count)
{
    auto* waiting = static_cast<EngineConnection::Waiting*>(context);
    if (count == 0) {
        // Another connection of this process on the file: the holder is the
        // program's own work (a window's worker reading it), as a refusal
        // after the wait says too.
        waiting->wait.emplace(WaitForHolderOf(waiting->path, sharedInProcess(waiting->file)), waiting->patience);
        waiting->cancelled = false;
    }
    if (waiting->wait->pause())
        return 1; // try again
    waiting->cancelled = waiting->wait->cancelled();
    return 0;
}
} // namespace

bool IsFileAt(const FileKey& file, const QString& path)
{
    const FileIdentity there = IdentityOf(path, Links::Followed);
    return there.exists && FileKey{dev_t(there.device), ino_t(there.inode)} == file;
}

std::chrono::milliseconds& EnginePatience()
{
    static std::chrono::milliseconds patience{2000};
    return patience;
}

std::chrono::milliseconds PatienceLeft(std::chrono::steady_clock::time_point began, std::chrono::milliseconds patience)
{
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    return std::max(patience - spent, std::chrono::milliseconds(0));
}

EngineConnection::EngineConnection() = default;

EngineConnection::~EngineConnection() { close(); }

EngineConnection::EngineConnection(EngineConnection&& other) noexcept
    : db_(other.db_), file_(other.file_), path_(std::move(other.path_)), attached_(std::move(other.attached_)),
      waiting_(std::move(other.waiting_))
{
    other.db_ = nullptr;
    other.attached_.clear();
}

EngineConnection& EngineConnection::operator=(EngineConnection&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = other.db_;
        file_ = other.file_;
        path_ = std::move(other.path_);
        attached_ = std::move(other.attached_);
        waiting_ = std::move(other.waiting_);
        other.db_ = nullptr;
        other.attached_.clear();
    }
    return *this;
}

void EngineConnection::waitAsTheEngineWaits() { waitAsTheEngineWaits(EnginePatience()); }

void EngineConnection::waitAsTheEngineWaits(std::chrono::milliseconds patience)
{
    waitAsTheEngineWaits(patience, path_);
}

void EngineConnection::waitAsTheEngineWaits(std::chrono::milliseconds patience, const QString& path)
{
    if (!db_)
        return;
    if (!waiting_)
        waiting_ = std::make_unique<Waiting>();
    waiting_->file = file_;
    if (path != path_)
        keyOf(path, &waiting_->file);
    waiting_->path = path;
    waiting_->patience = patience;
    sqlite3_busy_handler(db_, busyHandler, waiting_.get());
}

bool EngineConnection::waitCancelled() const { return waiting_ && waiting_->cancelled; }

int EngineConnection::open(const QString& path, int flags, OpenFailure* failure)
{
    return open(path, flags, false, failure);
}

int EngineConnection::open(const QString& path, int flags, bool indexReadOnly, OpenFailure* failure)
{
    close();
    QByteArray name = QFile::encodeName(path);
    // An absolute path is never taken for a URI; the flag lets the
    // connection attach files read-only by theirs (attach).
    bool uri = name.startsWith('/');
    // The engine's parameter that opens the log's index for reading only is
    // given in the file's name as a URI; an index that is not there is made
    // as for any reader (the engine could not open it for reading only).
    if (indexReadOnly && uri && IdentityOf(LogIndexOf(QFileInfo(path).canonicalFilePath())).plain) {
        QUrl named = QUrl::fromLocalFile(path);
        named.setQuery(QStringLiteral("readonly_shm=1"));
        name = named.toEncoded();
    }
    int rc = SQLITE_CANTOPEN;
    // The engine opens the file when the connection opens, and locks it only
    // on its first statement: the file is the one named before and after the
    // open, and it is noted before that statement.
    for (int attempt = 0; attempt < 10; ++attempt) {
        FileKey before, after;
        const bool named = keyOf(path, &before);
        sqlite3* db = nullptr;
        // Through the layer that notes what the connection writes (OwnWrites.h).
        rc = sqlite3_open_v2(name.constData(), &db, uri ? flags | SQLITE_OPEN_URI : flags, OwnWritesLayer());
        if (rc != SQLITE_OK) {
            if (failure) // no handle at all when the engine ran out of memory
                *failure = {db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_system_errno(db) : 0};
            sqlite3_close(db);
            return rc;
        }
        if (named && keyOf(path, &after) && before == after) {
            const std::lock_guard<std::mutex> lock(registryMutex);
            ++connections()[before];
            db_ = db;
            file_ = before;
            path_ = path;
            return SQLITE_OK;
        }
        sqlite3_close(db);
        if (!named) {
            if (failure)
                *failure = {SQLITE_CANTOPEN, 0};
            return SQLITE_CANTOPEN;
        }
    }
    if (failure)
        *failure = {SQLITE_BUSY, 0};
    return SQLITE_BUSY; // the name was replaced at every turn
}

namespace {
// The connection db, just opened, made safe for a file from anyone
// (openUntrusted).
void distrust(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

// Whether the first read of the connection db, read-only, finds the index
// of the file's log refused by the disk: where no other connection keeps
// it, the engine makes it anew in place (cut, then grown page by page).
// The read is of the file's header alone: the schema is read later, once
// the caller has set how it is to be read.
bool logIndexRefused(sqlite3* db)
{
    if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        return false;
    const int code = sqlite3_extended_errcode(db);
    return code == SQLITE_IOERR_SHMOPEN || code == SQLITE_IOERR_SHMSIZE || code == SQLITE_IOERR_SHMMAP ||
           (code & 0xff) == SQLITE_FULL;
}
} // namespace

int EngineConnection::openUntrusted(const QString& path, int flags, OpenFailure* failure)
{
    const int rc = open(path, flags, failure);
    if (rc == SQLITE_OK)
        distrust(db_);
    return rc;
}

int EngineConnection::openReading(const QString& path, OpenFailure* failure)
{
    const int rc = openUntrusted(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, failure);
    if (rc != SQLITE_OK || !logIndexRefused(db_))
        return rc;
    return openReadingAsItLies(path, failure);
}

int EngineConnection::openReadingAsItLies(const QString& path, OpenFailure* failure)
{
    const int rc = open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, true, failure);
    if (rc == SQLITE_OK)
        distrust(db_);
    return rc;
}

bool EngineConnection::close()
{
    if (!db_)
        return true;
    const bool closed = sqlite3_close(db_) == SQLITE_OK;
    if (!closed)
        sqlite3_close_v2(db_); // closes once its last statement is finalized
    db_ = nullptr;
    std::vector<int> going;
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        auto& open = connections();
        attached_.push_back(file_);
        for (const FileKey& held : attached_) {
            const auto it = open.find(held);
            if (it != open.end() && --it->second == 0) {
                open.erase(it);
                const auto [from, to] = kept().equal_range(held);
                for (auto k = from; k != to; ++k)
                    going.push_back(k->second);
                kept().erase(from, to);
            }
        }
        attached_.clear();
    }
    for (const int fd : going)
        ::close(fd);
    return closed;
}

int EngineConnection::attach(const QString& path, const QString& schema, bool writable)
{
    if (!db_)
        return SQLITE_MISUSE;
    FileKey key;
    if (!keyOf(path, &key))
        return SQLITE_CANTOPEN;
    // Noted before the engine can lock it, as an open notes its file.
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        ++connections()[key];
    }
    attached_.push_back(key);
    // A read-only attachment is named by a URI (the connection was opened
    // to take them); the name's characters that a URI reserves are escaped.
    QByteArray name = QFile::encodeName(path);
    if (!writable)
        name = "file:" + name.toPercentEncoding("/") + "?mode=ro";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS ?2", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray as = schema.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, as.constData(), int(as.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    // The file attached is the one named before the attachment.
    FileKey after;
    if (rc == SQLITE_OK && (!keyOf(path, &after) || after != key))
        rc = SQLITE_CANTOPEN;
    return rc;
}

void WriteWithoutSyncs(sqlite3* db)
{
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    int rc = SQLITE_OK;
    if (!InLogModeAfter(db, "PRAGMA journal_mode", &rc) && rc == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
}

bool EngineConnection::fileSharedInProcess() const { return db_ && sharedInProcess(file_); }

bool ConnectionOfThisProcessOn(const QString& path)
{
    FileKey key;
    if (!keyOf(path, &key))
        return false;
    const std::lock_guard<std::mutex> lock(registryMutex);
    const auto it = connections().find(key);
    return it != connections().end() && it->second > 0;
}

// ------------------------------------------------------ the engine's locks

namespace {
// The engine's lock bytes of a database file in rollback mode (SQLite file
// format, "file locking"): the pending byte at 1 GB, the reserved byte after
// it, then 510 bytes of which a reader holds a read lock and a writer about
// to write the file a write lock on all.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;
// The log index's locks (write-ahead log mode): eight lock bytes from 120,
// the first the writer's, then the one that says a connection has the index
// open.
constexpr off_t kIndexWriteLock = 120;

// Opens path for a test only while no connection of this process holds its
// file (whose locks the test would see, and whose locks the close would
// drop); called with registryMutex held, so that none begins meanwhile.
// -1 when it cannot be tested (gone, or held by this process: *ours).
int openForTest(const QString& path, bool* ours)
{
    const int fd = OpenPlainFile(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || connections().count({st.st_dev, st.st_ino}) > 0) {
        *ours = true;
        releaseLocked(fd);
        return -1;
    }
    return fd;
}
} // namespace

namespace {
bool setEngineLockBytes(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kPendingByte;
    lock.l_len = kSharedFirst + kSharedSize - kPendingByte;
    int rc = 0;
    while ((rc = ::fcntl(fd, F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}
} // namespace

bool HoldEngineLockBytes(int fd) { return setEngineLockBytes(fd, F_WRLCK); }

void LetGoEngineLockBytes(int fd) { setEngineLockBytes(fd, F_UNLCK); }

EngineUse EngineUseOf(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath();
    const std::lock_guard<std::mutex> lock(registryMutex);
    bool ours = false;
    EngineUse use = EngineUse::None;
    const int fd = openForTest(file, &ours);
    if (ours)
        return EngineUse::Ours;
    if (fd >= 0) {
        const int pending = ConflictingLock(fd, kPendingByte, 1);
        const int reserved = ConflictingLock(fd, kReservedByte, 1);
        const int shared = ConflictingLock(fd, kSharedFirst, kSharedSize);
        ::close(fd);
        // A reader takes the pending byte for reading only for the instant
        // it takes its read lock.
        if (reserved == F_RDLCK || reserved == F_WRLCK || pending == F_WRLCK || shared == F_WRLCK)
            return EngineUse::Writing;
        if (shared == F_RDLCK || pending == F_RDLCK)
            use = EngineUse::Reading;
    }
    const QString index = LogIndexOf(file);
    if (!IdentityOf(index).exists)
        return use;
    const int indexFd = openForTest(index, &ours);
    if (ours)
        return EngineUse::Ours;
    if (indexFd < 0)
        return use;
    const int writer = ConflictingLock(indexFd, kIndexWriteLock, 1);
    const int any = ConflictingLock(indexFd, 0, 0);
    ::close(indexFd);
    if (writer == F_RDLCK || writer == F_WRLCK)
        return EngineUse::Writing;
    if (any == F_RDLCK || any == F_WRLCK)
        return EngineUse::Reading;
    return use;
}

bool InLogModeAfter(sqlite3* db, const char* journalModePragma, int* rc)
{
    sqlite3_stmt* st = nullptr;
    bool log = false;
    *rc = sqlite3_prepare_v2(db, journalModePragma, -1, &st, nullptr);
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(st);
        if (*rc == SQLITE_ROW) {
            const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            log = mode && QByteArray(mode).compare("wal", Qt::CaseInsensitive) == 0;
        }
        *rc = *rc == SQLITE_ROW || *rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(st);
    return *rc == SQLITE_OK && log;
}
