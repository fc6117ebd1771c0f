#include "analyses/mortality/MortalityCalculators.h"

#include "common/NumericInput.h"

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
// The walk's step below Z: 0.01 up to Z = 1, a hundredth of Z above it, so
// that a walk down from a value of billions ends within a few thousand steps.
double AultEhrhardtStepAt(double Z)
{
    return kAultEhrhardtStep * std::max(1.0, Z);
}

// The signed difference of the two sides of Ault and Ehrhardt's equation in
// its reciprocal form; R = 0 (Lmax = Loo) makes the left side 0 for Z > 0.
double AultEhrhardtDifference(double Loo, double K, double Lm, double Lc, double Lmax, double Z)
{
    const double R = (Loo - Lmax) / (Loo - Lc);
    return std::pow(R, Z / K) - (Z * (Lc - Lm) + K * (Loo - Lm)) / (Z * (Lmax - Lm) + K * (Loo - Lm));
}
} // namespace

std::optional<double> AultEhrhardtZ(double Loo, double K, double Lm, double Lc, double Lmax)
{
    // Below Lmean the reciprocal form's right side has a pole, across which
    // the difference changes sign without a root.
    if (!(Lmax > Lm))
        return std::nullopt;
    // The Beverton and Holt value, where the right side's numerator vanishes;
    // in double, since its single-precision value can lie many steps below a
    // root next to it (a step of 0.01 is under a float's spacing above 2^17).
    const double start = K * (Loo - Lm) / (Lm - Lc);
    const auto difference = [&](double Z) { return AultEhrhardtDifference(Loo, K, Lm, Lc, Lmax, Z); };
    const auto changesSign = [](double a, double b) { return (a <= 0 && b >= 0) || (a >= 0 && b <= 0); };
    // Bisection inside a step whose ends differ in sign (or one is 0), until
    // the step is narrower than the tolerance or no double lies inside it
    // (above 2^33 neighbouring doubles lie farther apart than the tolerance).
    const auto refine = [&](double lo, double dLo, double hi, double dHi) {
        if (dLo == 0)
            return lo;
        if (dHi == 0)
            return hi;
        while (hi - lo > kAultEhrhardtTolerance) {
            const double mid = 0.5 * (lo + hi);
            if (!(mid > lo && mid < hi))
                break;
            const double dMid = difference(mid);
            if (dMid == 0)
                return mid;
            if (changesSign(dLo, dMid)) {
                hi = mid;
            } else {
                lo = mid;
                dLo = dMid;
            }
        }
        return 0.5 * (lo + hi);
    };
    // Above the Beverton and Holt value the right side is negative and the
    // left positive, so no root lies higher; the root lies at that value itself
    // when the left side is 0 (Lmax = Loo) or below the smallest double. One
    // step up finds it there, wherever rounding left the value.
    const double top = std::max(start, kAultEhrhardtMinZ);
    const double dTop = difference(top);
    const double above = top + AultEhrhardtStepAt(top);
    const double dAbove = difference(above);
    if (changesSign(dTop, dAbove))
        return refine(top, dTop, above, dAbove);
    // The walk down from that value: the first step that changes sign holds
    // the root.
    double downTop = top, dDownTop = dTop;
    while (downTop > kAultEhrhardtMinZ) {
        const double Z = std::max(downTop - AultEhrhardtStepAt(downTop), kAultEhrhardtMinZ);
        const double d = difference(Z);
        if (changesSign(d, dDownTop))
            return refine(Z, d, downTop, dDownTop);
        downTop = Z;
        dDownTop = d;
    }
    return std::nullopt;
}

double AultEhrhardtMeanAtZeroZ(double Loo, double Lc, double Lmax)
{
    if (!(Loo > Lmax))
        return Loo;
    return Loo - (Lmax - Lc) / std::log((Loo - Lc) / (Loo - Lmax));
}

QString AultEhrhardtNoRootMessage(double Loo, double Lm, double Lc, double Lmax)
{
    const double meanAtZero = AultEhrhardtMeanAtZeroZ(Loo, Lc, Lmax);
    const QString length = QStringLiteral("0.00");
    if (Lm >= meanAtZero)
        return QStringLiteral("No Z above 0 solves the equation for these entries: Lmean (%1) must be below %2, the "
                              "mean length between L' (%3) and Lmax (%4) as Z approaches 0. Please check the entries.")
            .arg(FormatNumber(Lm, length), FormatNumber(meanAtZero, length), FormatNumber(Lc, length),
                 FormatNumber(Lmax, length));
    // Lmean below that mean: the difference is negative just above 0 and
    // positive at the Beverton and Holt value, so the root lies below the
    // smallest Z the walk tries.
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
