#pragma once
// The growth-curve plot over length frequencies, without widgets: the
// calendar geometry of the histograms (one per sample at its date), the
// restructured frequencies the bars can show, and the seasonal von
// Bertalanffy curves (Pauly and Gaschütz 1979; Somers 1988) anchored at a
// starting sample and length, one per year class.
//
// Plot units: x 0..100 across the drawing surface, y 0..100 down it.
// Lengths map to y = 85 - lengthScale L, day d to x = dayScale d + 12 / span.
#include "analyses/growth_lf/ElefanData.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "numerics/DataUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

// The file's data, copied when the window loads a file.
struct VBGFPlotData {
    LFQHeader header;
    int numSamples = 0, numClasses = 0;
    float smallestML = 0, largestML = 0, classInterval = 0;
    Array1<std::int16_t> day, month, year; // samples 1..N
    Array2<double> frequencies;            // (sample, class)
};
VBGFPlotData MakeVBGFPlotData(const LFQHeader& header, const Array1<std::int16_t>& day,
                              const Array1<std::int16_t>& month, const Array1<std::int16_t>& year,
                              const Array2<double>& frequencies);
VBGFPlotData CopyVBGFPlotDataFromSharedModel();

// Days before the 1st of month m (1..12) in a year of 365 days.
int VBGFMonthStart(int month);

// Refuses a sampling month outside 1..12, which has no place on the axis.
ElefanCheck CheckVBGFPlotData(const VBGFPlotData& data);

// ---- geometry

// Calendar years spanned, from the earliest to the latest sampling year.
int VBGFPlotYears(const VBGFPlotData& data);
int VBGFPlotFirstYear(const VBGFPlotData& data);
// Day number of sample s: 1 January of the first year is day 1.
int VBGFSampleDay(const VBGFPlotData& data, int sample);

// Top of the length axis: Int(CI + LML) + 1, made even.
int VBGFMaxLen(float ci, float lml);
// Tick step of the length axis for a maxLen (WholeUnitTickStep).
int VBGFTickStep(int maxLen);
// Label of a length tick, one leading blank below 10 (units of the axis),
// with the decimals of the axis's unit (" 0.01" for 1 in hundredths).
QString VBGFLengthLabel(int length, const DataUnit& unit);

// The length axis counts the unit of the file's LengthScale for CI + LML:
// whole units for the classes the editors make, thousandths for a file in
// metres (fish of 0.05 m: an axis to 0.052 by 0.01, as 52 by 10 in
// millimetres, not to 2).
struct VBGFPlotGeometry {
    int nYears = 1;
    float span = 1;          // nYears while scrolling, 1 with "Display all"
    DataUnit unit;           // the unit maxLen and tickStep count
    int maxLen = 0;
    float lengthScale = 0;   // 80 / maxLen
    int tickStep = 1;
    float dayScale = 0;      // 86 / (nYears 365)
    float x(float day) const { return dayScale * day + 12.0f / span; }
    // The length axis, its labels left of it: at 9 of a view, or further
    // right where its labels and title need the room (the window sets it).
    float axisAt = 9;
    float lengthAxisX() const { return axisAt / span; }
    float y(float length) const { return 85.0f - lengthScale * static_cast<float>(unit.toUnits(length)); }
};
VBGFPlotGeometry MakeVBGFPlotGeometry(const VBGFPlotData& data, bool displayAll);

// One bar of a histogram, in plot units: from x1 to x2, y1 to y2; filled
// in the fill colour when `filled`, always outlined in black.
struct VBGFBar {
    int sample = 0, cls = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool filled = false;
};
// Bars of raw frequencies (largest spans 8 % of a view) or of restructured
// ones (largest spans 5 %: peaks left of the sample line and filled, troughs
// right of it and outlined). No bars when the largest value is 0. Bars never
// cross the length axis into its labels: where a sample lies too near it
// (early in January of the first year) every bar is shortened in the same
// proportion, the widest bar to the left of that sample ending at the axis.
std::vector<VBGFBar> VBGFBars(const VBGFPlotData& data, const VBGFPlotGeometry& g, bool restructured, bool solid);

// Restructured frequencies R(class, sample), classes 0..NC+2 by samples 0..N:
// peaks positive, troughs negative, balanced within each sample.
Array2<float> RestructureVBGFPlotData(const VBGFPlotData& data);

// Scroll bar over a surface nYears views wide: maximum 10 nYears (1 .. max,
// large change 10 = one view), and the surface's left edge for a value.
int VBGFScrollMaximum(int nYears);
double VBGFSurfaceLeft(double surfaceWidth, int scrollMaximum, int value);
// Width of the report's picture: the surface's own when all samples lie in
// one calendar year, else 14280 twips.
double VBGFReportPictureWidth(int nYears, double surfaceWidthTwips);

// The widest drawing surface the window asks for, in pixels.
inline constexpr int kVBGFMaxSurfaceWidth = 32000;

// ---- growth curves

struct VBGFCurveParams {
    float loo = 0, k = 0, c = 0, wp = 0;
    int ss = 1;
    float sl = 0;
};

// Length at time t (years from 1 January) for the curve anchored at t0,
// plus the offset (the curve offset of the file's LengthScale: 0.005 for
// classes of a quarter unit or wider) and never below 0.
float ComputeL(const VBGFCurveParams& p, float t0, float t, float offset);
// Anchor time of the curve that has length L at time t.
float ComputeT0(const VBGFCurveParams& p, float length, float t);

struct VBGFCurvePoints {
    // P(r, c): length on the 15th of month c + 1 (c = 0..11) at the r-th yearly
    // step; 0 = no point. Rows 0..36, columns 0..12.
    Array2<float> p;
    int count = 0; // last row filled in column 0
    float t0 = 0;
};
// Fills the points from the parameters; lengths above LML + CI/2 end a column.
VBGFCurvePoints ComputePoints(const VBGFPlotData& data, const VBGFCurveParams& params);
// Moves the months before the first month of the smallest row-1 value down
// one row, so that each row holds one calendar year of one year class.
void AlignYearClasses(VBGFCurvePoints& points);

// Checks the six parameter texts in order (Loo, K, C, WP, SS, SL), each with
// its message through the message service; then refuses a starting length at
// or above Loo. True when the curve can be computed.
bool CheckVBGFCurveInputs(const VBGFPlotData& data, const QString& loo, const QString& k, const QString& c,
                          const QString& wp, const QString& ss, const QString& sl);
QString VBGFSampleNumberMessage();
QString VBGFStartLengthMessage();
QString VBGFStartAboveLooMessage();

// A segment of the curves in plot units.
struct VBGFSegment {
    float x1, y1, x2, y2;
};
std::vector<VBGFSegment> VBGFCurveSegments(const VBGFCurvePoints& points, const VBGFPlotGeometry& g);
