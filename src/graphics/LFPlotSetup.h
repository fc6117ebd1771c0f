#pragma once
// Frames and axes of the length-frequency plots of the component-separation
// windows (Bhattacharya's method and NORMSEP): the histogram of one sample
// with the curves of its fitted normal components, and the ln(Dn) plot. Every
// frame is the standard one (white, scale 0 to 100 with y downward, margins
// bottom 20, top 5, left 10, right 2, both axes at 0). These procedures fill
// the frame only; LFPlots.h draws.
#include "datafiles/LengthClasses.h"
#include "graphics/GraphRecords.h"

#include <QString>

#include <vector>

class SpreadGridModel;

// x from, x to, y from, y to of a histogram (numbered 0 to 3):
// 0, ClassInterval x NumClasses, 0, 1.2 x MaxFrequency.
Array1<float> ComputeHistogramExtents(const SampleLF& sample);

// The step of the length axis by the number of classes n: one class interval
// below 10 classes, two up to 20, five up to 45, ten beyond.
float ComputeLengthTickStep(const SampleLF& sample);
// The first tick of the length axis, ticked every `step` (whole classes) up
// to the sample's upper limit: the lowest midlength of the sample's classes,
// run on below its first class to 0, plus a step, so that every tick stands
// on a midlength wherever the classes start (10.5, 20.5 for classes 10-11,
// 11-12; 10, 20 for classes 9.5-10.5, 10.5-11.5).
float FirstLengthTick(const SampleLF& sample, float step);

// The frequency axis of a histogram whose top is given: the power of ten k of
// the top, its leading figure m (rounded, halves up) and the step (half, one or
// two times 10^k), and the title.
struct FrequencyScale {
    std::int32_t powerOfTen = 0;
    std::int32_t leading = 0;
    float step = 0.0f;
    QString title;
};
FrequencyScale ComputeFrequencyScale(float top);

// A sample without a positive frequency cannot be plotted: says so in a message
// and gives false.
bool CheckSampleForPlot(const SampleLF& sample);

// Standard frame for the histogram (length from 0 to the sample's upper limit,
// frequency from 0 to 1.32 x the largest frequency) with both axes. False,
// after the message of CheckSampleForPlot, for a sample without classes.
bool SetupFrequencyGraph(GraphFrame& frame, const SampleLF& sample);
void DrawFrequencyAxes(GraphFrame& frame, const SampleLF& sample);

// The class layout of the data file a window read: first midlength, class
// interval and number of classes. Type 22 components are truncated to its
// whole class range, and component curves are sampled at 5 points per class.
struct ClassLayout {
    double SmallestML = 0.0;
    double ClassInterval = 0.0;
    std::int32_t NumClasses = 0;
};
// The layout of the data file last read (ActiveDataHeader and LFFrequencies).
ClassLayout ActiveClassLayout();

// Curve types of the component rows (see numerics/NormalDistribution.h).
// Component parameters of one row of a result grid (columns 2, 3 and 4: mean,
// standard deviation and number): type 21 (mean, s.d., number); type 22 (mean,
// s.d., lower limit, upper limit, number) with the limits of the whole class
// range. Empty for another type or a row whose cells are not all numbers.
std::vector<double> ReadComponentsFromGrid(const SpreadGridModel& grid, int curveType, int row,
                                           const ClassLayout& layout);
// Rows of component parameters to plot: the smallest of the data row count and
// the filled cells of columns 2, 3 and 4.
int CountComponentRows(const SpreadGridModel& grid);
// Raises the frame's frequency range (and redoes its axes) when the highest
// component curve would not fit; true when it did.
bool FitHistogramToComponents(const SpreadGridModel& grid, GraphFrame& frame, const SampleLF& sample, int curveType,
                              const ClassLayout& layout);

// Standard frame for the ln(Dn) plot: x from 0 to the largest x, y from the
// smallest to 1.1 x the largest y (-0.5 to 0.5 when both are 0); no points give
// that empty frame.
void SetupLnDnGraph(GraphFrame& frame, const Array1<float>& xs, const Array1<float>& ys);
void DrawLnDnAxes(GraphFrame& frame, const Array1<float>& xs, const Array1<float>& ys);

// The text of one sample in the sample selectors: "# 3 (21/04/1998)".
QString SampleListItem(int sampleNumber, std::int32_t year, std::int32_t month, std::int32_t day);
