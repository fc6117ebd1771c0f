// The search for the default regression range of a catch curve spread over
// workers and stopped on request: the range is the one the plain serial
// search over every start and end gives, on any number of workers, and a
// stopped search reports nothing.
#include "SteadyState.h"
#include "analyses/mortality/CatchCurve.h"
#include "numerics/ParallelFor.h"
#include "numerics/Regression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {
// A curve of n points rising to a peak at class 30 and falling with a wobble
// (deterministic), so that the peak, start and end rules all decide ranges.
CatchCurve WobblyCurve(int n)
{
    CatchCurve c;
    c.numClasses = n;
    c.CurveValue.resize(1, n, 0.0f);
    c.CurveAge.resize(1, n, 0.0f);
    c.ClassCatch.resize(1, n, 0.0f);
    for (int i = 1; i <= n; ++i) {
        const double rise = i <= 30 ? 0.2 * i : 6.0 - 0.05 * (i - 30);
        c.CurveValue(i) = static_cast<float>(rise + 0.4 * std::sin(i * 0.7) + 0.15 * std::cos(i * 2.3));
        c.CurveAge(i) = static_cast<float>(0.1 * i);
    }
    c.FirstUsableClass = 2;
    c.LastUsableClass = n - 1;
    return c;
}

// The serial search as the method states it: every start i and end j three
// or more points apart, the line over i .. j; a rising line ends the start's
// ends; the peak, start and end rules zero F; the largest F wins, the earliest
// start and end among equals.
bool SerialDefaultRange(const CatchCurve& curve, int& first, int& last)
{
    const int u = curve.FirstUsableClass, v = curve.LastUsableClass;
    int peak = 0;
    float highest = -99;
    for (int c = u; c <= v; ++c)
        if (curve.CurveValue(c) > highest) {
            highest = curve.CurveValue(c);
            peak = c;
        }
    Array1<float> x(1, curve.numClasses, 0.0f), y(1, curve.numClasses, 0.0f), stats(1, 17, 0.0f);
    for (int c = u; c <= v; ++c) {
        x(c) = curve.CurveAge(c);
        y(c) = curve.CurveValue(c);
    }
    float best = 0;
    bool found = false;
    for (int i = u; i <= v - 2; ++i) {
        float inner = 0;
        int end = 0;
        for (int j = i + 2; j <= v; ++j) {
            FitLinearRegression(x, y, i, j, stats);
            float F = stats(17);
            float b = stats(3);
            if (b > 0) {
                inner = 0;
                break;
            }
            if (v - peak > 4 && i < peak)
                F = 0;
            if (b == 0)
                b = 0.001f;
            if (i == peak && x(i) < std::nearbyint((static_cast<double>(y(i)) - stats(2)) / b))
                F = 0;
            if (j == v && x(j) > std::nearbyint((static_cast<double>(y(j)) - stats(2)) / b))
                F = 0;
            if (inner == 0 || F > inner) {
                inner = F;
                end = j;
            }
        }
        if (best < inner) {
            best = inner;
            first = i;
            last = end;
            found = true;
        }
    }
    return found;
}

struct ForcedWorkers {
    explicit ForcedWorkers(int n) { ParallelRangeTestSeams().workers = n; }
    ~ForcedWorkers() { ParallelRangeTestSeams().workers = 0; }
};
} // namespace

TEST(CatchCurveSearch, SpreadOverWorkersFindsTheSerialRange)
{
    for (const int n : {6, 40, 260}) {
        const CatchCurve base = WobblyCurve(n);
        int wantFirst = 0, wantLast = 0;
        const bool wantFound = SerialDefaultRange(base, wantFirst, wantLast);
        if (n == 260) {
            ASSERT_TRUE(wantFound);
        }
        for (const int workers : {1, 3, 8}) {
            ForcedWorkers forced(workers);
            ParallelRangeWidestRun(true);
            CatchCurve curve = base;
            int first = 0, last = 0;
            EXPECT_EQ(ComputeDefaultPoints(curve, first, last), wantFound) << n << " classes, " << workers;
            EXPECT_EQ(first, wantFirst) << n << " classes, " << workers;
            EXPECT_EQ(last, wantLast) << n << " classes, " << workers;
            if (n == 260 && workers > 1) {
                EXPECT_GE(ParallelRangeWidestRun(), 2) << "the starts were not spread over workers";
            }
        }
    }
}

TEST(CatchCurveSearch, ReportsProgressAndStopsWhenCancelled)
{
    CatchCurve curve = WobblyCurve(200);
    std::vector<int> reported;
    RunControl run;
    run.progress = [&reported](int permille) { reported.push_back(permille); };
    int first = 0, last = 0;
    ASSERT_TRUE(ComputeDefaultPoints(curve, first, last, run));
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 1000);

    // Stopped before it starts: no range, and the selection is left alone.
    std::atomic<bool> stop{true};
    run.cancel = &stop;
    int keptFirst = 5, keptLast = 9;
    EXPECT_FALSE(ComputeDefaultPoints(curve, keptFirst, keptLast, run));
    EXPECT_EQ(keptFirst, 5);
    EXPECT_EQ(keptLast, 9);

    // Stopped from a progress report halfway: the whole computation says so.
    SteadyStateStock stock;
    stock.classes = 45;
    const CatchCurveData data = MakeSteadyStateData(stock);
    const CatchCurveInput in = DefaultInput(stock);
    std::atomic<bool> halfway{false};
    RunControl stopping;
    stopping.cancel = &halfway;
    stopping.progress = [&halfway](int permille) {
        if (permille >= 500)
            halfway = true;
    };
    EXPECT_EQ(ComputeCatchCurve(data, in, stopping).status, CatchCurveOutcome::Status::Cancelled);
    EXPECT_EQ(ComputeCatchCurve(data, in).status, CatchCurveOutcome::Status::Ok);
}
