/*
 * Builds samples either from normal components or from literal frequencies; both routes end in
 * FillLFRecord, which completes the record from the interval, limit and frequencies set
 * beforehand.
 */
#pragma once
// Synthetic length-frequency samples built from known normal components: the
// expected number of fish per class, rounded to whole fish.
#include "datafiles/LengthClasses.h"
#include "numerics/NormalDistribution.h"

#include <cmath>
#include <vector>

struct KnownComponent {
    double mean, sd, number;
};

inline SampleLF MakeMixtureSample(const std::vector<KnownComponent>& components, float lowerLimit, float width,
                                  int classes)
{
    SampleLF s;
    s.ClassInterval = width;
    s.LowerLimit = lowerLimit;
    s.Frequencies.resize(0, classes - 1, 0.0);
    for (int i = 0; i < classes; ++i) {
        const double lower = lowerLimit + i * width;
        double expected = 0;
        // Overlapping components add up before rounding. With {20, 2, 3000}, class 20 to 21
        // expects 3000 * 0.1915 = 574.4, stored as 574. Tails beyond the classes are dropped.
        for (const KnownComponent& c : components)
            expected += c.number * (ComputeNormalCdf(lower + width, c.mean, c.sd) - ComputeNormalCdf(lower, c.mean, c.sd));
        s.Frequencies(i) = std::nearbyint(expected);
    }
    // The lower limit may move up to the first class with fish, so callers must index from
    // s.LowerLimit, not the argument.
    FillLFRecord(s);
    return s;
}

inline SampleLF MakeSample(const std::vector<double>& frequencies, float lowerLimit = 10, float width = 1)
{
    SampleLF s;
    s.ClassInterval = width;
    s.LowerLimit = lowerLimit;
    s.Frequencies.resize(0, static_cast<int>(frequencies.size()) - 1);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        s.Frequencies(static_cast<int>(i)) = frequencies[i];
    FillLFRecord(s);
    return s;
}

// The ln-difference point (from 1) at the given boundary length.
inline int PointAt(const SampleLF& s, double length)
{
    // Rounding absorbs floating-point error: from limit 10 with interval 1, length 16 gives 6, the
    // sixth class's upper limit.
    return static_cast<int>(std::lround((length - s.LowerLimit) / s.ClassInterval));
}
