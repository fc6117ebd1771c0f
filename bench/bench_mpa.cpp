// Component separation: a NORMSEP fit of six components from the grid's start
// values to the grid's results, and replacing one date's groups in a large
// means-and-s.d. file.
#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/NormsepAnalysis.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "datafiles/MSDWriter.h"
#include "numerics/NormalDistribution.h"
#include "numerics/VectorState.h"
#include "numerics/NormalMixtureFit.h"
#include "storage/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

static void BM_NormsepSample(benchmark::State& state)
{
    // 1,000 classes of 0.1 cm from 10 cm; six components.
    const double means[6] = {20, 35, 50, 65, 80, 95}, sds[6] = {2, 3, 3.5, 4, 4.5, 5};
    const double numbers[6] = {4000, 3000, 2000, 1500, 1000, 600};
    SampleLF sample;
    sample.ClassInterval = 0.1f;
    sample.LowerLimit = 10;
    sample.Frequencies.resize(0, 999, 0.0);
    for (int i = 0; i < 1000; ++i) {
        const double lower = 10 + 0.1 * i;
        double e = 0;
        for (int j = 0; j < 6; ++j)
            e += numbers[j] * (ComputeNormalCdf(lower + 0.1, means[j], sds[j]) - ComputeNormalCdf(lower, means[j], sds[j]));
        sample.Frequencies(i) = std::nearbyint(e);
    }
    FillLFRecord(sample);
    const ResultGridSpec spec = BuildResultGridSpec(true, LengthScale{});
    // The path of the fit: a change in either shows that it went another way.
    long evaluations = 0;
    int restarts = 0;
    for (auto _ : state) {
        SpreadGrid grid;
        ResetResultGrid(grid, spec);
        for (int j = 0; j < 6; ++j)
            grid.model()->SetNumber(kApproxMeanCol, j + 1, means[j] + 1);
        QString message;
        const auto start = GatherStartEstimates(grid, &message);
        // The window fits on a worker, which starts with the vector registers'
        // upper halves clear; the grid's widget left them in use here.
        ClearUpperVectorState();
        const MixtureFitResult r = RunNormsepFit(*start, sample);
        if (!r.fitted)
            state.SkipWithError("the fit failed");
        evaluations = r.evaluations;
        restarts = r.restarts;
        WriteNORMSEPResults(grid, spec, r.components);
        benchmark::DoNotOptimize(grid.model()->Text(kMeanCol, 6));
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.counters["restarts"] = restarts;
}
BENCHMARK(BM_NormsepSample)->Unit(benchmark::kMillisecond);

static void BM_SaveMSDSample(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.MSD"));
    std::vector<MSDGroup> groups;
    for (int g = 0; g < 10; ++g)
        groups.push_back({10.0 + 5 * g, 1.5, 100.0});
    // 2,000 dates of ten groups.
    WriteMSDSample(path, MSDHeader{}, MSDHeaderRule::Replace, {1900, 1, 1}, groups, ComputedFrom::NoFile());
    {
        Database db(path);
        Transaction t(db);
        Statement insert = db.prepare(QStringLiteral("INSERT INTO MSD_Measures (DateDay, DateMonth, DateYear, Length, "
                                                     "SD, Population) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int d = 1; d < 2000; ++d)
            for (const MSDGroup& g : groups) {
                insert.reset();
                insert.bind(1, 1 + d % 28).bind(2, 1 + d % 12).bind(3, 1901 + d / 12);
                insert.bind(4, g.mean).bind(5, g.sd).bind(6, g.population);
                insert.run();
            }
        t.commit();
    }
    for (auto _ : state) {
        if (!WriteMSDSample(path, MSDHeader{}, MSDHeaderRule::Replace, {1900, 1, 1}, groups, ComputedFrom::NoFile()))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveMSDSample)->Unit(benchmark::kMillisecond);
