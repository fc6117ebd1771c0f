#pragma once
// What shows, at a later look, that a database file still holds the content
// it held when a write that replaces that content took the engine's write
// lock on it: a save of several files records it beside each target before
// it writes any of them (HiddenFiles.h), so that the next read finishes the
// save only in files that still hold what the save found, at a cost that
// does not grow with the file.
//
// The state is the file's key (device, file system and inode), modification time,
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

// Whether the file at path holds the content it held when state was taken:
// the very file (its key: FileIdentity.h, the same after its disk is mounted
// again under another device number), of the same time, header and size,
// and in write-ahead-log mode no commit in its log past the state's; false
// where that cannot be told. A time that moved proves nothing either way:
// an undo of the program's own write writes the file back to its content,
// and a copy put over it in place may keep its header and size; what the
// file then holds is measured against what the save recorded of it
// (OwnChange.h).
bool ContentStateHolds(const QString& path, const QByteArray& state);

// Whether two states are of the very file (its key), of the same header and
// size and journal mode, whatever their times: the undo of a write of the
// program's own in the rollback mode leaves the file so, as the program's
// write began it (every commit raises the header's change counter).
bool SameFileAndHeader(const QByteArray& a, const QByteArray& b);

// Whether state was taken of the very file now at path (its key, across
// mounts), whatever it holds.
bool StateIsOfFile(const QByteArray& state, const QString& path);
