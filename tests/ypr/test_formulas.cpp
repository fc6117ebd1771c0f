// Relative yield and biomass per recruit, knife-edge and selection ogive,
// the axis maxima, the reference points and the surface grids.
#include "analyses/ypr/YRFormulas.h"
#include "analyses/ypr/YRReferencePoints.h"
#include "analyses/ypr/YRSurfaces.h"
#include "numerics/ParallelFor.h"
#include "numerics/ThreadStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <functional>
#include <thread>

namespace {
// Beverton and Holt (1966) in plain double precision, as in the textbooks.
double TextbookYR(double mk, double c, double e)
{
    const double u = 1.0 - c, m = (1.0 - e) / mk;
    return e * std::pow(u, mk) * (1 - 3 * u / (1 + m) + 3 * u * u / (1 + 2 * m) - u * u * u / (1 + 3 * m));
}

double TextbookBR(double mk, double c, double e)
{
    const auto a = [c](double x) {
        const double u = 1.0 - c;
        return 1 - 3 * u / (1 + x) + 3 * u * u / (1 + 2 * x) - u * u * u / (1 + 3 * x);
    };
    return (1.0 - e) * a((1.0 - e) / mk) / a(1.0 / mk);
}

SelectionData Classes(float first, float width, int n, std::vector<float> retention = {})
{
    SelectionData d;
    d.firstLength = first;
    d.classWidth = width;
    d.rowCount = n;
    d.retention = std::move(retention);
    return d;
}

SelectionData Ogive(float first, float width, int n, float l50, float l75)
{
    SelectionData d = Classes(first, width, n);
    d.l50 = l50;
    d.l75 = l75;
    return d;
}
} // namespace

TEST(KnifeEdge, AgreesWithTheTextbookFormula)
{
    struct Case {
        float mk, c, e;
    };
    const Case cases[] = {{1.0f, 0.0f, 0.5f}, {0.5f, 0.3f, 0.2f}, {2.0f, 0.5f, 0.8f}, {1.5f, 0.7f, 0.95f},
                          {0.25f, 0.1f, 0.6f}, {3.0f, 0.9f, 0.3f}};
    for (const Case& k : cases) {
        float e = k.e;
        EXPECT_NEAR(RelativeYRKnife(k.mk, k.c, e), TextbookYR(k.mk, k.c, k.e), 2e-6) << k.mk << ' ' << k.c << ' ' << k.e;
        EXPECT_NEAR(RelativeYRKnifeE(k.e, k.mk, k.c), TextbookYR(k.mk, k.c, k.e), 2e-6);
        EXPECT_NEAR(RelativeBRKnife(k.mk, k.c, e), TextbookBR(k.mk, k.c, k.e), 2e-6);
        EXPECT_EQ(e, k.e) << "an E below 1 is not rewritten";
    }
}

TEST(KnifeEdge, EdgeValuesAndClampsWrittenBack)
{
    float e = 0.0f;
    EXPECT_EQ(RelativeYRKnife(1.0f, 0.3f, e), 0.0f);
    EXPECT_FLOAT_EQ(RelativeBRKnife(1.0f, 0.3f, e), 1.0f);

    float ey = 1.0f, eb = 1.0f;
    const float y = RelativeYRKnife(1.0f, 0.3f, ey);
    RelativeBRKnife(1.0f, 0.3f, eb);
    EXPECT_EQ(ey, 0.99999f);
    EXPECT_EQ(eb, 0.99999f);
    EXPECT_NEAR(y, TextbookYR(1.0, 0.3, 0.99999), 2e-6);
    // Without the clamp E = 1 leaves the bracket c³.
    EXPECT_NEAR(RelativeYRKnifeE(1.0f, 2.0f, 0.4f), 0.36 * 0.064, 1e-6);
}

namespace {
// The bracket of the knife-edge formulas as the integral it stands for,
// A(x) = ∫0^1 (1 - U t^x)³ dt, with t = e^-s: ∫0^∞ (c - U expm1(-x s))³ e^-s ds
// (every term positive), by Simpson's rule in long double.
long double IntegralBracket(long double c, long double x)
{
    const long double u = 1 - c, top = 60;
    const int n = 60000;
    const long double h = top / n;
    const auto f = [&](long double s) {
        const long double v = c - u * std::expm1(-x * s);
        return v * v * v * std::exp(-s);
    };
    long double sum = f(0) + f(top);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4 : 2) * f(i * h);
    return sum * h / 3;
}
} // namespace

