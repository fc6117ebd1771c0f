/*
 * Computes growth indices, or the parameter missing from one, out of the five box values. Each
 * rule reads only the values passed in, never a result of another rule, so a rounded text does not
 * feed a later one.
 */
#include "analyses/growth_lf/GrowthIndices.h"

#include "common/NumericInput.h"

#include <cmath>

namespace {
double Log10(double x)
{
    return std::log(x) / std::log(10.0);
}

void Write(PhiResults& r, int box, double value, const char* pattern)
{
    if (std::isfinite(value))
        r.written[static_cast<std::size_t>(box)] = FormatNumber(value, QString::fromLatin1(pattern));
}
} // namespace

PhiResults ComputeGrowthIndices(const std::array<double, 5>& v)
{
    PhiResults r;
    const double Loo = v[kPhiLoo], Woo = v[kPhiWoo], K = v[kPhiK], phiPrime = v[kPhiPrimeBox], phi = v[kPhiBox];
    const double twoThirds = 2.0 / 3.0;
    bool phiDone = false, phiPrimeDone = false;
    if (Woo > 0 && K > 0) {
        Write(r, kPhiBox, Log10(K) + twoThirds * Log10(Woo), "#0.000");
        phiDone = true;
    }
    if (Loo > 0 && K > 0) {
        Write(r, kPhiPrimeBox, Log10(K) + 2 * Log10(Loo), "#0.000");
        phiPrimeDone = true;
    }
    // With Loo and K both given, phi' has just been recomputed, so Loo is not overwritten from the
    // old phi'. Example: K = 0.5 and phi' = 2.653 give 10^((2.653 + 0.301) / 2), about 30.
    if (K > 0 && phiPrime > 0 && !phiPrimeDone)
        Write(r, kPhiLoo, std::pow(10.0, (phiPrime - Log10(K)) / 2), "#0.00");
    if (K > 0 && phi > 0 && !phiDone)
        Write(r, kPhiWoo, std::pow(10.0, (phi - Log10(K)) / twoThirds), "#0.00");
    if (Loo > 0 && phiPrime > 0 && !phiPrimeDone)
        Write(r, kPhiK, std::pow(10.0, phiPrime - 2 * Log10(Loo)), "#0.000");
    if (Woo > 0 && phi > 0 && !phiDone)
        Write(r, kPhiK, std::pow(10.0, phi - twoThirds * Log10(Woo)), "#0.000");
    return r;
}
