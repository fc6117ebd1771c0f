/*
 * Derives a frame's plot edges and mapping factors from its scale, margins and data limits, then
 * uses them to convert lengths and data values. InitGraphFrame stores the inputs and calls
 * UpdateFrameGeometry, whose results MapWorldToDevice reads; code that changes those inputs
 * directly must call UpdateFrameGeometry again before mapping. SetPictureSizeTwips divides by the
 * scale ranges, so it belongs after that step. The twips-per-pixel pair is shared by all frames,
 * while ClipSegmentToBox uses neither it nor a frame.
 */
#include "graphics/GraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
float gTwipsPerPixelX = 15.0f;
float gTwipsPerPixelY = 15.0f;

std::int32_t SignOf(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// A divisor that is never zero: a zero range counts as one unit.
float UnitIfZero(float range)
{
    // NaN and infinite ranges count as one unit too; a negative range passes through, so reversed
    // limits keep their direction.
    return range == 0.0f || !std::isfinite(range) ? 1.0f : range;
}
} // namespace

float ScreenTwipsPerPixel(int axis)
{
    // A code other than vertical gets the horizontal value, which is why PointsToPixels checks the
    // code first.
    return axis == kVerticalAxis ? gTwipsPerPixelY : gTwipsPerPixelX;
}

void SetScreenTwipsPerPixel(float horizontal, float vertical)
{
    // Zero, negative or NaN keeps the earlier value, so PointsToPixels never divides by zero.
    if (horizontal > 0.0f)
        gTwipsPerPixelX = horizontal;
    if (vertical > 0.0f)
        gTwipsPerPixelY = vertical;
}

float ConvertTwipsToPoints(double twips)
{
    return static_cast<float>(twips / 20.0);
}

float PointsToPixels(float points, int axis)
{
    if (axis != kHorizontalAxis && axis != kVerticalAxis)
        return 0.0f;
    return 20.0f / ScreenTwipsPerPixel(axis) * points;
}

float CorrectForAspect(float length, int axis, const GraphFrame& frame)
{
    // Gives the y length that covers the same distance on the picture: 2 x units of 60 twips
    // become 4 y units of 30 twips.
    if (axis == kHorizontalAxis)
        return length * frame.TwipsPerUnitX / UnitIfZero(frame.TwipsPerUnitY);
    if (axis == kVerticalAxis)
        return length * frame.TwipsPerUnitY / UnitIfZero(frame.TwipsPerUnitX);
    return 0.0f;
}

float ConvertPointsToWorld(float points, int axis, const GraphFrame& frame)
{
    // A picture not yet measured (size 0) gives no extent rather than an infinite one.
    if (axis == kHorizontalAxis) {
        if (frame.PictureWidthTwips <= 0)
            return 0.0f;
        // A picture 3000 twips wide is 150 points, so 15 points on a scale range of 100 give 10
        // units.
        return points / (static_cast<float>(frame.PictureWidthTwips) / 20.0f) * frame.ScaleXRange;
    }
    if (axis == kVerticalAxis) {
        if (frame.PictureHeightTwips <= 0)
            return 0.0f;
        return points / (static_cast<float>(frame.PictureHeightTwips) / 20.0f) * frame.ScaleYRange;
    }
    return 0.0f;
}

float ComputePercentOfAxis(float percent, int axis, const GraphFrame& frame)
{
    if (axis == kHorizontalAxis)
        return frame.ScaleXRange * percent / 100.0f;
    if (axis == kVerticalAxis)
        return frame.ScaleYRange * percent / 100.0f;
    return 0.0f;
}

float MapWorldToDevice(float value, const GraphFrame& frame, int axis)
{
    // Values outside the data range are not clamped and land outside the plot area.
    if (axis == kHorizontalAxis)
        return frame.PlotLeft + (value - frame.DataXMin) * frame.XPerData;
    // PlotHeight is bottom minus top, so subtracting moves towards the top whichever way the scale
    // runs. With PlotBottom 80, PlotTop 5 and data 0 to 150, YPerData is 0.5 and the value 30 maps
    // to 65.
    if (axis == kVerticalAxis)
        return frame.PlotBottom - (value - frame.DataYMin) * frame.YPerData;
    return 0.0f;
}

Array1<float> MapWorldToDeviceArray(const Array1<float>& values, const GraphFrame& frame, int axis)
{
    // The result keeps the input's bounds, so an index names the same point in both arrays.
    Array1<float> mapped(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i)
        mapped(i) = MapWorldToDevice(values(i), frame, axis);
    return mapped;
}

