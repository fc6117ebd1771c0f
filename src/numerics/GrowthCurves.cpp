/*
 * Computes the length at time t, directly or, with a seasonal term, through a curve object built
 * per call.
 */
#include "numerics/GrowthCurves.h"

#include <cmath>

double ComputeVBGFLength(double t, double loo, double k, double t0)
{
    return loo * (1.0 - std::exp(-k * (t - t0)));
}

double ComputeSeasonalVBGFLength(double t, double loo, double k, double t0, double c, double wp)
{
    return SeasonalVBGFCurve(loo, k, t0, c, wp).length(t);
}
