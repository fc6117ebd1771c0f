#pragma once
// A copy of the pages of a database into an existing data file, in one
// write transaction of the engine in the file itself (InPlaceWrite.h: every
// write over an existing data file).
#include "storage/CopyPageMemory.h"
#include "storage/SettledDatabase.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class OwnCommitStamp;
struct sqlite3;
struct sqlite3_backup;

enum class InPlaceResult {
    Done,
    Failed,     // error says why; the file is as it was
    NoDatabase, // the engine finds no database in the file, or one it will not open as a data file (error says
                // why): nothing was written, and nothing of the engine's is there to write into
    NotCopied,  // a copy of pages only: nothing was written, the pages could not be copied as they are
};

// Puts the pages of a database into the existing data file at target, in
// one write transaction of target's own connection through the engine's copy
// of a database (its backup): the file keeps its identity, another
// program's open connection stays valid, every page is written once beside
// what the engine's journal needs, and the file is left the size of what it
// holds. In steps, so that the source's read lock is taken once target is
// open (what a killed write left beside it settled, which may wait) and
// while nothing of target is held, and so that a save of several files
// holds every target's lock before it writes any.
class PagesInPlace {
public:
    PagesInPlace();
    ~PagesInPlace(); // lets go of a lock held, nothing written
    PagesInPlace(const PagesInPlace&) = delete;
    PagesInPlace& operator=(const PagesInPlace&) = delete;

    // Takes db, a connection to target opened as a write opens it (what a
    // killed write left beside it settled: OpenPagesInPlace, InPlaceWrite.h,
    // or the settle of the finish of a killed save), holding no lock of it.
    void take(SettledDatabase&& db, const QString& target, const QString& verb);
    // The copy's first step, of what the connection source reads (inside its
    // read transaction, or one this step takes), which copies nothing: it
    // takes the engine's write lock on target (in the rollback mode its
    // exclusive lock, which keeps readers out until the copy ends) at once
    // or not at all, and the source's read lock. Under them the file is
    // checked to be the one at the name and what the write rests on to hold
    // by its version or its bytes (ReadBasis.h). Held; Busy where another
    // connection holds a lock in the way; NotCopied, nothing held (the
    // copy's large cache given back at once, as after Busy), where
    // anything does not fit: the page size, reserved bytes, text encoding or
    // journal mode of the two differ in a way the copy would carry over, the
    // check needs the file's content or finds a change: the caller then
    // writes the rows (ReplaceContent), which waits, asks and refuses as a
    // save does.
    enum class Lock { Held, Busy, NotCopied };
    Lock lock(sqlite3* source);
    // Under the lock held: every page, then the commit. Done; NotCopied when
    // the copy failed (rolled back: nothing written), error saying why.
    InPlaceResult copy(QString* error = nullptr);
    // Lets go of the lock held, nothing written.
    void release();
    // lock and copy; NotCopied where the lock is not had at once.
    InPlaceResult copyFrom(sqlite3* source);

private:
    QString target_;
    QString verb_;
    SettledDatabase db_;
    sqlite3_backup* backup_ = nullptr;
    std::unique_ptr<OwnCommitStamp> stamp_;
    // The copy's large cache (rollback mode), the cache size it replaced,
    // and the memory its pages come from while it is set.
    bool largeCache_ = false;
    std::int64_t usualCacheSize_ = 0;
    std::optional<CopyPageMemory> cacheMemory_;
    // takeLocks is lock's work; lock lets go of all of it where it fails.
    Lock takeLocks(sqlite3* source);
    // Puts the connection back to its usual cache, the large one's pages
    // returned to the copies' mapping, which goes back to the system once
    // no copy has run for a while (CopyPageMemory.h).
    void giveBackCache();
};

// The most memory the engine's cache takes in a copy of pages into an
// existing data file in the rollback mode: 64 MiB. The cache spills into the
// file as it fills, the engine syncing its journal each time before it
// writes a page the journal keeps: a copy of a file up to this size syncs
// only for its commit, and one of a larger file once more for every further
// 64 MiB, where the engine's usual cache (2 MB) would sync some fifty times
// for 100 MB. That memory is the copies' own mapping, kept for the next copy
// of a burst and given back to the system in one call once the program has
// been idle a while: the process then keeps no more than the engine's store
// of page memory (EngineMemory.h). In write-ahead-log mode a spill syncs
// nothing, and a copy of no more than the usual cache never spills: those
// keep the usual cache. Tests of a copy larger than the cache make it smaller.
std::int64_t& PageCopyCacheBytes();
