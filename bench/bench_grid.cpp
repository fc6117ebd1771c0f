// Writing a large grouped length-frequency file from a frequency grid, and
// opening it in the grouped editor.
#include "common/AnalysisWindowFrame.h"
#include "common/LFQGrid.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/LengthClasses.h"
#include "editors/lf/frmLFQ.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int kSamples = 500;
constexpr int kClasses = 300;

// 500 samples by 300 classes, a third of the cells empty, dates in row 0.
void fillLargeGrid(SpreadGridModel& grid)
{
    grid.BeginUpdate();
    grid.SetMaxCols(kSamples);
    grid.SetMaxRows(kClasses);
    for (int s = 1; s <= kSamples; ++s) {
        grid.SetText(s, 0, FormatDate(1950 + (s - 1) / 12, (s - 1) % 12 + 1, 15));
        for (int c = 1; c <= kClasses; ++c) {
            const int f = (s * 7 + c * 13) % 30;
            if (f % 3 != 0)
                grid.SetNumber(s, c, f);
        }
    }
    grid.EndUpdate();
}

LFQHeader benchHeader()
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Bench");
    h.Unit = QStringLiteral("cm");
    h.MeasurementType = QStringLiteral("Total length (TL)");
    h.SmallestML = 5;
    h.ClassInterval = 1;
    return h;
}
} // namespace

static void BM_WriteLFQ(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.LFQ"));
    CopyTemplate(QStringLiteral("LFQ"), path);
    SpreadGrid grid;
    fillLargeGrid(grid);
    const LFQHeader header = benchHeader();
    for (auto _ : state) {
        QString error;
        if (!WriteLFQFromImport(grid, path, header, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kClasses);
}
BENCHMARK(BM_WriteLFQ)->Unit(benchmark::kMillisecond);

// The grouped editor's File > Open of the file the import wrote.
static void BM_OpenImportedLFQInEditor(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.LFQ"));
    CopyTemplate(QStringLiteral("LFQ"), path);
    {
        SpreadGrid grid;
        fillLargeGrid(grid);
        WriteLFQFromImport(grid, path, benchHeader());
    }
    ScopedScriptedResponder responder;
    frmLFQ w;
    for (auto _ : state) {
        w.SetCaption(path);
        if (!w.OpenFile()) {
            state.SkipWithError("open failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kClasses);
}
BENCHMARK(BM_OpenImportedLFQInEditor)->Unit(benchmark::kMillisecond);

// The sample list every catch-based window fills when it opens a file: one
// row per sample date, all selected. Argument: samples.
static void BM_FillSampleList(benchmark::State& state)
{
    std::vector<QString> dates;
    for (int s = 0; s < state.range(0); ++s)
        dates.push_back(QStringLiteral("%1/%2/%3").arg(15).arg(s % 12 + 1).arg(1950 + s / 12 % 60));
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.resize(200, 300);
    list.show();
    for (auto _ : state) {
        FillSampleList(list, dates);
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_FillSampleList)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);
