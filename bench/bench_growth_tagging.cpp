// Growth from tagging and length-at-age data on synthetic records: the Gulland
// and Holt estimate with its seasonal split (5,000 records), the split alone
// (32,767 and 1,000,000 records), what opening the Gulland and Holt and the
// Fabens windows computes on 32,767, 200,000 and 1,000,000 records, Munro's
// Loo search in millimetres (2,000 records, Loo 800, K 0.5; the number of
// trial values of Loo as a counter), what the Munro window computes at
// 32,767, 200,000 and 1,000,000 records, with a minimum of the coefficient
// of variation and without one (the window computations on one core and on
// as many as pay, in real time; the windows run them on a worker from 2,000
// records on), Fabens' iteration (10,000 records), Appeldoorn's fit (5,000
// seasonal increments) and the weighted length-at-age fit (2,000
// observations whose one-decimal weights expand to about 40,000 rows), and
// the Fabens window's two graphs drawn at 32,767, 200,000 and 1,000,000
// records and the Gulland and Holt window's two graphs at 200,000 and
// 1,000,000 (drawn whole, workers waited for), what handing those two
// graphs' drawing to workers costs the user-interface thread, printing the
// Gulland and Holt graph at 1,000,000 records, and the pointer moving over
// the Gulland and Holt graph.
#include "GrowthIncrementBenchFile.h"

#include "analyses/growth_tagging/Appeldoorn.h"
#include "analyses/growth_tagging/GrowthPlots.h"
#include "analyses/growth_tagging/GullandHolt.h"
#include "analyses/growth_tagging/LengthAtAgeFit.h"
#include "analyses/growth_tagging/MunroFabens.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/GINWriter.h"
#include "graphics/PictureArea.h"
#include "graphics/PrinterSurface.h"
#include "numerics/ParallelFor.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace {
// n records growing 0.02 length units a day whatever their length: Munro's
// coefficient of variation of K keeps falling, so the scan tries all 9,000
// trial values of Loo.
GinData ConstantRateRecords(int n)
{
    GinData d = MakeRecords(n, 100, 0.4, 0, 0, 400, 0);
    for (GinRecord& r : d.records)
        r.length2 = static_cast<float>(r.length1 + 0.02 * DaysAtLiberty(r));
    return d;
}

// The second argument of a benchmark: 1 runs on one core, 0 on as many as
// the work pays for.
class BenchWorkers {
public:
    explicit BenchWorkers(const benchmark::State& state)
    {
        ParallelRangeTestSeams().workers = static_cast<int>(state.range(1));
    }
    ~BenchWorkers() { ParallelRangeTestSeams().workers = 0; }
    BenchWorkers(const BenchWorkers&) = delete;
    BenchWorkers& operator=(const BenchWorkers&) = delete;
};

// 32,767 and 1,000,000 records, each on one core and on as many as pay, and
// 200,000 records on as many as pay, in real time.
void AtBothSizesOnOneCoreAndAll(benchmark::internal::Benchmark* b)
{
    for (const std::int64_t n : {32767, 1000000})
        b->Args({n, 1})->Args({n, 0});
    b->Args({200000, 0});
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
} // namespace

static void BM_GullandHoltPlot(benchmark::State& state)
{
    const GinData d = MakeRecords(5000, 100, 0.5, 0.5, 0.3, 60, 0.05);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeGullandHolt(d, 0).split.C);
}
BENCHMARK(BM_GullandHoltPlot)->Unit(benchmark::kMillisecond);

// The seasonal split of the residuals at the size of the largest file the
// reader takes (1,000,000 records) and at the editor's limit (32,767).
static void BM_ResidualSplit(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<int> days(n);
    std::vector<double> residuals(n);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        days[i] = static_cast<int>((x >> 8) % 365);
        residuals[i] = 0.3 * std::sin(2 * 3.14159265 * days[i] / 365.0) + ((x >> 4) % 1000) / 5000.0 - 0.1;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitResiduals(days, residuals).splitDay);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ResidualSplit)->Arg(32767)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What opening the Gulland and Holt window computes: the estimate with its
