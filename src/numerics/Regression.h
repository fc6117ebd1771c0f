#pragma once
// Straight lines fitted to paired samples of 32-bit floats: least squares with
// confidence statistics, the geometric-mean (functional) regression of Ricker
// (1973), a plain least-squares line, and the evaluation of a line.
//
// Statistics array (elements 1 to 17, sized by the caller):
//   1 n, 2 intercept, 3 slope, 4 and 5 their standard errors, 6 and 7 the 95 %
//   limits of the intercept, 8 and 9 those of the slope, 10 and 11 the means of
//   x and y, 12 and 13 their standard deviations (divisor n - 1), 14 r, 15 and
//   16 the 95 % limits of r (Fisher's z), 17 F = MSR / MSE.
// Running sums and means are kept in 64-bit (the means first, then the sums
// of the deviations from them); each statistic is stored as a 32-bit float.
//
// Degenerate data never fail; callers test the statistics:
//   - all y equal (or a single point): the horizontal line through the mean of
//     y, r = 1 and F = 1e22 (least squares);
//   - all x equal while y varies (least squares): slope 0, intercept the mean of
//     y, r = 0, F = 0, no standard errors or limits;
//   - fewer than three points: standard errors, limits and F are 0; fewer than
//     four points or |r| that rounds to 1 at five decimals: limits of r are 0;
//   - an empty range: every element written is 0.
#include "numerics/ArrayHelpers.h"

#include <cstdint>

// Two-sided 95 % points of Student's t, rows 1 to 38 (element 0 unused).
// Row df serves df <= 30; rows 31 to 38 serve 40-49, ..., 100-109 and 110 or more.
inline constexpr float StudentTTable[39] = {
    0.0f,  12.71f, 4.3f,  3.18f, 2.78f, 2.57f, 2.45f, 2.37f, 2.306f, 2.262f, 2.23f, 2.2f,  2.18f,
    2.16f, 2.15f,  2.13f, 2.12f, 2.11f, 2.1f,  2.09f, 2.09f, 2.08f,  2.07f,  2.07f, 2.06f, 2.06f,
    2.06f, 2.05f,  2.05f, 2.05f, 2.04f, 2.02f, 2.01f, 2.0f,  2.0f,   1.99f,  1.99f, 1.98f, 1.96f};

// Row of StudentTTable for df degrees of freedom (df >= 1).
int StudentTRow(int df);
// t for df degrees of freedom; the geometric-mean regression reads 2.31 in row 8.
// 0 for df < 1.
float StudentT95(int df, bool geometricMean = false);

// Least squares of y on x over positions first..last of both arrays; fills stats(1..17).
void FitLinearRegression(const SingleArray& x, const SingleArray& y, std::int32_t first, std::int32_t last,
                         SingleArray& stats);
// Geometric-mean regression over the indices first..last (not positions);
// fills stats(1..16) and leaves element 17. All x equal: elements 1 to 13 are
// 0 and 14 to 17 are left. All y equal or Sxy = 0: r = 0 and its limits 0,
// the horizontal line through the mean of y. The slope carries the sign of r.
void FitGMRegression(const SingleArray& x, const SingleArray& y, int first, int last, SingleArray& stats);
// (a, b, mean x, mean y, r, r^2) at elements 1..6; first < 1 means position 1,
// last < 1 the last position of x.
SingleArray FitSimpleRegression(const SingleArray& x, const SingleArray& y, std::int32_t first = 0,
                                std::int32_t last = 0);
// a + b x for positions first..last of x (0 meaning the first or the last
// position); the result has x's lower bound.
SingleArray ComputeRegressionLine(const SingleArray& x, float a, float b, std::int32_t first = 0,
                                  std::int32_t last = 0);
