// The length-frequency simulation on a large input: 120 monthly samples of
// 5,000 fish, ten age groups, Loo 80 with CV 0.2 (100 length classes),
// seasonal growth with variability in every parameter, and F(max) 1, so that
// both the stock pass and the catch pass run.
#include "analyses/simulation/SimulationModel.h"

#include <benchmark/benchmark.h>

namespace {
SimulationInputs largeInputs()
{
    SimulationInputs in;
    in.samples = 120;
    in.monthsBetween = 1;
    in.fishPerSample = 5000;
    in.classInterval = 1;
    in.ageGroups = 9;
    in.seed = 100;
    in.loo = 80;
    in.cvLoo = 0.2f;
    in.k = 0.5f;
    in.cvK = 0.2f;
    in.c = 0.5f;
    in.cvC = 0.2f;
    in.wp = 0.3f;
    in.cvWP = 0.2f;
    in.l50 = 30;
    in.l75 = 35;
    in.r75 = 150;
    in.r50 = 160;
    in.fmax = 1;
    in.recruitment = {0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0, 0};
    in.strength.assign(10, 1.0f);
    in.mortality.assign(10, 0.05f);
    return in;
}
} // namespace

static void BM_SimulateLF(benchmark::State& state)
{
    const SimulationInputs in = largeInputs();
    if (!CheckSimulationInputs(in).isEmpty()) {
        state.SkipWithError("the benchmark's inputs are refused");
        return;
    }
    for (auto _ : state) {
        SplitMix64 random;
        SimulationResult result = Simulate(in, random);
        if (!result.completed()) {
            state.SkipWithError("the simulation did not complete");
            return;
        }
        benchmark::DoNotOptimize(result.SimLF.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * 120 * 5000);
}
BENCHMARK(BM_SimulateLF)->Unit(benchmark::kMillisecond);
