// Relative yield per recruit: the surface grids of the knife-edge and
// selection-ogive windows on grids far finer than the windows use, the
// drawing of a large surface with every contour projection, and the
// selection-ogive window loading a probabilities file far longer than any
// selection experiment gives.
#include "analyses/ypr/YRCurvesWindow.h"
#include "analyses/ypr/YRReferencePoints.h"
#include "analyses/ypr/YRSurfaces.h"
#include "analyses/ypr/frmYRSelection.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "datafiles/PRBWriter.h"
#include "graphics/Surface3D.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <memory>

static void BM_KnifeEdgeSurface(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const YRSurfaceGrid yield = KnifeEdgeSurface(1.0f, n, SurfaceQuantity::Yield);
        const YRSurfaceGrid biomass = KnifeEdgeSurface(1.0f, n, SurfaceQuantity::Biomass);
        benchmark::DoNotOptimize(yield.values.data());
        benchmark::DoNotOptimize(biomass.values.data());
    }
}
BENCHMARK(BM_KnifeEdgeSurface)->Arg(1000)->Unit(benchmark::kMillisecond);

// Classes of 0.2 from 5 with the logistic ogive of L50 = 30 and L75 = 35.
static SelectionData BenchOgive(int classes)
{
    SelectionData data;
    data.firstLength = 5.0f;
    data.classWidth = 0.2f;
    data.rowCount = classes;
    data.l50 = 30.0f;
    data.l75 = 35.0f;
    return data;
}

static void BM_SelectionOgiveSurface(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const SelectionData data = BenchOgive(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        const YRSurfaceGrid grid = SelectionSurface(1.0f, 110.0f, data, n, SurfaceQuantity::Yield);
        benchmark::DoNotOptimize(grid.values.data());
    }
}
// 20 by 20 is the grid the selection-ogive surface window computes; 200,000
// classes, a file far longer than any selection experiment gives.
BENCHMARK(BM_SelectionOgiveSurface)->Args({100, 500})->Args({20, 500})->Args({20, 200000})->Args({20, 1000000})->Unit(benchmark::kMillisecond);

// The same classes with the Loo the window proposes for them, 1.05 times the
// last length: every class lies below Loo and is fished, none is passed over.
static void BM_SelectionOgiveSurfaceLooPastLastClass(benchmark::State& state)
{
    const SelectionData data = BenchOgive(static_cast<int>(state.range(0)));
    const auto loo = static_cast<float>(1.05 * (5.0 + 0.2 * (data.rowCount - 1)));
    for (auto _ : state) {
        const YRSurfaceGrid grid = SelectionSurface(1.0f, loo, data, 20, SurfaceQuantity::Yield);
        benchmark::DoNotOptimize(grid.values.data());
    }
}
BENCHMARK(BM_SelectionOgiveSurfaceLooPastLastClass)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One Y'/R of the selection ogive over the same classes: the curves window
// makes some 250 of them for one drawing.
static void BM_SelectionOgiveCall(benchmark::State& state)
{
    const SelectionData data = BenchOgive(static_cast<int>(state.range(0)));
    const auto loo = static_cast<float>(1.05 * (5.0 + 0.2 * (data.rowCount - 1)));
    for (auto _ : state) {
        float ratio = 0.3f, e = 0.5f;
        benchmark::DoNotOptimize(RelativeYRSelection(1.0f, ratio, loo, e, data));
    }
}
BENCHMARK(BM_SelectionOgiveCall)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_Surface3DRender(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> xs, ys, values;
    for (int i = 0; i < n; ++i) {
        xs.push_back((i + 1.0) / n);
        ys.push_back(static_cast<double>(i) / n);
    }
    for (double x : xs)
        for (double y : ys)
            values.push_back(std::sin(3 * x) * std::cos(2 * y) + x * y);
    Surface3D chart;
    chart.setGrid(xs, ys, values);
    chart.setAxisTitles(QStringLiteral("Exploitation ratio (E)"), QStringLiteral("Lc/Loo"),
                        QStringLiteral("Yield/recruit"));
    chart.setIsopleth(false);
    chart.setFloorContours(true, true);
    chart.setCeilingContours(true, true);
    for (auto _ : state) {
        const QImage image = chart.renderImage(QSize(1600, 1200), Qt::white, Qt::black);
        benchmark::DoNotOptimize(image.constBits());
    }
}
// 20 by 20 is the largest grid a surface window draws.
BENCHMARK(BM_Surface3DRender)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond);

// A probabilities file of n classes of the width (0.5 unless given) from
// 10, with a logistic ogive around class n / 2; written once per size and width.
static QString SelectionFile(int n, double width = 0.5)
{
    static QTemporaryDir folder;
    static std::map<std::pair<int, double>, QString> written;
    if (const auto it = written.find({n, width}); it != written.end())
        return it->second;
    PRBFileContents contents;
    contents.Speciesname = QStringLiteral("Bench");
    contents.Unit_Of_Measurement = QStringLiteral("cm");
    for (int i = 0; i < n; ++i)
        contents.records.push_back(
            {10.0 + width * i, static_cast<float>(1.0 / (1.0 + std::exp(-10.0 * (i - n / 2.0) / n)))});
    const QString path = folder.filePath(QStringLiteral("ogive%1-%2.prb").arg(n).arg(width));
    if (!WritePRBFile(path, contents, ComputedFrom::NoFile()))
        return {};
    return written[{n, width}] = path;
}

// The file of the run's number of classes; empty, with the run skipped, when it could not be written.
static QString SelectionFileOrSkip(benchmark::State& state, double width = 0.5)
{
    const QString file = SelectionFile(static_cast<int>(state.range(0)), width);
    if (file.isEmpty())
        state.SkipWithError("the file could not be written");
    return file;
}

