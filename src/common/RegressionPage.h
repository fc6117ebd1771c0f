#pragma once
// The results page of a straight-line regression, as the catch curve, Jones
// and van Zalinge and the growth-increment windows show it.
#include "numerics/ArrayHelpers.h"

#include <QStringList>

// The fifteen texts of the page from FitLinearRegression's record (stats
// 1..14): the number of observations; the intercept, its standard deviation
// and its 95% confidence limits; the slope, likewise; the mean and the
// standard deviation of x and of y; r and r². Each result has three decimals
// (r and r² four), more where a small quantity needs them for four
// significant figures (a slope in cm per day).
QStringList FormatRegressionPage(const SingleArray& stats);