// Where the bracket is near 0 (Lc/Loo near 0 and E near 1, or an M/K so large
// that (1 - E)/(M/K) is near 0), its terms rounded to single precision no
// longer tell its value, nor its sign: Y'/R and B'/R still come out as the
// integral computed here, never below 0 ("-0.000").
TEST(KnifeEdge, ValuesNearZeroKeepTheirDigitsAndSign)
{
    struct Case {
        const char* name;
        double value, exact;
    };
    float e = 1.0f; // computed at 0.99999
    const long double m1 = static_cast<float>((1.0 - 0.99999f) / 1.0f);
    const long double mBig = static_cast<float>(0.5 / 1e10f), m0Big = static_cast<float>(1.0 / 1e10f);
    float half = 0.5f, halfB = 0.5f;
    const Case cases[] = {
        {"E = 1, Lc/Loo = 0", RelativeYRKnife(1.0f, 0.0f, e),
         static_cast<double>(0.99999f * IntegralBracket(0, m1))},
        {"E = 1 without the clamp, Lc/Loo = 1e-5", RelativeYRKnifeE(1.0f, 2.0f, 1e-5f),
         static_cast<double>(std::pow(1 - static_cast<long double>(1e-5f), 2) * IntegralBracket(1e-5f, 0))},
        {"M/K 1e10, Y'/R", RelativeYRKnife(1e10f, 0.0f, half), static_cast<double>(0.5 * IntegralBracket(0, mBig))},
        {"M/K 1e10, B'/R", RelativeBRKnife(1e10f, 0.0f, halfB),
         static_cast<double>(0.5 * IntegralBracket(0, mBig) / IntegralBracket(0, m0Big))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_GT(k.exact, 0);
        EXPECT_NEAR(k.value, k.exact, 1e-5 * k.exact);
    }
    // Every value of the surfaces is 0 or above.
    for (const float mk : {0.25f, 1.0f, 10.0f, 1e10f})
        for (const SurfaceQuantity q : {SurfaceQuantity::Yield, SurfaceQuantity::Biomass}) {
            const YRSurfaceGrid grid = KnifeEdgeSurface(mk, 10, q);
            EXPECT_GE(*std::min_element(grid.values.begin(), grid.values.end()), 0.0) << mk;
        }
}

TEST(KnifeEdge, AxisMaximumHasTwoDecimalsAboveTheScan)
{
    for (float mk : {0.5f, 1.0f, 2.0f, 4.0f}) {
        const float top = MaxYRKnife(mk);
        EXPECT_NEAR(top * 100.0, std::nearbyint(top * 100.0), 1e-4) << mk;
        double best = 0;
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 20; ++j)
                best = std::max(best, TextbookYR(mk, i / 30.0, j / 20.0));
        EXPECT_NEAR(top, 1.1 * best, 0.0051) << mk;
    }
}

// The Y'/R axis tops of both scans (the surface window's, which drops the
// decimals after the second, and the curves window's, which rounds to the
// nearest) hold every curve the curves window can draw: Lc/Loo 0.001 to 0.999
// on its slider, E from 0 to 1. Among these M/K values the old tops fell below
// the curves' peak: at 2 by 0.004 (0.03 under a peak of 0.0339), at 1.21 by
// 0.00004 (0.08 under 0.08004, the peak between the scan's points).
TEST(Surfaces, YRAxisTopsHoldEveryCurveTheCurvesWindowDraws)
{
    for (const float mk : {0.3f, 1.0f, 1.115f, 1.21f, 1.32f, 2.0f, 2.155f, 2.5f, 2.655f, 3.695f, 6.0f, 40.0f}) {
        double peak = 0;
        for (int k = 1; k <= 999; ++k)
            for (int j = 0; j <= 100; ++j)
                peak = std::max(peak, TextbookYR(mk, k / 1000.0, std::min(j / 100.0, 0.99999)));
        for (const float top : {KnifeEdgeAxisMax(mk), MaxYRKnife(mk)}) {
            EXPECT_GE(top, peak) << mk;
            EXPECT_NEAR(top * 100.0, std::nearbyint(top * 100.0), 1e-4) << mk;
            // Not more than the next two-decimal value above 1.1 times the peak.
            EXPECT_LE(top, std::ceil(1.1 * peak * 100.0) / 100.0 + 1e-6) << mk;
        }
    }
    // Generated maxima whose 1.1 times, with the decimals dropped, falls
    // below them: the top is the next two-decimal value at or above 1.1 times
    // the maximum.
    std::uint32_t seed = 7;
    int truncating = 0;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double largest = 0.0005 + 0.2 * (seed >> 8) / 16777216.0;
        const float top = YRAxisMaxFrom(largest);
        EXPECT_GE(top, largest) << largest;
        EXPECT_NEAR(top * 100.0, std::nearbyint(top * 100.0), 1e-4) << largest;
        if (std::floor(1.1 * largest * 100.0) / 100.0 < largest) {
            ++truncating;
            EXPECT_GE(top, 1.1 * largest - 1e-7) << largest;
            EXPECT_LT(top, 1.1 * largest + 0.01) << largest;
        }
    }
    EXPECT_GT(truncating, 100);
}

TEST(SelectionOgive, FullRetentionEqualsKnifeEdgeAtTheFirstLength)
{
    const float loo = 100.0f;
    const SelectionData all = Classes(20.0f, 2.0f, 30, std::vector<float>(30, 1.0f));
    for (float mk : {0.5f, 1.0f, 2.5f})
        for (float e0 : {0.1f, 0.4f, 0.7f, 0.95f}) {
            float l = 0.4f, e = e0, ek = e0;
            const double y = RelativeYRSelection(mk, l, loo, e, all);
            EXPECT_NEAR(y, RelativeYRKnife(mk, 0.2f, ek), 2e-5) << mk << ' ' << e0;
            float lb = 0.4f, eb = e0, ekb = e0;
            EXPECT_NEAR(RelativeBRSelection(mk, lb, loo, eb, all), RelativeBRKnife(mk, 0.2f, ekb), 2e-5);
        }
    float l = 0.4f, e = 0.0f;
    EXPECT_NEAR(RelativeBRSelection(1.0f, l, loo, e, all), 1.0f, 1e-6);
}

