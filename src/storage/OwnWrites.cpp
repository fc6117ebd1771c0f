#include "storage/OwnWrites.h"

#include "storage/EngineHeaders.h"
#include "storage/EngineMemory.h"
#include "storage/FileIdentity.h"
#include "storage/FolderSync.h"
#include "storage/GatheredWrites.h"
#include "storage/WriteMark.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

namespace {
// A log's header, and a frame's header before its page.
constexpr sqlite3_int64 kLogHeader = 32;
constexpr int kFrameHeader = 24;
// Beyond this many ranges the writes are taken as not known (a file written
// in millions of pieces is read whole anyway).
constexpr std::size_t kMostRanges = std::size_t(1) << 22;

std::atomic<std::uint64_t> syncs{0};

// The files whose writes are gathered (GatheredWrites.h): a database while
// the connection holds its exclusive lock, under which no other connection
// reads it (in the write-ahead-log mode a checkpoint writes it under no lock
// of the file, and readers read what it wrote as soon as the log's index
// says so), and its rollback journal but for the journal's header (offset
// 0), which another connection reads to tell whether the journal is hot.
// A log's frames are few per commit and are read through its index as soon
// as they are written: they go through as they come.
enum class Kind { Other, MainFile, Journal, Log };

// Reads of a database file ahead of the engine. The engine reads a file page
// by page, one call of the system each; where it reads pages in their order
// (a copy, a scan of a table built in order), the next read starts where the
// last ended, and the pages that follow are read with it, in one call of
// kWindow bytes. Only in the rollback mode, under the connection's lock of
// the file: from its shared lock on, no other connection writes the file
// (a writer needs the exclusive lock, which the shared one keeps out), and
// what this connection writes is put into what was read ahead. In the
// write-ahead-log mode a checkpoint writes the file under the readers' shared
// locks: a connection that maps the log's index reads nothing ahead.
struct ReadAhead {
    static constexpr int kWindow = 64 * 1024;
    static constexpr int kLargestRead = 16 * 1024; // pages up to this size are read ahead
    std::vector<char> bytes;
    sqlite3_int64 at = 0;       // the offset of bytes in the file
    sqlite3_int64 lastEnd = -1; // where the engine's last read ended
    bool never = false;         // the connection maps the log's index

    bool holds(sqlite3_int64 offset, int amount) const
    {
        return offset >= at && offset + amount <= at + sqlite3_int64(bytes.size());
    }
    // What is written is put into what was read ahead.
    void written(const void* data, int amount, sqlite3_int64 offset)
    {
        const sqlite3_int64 from = std::max(offset, at),
                            to = std::min(offset + amount, at + sqlite3_int64(bytes.size()));
        if (from < to)
            std::memcpy(bytes.data() + (from - at), static_cast<const char*>(data) + (from - offset),
                        size_t(to - from));
    }
    void cut(sqlite3_int64 size)
    {
        if (size < at + sqlite3_int64(bytes.size()))
            bytes.resize(size_t(std::max<sqlite3_int64>(0, size - at)));
    }
    void forget()
    {
        std::vector<char>().swap(bytes);
        lastEnd = -1;
    }
};

// What one open file of a connection was written with since its open or mark.
struct Noted {
    Kind kind = Kind::Other;
    std::vector<std::pair<sqlite3_int64, sqlite3_int64>> ranges; // offset, length
    sqlite3_int64 smallestSize = std::numeric_limits<sqlite3_int64>::max();
    std::vector<std::uint32_t> frames;
    bool overflow = false;
    int lock = SQLITE_LOCK_NONE; // the engine's lock on the file (MainFile)
    GatheredWrites gathered;     // MainFile, Journal
    // The system's error number of the last write into the file or its
    // journal that the system refused, since the write transaction began
    // (MainFile); the database's own, of a journal.
    int refused = 0;
    // The engine's result code of a gathered write that failed where the
    // call that wrote it could not say so (a file control, whose result the
    // engine may ignore), until a call whose result it uses returns it.
    int owed = SQLITE_OK;
    Noted* database = nullptr;
    // A journal the engine does not sync (its first header counts its
    // records as -1): its writes go through as they come.
    bool unsynced = false;
    // The file's key as the connection opened it (MainFile), for the mark of
    // its journals (WriteMark.h); identified is false when the system could
    // not tell it.
    bool identified = false;
    DiskFileKey key;
    ReadAhead ahead; // MainFile

