#pragma once
// The length-at-age fit: bounds and start values of Loo, K, C, WP and t0, the
// twenty checks that guard the fit, the data matrix with optional weighting
// (each observation repeated by its weighting factor, scaled by the power of
// ten that makes all factors whole) and the von Bertalanffy fit, seasonal (Somers 1988) when
// C is free, by the bounded Marquardt fit.
#include "datafiles/LAAReader.h"
#include "numerics/ArrayHelpers.h"
#include "numerics/DataUnit.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

inline constexpr int kLAAParameters = 5;
inline constexpr std::int64_t kLAAMaxRows = 1000000;
inline constexpr int kLAAMaxScalingSteps = 12;

struct ParameterBounds {
    std::array<float, 5> minimum{}, start{}, maximum{}; // Loo, K, C, WP, t0
};

// Minimum smallest length, start largest, maximum twice the largest; K 0.01,
// 1, 10; C, WP and t0 fixed at 0.
ParameterBounds DefaultsLAA(const std::vector<LAAObservation>& rows);
// The twenty checks in order; element i true when check i + 1 makes the input invalid.
std::array<bool, 20> CheckLAAInputs(const ParameterBounds& b, float smallestLength);

// Ages in years by the first letter of the age unit (M: /12, D: /365).
float AgeInYears(float age, const QString& ageUnit);
// Weights multiplied by 10^steps, steps the most decimals of any weight
// written as its shortest decimal text (0.01 has 2), and rounded to whole
// numbers; rows is their total, kLAAMaxRows + 1 when it passes the limit or
// more than kLAAMaxScalingSteps decimals are needed.
struct WeightScaling {
    std::vector<float> scaled;
    std::int64_t rows = 0;
    int steps = 0;
};
WeightScaling ScaleWeights(const std::vector<LAAObservation>& rows);
bool HasWeights(const std::vector<LAAObservation>& rows);

struct LAAMatrix {
    SingleMatrix data; // (row, 1) age in years, (row, 2) length
    int n = 0;
};
// weighted: rows repeated by their scaled weights; otherwise one row each.
// Ages are in years in both runs. nullopt with a message when the expansion
// passes kLAAMaxRows.
std::optional<LAAMatrix> BuildLAAMatrix(const LAAFile& file, bool weighted, QString& message);

// Model 1 when C's minimum, start and maximum are all 0, else 2.
int ChooseLAAModel(const ParameterBounds& b);

struct LAAFitOutcome {
    bool ok = false;     // false: the fit failed (kMarquardtErrorText)
    bool converged = false; // the fit reached the least-squares optimum
    QString note;        // the fit's remark (empty after the iteration cap)
    std::array<float, 5> estimates{}, standardErrors{};
    std::array<QString, 5> marks;
    double r2 = 0, adjustedR2 = 0;
    int model = 1;
    bool adjustedAvailable = true;
};
LAAFitOutcome FitLAA(const LAAMatrix& m, const ParameterBounds& b, const std::function<void(int)>& progress);

// The texts of one results row: value "#0.00" (or with `decimals`: those of
// a length below one unit for Loo), s.e. and C.V. "#0.0000" or "n.a." for a
// held parameter or an estimate of exactly 0, and the mark.
struct ResultTexts {
    QString value, se, cv, mark;
};
ResultTexts FormatResult(float estimate, float se, float minimum, float maximum, const QString& fitMark, int decimals);

inline constexpr const char* kRemarkTail =
    " Parameter(s) marked * are at minimum constraint, ** are at maximum constraint, and '***' are constant and have "
    "not been estimated. All asymptotic standard errors are approximate; they are those of the free parameters, "
    "with the parameters marked *** held at their values.";

// The rule for the file's lengths, which have no classes (LengthScale of the
// largest, in the unit the file names): whole units, thousandths for fish in
// metres below one metre, tenths for larvae below 1 cm.
LengthScale LAALengthScale(const LAAFile& file);
// Upper end of the graph's length axis: Loo + 1 when Loo is not below the
// largest length, else the largest length rounded (halves to even) + 1;
// counted in the unit given (that of LAALengthScale).
float LAALengthAxisEnd(float largestLength, float loo, const DataUnit& unit);
// The decimals of a length of the file (Loo and its bounds): two where the
// lengths are whole units, five for fish in metres.
int LAALengthDecimals(const LAAFile& file);

// Length at age of the fitted curve (2π as 6.2832), model 2 when C != 0.
double LAACurve(double t, float loo, float k, float c, float wp, float t0);
