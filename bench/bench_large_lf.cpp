// Large grouped length-frequency files in the windows that open them: the
// grouped editor's open and save, ELEFAN I's opening of a file, the import
// of an old text file, and the memory of the editors' grid per cell.
// Arguments: samples, classes. A file a window refuses as too large counts
// opened = 0 (the time is then that of the refusal).
#include "analyses/growth_lf/frmELEFAN1.h"
#include "common/SpreadGrid.h"
#include "common/frmImport.h"
#include "datafiles/FileTemplates.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"

#include "WideGroupedFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The grouped file of the benchmark's samples x classes, built once per run
// of the program and kept for the benchmarks that follow.
QString groupedFile(const benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    const int classes = static_cast<int>(state.range(1));
    const QString path = folder().path() + QStringLiteral("/wide%1x%2.LFQ").arg(samples).arg(classes);
    if (!QFile::exists(path)) {
        CopyTemplate(QStringLiteral("LFQ"), path);
        FillWideGroupedFile(path, samples, classes);
    }
    return path;
}

// The grouped editor's File > Open of a file.
bool openInEditor(frmLFQ& w, const QString& path)
{
    w.SetCaption(path);
    return w.OpenFile();
}

// Each size timed in milliseconds, one iteration a run, three runs.
void timedRuns(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3); }

// The largest files the grouped editor opens (250,000 frequencies): in one
// sample and in a thousand.
void editorSizes(benchmark::internal::Benchmark* b)
{
    b->Args({1000, 250})->Args({1, 250000});
    timedRuns(b);
}

// Bytes the allocator has handed out, small blocks and mapped ones (large
// arrays are mapped pages, not counted among the small blocks).
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void setSize(benchmark::State& state)
{
    state.counters["samples"] = static_cast<double>(state.range(0));
    state.counters["classes"] = static_cast<double>(state.range(1));
}
} // namespace

// The editor's File > Open of the file, from the read to the grid shown.
static void BM_OpenLFQEditor_LargeFile(benchmark::State& state)
{
    const QString path = groupedFile(state);
    bool opened = false;
    for (auto _ : state) {
        frmLFQ w;
        opened = openInEditor(w, path);
        benchmark::DoNotOptimize(opened);
    }
    setSize(state);
    state.counters["opened"] = opened ? 1 : 0;
}
// Beyond the editor's limit (5,000,000 and 1,000,000 records): the refusal.
BENCHMARK(BM_OpenLFQEditor_LargeFile)
    ->Args({50000, 100})
    ->Args({1, 1000000})
    ->Args({1000, 1000})
    ->Apply(editorSizes);

// The editor's File > Save of the opened file, every check and the write.
static void BM_SaveLFQEditor_LargeFile(benchmark::State& state)
{
    const QString path = folder().path() + QStringLiteral("/saved.LFQ");
    QFile::remove(path);
    QFile::copy(groupedFile(state), path);
    frmLFQ w;
    if (!openInEditor(w, path)) {
        state.SkipWithError("the file is not opened");
        return;
    }
    for (auto _ : state) {
        if (!w.SaveFile()) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    setSize(state);
}
BENCHMARK(BM_SaveLFQEditor_LargeFile)->Apply(editorSizes);

// ELEFAN I taking a file: the read, the checks and the sample lists (a
// large file read on a worker, waited for; BM_HoldOpenELEFAN1_LargeFile
// gives what the user-interface thread spends of it).
static void BM_OpenELEFAN1_LargeFile(benchmark::State& state)
{
    const QString path = groupedFile(state);
    frmELEFAN1 w;
    for (auto _ : state) {
        w.Initialize(path);
        w.WaitForComputation();
    }
    setSize(state);
    state.counters["opened"] = w.HasData() ? 1 : 0;
}
BENCHMARK(BM_OpenELEFAN1_LargeFile)->Args({50000, 100})->Args({50000, 20})->Args({10000, 100})->Apply(timedRuns);

// Import of an old text file of samples x classes at the import's limit of
// 250,000 frequencies (500 x 500 of three- and four-digit frequencies), read
// into the grid and written.
static void BM_ImportOldLFText_LargeFile(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    const int classes = static_cast<int>(state.range(1));
    const QString source = folder().path() + QStringLiteral("/old%1x%2.txt").arg(samples).arg(classes);
    QByteArray text = QByteArrayLiteral("Bench,Lake 87,Centimetres\n") + QByteArray::number(samples) + "\n1 5 " +
                      QByteArray::number(4 + classes) + "\n";
    for (int s = 1; s <= samples; ++s) {
        text += QByteArray::number(classes) + " 5 " + QByteArray::number((s - 1) % 12 + 1) + " 15 " +
                QByteArray::number(1950 + (s - 1) / 12 % 40) + "\n";
        for (int c = 1; c <= classes; ++c) {
            text += QByteArray::number((s * 7 + c * 13) % 9000 + 100);
            text += c % 10 == 0 ? '\n' : ',';
        }
        text += '\n';
    }
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    const QString destination = folder().path() + QStringLiteral("/imported.lfq");
    frmImport w;
    for (auto _ : state) {
        QFile::remove(destination);
        w.ReadData(source, w.grdData);
        if (!DialogOK || !w.SaveData(w.grdData, destination)) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    setSize(state);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ImportOldLFText_LargeFile)->Args({500, 500})->Apply(timedRuns);

// Heap bytes per cell of an editor's grid filled as the grouped editor
// fills it (frequencies of two digits, number cells), by the allocator's
// own count before and after.
static void BM_GridBytesPerCell_LargeFile(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0));
    const int classes = static_cast<int>(state.range(1));
    double perCell = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto* m = new SpreadGridModel;
        m->BeginUpdate();
        m->SetMaxRows(classes);
        m->SetMaxCols(samples);
        m->SetCellType(1, 1, samples, classes, CellType::Number);
        m->SetDecimals(1, 1, samples, classes, 0);
        for (int s = 1; s <= samples; ++s)
            for (int c = 1; c <= classes; ++c)
                m->SetNumber(s, c, (s * 7 + c * 13) % 50 + 1);
        m->EndUpdate();
        perCell = static_cast<double>(heapInUse() - before) / (static_cast<double>(samples) * classes);
        delete m;
    }
    setSize(state);
    state.counters["bytes_per_cell"] = perCell;
}
BENCHMARK(BM_GridBytesPerCell_LargeFile)->Args({50000, 100})->Unit(benchmark::kMillisecond)->Iterations(1);
