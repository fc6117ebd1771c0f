/*
 * Growth, gear selection and cohort arithmetic for length-structured data, in functions that keep
 * no state between calls. The growth curve is inverted to turn lengths into ages and durations,
 * and the class arrays apply those inversions up to the class holding Loo. Cohorts are worked
 * backwards: SolveClassF starts from the Pope step, refines the exploitation rate by iteration and
 * hands the result to SolveCatchEquation for the final root. Results that are not finite are
 * mostly replaced by a marker or 0.
 */
#include "numerics/StockFormulas.h"

#include "numerics/ScalarHelpers.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.28318530717958;

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

double ComputeVBGFLength(double t, double Loo, double K, double t0)
{
    return Loo * (1.0 - std::exp(-K * (t - t0)));
}

double ComputeSeasonalVBGFLength(double t, double Loo, double K, double t0, double C, double WP)
{
    // The growth rate works out as K(1 + C cos(2π(t - ts))), so with this half-year shift it is
    // K(1 - C) at t = WP.
    const double ts = WP - 0.5;
    const double D = C * K / kTwoPi;
    // The sine term in t0 cancels the one in t when t = t0, which keeps the length 0 there.
    const double E = -K * (t - t0) - D * std::sin(kTwoPi * (t - ts)) + D * std::sin(kTwoPi * (t0 - ts));
    return Loo * (1.0 - std::exp(E));
}

double ComputeAgeFromLength(double L, double Loo, double K, double t0)
{
    // At L >= Loo the logarithm below would take 0 or a negative number.
    if (L >= Loo || K == 0.0)
        return kMissingValue;
    return FiniteOr(t0 - std::log(1.0 - L / Loo) / K, kMissingValue);
}

float ComputeRelativeAge(float L, float Loo, float K)
{
    if (L >= Loo || K == 0.0f)
        return static_cast<float>(kMissingValue);
    const double age = -std::log(1.0 - static_cast<double>(L) / Loo) / K;
    return static_cast<float>(FiniteOr(age, kMissingValue));
}

double ComputeGrowthTime(double L1, double L2, double Loo, double K)
{
    // This comes before the test for equal lengths, so two equal lengths at or above Loo have no
    // growth time, while equal lengths below it take 0 even when K is 0.
    if (L1 > L2 || L2 >= Loo)
        return kNoGrowthTime;
    if (L1 == L2)
        return 0.0;
    if (K == 0.0)
        return kNoGrowthTime;
    return FiniteOr(std::log((Loo - L1) / (Loo - L2)) / K, kNoGrowthTime);
}

std::int32_t ComputeClassIndex(double first, double width, double L)
{
    // Classes count from 0, and truncation goes towards 0: with first 10 and width 2, L = 15 gives
    // 2, and L = 9 gives 0 as well.
    const double position = std::trunc((L - first) / width);
    if (!std::isfinite(position))
        return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Clamped first, since casting a double outside the 32-bit range is undefined.
    return static_cast<std::int32_t>(position < kMin ? kMin : (position > kMax ? kMax : position));
}

std::int32_t CountClassesAboveLength(double first, double width, std::int32_t n, double L)
{
    const std::int32_t k = ComputeClassIndex(first, width, L);
    if (k >= n)
        return 0;
    // The class holding L is counted too: n = 10 and k = 3 give 7.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(n) - k);
}

DoubleArray ComputeClassMidpointAges(double first, double width, std::int32_t n, double Loo, double K, double t0)
{
    DoubleArray ages(1, n, 0.0);
    // The class holding Loo and those after it keep age 0: with first 10, width 2 and Loo 15, only
    // the midpoints 11 and 13 get an age.
    const std::int32_t m = GetMinLong(ComputeClassIndex(first, width, Loo), n);
    for (std::int32_t i = 0; i < m; ++i)
        ages(i + 1) = ComputeAgeFromLength(first + width / 2 + i * width, Loo, K, t0);
    return ages;
}

