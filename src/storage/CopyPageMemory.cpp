#include "storage/CopyPageMemory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {
// Each block carries its size in the bytes before it, which keep the block
// aligned as the engine's allocator aligns its own (16 bytes).
constexpr std::size_t kHeader = 16;

struct Mapping {
    char* base = nullptr;
    std::size_t reserved = 0;
    std::size_t carved = 0;
    std::size_t inUse = 0;
    std::map<int, std::vector<char*>> free; // blocks returned, by size
    bool giveBackWanted = false;
};

std::mutex mappingMutex;
// Never destroyed: the engine may free blocks until the process ends.
Mapping& mapping()
{
    static auto* const held = new Mapping;
    return *held;
}
// The threads that copy now, each with how many copies it runs at once (a
// save of several files holds each file's copy from its lock to its end).
std::vector<std::pair<std::thread::id, int>>& copiers()
{
    static auto* const threads = new std::vector<std::pair<std::thread::id, int>>;
    return *threads;
}
// Whether any thread copies, read without the lock.
std::atomic<int> copying{0};

// The system's large pages (2 MiB on x86-64 and arm64), which the mapping is
// aligned to and asks for: the system then gives a copy's cache its memory
// in some 30 faults rather than some 16,000 (where it has large pages to
// give; else in pages as usual). Measured on a virtual machine with large
// pages free, a session's first copy over a 37 or 111 MB file took 15 to 40%
// less CPU and wall time, later copies the same (they fault nothing either
// way). Where the system must first compact its memory to find large pages
// for a mapping that asks for them, that first copy waits for it instead.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// The mapping's bounds as one word, which every free and size of the
// engine's reads without the lock, on any thread, as the mapping is made
// and given back on others: its start (on a large page) with its length in
// large pages in the bits below, 0 where there is none. A reader sees the
// bounds of one mapping whole, or none, never the start of one beside the
// end of another. Written under the lock.
std::atomic<std::uintptr_t> mappedBounds{0};

bool withinBounds(std::uintptr_t bounds, const void* block)
{
    const std::uintptr_t from = bounds & ~(kLargePage - 1);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    return from != 0 && at >= from && at - from < (bounds & (kLargePage - 1)) * kLargePage;
}

// Whether block may be the mapping's, without the lock: never false for a
// block of the mapping (one is freed or sized only after it was taken, under
// the lock, from the mapping whose bounds were set then, and the mapping
// goes only once every block of it is back); where true, the lock decides
// (sizeOfMappingBlock), so that not even bounds read as a mapping went can
// make another block the mapping's.
bool mayBeOfMapping(const void* block)
{
    return withinBounds(mappedBounds.load(std::memory_order_acquire), block);
}

// The size of block where it lies in the part of the mapping carved into
// blocks, else 0; under the lock, where the mapping is the one of now: a
// block is known as the mapping's before anything of it is read.
int sizeOfMappingBlock(const Mapping& m, const void* block)
{
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const auto from = reinterpret_cast<std::uintptr_t>(m.base);
    if (!m.base || at < from + kHeader || at - from >= m.carved)
        return 0;
    int size = 0;
    std::memcpy(&size, static_cast<const char*>(block) - kHeader, sizeof size);
    return size;
}

void unmapLocked(Mapping& m)
{
    mappedBounds.store(0, std::memory_order_release);
    ::munmap(m.base, m.reserved);
    m = Mapping{};
}

// Room for the cache of cacheBytes with what the engine keeps beside each
// page and the rounding of block sizes, with as much again for the blocks of
// the copy's source and of its other connections (address space only: a
// page of it is taken from the system as it is first written).
std::size_t reserveFor(std::int64_t cacheBytes)
{
    const std::size_t bytes = 2 * std::size_t(std::max<std::int64_t>(cacheBytes, 0)) + (std::size_t(8) << 20);
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

void mapLocked(Mapping& m, std::int64_t cacheBytes)
{
    const std::size_t wanted = reserveFor(cacheBytes);
    if (wanted / kLargePage >= kLargePage)
        return; // more than the word of its bounds holds (4 TiB): the engine's allocator then
    if (m.base && m.reserved >= wanted)
        return;
    if (m.base) {
        if (m.inUse != 0)
            return; // the copy takes what fits, the engine's allocator the rest
        unmapLocked(m);
    }
    // Mapped a large page more than wanted, and cut to the part that starts
    // on a large page.
    void* raw = ::mmap(nullptr, wanted + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
    if (raw == MAP_FAILED)
        return; // the engine's allocator then, as for any connection
    const auto from = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (from + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > from)
        ::munmap(raw, aligned - from);
    if (const std::uintptr_t end = from + wanted + kLargePage; end > aligned + wanted)
        ::munmap(reinterpret_cast<void*>(aligned + wanted), end - (aligned + wanted));
    m.base = reinterpret_cast<char*>(aligned);
    m.reserved = wanted;
    ::madvise(m.base, m.reserved, MADV_HUGEPAGE);
    mappedBounds.store(aligned | (wanted / kLargePage), std::memory_order_release);
}

bool copiesOnThisThread()
{
    const auto self = std::this_thread::get_id();
    return std::any_of(copiers().begin(), copiers().end(), [&](const auto& c) { return c.first == self; });
}

// Starts (again) the wait after which the mapping goes back, on the
// application's thread; without an application it goes back at once.
void giveBackWhenIdle()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        GiveBackCopyPageMemory();
        return;
    }
    QMetaObject::invokeMethod(app, [] {
        static QPointer<QTimer> timer;
        if (!timer) {
            timer = new QTimer(QCoreApplication::instance());
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, timer, &GiveBackCopyPageMemory);
        }
        timer->start(CopyPageMemoryKeptFor());
    });
}
} // namespace

