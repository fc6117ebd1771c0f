#pragma once
// The Gulland and Holt (1959) plot: growth rate per day against mean length
// of each tag-and-recapture record; the straight line through the included
// records (or through a fixed Loo) gives Loo = -a/b and K = -365 b per year.
// The relative residuals about the line are split into two half-years
// (Pauly's seasonal analysis) for the winter point and the amplitude C.
#include "analyses/growth_tagging/GrowthIncrements.h"

#include <QString>

struct GullandSplit {
    double A = 0, B = 0; // levels of the half-years, after the averaging
    int splitDay = 0;    // mid-day of the record that splits best
    int winterDay = 0, oppositeDay = 0;
    int winterMonth = 12, oppositeMonth = 12; // 1..12
    float C = 0;                              // Int(10 t) / 10
    double t = 0;                             // 3.1416 |A| / 2
    QString seasonality;
    bool formed = false; // false when no residual could be formed
};

struct GullandResult {
    // Set when no estimate can be formed at all (no included usable record,
    // fewer than two distinct mean lengths, a fixed Loo equal to the mean).
    QString refusal;
    GrowthPoints points;
    SingleArray stats;      // FitLinearRegression layout 1..17
    bool fixedLoo = false;
    double a = 0, b = 0, r = 0;
    float loo = 0, k = 0;
    bool accepted = false;
    // Why an estimate that was formed is not accepted, in the words of its
    // case (empty when accepted): the estimate is then neither shown nor
    // handed on nor printed.
    QString rejection;
    int included = 0;       // records in the estimate
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0; // graph extents (zero range widened to 1)
    std::vector<float> residuals; // index i - 1; 0 for records not in the estimate
    GullandSplit split;
};

inline constexpr const char* kGullandRejected =
    "Loo can not be estimated from the Gulland & Holt plot. The regression coefficient may be positive or Loo "
    "estimate is extremely high. Try fixing the Loo to estimate the other parameters.";

// Least squares (fixedLoo <= 0) or the line through the fixed Loo; the records
// used are the included ones that have an interval.
GullandResult ComputeGullandHolt(const GinData& data, float fixedLoo);

// Acceptance of an estimate: b <= 0, Loo <= 999, Loo <= 3·largest mean, r < 0.
bool AcceptGullandEstimate(double b, float loo, float largestMean, double r);
// Why an estimate is not accepted. A regression estimate gets the advice to
// fix Loo; a fixed Loo is told what is wrong with it: below the mean length
// of the included records (meanLength) K comes out negative, above 999 or
// three times the largest mean length it is out of range.
// Lengths are written with `decimals` (GinLengthDecimals).
QString GullandRejection(bool fixedLoo, float loo, double meanLength, float largestMean, int decimals);
// Month number 1..12 in which day d (1..365) falls: 12 when no month starts after it.
int MonthOfDay(int day);
// The seasonality sentence for t and C.
QString SeasonalityText(double t, float C);
// The best split of the residuals by mid-day, before the averaging of the
// levels: each record k in turn splits the year into group A, the records
// whose mid-day lies 1 to 182 days after its own (around the 365-day year),
// and group B, the rest (k itself included); A and B are the mean residuals
// of the groups (0 for an empty group). The split with the largest |A - B|
// wins; ties keep the earlier record. Linear in the number of records.
struct ResidualSplit {
    double A = 0, B = 0;
    int day = 0; // mid-day of the winning record, as given
    bool found = false;
};
ResidualSplit BestResidualSplit(const std::vector<int>& midDays, const std::vector<double>& residuals);
// The split of included residuals by mid-day with its levels averaged, the
// winter point and the amplitude.
GullandSplit SplitResiduals(const std::vector<int>& midDays, const std::vector<double>& residuals);
// The fifteen texts of the regression page; "n.a" for a fixed Loo.
QStringList RegressionPageTexts(const SingleArray& stats, bool fixedLoo);
