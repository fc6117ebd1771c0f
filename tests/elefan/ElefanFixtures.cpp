#include "ElefanFixtures.h"

#include "numerics/GrowthCurves.h"

#include <cmath>

ElefanData BuildElefanData(float sml, float ci, const std::vector<ElefanSampleDate>& dates,
                           const std::vector<std::vector<double>>& frequencies)
{
    LFQHeader header;
    header.NumSamples = static_cast<int>(dates.size());
    header.NumClasses = frequencies.empty() ? 0 : static_cast<int>(frequencies.front().size());
    header.SmallestML = sml;
    header.ClassInterval = ci;
    header.LargestML = sml + (header.NumClasses - 1) * static_cast<double>(ci);
    Array1<std::int16_t> day(0, header.NumSamples), month(0, header.NumSamples);
    Array2<double> f(1, header.NumSamples, 1, header.NumClasses);
    for (int s = 1; s <= header.NumSamples; ++s) {
        day(s) = static_cast<std::int16_t>(dates[s - 1].day);
        month(s) = static_cast<std::int16_t>(dates[s - 1].month);
        for (int c = 1; c <= header.NumClasses; ++c)
            f(s, c) = frequencies[s - 1][c - 1];
    }
    return MakeElefanData(header, day, month, f);
}

ElefanData GrowingStockData(int samples, int classes)
{
    const double loo = 60, k = 0.8, c = 0.5, wp = 0.2;
    const double sml = 3, ci = 2;
    std::vector<ElefanSampleDate> dates;
    std::vector<std::vector<double>> freq;
    for (int s = 0; s < samples; ++s) {
        dates.push_back({15, s % 12 + 1});
        const double t = s / 12.0 + 15.0 / 365.0;
        std::vector<double> row(static_cast<std::size_t>(classes), 0.0);
        for (int cohort = 0; cohort < 5; ++cohort) {
            const double birth = std::floor(t) - cohort + 0.25; // recruited each April
            const double age = t - birth;
            if (age <= 0)
                continue;
            const double mean = ComputeSeasonalVBGFLength(t, loo, k, birth, c, wp);
            const double sd = 1.0 + 0.05 * mean;
            const double n = 1000.0 * std::exp(-0.9 * age);
            for (int j = 0; j < classes; ++j) {
                const double z = (sml + ci * j - mean) / sd;
                row[static_cast<std::size_t>(j)] += std::floor(n * ci * std::exp(-0.5 * z * z) / (sd * 2.5066));
            }
        }
        freq.push_back(row);
    }
    return BuildElefanData(static_cast<float>(sml), static_cast<float>(ci), dates, freq);
}
