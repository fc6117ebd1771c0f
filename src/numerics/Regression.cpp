#include "numerics/Regression.h"

#include <cmath>

namespace {

constexpr float kHugeF = 1e22f;

// Sums and sums of squares of deviations over a set of points. The running
// sums and the means are kept in double: held in 32-bit floats, a sum of x
// near 12345.6 with a spread of 0.001 (or of decimal-year dates within a
// week) loses the spread to rounding, and the slope goes off by percents.
struct Moments {
    int n = 0;
    double sumX = 0.0;
    double sumY = 0.0;
    double meanX = 0.0;
    double meanY = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
};

float Stored(double value) { return static_cast<float>(value); }

// xAt(k) and yAt(k) give point k = 0 .. n-1: the means first, then the sums
// of squares and products of the deviations from them (two passes).
template <class XAt, class YAt>
Moments ComputeMoments(int n, XAt xAt, YAt yAt)
{
    Moments m;
    m.n = n;
    for (int k = 0; k < n; ++k) {
        m.sumX += xAt(k);
        m.sumY += yAt(k);
    }
    m.meanX = m.sumX / n;
    m.meanY = m.sumY / n;
    for (int k = 0; k < n; ++k) {
        const double dx = static_cast<double>(xAt(k)) - m.meanX;
        const double dy = static_cast<double>(yAt(k)) - m.meanY;
        m.sxx += dx * dx;
        m.syy += dy * dy;
        m.sxy += dx * dy;
    }
    return m;
}

float StandardDeviation(double sumOfSquares, int n)
{
    return n > 1 ? Stored(std::sqrt(sumOfSquares / (n - 1))) : 0.0f;
}

// Least-squares slope Σ(x - x̄)(y - ȳ) / Σ(x - x̄)². Σ(x - x̄)·y, the same
// sum in exact arithmetic, also holds ȳ·Σ(x - x̄), which a mean off by its
// rounding leaves far from 0 where x lies far from 0 with a narrow spread
// (years with a fraction).
float LeastSquaresSlope(const Moments& m)
{
    return Stored(m.sxy / m.sxx);
}

bool RoundsToUnity(float r)
{
    const double rounded = std::nearbyint(static_cast<double>(r) * 1e5) / 1e5;
    return rounded == 1.0 || rounded == -1.0;
}

// 95 % limits of r from Fisher's z transformation (Fisher 1921).
void FisherLimits(float r, int n, float& lower, float& upper)
{
    lower = 0.0f;
    upper = 0.0f;
    if (n < 4 || RoundsToUnity(r))
        return;
    const double z = 0.5 * std::log((1.0 + r) / (1.0 - r));
    const double sigma = 1.0 / std::sqrt(static_cast<double>(n - 3));
    const double zL = z - 1.96 * sigma;
    const double zU = z + 1.96 * sigma;
    lower = Stored((std::exp(2.0 * zL) - 1.0) / (std::exp(2.0 * zL) + 1.0));
    upper = Stored((std::exp(2.0 * zU) - 1.0) / (std::exp(2.0 * zU) + 1.0));
}

void Put(SingleArray& stats, int element, double value) { stats.at(element) = Stored(value); }

void PutZeros(SingleArray& stats, int from, int to)
{
    for (int k = from; k <= to; ++k)
        stats.at(k) = 0.0f;
}

// The statistics both regressions share, elements 2 to 16: line, standard
// errors, 95 % limits of intercept and slope, means, standard deviations, r
// and its limits.
struct LineStatistics {
    float a, b, seA, seB, t, meanX, meanY, sdX, sdY, r, rLower, rUpper;
};

void PutLineStatistics(SingleArray& stats, const LineStatistics& l)
{
    const bool limits = l.t != 0.0f;
    Put(stats, 2, l.a);
    Put(stats, 3, l.b);
    Put(stats, 4, l.seA);
    Put(stats, 5, l.seB);
    Put(stats, 6, limits ? l.a - static_cast<double>(l.t) * l.seA : 0.0);
    Put(stats, 7, limits ? l.a + static_cast<double>(l.t) * l.seA : 0.0);
    Put(stats, 8, limits ? l.b - static_cast<double>(l.t) * l.seB : 0.0);
    Put(stats, 9, limits ? l.b + static_cast<double>(l.t) * l.seB : 0.0);
    Put(stats, 10, l.meanX);
    Put(stats, 11, l.meanY);
    Put(stats, 12, l.sdX);
    Put(stats, 13, l.sdY);
    Put(stats, 14, l.r);
    Put(stats, 15, l.rLower);
    Put(stats, 16, l.rUpper);
}

// Element of an array at position p (1-based).
float AtPosition(const SingleArray& values, int p) { return values.at(values.lo() + p - 1); }

} // namespace

