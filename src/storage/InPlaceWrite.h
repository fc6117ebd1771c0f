#pragma once
// One write transaction of the database engine in an existing data file,
// as any program of the engine writes it: every change of the program to a
// file that holds a sound database (a change to part of it, and a save that
// replaces its whole content) goes through it.
//
// What a killed write left beside the file is settled first (JournalSettle.h).
// The engine's write lock is waited for as the engine waits, holding nothing
// (its read lock is let go between tries, so that a writer at work commits).
// Under the lock no other program commits: the file locked is checked to be
// the one at the name (another program may have put another file there
// while this one waited), and what the write rests on (ReadBasis.h: what a
// window read of the file, the files results were computed from) to hold
// still. The change then runs inside the transaction, and the commit makes
// it all or nothing: a kill leaves a journal the next read undoes. The file
// keeps its identity, and another program's open connection stays valid and
// reads the new content at its next read.
#include "storage/Database.h"
#include "storage/PagesInPlace.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// A file attached to the write's connection, read-only, under a schema name
// ("incoming"): the program's own building file whose content a save puts
// into the target.
struct AttachedFile {
    QString path;
    QString schema;
};


// Writes change into the file at target (an absolute path, links resolved)
// in one write transaction; verb names the write in a refusal ("changed",
// "saved", "replaced"). A file changed since what the write rests on was
// read is asked about once the lock is let go (MayWriteOverChange) and the
// write made on Yes; a write whose file was replaced under it starts again,
// kStartAgainLimit times at most. change may throw DatabaseError (the
// write fails with its message).
InPlaceResult WriteInPlace(const QString& target, const QString& verb, const std::vector<AttachedFile>& attached,
                           const std::function<void(Database&)>& change, QString* error);

// Opens target as a write opens it, for a copy of pages into it (into, its
// connection holding no lock of it). Done; else Failed or NoDatabase (as
// WriteInPlace), error saying why.
InPlaceResult OpenPagesInPlace(PagesInPlace& into, const QString& target, const QString& verb, QString* error);

// The same of the database file at source (the program's own file,
// complete and closed by its writer).
InPlaceResult CopyPagesInPlace(const QString& target, const QString& source, const QString& verb, QString* error);
