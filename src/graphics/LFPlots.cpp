/*
 * Draws the plots of the component-separation windows and handles the clicks that pick a
 * regression range. Histogram and component curves share one frame, which must already be set up
 * when they are drawn, since the frame's axis ranges place both. The ln(Dn) plot sets up its own
 * frame and hands the points back in picture units; the click handler later marks points from
 * those same arrays. The handler keeps no state of its own: the selection lives in the caller's
 * two position variables.
 */
#include "graphics/LFPlots.h"

#include "common/SpreadGridModel.h"
#include "core/MessageService.h"
#include "graphics/GraphDrawing.h"
#include "graphics/GraphGeometry.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotGeometry.h"
#include "graphics/PlotPrimitives.h"
#include "numerics/ArrayHelpers.h"
#include "numerics/NormalDistribution.h"
#include "numerics/Regression.h"

#include <QComboBox>

#include <algorithm>

void FillSampleCombo(QComboBox& combo, const LFQHeader& header)
{
    combo.clear();
    // The shortest of the count and the three date lists decides, so no index runs past a list: a
    // header of 12 samples with only 10 days gives 10 items.
    const int count = std::min({static_cast<int>(header.NumSamples), static_cast<int>(header.Year.size()),
                                static_cast<int>(header.Month.size()), static_cast<int>(header.Day.size())});
    for (int i = 0; i < count; ++i)
        combo.addItem(SampleListItem(i + 1, header.Year[static_cast<std::size_t>(i)],
                                     header.Month[static_cast<std::size_t>(i)],
                                     header.Day[static_cast<std::size_t>(i)]));
}

void DrawHistogramBars(DrawingSurface& surface, const GraphFrame& frame, const SampleLF& sample)
{
    // Copied into an array numbered from 0, whatever the lower bound of the frequencies; bar
    // positions come from the lower limit and class interval alone.
    Array1<float> heights(0, sample.Frequencies.size() - 1);
    for (int k = 0; k < sample.Frequencies.size(); ++k)
        heights(k) = static_cast<float>(sample.Frequencies(sample.Frequencies.lo() + k));
    BarStyle bars;
    MakeRect(bars, sample.ClassInterval, sample.LowerLimit, kColorBlack, kColorYellow);
    DrawBars(heights, surface, frame, bars);
}

void DrawHistogram(PictureArea& picture, GraphFrame& frame, const SampleLF& sample)
{
    DrawGraphFrame(picture, frame);
    DrawHistogramBars(picture, frame, sample);
}

void PlotComponents(DrawingSurface& surface, const SpreadGridModel& grid, const GraphFrame& frame, int curveType,
                    bool withSum, const ClassLayout& layout)
{
    const int n = CountComponentRows(grid);
    if (n == 0)
        return;
    PenStyle pen;
    MakePen(pen, kColorBlack, 1, 0);
    const std::int32_t points = 5 * layout.NumClasses;
    const double scale = layout.ClassInterval;
    const Array1<float> xs = MakeCurveXSeries(frame, points);
    // Same bounds as the x series, so index i means the same x in the sum and in each component's
    // curve.
    Array1<float> sum(xs.lo(), xs.hi(), 0.0f);
    for (int row = 1; row <= n; ++row) {
        const std::vector<double> parameters = ReadComponentsFromGrid(grid, curveType, row, layout);
        if (parameters.empty())
            continue; // a row that does not hold three numbers is not plotted
        // Added up unscaled; the class interval is applied once, when the sum is drawn. A summed
        // density of 15 per unit length with classes 2 wide is plotted at 30.
        if (withSum) {
            const Array1<float> ys = ComputeMixtureCurves(xs, parameters, curveType);
            for (int i = sum.lo(); i <= sum.hi(); ++i)
                sum(i) += ys(i);
        }
        DrawMixtureCurve(surface, frame, pen, points, scale, parameters, curveType);
    }
    // Drawn after the loop, so that the red line lies over the black curves.
    if (withSum) {
        PenStyle red;
        MakePen(red, kColorRed, 2, 0);
        DrawPolyline(surface, frame, red, xs, ScaleSingleArray(sum, static_cast<float>(scale)));
    }
}

void DrawLnDnPoints(PictureArea& picture, GraphFrame& frame, const Array1<float>& xs, const Array1<float>& ys)
{
    DrawGraphFrame(picture, frame);
    DrawMarkers(picture, frame, FilledMarkerStyle, xs, ys, true, 0, 0);
}

void PlotLnDn(PictureArea& picture, const Array1<float>& xs, const Array1<float>& ys, GraphFrame& frame,
              Array1<float>& mappedX, Array1<float>& mappedY)
{
    // The frame's ranges must be set before the points are mapped, as the mapping reads them.
    SetupLnDnGraph(frame, xs, ys);
    mappedX = MapWorldToDeviceArray(xs, frame, kHorizontalAxis);
    mappedY = MapWorldToDeviceArray(ys, frame, kVerticalAxis);
    DrawLnDnPoints(picture, frame, xs, ys);
}

Array1<float> SelectRegressionPoints(DrawingSurface& surface, const GraphFrame& frame, const MarkerStyle& marker,
                                     const Array1<float>& xs, const Array1<float>& ys, const Array1<float>& mappedX,
                                     const Array1<float>& mappedY, std::int32_t& first, std::int32_t& second,
                                     std::int32_t clicked)
{
    Array1<float> result(0, {-9999.0f});
    // A position beyond the points (or none) selects nothing.
    const int points = std::min({xs.size(), ys.size(), mappedX.size(), mappedY.size()});
    if (clicked <= 0 || clicked > points)
        return result;
    // Clearing the second position here means the caller need reset only the first to start again.
    if (first == 0) {
        second = 0;
        first = clicked;
        // Positions count from 1 while the arrays keep their own lower bound: position 3 in an
        // array numbered from 0 is element 2.
        DrawMarker(surface, frame, marker, mappedX(mappedX.lo() + clicked - 1), mappedY(mappedY.lo() + clicked - 1));
    } else if (clicked <= first) {
        // Tested before the second position, so the message also appears after a finished
        // selection; clicking the first point again counts as not to its right.
        ShowMessage(QStringLiteral("Second point should be right of the first selected point."), MsgButtons::OK,
                    MsgIcon::Information, QStringLiteral("Invalid Action"));
    } else if (second == 0) {
        // Reached only while the second position is 0: with both points chosen, a further click to
        // the right changes nothing and returns -9999.
        second = clicked;
        result = FitSimpleRegression(xs, ys, first, second);
        DrawMarkers(surface, frame, marker, mappedX, mappedY, false, first, second);
        // The line spans only the chosen range: with positions 2 and 5 it runs from the x of point
        // 2 to that of point 5.
        const Array1<float> xe(0, {xs(xs.lo() + first - 1), xs(xs.lo() + second - 1)});
        const Array1<float> ye = ComputeRegressionLine(xe, result(result.lo()), result(result.lo() + 1), 0, 0);
        DrawPolyline(surface, frame, LinePen, xe, ye);
    }
    return result;
}
