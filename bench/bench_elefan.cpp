// ELEFAN I on synthetic grouped files: 25 monthly samples by 72 classes of a
// seasonally growing stock (Loo 80, K 0.5, C 0.6, WP 0.2), and of one that
// grows without seasonality (C 0).
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "LfqBenchFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {
// Times the ELEFAN response surface, the K-scan and the automatic search on two generated stocks.
// Each stock is converted and restructured once, at its first use, and then shared as a constant
// by the benchmarks that ask for it. The benchmark functions fetch their set before the timing
// loop, which keeps that preparation out of the measurement. A table at the end registers each
// function twice, with thread counts 0 and 1.
struct ElefanBenchSet {
    ElefanData data;
    ElefanRestructured restructured;
};

ElefanBenchSet makeBenchSet(double kC)
{
    const LfqBenchFile f = MakeLfqBenchFile(kC);
    // The empty braces hold the place of the restructured part, which can only be computed once
    // the data are in the set.
    ElefanBenchSet set{MakeElefanData(f.header, f.day, f.month, f.freq), {}};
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
    // The search starts away from the stock's Loo 80 and K 0.5, so it has to climb. C and WP get
    // steps here but keep the starting values SearchInput gives them.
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
        // One less than the number of rows, so 12 rows count as 11 moves; this and back() both
        // need at least one row.
        state.counters["moves"] = static_cast<double>(result.rows.size() - 1);
    }
}

// The lambda runs while static objects are initialised, so the benchmarks are registered before
// main starts; the bool exists only to trigger it.
const bool registered = [] {
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&, int);
    };
    for (const Entry& e : {Entry{"BM_ElefanResponseSurface", responseSurface},
                           Entry{"BM_ElefanKScanFreeStart", kScanFreeStart},
                           Entry{"BM_ElefanKScanFreeStartNonSeasonal", kScanFreeStartNonSeasonal},
                           Entry{"BM_ElefanSearch", automaticSearch}}) {
        // Real time is needed because the default CPU time covers the main thread alone and would
        // miss the work of other threads.
        benchmark::RegisterBenchmark(e.name, e.run, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string(e.name) + "/threads:1").c_str(), e.run, 1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
} // namespace
