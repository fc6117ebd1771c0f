#pragma once
// What shows, at a later look, that a database file still holds the content
// it held when a write that replaces that content took the engine's write
// lock on it: a save of several files records it beside each target before
// it writes any of them (HiddenFiles.h), so that the next read finishes the
// save only in files that still hold what the save found, at a cost that
// does not grow with the file.
//
// The state is the file's identity (device and inode), modification time,
// database header and size, taken under that lock. In the rollback mode
// every commit of the engine raises the change counter of the header; in
// write-ahead-log mode commits go to the log, which leaves the header alone,
// and a checkpoint copies them into the file: there the state is taken once
// the log is checked into the file whole (a passive checkpoint, on a
// connection of its own, while the write's lock keeps every commit out), and
// it keeps the log's last commit too. The content is the same while the very
// file is there, not written since (its time the same) with the same header
// and size, and in write-ahead-log mode its log holds that commit or none
// past it (a log begun anew by a write that did not commit, or removed once
// checked in). Anything else (another file put under the name, a copy of
// the same template written over it in place, a rewrite that keeps the
// content) is not the content the state was taken of, whatever it holds.
// Where the log cannot be checked in whole (another program reads an earlier
// state), no state is taken.
#include <QByteArray>
#include <QString>

// The state of the database file at path, under the engine's write lock on
// it; empty where none can be taken (its content is then to decide).
QByteArray ContentStateOf(const QString& path);

// Whether the file at path holds the content it held when state was taken;
// false where that cannot be told. With OwnWriteUndone, the file's time may
// differ from the state's, in the rollback mode: the caller found the
// journal of this program's own write into that very file beside it, hot,
// before that journal was undone (OwnWriteStoppedIn), or knows that its own
// write into it began (the record of a set: HiddenFiles.h) and that no hot
// journal lies beside it now, and the write and its undo are what wrote
// the file since; its identity, header and size must still be the state's
// (every commit of the rollback mode raises the header's change counter).
enum class StateTime { Same, OwnWriteUndone };
bool ContentStateHolds(const QString& path, const QByteArray& state, StateTime time = StateTime::Same);

// Whether a hot rollback journal carrying the mark of a write of this
// program into the file the state was taken of (WriteMark.h) lies beside
// path, while path is still that file (device and inode): a write of the
// program into it was stopped there, and the journal's undo will write the
// file. What this cannot tell apart: another program that wrote into that
// same file in place while the journal lay there (the engine's undo then
// writes its old pages into that program's file in any case).
bool OwnWriteStoppedIn(const QString& path, const QByteArray& state);
