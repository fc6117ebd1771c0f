#pragma once
// Drawing primitives of the graph engine on a picture area or printer page
// whose scale matches the frame (ClearGraph or DrawGraphFrame ran for it).
#include "graphics/GraphRecords.h"

#include <vector>

class DrawingSurface;

// Joins consecutive points (data values) with lines in the pen's colour, width
// and style; the surface's own width and style are put back afterwards. Only
// the indices both arrays hold are drawn; fewer than two points draw nothing.
void DrawPolyline(DrawingSurface& surface, const GraphFrame& frame, const PenStyle& pen, const Array1<float>& xs,
                  const Array1<float>& ys);
// One circle marker at (x, y) in picture units, outlined in the foreground colour.
void DrawMarker(DrawingSurface& surface, const GraphFrame& frame, const MarkerStyle& marker, float x, float y);
// Markers at positions first..last (from 1; 0 for the array's bound), mapped
// from data values when map is true, else taken as picture units.
void DrawMarkers(DrawingSurface& surface, const GraphFrame& frame, const MarkerStyle& marker, const Array1<float>& xs,
                 const Array1<float>& ys, bool map, int first, int last);
// One filled, outlined bar per height, side by side from the style's start.
void DrawBars(const Array1<float>& heights, DrawingSurface& surface, const GraphFrame& frame, const BarStyle& bars);

// The expected class frequencies of one normal component (mean and standard
// deviation taken as 32-bit values) over the frame's horizontal range, sampled
// at n points: density x number of fish x class width. n < 1 draws nothing.
void DrawNormalCurve(DrawingSurface& surface, const GraphFrame& frame, const PenStyle& pen, double mean,
                     double standardDeviation, double number, std::int32_t points, double classWidth);
// The density curve of one fitted component (curve type 21 normal, 22
// truncated normal; parameters numbered from 0 as the curve type lists them),
// times the scale factor, sampled at n points.
void DrawMixtureCurve(DrawingSurface& surface, const GraphFrame& frame, const PenStyle& pen, std::int32_t points,
                      double scale, const std::vector<double>& parameters, int curveType);
