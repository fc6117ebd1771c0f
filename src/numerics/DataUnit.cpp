#include "numerics/DataUnit.h"

#include <cmath>

double DataUnit::size() const
{
    return std::pow(10.0, power);
}

DataUnit DataUnitOf(double size)
{
    DataUnit unit;
    if (!(size > 0) || !std::isfinite(size) || size >= 1)
        return unit;
    unit.power = static_cast<int>(std::floor(std::log10(size)));
    // log10 of an exact power of ten may fall a hair short of the whole number.
    if (std::pow(10.0, unit.power + 1) <= size)
        ++unit.power;
    return unit;
}
