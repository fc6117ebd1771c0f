// Work spread over worker threads: every piece runs once, whoever runs it;
// runs from several threads at once, failures and cancels; and how many
// workers a run of a given size gets.
#include "ElefanFixtures.h"
#include "analyses/growth_lf/ElefanRunControl.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// Runs `count` pieces on `workers` and checks that each ran once, on a
// worker in range, with progress counting up to the total.
void expectEveryPieceOnce(int count, int workers)
{
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    std::atomic<bool> badWorker{false};
    int calls = 0, last = 0;
    bool ordered = true;
    ElefanRunControl control;
    control.progress = [&](int done, int total) {
        ++calls;
        ordered = ordered && done == last + 1 && total == count;
        last = done;
    };
    const bool complete = ElefanParallelFor(count, workers, control, [&](int index, int worker) {
        runs[static_cast<std::size_t>(index)].fetch_add(1);
        if (worker < 0 || worker >= workers)
            badWorker = true;
    });
    EXPECT_TRUE(complete) << count << " pieces on " << workers;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "piece " << i << " of " << count << " on " << workers;
    EXPECT_FALSE(badWorker.load());
    EXPECT_EQ(calls, count);
    EXPECT_TRUE(ordered);
}
} // namespace

TEST(ElefanParallelFor, EveryPieceRunsOnceOnAnyNumberOfWorkers)
{
    struct Case {
        int count, workers;
    };
    const Case cases[] = {{0, 4}, {1, 8}, {7, 3}, {50, 1}, {1000, 8}, {3, 16}, {2000, 2}};
    // Twice over: the second round finds the waiting workers of the first.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            expectEveryPieceOnce(c.count, c.workers);
}

TEST(ElefanParallelFor, RunsFromSeveralThreadsAndRunsInsideRunsAllComplete)
{
    std::atomic<int> total{0};
    const auto run = [&] {
        for (int i = 0; i < 20; ++i)
            ElefanParallelFor(200, 4, {}, [&](int, int) { total.fetch_add(1); });
    };
    std::thread a(run), b(run), c(run);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(total.load(), 3 * 20 * 200);

    std::atomic<int> inner{0};
    ElefanParallelFor(8, 4, {}, [&](int, int) {
        ElefanParallelFor(10, 3, {}, [&](int, int) { inner.fetch_add(1); });
    });
    EXPECT_EQ(inner.load(), 80);
}

TEST(ElefanParallelFor, AFailingPieceReachesTheCallerOnceEveryPieceUnderWayEnded)
{
    std::atomic<int> underWay{0}, started{0};
    bool caught = false;
    int startedWhenCaught = -1;
    try {
        ElefanParallelFor(400, 8, {}, [&](int index, int) {
            underWay.fetch_add(1);
            started.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            underWay.fetch_sub(1);
            if (index == 30)
                throw std::runtime_error("piece 30");
        });
    } catch (const std::runtime_error& e) {
        caught = true;
        EXPECT_STREQ(e.what(), "piece 30");
        EXPECT_EQ(underWay.load(), 0);
        startedWhenCaught = started.load();
    }
    EXPECT_TRUE(caught);
    // The workers serve the next run, and none of them starts a piece of the
    // failed run once the caller has its failure.
    expectEveryPieceOnce(100, 8);
    EXPECT_EQ(started.load(), startedWhenCaught);
}

TEST(ElefanParallelFor, CancelEndsTheRunEarly)
{
    // The piece that asks for the cancel is the 21st handed out, and every
    // piece handed out after it waits until the cancel is asked for (a minute
    // at most, a guard against a hang). Each other worker then runs at most
    // one piece after the 21st before it sees the cancel, however the threads
    // are scheduled: at most 21 + 3 pieces run.
    constexpr int kWorkers = 4, kAsking = 20;
    std::atomic<bool> cancel{false};
    std::atomic<int> ran{0};
    ElefanRunControl control;
    control.cancel = &cancel;
    const bool complete = ElefanParallelFor(10000, kWorkers, control, [&](int index, int) {
        ran.fetch_add(1);
        if (index == kAsking) {
            cancel = true;
        } else if (index > kAsking) {
            const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!cancel.load() && std::chrono::steady_clock::now() < guard)
                std::this_thread::yield();
        }
    });
    EXPECT_FALSE(complete);
    EXPECT_LE(ran.load(), kAsking + kWorkers);
    cancel = true;
    EXPECT_FALSE(ElefanParallelFor(0, 4, control, [](int, int) {}));
}

namespace {
// Thread starts asked for while a ScopedThreadStarts lives, and whether
// they succeed.
std::atomic<int> startsAsked{0};
std::atomic<bool> startsSucceed{true};

class ScopedThreadStarts {
public:
    explicit ScopedThreadStarts(bool succeed)
    {
        startsAsked = 0;
        startsSucceed = succeed;
        ElefanTestSeams().threadStarts = [] {
            startsAsked.fetch_add(1);
            return startsSucceed.load();
        };
    }
    ~ScopedThreadStarts() { ElefanTestSeams().threadStarts = nullptr; }
    ScopedThreadStarts(const ScopedThreadStarts&) = delete;
    ScopedThreadStarts& operator=(const ScopedThreadStarts&) = delete;
};
} // namespace

