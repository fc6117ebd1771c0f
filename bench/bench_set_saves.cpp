// A save of two files as one set (as the gillnet selection's probability
// files and the simulation's catches and population are saved) over two
// existing files of 200,000 records, each saved with 10 records, beside the
// save of one such file alone, in the rollback mode and in write-ahead-log
// mode: a set should cost about what its files' saves cost one by one, in
// time and in bytes read and written, whatever the files weighed.
#include "GroupedBenchFiles.h"
#include "SystemCounts.h"

#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
// A grouped file of 10 records, as a save builds it.
TemplateFileWriter tenRecords()
{
    return WriterInOneTransaction([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Saved', '', 'cm', 'TL', 5, 1, '')"));
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < 10) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1, 5 + i, i FROM r"));
    });
}
} // namespace

static void BM_SaveOverExistingFiles(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const bool logMode = state.range(1) != 0;
    QTemporaryDir dir;
    // The file of 200,000 records every target is copied from before each save.
    const QString large = largeFile(dir.path(), 200000, QStringLiteral("large.LFQ"));
    if (logMode) {
        Database db(large);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    std::vector<QString> targets;
    for (int k = 0; k < files; ++k)
        targets.push_back(QDir(dir.path()).filePath(QStringLiteral("target%1.LFQ").arg(k)));
    CountedIo counted(state);
    for (auto _ : state) {
        state.PauseTiming();
        counted.pause();
        std::vector<TemplateFilePart> parts;
        for (const QString& target : targets) {
            QFile::remove(target);
            if (!QFile::copy(large, target)) {
                state.SkipWithError("the target could not be made");
                return;
            }
            RecordReplaceConsent(target);
            parts.emplace_back(target, QStringLiteral("LFQ"), tenRecords());
        }
        counted.resume();
        state.ResumeTiming();
        QString error;
        if (!SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveOverExistingFiles)
    ->ArgNames({"files", "log"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