void InitGraphFrame(GraphFrame& frame, GraphColor backColor, float scaleLeft, float scaleRight, float scaleTop,
                    float scaleBottom, float marginBottom, float marginTop, float marginLeft, float marginRight,
                    float dataXMin, float dataXMax, float dataYMin, float dataYMax, std::optional<float> xAxisAt,
                    std::optional<float> yAxisAt, bool autoRedraw)
{
    frame.BackColor = backColor;
    frame.ScaleLeft = scaleLeft;
    frame.ScaleRight = scaleRight;
    frame.ScaleTop = scaleTop;
    frame.ScaleBottom = scaleBottom;
    frame.MarginBottom = marginBottom;
    frame.MarginTop = marginTop;
    frame.MarginLeft = marginLeft;
    frame.MarginRight = marginRight;
    frame.DataXMin = dataXMin;
    frame.DataXMax = dataXMax;
    frame.DataYMin = dataYMin;
    frame.DataYMax = dataYMax;
    frame.AutoRedraw = autoRedraw;
    UpdateFrameGeometry(frame);
    frame.XAxisAtSet = xAxisAt.has_value();
    if (xAxisAt)
        frame.XAxisAt = *xAxisAt;
    frame.YAxisAtSet = yAxisAt.has_value();
    if (yAxisAt)
        frame.YAxisAt = *yAxisAt;
}

void UpdateFrameGeometry(GraphFrame& frame)
{
    // The signs turn margins into inward steps: a scale from 100 to 0 with a left margin of 10
    // puts PlotLeft at 90. A zero scale range gives sign 0, which drops the margins.
    frame.XSign = SignOf(frame.ScaleRight - frame.ScaleLeft);
    frame.YSign = SignOf(frame.ScaleBottom - frame.ScaleTop);
    frame.ScaleXRange = std::fabs(frame.ScaleRight - frame.ScaleLeft);
    frame.ScaleYRange = std::fabs(frame.ScaleBottom - frame.ScaleTop);
    frame.PlotLeft = static_cast<float>(frame.ScaleLeft + frame.XSign * frame.MarginLeft);
    frame.PlotRight = static_cast<float>(frame.ScaleRight - frame.XSign * frame.MarginRight);
    frame.PlotBottom = static_cast<float>(frame.ScaleBottom - frame.YSign * frame.MarginBottom);
    frame.PlotTop = static_cast<float>(frame.ScaleTop + frame.YSign * frame.MarginTop);
    // Width and height stay signed, unlike the scale ranges, and pass their direction on to
    // XPerData and YPerData.
    frame.PlotWidth = frame.PlotRight - frame.PlotLeft;
    frame.PlotHeight = frame.PlotBottom - frame.PlotTop;
    frame.DataXRange = frame.DataXMax - frame.DataXMin;
    frame.DataYRange = frame.DataYMax - frame.DataYMin;
    frame.XPerData = frame.PlotWidth / UnitIfZero(frame.DataXRange);
    frame.YPerData = frame.PlotHeight / UnitIfZero(frame.DataYRange);
}

void SetPictureSizeTwips(GraphFrame& frame, std::int32_t widthTwips, std::int32_t heightTwips)
{
    frame.PictureWidthTwips = widthTwips;
    frame.PictureHeightTwips = heightTwips;
    frame.TwipsPerUnitX = static_cast<float>(widthTwips) / UnitIfZero(frame.ScaleXRange);
    frame.TwipsPerUnitY = static_cast<float>(heightTwips) / UnitIfZero(frame.ScaleYRange);
}

void InitStandardFrame(GraphFrame& frame, float dataXMin, float dataXMax, float dataYMin, float dataYMax)
{
    // On this scale the margins leave a plot area from 10 to 98 in x and from 5 to 80 in y.
    InitGraphFrame(frame, kColorWhite, 0.0f, 100.0f, 0.0f, 100.0f, 20.0f, 5.0f, 10.0f, 2.0f, dataXMin, dataXMax,
                   dataYMin, dataYMax, 0.0f, 0.0f, true);
}

bool ClipSegmentToBox(float& x1, float& y1, float& x2, float& y2, float left, float top, float right, float bottom)
{
    const double xMin = std::min(left, right), xMax = std::max(left, right);
    const double yMin = std::min(top, bottom), yMax = std::max(top, bottom);
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // The part still inside runs from t0 to t1, as fractions of the way from the first end to the
    // second.
    double t0 = 0, t1 = 1;
    // Each side: p t <= q for the points inside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xMin, xMax - x1, y1 - yMin, yMax - y1};
    for (int i = 0; i < 4; ++i) {
        // A segment of zero length has every p at 0, so it is kept when its point lies inside or
        // on the edge.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false; // parallel to this side and outside it
            continue;
        }
        // Negative p enters through this side and raises t0; positive p leaves and lowers t1. For
        // x from -10 to 30 in a box from 0 to 20, t0 becomes 0.25 and t1 0.75, giving ends 0 and
        // 20.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The start is copied because x1 and y1 are overwritten before the second end is computed from
    // it.
    const double sx = x1, sy = y1;
    x1 = static_cast<float>(sx + t0 * dx);
    y1 = static_cast<float>(sy + t0 * dy);
    x2 = static_cast<float>(sx + t1 * dx);
    y2 = static_cast<float>(sy + t1 * dy);
    return true;
}
