/*
 * Stateless scalar helpers for rounding, comparing, exchanging and scaling, each working alone
 * except that the Variant form of the order of magnitude hands its converted value to the double
 * form.
 */
#include "numerics/ScalarHelpers.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

std::int32_t RoundToLong(double value)
{
    const double rounded = std::nearbyint(value);
    // Tested before the cast, which is undefined outside the range; the negated form also catches
    // NaN, for which both comparisons are false.
    if (!(rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        throw std::overflow_error("Overflow: value outside the 32-bit integer range");
    return static_cast<std::int32_t>(rounded);
}

std::int16_t GetMinInteger(std::int16_t a, std::int16_t b) { return a < b ? a : b; }
std::int32_t GetMinLong(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
float GetMinSingle(float a, float b) { return a < b ? a : b; }
std::int16_t GetMaxInteger(std::int16_t a, std::int16_t b) { return a > b ? a : b; }
float GetMaxSingle(float a, float b) { return a > b ? a : b; }
double GetMaxDouble(double a, double b) { return a > b ? a : b; }
void SwapLong(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }
void SwapDouble(double& a, double& b) { std::swap(a, b); }
void IncrementLong(std::int32_t& value) { ++value; }
void DecrementLong(std::int32_t& value) { --value; }

double ComputeRelativeChange(double x, double base)
{
    if (base == 0.0)
        return x / 1e-15;
    return (x - base) / base;
}

double ComputeLog10(double x) { return std::log(x) / std::log(10.0); }

std::int32_t ComputeOrderOfMagnitude(double x)
{
    std::int32_t k = 0;
    // The comparison is strict, so an exact 10 is not divided: 1000 goes to 100, then 10, and
    // gives 2, while 1001 gives 3.
    while (x > 10.0) {
        ++k;
        x /= 10.0;
    }
    return k;
}

std::int32_t ComputeOrderOfMagnitude(const Variant& x) { return ComputeOrderOfMagnitude(x.toDouble()); }

double RoundToDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
