#include "graphics/LabelRow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool IsRoundStep(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        return false;
    const double leading = value / std::pow(10.0, std::floor(std::log10(value)));
    for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::abs(leading - m) <= 1e-6 * m)
            return true;
    return false;
}

namespace {
long long Remainder(long long a, long long k)
{
    const long long r = a % k;
    return r < 0 ? r + k : r;
}

// Whether every k-th label (by ordinal) clears its neighbour shown; false
// where that leaves fewer than two.
bool Fits(const LabelRow& row, long long k, double pixelsPerUnit)
{
    std::size_t shown = 0, previous = 0;
    for (std::size_t i = 0; i < row.at.size(); ++i) {
        if (Remainder(row.ordinal[i], k) != 0)
            continue;
        if (shown > 0) {
            const double apart = std::abs(static_cast<double>(row.at[i]) - row.at[previous]) * pixelsPerUnit;
            if (apart < (row.extent[i] + row.extent[previous]) / 2.0 + kLabelRowGapPixels)
                return false;
        }
        previous = i;
        ++shown;
    }
    return shown >= 2;
}
} // namespace

int LabelRow::strideAt(double pixelsPerUnit) const
{
    const std::size_t n = at.size();
    if (n < 2 || extent.size() != n || ordinal.size() != n)
        return 1;
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        return 0;
    // Ticks a round step apart: labels a round step apart; else round
    // numbers of ticks.
    const bool roundTicks = IsRoundStep(step);
    const double unit = roundTicks ? step : 1.0;
    long long span = 0;
    for (std::size_t i = 0; i < n; ++i)
        span = std::max(span, std::llabs(ordinal[i] - ordinal[0]));
    // The labels' step L runs through 1, 2, 2.5, 5 times the powers of ten
    // from the ticks' own; k = L / unit where that is whole. Past the span
    // no two labels are left.
    double power = std::pow(10.0, std::floor(std::log10(unit) + 1e-9));
    for (int decades = 0; decades < 40; ++decades, power *= 10)
        for (const double m : {1.0, 2.0, 2.5, 5.0}) {
            const double k = std::nearbyint(m * power / unit);
            if (k < 1 || std::abs(k * unit - m * power) > 1e-6 * m * power)
                continue;
            if (k > static_cast<double>(span))
                return 0;
            if (Fits(*this, static_cast<long long>(k), pixelsPerUnit))
                return static_cast<int>(k);
        }
    return 0;
}

bool LabelRow::shows(std::size_t i, double pixelsPerUnit) const
{
    if (i >= at.size())
        return false;
    const int k = strideAt(pixelsPerUnit);
    if (k == 0)
        return i == 0;
    return Remainder(ordinal[i], k) == 0;
}
