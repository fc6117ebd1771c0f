#include "storage/InPlaceWrite.h"

#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/OwnCommitStamp.h"
#include "storage/ReadBasis.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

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

Turn writeOnce(const QString& target, const QString& verb, const std::vector<AttachedFile>& attached,
               const std::function<void(Database&)>& change, QString* error)
{
    Database db;
    try {
        // What a killed write left is settled first (the engine's own
        // journal of a change killed half-way among it); a writer at work
        // is waited for by the transaction, as the engine waits.
        db.open(target, Database::Mode::ReadWrite, Database::Settling::Journal, verb);
    } catch (const ForeignJournalError& e) {
        FailWith(error, e.message());
        return Turn::Failed;
    } catch (const DatabaseError& e) {
        FailWith(error, e.message());
        return noDataFile(e) ? Turn::NoDatabase : Turn::Failed;
    }
    try {
        for (const AttachedFile& file : attached)
            db.attach(file.path, file.schema, false);
        // The change stays in the engine's cache until its commit, which
        // writes the file's first page before any other: a kill leaves a
        // journal that changed nothing, or one whose write the file's first
        // page shows, which the next settle judges the file's own
        // (JournalBeside.h) and undoes without a copy to go back to.
        db.execute(QStringLiteral("PRAGMA cache_spill = OFF"));
        Transaction transaction(db);
        // The file locked is the one at the name: another program that put
        // another file there while this one waited for the lock has put
        // that file in its place, which is opened and locked again.
        if (!IsFileAt(db.file(), target))
            return Turn::Moved;
        // Under the write lock no other program commits: the write is made
        // only into the file it rests on (ReadBasis.h).
        switch (CheckReadBasis(target, db.handle(), error)) {
        case ReadBasisCheck::Holds: break;
        case ReadBasisCheck::Refused: return Turn::Failed;
        case ReadBasisCheck::Changed: return Turn::Changed; // asked once the lock is let go
        case ReadBasisCheck::SourceBusy: return Turn::SourceBusy; // waited for once the lock is let go
        }
        change(db);
        NoteSaveStep(SaveStep::Committing, target);
        if (!WritesRestOnAnyRead()) {
            transaction.commit();
            return Turn::Done;
        }
        // What the write leaves the file holding, for the next write to rest on.
        const OwnCommitStamp stamp(db, target);
        transaction.commit();
        NoteWritten(stamp.afterCommit(db));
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

InPlaceResult WriteInPlace(const QString& target, const QString& verb, const std::vector<AttachedFile>& attached,
                           const std::function<void(Database&)>& change, QString* error)
{
    // Each kind of turn that starts the write again counts to its bound.
    for (int moved = 0, waited = 0, changed = 0;;) {
        switch (writeOnce(target, verb, attached, change, error)) {
        case Turn::Done: return InPlaceResult::Done;
        case Turn::Failed: return InPlaceResult::Failed;
        case Turn::NoDatabase: return InPlaceResult::NoDatabase;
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
