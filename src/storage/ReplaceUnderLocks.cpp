#include "storage/ReplaceUnderLocks.h"

#include "storage/EngineConnections.h"
#include "storage/EngineFailures.h"
#include "storage/EngineWriteLock.h"
#include "storage/FileIdentity.h"
#include "storage/HiddenFiles.h"
#include "storage/JournalBeside.h"
#include "storage/JournalSettle.h"
#include "storage/LockWait.h"
#include "storage/ReadBasis.h"
#include "storage/StorageMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A replace that cannot take the folder's replace lock renames nothing.
QString FolderLockRefusal(const FolderReplaceLock& lock, const QString& target)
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
    return WriteFailureReason(lock.error(), target, QStringLiteral("replaced"),
                              QStringLiteral("The file %1 cannot be replaced: the folder %2 takes no lock that keeps "
                                             "two programs from replacing it at once (%3).")
                                  .arg(target, QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                       QString::fromLocal8Bit(std::strerror(lock.error()))));
}

namespace {
// Nothing lies beside target that the engine would apply to the file put in
// its place: checked under the locks, just before the rename.
bool nothingToApplyBeside(const QString& target) { return InspectJournalBeside(target).state == JournalBeside::State::None; }

// True when target lies in a folder with the sticky bit (a shared folder
// such as /tmp) and belongs to another user than this one, who does not own
// the folder either: the system then lets only the file's owner (or the
// folder's, or an administrator) rename another file over it or remove it.
// An administrator counts as such a user only once the system refused
// (administrator: the user the program runs as is root, whose rights the
// system may still have narrowed).
bool stickyFolderOfAnotherUser(const QString& target, bool administratorRefused = false)
{
    struct stat folder {}, file {};
    if (::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder) != 0 ||
        ::lstat(QFile::encodeName(target).constData(), &file) != 0)
        return false;
    const uid_t user = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && (user != 0 || administratorRefused) && user != file.st_uid &&
           user != folder.st_uid;
}

// The refusal of a step over a file that the sticky folder keeps for its
// owner, named (or the folder's owner, or an administrator).
QString onlyTheOwner(const QString& target, bool rename, const QString& verb)
{
    const QString file = QDir::toNativeSeparators(target);
    return QStringLiteral("The file %1 cannot be %2: only its owner, the user %5, may %3 it in the folder %4.")
        .arg(file, SaidVerb(verb), rename ? QStringLiteral("replace") : QStringLiteral("delete"),
             QDir::toNativeSeparators(QFileInfo(target).absolutePath()), UserName(IdentityOf(target).owner));
}

// A step the system refused, in the words of a failed write.
QString systemRefused(int err, const QString& target, const QString& verb)
{
    return WriteFailureReason(err, target, verb);
}

// Why the folder would refuse the rename over target (rename) or its
// removal, as far as the program can know before it changes anything: the
// folder may not be written or entered, or it keeps the file for its owner.
// Empty when nothing known stands in the way.
QString folderRefuses(const QString& target, bool rename, const QString& verb)
{
    const QString folder = QFileInfo(target).absolutePath();
    // The rights of the user the program runs as, as the rename is checked.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return systemRefused(errno, target, verb);
    return stickyFolderOfAnotherUser(target) ? onlyTheOwner(target, rename, verb) : QString();
}

// Why the rename or removal failed, in the words the user can act on.
QString actFailure(int err, const QString& target, bool rename, const QString& verb)
{
    if ((err == EPERM || err == EACCES) && stickyFolderOfAnotherUser(target, true))
        return onlyTheOwner(target, rename, verb);
    return systemRefused(err, target, verb);
}
} // namespace

bool JournalAllows(const QString& path, const QString& verb, QString* error)
{
    const JournalBeside beside = SettleJournalWaiting(path);
    return beside.state == JournalBeside::State::None || FailWith(error, JournalBesideMessage(path, beside, verb));
}

namespace {
// The check after the locks are taken, and again after the engine's was let
// go and taken again: the file locked is the one at the name, and holds what
// the step rests on.
enum class LockedFile { Holds, Replaced, Refused, Changed };
LockedFile checkLocked(const EngineWriteLock& engine, const QString& target, QString* error)
{
    // Another save may have renamed its file over the name while this one
    // waited: that file is the one to lock and check.
    if (engine.connection() && !IsFileAt(engine.file(), target))
        return LockedFile::Replaced;
    switch (CheckReadBasis(target, engine.connection(), error)) {
    case ReadBasisCheck::Holds: return LockedFile::Holds;
    case ReadBasisCheck::Refused: return LockedFile::Refused;
    case ReadBasisCheck::Changed: return LockedFile::Changed;
    }
    return LockedFile::Refused;
}
} // namespace

