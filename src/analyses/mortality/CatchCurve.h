#pragma once
// The length-converted catch curve (Pauly 1983, 1984): total mortality Z as
// the negative slope of the descending limb of ln(N/dt) against the age at
// the class midlength, the classes converted to ages with the von
// Bertalanffy growth function; with seasonal growth (Pauly and Gaschütz
// 1979) each sample is converted separately into age groups of equal width
// and the curve is ln N against age. Plain computation: the window copies the
// file's data, hands it here and shows what comes back.
//
// Lengths are in the file's unit, ages in years, Z per year. Classes and
// samples are numbered from 1.
#include "core/MessageService.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "numerics/CatchSamples.h"
#include "numerics/DataUnit.h"
#include "numerics/RunControl.h"

#include <QString>

#include <cstdint>
#include <vector>

// What the window copies from the file when it loads it (CopyActiveLFFile).
using CatchCurveData = LFFileCopy;

struct CatchCurveInput {
    std::vector<bool> chosen; // chosen[s - 1]: sample s takes part
    CatchTransform rule = CatchTransform::Raw;
    bool temporalWeighting = false;
    float Loo = 0, K = 0, C = 0, WP = 0, t0 = 0;
    // The current selection: the starting values of the default-point search.
    int firstSelected = 0, lastSelected = 0;
};

// The one set of plot scales of a graph in the user scale 0 .. 100: the axes
// run from (20, 85) to (95, 85) and up to (20, 15).
struct PlotScales {
    float xMin = 0, xMax = 0, xScale = 0;
    float yMin = 0, yMax = 0, yScale = 0;
    float X(double x) const { return static_cast<float>(20.0 + (x - xMin) * xScale); }
    float Y(double y) const { return static_cast<float>(85.0 - (y - yMin) * yScale); }
};
// The y range from the smallest and largest plotted values: the top rounded up
// to a whole number above the largest, the bottom 0 or the whole number at or
// below a negative smallest, the range made even and then the top even.
void ComputeCurveYRange(float smallest, float largest, PlotScales& scales);
// The x range 0 .. the last age rounded to a whole number (at least 1).
void ComputeCurveXRange(float lastAge, PlotScales& scales);
// Label steps: y the top / 4 rounded to a whole number (0.5 when that is 0),
// x 1, 2 or a quarter of the range.
float CurveYTickStep(float yMax);
float CurveXTickStep(float xMax);

// The age at the start of the sampling year of a fish of length L caught at
// time t (years from the first day of that year) under the seasonal growth
// curve, negated: the moment at which the fish had relative age 0. Solved by
// walking with halving steps in double precision until the oscillating time
// scale is matched to 0.0001, at most 100000 steps. Lengths at or above Loo
// have no age: the result is then the moment for the time scale 0.
double ComputeSeasonalAge(double L, double t, double Loo, double K, double C, double WP);

struct CatchCurve {
    int numClasses = 0;
    double smallestML = 0, classInterval = 0;
    UnitOfLength unit; // the unit the file names
    bool seasonal = false;
    float Loo = 0, K = 0, t0 = 0; // the growth parameters the curve was built with
    Array1<float> CurveAge, CurveValue, ClassCatch; // 1 .. numClasses
    Array1<double> ClassGrowthTime;                 // 1 .. numClasses (non-seasonal)
    Array1<float> RegressionX, RegressionY;         // what the regression reads
    int FirstUsableClass = 0, LastUsableClass = 0;
    PlotScales scales;
    // Whether class c carries a drawn point.
    bool hasPoint(int c) const { return c >= FirstUsableClass && c <= LastUsableClass && c >= 1; }
    double midLength(int c) const { return smallestML + (c - 1) * classInterval; }
};

struct CatchRegression {
    bool fitted = false;
    int first = 0, last = 0;
    Array1<float> stats{1, 17, 0.0f}; // FitLinearRegression's record
    float a() const { return stats(2); }
    float b() const { return stats(3); }
    float Z() const { return -stats(3); }
    // Limits of Z: the upper and lower limits of b with their signs changed.
    float ZLower() const { return -stats(9); }
    float ZUpper() const { return -stats(8); }
};

struct CatchCurveOutcome {
    // Cancelled: the run was stopped through its RunControl; nothing of it is usable.
    enum class Status { Ok, NothingChosen, LooBelowSmallest, NoRegressionLine, TooFewPoints, Cancelled };
    Status status = Status::Ok;
    MessageRecord stop;                 // the message of a stop
    std::vector<MessageRecord> notices; // shown in order, the computation goes on
    CatchCurve curve;
    bool defaultRange = false;          // a default range qualified
    CatchRegression regression;         // over the default range
};

// Builds the curve from the copied data: preparation of the samples, the
// non-seasonal (C = 0) or seasonal route, compensation of inner zeros,
// logarithms, plot scales, the default points and their regression. The
// search for the default points, which grows with the cube of the classes,
// reports its progress to run and stops when run is cancelled.
CatchCurveOutcome ComputeCatchCurve(const CatchCurveData& data, const CatchCurveInput& input,
                                    const RunControl& run = {});

// Each inner run of zero points (before the logarithms) gets a quarter of
// each neighbour, shared among its classes; the neighbours keep three
// quarters. The same for ClassCatch. One notice per run.
void CompensateInnerZeros(CatchCurve& curve, std::vector<MessageRecord>& notices);

// The default regression range: over every start and end three or more points
// apart, the range of the largest variance ratio F whose line descends, with
// the peak, start and end rules. False, first and last unchanged, when no
// range qualifies. Fills RegressionX and RegressionY over the usable range.
// The starts are tried in parallel, each with its own serial arithmetic, and
// compared in order, so the range is the serial search's on any number of
// threads. Progress goes to run by starts done; a cancelled run returns
// false at once (the caller checks run.cancelled()).
bool ComputeDefaultPoints(CatchCurve& curve, int& first, int& last, const RunControl& run = {});

// The least-squares line over points first .. last of RegressionX/Y.
CatchRegression FitCatchRegression(const CatchCurve& curve, int first, int last);

// Ends of the drawn regression line a + b x between the ages of first and
// last in the plot's scale, moved along the line to the observed value of the
// end that would leave the frame (above 20 at the start, below 85 at the end).
struct LineEnds {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
LineEnds ComputeRegressionLineEnds(const CatchCurve& curve, float a, float b, int first, int last);

// The two picked points in class order: a pick before the first swaps them.
// False when the range holds fewer than three classes.
bool OrderPickedPoints(int firstPick, int secondPick, int& first, int& last);

// The point under the cursor: the first class with a drawn point within one
// unit of (x, y) in both directions (strict); 0 when none.
int FindCurvePointNear(const CatchCurve& curve, float x, float y);

// The curve's titles.
QString CurveYTitle(bool seasonal);
QString CurveXTitle(float t0);
