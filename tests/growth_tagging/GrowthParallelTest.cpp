// Munro's and Fabens' computations spread over workers give the numbers of
// one worker exactly: Munro's Loo, K and count of trial values, the K_i sums
// at a trial value, Fabens' iterates, passes and sums, also when worker
// threads cannot be started. A control that follows the progress of a run
// leaves its result as it is, and one that cancels stops it.
#include "analyses/growth_tagging/GullandHolt.h"
#include "analyses/growth_tagging/MunroFabens.h"
#include "numerics/ParallelFor.h"
#include "numerics/ThreadStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {
// n records on Loo, K tagged through the year with times at liberty of
// minDays and more, scattered by a deterministic wobble of relative size
// `scatter` (0: on the curve). rate > 0 grows every fish by that many length
// units a day instead, which leaves Munro's CV without a minimum.
GinData Fish(int n, double loo, double k, int minDays, double scatter, double rate = 0)
{
    GinData d;
    d.unit = QStringLiteral("cm");
    for (int i = 0; i < n; ++i) {
        GinRecord r;
        r.day1 = static_cast<float>(1 + i % 28), r.month1 = static_cast<float>(1 + i % 12), r.year1 = 2001;
        r.length1 = static_cast<float>(loo * (0.1 + 0.8 * ((i * 37) % 101) / 100.0));
        const int days = minDays + (i * 53) % 400;
        const double t2 = DayNumber(r.day1, r.month1, 2001) + days;
        r.month2 = 0;
        r.year2 = static_cast<float>(std::floor(t2 / 365.0));
        r.day2 = static_cast<float>(t2 - 365.0 * r.year2);
        const double grown = rate > 0 ? rate * days : (loo - r.length1) * -std::expm1(-k * days / 365.0);
        r.length2 = static_cast<float>(r.length1 + grown * (1 + scatter * std::sin(i * 1.7)));
        d.records.push_back(r);
    }
    return d;
}

// Runs `compute` with the workers forced to 1 (the serial result) and then
// to each count given, and hands both results to `same`; a forced spread
// must really run on several workers.
template <class Result>
void ExpectSameOnAnyWorkers(const std::function<Result()>& compute,
                            const std::function<void(const Result&, const Result&)>& same,
                            const std::vector<int>& workers = {2, 8})
{
    ParallelRangeTestSeams().workers = 1;
    const Result serial = compute();
    for (int w : workers) {
        SCOPED_TRACE(testing::Message() << w << " workers");
        ParallelRangeTestSeams().workers = w;
        ParallelRangeWidestRun(true);
        const Result spread = compute();
        EXPECT_GE(ParallelRangeWidestRun(), 2) << "the run was not spread";
        same(serial, spread);
    }
    ParallelRangeTestSeams().workers = 0;
}

void ExpectSameMunro(const MunroResult& a, const MunroResult& b)
{
    EXPECT_EQ(a.stop, b.stop);
    EXPECT_EQ(a.converged, b.converged);
    EXPECT_EQ(a.loo, b.loo);
    EXPECT_EQ(a.k, b.k);
    EXPECT_EQ(a.steps, b.steps);
}

void ExpectSameFabens(const FabenResult& a, const FabenResult& b)
{
    EXPECT_EQ(a.stop, b.stop);
    EXPECT_EQ(a.converged, b.converged);
    EXPECT_EQ(a.loo, b.loo);
    EXPECT_EQ(a.k, b.k);
    EXPECT_EQ(a.passes, b.passes);
    EXPECT_EQ(a.startLoo, b.startLoo);
    EXPECT_EQ(a.startK, b.startK);
}

FabenResult FabensFrom(const GinData& d, float fixedLoo)
{
    return ComputeFabens(d, fixedLoo, ComputeGullandHolt(d, 0));
}

// While alive, every thread start is refused and counted.
std::atomic<int> refusedStarts{0};
class ScopedRefusedStarts {
public:
    ScopedRefusedStarts()
    {
        refusedStarts = 0;
        ThreadStartTestHook() = [] {
            refusedStarts.fetch_add(1);
            return false;
        };
    }
    ~ScopedRefusedStarts() { ThreadStartTestHook() = nullptr; }
    ScopedRefusedStarts(const ScopedRefusedStarts&) = delete;
    ScopedRefusedStarts& operator=(const ScopedRefusedStarts&) = delete;
};
} // namespace

