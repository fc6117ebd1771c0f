#pragma once
// The database engine's own write lock on a data file, taken through a
// connection of the engine as any program of the engine takes it to write
// the file, and held across the last check and the rename (or removal) that
// puts another file in the file's place.
//
// A rename over a file that another program is writing would lose that
// program's commit: it would commit into the file no longer named, and a
// journal it left beside the name would later be applied to the new file.
// Under the engine's write lock no other connection writes the file: one
// that holds it is waited for as the engine waits, and beyond that the
// replace is refused. A file in write-ahead-log mode keeps committed pages
// in its log and has every connection of it hold it open: it is replaced
// only while no other connection has it open (the engine's own test, when
// this connection takes the file out of that mode), once its log is checked
// into it and removed with its index, so that nothing of the old file lies
// beside the new one. A connection of another program left open on the old
// file reads the old file as it was until it reopens it; the engine refuses
// its next write ("attempt to write a readonly database": the file was moved).
#include "datafiles/EngineConnections.h"
#include "datafiles/JournalBeside.h"

#include <QString>

class EngineWriteLock {
public:
    // file: an absolute path, links resolved. Nothing to lock (held) when no
    // plain file is there, when it is empty, or when it is no database of
    // the engine. Nested
    // holds of one file on one thread are one (a save of several files
    // holds every target's from before its record until its renames).
    explicit EngineWriteLock(const QString& file);
    ~EngineWriteLock();
    EngineWriteLock(const EngineWriteLock&) = delete;
    EngineWriteLock& operator=(const EngineWriteLock&) = delete;

    bool held() const { return held_; }
    // Why it is not held, as JournalBesideMessage tells it: Busy (another
    // program writes the file, or has it open in write-ahead-log mode:
    // readersOnly), or Protected (the file may not be written).
    const JournalBeside& refusal() const { return refusal_; }
    // True when the user cancelled the wait for the lock.
    bool cancelled() const { return cancelled_; }

private:
    QString file_;
    bool nested_ = false;
    EngineConnection connection_;
    bool held_ = false;
    bool cancelled_ = false;
    JournalBeside refusal_;
};