int StudentTRow(int df)
{
    if (df <= 30)
        return df;
    const int row = 30 + (df - 30) / 10;
    return row > 38 ? 38 : row;
}

float StudentT95(int df, bool geometricMean)
{
    if (df < 1)
        return 0.0f;
    const int row = StudentTRow(df);
    if (geometricMean && row == 8)
        return 2.31f;
    return StudentTTable[row];
}

void FitLinearRegression(const SingleArray& x, const SingleArray& y, std::int32_t first, std::int32_t last,
                         SingleArray& stats)
{
    const int n = last - first + 1;
    if (n <= 0) {
        PutZeros(stats, 1, 17);
        return;
    }
    auto xAt = [&](int k) { return AtPosition(x, first + k); };
    auto yAt = [&](int k) { return AtPosition(y, first + k); };
    const Moments m = ComputeMoments(n, xAt, yAt);
    const float sdX = StandardDeviation(m.sxx, n);
    const float sdY = StandardDeviation(m.syy, n);

    float r = 0.0f, a = 0.0f, b = 0.0f, f = 0.0f;
    float seA = 0.0f, seB = 0.0f, t = 0.0f, rLower = 0.0f, rUpper = 0.0f;
    if (m.syy <= 0.0) {
        // All y equal: the horizontal line through their mean.
        r = 1.0f;
        a = Stored(m.meanY);
        f = kHugeF;
    } else if (m.sxx <= 0.0) {
        // All x equal: no line can be fitted; a flat line with r = 0.
        a = Stored(m.meanY);
    } else {
        r = Stored(m.sxy / std::sqrt(m.sxx * m.syy));
        b = LeastSquaresSlope(m);
        a = Stored((m.sumY - static_cast<double>(b) * m.sumX) / n);
        if (n >= 3) {
            double ssr = 0.0;
            double sse = 0.0;
            for (int k = 0; k < n; ++k) {
                const double fitted = static_cast<double>(a) + static_cast<double>(b) * xAt(k);
                ssr += (fitted - m.meanY) * (fitted - m.meanY);
                sse += (yAt(k) - fitted) * (yAt(k) - fitted);
            }
            const float mse = Stored(sse / (n - 2));
            const float msr = Stored(ssr);
            f = mse <= 0.0f ? kHugeF : Stored(static_cast<double>(msr) / mse);
            const double rootMse = std::sqrt(static_cast<double>(mse));
            seA = Stored(std::sqrt((1.0 + m.sumX * m.sumX / (static_cast<double>(n) * m.sxx)) / n) * rootMse);
            seB = Stored(std::sqrt(1.0 / m.sxx) * rootMse);
            t = StudentT95(n - 2);
            FisherLimits(r, n, rLower, rUpper);
        }
    }
    Put(stats, 1, n);
    PutLineStatistics(stats, {a, b, seA, seB, t, Stored(m.meanX), Stored(m.meanY), sdX, sdY, r, rLower, rUpper});
    Put(stats, 17, f);
}

