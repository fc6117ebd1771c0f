#include "storage/ReplaceUnderLocks.h"

#include "storage/EngineWriteLock.h"
#include "storage/FileIdentity.h"
#include "storage/HiddenFiles.h"
#include "storage/JournalBeside.h"
#include "storage/JournalSettle.h"
#include "storage/LockWait.h"
#include "storage/ReadBasis.h"
#include "storage/StorageMessages.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {
// A replace that cannot take the folder's replace lock renames nothing.
QString cannotLock(const FolderReplaceLock& lock, const QString& target)
{
    const QString lockFile = QDir::toNativeSeparators(lock.lockFile());
    if (lock.error() == ENXIO)
        return JournalBesideMessage(target, {JournalBeside::State::Obstacle, lock.lockFile()},
                                    QStringLiteral("replaced"));
    if (lock.error() == ETIMEDOUT && lock.waitedForThisProgram())
        return QStringLiteral("The file %1 cannot be replaced now: this program's own work has held the lock of the "
                              "folder (%2) for a minute. Please try again once that work is done.")
            .arg(target, lockFile);
    if (lock.error() == ETIMEDOUT)
        return QStringLiteral("The file %1 cannot be replaced now: another program has held the lock of the folder "
                              "(%2) for a minute. Please close that program and try again.")
            .arg(target, lockFile);
    if (lock.error() == ECANCELED)
        return QStringLiteral("The file %1 was not replaced: the wait for the lock of the folder (%2), which %3 "
                              "holds, was cancelled.")
            .arg(target, lockFile, PartyInTheWay(lock.waitedForThisProgram()));
    if (lock.lockFileOfAnotherUser())
        return QStringLiteral("The file %1 cannot be replaced: the lock of the folder, %2, belongs to another user, "
                              "who lets nobody else use it. If no program of that user is at work in the folder, "
                              "please have %2 removed and try again.")
            .arg(target, lockFile);
    return WriteFailureReason(lock.error(), target,
                              QStringLiteral("The file %1 cannot be replaced: the folder %2 takes no lock that keeps "
                                             "two programs from replacing it at once (%3).")
                                  .arg(target, QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                       QString::fromLocal8Bit(std::strerror(lock.error()))));
}

// Nothing lies beside target that the engine would apply to the file put in
// its place: checked under the locks, just before the rename.
bool nothingToApplyBeside(const QString& target) { return InspectJournalBeside(target).state == JournalBeside::State::None; }
} // namespace

bool JournalAllows(const QString& path, const QString& verb, QString* error)
{
    const JournalBeside beside = SettleJournalWaiting(path);
    return beside.state == JournalBeside::State::None || FailWith(error, JournalBesideMessage(path, beside, verb));
}

UnderLocks ActUnderLocks(const QString& target, bool rename, const QString& verb, const std::function<int()>& act,
                         QString* error)
{
    EngineWriteLock engine(target);
    if (!engine.held()) {
        FailWith(error, JournalBesideMessage(target, engine.refusal(), verb));
        return UnderLocks::Refused;
    }
    // No other program commits into the file from here on: it is checked
    // against what the step rests on.
    switch (CheckReadBasis(target, engine.connection(), error)) {
    case ReadBasisCheck::Holds: break;
    case ReadBasisCheck::Refused: return UnderLocks::Refused;
    case ReadBasisCheck::Changed: return UnderLocks::Changed;
    }
    std::optional<FolderReplaceLock> folder;
    if (rename) {
        folder.emplace(QFileInfo(target).absolutePath());
        if (!folder->held()) {
            FailWith(error, cannotLock(*folder, target));
            return UnderLocks::Refused;
        }
    }
    if (!nothingToApplyBeside(target))
        return UnderLocks::Recheck;
    // Certain now: a file in write-ahead-log mode leaves it (EngineWriteLock.h).
    if (!engine.readyForReplace()) {
        FailWith(error, JournalBesideMessage(target, engine.refusal(), verb));
        return UnderLocks::Refused;
    }
    if (const int err = act(); err != 0) {
        if (err > 0)
            FailWith(error, WriteFailureReason(err, target,
                                               QStringLiteral("The file %1 cannot be %2: %3")
                                                   .arg(target, verb, QString::fromLocal8Bit(std::strerror(err)))));
        return UnderLocks::Refused;
    }
    return UnderLocks::Done;
}

bool SettledThenUnderLocks(const QString& target, bool rename, const QString& verb, const std::function<int()>& act,
                           QString* error)
{
    for (int attempt = 0; attempt < 3;) {
        if (!JournalAllows(target, verb, error))
            return false;
        switch (ActUnderLocks(target, rename, verb, act, error)) {
        case UnderLocks::Done: return true;
        case UnderLocks::Refused: return false;
        case UnderLocks::Recheck: ++attempt; break; // another program wrote into it meanwhile: settled again
        case UnderLocks::Changed:
            if (!MayWriteOverChange(target, verb, error))
                return false;
            break;
        }
    }
    return FailWith(error, JournalBesideMessage(target, {JournalBeside::State::Busy, JournalOf(target)}, verb));
}

