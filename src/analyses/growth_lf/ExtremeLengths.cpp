/*
 * Fits an extreme-value line to the largest length of each sample and prepares what a plot and a
 * table of it need. The lengths are collected and sorted first, since the fit pairs them by rank
 * with probabilities and reads the smallest and largest from the ends. The fit then yields scale
 * and location, from which the curve points and the predicted maximum follow. The axis and table
 * functions only read the finished fit, and cope with one that stopped early.
 */
#include "analyses/growth_lf/ExtremeLengths.h"

#include "common/NumericInput.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
constexpr double kLastReducedVariate = 6.9;
}

bool LmaxCurvePoint::finite() const
{
    // Limits can be NaN: for a reduced variate far below zero both the probability and the density
    // underflow to 0, and their quotient is 0 / 0.
    return std::isfinite(lower) && std::isfinite(upper) && std::isfinite(position) && std::isfinite(cumProb);
}

ExtremeLengths ComputeExtremeLengths(const Array2<double>& f, double sml, double ci, UnitOfLength unit)
{
    ExtremeLengths e;
    e.classInterval = ci;
    e.unit = unit;
    for (int s = f.rowLo(); s <= f.rowHi(); ++s) {
        int largest = 0;
        // Runs upwards without stopping, so the last positive class wins; its 1-based number
        // leaves 0 to mean a sample without fish. Class 4 with a smallest midlength of 10 and an
        // interval of 2 gives 3 * 2 + 10 = 16.
        for (int c = f.colLo(); c <= f.colHi(); ++c)
            if (f(s, c) > 0)
                largest = c - f.colLo() + 1;
        if (largest == 0) {
            ++e.leftOut;
            continue;
        }
        e.lengths.push_back(static_cast<float>((largest - 1) * ci + sml));
    }
    std::sort(e.lengths.begin(), e.lengths.end());
    return e;
}

double PlotPosition(double y)
{
    return std::nearbyint(540.0 * (y + 1.93) / 8.83);
}

LmaxFit FitExtremeValues(const ExtremeLengths& extremes)
{
    LmaxFit fit;
    fit.extremes = extremes.lengths;
    const int n = static_cast<int>(fit.extremes.size());
    fit.n = n;
    if (n < 2) {
        fit.status = LmaxFit::Status::TooFewSamples;
        return fit;
    }
    // Comparing the ends is enough because the lengths are sorted.
    if (fit.extremes.front() == fit.extremes.back()) {
        fit.status = LmaxFit::Status::NoSpread;
        return fit;
    }
    // Means and standard deviations (divisor n) from the deviations from the
    // means, in double: the sum of squares less the squared sum over n, in
    // single precision, loses the spread of extreme lengths far from 0 with
    // a narrow range (millimetres of large fish), or makes it negative.
    std::vector<float> reduced;
    reduced.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        // Dividing by n + 1 keeps p strictly between 0 and 1, so both logarithms stay finite even
        // for the largest extreme.
        const float p = static_cast<float>(i) / static_cast<float>(n + 1);
        reduced.push_back(-std::log(-std::log(p)));
        const double pd = static_cast<double>(i) / (n + 1);
        fit.sampleCumProb.push_back(pd);
        fit.samplePosition.push_back(PlotPosition(-std::log(-std::log(pd))));
    }
    const auto moments = [n](const std::vector<float>& values) {
        double sum = 0;
        for (const float v : values)
            sum += v;
        const double mean = sum / n;
        double squares = 0;
        for (const float v : values)
            squares += (v - mean) * (v - mean);
        return std::pair{static_cast<float>(mean), static_cast<float>(std::sqrt(squares / n))};
    };
    const auto [meanY, sdY] = moments(reduced);
    const auto [meanX, sdX] = moments(fit.extremes);
    // Matching the two moments gives the line length = location + scale * variate. For extremes 40
    // and 50 the variates are about -0.094 and 0.903, so the scale is 5 / 0.498 = 10.03 and the
    // location 45 - 10.03 * 0.404 = 40.94.
    fit.scale = sdX / sdY;
    fit.location = meanX - fit.scale * meanY;
    const double a = fit.scale, b = fit.location, rootN = std::sqrt(static_cast<double>(n));
    // The curve runs in steps of 0.5 from the smallest extreme to the reduced
    // variate 6.9: lengths so large that those steps would be beyond counting
    // (or lost to rounding) cannot be fitted either.
    const LengthScale scale = LengthScaleOf(extremes.classInterval, fit.observed(), extremes.unit);
    fit.unit = scale.unit;
    const double step = scale.lengthStep();
    const double steps = (b + kLastReducedVariate * a - fit.extremes.front()) / step;
    // The negated comparison also turns away a NaN or infinite step count. The loop below has no
    // bound of its own, so this test must come before it.
    if (!(fit.scale > 0) || !std::isfinite(fit.scale) || !(steps < kMaxLmaxCurvePoints)) {
        fit.status = LmaxFit::Status::CalculationError;
        return fit;
    }
    for (double L = fit.extremes.front();; L += step) {
        const double y = (L - b) / a;
        const double P = std::exp(-std::exp(-y));
        const double g = std::exp(-y - std::exp(-y));
        // The standard error of a quantile: the binomial error of P over n samples, divided by the
        // density g / a, which turns an error in probability into one in length.
        const double s = a * std::sqrt(P * (1 - P)) / (g * rootN);
        LmaxCurvePoint point;
        point.position = PlotPosition(y);
        point.cumProb = P;
        point.lower = L - s;
        point.upper = L + s;
        // The first point past the limit is still stored, so that the limit curves reach beyond
        // the edge of the paper; its predicted length stays 0.
        if (y > kLastReducedVariate) {
            fit.curve.push_back(point);
            break;
        }
        point.predicted = static_cast<float>(L);
        fit.curve.push_back(point);
    }
    // With n at least 2 this is 0.5 or more, so the variate is finite. For the two extremes 40 and
    // 50 it is 0.367, predicting 40.94 + 10.03 * 0.367 = 44.6.
    const double pStar = 1.0 - 1.0 / n;
    const double yStar = -std::log(-std::log(pStar));
    fit.predictedLmax = static_cast<float>(b + a * yStar);
    const double gStar = std::exp(-yStar - std::exp(-yStar));
    const double seStar = a * std::sqrt(pStar * (1 - pStar)) / (gStar * rootN);
    fit.lowerRange = static_cast<float>(fit.predictedLmax - seStar);
    fit.upperRange = static_cast<float>(fit.predictedLmax + seStar);
    return fit;
}