TEST(SelectionOgive, LogisticOgiveStaysInRangeOverTheSurface)
{
    const SelectionData data = Ogive(10.0f, 1.0f, 60, 25.0f, 30.0f);
    for (SurfaceQuantity q : {SurfaceQuantity::Yield, SurfaceQuantity::Biomass}) {
        const YRSurfaceGrid grid = SelectionSurface(1.0f, 70.0f, data, 20, q);
        for (double v : grid.values) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0.0);
            if (q == SurfaceQuantity::Biomass) {
                EXPECT_LE(v, 1.0 + 1e-6);
            }
        }
    }
    // More fishing leaves less biomass.
    float previous = 2.0f;
    for (float e0 : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f}) {
        float l = 0.3f, e = e0;
        const float b = RelativeBRSelection(1.0f, l, 70.0f, e, data);
        EXPECT_LT(b, previous) << e0;
        previous = b;
    }
}

TEST(SelectionOgive, ALargeSurfaceSharedOutAmongThreadsHoldsEveryCellsOwnValue)
{
    // Grids this large are computed by several threads; each cell must still
    // be exactly what one call of the formula gives for its E and L50/Loo,
    // and the retention lengths handed on are those of the last cell.
    const SelectionData data = Ogive(10.0f, 1.0f, 60, 25.0f, 30.0f);
    const int n = 60;
    for (SurfaceQuantity q : {SurfaceQuantity::Yield, SurfaceQuantity::Biomass}) {
        const YRSurfaceGrid grid = SelectionSurface(1.2f, 70.0f, data, n, q);
        ASSERT_EQ(grid.values.size(), static_cast<std::size_t>(n * n));
        float e = 0.0f;
        SelectionUsed used;
        for (int i = 1; i <= n; ++i) {
            e = e + static_cast<float>(1.0 / n);
            EXPECT_EQ(grid.e[static_cast<std::size_t>(i - 1)], e);
            for (int j = 1; j <= n; ++j) {
                float cellE = e;
                float ratio = static_cast<float>(static_cast<double>(j - 1) / n);
                const double expected = q == SurfaceQuantity::Yield
                                            ? RelativeYRSelection(1.2f, ratio, 70.0f, cellE, data, &used)
                                            : RelativeBRSelection(1.2f, ratio, 70.0f, cellE, data, &used);
                ASSERT_EQ(grid.value(i, j), expected) << i << ' ' << j;
            }
        }
        EXPECT_EQ(grid.lastUsed.l50, used.l50);
        EXPECT_EQ(grid.lastUsed.l75, used.l75);
        EXPECT_EQ(grid.lastUsed.l75Set, used.l75Set);
    }
    const YRSurfaceGrid knife = KnifeEdgeSurface(1.0f, n, SurfaceQuantity::Yield);
    for (int i = 1; i <= n; i += 7)
        for (int j = 1; j <= n; j += 5) {
            float e = static_cast<float>(knife.e[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(knife.value(i, j), RelativeYRKnife(1.0f, static_cast<float>(knife.ratio[static_cast<std::size_t>(j - 1)]), e));
        }
}

namespace {
std::atomic<int> threadStartsAsked{0};
std::atomic<int> threadStartsAllowed{0};
} // namespace

TEST(SelectionOgive, ASurfaceWhoseThreadsCannotStartIsComputedWholeOnTheCallingThread)
{
    // The system may refuse a thread (out of threads or memory): the rows of
    // a worker without a thread are then filled by the caller, and the grid
    // is the one every thread starting gives.
    const SelectionData data = Ogive(10.0f, 1.0f, 60, 25.0f, 30.0f);
    const int n = 60;
    const YRSurfaceGrid expected = SelectionSurface(1.2f, 70.0f, data, n, SurfaceQuantity::Yield);
    for (int allowed : {0, 1}) {
        threadStartsAsked = 0;
        threadStartsAllowed = allowed;
        ThreadStartTestHook() = [] {
            threadStartsAsked.fetch_add(1);
            return threadStartsAllowed.fetch_sub(1) > 0;
        };
        const YRSurfaceGrid grid = SelectionSurface(1.2f, 70.0f, data, n, SurfaceQuantity::Yield);
        ThreadStartTestHook() = nullptr;
        if (UsableCores() >= 2) {
            EXPECT_GT(threadStartsAsked.load(), allowed) << "a start was to fail with " << allowed << " allowed";
        }
        ASSERT_EQ(grid.values.size(), expected.values.size());
        for (std::size_t k = 0; k < grid.values.size(); ++k)
            ASSERT_EQ(grid.values[k], expected.values[k]) << "cell " << k << " with " << allowed << " thread(s) started";
        EXPECT_EQ(grid.lastUsed.l50, expected.lastUsed.l50);
    }
}

namespace {
std::atomic<int> surfaceThreadStarts{0};
} // namespace

TEST(SelectionOgive, SurfacesAndScansHoldWhatEachPointsOwnCallGives)
{
    // The surface and the axis scans do once what depends only on the class,
    // the E or the L50/Loo; every value must still be exactly what one call of
    // the formula gives for its point. The cases reach the paths that sharing
    // could get wrong: ogives that saturate at 1 for many classes, classes
    // past Loo, retention given with 0 and 1 among other values, data the
    // formulas refuse, and enough classes to spread the rows over threads.
    std::vector<float> given(120);
    for (std::size_t i = 0; i < given.size(); ++i)
        given[i] = i < 20 ? 0.0f : (i % 3 == 0 ? 1.0f : static_cast<float>(i) / 120.0f);
    struct Case {
        const char* what;
        SelectionData data;
        float mk, loo;
    };
    const Case cases[] = {
        {"steep ogive, most classes fully retained", Ogive(2.0f, 0.25f, 400, 8.0f, 8.5f), 1.1f, 105.0f},
        {"classes far past Loo", Ogive(10.0f, 1.0f, 300, 25.0f, 30.0f), 0.8f, 60.0f},
        {"retention given", Classes(5.0f, 0.5f, 120, given), 1.4f, 70.0f},
        {"many classes, spread over threads", Ogive(5.0f, 0.02f, 3000, 30.0f, 34.0f), 1.0f, 66.0f},
        {"no retention lengths", Ogive(10.0f, 1.0f, 40, 0.0f, 0.0f), 1.0f, 60.0f},
        {"Loo of 0", Ogive(10.0f, 1.0f, 40, 20.0f, 24.0f), 1.0f, 0.0f},
        {"M/K of 0", Ogive(10.0f, 1.0f, 40, 20.0f, 24.0f), 0.0f, 60.0f},
    };
    const int size = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (SurfaceQuantity q : {SurfaceQuantity::Yield, SurfaceQuantity::Biomass}) {
            surfaceThreadStarts = 0;
            ThreadStartTestHook() = [] {
                surfaceThreadStarts.fetch_add(1);
                return true;
            };
            const YRSurfaceGrid grid = SelectionSurface(k.mk, k.loo, k.data, size, q);
            ThreadStartTestHook() = nullptr;
            if (k.data.rowCount >= 3000 && UsableCores() >= 2) {
                EXPECT_GT(surfaceThreadStarts.load(), 0) << "rows of a large file run on one thread";
            }
            float e = 0.0f;
            SelectionUsed used;
            for (int i = 1; i <= size; ++i) {
                e = e + static_cast<float>(1.0 / size);
                for (int j = 1; j <= size; ++j) {
                    float cellE = e;
                    float ratio = static_cast<float>(static_cast<double>(j - 1) / size);
                    const double expected = q == SurfaceQuantity::Yield
                                                ? RelativeYRSelection(k.mk, ratio, k.loo, cellE, k.data, &used)
                                                : RelativeBRSelection(k.mk, ratio, k.loo, cellE, k.data, &used);
                    ASSERT_EQ(grid.value(i, j), expected) << i << ' ' << j;
                }
            }
            EXPECT_EQ(grid.lastUsed.l50, used.l50);
            EXPECT_EQ(grid.lastUsed.l75, used.l75);
            EXPECT_EQ(grid.lastUsed.l75Set, used.l75Set);
        }
        // The window's axis maximum: the same 20 by 20 points, Y'/R only.
        double largest = 0.0;
        float e = 0.0f;
        SelectionUsed scanUsed;
        for (int i = 1; i <= 20; ++i) {
            e = e + static_cast<float>(1.0 / 20);
            for (int j = 1; j <= 20; ++j) {
                float cellE = e, ratio = static_cast<float>((j - 1) / 20.0);
                largest = std::max(largest, RelativeYRSelection(k.mk, ratio, k.loo, cellE, k.data, &scanUsed));
            }
        }
        SelectionUsed axisUsed;
        EXPECT_EQ(SelectionAxisMax(k.mk, k.loo, k.data, &axisUsed), YRAxisMaxFrom(largest));
        EXPECT_EQ(axisUsed.l50, scanUsed.l50);
        EXPECT_EQ(axisUsed.l75Set, scanUsed.l75Set);
        // The curves window's scan: c = i/30 and E = j/20, not built up.
        double best = 0.0;
        SelectionUsed curvesUsed;
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 20; ++j) {
                float c = static_cast<float>(i / 30.0), cellE = static_cast<float>(j / 20.0);
                best = std::max(best, RelativeYRSelection(k.mk, c, k.loo, cellE, k.data, &curvesUsed));
            }
        SelectionUsed maxUsed;
        EXPECT_EQ(MaxYRSelection(k.mk, k.loo, k.data, &maxUsed), best * 1.1);
        EXPECT_EQ(maxUsed.l50, curvesUsed.l50);
        EXPECT_EQ(maxUsed.l75, curvesUsed.l75);
    }
}

