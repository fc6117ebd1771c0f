// Shepherd's method on the synthetic grouped file of the growth benchmarks,
// with the window's defaults for it (largest midlength 86.2: K-scan Loo
// 90.51, surface Loo 43..130 by K 0.01..10).
#include "analyses/growth_lf/ShepherdScan.h"

#include "LfqBenchFile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
// Built on the first call and then shared, read-only, by both benchmarks. They call it before
// their timing loops, so building the data is not timed.
const ShepherdData& shepherdData()
{
    static const ShepherdData data = [] {
        const LfqBenchFile f = MakeLfqBenchFile();
        return MakeShepherdData(f.header, f.day, f.month, f.year, f.freq);
    }();
    return data;
}

// Sets the thread count alone and leaves the rest of the run control at its defaults.
ElefanRunControl threadsOf(int threads)
{
    ElefanRunControl control;
    control.threads = threads;
    return control;
}

void kScan(benchmark::State& state, int threads)
{
    const ShepherdData& data = shepherdData();
    // The defaults are worked out once, outside the timing, and narrowed to float where the scan
    // is called.
    const ElefanDefaults defaults = ReadDefaultsELEFAN(data.largestML, data.classInterval, data.unit);
    for (auto _ : state) {
        ShepherdKScanResult r = ComputeShepherdKScan(data, static_cast<float>(defaults.scanLoo), threadsOf(threads));
        benchmark::DoNotOptimize(r.maximum.score);
    }
}

void responseSurface(benchmark::State& state, int threads)
{
    const ShepherdData& data = shepherdData();
    const ElefanDefaults d = ReadDefaultsELEFAN(data.largestML, data.classInterval, data.unit);
    for (auto _ : state) {
        ShepherdSurface s = ComputeShepherdResponseSurface(
            data, static_cast<float>(d.surfaceLooFrom), static_cast<float>(d.surfaceLooTo),
            static_cast<float>(d.surfaceKFrom), static_cast<float>(d.surfaceKTo), threadsOf(threads));
        benchmark::DoNotOptimize(s.maxScore);
    }
}

// The initializer runs during static initialization, before main, so the benchmarks are registered
// by the time the library looks for them.
const bool registered = [] {
    struct Entry {
        const char* name;
        void (*run)(benchmark::State&, int);
    };
    for (const Entry& e : {Entry{"BM_ShepherdKScan", kScan}, Entry{"BM_ShepherdResponseSurface", responseSurface}}) {
        // Each entry is registered twice: under its plain name with 0 as the thread count, and
        // with the suffix /threads:1 for 1. Real time is reported because the library's default
        // CPU time covers only the calling thread and would leave out work done by others.
        benchmark::RegisterBenchmark(e.name, e.run, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string(e.name) + "/threads:1").c_str(), e.run, 1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
} // namespace
