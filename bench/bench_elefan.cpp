// ELEFAN I on synthetic grouped files: 25 monthly samples by 72 classes of a
// seasonally growing stock (Loo 80, K 0.5, C 0.6, WP 0.2), and of one that
// grows without seasonality (C 0).
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "numerics/GrowthCurves.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {
struct ElefanBenchSet {
    ElefanData data;
    ElefanRestructured restructured;
};

// One cohort a year recruited in April; numbers fall with age (Z = 0.8);
// lengths spread normally about the growth curve. Deterministic.
ElefanBenchSet makeBenchSet(double kC)
{
    constexpr int kSamples = 25, kClasses = 72;
    constexpr double kLoo = 80, kK = 0.5, kWP = 0.2;
    constexpr double kSml = 1.0, kCi = 1.2;
    LFQHeader header;
    header.NumSamples = kSamples;
    header.NumClasses = kClasses;
    header.SmallestML = kSml;
    header.ClassInterval = kCi;
    header.LargestML = kSml + (kClasses - 1) * kCi;
    Array1<std::int16_t> day(0, kSamples), month(0, kSamples);
    Array2<double> freq(1, kSamples, 1, kClasses, 0.0);
    for (int s = 1; s <= kSamples; ++s) {
        day(s) = 15;
        month(s) = static_cast<std::int16_t>((s - 1) % 12 + 1);
        const double t = (s - 1) / 12.0 + 14.0 / 365.0;
        for (int cohort = 0; cohort < 8; ++cohort) {
            const double birth = std::floor(t) - cohort + 0.25;
            const double age = t - birth;
            if (age <= 0)
                continue;
            const double mean = ComputeSeasonalVBGFLength(t, kLoo, kK, birth, kC, kWP);
            const double sd = 1.5 + 0.04 * mean;
            const double n = 2000.0 * std::exp(-0.8 * age);
            for (int c = 1; c <= kClasses; ++c) {
                const double z = (kSml + (c - 1) * kCi - mean) / sd;
                freq(s, c) += std::floor(n * kCi * std::exp(-0.5 * z * z) / (sd * 2.5066283));
            }
        }
    }
    ElefanBenchSet set{MakeElefanData(header, day, month, freq), {}};
    set.restructured = RestructureData(set.data);
    return set;
}

const ElefanBenchSet& benchSet()
{
    static const ElefanBenchSet set = makeBenchSet(0.6);
    return set;
}

const ElefanBenchSet& nonSeasonalBenchSet()
{
    static const ElefanBenchSet set = makeBenchSet(0.0);
    return set;
}

// Each benchmark runs on every core and, as "/threads:1", on one.
ElefanRunControl onThreads(int threads)
{
    ElefanRunControl control;
    control.threads = threads;
    return control;
}

void responseSurface(benchmark::State& state, int threads)
{
    const ElefanBenchSet& set = benchSet();
    const SurfaceInput input{60, 100, 0.1f, 2.1f, 0.6f, 0.2f, 4, 20};
    for (auto _ : state) {
        ResponseSurface surface = ComputeELEFANResponseSurface(set.data, set.restructured, input, onThreads(threads));
        benchmark::DoNotOptimize(surface.max);
    }
}

void kScanFreeStart(benchmark::State& state, int threads)
{
    const ElefanBenchSet& set = benchSet();
    const KScanInput input{84, 0.6f, 0.2f, false, 0, 0};
    for (auto _ : state) {
        KScanResult result = ComputeELEFANKScan(set.data, set.restructured, input, onThreads(threads));
        benchmark::DoNotOptimize(result.maximum.score);
    }
}

// The free-start K-scan without seasonality (C 0) on the file grown without it.
void kScanFreeStartNonSeasonal(benchmark::State& state, int threads)
{
    const ElefanBenchSet& set = nonSeasonalBenchSet();
    const KScanInput input{84, 0.0f, 0.0f, false, 0, 0};
    for (auto _ : state) {
        KScanResult result = ComputeELEFANKScan(set.data, set.restructured, input, onThreads(threads));
        benchmark::DoNotOptimize(result.maximum.score);
    }
}

void automaticSearch(benchmark::State& state, int threads)
{
    const ElefanBenchSet& set = benchSet();
    SearchInput input;
    input.seedLoo = 84;
    input.seedK = 1;
    input.stepLoo = 0.1f;
    input.stepK = 0.1f;
    input.stepC = 0.1f;
    input.stepWP = 0.1f;
    for (auto _ : state) {
        SearchResult result = RunAutomaticSearch(set.data, set.restructured, input, onThreads(threads));
        benchmark::DoNotOptimize(result.rows.back().score);
        state.counters["moves"] = static_cast<double>(result.rows.size() - 1);
    }
}

const bool registered = [] {
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&, int);
    };
    for (const Entry& e : {Entry{"BM_ElefanResponseSurface", responseSurface},
                           Entry{"BM_ElefanKScanFreeStart", kScanFreeStart},
                           Entry{"BM_ElefanKScanFreeStartNonSeasonal", kScanFreeStartNonSeasonal},
                           Entry{"BM_ElefanSearch", automaticSearch}}) {
        benchmark::RegisterBenchmark(e.name, e.run, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string(e.name) + "/threads:1").c_str(), e.run, 1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
} // namespace
