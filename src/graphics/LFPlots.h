#pragma once
// The ready-made plots of the component-separation windows: the histogram of
// one sample with the curves of its fitted components and their sum, the
// ln(Dn) plot whose points the user clicks to choose the range of a straight
// line, and the list of samples of the sample selector. Each window keeps one
// GraphFrame per graph and passes it with its picture area.
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/GraphRecords.h"
#include "graphics/LFPlotSetup.h"

class DrawingSurface;
class PictureArea;
class QComboBox;
class SpreadGridModel;

// Clears the list and adds "# i (dd/mm/yyyy)" for every sample of the header.
void FillSampleCombo(QComboBox& combo, const LFQHeader& header);

// The sample's bars (yellow, outlined black) standing on data y 0.
void DrawHistogramBars(DrawingSurface& surface, const GraphFrame& frame, const SampleLF& sample);
// The frame with its axes, then the bars.
void DrawHistogram(PictureArea& picture, GraphFrame& frame, const SampleLF& sample);
// The curve of every component row of the result grid (black) and, with the
// sum flag, their sum (red, width 2), as expected frequencies per class.
void PlotComponents(DrawingSurface& surface, const SpreadGridModel& grid, const GraphFrame& frame, int curveType,
                    bool withSum, const ClassLayout& layout);

// The frame with its axes, then the points in the filled marker style.
void DrawLnDnPoints(PictureArea& picture, GraphFrame& frame, const Array1<float>& xs, const Array1<float>& ys);
// Sets up and draws the ln(Dn) plot; mappedX and mappedY receive the points in
// picture units (same bounds as the values) to find the point under the mouse.
void PlotLnDn(PictureArea& picture, const Array1<float>& xs, const Array1<float>& ys, GraphFrame& frame,
              Array1<float>& mappedX, Array1<float>& mappedY);

// One click on the ln(Dn) plot, at the point of 1-based position clicked (0 for
// none). The first click selects the first point; a click on a point to its
// right selects the second, marks the points between, fits and draws the
// straight line and returns the fit (a, b, mean x, mean y, r, r^2 at 1..6).
// Otherwise the result is the single element -9999 (numbered 0). A second
// click not to the right of the first says so and keeps the selection. A new
// selection starts when the caller sets first back to 0.
Array1<float> SelectRegressionPoints(DrawingSurface& surface, const GraphFrame& frame, const MarkerStyle& marker,
                                     const Array1<float>& xs, const Array1<float>& ys, const Array1<float>& mappedX,
                                     const Array1<float>& mappedY, std::int32_t& first, std::int32_t& second,
                                     std::int32_t clicked);