    void clear()
    {
        ranges.clear();
        smallestSize = std::numeric_limits<sqlite3_int64>::max();
        frames.clear();
        overflow = false;
    }
};

// Our file: the engine's own file object lies right after it.
struct OwnFile {
    sqlite3_file base;
    Noted* noted;
};

constexpr std::size_t kInnerOffset = (sizeof(OwnFile) + 15) / 16 * 16;

sqlite3_vfs* underlying = nullptr;
sqlite3_vfs layer;
sqlite3_io_methods methods[3]; // by iVersion 1 to 3

sqlite3_file* innerOf(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kInnerOffset);
}

Noted& notedOf(sqlite3_file* file)
{
    return *reinterpret_cast<OwnFile*>(file)->noted;
}

bool isOurs(const sqlite3_file* file)
{
    return file && file->pMethods && file->pMethods >= methods && file->pMethods < methods + 3;
}

std::uint32_t bigEndian32(const void* bytes)
{
    const auto* b = static_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
}

// A write that failed: the system's reason is kept for the database. The
// engine keeps it only where a write fails within a statement, and a
// gathered write may fail as the commit syncs. What was read ahead of a
// file took in what the write was to leave there: the file may not hold it.
int noteRefused(sqlite3_file* file, int rc)
{
    if (rc != SQLITE_OK) {
        Noted& noted = notedOf(file);
        if (Noted* database = noted.kind == Kind::MainFile ? &noted : noted.database)
            database->refused = errno;
        if (noted.kind == Kind::MainFile)
            noted.ahead.forget();
    }
    return rc;
}

// What is gathered, written before any other call on the file. A failure
// is owed to the engine until a call whose result it acts on returns it
// (owedFailure): the engine takes no account of what a file control answers
// (its end-of-checkpoint hint among them), and a write it never learns
// failed is a page it takes for written. A checkpoint told its page writes
// failed by the cut or the sync that follows them keeps the log, which
// holds the commit; told nothing, it would take the log for copied and let
// it go over a file that misses pages.
void flush(sqlite3_file* file)
{
    Noted& noted = notedOf(file);
    if (const int rc = noteRefused(file, noted.gathered.flush(innerOf(file)));
        rc != SQLITE_OK && noted.owed == SQLITE_OK)
        noted.owed = rc;
}

// What is gathered written, for a call whose result the engine acts on (a
// write, a sync, a cut, a read, a lock or unlock, the announcement of a
// commit's sync): the failure of that write, or of one before that no call
// has returned yet. Every call that takes it returns it to the engine.
int owedFailure(sqlite3_file* file)
{
    flush(file);
    return std::exchange(notedOf(file).owed, SQLITE_OK);
}

int ownClose(sqlite3_file* file)
{
    sqlite3_file* inner = innerOf(file);
    const int written = owedFailure(file);
    int rc = inner->pMethods->xClose(inner);
    if (rc == SQLITE_OK)
        rc = written;
    delete reinterpret_cast<OwnFile*>(file)->noted;
    reinterpret_cast<OwnFile*>(file)->noted = nullptr;
    return rc;
}

int ownWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    sqlite3_file* inner = innerOf(file);
    Noted& noted = notedOf(file);
    // The failure of a write gathered before comes first: this one is not made.
    if (const int rc = std::exchange(noted.owed, SQLITE_OK); rc != SQLITE_OK)
        return rc;
    if (noted.kind == Kind::MainFile && amount > 0 && !noted.overflow) {
        if (!noted.ranges.empty() && noted.ranges.back().first + noted.ranges.back().second == offset)
            noted.ranges.back().second += amount;
        else if (noted.ranges.size() < kMostRanges)
            noted.ranges.emplace_back(offset, amount);
        else
            noted.overflow = true;
    } else if (noted.kind == Kind::Log && amount == kFrameHeader && offset >= kLogHeader && !noted.overflow) {
        if (noted.frames.size() < kMostRanges)
            noted.frames.push_back(bigEndian32(data));
        else
            noted.overflow = true;
    }
    if (noted.kind == Kind::MainFile)
        noted.ahead.written(data, amount, offset);
    // The first header of a journal, marked as the program's own.
    std::vector<char> marked;
    if (noted.kind == Kind::Journal && offset == 0 && noted.database && noted.database->identified &&
        amount >= kWriteMarkEnd) {
        marked.assign(static_cast<const char*>(data), static_cast<const char*>(data) + amount);
        if (PutWriteMark(marked.data(), amount, noted.database->key))
            data = marked.data();
    }
    // The engine writes a page of a database only once the journal holds the
    // page's record: where it syncs the journal in between, the sync writes
    // what the journal gathered; where it does not, the journal's writes go
    // through as they come, so that each reaches the disk before the pages
    // it undoes and a refused one is told by the write of that very record,
    // before any page it undoes is written. Gathered, a refused journal write
    // would be told only once the file was written, or at the journal's
    // close after the commit, whose answer the engine ignores.
    if (noted.kind == Kind::Journal && offset == 0 && amount >= kJournalHeaderBytes)
        noted.unsynced = IsUnsyncedJournalHeader(
            QByteArray::fromRawData(static_cast<const char*>(data), kJournalHeaderBytes));
    // Noted before the write: a write that fails part-way may have changed the file.
    if ((noted.kind == Kind::MainFile && noted.lock == SQLITE_LOCK_EXCLUSIVE) ||
        (noted.kind == Kind::Journal && offset > 0 && !noted.unsynced))
        return noteRefused(file, noted.gathered.write(inner, data, amount, offset));
    if (const int rc = owedFailure(file); rc != SQLITE_OK)
        return rc;
    return noteRefused(file, inner->pMethods->xWrite(inner, data, amount, offset));
}

int ownTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    Noted& noted = notedOf(file);
    if (noted.kind == Kind::MainFile) {
        noted.smallestSize = std::min(noted.smallestSize, size);
        noted.ahead.cut(size);
    }
    if (const int rc = owedFailure(file); rc != SQLITE_OK)
        return rc;
    sqlite3_file* inner = innerOf(file);
    return inner->pMethods->xTruncate(inner, size);
}