TEST(SelectionOgive, AxisScansOnAWorkerCountEachPointAndStopAtTheNextOnceCancelled)
{
    // Enough classes to spread the scan's rows over threads.
    const SelectionData data = Ogive(5.0f, 0.02f, 3000, 30.0f, 34.0f);
    struct Scan {
        const char* name;
        int points;
        std::function<double(const SelectionRunControl&)> run;
        double plain;
    };
    const Scan scans[] = {
        {"the surface window's", kSelectionAxisMaxPoints,
         [&](const SelectionRunControl& c) { return SelectionAxisMax(1.0f, 66.0f, data, nullptr, c); },
         SelectionAxisMax(1.0f, 66.0f, data)},
        {"the curves window's", kMaxYRSelectionPoints,
         [&](const SelectionRunControl& c) { return MaxYRSelection(1.0f, 66.0f, data, c); },
         MaxYRSelection(1.0f, 66.0f, data)},
    };
    for (const Scan& scan : scans) {
        SCOPED_TRACE(scan.name);
        // Followed to the end: every point counted and reported, the value unchanged.
        std::atomic<bool> cancel{false};
        std::atomic<int> done{0}, reports{0};
        SelectionRunControl control{&cancel, &done, [&reports] { reports.fetch_add(1); }};
        EXPECT_EQ(scan.run(control), scan.plain);
        EXPECT_EQ(done.load(), scan.points);
        EXPECT_EQ(reports.load(), scan.points);
        // Cancelled at each thread's first point: no thread computes another.
        done = 0;
        SelectionRunControl stopped{&cancel, &done, [&cancel] { cancel.store(true); }};
        scan.run(stopped);
        EXPECT_GE(done.load(), 1);
        EXPECT_LE(done.load(), std::min(UsableCores(), 20)) << "of " << scan.points << " points";
    }
}

