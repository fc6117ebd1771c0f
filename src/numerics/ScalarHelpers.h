#pragma once
// Small numeric procedures: minimum, maximum, exchange, relative change,
// logarithm, power of ten.
#include "numerics/Variant.h"

#include <cstdint>

// Nearest 32-bit integer, halves to the even neighbour; a value outside the
// 32-bit range (or not a number) throws std::overflow_error.
std::int32_t RoundToLong(double value);

std::int16_t GetMinInteger(std::int16_t a, std::int16_t b);
std::int32_t GetMinLong(std::int32_t a, std::int32_t b);
float GetMinSingle(float a, float b);
std::int16_t GetMaxInteger(std::int16_t a, std::int16_t b);
float GetMaxSingle(float a, float b);
double GetMaxDouble(double a, double b);
void SwapLong(std::int32_t& a, std::int32_t& b);
void SwapDouble(double& a, double& b);
void IncrementLong(std::int32_t& value);
void DecrementLong(std::int32_t& value);

// (x - base) / base; for a base of exactly 0, x / 1e-15.
double ComputeRelativeChange(double x, double base);
// value rounded to the decimals (std::round of value x 10^decimals, halves
// away from 0, in double): a length kept as it is shown.
double RoundToDecimals(double value, int decimals);
// Base-10 logarithm of a positive x.
double ComputeLog10(double x);
// How often x is divided by 10 while it is greater than 10 (0 for x <= 10):
// the power of ten of a frequency axis.
std::int32_t ComputeOrderOfMagnitude(const Variant& x);
std::int32_t ComputeOrderOfMagnitude(double x);
