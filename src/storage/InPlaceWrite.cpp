#include "storage/InPlaceWrite.h"

#include "storage/Compaction.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/OwnCommitStamp.h"
#include "storage/ReadBasis.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <optional>
#include <utility>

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

} // namespace

InPlaceResult OpenPagesInPlace(PagesInPlace& into, const QString& target, const QString& verb, QString* error)
{
    Database db;
    switch (openTarget(db, target, verb, error)) {
    case Turn::Done:
        into.take(std::move(db), target, verb);
        return InPlaceResult::Done;
    case Turn::NoDatabase:
        return InPlaceResult::NoDatabase;
    default:
        return InPlaceResult::Failed;
    }
}

InPlaceResult CopyPagesInPlace(const QString& target, const QString& source, const QString& verb, QString* error)
{
    PagesInPlace into;
    if (const InPlaceResult opened = OpenPagesInPlace(into, target, verb, error); opened != InPlaceResult::Done)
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
