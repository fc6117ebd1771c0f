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

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct sqlite3;

// A file attached to the write's connection, read-only, under a schema name
// ("incoming"): the program's own building file whose content a save puts
// into the target.
struct AttachedFile {
    QString path;
    QString schema;
};

enum class InPlaceResult {
    Done,
    Failed,     // error says why; the file is as it was
    NoDatabase, // the engine finds no database in the file, or one it will not open as a data file (error says
                // why): nothing was written, and nothing of the engine's is there to write into
    NotCopied,  // CopyPagesInPlace only: nothing was written, the pages could not be copied as they are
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

// Puts the pages of a database into the existing data file at target, in
// one write transaction of target's own connection through the engine's copy
// of a database (its backup): the file keeps its identity, another
// program's open connection stays valid, every page is written once beside
// what the engine's journal needs, and the file is left the size of what it
// holds. In two steps, so that the source's read lock is taken once target
// is open (what a killed write left beside it settled, which may wait) and
// while nothing of target is held.
class PagesInPlace {
public:
    // Opens target as a write opens it, holding no lock of it. Done; else
    // Failed or NoDatabase (as WriteInPlace), error saying why.
    InPlaceResult open(const QString& target, const QString& verb, QString* error);
    // Copies what the connection source reads (inside its read transaction,
    // or one the copy's first step takes) into target. The first step takes
    // the engine's write lock on target and keeps it until the copy ends;
    // under it the file is checked to be the one at the name and what the
    // write rests on to hold by its version or its bytes (ReadBasis.h).
    // NotCopied, nothing written, where anything does not fit: the page size,
    // reserved bytes, text encoding or journal mode of the two differ in a
    // way the copy would carry over, the lock is not had at once, the check
    // needs the file's content or finds a change, or the copy fails: the
    // caller then writes the rows (WriteInPlace with ReplaceContent), which
    // waits, asks and refuses as a save does.
    InPlaceResult copyFrom(sqlite3* source);

private:
    QString target_;
    Database db_;
};

// The same of the database file at source (the program's own file,
// complete and closed by its writer).
InPlaceResult CopyPagesInPlace(const QString& target, const QString& source, const QString& verb, QString* error);

// The most memory the engine's cache takes in a copy of pages into an
// existing data file: 64 MiB. The cache spills into the file as it fills,
// the engine syncing its journal each time before it writes a page the
// journal keeps: a copy of a file up to this size syncs only for its
// commit, and one of a larger file once more for every further 64 MiB,
// where the engine's usual cache (2 MB) would sync some fifty times for
// 100 MB. Tests of a copy larger than the cache make it smaller.
std::int64_t& PageCopyCacheBytes();
