// Virtual population analysis: the age-structured analysis of a long cohort
// and the length-cohort analysis with its catch input from many samples.
#include "analyses/vpa_prediction/LengthCohort.h"
#include "analyses/vpa_prediction/VPAAgeStructured.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void BM_VPAAgeStructured(benchmark::State& state)
{
    // 10,000 age groups 0.01 year apart, caught at F 0.3 with M 0.2.
    const int n = 10000;
    // Z is the total mortality over one step, 0.5 * 0.01 = 0.005, not a yearly rate. F * dt / Z is
    // then 0.6, the share of deaths due to fishing.
    const double M = 0.2, F = 0.3, dt = 0.01, Z = (M + F) * dt;
    std::vector<double> catches;
    // The start is this large because 10,000 steps shrink it by exp(-50): about 2e8 fish are still
    // left at the end, so the last catches stay well above zero.
    double N = 1e30;
    for (int i = 0; i < n; ++i) {
        // The catch equation needs the number alive at the start of the step, so the catch is
        // taken before N is reduced.
        catches.push_back(F * dt / Z * N * (1 - std::exp(-Z)));
        N *= std::exp(-Z);
    }
    for (auto _ : state) {
        const VPAAgeResult r = ComputeAgeStructuredVPA(catches, M, F, dt);
        if (!r.ok)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(r.N.data());
    }
}
BENCHMARK(BM_VPAAgeStructured)->Unit(benchmark::kMillisecond);

void BM_LengthCohortAnalysis(benchmark::State& state)
{
    // 500 samples by 300 classes, percent transformation and temporal weighting.
    const int samples = 500, classes = 300;
    LengthCohortData d;
    d.header.NumSamples = samples;
    d.header.NumClasses = classes;
    d.header.SmallestML = 1.25;
    d.header.ClassInterval = 0.5;
    d.frequencies.resize(1, samples, 1, classes, 0.0);
    for (int s = 1; s <= samples; ++s) {
        // The header's date lists are appended to and so count from 0, while the frequencies count
        // from 1: sample s has its date at s - 1.
        d.header.Day.push_back(1 + s % 28);
        d.header.Month.push_back(1 + s % 12);
        d.header.Year.push_back(2000);
        // Frequencies fall with length, yet no class is empty: at class 300 the smallest is
        // floor(1000 * exp(-6)) = 2.
        for (int c = 1; c <= classes; ++c)
            d.frequencies(s, c) = std::floor(1000 * std::exp(-0.02 * c) * (1 + (s * 7 + c * 13) % 5));
    }
    CatchInputOptions options;
    options.rule = CatchTransform::PercentOfTotal;
    options.temporalWeighting = true;
    options.chosen.assign(samples, true);
    options.catchExponent = 3;
    for (auto _ : state) {
        // Both stages are timed together, since the catches computed here are the input of the
        // cohort analysis below.
        const CatchInputResult catches = ComputeLengthCatches(d, options);
        LengthCohortInput in;
        in.smallestMidLength = d.header.SmallestML;
        in.classInterval = d.header.ClassInterval;
        in.a = 0.01f;
        in.b = 3;
        in.M = 0.3f;
        in.Ft = 0.5f;
        // The last class lies at 1.25 + 299 * 0.5 = 150.75, well short of this Loo.
        in.Loo = 200;
        in.K = 0.3f;
        in.terminalClass = classes;
        in.catches = catches.catches;
        const LengthCohortResult r = ComputeLengthCohort(in);
        if (!catches.ok || !r.ok)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(r.N.data());
    }
}
BENCHMARK(BM_LengthCohortAnalysis)->Unit(benchmark::kMillisecond);

} // namespace
