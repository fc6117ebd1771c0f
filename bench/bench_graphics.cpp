// Redrawing the graphs of the component-separation windows: a histogram of a
// large sample with its axes, four fitted components and their sum, and the
// ln(Dn) plot with its points.
#include "common/SpreadGridModel.h"
#include "graphics/GraphDrawing.h"
#include "graphics/LFPlots.h"
#include "graphics/PictureArea.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
SampleLF LargeSample(int classes)
{
    SampleLF sample;
    sample.Unit = QStringLiteral("cm");
    sample.ClassInterval = 1.0f;
    sample.LowerLimit = 0.0f;
    sample.Frequencies.resize(0, classes - 1);
    for (int i = 0; i < classes; ++i)
        sample.Frequencies(i) = 1.0 + 500.0 * std::exp(-std::pow((i - classes / 3.0) / 20.0, 2.0));
    FillLFRecord(sample);
    return sample;
}

// The histogram of the sample with four fitted components and their sum.
void DrawHistogramWithComponents(PictureArea& picture, const SampleLF& sample)
{
    const int classes = sample.Frequencies.size();
    SpreadGridModel grid;
    grid.SetMaxCols(6);
    grid.SetMaxRows(4);
    for (int r = 1; r <= 4; ++r) {
        grid.SetNumber(2, r, classes * r / 5.0);
        grid.SetNumber(3, r, 10.0);
        grid.SetNumber(4, r, 1000.0);
    }
    const ClassLayout layout{0.5, 1.0, classes};
    GraphFrame frame;
    SetupFrequencyGraph(frame, sample);
    FitHistogramToComponents(grid, frame, sample, 21, layout);
    DrawHistogram(picture, frame, sample);
    PlotComponents(picture, grid, frame, 21, true, layout);
}
} // namespace

static void BM_DrawHistogramWithComponents(benchmark::State& state)
{
    const int classes = static_cast<int>(state.range(0));
    const SampleLF sample = LargeSample(classes);
    PictureArea picture;
    picture.resize(800, 600);
    for (auto _ : state) {
        DrawHistogramWithComponents(picture, sample);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}
BENCHMARK(BM_DrawHistogramWithComponents)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

static void BM_PlotLnDn(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    Array1<float> xs(1, points), ys(1, points);
    for (int i = 1; i <= points; ++i) {
        xs(i) = static_cast<float>(i);
        ys(i) = static_cast<float>(std::sin(i / 10.0));
    }
    PictureArea picture;
    picture.resize(800, 600);
    InitGraphDefaults();
    for (auto _ : state) {
        GraphFrame frame;
        Array1<float> mx, my;
        PlotLnDn(picture, xs, ys, frame, mx, my);
        benchmark::DoNotOptimize(mx.data());
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}
BENCHMARK(BM_PlotLnDn)->Arg(400)->Unit(benchmark::kMillisecond);

// A maximised or resized window: the histogram with its components drawn
// again at the picture's new size, alternately larger and back.
static void BM_RedrawAtNewSize(benchmark::State& state)
{
    const int classes = static_cast<int>(state.range(0));
    const SampleLF sample = LargeSample(classes);
    PictureArea picture;
    picture.resize(800, 600);
    DrawHistogramWithComponents(picture, sample);
    bool large = false;
    for (auto _ : state) {
        large = !large;
        picture.resize(large ? QSize(1600, 1000) : QSize(800, 600));
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}
BENCHMARK(BM_RedrawAtNewSize)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
