#pragma once
// Results shown with the figures their quantity needs. A window's pattern
// ("0.000") suits results of its usual size; a smaller one (a growth rate of
// -0.002345 cm per day, its standard deviation of 0.000087) would show one
// figure or none. The text here keeps the pattern's decimals and adds as many
// as it takes for the significant figures asked for.
#include <QString>

// value with at least `decimals` decimals and at least `figures` significant
// figures, in the user's format ("-0.002345" for -0.0023451 with 3 decimals).
// Below 1e-9 in magnitude the exponent form is used ("1.234E-12"); 0 and
// values that are not finite are written with `decimals` decimals as
// FormatNumber writes them.
QString FormatSignificant(double value, int decimals, int figures = 4);
