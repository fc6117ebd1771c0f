// The stamp a window keeps of the file it read (StampForRead: taken once the
// read's open has settled the file, before the read), which tells later
// whether the file still holds what was read, of a grouped file of about
// 1.4 MB and of about 45 MB (..._LargeFile), in the rollback mode (second
// argument 0) and in write-ahead-log mode (1). It should cost about the
// same in either mode: the file's pages and, of a file in write-ahead-log
// mode, its log, read through once, its rows not read.
#include "GroupedBenchFiles.h"

#include "storage/Database.h"
#include "storage/FileStamp.h"
#include "storage/ReadStamp.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
void stampOfARead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = largeFile(dir.path(), static_cast<int>(state.range(0)));
    if (state.range(1) == 1)
        Database(file).scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    FileStamp stamp;
    for (auto _ : state)
        stamp = StampForRead(file);
    if (!stamp.isCurrent())
        state.SkipWithError("the stamp does not hold the file it was taken of");
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}
} // namespace

static void BM_StampOfARead(benchmark::State& state) { stampOfARead(state); }
static void BM_StampOfARead_LargeFile(benchmark::State& state) { stampOfARead(state); }
BENCHMARK(BM_StampOfARead)->ArgNames({"records", "log"})->Args({95000, 0})->Args({95000, 1})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StampOfARead_LargeFile)
    ->ArgNames({"records", "log"})
    ->Args({2900000, 0})
    ->Args({2900000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
