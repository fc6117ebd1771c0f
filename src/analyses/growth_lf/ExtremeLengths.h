#pragma once
// The maximum length from extreme values (Formacion, Rongo and Sambilay 1991,
// after Gumbel 1954): the largest length of each sample, sorted, plotted on
// extreme-value probability paper at i / (n + 1) and fitted by moments on the
// reduced variate -ln(-ln p). The fit predicts the extreme length at the
// probability 1 - 1/n with one standard error on each side, and gives curves
// of predicted lengths with their limits.
//
// Plain computation on the window's copy of the file. Lengths are in the
// file's unit; samples without fish take no part.
#include "numerics/BoundedArray.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <array>
#include <vector>

struct ExtremeLengths {
    std::vector<float> lengths; // ascending, one per sample with fish
    int leftOut = 0;            // samples without any fish
    double classInterval = 0;   // of the file; classes below a quarter unit make the curve's steps finer
    UnitOfLength unit;          // the unit the file names
};
// The midlength of the largest class with a positive frequency of every
// sample of the (sample, class) frequencies, of a file in the given unit.
ExtremeLengths ComputeExtremeLengths(const Array2<double>& frequencies, double smallestML, double classInterval,
                                     UnitOfLength unit);

// The plot position of a reduced variate on the paper: 0 at -1.93 (p 0.001)
// to 540 at 6.9 (p 0.999), rounded half to even.
double PlotPosition(double reducedVariate);

struct LmaxCurvePoint {
    double position = 0; // plot position of the reduced variate
    double cumProb = 0;
    float predicted = 0;
    double lower = 0, upper = 0;
    bool finite() const;
};

struct LmaxFit {
    enum class Status { Ok, TooFewSamples, NoSpread, CalculationError };
    Status status = Status::Ok;
    int n = 0;
    std::vector<float> extremes;        // ascending
    std::vector<double> sampleCumProb;  // i / (n + 1)
    std::vector<double> samplePosition; // plot position of each extreme
    float scale = 0, location = 0;      // Gumbel a and b
    // The unit the length axis counts: that of the file's LengthScale for the
    // largest extreme (thousandths for fish in metres).
    DataUnit unit;
    // Points 1 .. count; the last (beyond the 0.999 line) has no predicted length.
    std::vector<LmaxCurvePoint> curve;
    float predictedLmax = 0, lowerRange = 0, upperRange = 0;
    float observed() const { return extremes.empty() ? 0.0f : extremes.back(); }
};
// Fewer than two samples with fish: TooFewSamples; every sample's largest
// length in the same class: NoSpread (no distribution fits lengths that do not
// vary); a scale that is not a positive finite number for extremes that do
// differ, or a curve of more than kMaxLmaxCurvePoints points: CalculationError.
// The curve runs in steps of 0.5 from the smallest extreme until its reduced
// variate passes 6.9; for classes finer than a quarter unit in the steps of
// the file's LengthScale (0.0005 m for a file in metres and 0.05 cm for
// classes of 0.1 cm, the steps of the same file in millimetres).
inline constexpr double kMaxLmaxCurvePoints = 1e6;
LmaxFit FitExtremeValues(const ExtremeLengths& extremes);

// Top of the length axis, counted in the fit's unit: the last upper limit
// rounded up to a whole length, raised to the largest extreme, then to a
// multiple of 4.
int LmaxAxisTop(const LmaxFit& fit);
// The labelled lengths, in the fit's unit: 0, top / 4, top / 2, 3 top / 4 and top.
std::vector<int> LmaxAxisLabels(int top);

// The rows of the values grid: "Extreme lengths" / "Cumulative probabilities",
// one row per extreme, an empty row, "Points of the curves", the column
// captions, then curve points 3 .. count - 2 whose limits are finite. Each
// row holds up to four texts; lengths with lengthDecimals (two, or as many as
// tell the file's classes apart: MidlengthDecimals).
using LmaxRow = std::array<QString, 4>;
std::vector<LmaxRow> LmaxTableRows(const LmaxFit& fit, int lengthDecimals);

inline const QString kLmaxRangeCaption = QStringLiteral("Range (\u00b1 1 standard error):");