UnderLocks ActUnderLocks(const QString& target, bool rename, const QString& verb, const std::function<int()>& act,
                         QString* error)
{
    // A step the folder refuses for a reason known beforehand changes
    // nothing and waits for no lock.
    if (const QString refusal = folderRefuses(target, rename, verb); !refusal.isEmpty()) {
        FailWith(error, refusal);
        return UnderLocks::Refused;
    }
    const QString folderPath = QFileInfo(target).absolutePath();
    const auto began = std::chrono::steady_clock::now();
    // Pauses between the turns that a connection ends which came as the
    // mode changed hands, within the patience, as the engine waits.
    std::optional<LockWait> pacing;
    const auto busy = [&] {
        FailWith(error, JournalBesideMessage(target, {JournalBeside::State::Busy, QString()}, verb));
    };
    const auto nextTurn = [&](const QString& refusal) {
        if (!pacing)
            pacing.emplace(WaitForHolderOf(target, ConnectionOfThisProcessOn(target)), PatienceLeft(began));
        return pacing->pause() || FailWith(error, refusal);
    };
    // Each turn that finds another file at the name follows another save
    // that put it there; a name replaced at every turn is another program's
    // work.
    int replaced = 0;
    const auto nextFile = [&] {
        if (++replaced < 5)
            return true;
        busy();
        return false;
    };
    for (;;) {
        // The locks are taken so that no wait holds one that another party
        // needs: the folder's replace lock (which every process of the
        // program holds from its last check to its rename) is waited for
        // holding nothing; the engine's write lock is then tried without a
        // wait, and where another connection holds it, the folder's is let
        // go, the engine's waited for as the engine waits (holding nothing
        // between its tries), and the folder's tried again without a wait.
        std::optional<FolderReplaceLock> folder(std::in_place, folderPath);
        if (!folder->held()) {
            FailWith(error, FolderLockRefusal(*folder, target));
            return UnderLocks::Refused;
        }
        std::optional<EngineWriteLock> engine(std::in_place, target, std::chrono::milliseconds(0));
        if (engine->busy()) {
            engine.reset();
            folder.reset();
            engine.emplace(target, PatienceLeft(began));
            if (engine->held()) {
                folder.emplace(folderPath, false);
                if (folder->busy())
                    continue; // its holder is waited for at the next turn, nothing held
                if (!folder->held()) {
                    FailWith(error, FolderLockRefusal(*folder, target));
                    return UnderLocks::Refused;
                }
            }
        }
        if (!engine->held()) {
            FailWith(error, engine->refusalMessage(verb));
            return UnderLocks::Refused;
        }
        // No other program commits into the file from here on, and no other
        // process of this one renames over it: it is checked against what
        // the step rests on.
        switch (checkLocked(*engine, target, error)) {
        case LockedFile::Holds: break;
        case LockedFile::Replaced:
            if (!nextFile())
                return UnderLocks::Refused;
            continue;
        case LockedFile::Refused: return UnderLocks::Refused;
        case LockedFile::Changed: return UnderLocks::Changed;
        }
        if (!nothingToApplyBeside(target))
            return UnderLocks::Recheck;
        // Certain now: a file in write-ahead-log mode leaves it (EngineWriteLock.h).
        if (!engine->readyForReplace()) {
            if (engine->busy()) {
                const QString refusal = engine->refusalMessage(verb);
                engine.reset();
                folder.reset();
                if (!nextTurn(refusal))
                    return UnderLocks::Refused;
                continue;
            }
            FailWith(error, engine->refusalMessage(verb));
            return UnderLocks::Refused;
        }
        // The lock was let go for that change of mode and is held again: another
        // program may have committed in between.
        if (engine->tookAgain()) {
            switch (checkLocked(*engine, target, error)) {
            case LockedFile::Holds: break;
            case LockedFile::Replaced:
                engine->replaceFailed();
                engine.reset();
                folder.reset();
                if (!nextFile())
                    return UnderLocks::Refused;
                continue;
            case LockedFile::Refused: engine->replaceFailed(); return UnderLocks::Refused;
            case LockedFile::Changed: engine->replaceFailed(); return UnderLocks::Changed;
            }
        }
        if (const int err = act(); err != 0) {
            // Refused all the same, for a reason nobody could know first: the file goes back into its mode.
            engine->replaceFailed();
            if (err > 0)
                FailWith(error, actFailure(err, target, rename, verb));
            return UnderLocks::Refused;
        }
        return UnderLocks::Done;
    }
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

