// The XY regression under each of its nine functions on a large file (read,
// transformed, fitted), and saving a probabilities-of-capture editor at the
// grid's row limit.
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/FileTemplates.h"
#include "editors/other/Regression.h"
#include "editors/other/frmPRB.h"
#include "storage/Database.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Two benchmarks time work at 32767 rows: reading an XY file and fitting one regression function
// to it, and saving a filled probabilities editor. Each builds its input once from a template in a
// temporary folder, outside the timed loop, so that only the read and fit, or the save, is
// measured. A step that fails marks the run as skipped with an error and returns before the items
// are counted.
constexpr int kPoints = 32767;
}

static void BM_RegressionFunctions(benchmark::State& state)
{
    const int function = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.xyf"));
    if (!CopyTemplate(QStringLiteral("XYF"), file)) {
        state.SkipWithError("no template");
        return;
    }
    {
        Database db(file);
        db.execute(QStringLiteral("INSERT INTO \"XYF\" VALUES ('Bench', 'X', 'Y', '')"));
        // One transaction holds all the inserts, and the enclosing scope ends the statement and
        // then the database before the timed loop reads the file by its path.
        db.execute(QStringLiteral("BEGIN"));
        Statement insert = db.prepare(QStringLiteral("INSERT INTO \"XYF_Measures\" VALUES (?, ?)"));
        for (int i = 1; i <= kPoints; ++i) {
            // Positive, below C = 1.25 times the largest Y, and small enough for Y^C.
            insert.bind(1, 1 + i * 0.001);
            // The remainder lays a sawtooth of 0 to 0.96 over a slow rise: i = 96 gives 2.9696 and
            // i = 97 drops back to 2.0097.
            insert.bind(2, 2 + (i % 97) * 0.01 + i * 0.0001);
            insert.run();
            insert.reset();
        }
        db.execute(QStringLiteral("COMMIT"));
    }
    const QString constant = function == 7 ? QStringLiteral("10") : QStringLiteral("2");
    for (auto _ : state) {
        XYPoints points;
        QString message;
        RegressionFit fit;
        // The fit returns true when it refuses, the opposite of the read, and is tried only after
        // a successful read.
        if (!ReadXYPoints(file, points, &message) || FitRegressionFunction(function, points, constant, fit)) {
            state.SkipWithError("the fit was refused");
            return;
        }
        benchmark::DoNotOptimize(fit.stats);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_RegressionFunctions)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

static void BM_SavePRBEditor(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.prb"));
    if (!CopyTemplate(QStringLiteral("PRB"), file)) {
        state.SkipWithError("no template");
        return;
    }
    ScopedScriptedResponder responder;
    frmPRB w;
    w.SetCaption(file);
    w.txtPRB[0]->setText(QStringLiteral("Bench"));
    w.txtPRB[1]->setText(QStringLiteral("Gear"));
    SpreadGridModel& m = *w.grdData()->model();
    m.BeginUpdate();
    m.SetMaxRows(kPoints);
    for (int r = 1; r <= kPoints; ++r) {
        m.SetText(1, r, QString::number(10 + 0.5 * r, 'f', 2));
        // The values climb from 0.00003 in row 1 to 1.00000 in the last row; a step of about
        // 0.00003 keeps neighbours distinct at five decimals.
        m.SetText(2, r, QString::number(static_cast<double>(r) / kPoints, 'f', 5));
    }
    m.EndUpdate();
    for (auto _ : state) {
        if (!w.SaveFile()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SavePRBEditor)->Unit(benchmark::kMillisecond);
