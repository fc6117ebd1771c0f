#pragma once
// Giving back the space a save freed: the engine rewrites a file that a
// write left mostly free in place, on a connection to it.
class Database;

// A file a write left mostly free (a save of far fewer rows than the file
// held: more than half of its pages on the free list, and more than a few)
// is made compact by the engine in place (VACUUM), on db, a connection to
// it holding no transaction, in a transaction of its own: the file keeps
// its identity and gives back what it no longer uses, as a fresh file of
// the same content would be. Where another program reads the file the
// engine's lock is not waited for, and the file stays as it is; db waits
// for locks as the engine waits afterwards.
void compactIfMostlyFree(Database& db);
