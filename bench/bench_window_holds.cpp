// How long the windows hold the user-interface thread (UiThreadHold.h) on
// the largest files their readers take: the Fabens window opening a file of
// 200,000 growth increments (the Gulland and Holt estimate and Fabens' fit
// run on a worker, the two graphs drawn by workers) and the Appeldoorn
// window opening the same file, the grouped editor's
// File > Save of 250,000 frequencies (in a thousand samples and in one),
// ELEFAN I taking a file of 1,000,000 records (10,000 samples of 100
// classes and 50,000 of 20), and the length-at-age window opening a file of
// as many observations as its reader takes and fitting it. The shown windows
// as a user has them.
// Counters: hold_ms, the longest the thread went without answering, and
// done_ms, until all was done (the time of a run is that too).
#include "GrowthIncrementBenchFile.h"
#include "UiThreadHold.h"
#include "WideGroupedFile.h"

#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/growth_tagging/frmAppledoorn.h"
#include "analyses/growth_tagging/frmFaben.h"
#include "analyses/growth_tagging/frmLAAAnalysis.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/LAAReader.h"
#include "datafiles/LAAWriter.h"
#include "editors/lf/frmLFQ.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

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

// A length-at-age file of n observations on a von Bertalanffy curve (Loo 80,
// K 0.35) with a small deterministic scatter, ages 1 to 10 stored out of
// length order; built once per size.
QString lengthAtAgeFile(int n)
{
    const QString path = folder().path() + QStringLiteral("/hold%1.laa").arg(n);
    if (!QFile::exists(path)) {
        LAAFileContents contents;
        contents.Speciesname = QStringLiteral("Bench");
        contents.Unit_Of_Length_Measurement = QStringLiteral("cm");
        contents.Unit_Of_Age_Measurement = QStringLiteral("years");
        contents.records.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double age = 10 - (i % 10);
            contents.records.push_back({age, 80 * (1 - std::exp(-0.35 * age)) * (1 + 0.03 * std::sin(i * 1.7)), 1});
        }
        if (!WriteLAAFile(path, contents, ComputedFrom::NoFile()))
            return {};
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

// A window W opened on the active file, from its creation inside a shown
// host to all it started done; took tells whether it took the file.
template <class W> void holdOpening(benchmark::State& state, const QString& file, const std::function<bool(W&)>& took)
{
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
        W* window = nullptr;
        report(state, MeasureUiThreadHold(host, [&] {
                   window = new W(&host);
                   window->resize(880, 680);
                   window->show();
               }));
        if (!took(*window))
            state.SkipWithError("the file was not taken");
    }
}
} // namespace

// The Fabens window opened on the active file, from its creation to its
// graphs shown.
static void BM_HoldOpenFabens_LargeFile(benchmark::State& state)
{
    holdOpening<frmFaben>(state, GrowthIncrementFile(static_cast<int>(state.range(0))),
                          [](frmFaben& w) { return w.loaded(); });
}
BENCHMARK(BM_HoldOpenFabens_LargeFile)->Arg(200000)->Apply(threeRuns);

// The Appeldoorn window opened on the active file of as many growth
// increments: the read and the default bounds.
static void BM_HoldOpenAppeldoorn_LargeFile(benchmark::State& state)
{
    holdOpening<frmAppledoorn>(state, GrowthIncrementFile(static_cast<int>(state.range(0))),
                               [](frmAppledoorn& w) { return w.cmdAppledoorn[3]->isEnabled(); });
}
BENCHMARK(BM_HoldOpenAppeldoorn_LargeFile)->Arg(200000)->Apply(threeRuns);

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

// The length-at-age window opened on the active file (read, sort, defaults),
// then its Start Iteration (the fit on a worker, its results and the graph
// of every observation applied here).
static void BM_HoldOpenLAA_LargeFile(benchmark::State& state)
{
    holdOpening<frmLAAAnalysis>(state, lengthAtAgeFile(static_cast<int>(state.range(0))),
                                [](frmLAAAnalysis& w) { return w.cmdLAA[1]->isEnabled(); });
}
BENCHMARK(BM_HoldOpenLAA_LargeFile)->Arg(32767)->Arg(static_cast<int>(kMaxLAAObservations))->Apply(threeRuns);

static void BM_HoldFitLAA_LargeFile(benchmark::State& state)
{
    const QString file = lengthAtAgeFile(static_cast<int>(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    ScopedScriptedResponder messages;
    SetActiveFilePath(file);
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto* window = new frmLAAAnalysis(&host);
    window->resize(880, 680);
    window->show();
    for (auto _ : state) {
        report(state, MeasureUiThreadHold(host, [&] { window->cmdLAA[1]->click(); }));
        if (!window->cmdLAA[2]->isEnabled())
            state.SkipWithError("the fit gave nothing to print");
    }
}
BENCHMARK(BM_HoldFitLAA_LargeFile)->Arg(32767)->Arg(static_cast<int>(kMaxLAAObservations))->Apply(threeRuns);
