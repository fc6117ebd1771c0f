#include "numerics/DataUnit.h"

#include <cmath>

namespace {
// A thousand, or a million: a file is taken smaller at most twice.
constexpr int kMostScalings = 2;
// The narrowest class the rules of whole units take as they are: a quarter,
// with 4 % of room for a width taken from 32-bit lengths (0.2499 for 0.25).
constexpr double kQuarter = 0.24;

bool Positive(double value)
{
    return value > 0 && std::isfinite(value);
}

// The power of ten in which a whole-unit rule takes data of the given size:
// 0 for a size of 1 or more, or one that is no positive finite number; else
// that of its first figure (-2 for 0.0515).
int WholeUnitPower(double size)
{
    if (!Positive(size) || size >= 1)
        return 0;
    auto power = static_cast<int>(std::floor(std::log10(size)));
    // log10 of an exact power of ten may fall a hair short of the whole number.
    if (std::pow(10.0, power + 1) <= size)
        ++power;
    return power;
}
} // namespace

double DataUnit::size() const
{
    return std::pow(10.0, power);
}

double DataUnit::toUnits(double value) const
{
    if (power == 0)
        return value;
    const double inUnits = value / size();
    if (inUnits == 0 || !std::isfinite(inUnits))
        return inUnits;
    // Rounded to whole units of the sixth figure, by an exact power of ten
    // (a division by 10^3 gives the nearest double of 775.125; a product by
    // 10^-3, which no double holds, may not).
    constexpr int kFigures = 6;
    const int shift = kFigures - 1 - static_cast<int>(std::floor(std::log10(std::fabs(inUnits))));
    if (shift >= 0) {
        const double scale = std::pow(10.0, shift);
        return std::nearbyint(inUnits * scale) / scale;
    }
    const double scale = std::pow(10.0, -shift);
    return std::nearbyint(inUnits / scale) * scale;
}

double LengthScale::curveOffset() const
{
    return 0.005 / std::pow(10.0, finer);
}

double LengthScale::lengthStep() const
{
    return 0.5 / std::pow(10.0, finer);
}

LengthScale LengthScaleOf(double classWidth, double size)
{
    LengthScale scale;
    // Classes tell how finely the file measures; without them its largest
    // length does.
    const bool classes = Positive(classWidth);
    const double measure = classes ? classWidth : size;
    const double least = classes ? kQuarter : 1.0;
    if (Positive(measure))
        while (scale.finer < 3 * kMostScalings && measure * std::pow(10.0, scale.finer) < least)
            scale.finer += 3;
    scale.unit.power = WholeUnitPower(size * std::pow(10.0, scale.finer)) - scale.finer;
    return scale;
}
