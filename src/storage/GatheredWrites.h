#pragma once
// Consecutive writes of the database engine into one file, gathered and made
// with one call of the system. The engine writes a rollback journal as three
// writes per page (the page's number, the page, its checksum) and a
// database page by page; on a machine where every call of the system costs
// many microseconds, the count of calls decides what a save costs.
//
// A write that follows on from what is gathered joins it, up to kMostBytes;
// any other write first writes what is gathered. The file layer
// (OwnWrites.h) writes what is gathered before it passes any other call on
// the file to the engine's own layer (a read of what is gathered, a sync, a
// cut, a lock, a file control, the shared memory of the log, the close), so
// that the engine finds the file as it wrote it, and every step it makes durable (each
// sync) holds every write before it: the engine's order of durable steps is
// kept. A gathered write the system refuses is returned by the first call
// after it whose result the engine acts on in time to undo its transaction
// (a write, a read, a sync or the announcement of a commit's sync, a cut, a
// lock), never only by one whose result it ignores (most file controls).
// It gathers only where no other connection reads the file meanwhile
// (OwnWrites.cpp says where). A kill loses only writes not yet synced, as a
// kill before those writes would have: the engine writes a database page
// only once the journal holding its old content is synced, and needs
// nothing of either unsynced. Only the program's own building files are
// written without syncs, with their journal in memory: a kill leaves them
// half built either way, and they are thrown away. A journal the engine
// does not sync is written as the engine writes it, never gathered: no sync
// would put its records on the disk before the pages they undo.
#include <sqlite3.h>

#include <vector>

class GatheredWrites {
public:
    // Writes gathered together at most (larger writes are made as they
    // come): the engine's layer for this system makes at most 128 KiB less
    // one byte in one call (it masks the count with 0x1ffff).
    static constexpr int kMostBytes = (1 << 17) - 1;

    // Writes amount bytes of data at offset into file (the engine's own file
    // object) or gathers them; the engine's result code.
    int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset);
    // Writes what is gathered into file, if anything; the engine's result
    // code of that write (what is gathered is gone either way).
    int flush(sqlite3_file* file);
    bool empty() const { return bytes_.empty(); }
    // Whether what is gathered lies within amount bytes from offset: a read
    // of them must find them written.
    bool overlaps(sqlite3_int64 offset, sqlite3_int64 amount) const
    {
        return !bytes_.empty() && offset < at_ + sqlite3_int64(bytes_.size()) && at_ < offset + amount;
    }
    // Gives back the room of the buffer (nothing may be gathered).
    void release() { std::vector<char>().swap(bytes_); }

private:
    std::vector<char> bytes_;
    sqlite3_int64 at_ = 0; // the offset of bytes_ in the file
};
