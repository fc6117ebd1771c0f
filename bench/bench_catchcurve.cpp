// The length-converted catch curve from the copied data to the drawn
// regression, on a synthetic steady-state file of 500 monthly samples by 300
// classes of 0.33 cm (Loo 100, K 0.3, Z 1.0); the seasonal route with C 0.5
// and WP 0.2 solves two ages per class and sample.
#include "analyses/mortality/CatchCurve.h"
#include "analyses/mortality/CatchCurvePlot.h"
#include "analyses/mortality/JonesZalinge.h"
#include "graphics/PictureArea.h"
#include "numerics/StockFormulas.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
CatchCurveData MakeCatchBenchData()
{
    constexpr int kSamples = 500, kClasses = 300;
    constexpr double kLoo = 100, kK = 0.3, kZ = 1.0, kSml = 0.5, kCi = 1.0 / 3.0;
    CatchCurveData d;
    d.header.NumSamples = kSamples;
    d.header.NumClasses = kClasses;
    d.header.SmallestML = kSml;
    d.header.ClassInterval = kCi;
    d.day.resize(1, kSamples, 15);
    d.month.resize(1, kSamples, 1);
    d.year.resize(1, kSamples, 2000);
    d.frequencies.resize(1, kSamples, 1, kClasses, 0.0);
    const double L1 = kSml - kCi / 2;
    const DoubleArray dt = ComputeClassGrowthTimes(L1, kCi, kClasses, kLoo, kK);
    const DoubleArray t = ComputeClassMidpointAges(L1, kCi, kClasses, kLoo, kK, 0);
    for (int s = 1; s <= kSamples; ++s) {
        d.month(s) = static_cast<std::int16_t>((s - 1) % 12 + 1);
        d.year(s) = static_cast<std::int16_t>(2000 + (s - 1) / 12);
        for (int c = 1; c <= kClasses; ++c) {
            const double selection = 1.0 / (1.0 + std::exp(-(c - 40) / 5.0));
            d.frequencies(s, c) = std::floor(selection * std::exp(12.0 - kZ * t(c)) * dt(c) / 10.0);
        }
    }
    return d;
}

void RunCatchCurve(benchmark::State& state, float C, float WP)
{
    static const CatchCurveData data = MakeCatchBenchData();
    CatchCurveInput in;
    in.chosen.assign(500, true);
    in.Loo = 100;
    in.K = 0.3f;
    in.C = C;
    in.WP = WP;
    PictureArea picture;
    picture.resize(480, 400);
    for (auto _ : state) {
        const CatchCurveOutcome out = ComputeCatchCurve(data, in);
        DrawCatchCurveFrame(picture, out.curve, out.curve.scales, false);
        DrawCatchCurvePoints(picture, out.curve);
        if (out.defaultRange) {
            for (int c = out.regression.first; c <= out.regression.last; ++c)
                DrawChosenPoint(picture, out.curve, c);
            DrawRegressionLine(picture, out.curve, out.regression.a(), out.regression.b(), out.regression.first,
                               out.regression.last);
        }
        benchmark::DoNotOptimize(out.regression.stats(3));
        // The picture drawn as the screen shows it.
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}
} // namespace

static void BM_CatchCurveNonSeasonal(benchmark::State& state)
{
    RunCatchCurve(state, 0, 0);
}
BENCHMARK(BM_CatchCurveNonSeasonal)->Unit(benchmark::kMillisecond);

static void BM_CatchCurveSeasonal(benchmark::State& state)
{
    RunCatchCurve(state, 0.5f, 0.2f);
}
BENCHMARK(BM_CatchCurveSeasonal)->Unit(benchmark::kMillisecond);

// The Jones and van Zalinge points of the same file: every sample, percent of
// sample total and temporal weighting.
static void BM_JonesZalingePoints(benchmark::State& state)
{
    static const CatchCurveData data = MakeCatchBenchData();
    JonZalInput in;
    in.chosen.assign(500, true);
    in.rule = CatchTransform::PercentOfTotal;
    in.temporalWeighting = true;
    in.Loo = 101;
    for (auto _ : state) {
        const JonZalPoints p = ComputeJonZalPoints(data, in);
        benchmark::DoNotOptimize(p.y(1));
    }
}
BENCHMARK(BM_JonesZalingePoints)->Unit(benchmark::kMillisecond);

// The search for the default regression range alone, over a curve that falls
// steadily, so that no start is cut short: (n - 2) starts of up to n - 1 lines
// each. Argument: points on the curve.
static void BM_CatchCurveDefaultRange(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CatchCurve curve;
    curve.numClasses = n;
    curve.CurveValue.resize(1, n, 0.0f);
    curve.CurveAge.resize(1, n, 0.0f);
    curve.ClassCatch.resize(1, n, 0.0f);
    for (int c = 1; c <= n; ++c) {
        curve.CurveAge(c) = 0.05f * static_cast<float>(c);
        curve.CurveValue(c) = static_cast<float>(12.0 - 0.8 * 0.05 * c + 0.05 * std::sin(c * 0.9));
    }
    curve.FirstUsableClass = 1;
    curve.LastUsableClass = n;
    for (auto _ : state) {
        int first = 0, last = 0;
        benchmark::DoNotOptimize(ComputeDefaultPoints(curve, first, last));
    }
}
BENCHMARK(BM_CatchCurveDefaultRange)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