CopyPageMemory::CopyPageMemory(std::int64_t cacheBytes) : thread_(std::this_thread::get_id())
{
    const std::lock_guard<std::mutex> lock(mappingMutex);
    auto& threads = copiers();
    const auto of = std::find_if(threads.begin(), threads.end(), [&](const auto& c) { return c.first == thread_; });
    if (of != threads.end())
        ++of->second;
    else
        threads.emplace_back(thread_, 1);
    copying.fetch_add(1, std::memory_order_relaxed);
    mapping().giveBackWanted = false;
    mapLocked(mapping(), cacheBytes);
}

CopyPageMemory::~CopyPageMemory()
{
    bool last = false;
    {
        const std::lock_guard<std::mutex> lock(mappingMutex);
        auto& threads = copiers();
        const auto of = std::find_if(threads.begin(), threads.end(), [&](const auto& c) { return c.first == thread_; });
        if (of != threads.end() && --of->second == 0)
            threads.erase(of);
        copying.fetch_sub(1, std::memory_order_relaxed);
        last = threads.empty();
    }
    if (last)
        giveBackWhenIdle();
}

std::chrono::milliseconds& CopyPageMemoryKeptFor()
{
    static std::chrono::milliseconds kept{10000};
    return kept;
}

void GiveBackCopyPageMemory()
{
    const std::lock_guard<std::mutex> lock(mappingMutex);
    Mapping& m = mapping();
    if (!m.base || !copiers().empty())
        return;
    if (m.inUse == 0)
        unmapLocked(m);
    else
        m.giveBackWanted = true;
}

CopyPageMapping CopyPageMemoryNow()
{
    const std::lock_guard<std::mutex> lock(mappingMutex);
    const Mapping& m = mapping();
    return {m.base, m.reserved, m.carved, m.inUse};
}

void* TakeCopyPageBlock(int size)
{
    if (copying.load(std::memory_order_relaxed) == 0 || size <= 0)
        return nullptr;
    const std::lock_guard<std::mutex> lock(mappingMutex);
    Mapping& m = mapping();
    if (!m.base || !copiesOnThisThread())
        return nullptr;
    char* block = nullptr;
    if (const auto of = m.free.find(size); of != m.free.end() && !of->second.empty()) {
        block = of->second.back();
        of->second.pop_back();
    } else {
        const std::size_t whole = (kHeader + std::size_t(size) + kHeader - 1) / kHeader * kHeader;
        if (m.reserved - m.carved < whole)
            return nullptr;
        block = m.base + m.carved + kHeader;
        m.carved += whole;
        std::memcpy(block - kHeader, &size, sizeof size);
    }
    m.inUse += std::size_t(size);
    return block;
}

bool ReturnCopyPageBlock(void* block)
{
    if (!mayBeOfMapping(block))
        return false;
    const std::lock_guard<std::mutex> lock(mappingMutex);
    Mapping& m = mapping();
    const int size = sizeOfMappingBlock(m, block);
    if (size == 0)
        return false;
    m.free[size].push_back(static_cast<char*>(block));
    m.inUse -= std::size_t(size);
    if (m.inUse == 0 && m.giveBackWanted && copiers().empty())
        unmapLocked(m);
    return true;
}

int CopyPageBlockSize(const void* block)
{
    if (!mayBeOfMapping(block))
        return 0;
    const std::lock_guard<std::mutex> lock(mappingMutex);
    return sizeOfMappingBlock(mapping(), block);
}