// Everything else passes through to the engine's own file untouched, once
// what is gathered is written.
int ownRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    sqlite3_file* inner = innerOf(f);
    Noted& noted = notedOf(f);
    ReadAhead& ahead = noted.ahead;
    if (noted.kind != Kind::MainFile || ahead.never || noted.lock < SQLITE_LOCK_SHARED || n > ReadAhead::kLargestRead) {
        if (const int rc = owedFailure(f); rc != SQLITE_OK)
            return rc;
        return inner->pMethods->xRead(inner, b, n, o);
    }
    // A write refused before is this read's failure: told, the engine undoes
    // its transaction; a read that went on would hand it a page older than
    // the one it wrote, which it would commit as its own.
    if (noted.owed != SQLITE_OK)
        return std::exchange(noted.owed, SQLITE_OK);
    // A read of a database leaves what is gathered for it gathered unless it
    // reads some of it, or reads past the file's end (where what is gathered
    // would have made the file longer): the file holds the rest as the
    // engine wrote it. The failure of that write is the read's (refused).
    int refused = SQLITE_OK;
    const auto read = [&](void* into, int amount) {
        if (noted.gathered.overlaps(o, amount) && (refused = owedFailure(f)) != SQLITE_OK)
            return refused;
        int rc = inner->pMethods->xRead(inner, into, amount, o);
        if (rc == SQLITE_IOERR_SHORT_READ && !noted.gathered.empty()) {
            if ((refused = owedFailure(f)) != SQLITE_OK)
                return refused;
            rc = inner->pMethods->xRead(inner, into, amount, o);
        }
        return rc;
    };
    const bool inOrder = o == ahead.lastEnd;
    ahead.lastEnd = o + n;
    if (!ahead.holds(o, n) && inOrder) {
        // The window from here, up to the file's end as it lies.
        sqlite3_int64 size = 0;
        ahead.bytes.clear();
        if (inner->pMethods->xFileSize(inner, &size) == SQLITE_OK && size - o > n) {
            ahead.bytes.resize(size_t(std::min<sqlite3_int64>(ReadAhead::kWindow, size - o)));
            ahead.at = o;
            // The window read from the file, or a write it needed refused:
            // that refusal is the engine's read's, whose page the window
            // holds; a read of the window that failed leaves the engine's
            // own read to say what failed.
            if (read(ahead.bytes.data(), int(ahead.bytes.size())) != SQLITE_OK) {
                ahead.bytes.clear();
                if (refused != SQLITE_OK)
                    return refused;
            }
        }
    }
    if (!ahead.holds(o, n))
        return read(b, n);
    std::memcpy(b, ahead.bytes.data() + (o - ahead.at), size_t(n));
    return SQLITE_OK;
}
int ownSync(sqlite3_file* f, int flags)
{
    syncs.fetch_add(1, std::memory_order_relaxed);
    const int rc = owedFailure(f);
    return rc != SQLITE_OK ? rc : innerOf(f)->pMethods->xSync(innerOf(f), flags);
}
int ownFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    const int rc = owedFailure(f);
    return rc != SQLITE_OK ? rc : innerOf(f)->pMethods->xFileSize(innerOf(f), size);
}
int ownLock(sqlite3_file* f, int lock)
{
    int rc = owedFailure(f);
    if (rc == SQLITE_OK && (rc = innerOf(f)->pMethods->xLock(innerOf(f), lock)) == SQLITE_OK) {
        Noted& noted = notedOf(f);
        if (lock == SQLITE_LOCK_RESERVED)
            noted.refused = 0; // a write transaction begins
        noted.lock = std::max(noted.lock, lock);
    }
    return rc;
}
// The lock is let go once what is gathered is written, whatever that write
// met: the engine lets go of its locks on failures too. The gathered
// bytes' room is given back with the exclusive lock: a connection left open
// between writes holds none.
int ownUnlock(sqlite3_file* f, int lock)
{
    Noted& noted = notedOf(f);
    const int rc = owedFailure(f);
    if (lock < SQLITE_LOCK_EXCLUSIVE)
        noted.gathered.release();
    const int unlocked = innerOf(f)->pMethods->xUnlock(innerOf(f), lock);
    if (unlocked == SQLITE_OK)
        noted.lock = std::min(noted.lock, lock);
    // Without a lock, others may write the file: nothing read ahead holds.
    if (lock < SQLITE_LOCK_SHARED)
        noted.ahead.forget();
    return rc != SQLITE_OK ? rc : unlocked;
}
int ownCheckReservedLock(sqlite3_file* f, int* out)
{
    const int rc = owedFailure(f);
    return rc != SQLITE_OK ? rc : innerOf(f)->pMethods->xCheckReservedLock(innerOf(f), out);
}
// A file control is passed on whatever the write before it met: the engine
// ignores what most of them answer (its hints, among them the end of a
// checkpoint's page writes), so the failure stays owed to the next call
// whose result it uses. Two it heeds before it commits return it: the
// announcement of a commit's sync, which the engine makes before the sync
// and where syncs are off in its stead (the next call after it, the unlock
// once the commit's second phase is over, comes too late to undo it), and
// the announcement of a compaction's copy over the file.
int ownFileControl(sqlite3_file* f, int op, void* arg)
{
    if (op == SQLITE_FCNTL_SYNC || op == SQLITE_FCNTL_OVERWRITE) {
        if (const int rc = owedFailure(f); rc != SQLITE_OK)
            return rc;
    } else {
        flush(f);
    }
    return innerOf(f)->pMethods->xFileControl(innerOf(f), op, arg);
}
int ownSectorSize(sqlite3_file* f)
{
    return innerOf(f)->pMethods->xSectorSize(innerOf(f));
}
int ownDeviceCharacteristics(sqlite3_file* f)
{
    return innerOf(f)->pMethods->xDeviceCharacteristics(innerOf(f));
}
int ownShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    notedOf(f).ahead.never = true;
    notedOf(f).ahead.forget();
    const int rc = owedFailure(f);
    return rc != SQLITE_OK ? rc : innerOf(f)->pMethods->xShmMap(innerOf(f), region, size, extend, out);
}
// The engine ignores what the release of a lock of the log's index answers
// (and what its unmapping answers): a failure stays owed there. What it
// takes a lock with decides its next step.
int ownShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    if ((flags & SQLITE_SHM_UNLOCK) != 0) {
        flush(f);
        return innerOf(f)->pMethods->xShmLock(innerOf(f), offset, n, flags);
    }
    const int rc = owedFailure(f);
    return rc != SQLITE_OK ? rc : innerOf(f)->pMethods->xShmLock(innerOf(f), offset, n, flags);
}
void ownShmBarrier(sqlite3_file* f)
{
    flush(f);
    innerOf(f)->pMethods->xShmBarrier(innerOf(f));
}
int ownShmUnmap(sqlite3_file* f, int deleteFlag)
{
    flush(f);
    return innerOf(f)->pMethods->xShmUnmap(innerOf(f), deleteFlag);
}
int ownFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    const int rc = owedFailure(f);
    if (rc != SQLITE_OK) {
        *out = nullptr;
        return rc;
    }
    return innerOf(f)->pMethods->xFetch(innerOf(f), offset, amount, out);
}
int ownUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return innerOf(f)->pMethods->xUnfetch(innerOf(f), offset, page);
}

int ownOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* own = reinterpret_cast<OwnFile*>(file);
    own->base.pMethods = nullptr;
    own->noted = new (std::nothrow) Noted;
    if (!own->noted)
        return SQLITE_NOMEM;
    own->noted->kind = flags & SQLITE_OPEN_MAIN_DB        ? Kind::MainFile
                       : flags & SQLITE_OPEN_MAIN_JOURNAL ? Kind::Journal
                       : flags & SQLITE_OPEN_WAL          ? Kind::Log
                                                          : Kind::Other;
    if (own->noted->kind == Kind::Journal && name)
        if (sqlite3_file* database = sqlite3_database_file_object(name); isOurs(database))
            own->noted->database = &notedOf(database);
    sqlite3_file* inner = innerOf(file);
    inner->pMethods = nullptr;
    const int rc = underlying->xOpen(underlying, name, inner, flags, outFlags);
    // The engine closes a file whose methods are set, even after a failed open.
    if (inner->pMethods) {
        own->base.pMethods = &methods[std::clamp(inner->pMethods->iVersion, 1, 3) - 1];
        // The file just opened is the one at its name, but where another was
        // put there in between (EngineConnection checks the name before and
        // after its open, and opens again).
        if (own->noted->kind == Kind::MainFile && name) {
            own->noted->key = DiskKeyOf(QFile::decodeName(name));
            own->noted->identified = own->noted->key.inode != 0;
        }
    } else {
        delete own->noted;
        own->noted = nullptr;
    }
    return rc;
}

