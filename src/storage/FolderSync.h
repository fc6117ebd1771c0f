#pragma once
// The sync of a folder after a name in it was given or removed.
#include <QString>

// Puts the names in the folder that holds path on the disk: a file given a
// name (renamed, or made) or a name removed is on the disk only once its
// folder is synced, whatever was synced of the file itself; a power cut
// before that may leave the folder as it was. Every rename of the program
// that gives a file a name the user or the next read relies on is followed
// by it, and so is every removal of a journal by the engine (OwnWrites.h).
// A file system that cannot sync a folder (EINVAL on some network and
// user-space file systems, EIO) is taken at its word, as the engine takes it
// when it syncs a file it has just made: what was renamed or removed stays
// so, and what was committed before is committed.
void SyncFolderOf(const QString& path);

// The same of a path as the system names it (encoded), without a Qt string:
// the engine's file layer calls it. A path without a folder is of the
// current one.
void SyncFolderOfName(const char* path);
