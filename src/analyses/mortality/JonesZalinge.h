#pragma once
// Total mortality from a steady-state sample by the method of Jones and van
// Zalinge (1981): the pooled catch is cumulated from the largest class down,
// and ln of the cumulative catch above the lower limit L of each class,
// plotted against ln(Loo - L), is a straight line of slope Z/K over the fully
// selected classes. Z = K·b with the 95 % limits of the slope times K.
//
// Plot coordinates are in the user scale 0 .. 100 of the graph: the axes
// meet at (20, 85), x runs to 95 and y up to 15. Both axes start at 0 and end
// at the whole number above the largest value, as for lengths in whole units;
// in a file whose classes are finer than a quarter of its unit (lengths in
// metres, classes of 0.001 m) Loo - L lies below one unit and its logarithm
// below 0, and the x axis then starts at the whole number at or below the
// smallest ln(Loo - L), so that every point lies on the plot. The logarithm
// of the same lengths in millimetres is larger by ln 1000: the points move
// along x as a whole, and the slope Z/K stays the same.
#include "analyses/mortality/CatchCurve.h"
#include "numerics/ArrayHelpers.h"

#include <QString>

#include <vector>

struct JonZalInput {
    std::vector<bool> chosen; // chosen[s - 1]: sample s takes part
    CatchTransform rule = CatchTransform::Raw;
    bool temporalWeighting = false;
    float Loo = 0;
    int lastClass = 0; // 0: every class of the file; else only classes 1 .. lastClass take part
};

struct JonZalPoints {
    int n = 0;                  // classes
    Array1<float> C, CC;        // pooled and cumulative catch, 1 .. n
    Array1<float> x, y;         // ln(Loo - L(j)) and ln CC(j), 1 .. n
    Array1<char> hasPoint;      // CC(j) > 0
    float Xmin = 0;             // where the x axis starts: 0, or below 0 for lengths below one unit
    float Xmax = 0, Ymax = 0, Xscale = 0, Yscale = 0;
    QString error;              // not empty when no plot can be drawn; then errorTitle
    QString errorTitle;

    // Plot coordinates of a value pair, and of the point of class j.
    float XAt(float u) const { return 20 + Xscale * (u - Xmin); }
    float YAt(float v) const { return 85 - Yscale * v; }
    float X(int j) const { return XAt(x(j)); }
    float Y(int j) const { return YAt(y(j)); }
};

// The points of every class of the copied file. Refused with a message when
// no sample is chosen, the chosen catch is 0, or an axis maximum is not
// above where the axis starts.
JonZalPoints ComputeJonZalPoints(const CatchCurveData& data, const JonZalInput& input);

// When Loo does not reach the upper limit of the file's largest class, the
// user may run the plot in one of two ways.
//
// Raise Loo to that upper limit for the run and lower K with it so that the
// growth performance index phi' = log10 K + 2 log10 Loo (Pauly and Munro
// 1984) stays as it was: K' = K (Loo / Loo')^2.
struct JonZalGrowth {
    float Loo = 0, K = 0;
};
JonZalGrowth RaiseLooKeepingPhiPrime(float Loo, float K, float raisedLoo);
// Or leave out the classes above Loo: the number of classes from class 1
// whose upper limit SML - CI/2 + j CI does not exceed Loo, so that
// Loo - L(j) >= CI for every class kept (0 when not even class 1 fits).
int ClassesWithinLoo(double smallestMidlength, double classInterval, int classes, float Loo);
// What such a run says of its classes: which are used and which are left
// out, both by number ("This run uses classes 1 to 28 of 37; classes 29 to
// 37 reach beyond Loo and are left out.").
QString ClassesWithinLooNote(int kept, int classes);

// Ticks min, min + (max - min)/5, ..., max of an axis (0, max/5, ... from 0).
std::vector<float> JonZalTicks(float minimum, float maximum);

// The first class with a point strictly within 1 plot unit of (x, y); 0 when none.
int JonZalPointAt(const JonZalPoints& p, float x, float y);

// A range of picked classes needs three points at least.
bool JonZalRangeAccepted(int first, int last);

struct JonZalFit {
    SingleArray stats;          // the 17 regression values
    float Z = 0, ZLow = 0, ZHigh = 0;
    int lo = 0, hi = 0;         // the picked range
    int lineFrom = 0, lineTo = 0; // the line reaches one class beyond the range where it can
};
// Least squares of y on x over the picked classes (either order).
JonZalFit FitJonZal(const JonZalPoints& p, int first, int last, float K);
