// The Powell-Wetherall points and the maximum-length fit on a synthetic
// grouped file of 500 samples by 300 classes of 0.5 cm: every sample a
// steady-state catch (Loo 150, Z/K 2) whose largest class varies with the sample.
#include "analyses/growth_lf/ExtremeLengths.h"
#include "analyses/growth_lf/PowellWetherall.h"
#include "datafiles/LengthClasses.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
// Times two length-based growth analyses on one generated set of samples, which is built at its
// first use and kept for both. The Powell-Wetherall benchmark goes from points to scales and a
// line fit, the other from extreme lengths to a fit, its table rows and its axis top.
LFFileCopy MakeGrowthBenchData()
{
    constexpr int kSamples = 500, kClasses = 300;
    LFFileCopy d;
    d.header.NumSamples = kSamples;
    d.header.NumClasses = kClasses;
    d.header.SmallestML = 0.25;
    d.header.ClassInterval = 0.5;
    d.day.resize(1, kSamples, 1);
    d.month.resize(1, kSamples, 1);
    d.year.resize(1, kSamples, 2000);
    d.frequencies.resize(1, kSamples, 1, kClasses, 0.0);
    for (int s = 1; s <= kSamples; ++s) {
        // Days come out as 1, 8, 15 or 22 and repeat with the months, so the samples share 12
        // dates: samples 1 and 13 are both 8 January 2000.
        d.day(s) = static_cast<std::int16_t>((s * 7) % 28 + 1);
        d.month(s) = static_cast<std::int16_t>((s - 1) % 12 + 1);
        // Between 200 and 299, hence inside the 300 classes; sample 1 gets 237. Classes above it
        // stay 0.
        const int last = 200 + (s * 37) % 100;
        for (int c = 1; c <= last; ++c) {
            const double L = 0.25 + (c - 1) * 0.5;
            const double selection = 1.0 / (1.0 + std::exp(-(L - 20) / 3.0));
            // Rounds to whole fish: class 41 (L 20.25) gives 78. From class 288 on the result
            // rounds to 0, so the largest filled class is at most 287.
            d.frequencies(s, c) = std::floor(selection * 200.0 * std::pow(1.0 - L / 151.0, 2.0) + 0.5);
        }
    }
    return d;
}

const LFFileCopy& BenchData()
{
    static const LFFileCopy data = MakeGrowthBenchData();
    return data;
}

void BM_PowellWetherallPoints(benchmark::State& state)
{
    PWInput in;
    // One flag per sample; the 500 must follow kSamples in MakeGrowthBenchData.
    in.chosen.assign(500, true);
    in.rule = CatchTransform::SquareRootOfTotal;
    in.temporalWeighting = true;
    for (auto _ : state) {
        const PWOutcome out = ComputePWPoints(BenchData(), in);
        const PWScales scales = ComputePWScales(out.points);
        benchmark::DoNotOptimize(ComputePseudoCatchScales(out.points, scales));
        benchmark::DoNotOptimize(FitPowellWetherall(out.points, out.points.P / 2));
    }
}
BENCHMARK(BM_PowellWetherallPoints)->Unit(benchmark::kMillisecond);

void BM_MaximumLengthFit(benchmark::State& state)
{
    const LFFileCopy& d = BenchData();
    for (auto _ : state) {
        const ExtremeLengths e =
            ComputeExtremeLengths(d.frequencies, d.header.SmallestML, d.header.ClassInterval, UnitNamed(d.header.Unit));
        const LmaxFit fit = FitExtremeValues(e);
        benchmark::DoNotOptimize(LmaxTableRows(fit, 2));
        benchmark::DoNotOptimize(LmaxAxisTop(fit));
    }
}
BENCHMARK(BM_MaximumLengthFit)->Unit(benchmark::kMillisecond);
} // namespace