DoubleArray ComputeClassGrowthTimes(double first, double width, std::int32_t n, double Loo, double K)
{
    DoubleArray times(1, n, 0.0);
    const std::int32_t m = GetMinLong(ComputeClassIndex(first, width, Loo), n);
    // When Loo falls exactly on a class boundary, the last class treated ends at Loo and receives
    // kNoGrowthTime instead of a duration.
    for (std::int32_t i = 1; i <= m; ++i) {
        const double lower = first + (i - 1) * width;
        times(i) = ComputeGrowthTime(lower, lower + width, Loo, K);
    }
    return times;
}

double ComputeLogisticOgive(double L, double a, double b) { return 1.0 / (1.0 + std::exp(-(L * b + a))); }

DoubleArray ComputeTwoLimbSelection(const DoubleArray& lengths, double L50First, double spreadFirst,
                                    double L50Second, double spreadSecond)
{
    DoubleArray result(lengths.lo(), lengths.hi(), 0.0);
    if (spreadFirst == 0.0 || spreadSecond == 0.0)
        return result;
    const double ln3 = std::log(3.0);
    // The spread is the distance from 25 % to 75 % selection: half a spread above L50 the exponent
    // is ln 3, giving 1 / (1 + 1/3) = 0.75. A negative spread makes the limb fall with length.
    const double slope1 = 2.0 * ln3 / spreadFirst;
    const double slope2 = 2.0 * ln3 / spreadSecond;
    const double intercept1 = -slope1 * L50First;
    const double intercept2 = -slope2 * L50Second;
    for (int i = lengths.lo(); i <= lengths.hi(); ++i)
        result(i) = ComputeLogisticOgive(lengths(i), intercept1, slope1) *
                    ComputeLogisticOgive(lengths(i), intercept2, slope2);
    return result;
}

double ComputePopeCohortStep(double Nnext, double catchInClass, double M, double dt)
{
    // Half the interval's survival is undone on each side of the catch, as if it were all taken
    // midway.
    const double X = std::exp(M * dt / 2.0);
    return (Nnext * X + catchInClass) * X;
}

SingleArray SolveClassF(double Nnext, double catchInClass, double M, double dt)
{
    SingleArray result(0, 1, 0.0f);
    // A positive floor keeps the logarithm of nNext / N finite when no survivors are given.
    const double nNext = Nnext > 0.0 ? Nnext : 1e-15;
    double N = ComputePopeCohortStep(nNext, catchInClass, M, dt);
    result(0) = static_cast<float>(N);
    if (catchInClass <= 0.0)
        return result;
    double D = N - nNext;
    if (!(D > 0.0) || !(dt > 0.0))
        return result; // no deaths to share out, or no time: F undefined
    // Exploitation rate F / Z, refined until N = N' e^(Z dt) holds with
    // catch = (F / Z)(N - N').
    double E = catchInClass / D;
    double previousE = 0.0;
    double fDt = 0.0;
    for (int iteration = 1; iteration <= 100; ++iteration) {
        // Deaths are the catch divided by the exploitation rate; the first pass merely reproduces
        // the D from the Pope step.
        if (E > 0.0)
            D = catchInClass / E;
        N = D + nNext;
        const double zDt = -std::log(nNext / N);
        fDt = E * zDt;
        E = fDt / (M * dt + fDt);
        if (!std::isfinite(E))
            break;
        if (iteration > 1 && std::fabs(ComputeRelativeChange(E, previousE)) <= 1e-5)
            break;
        previousE = E;
    }
    // The iteration's answer is the start of Newton's method, which takes it
    // to the root; should Newton fail (it does not on any catch the analysis
    // holds), the iteration's answer stands.
    const CatchEquationRoot root = SolveCatchEquation(nNext, catchInClass, M * dt, fDt);
    if (root.status == CatchEquationRoot::Status::Settled && root.f > 0.0) {
        // N is recomputed from the root so that the stored number and F satisfy the same survival
        // equation.
        const double settledN = nNext * std::exp(M * dt + root.f);
        if (std::isfinite(settledN)) {
            fDt = root.f;
            N = settledN;
        }
    }
    result(0) = static_cast<float>(N);
    result(1) = static_cast<float>(FiniteOr(fDt / dt, 0.0));
    return result;
}

