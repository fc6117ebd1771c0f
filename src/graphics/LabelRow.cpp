#include "graphics/LabelRow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

bool OffStep(const LabelRow& row, std::size_t i)
{
    return i < row.offStep.size() && row.offStep[i];
}

// Whether labels i and j stand clear of each other.
bool Clear(const LabelRow& row, std::size_t i, std::size_t j, double pixelsPerUnit)
{
    const double apart = std::abs(static_cast<double>(row.at[i]) - row.at[j]) * pixelsPerUnit;
    return apart >= (row.extent[i] + row.extent[j]) / 2.0 + kLabelRowGapPixels;
}

// Whether label i is one of every k-th on the steps (k 0: only the first).
bool OnStride(const LabelRow& row, std::size_t i, long long k)
{
    if (OffStep(row, i))
        return false;
    if (k == 0) {
        for (std::size_t j = 0; j < i; ++j)
            if (!OffStep(row, j))
                return false;
        return true;
    }
    return Remainder(row.ordinal[i], k) == 0;
}

// Whether every k-th label (by ordinal) clears its neighbour shown; false
// where that leaves fewer than two.
bool Fits(const LabelRow& row, long long k, double pixelsPerUnit)
{
    std::size_t shown = 0, previous = 0;
    for (std::size_t i = 0; i < row.at.size(); ++i) {
        if (!OnStride(row, i, k))
            continue;
        if (shown > 0 && !Clear(row, i, previous, pixelsPerUnit))
            return false;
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
    std::optional<long long> lowest, highest;
    for (std::size_t i = 0; i < n; ++i)
        if (!OffStep(*this, i)) {
            lowest = std::min(lowest.value_or(ordinal[i]), ordinal[i]);
            highest = std::max(highest.value_or(ordinal[i]), ordinal[i]);
        }
    const long long span = lowest ? *highest - *lowest : 0;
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
    if (extent.size() != at.size() || ordinal.size() != at.size())
        return true;
    const int k = strideAt(pixelsPerUnit);
    if (!OffStep(*this, i))
        return OnStride(*this, i, k);
    // Off the steps: shown where it clears the nearest labels shown on
    // either side of it along the axis.
    std::optional<std::size_t> below, above;
    for (std::size_t j = 0; j < at.size(); ++j) {
        if (j == i || !OnStride(*this, j, k))
            continue;
        if (at[j] <= at[i] && (!below || at[j] > at[*below]))
            below = j;
        if (at[j] >= at[i] && (!above || at[j] < at[*above]))
            above = j;
    }
    return (!below || Clear(*this, i, *below, pixelsPerUnit)) && (!above || Clear(*this, i, *above, pixelsPerUnit));
}
