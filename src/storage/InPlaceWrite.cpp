#include "storage/InPlaceWrite.h"

#include "storage/Compaction.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/OwnCommitStamp.h"
#include "storage/ReadBasis.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace {
enum class Turn { Done, Failed, NoDatabase, Changed, Moved, SourceBusy };

// A failure of the engine that says the file holds no data file it will
// write into: no database, a damaged one, or one holding more than plain
// tables.
bool noDataFile(const DatabaseError& e)
{
    using Kind = DatabaseError::Kind;
    return e.kind() == Kind::NotADatabase || e.kind() == Kind::Damaged;
}

// Opens db on target as a write opens it: what a killed write left is
// settled first (the engine's own journal of a change killed half-way among
// it); a writer at work is waited for by the transaction, as the engine
// waits. Done when it is open; else Failed or NoDatabase, error saying why.
Turn openTarget(Database& db, const QString& target, const QString& verb, QString* error)
{
    try {
        db.open(target, Database::Mode::ReadWrite, Database::Settling::Journal, verb);
        // The change stays in the engine's cache until its commit, which
        // writes the file's first page before any other: a kill leaves a
        // journal that changed nothing, or one whose write the file's first
        // page shows, which the next settle judges the file's own
        // (JournalBeside.h) and undoes without a copy to go back to.
        db.execute(QStringLiteral("PRAGMA cache_spill = OFF"));
        return Turn::Done;
    } catch (const ForeignJournalError& e) {
        FailWith(error, e.message());
        return Turn::Failed;
    } catch (const DatabaseError& e) {
        FailWith(error, e.message());
        return noDataFile(e) ? Turn::NoDatabase : Turn::Failed;
    }
}

Turn writeOnce(const QString& target, const QString& verb, const std::vector<AttachedFile>& attached,
               const std::function<void(Database&)>& change, QString* error)
{
    Database db;
    if (const Turn opened = openTarget(db, target, verb, error); opened != Turn::Done)
        return opened;
    try {
        for (const AttachedFile& file : attached)
            db.attach(file.path, file.schema, false);
        // What the write leaves the file holding, for the next write to rest on.
        std::optional<OwnCommitStamp> stamp;
        if (WritesRestOnAnyRead())
            stamp.emplace(db, target);
        Transaction transaction(db);
        // The file locked is the one at the name: another program that put
        // another file there while this one waited for the lock has put
        // that file in its place, which is opened and locked again.
        if (!IsFileAt(db.file(), target))
            return Turn::Moved;
        // Under the write lock no other program commits: the write is made
        // only into the file it rests on (ReadBasis.h).
        switch (CheckReadBasis(target, db.handle(), error)) {
        case ReadBasisCheck::Holds:
            break;
        case ReadBasisCheck::Refused:
            return Turn::Failed;
        case ReadBasisCheck::Changed:
            return Turn::Changed; // asked once the lock is let go
        case ReadBasisCheck::SourceBusy:
            return Turn::SourceBusy; // waited for once the lock is let go
        }
        if (stamp)
            stamp->restOnCheck(db, true);
        change(db);
        NoteSaveStep(SaveStep::Committing, target);
        transaction.commit();
        compactIfMostlyFree(db);
        if (stamp)
            NoteWritten(stamp->afterCommit(db));
        return Turn::Done;
    } catch (const ForeignJournalError& e) {
        FailWith(error, e.message());
    } catch (const DatabaseError& e) {
        // A failure of the engine names the file and what is in the way (the
        // folder, the log's index, the disk: EngineFailures.h); the change's
        // own reason (a value the file refuses) stands as it is. A file the
        // engine reads no data file from, found only now, is no database to
        // write into.
        FailWith(error, e.message());
        if (noDataFile(e) && e.engineCode() != 0)
            return Turn::NoDatabase;
    }
    return Turn::Failed;
}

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

InPlaceResult PagesInPlace::open(const QString& target, const QString& verb, QString* error)
{
    target_ = target;
    switch (openTarget(db_, target, verb, error)) {
    case Turn::Done:
        return InPlaceResult::Done;
    case Turn::NoDatabase:
        return InPlaceResult::NoDatabase;
    default:
        return InPlaceResult::Failed;
    }
}