// residual split (the drawing aside).
static void BM_GullandWindowComputation(benchmark::State& state)
{
    const GinData d = MakeRecords(static_cast<int>(state.range(0)), 100, 0.4, 0, 0, 400, 0.02);
    const BenchWorkers workers(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeGullandHolt(d, 0).split.C);
}
BENCHMARK(BM_GullandWindowComputation)->Apply(AtBothSizesOnOneCoreAndAll);

// What opening the Fabens window computes on a file of 1,000,000 records:
// the Gulland and Holt estimate with its residual split, then Fabens' fit
// from it (the drawing aside).
static void BM_FabensWindowComputation(benchmark::State& state)
{
    const GinData d = MakeRecords(static_cast<int>(state.range(0)), 100, 0.4, 0, 0, 400, 0.02);
    const BenchWorkers workers(state);
    int passes = 0;
    for (auto _ : state) {
        const GullandResult g = ComputeGullandHolt(d, 0);
        const FabenResult f = ComputeFabens(d, 0, g);
        passes = f.passes;
        benchmark::DoNotOptimize(f.k);
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_FabensWindowComputation)->Apply(AtBothSizesOnOneCoreAndAll);

namespace {
// Munro's search on the records, with the number of trial values of Loo as a counter.
void RunMunroSearch(benchmark::State& state, const GinData& d)
{
    std::int64_t steps = 0;
    for (auto _ : state) {
        const MunroResult m = ComputeMunro(d, false, 0);
        steps = m.steps;
        benchmark::DoNotOptimize(m.loo);
    }
    state.counters["steps"] = static_cast<double>(steps);
}
} // namespace

static void BM_MunroSearch(benchmark::State& state) { RunMunroSearch(state, MakeRecords(2000, 800, 0.5, 0, 0, 60, 0.0)); }
BENCHMARK(BM_MunroSearch)->Unit(benchmark::kMillisecond);

// What opening the Munro window computes on scattered records at the editors'
// limit (32,767) and on the largest file the reader takes (1,000,000): the
// search for the Loo at which the records' K agree best (the number of trial
// values of Loo as a counter).
static void BM_MunroWindowComputation(benchmark::State& state)
{
    const BenchWorkers workers(state);
    RunMunroSearch(state, MakeRecords(static_cast<int>(state.range(0)), 100, 0.4, 0, 0, 400, 0.02));
}
BENCHMARK(BM_MunroWindowComputation)->Apply(AtBothSizesOnOneCoreAndAll);

// The same where the coefficient of variation has no minimum: every trial
// value of Loo up to 10 Lmax is computed before the window says so.
static void BM_MunroNoMinimum(benchmark::State& state)
{
    const BenchWorkers workers(state);
    RunMunroSearch(state, ConstantRateRecords(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_MunroNoMinimum)->Args({32767, 1})->Args({32767, 0})->UseRealTime()->Unit(benchmark::kMillisecond);

// The same at 200,000 and 1,000,000 records: most of a minute each on a busy
// machine, so the brief run of every benchmark leaves them out.
static void BM_MunroNoMinimumLargeFile(benchmark::State& state) { BM_MunroNoMinimum(state); }
BENCHMARK(BM_MunroNoMinimumLargeFile)
    ->Args({200000, 0})
    ->Args({1000000, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_FabensFit(benchmark::State& state)
{
    const GinData d = MakeRecords(10000, 100, 0.4, 0, 0, 400, 0.02);
    const GullandResult g = ComputeGullandHolt(d, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeFabens(d, 0, g.xMax, g.a, g.b, g.r).k);
}
BENCHMARK(BM_FabensFit)->Unit(benchmark::kMillisecond);

static void BM_AppeldoornFit(benchmark::State& state)
{
    const GinData d = MakeRecords(5000, 100, 0.5, 0.5, 0.3, 60, 0);
    const AppeldoornMatrix m = BuildAppeldoornMatrix(d);
    AppeldoornBounds b;
    b.minimum = {LargestRecaptureLength(d), 0.1f, 0, 0};
    b.start = {110, 0.8f, 0.3f, 0.5f};
    b.maximum = {200, 10, 1, 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(FitAppeldoorn(m, b, {}).estimates[0]);
}
BENCHMARK(BM_AppeldoornFit)->Unit(benchmark::kMillisecond);

static void BM_LAAWeightedFit(benchmark::State& state)
{
    LAAFile f;
    f.ageUnit = QStringLiteral("years");
    for (int i = 0; i < 2000; ++i) {
        const double t = 0.2 + 8.0 * i / 2000.0;
        const float w = static_cast<float>(1 + (i % 40)) / 10.0f; // 0.1 .. 4.0: about 41,000 rows after scaling
        f.rows.push_back({static_cast<float>(t), static_cast<float>(LAACurve(t, 80, 0.4f, 0.5f, 0.3f, -0.2f)), w});
    }
    SortLAAByLength(f.rows);
    ParameterBounds b = DefaultsLAA(f.rows);
    b.start[2] = 0.3f, b.maximum[2] = 1, b.start[3] = 0.5f, b.maximum[3] = 1;
    b.minimum[4] = -1, b.maximum[4] = 1;
    QString message;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const auto m = BuildLAAMatrix(f, true, message);
        rows = m ? m->n : 0;
        benchmark::DoNotOptimize(FitLAA(*m, b, {}).estimates[0]);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LAAWeightedFit)->Unit(benchmark::kMillisecond);

namespace {
// The records and results of the Fabens window on n records, as it holds them
// after computing.
struct FabensWindowResults {
    GinData data;
    GullandResult gulland;
    FabenResult fabens;
    explicit FabensWindowResults(int n, double scatter = 0.02)
        : data(MakeRecords(n, 100, 0.4, 0, 0, 400, scatter)), gulland(ComputeGullandHolt(data, 0)),
          fabens(ComputeFabens(data, 0, gulland))
    {
        // Every tenth record excluded, so both marker colours are drawn.
        for (std::size_t i = 0; i < data.records.size(); i += 10)
            data.records[i].included = false;
    }
};

// Both graphs drawn and their images read as the screen reads them (a
// function of its own, so that an instruction count can be taken of it).
[[gnu::noinline]] void DrawFabensWindowGraphs(const FabensWindowResults& w, PictureArea& gulland,
                                              PictureArea& relativeAge, GullandPoints& points)
{
    const FabenResult& f = w.fabens;
    DrawGullandPlot(gulland, w.data, w.gulland, f.startAccepted, points);
    DrawRelativeAgePlot(relativeAge, w.data, f.loo, f.k, [&](double a) { return f.loo * (1 - std::exp(-f.k * a)); });
    benchmark::DoNotOptimize(gulland.image().constBits());
    benchmark::DoNotOptimize(relativeAge.image().constBits());
}
} // namespace

// The Fabens window's two graphs drawn on pictures of a window's size: the
// Gulland and Holt graph (one marker per record) and the relative-age graph
// (three strokes per record), each image then read as the screen reads it.
// The second argument is the scatter of the growth increments in percent: at
// 2 the markers lie along a thin band, at 30 they form a cloud whose inner
// markers are hidden by later ones. Counters: the steps left out of the
// drawing because later steps paint over them, and the steps drawn.
static void BM_DrawFabensGraphs(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)) / 100.0);
    PictureArea gulland, relativeAge;
    gulland.resize(640, 420);
    relativeAge.resize(640, 420);
    GullandPoints points;
    for (auto _ : state)
        DrawFabensWindowGraphs(w, gulland, relativeAge, points);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.counters["left_out"] = benchmark::Counter(
        static_cast<double>(gulland.stepsLeftOut() + relativeAge.stepsLeftOut()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawFabensGraphs)
    ->Args({32767, 2})
    ->Args({200000, 2})
    ->Args({1000000, 2})
    ->Args({1000000, 30})
    ->Unit(benchmark::kMillisecond);

// The Gulland and Holt window's two graphs drawn on pictures of a window's
// size: the Gulland and Holt graph (one marker per record) and the residual
// plot (one marker per included record), each image then read as the screen
// reads it. The drawing follows the computation on the user-interface thread.
static void BM_DrawGullandGraphs(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)));
    PictureArea gulland, residuals;
    gulland.resize(640, 420);
    residuals.resize(640, 420);
    GullandPoints points;
    for (auto _ : state) {
        DrawGullandPlot(gulland, w.data, w.gulland, w.gulland.accepted, points);
        DrawResidualPlot(residuals, w.data, w.gulland);
        benchmark::DoNotOptimize(gulland.image().constBits());
        benchmark::DoNotOptimize(residuals.image().constBits());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DrawGullandGraphs)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What the user-interface thread spends on the Gulland and Holt window's two
// graphs before it answers the user again: the steps recorded and the shown
// pictures painted, which hands their drawing to workers (not waited for;
// the workers are waited for outside the timing). Counter: the share of the
// iterations in which a worker was still drawing when the thread was free.
namespace {
// Two pictures of a window's size, shown on the screen before the first
// drawing as in a window; each iteration draws both (timed) and paints them,
// then waits for their workers outside the timing. Counter: the share of the
// iterations in which a worker was still drawing when the thread was free.
template <class Draw>
void TimeHandOver(benchmark::State& state, Draw draw)
{
    PictureArea first, second;
    for (PictureArea* p : {&first, &second}) {
        p->resize(640, 420);
        p->show();
    }
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    int drawing = 0;
    for (auto _ : state) {
        draw(first, second);
        first.repaint();
        second.repaint();
        state.PauseTiming();
        drawing += first.isDrawing() && second.isDrawing() ? 1 : 0;
        benchmark::DoNotOptimize(first.image().constBits());
        benchmark::DoNotOptimize(second.image().constBits());
        state.ResumeTiming();
    }
    state.counters["worker_drawing"] = benchmark::Counter(drawing, benchmark::Counter::kAvgIterations);
}
} // namespace

static void BM_HandOverGullandGraphs(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)));
    GullandPoints points;
    TimeHandOver(state, [&](PictureArea& gulland, PictureArea& residuals) {
        DrawGullandPlot(gulland, w.data, w.gulland, w.gulland.accepted, points);
        DrawResidualPlot(residuals, w.data, w.gulland);
    });
}
BENCHMARK(BM_HandOverGullandGraphs)->Arg(200000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

// Printing the Gulland and Holt graph of a window that has shown it: the
// picture kept when the results were computed (its steps, taken before they
// were drawn) drawn for the page and put on a PDF page, as Print puts it on
// a printer's. The steps are not drawn on the printer again: the page gets
// the picture's image.
static void BM_PrintGullandGraph(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)));
    PictureArea gulland;
    gulland.resize(640, 420);
    GullandPoints points;
    DrawGullandPlot(gulland, w.data, w.gulland, w.gulland.accepted, points);
    const PictureArea::Snapshot kept = gulland.snapshot();
    benchmark::DoNotOptimize(gulland.image().constBits()); // shown on the screen
    QBuffer pdf;
    for (auto _ : state) {
        pdf.close();
        pdf.setData(QByteArray());
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter writer(&pdf);
        PrinterSurface page(writer);
        const QImage image = PictureArea::imageOf(kept);
        page.paintPicture(image, 1000.0f, 1000.0f, 9000.0f, 9000.0f * image.height() / image.width());
        benchmark::DoNotOptimize(page.finish());
    }
    state.counters["pdf_bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_PrintGullandGraph)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The pointer moving over the Gulland and Holt graph of the Fabens window:
// 64 positions, half of them on a record's marker (the read-out shows its
// growth rate and mean length) and half on empty space.
static void BM_PointerMoveOverGullandGraph(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)));
    PictureArea gulland;
    gulland.resize(640, 420);
    GullandPoints points;
    DrawGullandPlot(gulland, w.data, w.gulland, false, points);
    std::vector<std::pair<float, float>> moves;
    for (int i = 0; i < 32; ++i) {
        const int r = 1 + (i * 7919) % points.picker.count();
        moves.emplace_back(points.picker.x(r) + 0.5f, points.picker.y(r) - 0.3f);
        moves.emplace_back(2.0f + static_cast<float>(i) * 0.5f, 95.0f); // below the axis: no marker
    }
    float shown = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : moves) {
            const int i = points.picker.find(x, y);
            if (i > 0)
                shown += points.rates[static_cast<std::size_t>(i - 1)] + points.means[static_cast<std::size_t>(i - 1)];
        }
        benchmark::DoNotOptimize(shown);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(moves.size()));
}
BENCHMARK(BM_PointerMoveOverGullandGraph)->Arg(1000000)->Unit(benchmark::kMicrosecond);


