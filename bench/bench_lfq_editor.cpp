// Saving the grouped length-frequency editor: all checks, the date sort and
// the whole file written beside the old one and swapped in.
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/FileTemplates.h"
#include "editors/lf/frmLFQ.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_SaveLFQEditor(benchmark::State& state)
{
    constexpr int kSamples = 300;
    constexpr int kClasses = 300;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.LFQ"));
    if (!CopyTemplate(QStringLiteral("LFQ"), file)) {
        state.SkipWithError("no template");
        return;
    }
    ScopedScriptedResponder responder;
    frmLFQ w;
    w.SetCaption(file);
    w.txtLFQ[0]->setText(QStringLiteral("Bench"));
    w.txtLFQ[2]->setText(QStringLiteral("5"));
    w.txtLFQ[3]->setText(QStringLiteral("1"));
    SpreadGridModel& m = *w.grdData()->model();
    m.BeginUpdate();
    m.SetMaxRows(kClasses);
    m.SetMaxCols(kSamples);
    // Monthly samples over 25 years, entered newest first so that the save sorts them.
    for (int s = 1; s <= kSamples; ++s) {
        const int k = kSamples - s;
        m.SetText(s, 0, QStringLiteral("15/%1/%2").arg(k % 12 + 1).arg(1950 + k / 12));
        for (int c = 1; c <= kClasses; ++c)
            m.SetNumber(s, c, static_cast<double>((s * 7 + c * 13) % 50 + 1));
    }
    m.EndUpdate();
    for (auto _ : state) {
        if (!w.SaveFile()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples * kClasses);
}
BENCHMARK(BM_SaveLFQEditor)->Unit(benchmark::kMillisecond);
