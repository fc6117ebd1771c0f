#pragma once
// An optimiser for the tests that shares nothing with the fit's own: compass
// search (Kolda, Lewis and Torczon 2003). From x it tries a step of each size
// up and down every coordinate, keeps any feasible point that is lower, and
// halves the steps once no such step is left, down to the given fraction of
// each coordinate. Slow, but it needs no derivative and follows no path of
// the fit, so what it still gains from a fit's end shows that end was not a
// minimum.
#include "numerics/NormalMixture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The start vector and bounds as the fit builds them from the start values
// (default c.v. 0.15): the region a compass search from a fit's end keeps to.
inline MixtureStartVector StartAndBounds(const Array1<double>& means, Array1<double> sds, Array1<double> proportions,
                                         const Array1<double>& f, double lowerLimit, double width)
{
    ValidateMixtureStart(means, sds, proportions, lowerLimit, width, 0.15);
    return ExpandBoundsForModel(means, sds, proportions,
                                BuildMixtureStart(means, sds, proportions, lowerLimit, width, f));
}

struct CompassResult {
    Array1<double> point;
    double value = 0.0;
};

// Minimises the mixture's negative log-likelihood from start within bounds
// (rows lower, upper) and CheckModelConstraints; steps begin at first and end
// below last, both relative to each coordinate's magnitude.
inline CompassResult CompassSearch(const Array1<double>& start, const Array2<double>& bounds,
                                   const MixtureSample& sample, int model, double first, double last)
{
    CompassResult r{start, ComputeMixtureNegLogLikelihood(start, sample, model)};
    const int n = start.size();
    auto feasible = [&](const Array1<double>& p) {
        for (int i = 0; i < n; ++i)
            if (!(bounds(bounds.rowLo() + i, bounds.colLo()) <= p(p.lo() + i) &&
                  p(p.lo() + i) <= bounds(bounds.rowLo() + i, bounds.colLo() + 1)))
                return false;
        return CheckModelConstraints(p, sample, model);
    };
    for (double fraction = first; fraction >= last; fraction /= 2.0) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (int i = 0; i < n; ++i) {
                const int at = r.point.lo() + i;
                const double step = fraction * std::max(std::fabs(r.point(at)), 1e-3);
                for (const double sign : {1.0, -1.0}) {
                    Array1<double> trial = r.point;
                    trial(at) += sign * step;
                    if (!feasible(trial))
                        continue;
                    const double value = ComputeMixtureNegLogLikelihood(trial, sample, model);
                    if (value < r.value) {
                        r = {trial, value};
                        moved = true;
                        break;
                    }
                }
            }
        }
    }
    return r;
}