TEST(ElefanParallelFor, WorkersWhoseThreadsCannotStartLeaveTheirPiecesToTheCaller)
{
    {
        const ScopedThreadStarts failing(false);
        // More workers than the pool keeps: the starts fail, the run completes.
        expectEveryPieceOnce(500, 64);
        EXPECT_GT(startsAsked.load(), 0);
        // A run inside a run finds the pool busy and starts threads of its
        // own; none starts, so the thread that asked runs every piece.
        std::atomic<int> inner{0};
        std::atomic<bool> elsewhere{false};
        ElefanParallelFor(4, 64, {}, [&](int, int) {
            const std::thread::id caller = std::this_thread::get_id();
            ElefanParallelFor(50, 8, {}, [&](int, int) {
                inner.fetch_add(1);
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
            });
        });
        EXPECT_EQ(inner.load(), 200);
        EXPECT_FALSE(elsewhere.load());
    }
    // Once threads start again the pool is not left busy: it keeps the
    // helpers of one run for the next, which starts no thread.
    const ScopedThreadStarts counting(true);
    expectEveryPieceOnce(500, 4);
    const int started = startsAsked.load();
    expectEveryPieceOnce(500, 4);
    EXPECT_EQ(startsAsked.load(), started);
}

TEST(ElefanParallelFor, AScanWhoseThreadsCannotStartReturnsTheSerialResult)
{
    const ElefanStock s = GrowingStock(6, 30);
    const KScanInput input{62, 0.5f, 0.2f, false, 0, 0};
    const KScanResult serial = ComputeELEFANKScan(s.data, s.restructured, input, RunOnThreads(1));
    const ScopedSpreadRuns spread;
    const ScopedThreadStarts failing(false);
    // More workers than earlier runs of this program can have started.
    const KScanResult parallel = ComputeELEFANKScan(s.data, s.restructured, input, RunOnThreads(200));
    EXPECT_GT(startsAsked.load(), 0);
    ASSERT_FALSE(parallel.cancelled);
    EXPECT_TRUE(parallel.table == serial.table);
    EXPECT_EQ(parallel.maximum.row, serial.maximum.row);
}

TEST(ElefanWork, WorkersGrowWithTheWorkUpToThePiecesAndThreads)
{
    struct Case {
        int threads, pieces;
        double evaluations;
        int workers;
    };
    const double unit = kEvaluationsPerWorker;
    const Case cases[] = {
        {8, 21, 0, 1},           {8, 21, 0.9 * unit, 1}, {8, 21, 2.5 * unit, 2}, {8, 21, 1e9, 8},
        {8, 3, 1e9, 3},          {1, 21, 1e9, 1},        {4, 100, 5.5 * unit, 4}, {8, 100, 5.5 * unit, 5},
        {8, 21, std::nan(""), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElefanWorkerCountForWork(RunOnThreads(c.threads), c.pieces, c.evaluations), c.workers)
            << c.threads << " threads, " << c.pieces << " pieces, " << c.evaluations << " evaluations";
}

TEST(ElefanWork, EstimateFollowsTheLengthsAScoreTraces)
{
    // The lengths each score of a curve traces within the samples' ranges,
    // counted by following the curve a year at a time, against the estimate:
    // years for a fast curve, classes for a slow one (which steps over the
    // years it stays in a class).
    const ElefanStock s = GrowingStock(6, 30);
    const ElefanData& d = s.data;
    const float half = d.classInterval / 2.0f;
    for (float loo : {50.0f, 62.0f, 90.0f})
        for (float k : {0.05f, 0.3f, 1.0f, 4.0f}) {
            double traced = 0.0;
            for (int smp = 1; smp <= d.numSamples; ++smp) {
                const double lo = std::max(d.firstML(smp) - half, 0.0f);
                double hi = d.lastML(smp) + half;
                if (d.largestML + half > loo)
                    hi = std::min(hi, 0.95 * loo);
                int years = 0, classes = 0, lastClass = -1;
                for (double age = 0; age < 400; age += 1.0) {
                    const double l = loo * (1 - std::exp(-k * age));
                    if (l < lo || l > hi)
                        continue;
                    ++years;
                    const int c = static_cast<int>(std::floor((l - lo) / d.classInterval));
                    classes += c != lastClass;
                    lastClass = c;
                }
                traced += 3 + std::min(years, classes);
            }
            const double estimate = ElefanWorkEstimate(d, loo).evaluations(k);
            EXPECT_GT(estimate, 0.5 * traced) << "Loo " << loo << " K " << k;
            EXPECT_LT(estimate, 2.0 * traced) << "Loo " << loo << " K " << k;
        }
}
