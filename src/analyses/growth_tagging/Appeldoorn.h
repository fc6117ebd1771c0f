#pragma once
// Appeldoorn's (1987) seasonal growth fit to tag-and-recapture increments:
// the increment (Loo - L1)(1 - e^E) between the tagging and recapture dates
// in years, fitted by the bounded Marquardt fit (model 3) over the included
// records that have an interval.
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/LengthAtAgeFit.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

struct AppeldoornBounds {
    std::array<float, 4> minimum{}, start{}, maximum{}; // Loo, K, C, WP (fraction of a year)
};

// Largest length at recapture over all records (from -99).
float LargestRecaptureLength(const GinData& data);
AppeldoornBounds DefaultsAppeldoorn(float lmax);
// The first failing check's message (empty when all pass).
QString CheckAppeldoornInputs(const AppeldoornBounds& b, float lmax);

struct AppeldoornMatrix {
    SingleMatrix data; // (i,1) t1 years, (i,2) L2 - L1, (i,3) t2 years, (i,4) L1
    int n = 0;
};
AppeldoornMatrix BuildAppeldoornMatrix(const GinData& data);

struct AppeldoornOutcome {
    bool ok = false;
    bool converged = false; // the fit reached the least-squares optimum
    QString note;           // the fit's remark (empty after the iteration cap)
    std::array<float, 4> estimates{}, standardErrors{};
    std::array<QString, 4> marks;
    double r2 = 0, adjustedR2 = 0;
};
AppeldoornOutcome FitAppeldoorn(const AppeldoornMatrix& m, const AppeldoornBounds& b,
                                const std::function<void(int)>& progress);
// Predicted increment for the parameters (2π as 2 × 3.1416).
double AppeldoornIncrement(double t1, double t2, double L1, float loo, float k, float c, float wp);
// The seasonal curve through length 0 at relative age 0 (2π as 6.2832).
double AppeldoornCurve(double a, float loo, float k, float c, float wp);