// The layer's own calls go to the underlying layer, as that layer.
// The removal of a rollback journal is what commits a transaction in the
// rollback mode: it is on the disk once the folder is synced after it, as
// the engine syncs it at its EXTRA level. At its FULL level (the default)
// a power cut may bring the journal back, hot, to undo a commit told done,
// or, once a later commit has cut the file shorter, to leave it damaged.
// The folder is synced here, not by the underlying layer: that layer reports
// a folder it cannot sync (EINVAL, EIO) as a failed removal, although the
// name is gone and the transaction committed (or, of a hot journal, undone);
// told so, the engine would report a commit on the disk as failed. A folder
// that cannot be synced is taken at its word (SyncFolderOf), as the engine
// itself takes one when it syncs a file it has just made. The same of any
// other removal the engine asks to be synced (a super-journal's).
int ownDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    const bool journal = name && std::string_view(name).ends_with("-journal");
    const int rc = underlying->xDelete(underlying, name, 0);
    if (rc == SQLITE_OK && (journal || syncDir != 0))
        SyncFolderOfName(name);
    return rc;
}
int ownAccess(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return underlying->xAccess(underlying, name, flags, out);
}
int ownFullPathname(sqlite3_vfs*, const char* name, int n, char* out)
{
    return underlying->xFullPathname(underlying, name, n, out);
}
void* ownDlOpen(sqlite3_vfs*, const char* name)
{
    return underlying->xDlOpen(underlying, name);
}
void ownDlError(sqlite3_vfs*, int n, char* out)
{
    underlying->xDlError(underlying, n, out);
}
void (*ownDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return underlying->xDlSym(underlying, handle, symbol);
}
void ownDlClose(sqlite3_vfs*, void* handle)
{
    underlying->xDlClose(underlying, handle);
}
int ownRandomness(sqlite3_vfs*, int n, char* out)
{
    return underlying->xRandomness(underlying, n, out);
}
int ownSleep(sqlite3_vfs*, int microseconds)
{
    return underlying->xSleep(underlying, microseconds);
}
int ownCurrentTime(sqlite3_vfs*, double* out)
{
    return underlying->xCurrentTime(underlying, out);
}
int ownGetLastError(sqlite3_vfs*, int n, char* out)
{
    return underlying->xGetLastError(underlying, n, out);
}
int ownCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    return underlying->xCurrentTimeInt64(underlying, out);
}
int ownSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call)
{
    return underlying->xSetSystemCall(underlying, name, call);
}
sqlite3_syscall_ptr ownGetSystemCall(sqlite3_vfs*, const char* name)
{
    return underlying->xGetSystemCall(underlying, name);
}
const char* ownNextSystemCall(sqlite3_vfs*, const char* name)
{
    return underlying->xNextSystemCall(underlying, name);
}

bool registerLayer()
{
    KeepEnginePageMemory();
    sqlite3_initialize();
    underlying = sqlite3_vfs_find(nullptr);
    if (!underlying || underlying->iVersion < 3)
        return false;
    for (int version = 1; version <= 3; ++version) {
        sqlite3_io_methods& m = methods[version - 1];
        m = {};
        m.iVersion = version;
        m.xClose = ownClose;
        m.xRead = ownRead;
        m.xWrite = ownWrite;
        m.xTruncate = ownTruncate;
        m.xSync = ownSync;
        m.xFileSize = ownFileSize;
        m.xLock = ownLock;
        m.xUnlock = ownUnlock;
        m.xCheckReservedLock = ownCheckReservedLock;
        m.xFileControl = ownFileControl;
        m.xSectorSize = ownSectorSize;
        m.xDeviceCharacteristics = ownDeviceCharacteristics;
        if (version >= 2) {
            m.xShmMap = ownShmMap;
            m.xShmLock = ownShmLock;
            m.xShmBarrier = ownShmBarrier;
            m.xShmUnmap = ownShmUnmap;
        }
        if (version >= 3) {
            m.xFetch = ownFetch;
            m.xUnfetch = ownUnfetch;
        }
    }
    layer = {};
    layer.iVersion = 3;
    layer.szOsFile = int(kInnerOffset) + underlying->szOsFile;
    layer.mxPathname = underlying->mxPathname;
    layer.zName = kOwnWritesLayer;
    layer.xOpen = ownOpen;
    layer.xDelete = ownDelete;
    layer.xAccess = ownAccess;
    layer.xFullPathname = ownFullPathname;
    layer.xDlOpen = ownDlOpen;
    layer.xDlError = ownDlError;
    layer.xDlSym = ownDlSym;
    layer.xDlClose = ownDlClose;
    layer.xRandomness = ownRandomness;
    layer.xSleep = ownSleep;
    layer.xCurrentTime = ownCurrentTime;
    layer.xGetLastError = ownGetLastError;
    layer.xCurrentTimeInt64 = ownCurrentTimeInt64;
    layer.xSetSystemCall = ownSetSystemCall;
    layer.xGetSystemCall = ownGetSystemCall;
    layer.xNextSystemCall = ownNextSystemCall;
    return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
}

