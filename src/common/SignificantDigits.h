#pragma once
// Results shown with the figures their quantity needs. A window's pattern
// ("0.000") suits results of its usual size; a smaller one (a growth rate of
// -0.002345 cm per day, its standard deviation of 0.000087) would show one
// figure or none. The text here keeps the pattern's decimals and adds as many
// as it takes for the significant figures asked for.
#include "numerics/DataUnit.h"

#include <QString>

// value with at least `decimals` decimals and at least `figures` significant
// figures, in the user's format ("-0.002345" for -0.0023451 with 3 decimals).
// Below 1e-9 in magnitude the exponent form is used ("1.234E-12"); 0 and
// values that are not finite are written with `decimals` decimals as
// FormatNumber writes them.
QString FormatSignificant(double value, int decimals, int figures = 4);

// "0.00" for two decimals, "0" for none.
QString DecimalsPattern(int decimals);
// value with exactly `decimals` decimals in the user's format (FormatNumber).
QString FormatDecimals(double value, int decimals);
// A whole number counted in the unit of a whole-unit scale (DataUnit) as the
// length it stands for: "48" in units, "0.48" for 48 hundredths.
QString WholeUnitText(int count, const DataUnit& unit);

// value with `decimals` decimals, or with as many more as keep the text from
// reading back (as a single-precision number) below the value: a lower bound
// shown as the box a check reads it from (25.454 as 25.454, not the 25.45
// that falls below it; 25.45 as 25.45).
QString FormatAtLeast(double value, int decimals);
