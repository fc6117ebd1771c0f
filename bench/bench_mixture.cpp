// Normal-mixture fitting (NORMSEP) on a large sample: four components over
// 200 length classes, start means off by a few length units, no start s.d.s
// or proportions, as a user would type them.
#include "numerics/NormalDistribution.h"
#include "numerics/NormalMixtureFit.h"
#include "numerics/VectorState.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

Array1<double> MakeFourComponentSample()
{
    struct Component {
        double mean, sd, number;
    };
    const Component components[] = {
        {30.0, 5.0, 2000.0}, {70.0, 7.0, 3000.0}, {110.0, 9.0, 1500.0}, {160.0, 12.0, 800.0}};
    const double lowerLimit = 0.5;
    const double width = 1.0;
    Array1<double> f(0, 199, 0.0);
    for (int i = 0; i < 200; ++i) {
        const double lower = lowerLimit + i * width;
        double expected = 0.0;
        for (const Component& c : components)
            expected +=
                c.number * (ComputeNormalCdf(lower + width, c.mean, c.sd) - ComputeNormalCdf(lower, c.mean, c.sd));
        f(i) = std::nearbyint(expected);
    }
    return f;
}

void BM_FitNormalMixture(benchmark::State& state)
{
    const Array1<double> frequencies = MakeFourComponentSample();
    const Array1<double> means(0, {27.0, 74.0, 105.0, 166.0});
    int restarts = 0;
    long evaluations = 0;
    // As on the window's worker, which starts with the vector registers' upper
    // halves clear, whatever the benchmarks before left on this thread.
    ClearUpperVectorState();
    for (auto _ : state) {
        Array1<double> sds(0, {0.0, 0.0, 0.0, 0.0});
        Array1<double> proportions(0, {0.0, 0.0, 0.0});
        const MixtureFitResult r =
            FitNormalMixture(means, sds, proportions, frequencies, 0.15, 0.5, 1.0, 1e-8, kNormalMixtureModel);
        if (!r.fitted) {
            state.SkipWithError("the mixture fit failed");
            break;
        }
        restarts = r.restarts;
        evaluations = r.evaluations;
        benchmark::DoNotOptimize(r.components.data());
    }
    state.counters["restarts"] = restarts;
    state.counters["evaluations"] = static_cast<double>(evaluations);
}

} // namespace

BENCHMARK(BM_FitNormalMixture)->Unit(benchmark::kMillisecond);
