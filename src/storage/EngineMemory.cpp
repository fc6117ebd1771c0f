#include "storage/EngineMemory.h"

#include "storage/CopyPageMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {
// The most freed memory kept, and the smallest block kept (a page of the
// engine's smallest usual size; smaller blocks come and go as the engine's own do).
constexpr auto kKeptBytes = std::size_t(kEngineMemoryKeptBytes);
constexpr int kSmallestKept = 4096;
// Blocks kept are taken in sizes of this many bytes, so that the pages of
// one size, whatever their headers, take blocks of one size.
constexpr int kStep = 512;

sqlite3_mem_methods engines{}; // the engine's own methods
std::mutex keptMutex;
// Never destroyed: the engine may free blocks into it until the process
// ends, after the destructors of statics have run.
std::map<int, std::vector<void*>>& kept()
{
    static auto* const bySize = new std::map<int, std::vector<void*>>;
    return *bySize;
}
std::size_t keptBytes = 0;

bool keptSize(int n) { return n >= kSmallestKept; }
int roundedUp(int n) { return keptSize(n) ? (n + kStep - 1) / kStep * kStep : engines.xRoundup(n); }

void* keptMalloc(int n)
{
    const int size = roundedUp(n);
    if (keptSize(size)) {
        if (void* block = TakeCopyPageBlock(size))
            return block;
        const std::lock_guard<std::mutex> lock(keptMutex);
        const auto of = kept().find(size);
        if (of != kept().end() && !of->second.empty()) {
            void* block = of->second.back();
            of->second.pop_back();
            keptBytes -= std::size_t(size);
            return block;
        }
    }
    return engines.xMalloc(size);
}

void keptFree(void* block)
{
    if (!block || ReturnCopyPageBlock(block))
        return;
    const int size = engines.xSize(block);
    if (keptSize(size)) {
        const std::lock_guard<std::mutex> lock(keptMutex);
        if (keptBytes + std::size_t(size) <= kKeptBytes) {
            kept()[size].push_back(block);
            keptBytes += std::size_t(size);
            return;
        }
    }
    engines.xFree(block);
}

int keptBlockSize(void* block)
{
    const int copies = CopyPageBlockSize(block);
    return copies != 0 ? copies : engines.xSize(block);
}

void* keptRealloc(void* block, int n)
{
    const int copies = CopyPageBlockSize(block);
    if (copies == 0)
        return engines.xRealloc(block, roundedUp(n));
    // A block of the copies' mapping moves to one of the right size.
    void* moved = keptMalloc(n);
    if (moved) {
        std::memcpy(moved, block, std::size_t(std::min(copies, n)));
        keptFree(block);
    }
    return moved;
}
int keptRoundup(int n) { return roundedUp(n); }
int keptInit(void*) { return engines.xInit(engines.pAppData); }

// Every block kept, freed to the engine's own methods.
void freeKept()
{
    const std::lock_guard<std::mutex> lock(keptMutex);
    for (auto& [size, blocks] : kept())
        for (void* block : blocks)
            engines.xFree(block);
    kept().clear();
    keptBytes = 0;
}

void keptShutdown(void*)
{
    freeKept();
    engines.xShutdown(engines.pAppData);
}
} // namespace

bool KeepEnginePageMemory()
{
    static const bool kept = [] {
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &engines) != SQLITE_OK || !engines.xMalloc)
            return false;
        sqlite3_mem_methods methods = engines;
        methods.xMalloc = keptMalloc;
        methods.xFree = keptFree;
        methods.xRealloc = keptRealloc;
        methods.xSize = keptBlockSize;
        methods.xRoundup = keptRoundup;
        methods.xInit = keptInit;
        methods.xShutdown = keptShutdown;
        return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
    }();
    return kept;
}