TEST(SelectionOgive, StepOgiveEqualsKnifeEdgeAtItsStep)
{
    // Classes below the step are not fished and pass on all their fish; the
    // retained classes are thinned one after another.
    const float loo = 80.0f;
    for (int step : {1, 4, 9}) {
        std::vector<float> p(25, 0.0f);
        for (int i = step; i < 25; ++i)
            p[static_cast<std::size_t>(i)] = 1.0f;
        const SelectionData data = Classes(10.0f, 2.0f, 25, p);
        const float c = (10.0f + 2.0f * step) / loo;
        for (float e0 : {0.3f, 0.6f, 0.9f}) {
            float l = 0.2f, e = e0, ek = e0;
            EXPECT_NEAR(RelativeYRSelection(1.5f, l, loo, e, data), RelativeYRKnife(1.5f, c, ek), 2e-5) << step << ' ' << e0;
        }
    }
}

TEST(SelectionOgive, ClampsAndRetentionLengthsGoBackToTheCaller)
{
    const SelectionData data = Ogive(10.0f, 1.0f, 40, 20.0f, 24.0f);
    struct Case {
        bool yield;
        float eIn, eOut;
    };
    for (const Case& k : {Case{true, 1.0f, 0.99f}, Case{false, 1.0f, 0.99999f}, Case{true, 1.5f, 0.99f}}) {
        float l = 0.0f, e = k.eIn;
        SelectionUsed used;
        if (k.yield)
            RelativeYRSelection(1.0f, l, 50.0f, e, data, &used);
        else
            RelativeBRSelection(1.0f, l, 50.0f, e, data, &used);
        EXPECT_EQ(l, 0.01f);
        EXPECT_EQ(e, k.eOut);
        EXPECT_FLOAT_EQ(used.l50, 0.5f);
        EXPECT_TRUE(used.l75Set);
        EXPECT_FLOAT_EQ(used.l75, 24.0f * 0.5f / 20.0f);
    }
    // A Loo of 0 gives L50 = 0: the call ends at once with 0.
    float l = 0.5f, e = 0.5f;
    SelectionUsed used;
    EXPECT_EQ(RelativeYRSelection(1.0f, l, 0.0f, e, data, &used), 0.0);
    EXPECT_EQ(used.l50, 0.0f);
    EXPECT_FALSE(used.l75Set);
    // L75 equal to L50 has no ogive: 0 rather than a division by zero.
    const SelectionData flat = Ogive(10.0f, 1.0f, 40, 20.0f, 20.0f);
    EXPECT_EQ(RelativeYRSelection(1.0f, l, 50.0f, e, flat), 0.0);
}

TEST(SelectionOgive, SumsRunOverNMinusOneAndNClassesWithTheBiomassFloor)
{
    // Only the last class is retained: it enters the B'/R sum (n terms) but
    // not the Y'/R sum (n − 1 terms).
    const int n = 5;
    const float loo = 100.0f;
    const float lastC = 18.0f / loo;
    float ek = 0.3f;
    const float knifeB = RelativeBRKnife(1.0f, lastC, ek);
    struct Case {
        float pLast;
        bool zero;
    };
    for (const Case& k : {Case{1.0f, false}, Case{0.000009f / knifeB, true}, Case{0.00002f / knifeB, false}}) {
        std::vector<float> p(n, 0.0f);
        p[n - 1] = k.pLast;
        const SelectionData last = Classes(10.0f, 2.0f, n, p);
        float l = 0.2f, e = 0.3f, lb = 0.2f, eb = 0.3f;
        EXPECT_EQ(RelativeYRSelection(1.0f, l, loo, e, last), 0.0);
        const float b = RelativeBRSelection(1.0f, lb, loo, eb, last);
        if (k.zero) {
            EXPECT_EQ(b, 0.0f);
        } else {
            EXPECT_NEAR(b, knifeB * k.pLast, 1e-6);
        }
    }
}

TEST(SelectionOgive, ClassesBeyondLooAddNothing)
{
    // 500 classes of 1 from 10 reach far past Loo = 60; the result is the
    // same as with the classes below Loo only, and finite.
    for (float mk : {0.7f, 1.3f}) {
        const SelectionData many = Ogive(10.0f, 1.0f, 500, 25.0f, 28.0f);
        const SelectionData few = Ogive(10.0f, 1.0f, 50, 25.0f, 28.0f);
        float l1 = 0.4f, e1 = 0.5f, l2 = 0.4f, e2 = 0.5f;
        const double a = RelativeYRSelection(mk, l1, 60.0f, e1, many);
        const double b = RelativeYRSelection(mk, l2, 60.0f, e2, few);
        EXPECT_TRUE(std::isfinite(a));
        EXPECT_NEAR(a, b, 1e-6);
        float lb1 = 0.4f, eb1 = 0.5f, lb2 = 0.4f, eb2 = 0.5f;
        EXPECT_NEAR(RelativeBRSelection(mk, lb1, 60.0f, eb1, many), RelativeBRSelection(mk, lb2, 60.0f, eb2, few), 1e-6);
    }
}