// Opening a growth window's file, all on the user-interface thread: the read,
// the window's copy and its checks of months and lengths. 200,000 records is
// the most the reader takes; a file of 1,000,000 is refused as too large
// (counted to its end for the message), which is all it costs now.
static void BM_OpenGrowthIncrementFile(benchmark::State& state)
{
    const QString file = GrowthIncrementFile(static_cast<int>(state.range(0)));
    if (file.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    ScopedScriptedResponder messages;
    bool read = false;
    for (auto _ : state) {
        std::optional<GinData> d = LoadGrowthIncrements(file);
        benchmark::DoNotOptimize(d);
        read = d.has_value();
    }
    state.counters["read"] = read ? 1 : 0;
    if (read != (state.range(0) <= kMaxGINRecords))
        state.SkipWithError("the reader did not take or refuse the file as its bound says");
}
BENCHMARK(BM_OpenGrowthIncrementFile)->Arg(200000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

// What the user-interface thread spends on the Fabens window's two graphs
// before it answers the user again (the Gulland and Holt graph and the
// relative-age graph): the steps recorded and the shown pictures painted,
// which hands their drawing to workers, as BM_HandOverGullandGraphs does
// for the Gulland and Holt window's pair.
static void BM_HandOverFabensGraphs(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)));
    const FabenResult& f = w.fabens;
    GullandPoints points;
    TimeHandOver(state, [&](PictureArea& gulland, PictureArea& relativeAge) {
        DrawGullandPlot(gulland, w.data, w.gulland, f.startAccepted, points);
        DrawRelativeAgePlot(relativeAge, w.data, f.loo, f.k,
                            [&](double a) { return f.loo * (1 - std::exp(-f.k * a)); });
    });
}
BENCHMARK(BM_HandOverFabensGraphs)->Arg(200000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The Fabens window's relative-age graph taken to a maximised window's size
// after it was drawn at a window's size: past the steps a picture keeps, the
// steps are drawn again at the new size (on the drawing worker in the
// window; here to the end). What the user-interface thread spends on the
// resize itself is the counter resize_ms.
static void BM_ResizeFabensRelativeAgeGraph(benchmark::State& state)
{
    const FabensWindowResults w(static_cast<int>(state.range(0)));
    const FabenResult& f = w.fabens;
    PictureArea relativeAge;
    relativeAge.resize(640, 420);
    DrawRelativeAgePlot(relativeAge, w.data, f.loo, f.k, [&](double a) { return f.loo * (1 - std::exp(-f.k * a)); });
    benchmark::DoNotOptimize(relativeAge.image().constBits());
    bool large = false;
    double resizeMs = 0;
    for (auto _ : state) {
        large = !large;
        QElapsedTimer clock;
        clock.start();
        relativeAge.resize(large ? QSize(1900, 1000) : QSize(640, 420));
        relativeAge.repaint();
        resizeMs = std::max(resizeMs, static_cast<double>(clock.nsecsElapsed()) * 1e-6);
        benchmark::DoNotOptimize(relativeAge.image().constBits());
    }
    state.counters["resize_ms"] = resizeMs;
}
BENCHMARK(BM_ResizeFabensRelativeAgeGraph)->Arg(200000)->UseRealTime()->Unit(benchmark::kMillisecond);
