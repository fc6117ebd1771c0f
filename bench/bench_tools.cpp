// The sample-manipulation computations on synthetic files, without reading
// or writing: regrouping 500 samples by 300 classes of 1 cm into classes of
// 0.4 cm, and merging two files of 250 samples by 300 classes whose ranges
// are 10 classes apart and whose dates interleave.
#include "tools/manipulation/SampleTools.h"

#include <benchmark/benchmark.h>

namespace {
LFQData MakeToolBenchData(int samples, int classes, double smallestML, int firstDay)
{
    LFQData d;
    d.header.SmallestML = smallestML;
    d.header.ClassInterval = 1.0;
    d.freq.resize(1, samples, 1, classes, 0.0);
    for (int s = 1; s <= samples; ++s) {
        SampleSubheader h;
        h.SampleNo = s;
        // One sample every second day; the second file falls between.
        const QDate date = QDate(1990, 1, 1).addDays(2 * (s - 1) + firstDay);
        h.Sampling_Day = date.day();
        h.Sampling_Month = date.month();
        h.Sampling_Year = date.year();
        d.samples.push_back(h);
        for (int c = 1; c <= classes; ++c)
            d.freq(s, c) = (s * 7 + c * 13) % 50;
    }
    return d;
}
} // namespace

static void BM_AdjustClassInterval(benchmark::State& state)
{
    const LFQData source = MakeToolBenchData(500, 300, 10.5, 0);
    for (auto _ : state) {
        LFQData out = AdjustClassInterval(source, 0.4);
        benchmark::DoNotOptimize(out.freq.data());
    }
}
BENCHMARK(BM_AdjustClassInterval)->Unit(benchmark::kMillisecond);

static void BM_MergeLFQFiles(benchmark::State& state)
{
    const LFQData a = MakeToolBenchData(250, 300, 10, 0);
    const LFQData b = MakeToolBenchData(250, 300, 20, 1);
    for (auto _ : state) {
        LFQData out = MergeLFQFiles(a, b);
        benchmark::DoNotOptimize(out.freq.data());
    }
}
BENCHMARK(BM_MergeLFQFiles)->Unit(benchmark::kMillisecond);
