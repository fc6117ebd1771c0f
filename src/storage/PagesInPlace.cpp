#include "storage/PagesInPlace.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/OwnCommitStamp.h"
#include "storage/OwnWrites.h"
#include "storage/ReadBasis.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {
// Whether the engine's copy of the database whose header is from into the
// one whose header is into keeps what a write into that file must keep: the
// page size and reserved bytes (the copy would change them or refuse), the
// text encoding (SQLite file format, header bytes 20 and 56-59), and its
// journal mode (bytes 18-19: a copy into a file in the rollback mode takes
// the source's first page as it is, a copy into one in write-ahead-log mode
// keeps that mode).
bool copyKeepsTarget(const QByteArray& into, const QByteArray& from)
{
    if (into.size() < kDatabaseHeaderBytes || from.size() < kDatabaseHeaderBytes)
        return false;
    const DatabaseHeader a = ParseDatabaseHeader(into, kDatabaseHeaderBytes),
                         b = ParseDatabaseHeader(from, kDatabaseHeaderBytes);
    return a.pageSize != 0 && a.pageSize == b.pageSize && into[20] == from[20] && into.mid(56, 4) == from.mid(56, 4) &&
           (a.writeAheadLog || !b.writeAheadLog);
}
} // namespace

void PagesInPlace::take(SettledDatabase&& db, const QString& target, const QString& verb)
{
    release();
    db_ = std::move(db);
    target_ = target;
    verb_ = verb;
}

PagesInPlace::PagesInPlace() = default;

PagesInPlace::~PagesInPlace() { release(); }

PagesInPlace::Lock PagesInPlace::lock(sqlite3* source)
{
    release();
    const Lock locked = takeLocks(source);
    // Where the copy cannot begin, nothing of it stays held: its stamp, and
    // its large cache, given back now rather than when the caller lets go.
    if (locked != Lock::Held)
        release();
    return locked;
}

PagesInPlace::Lock PagesInPlace::takeLocks(sqlite3* source)
{
    SettledDatabase& db = db_;
    // The copy goes through a cache of the engine which spills into the file
    // (in the rollback mode the journal synced first) as it fills: the
    // memory a copy takes does not grow with the file. In the rollback mode
    // a cache of PageCopyCacheBytes(), which spares a sync at every spill; a
    // kill then leaves the file partly written before its first page is,
    // with a journal that carries the mark of the program's write into this
    // file (OwnWrites.h), by which the next settle judges it the file's own,
    // as it judges the journal of a commit killed after the first page. In
    // write-ahead-log mode a spill appends frames to the log and syncs
    // nothing, and a copy that fits the usual cache never spills: the usual
    // cache, which a larger one would spare nothing.
    const bool logMode = ParseDatabaseHeader(FirstBytesThrough(db.handle(), kDatabaseHeaderBytes), 0).writeAheadLog;
    const DatabaseHeader copied = ParseDatabaseHeader(FirstBytesThrough(source, kDatabaseHeaderBytes), 0);
    try {
        db.execute(QStringLiteral("PRAGMA cache_spill = ON"));
        // The usual cache: in pages, or in KiB where negative.
        const std::int64_t usual = db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong();
        const std::int64_t usualBytes = usual < 0 ? -usual * 1024 : usual * std::int64_t(copied.pageSize);
        if (!logMode && std::int64_t(copied.pageCount) * copied.pageSize > usualBytes) {
            usualCacheSize_ = usual;
            largeCache_ = true;
            cacheMemory_.emplace(PageCopyCacheBytes());
            db.execute(QStringLiteral("PRAGMA cache_size = %1")
                           .arg(-std::max<std::int64_t>(PageCopyCacheBytes() / 1024, 1)));
        }
    } catch (const DatabaseError&) {
        return Lock::NotCopied;
    }
    if (WritesRestOnAnyRead())
        stamp_ = std::make_unique<OwnCommitStamp>(db, target_);
    backup_ = sqlite3_backup_init(db.handle(), "main", source, "main");
    if (!backup_)
        return Lock::NotCopied;
    // The first step copies nothing and takes the write lock on target,
    // kept until the copy ends (in the rollback mode the exclusive lock,
    // which keeps readers out until then), and the source's read lock, where
    // its connection holds none yet. Under them no other program commits
    // into either, and nothing is asked of target's connection: the headers
    // read are those of the pages to be copied.
    db.waitForLocks(false);
    const int locked = sqlite3_backup_step(backup_, 0);
    if (locked != SQLITE_OK) // let go of by lock: nothing was written
        return (locked & 0xff) == SQLITE_BUSY || (locked & 0xff) == SQLITE_LOCKED ? Lock::Busy : Lock::NotCopied;
    // A commit of another program between the stamp's start and the lock
    // leaves the stamp unknown: the rows are written instead, their stamp
    // taken under their own lock.
    if (!IsFileAt(db.file(), target_) ||
        !copyKeepsTarget(FirstBytesThrough(db.handle(), kDatabaseHeaderBytes),
                         FirstBytesThrough(source, kDatabaseHeaderBytes)) ||
        !ReadBasisHeldByBytes(target_) || (stamp_ && !stamp_->restOnCheck(db, false)))
        return Lock::NotCopied;
    return Lock::Held;
}

