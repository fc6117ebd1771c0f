#include "analyses/mortality/MortalityCalculators.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <array>
#include <cmath>

double PaulyEffectiveTemperature(double T)
{
    return T > 3.5 ? T : std::exp(2.4629 - 0.3042 * T);
}

double PaulyMFromLength(double Loo, double K, double T)
{
    const double t = PaulyEffectiveTemperature(T);
    const PaulyCoefficients& c = kPaulyLength;
    return std::exp(c.a + c.size * std::log(Loo) + c.k * std::log(K) + c.t * std::log(t));
}

double PaulyMFromWeight(double Woo, double K, double T)
{
    const double t = PaulyEffectiveTemperature(T);
    const double ln10 = std::log(10.0);
    const PaulyCoefficients& c = kPaulyWeight;
    return std::pow(10.0, c.a + c.size * std::log(Woo) / ln10 + c.k * std::log(K) / ln10 + c.t * std::log(t) / ln10);
}

QString PaulyEquationText(bool length)
{
    const PaulyCoefficients& c = length ? kPaulyLength : kPaulyWeight;
    const QString log = c.natural ? QStringLiteral("ln") : QStringLiteral("log");
    // The shortest text of each coefficient, its sign written as an operator.
    const auto term = [&log](double coefficient, const char* of) {
        return QStringLiteral(" %1 %2 %3(%4)")
            .arg(coefficient < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            .arg(QString::number(std::abs(coefficient)), log, QLatin1String(of));
    };
    return QStringLiteral("%1(M) = %2").arg(log, QString::number(c.a)) + term(c.size, length ? "Loo" : "Woo") +
           term(c.k, "K") + term(c.t, "T");
}

double BevertonHoltZ(double Loo, double K, double Lmean, double Lcut)
{
    return static_cast<float>(((Loo - Lmean) * K) / (Lmean - Lcut));
}

namespace {
// 1 - x/(e^x - 1) for x > 0 (x/2 as x approaches 0, 1 for x infinite). Below
// 1/2 as the quotient of e^x - 1 - x, summed from its series, and e^x - 1:
// the plain difference would keep none of the digits of a small x.
double OneLessBernoulli(double x)
{
    if (std::isinf(x))
        return 1.0;
    if (x > 0.5)
        return 1.0 - x / std::expm1(x);
    double term = x * x / 2, sum = term;
    for (int k = 3; term > 1e-18 * sum; ++k) {
        term *= x / k;
        sum += term;
    }
    return sum / std::expm1(x);
}

// 1 - a/λ with λ = -ln(1 - a), for 0 < a <= 1 (a/2 as a approaches 0, 1 at
// a = 1). Below 1/2 as (λ - a)/λ, λ - a summed from its series a²/2 + a³/3 + ...
double OneLessRatioToLog(double a, double lambda)
{
    if (a > 0.5)
        return 1.0 - a / lambda;
    double power = a * a, sum = 0;
    for (int k = 2;; ++k) {
        const double term = power / k;
        sum += term;
        if (term <= 1e-18 * sum)
            break;
        power *= a;
    }
    return sum / lambda;
}

// The mean length less L' under z = Z/K (z = 0: as Z approaches 0). With
// A = Loo - L', a = (Lmax - L')/A and λ = -ln(1 - a),
//   A [(1 - a/λ) + (a/λ)(1 - zλ/(e^(zλ) - 1))] / (1 + z),
// every term of the bracket positive.
double MeanAboveCut(double Loo, double Lc, double Lmax, double z)
{
    const double A = Loo - Lc;
    const double a = (Lmax - Lc) / A;
    const double lambda = -std::log1p(-a);
    const double ratio = a / lambda; // 0 when Lmax = Loo (λ infinite)
    const double byZ = z > 0 ? ratio * OneLessBernoulli(z * lambda) : 0.0;
    return A * (OneLessRatioToLog(a, lambda) + byZ) / (1.0 + z);
}
} // namespace

std::optional<double> AultEhrhardtZ(double Loo, double K, double Lm, double Lc, double Lmax)
{
    if (!(Lmax > Lm) || !(Lm > Lc) || !(Loo >= Lmax) || !(K > 0))
        return std::nullopt;
    // The mean length under Z less Lmean: it falls as Z grows, from above 0
    // (Lmean below the mean at Z near 0) to below 0 (the mean approaches L').
    // Differences of the entries are exact in double, so the comparison is
    // made above L'.
    const double target = Lm - Lc;
    const auto above = [&](double Z) { return MeanAboveCut(Loo, Lc, Lmax, Z / K) - target; };
    double lo = kAultEhrhardtMinZ;
    double hLo = above(lo);
    if (!(hLo > 0))
        return hLo == 0 ? std::optional<double>(lo) : std::nullopt; // a root below the smallest Z, or none
    // Every root lies at or below the Beverton and Holt value; rounding may
    // leave it a little above.
    double hi = std::max(K * (Loo - Lm) / (Lm - Lc), 2 * kAultEhrhardtMinZ);
    double hHi = above(hi);
    while (hHi > 0 && std::isfinite(hi)) {
        lo = hi;
        hi *= 2;
        hHi = above(hi);
    }
    if (!(hHi <= 0))
        return std::nullopt;
    if (hHi == 0)
        return hi;
    // Bisection until the step is narrower than the tolerance or no double
    // lies inside it (above 2^33 neighbouring doubles lie farther apart).
    while (hi - lo > kAultEhrhardtTolerance) {
        const double mid = 0.5 * (lo + hi);
        if (!(mid > lo && mid < hi))
            break;
        const double h = above(mid);
        if (h == 0)
            return mid;
        (h > 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double AultEhrhardtMeanAtZeroZ(double Loo, double Lc, double Lmax)
{
    if (!(Loo > Lmax))
        return Loo;
    return Lc + MeanAboveCut(Loo, Lc, Lmax, 0.0);
}

QString AultEhrhardtNoRootMessage(double Loo, double Lm, double Lc, double Lmax)
{
    const double meanAtZero = AultEhrhardtMeanAtZeroZ(Loo, Lc, Lmax);
    // The decimals of lengths typed in, which have no classes and name no
    // unit: two, five for lengths below one unit (LengthScale).
    const QString length =
        DecimalsPattern(LengthScaleOf(kNoClasses, std::max({Loo, Lmax, Lm}), kUnnamedUnit).decimals(2));
    // Compared above L', as AultEhrhardtZ compares.
    if (!(Lm - Lc < MeanAboveCut(Loo, Lc, Lmax, 0.0)))
        return QStringLiteral("No Z above 0 solves the equation for these entries: Lmean (%1) must be below %2, the "
                              "mean length between L' (%3) and Lmax (%4) as Z approaches 0. Please check the entries.")
            .arg(FormatNumber(Lm, length), FormatNumber(meanAtZero, length), FormatNumber(Lc, length),
                 FormatNumber(Lmax, length));
    // Lmean below that mean: the mean length under the smallest Z shown is
    // already below Lmean, so the root lies below that Z.
    return QStringLiteral("The root of the equation lies below %1/year: Lmean (%2) is too close to %3, the mean "
                          "length between L' (%4) and Lmax (%5) as Z approaches 0. Please check the entries.")
        .arg(FormatNumber(kAultEhrhardtMinZ, QStringLiteral("0.000")), FormatNumber(Lm, length),
             FormatNumber(meanAtZero, length), FormatNumber(Lc, length), FormatNumber(Lmax, length));
}

double RikhterEfanovM(double tm)
{
    return 1.52 / std::pow(tm, 0.72) - 0.16;
}

double HoenigModel1(double tmax)
{
    return std::exp(1.44 - 0.984 * std::log(tmax));
}

namespace {
struct HoenigRow {
    int N;
    float c1, c2;
};
constexpr std::array<HoenigRow, 35> kHoenigTable = {{
    {5, 0.583f, 0.416f},   {10, 0.405f, 0.196f},  {15, 0.344f, 0.142f},  {20, 0.311f, 0.117f},
    {25, 0.290f, 0.102f},  {30, 0.274f, 0.091f},  {35, 0.263f, 0.084f},  {40, 0.253f, 0.078f},
    {45, 0.245f, 0.074f},  {50, 0.239f, 0.070f},  {55, 0.233f, 0.067f},  {60, 0.228f, 0.064f},
    {65, 0.224f, 0.062f},  {70, 0.220f, 0.060f},  {75, 0.217f, 0.058f},  {80, 0.214f, 0.057f},
    {90, 0.208f, 0.054f},  {100, 0.204f, 0.052f}, {110, 0.200f, 0.050f}, {120, 0.196f, 0.048f},
    {140, 0.190f, 0.045f}, {160, 0.185f, 0.043f}, {180, 0.181f, 0.041f}, {200, 0.178f, 0.040f},
    {250, 0.171f, 0.037f}, {300, 0.165f, 0.035f}, {350, 0.161f, 0.033f}, {400, 0.157f, 0.032f},
    {450, 0.155f, 0.031f}, {500, 0.152f, 0.030f}, {600, 0.148f, 0.028f}, {700, 0.144f, 0.027f},
    {800, 0.142f, 0.026f}, {900, 0.139f, 0.025f}, {1000, 0.137f, 0.025f},
}};
} // namespace

HoenigCoefficients HoenigC1C2(std::int64_t N)
{
    if (N >= 1000)
        return {kHoenigTable.back().c1, kHoenigTable.back().c2};
    if (N < kHoenigTable.front().N)
        return {kHoenigTable.front().c1, kHoenigTable.front().c2}; // callers refuse N < 5
    std::size_t i = 1;
    while (kHoenigTable[i].N <= N)
        ++i;
    const HoenigRow& lo = kHoenigTable[i - 1];
    const HoenigRow& hi = kHoenigTable[i];
    const float f = static_cast<float>(N - lo.N) / static_cast<float>(hi.N - lo.N);
    return {lo.c1 + f * (hi.c1 - lo.c1), lo.c2 + f * (hi.c2 - lo.c2)};
}

HoenigModel2Result HoenigModel2(float tmax, float tc, std::int64_t N)
{
    const HoenigCoefficients c = HoenigC1C2(N);
    const float Z = static_cast<float>(1.0 / ((static_cast<double>(tmax) - tc) * c.c1));
    HoenigModel2Result r;
    r.Z = static_cast<float>(std::round(static_cast<double>(Z) * 1000) / 1000);
    r.se = static_cast<float>(std::sqrt(static_cast<double>(r.Z) * r.Z * c.c2));
    return r;
}