TEST(GrowthOnWorkers, MunroGivesTheSerialLooKAndStepsOnAnyNumberOfWorkers)
{
    struct Case {
        const char* name;
        GinData data;
        bool fixed;
        float fixedLoo;
    };
    const Case cases[] = {
        {"scattered, minimum found by the scan", Fish(300, 100, 0.4, 400, 0.02), false, 0},
        {"on the curve", Fish(150, 80, 0.7, 60, 0), false, 0},
        {"constant rate: no minimum up to 10 Lmax", Fish(40, 50, 0, 100, 0.0, 0.02), false, 0},
        {"fixed Loo", Fish(300, 100, 0.4, 400, 0.02), true, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameOnAnyWorkers<MunroResult>([&] { return ComputeMunro(c.data, c.fixed, c.fixedLoo); },
                                            ExpectSameMunro);
    }
    // The fixtures cover what they are meant to: a rise after several
    // blocks of trial values, and the whole scan without a minimum.
    ParallelRangeTestSeams().workers = 1;
    EXPECT_GT(ComputeMunro(cases[0].data, false, 0).steps, 40);
    EXPECT_EQ(ComputeMunro(cases[2].data, false, 0).stop, QString::fromLatin1(kMunroNoMinimum));
    ParallelRangeTestSeams().workers = 0;

    // The sums at one trial value, bit for bit.
    const GinData& d = cases[0].data;
    for (double loo : {95.0, 130.0, 400.0}) {
        ExpectSameOnAnyWorkers<MunroStep>([&] { return MunroKAt(d, loo); },
                                          [](const MunroStep& a, const MunroStep& b) {
                                              EXPECT_EQ(a.used, b.used);
                                              EXPECT_EQ(a.meanK, b.meanK);
                                              EXPECT_EQ(a.se, b.se);
                                              EXPECT_EQ(a.cv, b.cv);
                                          });
    }
}

TEST(GrowthOnWorkers, FabensGivesTheSerialIteratesOnAnyNumberOfWorkers)
{
    const GinData scattered = Fish(400, 100, 0.4, 30, 0.05);
    struct Case {
        const char* name;
        GinData data;
        float fixedLoo;
        std::vector<int> workers;
    };
    // 400 passes of many trial values each are some 16,000 spread runs: one
    // count of workers is enough there.
    const Case cases[] = {
        {"scattered, free", scattered, 0, {2, 8}},
        {"scattered, fixed Loo", scattered, 120, {2, 8}},
        {"constant rate: no optimum in 400 passes", Fish(60, 50, 0, 100, 0.0, 0.02), 0, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameOnAnyWorkers<FabenResult>([&] { return FabensFrom(c.data, c.fixedLoo); }, ExpectSameFabens,
                                            c.workers);
    }
    ParallelRangeTestSeams().workers = 1;
    EXPECT_GT(FabensFrom(scattered, 0).passes, 2);
    EXPECT_EQ(FabensFrom(cases[2].data, 0).passes, 400);
    ParallelRangeTestSeams().workers = 0;

    // Every sum at a few K, bit for bit.
    const FabenRecords r = CollectFabenRecords(scattered);
    for (double K : {0.05, 0.4, 3.0}) {
        using Sums = std::vector<double>;
        ExpectSameOnAnyWorkers<Sums>(
            [&] {
                const double loo = FabenLinf(r, K);
                return Sums{loo, FabenDLInfDK(loo, r, K), FabenFK(loo, r, K), FabenFKPrime(loo, r, K, 0.5),
                            FabenSSQ(loo, r, K)};
            },
            [](const Sums& a, const Sums& b) { EXPECT_EQ(a, b); });
    }
}

TEST(GrowthOnWorkers, WorkersWhoseThreadsCannotStartLeaveTheSerialResult)
{
    const GinData d = Fish(300, 100, 0.4, 400, 0.02);
    ParallelRangeTestSeams().workers = 1;
    const MunroResult munro = ComputeMunro(d, false, 0);
    const FabenResult fabens = FabensFrom(d, 0);
    {
        const ScopedRefusedStarts refused;
        // More workers than earlier runs of this program can have started.
        ParallelRangeTestSeams().workers = 200;
        ExpectSameMunro(munro, ComputeMunro(d, false, 0));
        ExpectSameFabens(fabens, FabensFrom(d, 0));
        EXPECT_GT(refusedStarts.load(), 0);
    }
    ParallelRangeTestSeams().workers = 0;
}

TEST(GrowthRunControl, ProgressLeavesTheResultAndCancelStopsTheRun)
{
    const GinData noMinimum = Fish(60, 100, 0.4, 400, 0, 0.02); // all 9,000 trial values of Loo
    const GinData scattered = Fish(300, 100, 0.4, 400, 0.02);
    const GullandResult start = ComputeGullandHolt(scattered, 0);
    struct Case {
        const char* what;
        std::function<std::pair<QString, std::int64_t>(const GrowthRunControl&, bool&)> run;
    } cases[] = {
        {"Munro without a minimum",
         [&](const GrowthRunControl& c, bool& cancelled) {
             const MunroResult m = ComputeMunro(noMinimum, false, 0, c);
             cancelled = m.cancelled;
             return std::make_pair(m.stop + QString::number(m.loo) + QString::number(m.k), m.steps);
         }},
        {"Fabens",
         [&](const GrowthRunControl& c, bool& cancelled) {
             const FabenResult f = ComputeFabens(scattered, 0, start, c);
             cancelled = f.cancelled;
             return std::make_pair(f.stop + QString::number(f.loo, 'g', 9) + QString::number(f.k, 'g', 9),
                                   static_cast<std::int64_t>(f.passes));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool cancelled = false;
        const auto plain = c.run({}, cancelled);
        ASSERT_FALSE(cancelled);
        ASSERT_GT(plain.second, 1) << "a run of one step cannot be stopped half way";

        std::vector<int> reports;
        GrowthRunControl follow;
        follow.progress = [&](int permille) { reports.push_back(permille); };
        EXPECT_EQ(c.run(follow, cancelled), plain);
        EXPECT_FALSE(cancelled);
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_GE(reports.front(), 0);
        EXPECT_LE(reports.back(), 1000);

        // Cancelled at the first report: the run stops short and says so.
        std::atomic<bool> stop{false};
        GrowthRunControl cancel;
        cancel.cancel = &stop;
        cancel.progress = [&](int) { stop = true; };
        const auto stopped = c.run(cancel, cancelled);
        EXPECT_TRUE(cancelled);
        EXPECT_LT(stopped.second, plain.second);
    }
}
