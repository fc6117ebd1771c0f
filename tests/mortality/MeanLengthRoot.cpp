#include "MeanLengthRoot.h"

#include "numerics/VectorState.h"

#include <array>
#include <cmath>

double MeanLengthSidesApart(const MeanLengthEntries& e, double Z)
{
    // In long double, each side's logarithm through log1p of its distance
    // from 1: the left side's base is 1 + (Lmax - L')/(Loo - Lmax), the right
    // side 1 + Z(Lmax - L')/(Z(L' - Lm) + K(Loo - Lm)). Both keep their digits
    // next to the trivial root at 0 and where Lmax lies close to L' (both
    // sides then 1 + O(1e-8)).
    const long double z = Z, K = e.K, Loo = e.Loo, Lm = e.Lm, Lc = e.Lc, Lmax = e.Lmax;
    const long double span = Lmax - Lc;
    return static_cast<double>(z / K * std::log1p(span / (Loo - Lmax)) -
                               std::log1p(z * span / (z * (Lc - Lm) + K * (Loo - Lm))));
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

namespace {
// The nodes and weights of 20-point Gauss-Legendre quadrature on [-1, 1], by
// Newton's method on the Legendre polynomial, in long double.
struct GaussLegendre {
    static constexpr int n = 20;
    std::array<long double, n> x{}, w{};
    GaussLegendre()
    {
        const long double pi = 3.141592653589793238462643383279502884L;
        for (int i = 0; i < n; ++i) {
            long double r = std::cos(pi * (i + 0.75L) / (n + 0.5L));
            long double dp = 0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                long double p0 = 1, p1 = r;
                for (int k = 2; k <= n; ++k) {
                    const long double p2 = ((2 * k - 1) * r * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (r * p1 - p0) / (r * r - 1);
                const long double step = p1 / dp;
                r -= step;
                if (std::fabs(step) < 1e-21L)
                    break;
            }
            x[static_cast<std::size_t>(i)] = r;
            w[static_cast<std::size_t>(i)] = 2 / ((1 - r * r) * dp * dp);
        }
    }
};

// The mean length less L' under Z, by quadrature over the ages after L'
// (scaled to 0 .. 1): the weight e^-Zt is cut where it falls below e^-80 and
// the rest split into panels.
long double MeanAboveCutByAges(const MeanLengthEntries& e, long double Z)
{
    static const GaussLegendre rule;
    const long double Loo = e.Loo, K = e.K, Lc = e.Lc, Lmax = e.Lmax;
    const long double lambda = std::log1p((Lmax - Lc) / (Loo - Lmax)); // K times the ages from L' to Lmax
    const long double c = Z / K * lambda;                              // Z times those ages
    const long double upper = std::min<long double>(1, 80 / c);
    const int panels = 16;
    long double caught = 0, alive = 0;
    for (int p = 0; p < panels; ++p) {
        const long double a = upper * p / panels, b = upper * (p + 1) / panels;
        for (int i = 0; i < GaussLegendre::n; ++i) {
            const long double s = (a + b) / 2 + (b - a) / 2 * rule.x[static_cast<std::size_t>(i)];
            const long double weight = rule.w[static_cast<std::size_t>(i)] * std::exp(-c * s);
            caught += weight * -std::expm1(-lambda * s);
            alive += weight;
        }
    }
    return (Loo - Lc) * caught / alive;
}
} // namespace

std::optional<double> MeanLengthRootByAges(const MeanLengthEntries& e)
{
    const long double target = static_cast<long double>(e.Lm) - e.Lc;
    const auto above = [&](long double Z) { return MeanAboveCutByAges(e, Z) - target; };
    long double lo = 1e-12L * e.K;
    if (!(above(lo) > 0))
        return std::nullopt;
    long double hi = 1;
    while (above(hi) > 0)
        hi *= 4;
    for (int k = 0; k < 100; ++k) {
        const long double mid = std::sqrt(lo * hi);
        (above(mid) > 0 ? lo : hi) = mid;
    }
    return static_cast<double>(std::sqrt(lo * hi));
}
