// How long the windows hold the user-interface thread (UiThreadHold.h) on
// the largest files their readers take: the Fabens window opening a file of
// 200,000 growth increments (the Gulland and Holt estimate and Fabens' fit
// run on a worker, the two graphs drawn by workers), the grouped editor's
// File > Save of 250,000 frequencies (in a thousand samples and in one),
// and ELEFAN I taking a file of 1,000,000 records (10,000 samples of 100
// classes and 50,000 of 20). The shown windows as a user has them.
// Counters: hold_ms, the longest the thread went without answering, and
// done_ms, until all was done (the time of a run is that too).
#include "GrowthIncrementBenchFile.h"
#include "UiThreadHold.h"
#include "WideGroupedFile.h"

#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/growth_tagging/frmFaben.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/FileTemplates.h"
#include "editors/lf/frmLFQ.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The grouped file of samples x classes, built once per run of the program.
QString wideFile(int samples, int classes)
{
    const QString path = folder().path() + QStringLiteral("/hold%1x%2.LFQ").arg(samples).arg(classes);
    if (!QFile::exists(path)) {
        CopyTemplate(QStringLiteral("LFQ"), path);
        FillWideGroupedFile(path, samples, classes);
    }
    return path;
}

void report(benchmark::State& state, const UiThreadHold& hold)
{
    state.SetIterationTime(hold.doneMs * 1e-3);
    state.counters["hold_ms"] = benchmark::Counter(hold.longestMs, benchmark::Counter::kAvgIterations);
    state.counters["done_ms"] = benchmark::Counter(hold.doneMs, benchmark::Counter::kAvgIterations);
}

void threeRuns(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
}
} // namespace

// The Fabens window opened on the active file, from its creation to its
// graphs shown.
static void BM_HoldOpenFabens_LargeFile(benchmark::State& state)
{
    const QString file = GrowthIncrementFile(static_cast<int>(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    ScopedScriptedResponder messages;
    SetActiveFilePath(file);
    for (auto _ : state) {
        QWidget host;
        host.resize(900, 700);
        host.show();
        frmFaben* window = nullptr;
        const UiThreadHold hold = MeasureUiThreadHold(host, [&] {
            window = new frmFaben(&host);
            window->resize(880, 680);
            window->show();
        });
        report(state, hold);
        if (!window->loaded())
            state.SkipWithError("the file was not taken");
    }
}
BENCHMARK(BM_HoldOpenFabens_LargeFile)->Arg(200000)->Apply(threeRuns);

// The grouped editor's File > Save of the file it has open.
static void BM_HoldSaveLFQEditor_LargeFile(benchmark::State& state)
{
    const QString path = folder().path() + QStringLiteral("/held.LFQ");
    QFile::remove(path);
    QFile::copy(wideFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), path);
    ScopedScriptedResponder messages;
    frmLFQ w;
    w.resize(900, 700);
    w.show();
    w.SetCaption(path);
    if (!w.OpenFile()) {
        state.SkipWithError("the file is not opened");
        return;
    }
    for (auto _ : state) {
        bool saved = false;
        report(state, MeasureUiThreadHold(w, [&] { saved = w.SaveFile(); }));
        if (!saved)
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_HoldSaveLFQEditor_LargeFile)->Args({1000, 250})->Args({1, 250000})->Apply(threeRuns);

// ELEFAN I taking a file: the read, the checks and the sample lists.
static void BM_HoldOpenELEFAN1_LargeFile(benchmark::State& state)
{
    const QString path = wideFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ScopedScriptedResponder messages;
    for (auto _ : state) {
        frmELEFAN1 w;
        w.resize(900, 700);
        w.show();
        report(state, MeasureUiThreadHold(w, [&] { w.Initialize(path); }));
    }
}
BENCHMARK(BM_HoldOpenELEFAN1_LargeFile)->Args({10000, 100})->Args({50000, 20})->Apply(threeRuns);
