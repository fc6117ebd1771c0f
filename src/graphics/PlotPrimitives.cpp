/*
 * Draws curves, markers and bars on a surface from world data. Positions come from the frame's
 * mapping and the geometry helpers; the two curve functions build an x series, compute and scale
 * its y values and hand both to DrawPolyline. The surface's pen is put back after a polyline, but
 * the fill settings of a marker stay on the surface.
 */
#include "graphics/PlotPrimitives.h"

#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"
#include "graphics/GraphGeometry.h"
#include "graphics/PlotGeometry.h"
#include "numerics/ArrayHelpers.h"
#include "numerics/NormalDistribution.h"

#include <algorithm>

void DrawPolyline(DrawingSurface& surface, const GraphFrame& frame, const PenStyle& pen, const Array1<float>& xs,
                  const Array1<float>& ys)
{
    const int from = std::max(xs.lo(), ys.lo());
    const int to = std::min(xs.hi(), ys.hi());
    // A line needs two points: indices 0 to 0 give none, 0 to 4 give four segments.
    if (to - from < 1)
        return;
    PenStyle saved;
    // The current pen is kept so that the caller's next drawing is not changed by this curve.
    SavePen(surface, saved);
    ApplyPen(surface, pen);
    for (int i = from; i < to; ++i)
        surface.drawLine(MapWorldToDevice(xs(i), frame, kHorizontalAxis), MapWorldToDevice(ys(i), frame, kVerticalAxis),
                         MapWorldToDevice(xs(i + 1), frame, kHorizontalAxis),
                         MapWorldToDevice(ys(i + 1), frame, kVerticalAxis), pen.Color);
    ApplyPen(surface, saved);
}

void DrawMarker(DrawingSurface& surface, const GraphFrame& frame, const MarkerStyle& marker, float x, float y)
{
    surface.fillStyle = static_cast<std::int16_t>(marker.FillStyle);
    surface.fillColor = marker.FillColor;
    surface.drawCircle(x, y, MarkerRadius(frame, marker));
}

void DrawMarkers(DrawingSurface& surface, const GraphFrame& frame, const MarkerStyle& marker, const Array1<float>& xs,
                 const Array1<float>& ys, bool map, int first, int last)
{
    const auto [from, to] = MarkerIndexRange(xs, ys, first, last);
    for (int i = from; i <= to; ++i) {
        // Without map the values are taken as picture units already.
        const float x = map ? MapWorldToDevice(xs(i), frame, kHorizontalAxis) : xs(i);
        const float y = map ? MapWorldToDevice(ys(i), frame, kVerticalAxis) : ys(i);
        DrawMarker(surface, frame, marker, x, y);
    }
}

void DrawBars(const Array1<float>& heights, DrawingSurface& surface, const GraphFrame& frame, const BarStyle& bars)
{
    for (const BarBox& box : ComputeBarBoxes(heights, frame, bars)) {
        // Filled first, since a fill drawn afterwards would cover the outline.
        surface.drawBox(box.left, box.base, box.right, box.top, bars.FillColor, true);
        surface.drawBox(box.left, box.base, box.right, box.top, bars.OutlineColor, false);
    }
}

void DrawNormalCurve(DrawingSurface& surface, const GraphFrame& frame, const PenStyle& pen, double mean,
                     double standardDeviation, double number, std::int32_t points, double classWidth)
{
    const Array1<float> xs = MakeCurveXSeries(frame, points);
    const Array1<float> densities =
        ComputeNormalPdfsSingle(xs, static_cast<float>(mean), static_cast<float>(standardDeviation));
    // Density times count times class width gives the height expected of a bar: 0.4 with 200
    // values and a width of 0.5 gives 40.
    const Array1<float> ys = ScaleSingleArray(densities, static_cast<float>(number * classWidth));
    DrawPolyline(surface, frame, pen, xs, ys);
}

void DrawMixtureCurve(DrawingSurface& surface, const GraphFrame& frame, const PenStyle& pen, std::int32_t points,
                      double scale, const std::vector<double>& parameters, int curveType)
{
    const Array1<float> xs = MakeCurveXSeries(frame, points);
    // The caller supplies the whole scale factor here, unlike the normal curve, which forms it
    // from count and class width.
    const Array1<float> ys =
        ScaleSingleArray(ComputeMixtureCurves(xs, parameters, curveType), static_cast<float>(scale));
    DrawPolyline(surface, frame, pen, xs, ys);
}
