// A range split into contiguous chunks over workers: every index once, in
// chunks of nearly equal size in index order; how many workers a run of a
// given amount of work gets; and a run whose threads cannot start.
#include "numerics/ParallelFor.h"
#include "numerics/ThreadStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace {
// Runs the split and checks it: the chunks tile 0..count-1 without gaps or
// overlaps, there are min(workers, count) of them and their sizes differ by
// at most one.
void expectChunksTile(std::size_t count, int workers)
{
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    std::vector<std::atomic<int>> runs(count);
    ParallelForRange(count, workers, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            runs[i].fetch_add(1);
        std::lock_guard lock(mutex);
        chunks.emplace_back(begin, end);
    });
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(runs[i].load(), 1) << "index " << i << " of " << count << " on " << workers;
    if (count == 0)
        return;
    std::sort(chunks.begin(), chunks.end());
    EXPECT_EQ(chunks.size(), std::min<std::size_t>(count, static_cast<std::size_t>(std::max(workers, 1))));
    std::size_t smallest = count, largest = 0, next = 0;
    for (const auto& [begin, end] : chunks) {
        EXPECT_EQ(begin, next);
        EXPECT_LT(begin, end);
        next = end;
        smallest = std::min(smallest, end - begin), largest = std::max(largest, end - begin);
    }
    EXPECT_EQ(next, count);
    EXPECT_LE(largest - smallest, 1u);
}

class ScopedRangeWorkers {
public:
    explicit ScopedRangeWorkers(int workers) { ParallelRangeTestSeams().workers = workers; }
    ~ScopedRangeWorkers() { ParallelRangeTestSeams().workers = 0; }
    ScopedRangeWorkers(const ScopedRangeWorkers&) = delete;
    ScopedRangeWorkers& operator=(const ScopedRangeWorkers&) = delete;
};
} // namespace

TEST(ParallelForRange, ChunksTileTheRangeInOrderOnAnyNumberOfWorkers)
{
    const std::pair<std::size_t, int> cases[] = {{0, 4}, {1, 8}, {7, 3}, {50, 1}, {1000, 8}, {3, 16}, {1001, 2}, {10, 0}};
    for (const auto& [count, workers] : cases)
        expectChunksTile(count, workers);
    const ScopedRangeWorkers spread(4);
    ParallelRangeWidestRun(true);
    expectChunksTile(40, 4);
    EXPECT_GE(ParallelRangeWidestRun(), 2) << "a forced spread ran on several workers";
}

TEST(ParallelForRange, WorkersGrowWithTheWorkUpToTheIndicesAndCores)
{
    const int cores = UsableCores();
    const double unit = kParallelWorkPerWorker;
    struct Case {
        std::size_t count;
        double work;
        int workers;
    };
    const Case cases[] = {
        {0, 1e9, 1},
        {1000, 0, 1},
        {1000, 0.9 * unit, 1},
        {1000, 2.5 * unit, std::min(2, cores)},
        {1000, 1e12, cores},
        {3, 1e12, std::min(3, cores)},
        {1000, std::nan(""), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParallelRangeWorkers(c.count, c.work), c.workers) << c.count << " indices, " << c.work << " work";
    // The test seam gives its count whatever the work, one per index at most.
    const ScopedRangeWorkers forced(8);
    EXPECT_EQ(ParallelRangeWorkers(1000, 0), 8);
    EXPECT_EQ(ParallelRangeWorkers(3, 0), 3);
}

#ifdef __linux__
// A process pinned to fewer cores than the machine has (taskset, a batch
// system's slot) spreads its work over those cores only.
TEST(ParallelForRange, WorkersStayWithinTheCoresTheProcessIsPinnedTo)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before))
        ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = UsableCores();
    const int workers = ParallelRangeWorkers(1000, 1e12);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(workers, 1);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&before));
}
#endif

TEST(ParallelForRange, ChunksOfWorkersWhoseThreadsCannotStartRunOnTheCaller)
{
    static std::atomic<int> asked{0};
    asked = 0;
    ThreadStartTestHook() = [] {
        asked.fetch_add(1);
        return false;
    };
    // More workers than earlier runs of this program can have started.
    expectChunksTile(5000, 300);
    ThreadStartTestHook() = nullptr;
    EXPECT_GT(asked.load(), 0);
}