CatchEquationRoot SolveCatchEquation(double Nnext, double C, double m, double fStart, int maxPasses)
{
    CatchEquationRoot root;
    double f = fStart;
    for (;;) {
        if (root.passes == maxPasses) {
            root.status = CatchEquationRoot::Status::NotSettled;
            break;
        }
        ++root.passes;
        const double Z = m + f;
        const double eZ = std::exp(-Z);
        // The catch equation with N = Nnext e^Z, multiplied by e^-Z so that its terms do not grow
        // with e^Z; the next line is its derivative in f.
        const double residual = (f / Z) * Nnext * (1 - eZ) - C * eZ;
        const double slope = C * eZ + Nnext * m * (1 - eZ) / (Z * Z) + Nnext * f * eZ / Z;
        const double next = f - residual / slope;
        // Z = 0 ends here through 0 / 0, and f keeps its last finite-step value.
        if (!std::isfinite(next)) {
            root.status = CatchEquationRoot::Status::NotFinite;
            break;
        }
        if (std::fabs(f - next) <= 1e-9 * std::fabs(f)) {
            root.status = CatchEquationRoot::Status::Settled;
            break;
        }
        f = next;
    }
    root.f = f;
    return root;
}

float ComputeNumberDying(float catchInClass, float M, float F)
{
    // Deaths are the catch over F / Z: a catch of 100 with M = 0.2 and F = 0.3 gives 100 / 0.6,
    // about 167.
    const double exploitation = static_cast<double>(F) / (static_cast<double>(M) + F);
    if (!std::isfinite(exploitation) || exploitation == 0.0)
        return 0.0f;
    return static_cast<float>(FiniteOr(catchInClass / exploitation, 0.0));
}

float ComputeMeanNumberInClass(float N1, float N2, float Z, float dt)
{
    const double zDt = static_cast<double>(Z) * dt;
    if (zDt == 0.0)
        return 0.0f;
    return static_cast<float>(FiniteOr((static_cast<double>(N1) - N2) / zDt, 0.0));
}

float IntegrateClassWeight(float L, float width, float a, float b)
{
    // The power rule used below would divide by b + 1 = 0.
    if (b == -1.0f)
        return 0.0f;
    const float upper = L + width;
    const double power = static_cast<double>(b) + 1.0;
    const double value = a / power * (std::pow(static_cast<double>(upper), power) - std::pow(static_cast<double>(L), power));
    return static_cast<float>(FiniteOr(value, 0.0));
}

float ComputeKForFixedLoo(float currentLoo, const SingleArray& growthRatesPerDay, const SingleArray& meanLengths,
                          float& currentK)
{
    constexpr float kMissing = static_cast<float>(kMissingValue);
    if (growthRatesPerDay.empty() || meanLengths.empty()) {
        currentK = kMissing;
        return currentK;
    }
    const float meanRate = ComputeMeanSingle(growthRatesPerDay);
    const float meanLength = ComputeMeanSingle(meanLengths);
    if (meanLength >= currentLoo) {
        currentK = kMissing;
        return currentK;
    }
    currentK = static_cast<float>(static_cast<double>(meanRate) / (static_cast<double>(currentLoo) - meanLength));
    // The rates are per day, so K becomes yearly: 0.05 a day with Loo 100 and mean length 50 gives
    // 0.001, then 0.365.
    currentK = static_cast<float>(static_cast<double>(currentK) * 365.0);
    return currentK;
}
