// The Thompson and Bell projection in memory: 20 species by 10 fleets, every
// pair caught, three fleets fixed, 200 length groups, 41 f-factors.
#include "analyses/vpa_prediction/ThompsonBell.h"

#include <benchmark/benchmark.h>

namespace {

ThompsonBellInput LargeScenario()
{
    constexpr int species = 20, fleets = 10, groups = 200;
    ThompsonBellInput in;
    for (int s = 0; s < species; ++s) {
        SpeciesTableData t;
        t.name = QStringLiteral("S%1").arg(s);
        t.lowerLimit = 1;
        t.classSize = 0.5;
        t.noGroups = groups;
        t.Ft = 0.6;
        // Loo runs from 120 to 139. The 200 groups of 0.5 from 1 end at 101, so they stay below
        // the Loo of every species.
        t.Loo = 120 + s;
        t.K = 0.3;
        t.M = 0.4;
        t.a = 0.01;
        t.b = 3;
        t.recruit = 1e6;
        for (int g = 0; g < groups; ++g) {
            // Fishing mortality rises with length from 0.05 to 0.846 in the last group, and the
            // value from 1 to 2.99.
            t.F.push_back(0.05 + 0.004 * g);
            t.value.push_back(1 + 0.01 * g);
        }
        in.species.push_back(t);
        // Catches are nested by species, then fleet, then length group. A cell is at least 10, so
        // no pair is without catch; the last fleet reaches 10 + 10 * 6 = 70.
        std::vector<std::vector<double>> perFleet;
        for (int f = 0; f < fleets; ++f) {
            std::vector<double> rows;
            for (int g = 0; g < groups; ++g)
                rows.push_back(10.0 + (f + 1) * (g % 7));
            perFleet.push_back(rows);
        }
        in.catches.push_back(perFleet);
    }
    // The first three fleets carry 1.5 both as a number and as text; the other seven keep the
    // default effort.
    for (int f = 0; f < fleets; ++f)
        in.fleets.push_back(f < 3 ? FleetEffort{false, 1.5, QStringLiteral("1.5")} : FleetEffort{});
    return in;
}

void BM_ThompsonBellProjection(benchmark::State& state)
{
    const ThompsonBellInput in = LargeScenario();
    ThompsonBellResult result;
    for (auto _ : state) {
        const bool ok = ThompsonBell(in, result);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(result.totalYield.data());
    }
}
BENCHMARK(BM_ThompsonBellProjection)->Unit(benchmark::kMillisecond);

} // namespace
