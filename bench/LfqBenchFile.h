#pragma once
// The synthetic grouped file of the growth benchmarks: 25 monthly samples by
// 72 classes of a growing stock (Loo 80, K 0.5, WP 0.2; seasonal amplitude C,
// 0.6 by default, 0 for a stock without seasonality).
// One cohort a year recruited in April; numbers fall with age (Z = 0.8);
// lengths spread normally about the seasonal curve. Deterministic. Samples 1
// to 12 lie in the first year, 13 to 24 in the second, 25 in the third.
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "numerics/GrowthCurves.h"

#include <cmath>
#include <cstdint>

struct LfqBenchFile {
    LFQHeader header;
    Array1<std::int16_t> day, month, year;
    Array2<double> freq;
};

inline LfqBenchFile MakeLfqBenchFile(double kC = 0.6)
{
    constexpr int kSamples = 25, kClasses = 72;
    constexpr double kLoo = 80, kK = 0.5, kWP = 0.2;
    constexpr double kSml = 1.0, kCi = 1.2;
    LfqBenchFile f;
    f.header.NumSamples = kSamples;
    f.header.NumClasses = kClasses;
    f.header.SmallestML = kSml;
    f.header.ClassInterval = kCi;
    f.header.LargestML = kSml + (kClasses - 1) * kCi;
    f.day.resize(0, kSamples);
    f.month.resize(0, kSamples);
    f.year.resize(0, kSamples);
    f.freq.resize(1, kSamples, 1, kClasses, 0.0);
    for (int s = 1; s <= kSamples; ++s) {
        f.day(s) = 15;
        f.month(s) = static_cast<std::int16_t>((s - 1) % 12 + 1);
        f.year(s) = static_cast<std::int16_t>(2001 + (s - 1) / 12);
        const double t = (s - 1) / 12.0 + 14.0 / 365.0;
        for (int cohort = 0; cohort < 8; ++cohort) {
            const double birth = std::floor(t) - cohort + 0.25;
            const double age = t - birth;
            if (age <= 0)
                continue;
            const double mean = ComputeSeasonalVBGFLength(t, kLoo, kK, birth, kC, kWP);
            const double sd = 1.5 + 0.04 * mean;
            const double n = 2000.0 * std::exp(-0.8 * age);
            for (int c = 1; c <= kClasses; ++c) {
                const double z = (kSml + (c - 1) * kCi - mean) / sd;
                f.freq(s, c) += std::floor(n * kCi * std::exp(-0.5 * z * z) / (sd * 2.5066283));
            }
        }
    }
    return f;
}