void FitGMRegression(const SingleArray& x, const SingleArray& y, int first, int last, SingleArray& stats)
{
    const int n = last - first + 1;
    Put(stats, 1, n);
    if (n <= 0) {
        PutZeros(stats, 1, 13);
        return;
    }
    auto xAt = [&](int k) { return x.at(first + k); };
    auto yAt = [&](int k) { return y.at(first + k); };
    const Moments m = ComputeMoments(n, xAt, yAt);
    if (m.sxx == 0.0) {
        PutZeros(stats, 1, 13);
        return;
    }
    const float sdX = StandardDeviation(m.sxx, n);
    const float sdY = StandardDeviation(m.syy, n);
    float r = 0.0f;
    if (sdY > 0.0f && m.sxy != 0.0)
        r = Stored(m.sxy / sdX / sdY / (n - 1));
    const float b = Stored(m.sxy / m.sxx);
    // b / r equals sy / sx whatever the sign of the correlation; the
    // functional slope takes the sign of r. Without correlation (r = 0) the
    // line is the horizontal one through the mean of y.
    float slope = 0.0f;
    if (r != 0.0f) {
        const double magnitude = std::fabs(static_cast<double>(b) / r);
        slope = Stored(r < 0.0f ? -magnitude : magnitude);
    }
    const float intercept = Stored(m.meanY - static_cast<double>(slope) * m.meanX);

    float seSlope = 0.0f, seIntercept = 0.0f, t = 0.0f, rLower = 0.0f, rUpper = 0.0f;
    if (n >= 3) {
        // Sampling variance of the least-squares slope.
        const double v = (m.syy / m.sxx - static_cast<double>(b) * b) / (n - 2);
        seSlope = Stored(std::sqrt(std::fabs(v)));
        seIntercept = Stored(std::sqrt(std::fabs((m.meanX * m.meanX + m.sxx / n) * v)));
        t = StudentT95(n - 2, true);
        FisherLimits(r, n, rLower, rUpper);
    }
    PutLineStatistics(stats, {intercept, slope, seIntercept, seSlope, t, Stored(m.meanX), Stored(m.meanY), sdX, sdY,
                              r, rLower, rUpper});
}

SingleArray FitSimpleRegression(const SingleArray& x, const SingleArray& y, std::int32_t first, std::int32_t last)
{
    if (first < 1)
        first = 1;
    if (last < 1)
        last = x.size();
    SingleArray result(1, 6, 0.0f);
    const int n = last - first + 1;
    if (n <= 0)
        return result;
    auto xAt = [&](int k) { return AtPosition(x, first + k); };
    auto yAt = [&](int k) { return AtPosition(y, first + k); };
    const Moments m = ComputeMoments(n, xAt, yAt);
    result(3) = Stored(m.meanX);
    result(4) = Stored(m.meanY);
    if (m.syy <= 0.0) {
        result(1) = Stored(m.meanY);
        result(5) = 1.0f;
        result(6) = 1.0f;
        return result;
    }
    if (m.sxx <= 0.0) {
        result(1) = Stored(m.meanY);
        return result;
    }
    const float r = Stored(m.sxy / std::sqrt(m.syy * m.sxx));
    const float b = LeastSquaresSlope(m);
    result(1) = Stored((m.sumY - m.sumX * b) / n);
    result(2) = b;
    result(5) = r;
    result(6) = Stored(static_cast<double>(r) * r);
    return result;
}

SingleArray ComputeRegressionLine(const SingleArray& x, float a, float b, std::int32_t first, std::int32_t last)
{
    if (first <= 0)
        first = 1;
    if (last <= 0)
        last = x.size();
    const int count = last >= first ? last - first + 1 : 0;
    SingleArray result(x.lo(), x.lo() + count - 1);
    for (int k = 0; k < count; ++k)
        result(x.lo() + k) = Stored(static_cast<double>(AtPosition(x, first + k)) * b + a);
    return result;
}
