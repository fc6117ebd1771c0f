#pragma once
// Sizes and positions of the plot primitives as numbers: the radius of point
// markers, the index range a marker call covers, the boxes of histogram bars
// and the x series along which curves are sampled. PlotPrimitives.h draws them.
#include "graphics/GraphRecords.h"

#include <utility>
#include <vector>

// Radius of a marker in picture units: the plot width times Size percent.
float MarkerRadius(const GraphFrame& frame, const MarkerStyle& marker);

// The indices (first, last) of the points a marker call covers: positions
// first..last from 1 (0 for the array's own bound), clipped to the indices
// both arrays hold. last < first when there is nothing to draw.
std::pair<int, int> MarkerIndexRange(const Array1<float>& xs, const Array1<float>& ys, int first, int last);

// One histogram bar in picture units: left and right edge, baseline and top.
struct BarBox {
    float left = 0.0f;
    float right = 0.0f;
    float base = 0.0f;
    float top = 0.0f;
};
// The bars side by side from the mapped start, each right edge computed from
// the start (not accumulated), all standing on the horizontal axis.
std::vector<BarBox> ComputeBarBoxes(const Array1<float>& heights, const GraphFrame& frame, const BarStyle& bars);

// n x values numbered from 0: DataXMin + i x DataXRange / n. Empty for n < 1.
Array1<float> MakeCurveXSeries(const GraphFrame& frame, std::int32_t points);
