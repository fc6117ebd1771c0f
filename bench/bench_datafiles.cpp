// Reading large grouped length-frequency and catch-at-age files into the
// shared data model, and checking whether a large file is unchanged.
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/SampleSubheaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/FileStamp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {
// samples x classes frequency records, written sample by sample.
QString writeLargeLfq(const QString& folder, int samples, int classes)
{
    const QString path = folder + QStringLiteral("/large.LFQ");
    CopyTemplate(QStringLiteral("LFQ"), path);
    Database db(path);
    Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Bench', '', 'cm', 'TL', 5, 1, '')"));
    Statement sample = db.prepare(QStringLiteral(
        "INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\") "
        "VALUES (?1, 15, ?2, ?3)"));
    Statement measure = db.prepare(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)"));
    for (int s = 1; s <= samples; ++s) {
        sample.bind(1, s).bind(2, (s - 1) % 12 + 1).bind(3, 1950 + (s - 1) / 12);
        sample.run();
        sample.reset();
        for (int c = 1; c <= classes; ++c) {
            measure.bind(1, s).bind(2, 5.0 + (c - 1)).bind(3, static_cast<double>((s * 7 + c * 13) % 50));
            measure.run();
            measure.reset();
        }
    }
    t.commit();
    return path;
}

void readLfq(benchmark::State& state, int samples, int classes)
{
    QTemporaryDir dir;
    const QString path = writeLargeLfq(dir.path(), samples, classes);
    for (auto _ : state) {
        ReadLFQ(path);
        if (ReadError)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(LFFrequencies.data());
    }
    state.SetItemsProcessed(state.iterations() * samples * classes);
}
// rows catch-at-age records over 60 ages, stored youngest first and many to
// an age, so that the oldest-first sort has all its work to do.
QString writeLargeCaa(const QString& folder, int rows)
{
    const QString path = folder + QStringLiteral("/large.CAA");
    CopyTemplate(QStringLiteral("CAA"), path);
    Database db(path);
    db.execute(QStringLiteral("INSERT INTO \"CAA\" VALUES ('Bench', '', NULL, 'kg', 'year', '')"));
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO \"CAA_Measures\" SELECT (i * 60) / ?, i % 1000, 0.5 FROM n"),
               {rows, rows + 1});
    return path;
}
} // namespace

// 500 samples by 300 classes: 150,000 frequency records.
static void BM_ReadLFQ(benchmark::State& state) { readLfq(state, 500, 300); }
BENCHMARK(BM_ReadLFQ)->Unit(benchmark::kMillisecond);

// 500 samples by 500 classes: 250,000 frequency records.
static void BM_ReadLFQLarge(benchmark::State& state) { readLfq(state, 500, 500); }
BENCHMARK(BM_ReadLFQLarge)->Unit(benchmark::kMillisecond);

// 200,000 catch-at-age records.
static void BM_ReadCAALarge(benchmark::State& state)
{
    QTemporaryDir dir;
    const int rows = 200000;
    const QString path = writeLargeCaa(dir.path(), rows);
    for (auto _ : state) {
        ReadCAA(path);
        if (ReadError)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(CAATable.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ReadCAALarge)->Unit(benchmark::kMillisecond);

// Whether results computed from a 64 MB file are still current, the file
// being unchanged: what a result window asks at every show, activation,
// folder event and print.
static void BM_FileStampUnchanged64MB(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.LFQ"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 131) & 0xff);
        for (int mb = 0; mb < 64; ++mb)
            file.write(block);
    }
    // A file saved a while ago, as results usually come from: its times
    // have fallen behind the file system's clock tick.
    QThread::msleep(2100);
    const FileStamp stamp(path);
    for (auto _ : state) {
        const bool current = stamp.isCurrent();
        if (!current)
            state.SkipWithError("stamp not current");
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(BM_FileStampUnchanged64MB)->Unit(benchmark::kMicrosecond);

// The sample headers of a file of 50,000 samples of 2 classes, as the sample
// tools and the sample editor read them when they open it.
static void BM_ReadSubheadersManySamples(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeLargeLfq(dir.path(), 50000, 2);
    for (auto _ : state) {
        const std::vector<SampleSubheader> rows = ReadSubheaders(path);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_ReadSubheadersManySamples)->Unit(benchmark::kMillisecond);