InPlaceResult PagesInPlace::copyFrom(sqlite3* source)
{
    Database& db = db_;
    // The copy goes through a cache of the engine of PageCopyCacheBytes(),
    // which spills into the file (the journal synced first) as it fills: the
    // memory a copy takes does not grow with the file. A kill then leaves
    // the file partly written before its first page is, with a journal that
    // carries the mark of the program's write into this file (OwnWrites.h),
    // by which the next settle judges it the file's own, as it judges the
    // journal of a commit killed after the first page.
    try {
        db.execute(QStringLiteral("PRAGMA cache_spill = ON"));
        db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-std::max<std::int64_t>(PageCopyCacheBytes() / 1024, 1)));
    } catch (const DatabaseError&) {
        return InPlaceResult::NotCopied;
    }
    std::optional<OwnCommitStamp> stamp;
    if (WritesRestOnAnyRead())
        stamp.emplace(db, target_);
    sqlite3_backup* backup = sqlite3_backup_init(db.handle(), "main", source, "main");
    if (!backup)
        return InPlaceResult::NotCopied;
    // The first step copies nothing and takes the write lock on target,
    // kept until the copy ends (at once or not at all: the rows' write
    // waits as the engine waits, and names who held it), and the source's
    // read lock, where its connection holds none yet. Under them no other
    // program commits into either, and nothing is asked of target's
    // connection: the headers read are those of the pages to be copied.
    db.waitForLocks(false);
    const bool locked = sqlite3_backup_step(backup, 0) == SQLITE_OK;
    if (!locked || !IsFileAt(db.file(), target_) ||
        !copyKeepsTarget(FirstBytesThrough(db.handle(), kDatabaseHeaderBytes),
                         FirstBytesThrough(source, kDatabaseHeaderBytes)) ||
        !ReadBasisHeldByBytes(target_)) {
        sqlite3_backup_finish(backup); // rolls back: nothing was written
        return InPlaceResult::NotCopied;
    }
    // A commit of another program between the stamp's start and the lock
    // leaves the stamp unknown: the rows are written instead, their stamp
    // taken under their own lock.
    if (stamp && !stamp->restOnCheck(db, false)) {
        sqlite3_backup_finish(backup);
        return InPlaceResult::NotCopied;
    }
    NoteSaveStep(SaveStep::Committing, target_);
    // Every page, then the commit, in one step.
    const int copied = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    // A copy that failed was rolled back by its end: the rows' write then
    // meets what stopped it (a full disk, a failing one) and says so.
    if (copied != SQLITE_DONE || finished != SQLITE_OK)
        return InPlaceResult::NotCopied;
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
    if (stamp)
        NoteWritten(stamp->afterCommit(db));
    return InPlaceResult::Done;
}

std::int64_t& PageCopyCacheBytes()
{
    static std::int64_t bytes = std::int64_t(64) << 20;
    return bytes;
}

InPlaceResult CopyPagesInPlace(const QString& target, const QString& source, const QString& verb, QString* error)
{
    PagesInPlace into;
    if (const InPlaceResult opened = into.open(target, verb, error); opened != InPlaceResult::Done)
        return opened;
    EngineConnection from;
    if (from.open(source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return InPlaceResult::NotCopied;
    return into.copyFrom(from.handle());
}

InPlaceResult WriteInPlace(const QString& target, const QString& verb, const std::vector<AttachedFile>& attached,
                           const std::function<void(Database&)>& change, QString* error)
{
    // Each kind of turn that starts the write again counts to its bound.
    for (int moved = 0, waited = 0, changed = 0;;) {
        switch (writeOnce(target, verb, attached, change, error)) {
        case Turn::Done:
            return InPlaceResult::Done;
        case Turn::Failed:
            return InPlaceResult::Failed;
        case Turn::NoDatabase:
            return InPlaceResult::NoDatabase;
        case Turn::Changed:
            if (++changed == kStartAgainLimit) {
                FailWith(error, StartedAgainMessage(target, verb, StartedAgain::Changed));
                return InPlaceResult::Failed;
            }
            if (!MayWriteOverChange(target, verb, error))
                return InPlaceResult::Failed;
            break;
        case Turn::Moved:
            if (++moved == kStartAgainLimit) {
                FailWith(error, StartedAgainMessage(target, verb, StartedAgain::Renamed));
                return InPlaceResult::Failed;
            }
            break;
        case Turn::SourceBusy:
            if (!WaitForBusySource(error) || ++waited == kStartAgainLimit) {
                if (waited == kStartAgainLimit)
                    FailWith(error, StartedAgainMessage(target, verb, StartedAgain::SourceHeld));
                return InPlaceResult::Failed;
            }
            break;
        }
    }
}
