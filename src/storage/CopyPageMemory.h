#pragma once
// The memory of the large cache of a copy of pages into an existing data
// file (PagesInPlace.h): a mapping of the program's own, kept from one copy
// to the next and given back to the system in one call once the program has
// been idle a while.
//
// A copy in the rollback mode fills a cache of up to 64 MiB. Taken from the
// system's allocator and given back at every copy's end, those pages cost
// the next copy a fault of the memory system each (some 16,000 for 64 MiB)
// and the give-back a walk of the allocator's heaps; kept in its heaps, they
// stay resident for good. Here the engine's blocks of a page and more that a
// copying thread takes come from one anonymous mapping instead
// (EngineMemory.cpp), and return to it wherever they are freed: a burst of
// copies takes its pages from the system once (in the system's large pages
// where it has them: some 30 faults for 64 MiB), and the whole of it goes
// back by one munmap once no copy has run for CopyPageMemoryKeptFor().
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

// While one lives, the engine's blocks of a page and more that the thread
// which made it takes come from the copies' mapping, made where there is
// none, sized for a cache of cacheBytes. Its end, the last of any thread,
// starts the wait after which the mapping goes back (a timer on the
// application's thread, started again by every copy's end; at once where
// there is no application).
class CopyPageMemory {
public:
    explicit CopyPageMemory(std::int64_t cacheBytes);
    ~CopyPageMemory();
    CopyPageMemory(const CopyPageMemory&) = delete;
    CopyPageMemory& operator=(const CopyPageMemory&) = delete;

private:
    std::thread::id thread_;
};

// How long the program keeps the copies' mapping after the last copy's end:
// 10 seconds. Read as each copy ends; tests set it to nothing (the mapping
// goes back at the next pass of the event loop) or to a long time.
std::chrono::milliseconds& CopyPageMemoryKeptFor();

// Gives the copies' mapping back to the system (what the idle timer calls):
// at once where none of its blocks is in use, else as the last one is
// freed; nothing while a copy runs (its end starts the wait again).
void GiveBackCopyPageMemory();

// The copies' mapping as it is now: where it lies and how large it is
// (nothing where there is none), the bytes of it blocks were ever carved
// from (what the system gave it, at most), and those in use now.
struct CopyPageMapping {
    const void* base = nullptr;
    std::size_t reserved = 0;
    std::size_t carved = 0;
    std::size_t inUse = 0;
};
CopyPageMapping CopyPageMemoryNow();

// For the engine's memory methods (EngineMemory.cpp), sizes in bytes as
// those methods round them: a block of the mapping for a thread that copies
// (null where this thread copies none, or the mapping has no room); whether
// block was the mapping's, now returned to it; a block's size, 0 where it is
// not the mapping's.
void* TakeCopyPageBlock(int size);
bool ReturnCopyPageBlock(void* block);
int CopyPageBlockSize(const void* block);
