#pragma once
// The Powell-Wetherall plot (Powell 1979, Wetherall 1986; Wetherall, Polovina
// and Ralston 1987): for every cut-off length L' (the lower limit of a class)
// the mean length of the fish at or above L', minus L', against L'. Over the
// fully recruited lengths the points lie on a line y = a + b L', whence
// Loo = a / -b and Z/K = (1 + b) / -b. The pseudo-catch curve plots the pooled
// frequency of each class against its midlength to help find where full
// recruitment begins.
//
// Plain computation: the window copies the file's data when it loads it and
// hands that copy here; nothing here touches the shared model. Lengths are in
// the file's unit. Classes, samples and points are numbered from 1.
#include "core/MessageService.h"
#include "datafiles/SharedData.h"
#include "graphics/AxisTicks.h"
#include "numerics/BoundedArray.h"
#include "numerics/CatchSamples.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

// The window's copy of the file: LFFileCopy, made by CopyActiveLFFile.

struct PWInput {
    std::vector<bool> chosen; // chosen[s - 1]: sample s takes part
    CatchTransform rule = CatchTransform::Raw;
    bool temporalWeighting = false;
};

// The points of both plots; only 1 .. P are filled.
struct PWPoints {
    int P = 0;
    double smallestML = 0, classInterval = 0;
    UnitOfLength unit;    // the unit the file names
    Array1<float> N;      // pooled frequency of each class
    Array1<float> Lcut;   // L', the lower limit of each class
    Array1<float> C;      // fish at or above L': the regression weight
    Array1<float> Y;      // mean L - L'
};

struct PWOutcome {
    enum class Status { Ok, NothingChosen, InvalidMonth, NoPoints };
    Status status = Status::Ok;
    MessageRecord stop;
    PWPoints points;
};

// Transforms and weights a copy of the frequencies, pools the chosen samples
// and builds the points. A month outside 1 .. 12 under temporal weighting and
// samples without any fish are refused with a message.
PWOutcome ComputePWPoints(const LFFileCopy& data, const PWInput& input);

// The weighted regression of Y on L' with the weights C over points F .. P.
// Loo is shown with the decimals of a length computed from the file's classes
// (LengthScale: two, five for a file in metres).
struct PWFit {
    enum class Status { Ok, PositiveSlope, Undefined };
    Status status = Status::Ok;
    int first = 0, last = 0;
    float a = 0, b = 0, r = 0, Loo = 0, ZK = 0;
    QString functionText, rText, looText, zkText;
    // A line is drawn only for an accepted fit with a defined slope.
    bool drawLine() const { return status == Status::Ok; }
};
inline const QString kUndefinedText = QStringLiteral("undefined");
PWFit FitPowellWetherall(const PWPoints& points, int first);

// Scales of both plots in the user scale 0 .. 100 (y downwards): the axes run
// from (20, 85) to (95, 85) and up to (20, 15). The whole numbers of their
// rules count the unit of the file's LengthScale: units of length for the
// classes the editors make, thousandths for a file in metres (cut-off lengths
// up to 0.051 m: an axis to 0.052, as to 52 in millimetres, not to 1.051).
struct PWScales {
    float xMin = 0, xMax = 0, xScale = 0;
    float yMin = 0, yMax = 0, yScale = 0;
    DataUnit xUnit, yUnit; // the units the rules counted
    int powerOfTen = 0; // pseudo-catch curve: y in units of 10^p
    float X(double v) const { return static_cast<float>(20.0 + (v - xMin) * xScale); }
    float Y(double v) const { return static_cast<float>(85.0 - (v - yMin) * yScale); }
    // The ticks of the axes at round values of the unit the rules count
    // (1, 2 or 5 times a power of ten), at most five intervals apart, with
    // the decimals that write them: one of that unit, or more where the step
    // needs them.
    RoundTicks xTicks() const;
    RoundTicks yTicks() const;
};
PWScales ComputePWScales(const PWPoints& points);
// The pseudo-catch curve: x on the midlengths with the Powell-Wetherall x
// scale, y on the pooled frequencies in units of a power of ten.
PWScales ComputePseudoCatchScales(const PWPoints& points, const PWScales& pw);

// Where point i stands on each plot.
float PWPointX(const PWPoints& points, const PWScales& s, int i);
float PWPointY(const PWPoints& points, const PWScales& s, int i);
float PseudoPointX(const PWPoints& points, const PWScales& s, int i);
float PseudoPointY(const PWPoints& points, const PWScales& s, int i);

// The first point within one unit of (x, y) in both directions (strict) on
// the plot whose positions the two functions give; 0 when none.
int FindPWPointNear(const PWPoints& points, const PWScales& s, float x, float y, bool pseudoCatch);

// The drawn segment of the regression line: from the first fitted point's L'
// to where the line meets the x axis, cut at x = 95 on the line.
struct PWSegment {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
PWSegment ComputePWSegment(const PWPoints& points, const PWScales& s, const PWFit& fit);

// "1/3/2001" for each sample of the copy.
std::vector<QString> SampleDateTexts(const LFFileCopy& data);
