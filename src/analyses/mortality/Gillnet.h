#pragma once
// Gillnet selection from the catches of two nets that differ only in mesh
// size, by the catch-ratio method of Holt (1963): ln(C_B/C_A) of the classes
// caught by both nets is linear in length, y = a + bL. With the selection
// factor SF = -2a/(b(mA + mB)) the modal lengths are Lm = SF·m and the common
// spread is s² = SF·(mB - mA)/b = (LmB - LmA)/b; each net's curve is
// exp(-(L - Lm)²/(2s²)).
//
// The log-normal model regresses on ln L. With the mode again in proportion
// to the mesh size, ln LmA + ln LmB = -2a/b and ln LmB - ln LmA = ln(mB/mA),
// so ln LmA = -a/b - ln(mB/mA)/2, ln LmB = -a/b + ln(mB/mA)/2 (whatever the
// unit of the mesh sizes), σ² = ln(mB/mA)/b, and the curves are
// exp(-(ln L - ln Lm)²/(2σ²)).
#include "numerics/ArrayHelpers.h"
#include "numerics/BoundedArray.h"

#include <QString>

enum class GillnetModel { Normal, LogNormal };

struct GillnetFit {
    GillnetModel model = GillnetModel::Normal;
    int N = 0;                 // classes caught by both nets
    SingleArray x, lnx, y;     // 1 .. N: mid-length, its logarithm, ln(C_B/C_A)
    SingleArray regression;    // the 17 regression values
    float a = 0, b = 0;
    double s = 0;              // spread: in length (normal) or in ln length (log-normal)
    double LmA = 0, LmB = 0;   // modal lengths, in length units
    float mA = 0, mB = 0;

    double regressor(int k) const { return model == GillnetModel::Normal ? x(k) : lnx(k); }
    // Probability of capture at length L by the smaller (B false) or bigger net.
    double probability(double L, bool bigger) const;
};

// Classes with a catch above 0 in both samples.
int CountGillnetOverlap(const Array2<double>& frequencies, int sampleA, int sampleB);

// The fit, and the curves of both nets at every class (1 .. classes; element
// 0 stays 0). False, with the message in error, when the inputs give no
// selection curve: the same sample twice, fewer than three common classes,
// a mesh size not above 0, mB not above mA, a slope not above 0 or a spread
// whose square is not above 0.
bool FitGillnetSelection(const Array2<double>& frequencies, int sampleA, int sampleB, double sml, double ci,
                         float mA, float mB, GillnetModel model, GillnetFit& fit, Array1<float>& GillnetSelectionA,
                         Array1<float>& GillnetSelectionB, QString& error);

// The regression plot's ranges and line.
struct GillnetRegressionLayout {
    double xmin = 0, xmax = 0, XS = 0;
    double ymin = 0, ymax = 0, YS = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // line ends, plot units
};
GillnetRegressionLayout LayoutGillnetRegression(const GillnetFit& fit, double ci);

// The catch axis: the largest catch scaled by 10^p below 10, plus 0.5.
struct GillnetCatchScale {
    double Cmax = 0;
    int p = 0;
    QString title;
};
GillnetCatchScale MakeGillnetCatchScale(double largestCatch);
// Every class labelled up to 5 classes, every fourth up to 20, else every tenth.
int GillnetLabelStep(int classes);