InPlaceResult PagesInPlace::copy(QString* error)
{
    if (!backup_)
        return InPlaceResult::NotCopied;
    SettledDatabase& db = db_;
    NoteSaveStep(SaveStep::Committing, target_);
    // Every page, then the commit, in one step.
    const int copied = sqlite3_backup_step(backup_, -1);
    const int finished = sqlite3_backup_finish(std::exchange(backup_, nullptr));
    // A copy that failed was rolled back by its end: the rows' write then
    // meets what stopped it (a full disk, a failing one) and says so.
    if (copied != SQLITE_DONE || finished != SQLITE_OK) {
        stamp_.reset();
        giveBackCache();
        const int refused = OwnWriteRefused(db.handle());
        FailWith(error, DatabaseError(copied != SQLITE_DONE ? copied : finished,
                                      refused != 0 ? refused : sqlite3_system_errno(db.handle()), target_, verb_)
                            .message());
        return InPlaceResult::NotCopied;
    }
    // The engine checks a log into its file after the commit of a statement
    // once the log holds a thousand pages (its automatic checkpoint), never
    // after its copy of a database, which commits by itself: the copy checks
    // it in as that checkpoint does, passively, waiting for no reader (of a
    // file in the rollback mode this does nothing). Beside another program
    // that keeps the file open, and whose connection keeps the program's
    // closes from checking the log in, the log stays within about one
    // content, reused from its start by the next write.
    sqlite3_wal_checkpoint_v2(db.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    db.waitForLocks(true);
    if (const std::unique_ptr<OwnCommitStamp> stamp = std::move(stamp_))
        NoteWritten(stamp->afterCommit(db));
    giveBackCache();
    return InPlaceResult::Done;
}

void PagesInPlace::release()
{
    if (backup_)
        sqlite3_backup_finish(std::exchange(backup_, nullptr));
    stamp_.reset();
    giveBackCache();
}

void PagesInPlace::giveBackCache()
{
    if (!std::exchange(largeCache_, false))
        return;
    // The connection back to its usual cache, its pages beyond it freed
    // (the engine frees what a smaller cache size leaves over at once, and
    // every page no transaction holds on a release): they return to the
    // copies' mapping, which the next copy of a burst takes them from
    // again, without a fault of the memory system or a walk of the
    // allocator's heaps, and which goes back to the system in one call once
    // no copy has run for a while.
    if (sqlite3* handle = db_.handle()) {
        const QByteArray usual = "PRAGMA cache_size = " + QByteArray::number(usualCacheSize_);
        sqlite3_exec(handle, usual.constData(), nullptr, nullptr, nullptr);
        sqlite3_db_release_memory(handle);
    }
    cacheMemory_.reset();
}

InPlaceResult PagesInPlace::copyFrom(sqlite3* source)
{
    // A lock not had at once: the rows' write waits as the engine waits,
    // and names who held it.
    return lock(source) == Lock::Held ? copy() : InPlaceResult::NotCopied;
}

std::int64_t& PageCopyCacheBytes()
{
    static std::int64_t bytes = std::int64_t(64) << 20;
    return bytes;
}
