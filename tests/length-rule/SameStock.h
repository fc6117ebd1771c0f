#pragma once
// The same stock (three yearly cohorts growing to 400 mm, sampled on the
// 15th of every month of 2001) written as a grouped file of any unit and
// classes, from 20 mm to 420 mm (or another upper end): what the tests of
// the one length rule take through every analysis of lengths.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "datafiles/SharedData.h"
#include "numerics/NormalDistribution.h"

#include <QString>

#include <cmath>
#include <cstdint>

inline constexpr double kLooMm = 400, kK = 0.7, kLowMm = 20, kHighMm = 420;

// A file of the stock in the given unit and classes.
struct FileCase {
    const char* unit;
    double perMm;            // units in a millimetre
    double classes;          // class width in the file's unit
    double highMm = kHighMm; // the upper limit of the last class, in mm
};

inline double MeanMm(double age)
{
    return kLooMm * (1 - std::exp(-kK * (age + 0.1)));
}

inline LFFileCopy MakeStock(const FileCase& c)
{
    const double classMm = c.classes / c.perMm;
    const int n = static_cast<int>(std::ceil((c.highMm - kLowMm) / classMm - 1e-9));
    LFFileCopy f;
    LFQHeader& h = f.header;
    h.Unit = QString::fromLatin1(c.unit);
    h.ClassInterval = static_cast<float>(c.classes);
    h.SmallestML = static_cast<float>(kLowMm * c.perMm + c.classes / 2);
    h.LowerLimit = h.SmallestML - h.ClassInterval / 2;
    h.NumClasses = n;
    h.LargestML = h.SmallestML + (n - 1) * h.ClassInterval;
    h.UpperLimit = h.LargestML + h.ClassInterval / 2;
    h.NumSamples = 12;
    f.day.resize(1, 12);
    f.month.resize(1, 12);
    f.year.resize(1, 12);
    f.frequencies.resize(1, 12, 1, n, 0.0);
    for (int s = 1; s <= 12; ++s) {
        f.day(s) = 15, f.month(s) = static_cast<std::int16_t>(s), f.year(s) = 2001;
        h.Year.push_back(2001), h.Month.push_back(s), h.Day.push_back(15);
        for (int cohort = 0; cohort < 3; ++cohort) {
            const double age = cohort + (s - 0.5) / 12.0;
            const double mean = MeanMm(age), sd = 0.05 * mean + 2;
            const double number = 3000 * std::exp(-1.1 * age) / (1 + std::exp(-(mean - 60) / 8));
            for (int k = 1; k <= n; ++k) {
                const double lower = kLowMm + (k - 1) * classMm;
                f.frequencies(s, k) +=
                    number * (ComputeNormalCdf(lower + classMm, mean, sd) - ComputeNormalCdf(lower, mean, sd));
            }
        }
        for (int k = 1; k <= n; ++k)
            f.frequencies(s, k) = std::round(f.frequencies(s, k));
    }
    return f;
}

// ELEFAN I's automatic search of the stock from the window's defaults, K
// stepped by 0.05, every curve through sample 3 at 0.3 Loo; perMm: units of
// the file in a millimetre.
inline SearchInput StockSearch(const ElefanDefaults& d, double perMm)
{
    SearchInput in;
    in.seedLoo = static_cast<float>(d.scanLoo);
    in.seedK = static_cast<float>(d.seedK);
    in.stepLoo = static_cast<float>(d.stepLoo);
    in.stepK = 0.05f;
    in.constantStart = true;
    in.startSample = 3;
    in.startLength = static_cast<float>(0.3 * kLooMm * perMm);
    return in;
}
