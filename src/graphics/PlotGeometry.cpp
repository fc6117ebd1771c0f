/*
 * Turns data and style settings into picture coordinates as plain numbers; the functions share no
 * state and can be called in any order.
 */
#include "graphics/PlotGeometry.h"

#include "graphics/GraphGeometry.h"
#include "numerics/ArrayHelpers.h"

#include <algorithm>

float MarkerRadius(const GraphFrame& frame, const MarkerStyle& marker)
{
    return frame.PlotWidth * marker.Size / 100.0f;
}

std::pair<int, int> MarkerIndexRange(const Array1<float>& xs, const Array1<float>& ys, int first, int last)
{
    // Positions count from the lower bound of ys, not of xs: with ys starting at 0, first = 3
    // gives index 2.
    int from = first > 0 ? ys.lo() + first - 1 : ys.lo();
    int to = last > 0 ? ys.lo() + last - 1 : ys.hi();
    from = std::max({from, ys.lo(), xs.lo()});
    to = std::min({to, ys.hi(), xs.hi()});
    return {from, to};
}

std::vector<BarBox> ComputeBarBoxes(const Array1<float>& heights, const GraphFrame& frame, const BarStyle& bars)
{
    std::vector<BarBox> boxes;
    boxes.reserve(static_cast<std::size_t>(heights.size()));
    const float width = frame.XPerData * bars.ClassWidth;
    const float x0 = MapWorldToDevice(bars.XStart, frame, kHorizontalAxis);
    const float base = MapWorldToDevice(frame.XAxisAt, frame, kVerticalAxis);
    float left = x0;
    for (int k = 0; k < heights.size(); ++k) {
        const float right = x0 + width * static_cast<float>(k + 1);
        boxes.push_back({left, right, base, MapWorldToDevice(heights(heights.lo() + k), frame, kVerticalAxis)});
        // Neighbouring bars share this exact value, so rounding opens no gap between them.
        left = right;
    }
    return boxes;
}

Array1<float> MakeCurveXSeries(const GraphFrame& frame, std::int32_t points)
{
    if (points < 1)
        return Array1<float>(0, -1);
    // With DataXMin 0, a range of 8 and 4 points the values are 0, 2, 4, 6: the right end itself
    // is not sampled.
    return MakeSeriesSingle(frame.DataXMin, frame.DataXRange / static_cast<float>(points), points, 0, 1);
}
