/*
 * Turns a matrix of frequencies, one row per sample and one column per class, into input for later
 * analysis. PrepareCatchSamples rescales each row by its total and can then multiply it by a
 * weight from ComputeTemporalWeights, which rests on the sample dates; PoolChosenSamples adds
 * selected rows into one. The functions share no changing state, and the month check is left to
 * the caller.
 */
#include "numerics/CatchSamples.h"

#include "numerics/Bhattacharya.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
}

int DayOfYearNoLeap(int month, int day)
{
    const int before = month >= 1 && month <= 12 ? kDaysBeforeMonth[month] : 0;
    // 15 March gives 59 + 15 = 74. 29 February gives 60, the same as 1 March.
    return before + day;
}

Array1<double> ComputeTemporalWeights(const Array1<std::int16_t>& month, const Array1<std::int16_t>& day,
                                      int numSamples)
{
    Array1<double> weights(1, numSamples, 0.0);
    if (numSamples < 1)
        return weights;
    std::vector<int> d(static_cast<std::size_t>(numSamples) + 1, 0);
    for (int s = 1; s <= numSamples; ++s)
        d[static_cast<std::size_t>(s)] = DayOfYearNoLeap(month(s), day(s));
    for (int s = 1; s <= numSamples; ++s) {
        const int here = d[static_cast<std::size_t>(s)];
        const int previous = s > 1 ? d[static_cast<std::size_t>(s - 1)] : 0;
        // Samples on days 15, 45 and 105 lie 15, 30 and 60 days from their nearer neighbours; the
        // last one compares 60 with 15 + 365 - 105 = 275. A sample dated the same day as a
        // neighbour gets weight 0.
        const int next = s < numSamples ? d[static_cast<std::size_t>(s + 1)] : d[1] + 365;
        const float d1 = static_cast<float>(std::abs(previous - here));
        const float d2 = static_cast<float>(std::abs(next - here));
        const double w = d2 < d1 ? d2 : d1;
        weights(s) = std::sqrt(w);
    }
    return weights;
}

namespace {
// The percentage and square-root rules with the sample totals summed in
// single precision; a sample whose total is 0 stays 0.
Array2<double> TransformWithSingleTotals(const Array2<double>& m, CatchTransform rule)
{
    if (rule == CatchTransform::Raw)
        return m;
    Array2<double> result(m.rowLo(), m.rowHi(), m.colLo(), m.colHi(), 0.0);
    for (int r = m.rowLo(); r <= m.rowHi(); ++r) {
        // Each addition is rounded to float, so the total can depend on the column order.
        float total = 0.0f;
        for (int c = m.colLo(); c <= m.colHi(); ++c)
            total = static_cast<float>(total + m(r, c));
        if (!(total > 0.0f))
            continue;
        // With a total of 400, a frequency of 40 becomes 10 under the percentage rule and 40 x 100
        // / 20 = 200 under the square-root rule.
        const double divisor = rule == CatchTransform::PercentOfTotal ? double(total) : std::sqrt(double(total));
        for (int c = m.colLo(); c <= m.colHi(); ++c)
            result(r, c) = m(r, c) * 100.0 / divisor;
    }
    return result;
}
} // namespace

Array2<double> PrepareCatchSamples(const Array2<double>& frequencies, CatchTransform rule, bool temporalWeighting,
                                   const Array1<std::int16_t>& month, const Array1<std::int16_t>& day)
{
    return PrepareCatchSamples(frequencies, rule, temporalWeighting, month, day, CatchSampleOptions{});
}

int FirstSampleWithInvalidMonth(const Array1<std::int16_t>& month, int numSamples)
{
    for (int s = 1; s <= numSamples; ++s) {
        // A sample without an entry in the month array counts as month 0 and is reported as
        // invalid.
        const int m = month.contains(s) ? month(s) : 0;
        if (m < 1 || m > 12)
            return s;
    }
    return 0;
}

Array2<double> PrepareCatchSamples(const Array2<double>& frequencies, CatchTransform rule, bool temporalWeighting,
                                   const Array1<std::int16_t>& month, const Array1<std::int16_t>& day,
                                   const CatchSampleOptions& options)
{
    Array2<double> result = options.singlePrecisionTotals
                                 ? TransformWithSingleTotals(frequencies, rule)
                                 : TransformFrequencyMatrix(frequencies, static_cast<int>(rule));
    if (!temporalWeighting)
        return result;
    // Weighting follows the transformation: applied before the percentage rule, the weight would
    // cancel out in the division by the total.
    const Array1<double> weights = ComputeTemporalWeights(month, day, result.rows());
    for (int s = result.rowLo(); s <= result.rowHi(); ++s) {
        // Weights are indexed from 1, whatever the first row index of the matrix.
        const double w = weights(s - result.rowLo() + 1);
        for (int c = result.colLo(); c <= result.colHi(); ++c)
            result(s, c) *= w;
    }
    return result;
}

Array1<float> PoolChosenSamples(const Array2<double>& frequencies, const std::vector<bool>& chosen)
{
    Array1<float> pooled(1, frequencies.cols(), 0.0f);
    for (int s = frequencies.rowLo(); s <= frequencies.rowHi(); ++s) {
        const auto k = static_cast<std::size_t>(s - frequencies.rowLo());
        // Samples beyond the end of chosen count as not chosen. If none is chosen the result is
        // all zeros, which AnySampleChosen can tell apart from empty catches.
        if (k >= chosen.size() || !chosen[k])
            continue;
        for (int c = frequencies.colLo(); c <= frequencies.colHi(); ++c) {
            float& total = pooled(c - frequencies.colLo() + 1);
            total = static_cast<float>(total + frequencies(s, c));
        }
    }
    return pooled;
}

bool AnySampleChosen(const std::vector<bool>& chosen)
{
    for (const bool c : chosen)
        if (c)
            return true;
    return false;
}