// The file of db's main database, and of its journal or log, when ours.
sqlite3_file* ownFileOf(sqlite3* db, int op)
{
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", op, &file) != SQLITE_OK || !isOurs(file))
        return nullptr;
    return file;
}
} // namespace

namespace {
// The engine's memory is set as the program starts, before anything can
// start the engine (EngineMemory.h).
const bool engineMemorySet = KeepEnginePageMemory();
} // namespace

const char* OwnWritesLayer()
{
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] { registered = registerLayer(); });
    return registered ? kOwnWritesLayer : nullptr;
}

void MarkOwnWrites(sqlite3* db)
{
    for (const int op : {SQLITE_FCNTL_FILE_POINTER, SQLITE_FCNTL_JOURNAL_POINTER})
        if (sqlite3_file* file = ownFileOf(db, op))
            notedOf(file).clear();
}

int OwnWriteRefused(sqlite3* db)
{
    sqlite3_file* main = ownFileOf(db, SQLITE_FCNTL_FILE_POINTER);
    return main ? notedOf(main).refused : 0;
}

OwnWrites OwnWritesSince(sqlite3* db, std::uint32_t pageSize, std::uint32_t maxPages)
{
    OwnWrites writes;
    sqlite3_file* main = ownFileOf(db, SQLITE_FCNTL_FILE_POINTER);
    if (!main || pageSize == 0)
        return writes;
    const Noted& file = notedOf(main);
    if (file.overflow)
        return writes;
    const auto add = [&](sqlite3_int64 firstPage, sqlite3_int64 lastPage) {
        for (sqlite3_int64 page = firstPage; page <= std::min<sqlite3_int64>(lastPage, maxPages); ++page)
            writes.filePages.push_back(std::uint32_t(page));
    };
    for (const auto& [offset, length] : file.ranges)
        add(offset / pageSize + 1, (offset + length - 1) / pageSize + 1);
    if (file.smallestSize != std::numeric_limits<sqlite3_int64>::max())
        add(file.smallestSize / pageSize + 1, maxPages);
    std::sort(writes.filePages.begin(), writes.filePages.end());
    writes.filePages.erase(std::unique(writes.filePages.begin(), writes.filePages.end()), writes.filePages.end());
    // The log, where the connection has one open (a journal is no log).
    if (sqlite3_file* log = ownFileOf(db, SQLITE_FCNTL_JOURNAL_POINTER)) {
        const Noted& frames = notedOf(log);
        if (frames.overflow)
            return writes;
        if (frames.kind == Kind::Log) {
            writes.logPages = frames.frames;
            std::sort(writes.logPages.begin(), writes.logPages.end());
            writes.logPages.erase(std::unique(writes.logPages.begin(), writes.logPages.end()), writes.logPages.end());
        }
    }
    writes.known = true;
    return writes;
}

std::uint64_t OwnSyncs() { return syncs.load(std::memory_order_relaxed); }
