#pragma once
// The memory of the database engine's page caches, kept by the engine from
// one connection to the next.
//
// Every connection takes its cache's pages as it fills it and gives them
// back as it closes; the system's allocator gives freed memory back to the
// system soon, so that each save and copy would take its pages from the
// system again, a fault of the memory system each (on a virtual machine
// several microseconds each: more than a small file's copy itself). The
// engine takes its memory through methods it is given before it starts
// (SQLITE_CONFIG_MALLOC): these are the engine's own, but for blocks of
// 4 KB and more (its pages, with their headers), which it gives back to a
// store of up to 16 MiB, by size, for its next connections to take. Nothing
// but the engine allocates from them; the rest of the process keeps the
// system's allocator as it is. The blocks of that size a thread takes while
// it copies pages through a large cache come from the copies' own mapping
// instead, and return there (CopyPageMemory.h): the store never keeps them.

// The most freed memory of the engine's pages the store keeps: 16 MiB.
constexpr long long kEngineMemoryKeptBytes = 16LL << 20;

// Gives the engine those methods, once, before it starts (the engine takes
// none once started). False where it could not.
bool KeepEnginePageMemory();
