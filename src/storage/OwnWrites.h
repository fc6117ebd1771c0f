#pragma once
// What the program's own connections write into their database files, known
// from the writes themselves.
//
// The engine writes a file only through the file layer it was opened with
// (its VFS). Every connection of the program opens its files through a thin
// layer of ours over the engine's default one (kOwnWritesLayer): it passes
// every call through (locks, reads, syncs, the shared memory of the
// write-ahead log), so that the engine behaves as it always does, but for
// the engine's consecutive writes into a database and its rollback journal,
// which it gathers into fewer calls of the system (GatheredWrites.h), the
// engine's reads of a database's pages in their order, which it reads ahead
// of the engine where no other connection may write the file meanwhile
// (OwnWrites.cpp says where), and the first header of a rollback journal,
// into whose padding it puts the program's mark (WriteMark.h). It
// notes, of the file a connection opened as its main database, every range
// of bytes written and the smallest size it was cut to, and of its
// write-ahead log the page number of every frame written (the frame's
// 24-byte header, SQLite file format: the page number in its first 4 bytes,
// big-endian). A page the engine takes from the free list, a page moved by
// auto-vacuum, a page a checkpoint copies from the log: each is written, so
// each is noted, whatever the journal happens to name.
//
// Writes are noted from the connection's open, or from the last mark.
//
// And a commit told done is on the disk: the layer syncs the folder after
// the engine removes a rollback journal (the engine's EXTRA level, whatever
// level a connection has: OwnWrites.cpp says why). A folder that cannot be
// synced fails no removal: the journal is gone, the commit done
// (SyncFolderOf).
#include <cstdint>
#include <vector>

struct sqlite3;

// The name of the layer, for sqlite3_open_v2; registered by OwnWritesLayer().
inline constexpr char kOwnWritesLayer[] = "tanvo-own-writes";
// Registers the layer once (thread-safe); the name to open connections with,
// or null when it could not be registered (the engine's default is used).
const char* OwnWritesLayer();

struct OwnWrites {
    // False when the connection's main file was not opened through the layer:
    // what it wrote is not known.
    bool known = false;
    // The pages (numbered from 1, pages of pageSize bytes) written into the
    // main database file, and every one from the smallest size the file
    // was cut to (its end then) up to maxPages.
    std::vector<std::uint32_t> filePages;
    // The pages of the frames written into its write-ahead log.
    std::vector<std::uint32_t> logPages;
};

// Forgets what db's connection wrote so far: writes are noted from now on.
void MarkOwnWrites(sqlite3* db);
// What db's connection wrote into its main database and log since its open
// or last mark, in pages of pageSize bytes; filePages stops at maxPages
// (the pages the file holds now).
OwnWrites OwnWritesSince(sqlite3* db, std::uint32_t pageSize, std::uint32_t maxPages);

// The system's error number of the last write into db's main database or
// its journal that the system refused, in the connection's current or last
// write transaction; 0 when none, or when the file was not opened through
// the layer.
int OwnWriteRefused(sqlite3* db);

// How many syncs of a database, journal or log the program's connections
// have asked of the system in this process so far: for tests that show how
// often a write waits for the disk.
std::uint64_t OwnSyncs();
