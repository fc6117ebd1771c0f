#pragma once
// The database engine's own write lock on a data file, taken through a
// connection of the engine as any program of the engine takes it to write
// the file, and held across the last check and the removal of the file (a
// deletion), or the rename of another file over it (a file that is no data
// file, an export, put at a data file's name). A save over a data file
// takes no such hold: it writes in the file (InPlaceWrite.h).
//
// A rename over, or a removal of, a file that another program is writing
// would lose that program's commit: it would commit into the file no longer
// named, and a journal it left beside the name would later be applied to a
// new file. Under the engine's write lock no other connection writes the
// file: one that holds it is waited for as the engine waits, and beyond that
// the step is refused. The wait holds nothing that the other connection
// needs to finish: the write lock is taken as the engine takes it in its
// usual locking mode, letting its read lock go between tries, so that a
// writer at work commits while the step waits. Of a file in rollback mode
// that write lock is the hold (readers read on); of a file in
// write-ahead-log mode, which keeps committed pages in its log and has every
// connection of it hold it open, the hold is then the file's exclusive lock,
// had only while no other connection has the file open and keeping every
// other connection out, tried for without holding anything between tries.
// Nothing of the file changes while it is held: a step refused afterwards
// leaves it byte for byte as it was.
// Only once the step is certain (readyForReplace) is a file in
// write-ahead-log mode taken out of that mode, its log checked into it and
// removed with its index by the engine, so that nothing of the old file lies
// beside the name.
#include "storage/EngineConnections.h"
#include "storage/FileIdentity.h"
#include "storage/JournalBeside.h"

#include <QString>

#include <chrono>

class EngineWriteLock {
public:
    // file: an absolute path, links resolved. Nothing to lock (held) when no
    // plain file is there, or when it is empty; of a file that is no
    // database of the engine, the engine's lock bytes are held (no program
    // of the engine makes one in it meanwhile). A lock that another
    // connection holds is waited for for patience at most (0: tried once,
    // busy() when another holds it).
    explicit EngineWriteLock(const QString& file);
    EngineWriteLock(const QString& file, std::chrono::milliseconds patience);
    ~EngineWriteLock();
    EngineWriteLock(const EngineWriteLock&) = delete;
    EngineWriteLock& operator=(const EngineWriteLock&) = delete;

    bool held() const { return held_; }
    // Not held because another connection holds the file (a party in the
    // way the wait did not outlast, the user not having cancelled it).
    bool busy() const;
    // The file locked, when a connection holds it (else all 0).
    FileKey file() const;
    // Why it is not held, as JournalBesideMessage tells it: Busy (another
    // program writes the file, or has it open in write-ahead-log mode:
    // readersOnly; this program's own work holds it: ours; the user
    // cancelled the wait: cancelled), or Protected (the file may not be
    // written).
    const JournalBeside& refusal() const { return refusal_; }
    // What the refusal says: a party in the way as JournalBesideMessage tells
    // it, or, when the engine could not take the lock for another reason (a
    // folder or file it may not write, a full disk, a failing device), that
    // reason as every read and change tells it (EngineFailures.h). verb:
    // "replaced", "deleted".
    QString refusalMessage(const QString& verb) const;
    // The connection that holds the lock, inside its write transaction
    // (what the file holds is read through it: no other connection may read
    // the file while an exclusive hold lasts); null when nothing was locked.
    sqlite3* connection() const;

    // Whether the file locked holds a data file, as the engine reads it
    // under the lock: a database it finds whole (its integrity check) of
    // plain tables only, or an empty file (which the engine takes for an
    // empty database, and which another program may be making one of).
    // Nothing another program does changes the answer while the lock is
    // held: a save that found no data file there beforehand (a read that
    // failed as another program was opening the file or making it) is told
    // so here, before it puts a file in its place.
    bool holdsDataFile();
    // Whether the file locked is still as the lock found it: of a file that
    // holds no database, the size and modification time it had as its lock
    // bytes were taken (another program that makes a database of it empties
    // it first, and no lock of the engine keeps it from that); any other
    // file cannot change while the lock is held. A rename over the file
    // asks it once the file is no longer at the name (RenameOverUnchanged,
    // HiddenFiles.h): two calls of the system, whatever the file's size.
    bool foundUnchanged() const;
    // The file locked as the lock found it: of a file that holds no
    // database, as its lock bytes were taken; of any other, as it is (it
    // cannot change while the lock is held). What the note of an exchange
    // of names keeps of it (RenameOverUnchanged).
    FileIdentity found() const;

    // Called once the replace is certain, just before the rename or removal:
    // a file in write-ahead-log mode is taken out of that mode, still under
    // the lock. False, with refusal(), in the instant's chance that another
    // connection opened the file as the mode changed hands (busy(): nothing
    // is waited for there, the caller lets go of every lock and tries again);
    // the file is then as it was.
    bool readyForReplace();
    // Called when the rename or removal failed after readyForReplace: a
    // file it took out of write-ahead-log mode is put back into that mode
    // (its content as it was; the engine's counters in its header moved on).
    // The hold ends.
    void replaceFailed();
    // Whether readyForReplace let the hold go for the change of mode (and
    // took it again): what the replace rests on is to be checked once more.
    bool tookAgain() const { return leftLog_; }

private:
    int openConnection(std::chrono::milliseconds patience);
    bool take();
    int holdExclusively(std::chrono::steady_clock::time_point began, bool* cancelled);
    void refuse(int rc, bool cancelled);
    void letGo();

    QString file_;
    std::chrono::milliseconds patience_;
    EngineConnection connection_;
    bool writeAheadLog_ = false;
    bool leftLog_ = false; // readyForReplace took the file out of write-ahead-log mode
    bool held_ = false;
    bool empty_ = false; // nothing to lock: the file is empty
    // A file in which the engine found no database: the engine's lock bytes
    // held on it (HoldEngineLockBytes), so that no program makes one in it
    // while the step is taken.
    PlainFile noDatabase_;
    FileIdentity found_; // as its lock bytes were taken
    JournalBeside refusal_;
    int failureCode_ = 0;  // the engine's code when no party was in the way, else 0
    int systemErrno_ = 0;  // the system's error number the engine saw last
};