TEST(SelectionOgive, AxisMaximumIsNotRounded)
{
    const SelectionData data = Ogive(10.0f, 1.0f, 60, 25.0f, 30.0f);
    SelectionUsed used;
    const double top = MaxYRSelection(1.0f, 70.0f, data, &used);
    double best = 0;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) {
            float c = i == 0 ? 0.01f : static_cast<float>(i / 30.0), e = static_cast<float>(j / 20.0);
            best = std::max(best, RelativeYRSelection(1.0f, c, 70.0f, e, data));
        }
    EXPECT_DOUBLE_EQ(top, best * 1.1);
    // The scan leaves the retention lengths of its last point, c = 29/30.
    EXPECT_FLOAT_EQ(used.l50, static_cast<float>(29.0 / 30.0) * 70.0f);
}

// ---- reference points

namespace {
YRTable TableWithBiomass(std::vector<std::pair<int, float>> rows, float rest)
{
    YRTable t;
    for (int i = 1; i <= 20; ++i)
        t(i, 2) = rest;
    for (auto [row, value] : rows)
        t(row, 2) = value;
    return t;
}
} // namespace

TEST(ReferencePoints, E50FromTheBiomassColumn)
{
    struct Case {
        const char* name;
        YRTable table;
        float expected;
    };
    const Case cases[] = {
        {"falls between rows 4 and 5", TableWithBiomass({{1, 0.9f}, {2, 0.8f}, {3, 0.7f}, {4, 0.6f}, {5, 0.4f}}, 0.3f),
         0.225f},
        {"already at row 1", TableWithBiomass({{1, 0.45f}}, 0.3f), 0.0f},
        {"never", TableWithBiomass({}, 0.8f), 1.0f},
        {"only at row 20", TableWithBiomass({{20, 0.2f}}, 0.8f), 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ComputeE50(c.table), c.expected, 1e-6) << c.name;
}

TEST(ReferencePoints, EmaxAndE10OnRisingCurves)
{
    // A Y'/R that rises through row 20: E-max 1 and then E-10 exactly 1.
    YRTable rising;
    const auto line = [](float e) { return static_cast<double>(e); };
    FillYRTable(rising, line, line);
    EXPECT_EQ(ComputeEmax(rising, line), 1.0f);
    EXPECT_EQ(ComputeE10(rising, 1.0f, line), 1.0f);
    // A slope that never falls to a tenth below the E-max given: E-max, never more.
    EXPECT_FLOAT_EQ(ComputeE10(rising, 0.5f, line), 0.5f);
}

TEST(ReferencePoints, KnifeEdgeEmaxIsTheLocalMaximumAndE10LiesBelowIt)
{
    struct Case {
        float mk, c;
    };
    for (const Case& k : {Case{1.0f, 0.1f}, Case{0.5f, 0.2f}, Case{2.0f, 0.05f}}) {
        YRTable t;
        FillYRTable(
            t, [&](float e) { return static_cast<double>(RelativeYRKnife(k.mk, k.c, e)); },
            [&](float e) { return static_cast<double>(RelativeBRKnife(k.mk, k.c, e)); });
        const float emax = ComputeEmaxKnife(t, k.mk, k.c);
        ASSERT_LT(emax, 1.0f) << k.mk;
        const float y = RelativeYRKnifeE(emax, k.mk, k.c);
        EXPECT_GE(y, RelativeYRKnifeE(emax - 0.001f, k.mk, k.c));
        EXPECT_GE(y, RelativeYRKnifeE(emax + 0.001f, k.mk, k.c));
        EXPECT_NEAR(emax * 1000.0, std::nearbyint(emax * 1000.0), 1e-3);
        const float e10 = ComputeE10Knife(t, emax, k.mk, k.c);
        EXPECT_GT(e10, 0.0f);
        EXPECT_LT(e10, emax);
        EXPECT_EQ(t(0, 1), 0.0f);
        const float e50 = ComputeE50(t);
        EXPECT_GT(e50, 0.0f);
        float at50 = e50;
        EXPECT_NEAR(RelativeBRKnife(k.mk, k.c, at50), 0.5f, 0.02f);
    }
}

TEST(ReferencePoints, SelectionFormFindsItsMaximum)
{
    const SelectionData data = Ogive(10.0f, 1.0f, 60, 25.0f, 30.0f);
    const float loo = 70.0f, mk = 1.0f, l50Loo = 0.3f;
    YRTable t;
    FillYRTable(
        t,
        [&](float e) {
            float l = l50Loo;
            return RelativeYRSelection(mk, l, loo, e, data);
        },
        [&](float e) {
            float l = l50Loo;
            return static_cast<double>(RelativeBRSelection(mk, l, loo, e, data));
        });
    const float emax = ComputeEmaxSelection(t, mk, loo, l50Loo, data);
    const float e10 = ComputeE10Selection(t, emax, mk, loo, l50Loo, data);
    EXPECT_GT(emax, 0.0f);
    EXPECT_LE(emax, 1.0f);
    EXPECT_GE(e10, 0.0f);
    EXPECT_LE(e10, emax);
}

TEST(ReferencePoints, KnifeEdgeE10IsWhereTheSlopeIsATenthOfTheSlopeAtTheOrigin)
{
    struct Case {
        float c, mk;
    };
    const Case cases[] = {{0.3f, 1.0f}, {0.3f, 1.5f}, {0.3f, 2.0f}, {0.4f, 1.0f}, {0.4f, 1.5f}, {0.4f, 2.0f},
                          {0.5f, 1.0f}, {0.5f, 1.5f}, {0.5f, 2.0f}, {0.1f, 1.0f}, {0.2f, 0.5f}, {0.05f, 2.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "Lc/Loo " << k.c << ", M/K " << k.mk);
        YRTable t;
        FillYRTable(
            t, [&](float e) { return static_cast<double>(RelativeYRKnife(k.mk, k.c, e)); },
            [&](float e) { return static_cast<double>(RelativeBRKnife(k.mk, k.c, e)); });
        const float emax = ComputeEmaxKnife(t, k.mk, k.c);
        ASSERT_LT(emax, 1.0f);
        const float e10 = ComputeE10Knife(t, emax, k.mk, k.c);
        EXPECT_GT(e10, 0.0f);
        EXPECT_LT(e10, emax);
        // Slope at the origin in closed form: dY/dE at E = 0 is U^(M/K) times
        // the bracket at m = 1/(M/K); at E-10 a central difference.
        const double u = 1.0 - k.c, m = 1.0 / k.mk;
        const double s0 = std::pow(u, k.mk) * (1 - 3 * u / (1 + m) + 3 * u * u / (1 + 2 * m) - u * u * u / (1 + 3 * m));
        const double h = 1e-4;
        const double s10 = (TextbookYR(k.mk, k.c, e10 + h) - TextbookYR(k.mk, k.c, e10 - h)) / (2 * h);
        EXPECT_NEAR(s10 / s0, 0.1, 0.001);
    }
}

TEST(ReferencePoints, SelectionFormE10IsWhereTheSlopeIsATenthOfTheSlopeAtTheOrigin)
{
    struct Case {
        const char* name;
        SelectionData data;
        float loo, mk, l50Loo;
    };
    const Case cases[] = {
        {"steep ogive", Ogive(10.0f, 1.0f, 60, 25.0f, 30.0f), 70.0f, 1.0f, 0.3f},
        {"wide ogive", Ogive(5.0f, 2.0f, 45, 40.0f, 55.0f), 100.0f, 1.5f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto yield = [&](double e) {
            float l = c.l50Loo, ee = static_cast<float>(e);
            return RelativeYRSelection(c.mk, l, c.loo, ee, c.data);
        };
        YRTable t;
        FillYRTable(
            t, [&](float e) { return yield(e); },
            [&](float e) {
                float l = c.l50Loo;
                return static_cast<double>(RelativeBRSelection(c.mk, l, c.loo, e, c.data));
            });
        const float emax = ComputeEmaxSelection(t, c.mk, c.loo, c.l50Loo, c.data);
        ASSERT_GT(emax, 0.0f);
        ASSERT_LT(emax, 1.0f);
        const float e10 = ComputeE10Selection(t, emax, c.mk, c.loo, c.l50Loo, c.data);
        EXPECT_GT(e10, 0.0f);
        EXPECT_LT(e10, emax);
        // Slope at the origin from a fine chord (Y'/R is 0 at E = 0), at E-10 a central difference.
        const double s0 = yield(0.0005) / 0.0005;
        const double h = 0.002;
        const double s10 = (yield(e10 + h) - yield(e10 - h)) / (2 * h);
        EXPECT_NEAR(s10 / s0, 0.1, 0.001);
    }
}

// ---- surfaces, axis maximum, selection rows, readout

TEST(Surfaces, KnifeGridRowsAreEColumnsAreLcLoo)
{
    const YRSurfaceGrid grid = KnifeEdgeSurface(1.0f, 10, SurfaceQuantity::Yield);
    ASSERT_EQ(grid.values.size(), 100u);
    EXPECT_NEAR(grid.e.front(), 0.1, 1e-6);
    EXPECT_NEAR(grid.e.back(), 1.0, 1e-6);
    EXPECT_NEAR(grid.ratio.front(), 0.0, 1e-9);
    EXPECT_NEAR(grid.ratio.back(), 0.9, 1e-6);
    float e = 0.3f;
    EXPECT_FLOAT_EQ(grid.value(3, 5), RelativeYRKnife(1.0f, 0.4f, e));
    const YRSurfaceGrid biomass = KnifeEdgeSurface(1.0f, 10, SurfaceQuantity::Biomass);
    float e1 = 0.1f;
    EXPECT_FLOAT_EQ(biomass.value(1, 1), RelativeBRKnife(1.0f, 0.0f, e1));
}

TEST(Surfaces, AxisMaximumDropsDecimalsAfterTheSecond)
{
    EXPECT_FLOAT_EQ(YRAxisMaxFrom(0.0567), 0.06f);
    EXPECT_FLOAT_EQ(YRAxisMaxFrom(0.2), 0.22f);
    EXPECT_FLOAT_EQ(YRAxisMaxFrom(0.0), 0.0f);
    // The knife-edge scan over E = 0.05 .. 1 and Lc/Loo = 0 .. 0.95.
    double best = 0;
    for (int k = 1; k <= 20; ++k)
        for (int j = 1; j <= 20; ++j)
            best = std::max(best, TextbookYR(1.0, (j - 1) / 20.0, std::min(k / 20.0, 0.99999)));
    EXPECT_NEAR(KnifeEdgeAxisMax(1.0f), std::floor(best * 1.1 * 100) / 100, 1e-6);
}

TEST(Surfaces, RetentionLengthsFromSelectionRows)
{
    struct Case {
        std::vector<float> probabilities;
        float l50, l75;
    };
    const std::vector<float> lengths = {10, 11, 12, 13, 14};
    for (const Case& c : {Case{{0.1f, 0.3f, 0.6f, 0.8f, 0.9f}, 11.6667f, 12.75f}, Case{{0.1f, 0.2f, 0.3f, 0.4f, 0.9f}, 0, 0}}) {
        const RetentionLengths r = DeriveRetentionLengths({lengths, c.probabilities});
        EXPECT_NEAR(r.l50, c.l50, 1e-4);
        EXPECT_NEAR(r.l75, c.l75, 1e-4);
        // The rows they were interpolated back from: 3 and 4, or none.
        EXPECT_EQ(r.l50Row, c.l50 == 0 ? 0 : 3);
        EXPECT_EQ(r.l75Row, c.l75 == 0 ? 0 : 4);
        EXPECT_FLOAT_EQ(r.classWidth, 1.0f);
        EXPECT_NEAR(r.defaultLoo, 14.7, 1e-5);
    }
}

TEST(Surfaces, LengthsMustRiseByOneStep)
{
    // The stored lengths, whatever their class interval: thirds and
    // thousandths in single precision rise by one step; thirds rounded to
    // two decimals do not (steps of 0.33 and 0.34).
    std::vector<float> thousandths, thirds;
    for (int k = 1; k <= 60; ++k)
        thousandths.push_back(static_cast<float>(0.001 * k));
    for (int k = 0; k <= 30; ++k)
        thirds.push_back(static_cast<float>(10 + k / 3.0));
    struct Case {
        std::vector<float> lengths;
        bool ok;
    };
    const Case cases[] = {{{10, 11, 12, 13}, true},
                          {thousandths, true},
                          {thirds, true},
                          {{10.0f, 10.33f, 10.67f, 11.0f}, false},
                          {{10, 12, 11, 13}, false},
                          {{10, 11, 13, 14}, false},
                          {{14, 13, 12}, false},
                          {{10, 10, 10}, false},
                          {{10}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(LengthsRiseByOneStep(c.lengths), c.ok) << c.lengths.size() << ' ' << c.lengths[1 % c.lengths.size()];
}

// Lengths derived from classes of a quarter unit or wider keep two decimals;
// from finer classes, those of the same classes a thousand (or a million)
// times smaller: five for classes of 0.001 m, as two in millimetres.
TEST(Surfaces, LengthsDerivedFromClassesKeepTheDecimalsOfTheirScale)
{
    const struct {
        float width, largest;
        const char* pattern;
    } cases[] = {{1.0f, 60, "#0.00"},
                 {0.25f, 60, "#0.00"},
                 {0.2f, 60, "#0.00000"},
                 {0.01f, 0.5f, "#0.00000"},
                 {0.001f, 0.05f, "#0.00000"},
                 {0.0005f, 0.05f, "#0.00000"},
                 {0.0001f, 0.05f, "#0.00000000"},
                 {0.0f, 60, "#0.00"},
                 {0.0f, 0.06f, "#0.00000"},
                 {-0.001f, 60, "#0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(DerivedLengthPattern(c.width, c.largest, kUnnamedUnit), QLatin1String(c.pattern)) << c.width;
    // A file naming its unit: classes of 0.2 cm as 2 mm, one decimal more;
    // of 0.002 m as 2 mm, three more; of 2 mm and 0.25 cm as they are.
    EXPECT_EQ(DerivedLengthPattern(0.2f, 6, UnitNamed("cm")), QLatin1String("#0.000"));
    EXPECT_EQ(DerivedLengthPattern(0.002f, 0.06f, UnitNamed("m")), QLatin1String("#0.00000"));
    EXPECT_EQ(DerivedLengthPattern(2, 60, UnitNamed("mm")), QLatin1String("#0.00"));
    EXPECT_EQ(DerivedLengthPattern(0.25f, 6, UnitNamed("cm")), QLatin1String("#0.00"));
}

TEST(Surfaces, PointerReadoutAndSpinRules)
{
    struct Case {
        int row, col;
        double distance;
        bool inPlot;
        ReadoutAction action;
    };
    const Case cases[] = {{3, 4, 0.0, true, ReadoutAction::Show},     {3, 4, 14.9, true, ReadoutAction::Show},
                          {3, 4, 15.0, true, ReadoutAction::Keep},    {3, 4, 3.0, false, ReadoutAction::Unknown},
                          {0, 4, 3.0, true, ReadoutAction::Unknown},  {4, 0, 3.0, true, ReadoutAction::Unknown}};
    for (const Case& c : cases)
        EXPECT_EQ(DecideReadout(c.row, c.col, c.distance, c.inPlot), c.action) << c.row << c.col << c.distance;
    EXPECT_FLOAT_EQ(NextSpinAngle(358.5f), 359.5f);
    EXPECT_FLOAT_EQ(NextSpinAngle(359.5f), 0.5f);
    EXPECT_FLOAT_EQ(NextSpinAngle(359.0f), 0.0f);
}
