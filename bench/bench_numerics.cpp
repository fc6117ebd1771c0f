// Benchmarks of the numerical library.
#include "numerics/MarquardtFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Seasonal von Bertalanffy length at age (2π as 2 × 3.1416).
double SeasonalLength(double x, double Loo, double K, double C, double WP, double t0)
{
    constexpr double kTwoPi = 6.2832;
    // Dividing by 2π makes the growth rate K(1 + C cos(2π(x - ts))), so C is the relative size of
    // the seasonal swing.
    const double D = C * K / kTwoPi;
    // Half a year before WP the cosine is 1; at WP it is -1 and growth is slowest: with K = 0.6
    // and C = 0.6 the rate falls to 0.24.
    const double ts = WP - 0.5;
    // Subtracting the sine at t0 keeps the length exactly 0 at x = t0.
    return Loo * (1.0 - std::exp(-K * (x - t0) - D * (std::sin(kTwoPi * (x - ts)) - std::sin(kTwoPi * (t0 - ts)))));
}

// 10,000 length-at-age points of a seasonal curve with deterministic noise
// (a linear congruential generator, uniform within ±1.5 length units).
SingleMatrix NoisySeasonalData(int n)
{
    SingleMatrix data(0, n, 0, 2, 0.0f);
    std::uint32_t state = 20240601u;
    auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives a value from 0 up to but
        // not including 1.
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    for (int i = 1; i <= n; ++i) {
        const double age = 0.2 + 7.8 * uniform();
        data(i, 1) = static_cast<float>(age);
        data(i, 2) = static_cast<float>(SeasonalLength(age, 65, 0.6, 0.6, 0.3, -0.3) + 3.0 * (uniform() - 0.5));
    }
    return data;
}

} // namespace

static void BM_MarquardtVBGF(benchmark::State& state)
{
    const int n = 10000;
    const SingleMatrix data = NoisySeasonalData(n);
    const SingleArray start(1, {50, 0.4f, 0.3f, 0.5f, 0});
    const SingleArray minima(1, {10, 0.01f, 0, 0, -2});
    const SingleArray maxima(1, {200, 3, 1, 1, 2});
    int iterations = 0;
    for (auto _ : state) {
        std::string note;
        StringArray marks(1, 5);
        // Copied afresh so that each pass starts from the same values, not from an earlier pass's
        // estimates.
        SingleArray estimates = start;
        SingleArray standardErrors(1, 5);
        SingleArray fitted(0, n);
        double r2 = 0;
        double adjustedR2 = 0;
        // The callback overwrites the count, so the counter shows the last value reported.
        const bool ok = FitMarquardt(2, note, 5, n, data, marks, estimates, standardErrors, fitted, minima, maxima,
                                     [&](int k) { iterations = k; }, r2, adjustedR2);
        if (!ok)
            state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(estimates.data());
    }
    state.counters["iterations"] = iterations;
}
BENCHMARK(BM_MarquardtVBGF)->Unit(benchmark::kMillisecond);
