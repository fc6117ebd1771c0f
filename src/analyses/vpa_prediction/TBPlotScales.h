#pragma once
// Scales and colours of the Thompson and Bell tables and plots: the power of
// ten each table column is divided by, the three y axes of the totals plot,
// and the colour bands of the length groups in the pair plots.
#include "graphics/GraphRecords.h"

#include <QString>

#include <vector>

// Powers of ten until the largest value (never below 0) is at most 1000.
int TableExponent(const std::vector<double>& values);
// "Yield " + line break + "(10^ 2)".
QString TableHeader(const QString& name, int exponent);

// One y axis of the totals plot: 85 units from y = 90 (zero) to y = 5 (top).
struct TotalsAxis {
    int power = 0;    // values are shown divided by 10^power
    int top = 1;      // axis top in those units, a whole number of at least 1
    QString title;
    double heightFactor() const; // plot units per unit of value
    double y(double value) const { return 90 - value * heightFactor(); }
};
// Yield: the largest of the values (from 0); title "Yield (10^P)".
TotalsAxis YieldAxis(const std::vector<double>& totals);
// Value and biomass: from the largest value given; titles "Value",
// "Value x 10", "Value (10^c)".
TotalsAxis NamedAxis(const QString& name, double largest);

// Colour of length group g (1..n) in the pair bars.
GraphColor GroupColour(int g, int n);

// First step j >= 1 whose value is below the one before; -1 when none.
int FirstFall(const std::vector<double>& values);
// First step j >= 0 whose biomass is below half that of step 1; -1 when none.
int FirstBelowHalfOfStep1(const std::vector<double>& values);
