#include "MeanLengthRoot.h"

#include "numerics/VectorState.h"

#include <cmath>

double MeanLengthSidesApart(const MeanLengthEntries& e, double Z)
{
    // The right side is 1 + Z(Lmax - L')/(Z(L' - Lm) + K(Loo - Lm)): its
    // logarithm through log1p keeps its digits next to the trivial root at 0.
    const double c = e.K * (e.Loo - e.Lm);
    return Z / e.K * std::log((e.Loo - e.Lc) / (e.Loo - e.Lmax)) -
           std::log1p(Z * (e.Lmax - e.Lc) / (Z * (e.Lc - e.Lm) + c));
}

double MeanLengthPole(const MeanLengthEntries& e)
{
    return e.K * (e.Loo - e.Lm) / (e.Lm - e.Lc);
}

std::vector<double> MeanLengthRoots(const MeanLengthEntries& e)
{
    // Z = pole / (1 + exp(-t)) for t evenly spaced: a grid as fine near 0 (a
    // part in 1e13) as next to the pole (a part in 1e16), where the roots of
    // small M/K values lie.
    // Thousands of logarithms: with the vector state the toolkit leaves
    // behind, each would cost thirty times its due.
    ClearUpperVectorState();
    const double pole = MeanLengthPole(e);
    const int n = 10000;
    const double tLow = -30, tHigh = 37;
    const auto at = [pole](double t) { return pole / (1 + std::exp(-t)); };
    std::vector<double> roots;
    double a = at(tLow);
    double fa = MeanLengthSidesApart(e, a);
    for (int i = 1; i <= n; ++i) {
        const double b = at(tLow + (tHigh - tLow) * i / n);
        if (!(b < pole))
            break;
        const double fb = MeanLengthSidesApart(e, b);
        if (std::isnan(fb))
            break; // the right side's denominator rounded to 0 or below: the pole
        if ((fa < 0) != (fb < 0)) {
            double x = a, y = b;
            for (int k = 0; k < 200; ++k) {
                const double mid = 0.5 * (x + y);
                if (mid == x || mid == y)
                    break;
                if ((MeanLengthSidesApart(e, mid) < 0) == (fa < 0))
                    x = mid;
                else
                    y = mid;
            }
            roots.push_back(0.5 * (x + y));
        }
        a = b;
        fa = fb;
    }
    // Just below the pole the right side grows past any left side: a left
    // side still ahead at the last point below it (R^(Z/K) under the smallest
    // double, or Lmax = Loo) meets it closer to the pole than a double tells.
    if (fa > 0)
        roots.push_back(pole);
    return roots;
}
