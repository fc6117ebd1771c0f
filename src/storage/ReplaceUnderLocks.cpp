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
enum class LockedFile { Holds, Replaced, Refused, Changed, SourceBusy };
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
    case ReadBasisCheck::SourceBusy: return LockedFile::SourceBusy;
    }
    return LockedFile::Refused;
}
} // namespace

UnderLocks ActUnderLocks(const QString& target, bool rename, const QString& verb, const UnderLocksAct& act,
                         QString* error, RenameOver over)
{
    // A step the folder refuses for a reason known beforehand changes
    // nothing and waits for no lock.
    if (const QString refusal = folderRefuses(target, rename, verb); !refusal.isEmpty()) {
        FailWith(error, refusal);
        return UnderLocks::Refused;
    }
    const auto began = std::chrono::steady_clock::now();
    // Pauses between the turns that a connection ends which came as the
    // mode changed hands, within the patience, as the engine waits.
    std::optional<LockWait> pacing;
    const auto nextTurn = [&](const QString& refusal) {
        if (!pacing)
            pacing.emplace(WaitForHolderOf(target, ConnectionOfThisProcessOn(target)), PatienceLeft(began));
        return pacing->pause() || FailWith(error, refusal);
    };
    // Each turn that finds another file at the name follows another
    // program that put it there.
    int moved = 0, waited = 0;
    const auto nextFile = [&] {
        if (++moved < kStartAgainLimit)
            return true;
        FailWith(error, StartedAgainMessage(target, verb, StartedAgain::Renamed));
        return false;
    };
    // A file the step rests on that another program held is waited for,
    // holding nothing.
    const auto sourceWaited = [&] {
        if (!WaitForBusySource(error))
            return false;
        if (++waited < kStartAgainLimit)
            return true;
        FailWith(error, StartedAgainMessage(target, verb, StartedAgain::SourceHeld));
        return false;
    };
    // Every turn after the first follows another file put under the name or
    // a source waited for (kStartAgainLimit of each at most), or a
    // connection that came as the mode changed hands (paced within the
    // patience): each ends in a refusal that says so.
    for (;;) {
        // The engine's write lock is waited for as the engine waits,
        // holding nothing between its tries.
        std::optional<EngineWriteLock> engine(std::in_place, target, PatienceLeft(began));
        if (!engine->held()) {
            FailWith(error, engine->refusalMessage(verb));
            return UnderLocks::Refused;
        }
        // No other program commits into the file from here on: it is
        // checked against what the step rests on.
        switch (checkLocked(*engine, target, error)) {
        case LockedFile::Holds: break;
        case LockedFile::Replaced:
            if (!nextFile())
                return UnderLocks::Refused;
            continue;
        case LockedFile::SourceBusy:
            engine.reset();
            if (!sourceWaited())
                return UnderLocks::Refused;
            continue;
        case LockedFile::Refused: return UnderLocks::Refused;
        case LockedFile::Changed: return UnderLocks::Changed;
        }
        if (!nothingToApplyBeside(target))
            return UnderLocks::Recheck;
        // A data file another program is at work on (one it was opening or
        // making as a read of it failed) is never renamed over by a save.
        const bool keepDataFile = rename && over == RenameOver::NoDataFile;
        if (keepDataFile && engine->holdsDataFile())
            return UnderLocks::DataFile;
        // Certain now: a file in write-ahead-log mode leaves it (EngineWriteLock.h).
        if (!engine->readyForReplace()) {
            if (engine->busy()) {
                const QString refusal = engine->refusalMessage(verb);
                engine.reset();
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
            const LockedFile again = checkLocked(*engine, target, error);
            switch (again) {
            case LockedFile::Holds: break;
            case LockedFile::Replaced:
            case LockedFile::SourceBusy:
                engine->replaceFailed();
                engine.reset();
                if (!(again == LockedFile::SourceBusy ? sourceWaited() : nextFile()))
                    return UnderLocks::Refused;
                continue;
            case LockedFile::Refused: engine->replaceFailed(); return UnderLocks::Refused;
            case LockedFile::Changed: engine->replaceFailed(); return UnderLocks::Changed;
            }
            if (keepDataFile && engine->holdsDataFile()) {
                engine->replaceFailed();
                return UnderLocks::DataFile;
            }
        }
        // The file found may still change until it is no longer at the name
        // (emptied by a program that makes a data file of it, which no lock
        // keeps from that): the rename asks once it is done, and puts it back.
        const FoundUnchanged unchanged =
            keepDataFile ? FoundUnchanged{engine->found(), [&engine] { return engine->foundUnchanged(); }}
                         : FoundUnchanged();
        if (const int err = act(unchanged); err != 0) {
            // Refused all the same, for a reason nobody could know first: the file goes back into its mode.
            engine->replaceFailed();
            if (err == kFoundPutBack)
                return UnderLocks::DataFile;
            if (err > 0)
                FailWith(error, actFailure(err, target, rename, verb));
            return UnderLocks::Refused;
        }
        return UnderLocks::Done;
    }
}

UnderLocks SettledThenUnderLocks(const QString& target, bool rename, const QString& verb, const UnderLocksAct& act,
                                 QString* error, RenameOver over)
{
    StartedAgain why = StartedAgain::Beside;
    for (int turn = 0; turn < kStartAgainLimit; ++turn) {
        if (!JournalAllows(target, verb, error))
            return UnderLocks::Refused;
        switch (const UnderLocks done = ActUnderLocks(target, rename, verb, act, error, over)) {
        case UnderLocks::Done:
        case UnderLocks::Refused:
        case UnderLocks::DataFile: return done;
        case UnderLocks::Recheck: why = StartedAgain::Beside; break; // another program wrote into it meanwhile: settled again
        case UnderLocks::Changed:
            if (!MayWriteOverChange(target, verb, error))
                return UnderLocks::Refused;
            why = StartedAgain::Changed;
            break;
        }
    }
    FailWith(error, StartedAgainMessage(target, verb, why));
    return UnderLocks::Refused;
}
