#pragma once
// The one way a file takes a database's place by its name, or a data file
// goes: under the engine's write lock on the file there (EngineWriteLock.h:
// no other program is writing it, and none will until the step is done),
// then the last checks: the file locked is still the one at the name
// (another program may have put another file there meanwhile: that file is
// locked and checked instead), it holds what the step rests on, and nothing
// lies beside it that the engine would apply to the new one. What lies
// beside the file is settled first (JournalSettle.h), or the step is
// refused naming it. A save over an existing data file does not come here:
// it is one write transaction of the engine in the file (InPlaceWrite.h).
#include "storage/HiddenFiles.h"

#include <QString>

#include <functional>

// A journal that an interrupted write left beside path is put back into
// the file first (only when it proves to be the file's own, see
// SettleJournal). One that cannot be (a foreign one, one with no file left,
// one that a live writer holds, a folder under its name) is named in error,
// and the file left as it is.
bool JournalAllows(const QString& path, const QString& verb, QString* error);

// What a step taken under the locks came to.
enum class UnderLocks {
    Done,
    Refused,  // the reason in error
    Recheck,  // something came beside the file that must be settled first
    Changed,  // the file no longer holds what the step rests on: ask first (ReadBasis.h)
    DataFile, // the file holds a data file (keepDataFile): nothing was done
};
// What a rename may put a file in the place of: any file (an export's, which
// the user named and agreed to replace), or only one that holds no data file
// (a save of a data file: a sound database is written in place, and a
// connection another program has open on it would be left with a file no
// longer at its name).
enum class RenameOver { AnyFile, NoDataFile };
// What a rename over NoDataFile is given (FoundUnchanged, HiddenFiles.h):
// the file found as the engine's lock found it (EngineWriteLock::found), and
// the check, once it is no longer at the name, that it is still so
// (EngineWriteLock::foundUnchanged). Empty for any other step.
// What act returns when the file found had changed and was put back at its
// name (another program was making a data file of it).
constexpr int kFoundPutBack = -2;
// act under the locks on target (rename: it puts a file in target's place;
// else it removes target). act renames or removes; it returns 0, -1 when it
// declined (error left as it is), kFoundPutBack, or the system's error
// number. verb names the step in a refusal ("replaced", "deleted"). A step
// that rests on what
// was read of target (ReadBasis.h) is taken only while target still holds
// it, checked first under the engine's lock. A rename over NoDataFile is
// taken only while the engine finds no data file in target under its lock
// (EngineWriteLock::holdsDataFile), whatever was found there before, and is
// given the check that the file found did not change meanwhile: a file put
// back so is DataFile.
using UnderLocksAct = std::function<int(const FoundUnchanged&)>;
UnderLocks ActUnderLocks(const QString& target, bool rename, const QString& verb, const UnderLocksAct& act,
                         QString* error, RenameOver over = RenameOver::AnyFile);
// act under the locks, once what lies beside target is settled (or refuses
// it): a journal that comes beside the file meanwhile is settled and the
// step tried again; a file that no longer holds what the step rests on is
// asked about with the locks let go, and the step tried again on Yes;
// kStartAgainLimit turns in all at most (StorageMessages.h). Done, Refused
// or DataFile.
UnderLocks SettledThenUnderLocks(const QString& target, bool rename, const QString& verb, const UnderLocksAct& act,
                                 QString* error,
                                 RenameOver over = RenameOver::AnyFile);