int LmaxAxisTop(const LmaxFit& fit)
{
    double top = 0;
    // The last upper limit rounded up: its whole part alone could leave the
    // axis under it (48.3 under a top of 48).
    if (!fit.curve.empty() && std::isfinite(fit.curve.back().upper))
        top = std::ceil(fit.unit.toUnits(fit.curve.back().upper));
    top = std::max(top, fit.unit.toUnits(fit.observed()));
    const int whole = static_cast<int>(std::ceil(top));
    // Integer division rounds up to the multiple of 4: 49 becomes 52, while 48 stays 48.
    return (whole + 3) / 4 * 4;
}

std::vector<int> LmaxAxisLabels(int top)
{
    // The quarters are exact only for a multiple of 4, as LmaxAxisTop returns: 52 gives 0, 13, 26,
    // 39 and 52.
    return {0, top / 4, top / 2, 3 * top / 4, top};
}

std::vector<LmaxRow> LmaxTableRows(const LmaxFit& fit, int lengthDecimals)
{
    const QString length = QStringLiteral("0.") + QString(lengthDecimals, QLatin1Char('0'));
    std::vector<LmaxRow> rows;
    rows.push_back({QStringLiteral("Extreme lengths"), QStringLiteral("Cumulative probabilities"), {}, {}});
    // A fit that stopped for too few samples or no spread has extremes but no probabilities, so
    // the second text is left empty.
    for (int i = 0; i < fit.n; ++i)
        rows.push_back({FormatNumber(fit.extremes[static_cast<std::size_t>(i)], length),
                        i < static_cast<int>(fit.sampleCumProb.size())
                            ? FormatNumber(fit.sampleCumProb[static_cast<std::size_t>(i)], QStringLiteral("0.000"))
                            : QString(),
                        {},
                        {}});
    rows.push_back({});
    rows.push_back({QStringLiteral("Points of the curves"), {}, {}, {}});
    rows.push_back({QStringLiteral("Cum. Prob."), QStringLiteral("Predicted"), QStringLiteral("Lower Limit"),
                    QStringLiteral("Upper Limit")});
    const int count = static_cast<int>(fit.curve.size());
    // k counts points from 1, hence the k - 1 below; a curve of fewer than five points gives no
    // rows.
    for (int k = 3; k <= count - 2; ++k) {
        const LmaxCurvePoint& p = fit.curve[static_cast<std::size_t>(k - 1)];
        if (!p.finite())
            continue;
        rows.push_back({FormatNumber(p.cumProb, QStringLiteral("0.000")), FormatNumber(p.predicted, length),
                        FormatNumber(p.lower, length), FormatNumber(p.upper, length)});
    }
    return rows;
}
