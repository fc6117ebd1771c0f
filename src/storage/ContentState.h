#pragma once
// What shows, at a later look, that a database file still holds the content
// it held when a write that replaces that content took the engine's write
// lock on it: a save of several files records it beside each target before
// it writes any of them (HiddenFiles.h), so that the next read finishes the
// save only in files that still hold what the save found, at a cost that
// does not grow with the file.
//
// In the rollback mode every commit of the engine raises the change counter
// of the database header, and a killed write's journal, undone, puts the
// header and the size back as they were: the header and the size stand for
// the content (a copy of the file too). In write-ahead-log mode commits go
// to the log, which leaves the header alone, and a checkpoint copies them
// into the file: the state is taken once the log is checked into the file
// whole (a passive checkpoint, on a connection of its own, while the write's
// lock keeps every commit out), of the file's header, size, identity and
// modification time and of the log's last commit. The content is then the
// same while the header and size are, the log holds that commit or none past
// it (a log begun anew by a write that did not commit, or removed once
// checked in), and the file, where it is still the same file, was not
// written since (a copy of the folder is another file, of another time).
// Where the log cannot be checked in whole (another program reads an
// earlier state), no state is taken.
#include <QByteArray>
#include <QString>

// The state of the database file at path, under the engine's write lock on
// it; empty where none can be taken (its content is then to decide).
QByteArray ContentStateOf(const QString& path);

// Whether the file at path holds the content it held when state was taken;
// false where that cannot be told.
bool ContentStateHolds(const QString& path, const QByteArray& state);