// "Load Selection File" of the selection-ogive surface window, shown, until
// the window has taken the file: the read, the grid's fill and the retention
// lengths, wherever they run (a large file loads on a worker). No surface is
// drawn: the default Loo of these lengths (1.05 times the last) lies beyond
// the Loo the window accepts. What a surface over so many classes costs is
// BM_SelectionOgiveSurface's.
static void BM_LoadSelectionFile(benchmark::State& state)
{
    const QString file = SelectionFileOrSkip(state);
    if (file.isEmpty())
        return;
    ScopedScriptedFileDialog files;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<frmYRSelection>();
        w->show();
        files->queuePath(file);
        state.ResumeTiming();
        w->cmdSelection->click();
        w->WaitForLoad();
        state.PauseTiming();
        if (w->spdYR->MaxRows() != state.range(0)) {
            state.SkipWithError("the grid did not take the file's classes");
            break;
        }
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSelectionFile)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest stretch, in nanoseconds, for which the user-interface thread
// answers no event from start() (clock starts there) until wait() returns:
// the start, and every pass of its event loop meanwhile (a timer at 0 ms
// marks each pass).
static qint64 LongestHold(QElapsedTimer& clock, const std::function<void()>& start, const std::function<void()>& wait)
{
    clock.start();
    start();
    qint64 longest = clock.nsecsElapsed();
    qint64 last = longest;
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    pass.start();
    wait();
    pass.stop();
    return std::max(longest, clock.nsecsElapsed() - last);
}

// The same load, timed as the longest stretch for which the user-interface
// thread answers no event: the click, and every pass of its event loop
// until the window has taken the file (a timer at 0 ms marks each pass).
static void BM_LoadSelectionFileLongestHold(benchmark::State& state)
{
    const QString file = SelectionFileOrSkip(state);
    if (file.isEmpty())
        return;
    ScopedScriptedFileDialog files;
    for (auto _ : state) {
        auto w = std::make_unique<frmYRSelection>();
        w->show();
        files->queuePath(file);
        QElapsedTimer clock;
        const qint64 longest = LongestHold(
            clock, [&] { w->cmdSelection->click(); }, [&] { w->WaitForLoad(); });
        state.SetIterationTime(static_cast<double>(longest) * 1e-9);
        state.counters["whole_load_ms"] = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        if (w->spdYR->MaxRows() != state.range(0))
            state.SkipWithError("the grid did not take the file's classes");
    }
}
BENCHMARK(BM_LoadSelectionFileLongestHold)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// What one drawing of the selection-ogive curves window computes over a
// selection ogive of n classes (M/K 1, Loo 110, L50/Loo 0.3): the curve
// points, the table of the searches, E-max, E-10 and the values at them,
// some 200 sums over every class. The window held its user-interface thread
// for all of it until it ran on a worker from 5,000 classes on.
static void BM_SelectionCurvesDrawing(benchmark::State& state)
{
    const SelectionData data = BenchOgive(static_cast<int>(state.range(0)));
    const float mk = 1.0f, loo = 110.0f, ratio = 0.3f;
    const auto yield = [&](float e) {
        float l = ratio;
        return RelativeYRSelection(mk, l, loo, e, data);
    };
    const auto biomass = [&](float e) {
        float l = ratio;
        return static_cast<double>(RelativeBRSelection(mk, l, loo, e, data));
    };
    for (auto _ : state) {
        double sum = 0;
        for (float e = 0.0f; e <= 1.04f; e += 0.1f)
            sum += yield(e) + biomass(e);
        YRTable t;
        FillYRTable(t, yield, biomass);
        const float emax = ComputeEmaxSelection(t, mk, loo, ratio, data);
        const float e10 = ComputeE10Selection(t, emax, mk, loo, ratio, data);
        sum += yield(e10) + yield(emax) + biomass(ComputeE50(t));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SelectionCurvesDrawing)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
static void BM_SelectionCurvesDrawingLargeFile(benchmark::State& state) { BM_SelectionCurvesDrawing(state); }
BENCHMARK(BM_SelectionCurvesDrawingLargeFile)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The selection-ogive curves window opened from the surface window over a
// file of a million classes of 0.01 cm from 10 cm (its logistic ogive about
// 5,010 cm; the default Loo, 1.05 times the last length): the longest
// stretch for which the user-interface thread answers no event from the
// click on "2D Analysis" until the curves are drawn (counter: the whole
// drawing in milliseconds).
static void BM_SelectionCurvesWindowLongestHoldLargeFile(benchmark::State& state)
{
    const QString file = SelectionFileOrSkip(state, 0.01);
    if (file.isEmpty())
        return;
    ScopedScriptedFileDialog files;
    for (auto _ : state) {
        auto w = std::make_unique<frmYRSelection>();
        w->show();
        files->queuePath(file);
        w->cmdSelection->click();
        w->WaitForLoad();
        w->WaitForSurface();
        QElapsedTimer clock;
        YRCurvesWindow* curves = nullptr;
        const qint64 longest = LongestHold(
            clock, [&] { w->cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->click(); },
            [&] {
                curves = qobject_cast<YRCurvesWindow*>(w->curvesWindow());
                while (curves && curves->drawCount() == 0 && clock.elapsed() < 600000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            });
        state.SetIterationTime(static_cast<double>(longest) * 1e-9);
        state.counters["whole_drawing_ms"] = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        if (!curves || curves->drawCount() == 0)
            state.SkipWithError("the curves were not drawn");
    }
}
BENCHMARK(BM_SelectionCurvesWindowLongestHoldLargeFile)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
