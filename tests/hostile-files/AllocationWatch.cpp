/*
 * Replaces the program's global operator new and delete with malloc and free, and while armed
 * passes every requested size through a recorded maximum and a limit. Watches share the three
 * atomics, so one must end before the next begins. The engine's mark comes from SQLite's own
 * counter.
 */
#include "AllocationWatch.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> armed{false};
std::atomic<std::size_t> limit{0};
std::atomic<std::size_t> largest{0};

void* allocate(std::size_t n)
{
    if (armed.load(std::memory_order_relaxed)) {
        std::size_t seen = largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once this size, or another thread's at
        // least as large, is stored.
        while (n > seen && !largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
        }
        // Checked after recording, so a refused size still shows; with a limit of 100, 100 passes
        // and 101 throws.
        if (n > limit.load(std::memory_order_relaxed))
            throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhaustion here.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

AllocationWatch::AllocationWatch(std::size_t refuseAbove)
{
    largest = 0;
    limit = refuseAbove;
    // Resets the mark to what SQLite holds now, dropping earlier peaks.
    sqlite3_memory_highwater(1);
    armed = true;
}

AllocationWatch::~AllocationWatch() { armed = false; }

std::size_t AllocationWatch::largestRequest() const { return largest.load(); }

std::size_t AllocationWatch::engineHighWater() const { return static_cast<std::size_t>(sqlite3_memory_highwater(0)); }
