#include "storage/Database.h"

#include "storage/EngineConnections.h"
#include "storage/FileIdentity.h"
#include "storage/HiddenFiles.h"
#include "storage/InterruptedSaves.h"
#include "storage/JournalSettle.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QFileInfo>

JournalBeside Database::settle(const QString& path, Settling settling)
{
    // A save's own new file: the save settled its folder before it made it.
    if (settling != Settling::Done && IsBuildingFileOfThisProcess(path))
        settling = Settling::Done;
    // A save of several files killed half-way is finished (or undone)
    // first, so that the file read belongs with the others of its set.
    const std::optional<RecordedContent> setLeft =
        settling == Settling::First ? SettleInterruptedSaves(path) : std::nullopt;
    requireFile(path);
    // The engine would apply what lies beside the file on its first read,
    // whatever it is; settling first applies only the file's own (with what
    // the record of a set left for later keeps of it). A journal that a
    // live writer holds is that writer's: the engine waits for it.
    if (settling != Settling::Done)
        return SettleJournalWaiting(path, true, setLeft ? &*setLeft : nullptr);
    return InspectBesideSettledFile(path);
}

void Database::open(const QString& path, Mode mode, Settling settling, const QString& verb)
{
    close();
    const QString action = refusalVerb(mode, verb);
    // A hot journal that the engine may not undo for a read-only connection
    // is another program's to undo while it reads the file; one that came
    // beside the file between the settle and the engine's first read (a
    // write of another program killed meanwhile) is settled once more.
    for (int attempt = 0;; ++attempt) {
        connect(path, mode, settle(path, attempt == 0 ? settling : Settling::First), action);
        try {
            refuseForeignSchema();
            if (mode == Mode::ReadWrite && IsBuildingFileOfThisProcess(path))
                WriteWithoutSyncs(handle());
            return;
        } catch (const FileBusyError&) {
            const bool hotJournal = sqlite3_extended_errcode(handle()) == SQLITE_READONLY_ROLLBACK;
            close();
            if (!hotJournal)
                throw;
            const EngineUse use = EngineUseOf(path);
            if (use == EngineUse::Reading) {
                const JournalBeside reading(JournalBeside::State::Reading,
                                            JournalOf(QFileInfo(path).canonicalFilePath()));
                throw FileBusyError(JournalBesideMessage(path, reading, action), reading.journal);
            }
            if (attempt > 0 || use != EngineUse::None)
                throw;
        } catch (...) {
            close();
            throw;
        }
    }
}

