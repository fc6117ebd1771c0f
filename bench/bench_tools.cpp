// The sample-manipulation computations on synthetic files, without reading
// or writing: regrouping 500 samples by 300 classes of 1 cm into classes of
// 0.4 cm, and merging two files of 250 samples by 300 classes whose ranges
// are 10 classes apart and whose dates interleave; matching the classes of a
// file to the records of a probability file; the reads and writes of the
// largest files a tool takes; the sample weights written into files of 1,000
// and 8,000 samples.
#include "datafiles/LFQRecords.h"
#include "storage/Database.h"
#include "storage/FileStamp.h"
#include "tools/manipulation/SampleTools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

// The correction by probabilities of capture read from a file: the classes of
// a file at the editors' limit (32,767 classes of 0.1 cm from 1 cm) matched to
// a probability file of the largest size the reader takes (1,000,000 records
// of 0.01 cm from 1 cm), and a small pair (300 classes, 3,000 records).
static void BM_MatchProbabilities(benchmark::State& state)
{
    const auto classes = static_cast<int>(state.range(0));
    const auto records = static_cast<std::size_t>(state.range(1));
    LFQData data;
    data.header.SmallestML = 1.0;
    data.header.ClassInterval = 0.1;
    data.freq.resize(1, 1, 1, classes, 1.0);
    std::vector<std::pair<double, double>> prb(records);
    for (std::size_t i = 0; i < records; ++i)
        prb[i] = {1.0 + 0.01 * static_cast<double>(i), 1.0 / (1.0 + std::exp(-(static_cast<double>(i) - 1000.0) / 300.0))};
    for (auto _ : state) {
        const auto p = MatchProbabilities(data, prb);
        if (!p)
            state.SkipWithError("a class found no record");
        benchmark::DoNotOptimize(p->data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * classes);
}
BENCHMARK(BM_MatchProbabilities)->Args({300, 3000})->Args({32767, 1000000})->Unit(benchmark::kMillisecond);

// Merge's Proceed at the largest merge it takes (a merged file of 1,000,000
// records, what a length-frequency file may hold): two files of 500 samples
// by 990 classes, the second's classes 10 classes on, its dates between. The
// two reads, the merge and the write of the new file, all on the
// user-interface thread. Counters: each stage in milliseconds.
static void BM_MergeProceedLargeFile(benchmark::State& state)
{
    static QTemporaryDir folder;
    const QString a = folder.filePath(QStringLiteral("a.lfq")), b = folder.filePath(QStringLiteral("b.lfq"));
    const QString out = folder.filePath(QStringLiteral("merged.lfq"));
    QString error;
    if (!QFile::exists(a) &&
        (!WriteToolDestination(a, MakeToolBenchData(500, 990, 10, 0), ComputedFrom::NoFile(), &error) ||
         !WriteToolDestination(b, MakeToolBenchData(500, 990, 20, 1), ComputedFrom::NoFile(), &error))) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    double readMs = 0, mergeMs = 0, writeMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<LFQData> first = ReadToolSource(a), second = ReadToolSource(b);
        readMs = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        if (!first || !second) {
            state.SkipWithError("a source could not be read");
            return;
        }
        clock.restart();
        if (MergedRecordCount(*first, *second) > static_cast<double>(kMaxLFQRecords)) {
            state.SkipWithError("Proceed refuses a merge this large");
            return;
        }
        const LFQData merged = MergeLFQFiles(*first, *second);
        mergeMs = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        clock.restart();
        QFile::remove(out);
        if (!WriteToolDestination(out, merged, ComputedFrom::NoFile(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        writeMs = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
    }
    state.counters["read_ms"] = readMs;
    state.counters["merge_ms"] = mergeMs;
    state.counters["write_ms"] = writeMs;
}
BENCHMARK(BM_MergeProceedLargeFile)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What a tool reads of its source as it loads it, at the largest file it
// takes (1,000,000 records: 500 samples by 2,000 classes): the source
// itself (ReadToolSource), and the stamp that a write over the source rests
// on: its pages, in the rollback mode and in write-ahead-log mode (argument
// 1) alike. Counters: each in milliseconds.
static void BM_SourceStampLargeFile(benchmark::State& state)
{
    const bool writeAheadLog = state.range(0) == 1;
    static QTemporaryDir folder;
    const QString file = folder.filePath(writeAheadLog ? QStringLiteral("logged.lfq") : QStringLiteral("source.lfq"));
    QString error;
    if (!QFile::exists(file)) {
        if (!WriteToolDestination(file, MakeToolBenchData(500, 2000, 10, 0), ComputedFrom::NoFile(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        if (writeAheadLog)
            Database(file).scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    double readMs = 0, stampMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<LFQData> read = ReadToolSource(file);
        readMs = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        clock.restart();
        const FileStamp stamp(file, FileStamp::WithContent::Kept);
        stampMs = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        if (!read || !stamp.isCurrent()) {
            state.SkipWithError("the source could not be read");
            return;
        }
    }
    state.counters["read_ms"] = readMs;
    state.counters["stamp_ms"] = stampMs;
}
BENCHMARK(BM_SourceStampLargeFile)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Update Samples of the sample weights: the weights, a and b of every sample
// header of a file of 1,000 or 8,000 samples (20 classes of 1 cm each)
// written into the file in place, in one write transaction. Each round
// writes other coefficients than the last (0.01 and 0.02 in turn), so that
// every round changes every row. What it costs grows with the samples in
// proportion: items per second stay about the same from the small file to
// the large one.
static void BM_SampleWeightsUpdate(benchmark::State& state)
{
    const auto samples = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("weights.lfq"));
    const LFQData data = MakeToolBenchData(samples, 20, 10, 0);
    QString error;
    if (!WriteToolDestination(file, data, ComputedFrom::NoFile(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    std::optional<SampleWeights> weights[2] = {ComputeSampleWeights(data, 0.01, 3.0, &error),
                                              ComputeSampleWeights(data, 0.02, 3.0, &error)};
    if (!weights[0] || !weights[1]) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    std::size_t round = 0;
    for (auto _ : state) {
        if (!UpdateSampleWeights(file, *weights[round++ % 2], FileStamp(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * samples);
}
BENCHMARK(BM_SampleWeightsUpdate)->Arg(1000)->Arg(8000)->UseRealTime()->Unit(benchmark::kMillisecond);
