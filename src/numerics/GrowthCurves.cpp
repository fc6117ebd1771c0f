#include "numerics/GrowthCurves.h"

#include <cmath>

double ComputeVBGFLength(double t, double loo, double k, double t0)
{
    return loo * (1.0 - std::exp(-k * (t - t0)));
}

double ComputeSeasonalVBGFLength(double t, double loo, double k, double t0, double c, double wp)
{
    const double ts = wp - 0.5;
    const double amplitude = c * k / kGrowthTwoPi;
    return loo * (1.0 - std::exp(-k * (t - t0) - amplitude * std::sin(kGrowthTwoPi * (t - ts)) +
                                 amplitude * std::sin(kGrowthTwoPi * (t0 - ts))));
}
