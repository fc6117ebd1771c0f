#include "storage/ReplaceUnderLocks.h"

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
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return WriteFailureReason(lock.error(), target, QStringLiteral("replaced"),
                              QStringLiteral("The file %1 cannot be replaced: the folder %2 takes no lock that keeps "
                                             "two programs from replacing it at once (%3).")
                                  .arg(target, QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                       QString::fromLocal8Bit(std::strerror(lock.error()))));
}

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

UnderLocks ActUnderLocks(const QString& target, bool rename, const QString& verb, const std::function<int()>& act,
                         QString* error)
{
    // A step the folder refuses for a reason known beforehand changes
    // nothing and waits for no lock.
    if (const QString refusal = folderRefuses(target, rename, verb); !refusal.isEmpty()) {
        FailWith(error, refusal);
        return UnderLocks::Refused;
    }
    EngineWriteLock engine(target);
    if (!engine.held()) {
        FailWith(error, engine.refusalMessage(verb));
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
        FailWith(error, engine.refusalMessage(verb));
        return UnderLocks::Refused;
    }
    // The lock was let go for that change of mode and is held again: another
    // program may have committed in between.
    if (engine.tookAgain()) {
        switch (CheckReadBasis(target, engine.connection(), error)) {
        case ReadBasisCheck::Holds: break;
        case ReadBasisCheck::Refused: engine.replaceFailed(); return UnderLocks::Refused;
        case ReadBasisCheck::Changed: engine.replaceFailed(); return UnderLocks::Changed;
        }
    }
    if (const int err = act(); err != 0) {
        // Refused all the same, for a reason nobody could know first: the file goes back into its mode.
        engine.replaceFailed();
        if (err > 0)
            FailWith(error, actFailure(err, target, rename, verb));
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

