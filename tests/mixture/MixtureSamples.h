#pragma once
// Synthetic grouped length-frequency samples for the mixture tests and
// benchmark: the expected numbers per class of a sum of normal components,
// rounded to whole fish.
#include "numerics/BoundedArray.h"
#include "numerics/NormalDistribution.h"

#include <cmath>
#include <vector>

struct SyntheticComponent {
    double mean;
    double sd;
    double number;
};

inline Array1<double> MakeGroupedSample(const std::vector<SyntheticComponent>& components, double lowerLimit,
                                        double classWidth, int classes)
{
    Array1<double> f(0, classes - 1, 0.0);
    for (int i = 0; i < classes; ++i) {
        const double lower = lowerLimit + i * classWidth;
        double expected = 0.0;
        for (const SyntheticComponent& c : components)
            expected +=
                c.number * (ComputeNormalCdf(lower + classWidth, c.mean, c.sd) - ComputeNormalCdf(lower, c.mean, c.sd));
        f(i) = std::nearbyint(expected);
    }
    return f;
}
