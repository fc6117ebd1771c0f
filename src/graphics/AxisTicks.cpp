#include "graphics/AxisTicks.h"

#include "common/NumericInput.h"

#include "graphics/GraphGeometry.h"
#include "numerics/ArrayHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
// Far more ticks than any picture can show: a step so small that it would ask
// for more is taken as a mistake of the caller and gives this many.
constexpr std::int32_t kMaxTickCount = 100000;

// Whole number, halves to the even neighbour; empty when out of 32-bit range.
std::optional<std::int32_t> RoundToLong(double value)
{
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

AxisScale& AxisOf(GraphFrame& frame, int axis)
{
    return axis == kHorizontalAxis ? frame.XAxis : frame.YAxis;
}

const AxisScale& AxisOf(const GraphFrame& frame, int axis)
{
    return axis == kHorizontalAxis ? frame.XAxis : frame.YAxis;
}
} // namespace

void SetAxisScale(GraphFrame& frame, int axis, const GraphLabel& tickLabel, const GraphLabel& title,
                  std::int32_t tickStyle, std::int32_t tickLengthPct, const std::optional<Array1<double>>& ticks,
                  bool align, float firstTick, float tickStep, const QString& numberFormat, std::int32_t powerOfTen)
{
    if (axis != kHorizontalAxis && axis != kVerticalAxis)
        return;
    const bool horizontal = axis == kHorizontalAxis;
    AxisScale& a = AxisOf(frame, axis);
    if (horizontal)
        frame.XAxisAtSet = true;
    else
        frame.YAxisAtSet = true;

    a.HasTitle = !title.Text.isEmpty();
    if (a.HasTitle)
        a.Title = title;
    a.DataMin = horizontal ? frame.DataXMin : frame.DataYMin;
    a.DataMax = horizontal ? frame.DataXMax : frame.DataYMax;

    if (tickStyle == 0) {
        a.TicksOn = false;
        return;
    }
    a.TicksOn = true;
    a.TickStyle = tickStyle;
    a.TickLengthPct = tickLengthPct;
    a.TickLabel = tickLabel;
    a.NumberFormat = numberFormat;
    a.PowerOfTen = powerOfTen;

    if (ticks) {
        a.TickCount = ticks->size();
        a.Ticks.resize(0, a.TickCount - 1);
        if (a.TickCount > 0)
            a.FirstTick = static_cast<float>((*ticks)(ticks->lo()));
        for (int i = 0; i < a.TickCount; ++i)
            a.Ticks(i) = static_cast<float>((*ticks)(ticks->lo() + i));
        return;
    }

    float start;
    if (align) {
        if (horizontal)
            start = frame.YAxisAtSet ? frame.YAxisAt : a.DataMin;
        else
            start = frame.XAxisAtSet ? frame.XAxisAt : a.DataMin;
    } else {
        start = firstTick == kAutoValue ? a.DataMin : firstTick;
    }
    a.TickStep = tickStep == kAutoValue ? ComputeStepSize(a.DataMin, a.DataMax, 10) : tickStep;

    if (horizontal) {
        a.TickCount = CountTicks(start, a.DataMax, a.TickStep);
        a.FirstTick = align ? AlignToStep(a.DataMin, a.DataMax, start, a.TickStep) : start;
    } else {
        a.FirstTick = AlignToStep(a.DataMin, a.DataMax, start, a.TickStep);
        a.TickCount = CountTicks(a.FirstTick, a.DataMax, a.TickStep);
    }
    a.Ticks = MakeSeriesSingle(a.FirstTick, a.TickStep, a.TickCount, 0, 1);
}

float ComputeStepSize(float minimum, float maximum, std::int32_t count)
{
    if (count == 0)
        return 0.0f;
    return (maximum - minimum) / static_cast<float>(count);
}

float AlignToStep(float minimum, float /*maximum*/, float start, float step)
{
    const auto a = RoundToLong(static_cast<double>(start - minimum));
    const auto b = RoundToLong(static_cast<double>(step));
    if (!a || !b || *b == 0)
        return start;
    return minimum + static_cast<float>(std::abs(*a % *b));
}

std::int32_t CountTicks(float first, float maximum, float step)
{
    if (step == 0.0f)
        return 1;
    const double quotient = (static_cast<double>(maximum) - static_cast<double>(first)) / static_cast<double>(step);
    if (std::isnan(quotient))
        return 1;
    const double count = std::trunc(quotient) + 1.0;
    return static_cast<std::int32_t>(std::clamp(count, 0.0, static_cast<double>(kMaxTickCount)));
}

namespace {
// m x 10^k times i as a quotient of whole numbers, so that the multiples of
// a round step come out as the nearest doubles to the decimal values.
double RoundMultiple(double i, int m, int k)
{
    return k < 0 ? i * m / std::pow(10.0, -k) : i * m * std::pow(10.0, k);
}

// A step m x 10^k and the multiples of it that the axis holds.
struct RoundStep {
    int m = 1, k = 0;
    double first = 0, last = 0;
};

// The finest step of 1, 2 or 5 times 10^k, k from `fromPower` on, that
// leaves at most maxIntervals intervals between the first multiple of it at
// or above lower and the last at or below upper. A millionth of the axis's
// size is allowed at either end, so that an end that is a multiple of the
// step in single precision (0.04f is 0.0399999991) keeps its tick.
std::optional<RoundStep> FinestRoundStep(double lower, double upper, int maxIntervals, int fromPower)
{
    const double slack = 1e-6 * std::max(std::fabs(lower), std::fabs(upper));
    for (int k = fromPower; k <= std::numeric_limits<double>::max_exponent10; ++k)
        for (const int m : {1, 2, 5}) {
            const double step = RoundMultiple(1.0, m, k);
            const double first = std::ceil((lower - slack) / step);
            const double last = std::floor((upper + slack) / step);
            if (last - first <= maxIntervals)
                return RoundStep{m, k, first, last};
        }
    return std::nullopt;
}
} // namespace

std::vector<float> RoundTicksUpTo(float maximum, int decimals, int maxIntervals)
{
    if (!(maximum > 0.0f) || !std::isfinite(maximum))
        return {};
    const std::optional<RoundStep> step = FinestRoundStep(0.0, maximum, std::max(1, maxIntervals), -decimals);
    if (!step)
        return {0.0f};
    std::vector<float> ticks;
    for (double i = 0; i <= step->last; ++i)
        ticks.push_back(static_cast<float>(RoundMultiple(i, step->m, step->k)));
    return ticks;
}

RoundTicks RoundTicksWithin(double lower, double upper, int maxIntervals, int leastDecimals)
{
    RoundTicks ticks;
    ticks.decimals = leastDecimals;
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(upper > lower))
        return ticks;
    maxIntervals = std::max(1, maxIntervals);
    // No step below a (maxIntervals + 2)-th of the span leaves few enough
    // intervals: the search starts at the power of ten below that.
    const auto fromPower = static_cast<int>(std::floor(std::log10((upper - lower) / (maxIntervals + 2))));
    const std::optional<RoundStep> step = FinestRoundStep(lower, upper, maxIntervals, fromPower);
    if (!step)
        return ticks;
    ticks.step = RoundMultiple(1.0, step->m, step->k);
    ticks.decimals = std::max(leastDecimals, -step->k);
    for (double i = step->first; i <= step->last; ++i)
        ticks.values.push_back(RoundMultiple(i, step->m, step->k));
    return ticks;
}

RoundTicks RoundTicksIn(const DataUnit& unit, double lower, double upper, int maxIntervals, int leastDecimals)
{
    RoundTicks ticks = RoundTicksWithin(unit.toUnits(lower), unit.toUnits(upper), maxIntervals, leastDecimals);
    for (double& v : ticks.values)
        v = unit.fromUnits(v);
    ticks.step = unit.fromUnits(ticks.step);
    ticks.decimals += unit.extraDecimals();
    return ticks;
}

void MakeFont(GraphLabel& label, const QString& faceName, float points, float angleDegrees, std::uint8_t italic,
              std::uint8_t underline)
{
    label.Font.setFaceName(faceName);
    label.Font.Height = -RoundToLong(PointsToPixels(points, kVerticalAxis)).value_or(0);
    const std::int32_t tenths = RoundToLong(static_cast<double>(angleDegrees) * 10.0).value_or(0);
    label.Font.Escapement = tenths;
    label.Font.Orientation = tenths;
    label.Font.Italic = italic;
    label.Font.Underline = underline;
    label.PointSize = points;
}

void SetLabelText(GraphLabel& label, const QString& text)
{
    label.Text = text;
    label.Length = static_cast<std::int32_t>(text.length());
    label.Width = label.PointSize * 0.5f * static_cast<float>(label.Length);
}

QString FormatTickLabel(const AxisScale& axis, float value)
{
    // The tick's value is the shortest decimal that the 32-bit float stands
    // for (a tick at 0.45 is 0.45, not 0.4499999881), so that the label
    // rounds the value at its position, not the float's binary error.
    double shown = value;
    char digits[32];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    if (ec == std::errc())
        shown = std::strtod(std::string(digits, end).c_str(), nullptr);
    if (axis.PowerOfTen >= 1)
        shown = shown / std::pow(10.0, axis.PowerOfTen);
    return FormatNumber(shown, axis.NumberFormat, QLocale::c());
}

AxisLines ComputeAxisLines(const GraphFrame& frame, int axis)
{
    AxisLines lines;
    if (axis == kHorizontalAxis) {
        const AxisScale& a = frame.XAxis;
        const float y0 = MapWorldToDevice(frame.XAxisAt, frame, kVerticalAxis);
        lines.axisLine = {MapWorldToDevice(frame.DataXMin, frame, kHorizontalAxis), y0,
                          MapWorldToDevice(frame.DataXMax, frame, kHorizontalAxis), y0};
        if (!a.TicksOn)
            return lines;
        const float length =
            CorrectForAspect(frame.ScaleXRange * static_cast<float>(a.TickLengthPct) / 100.0f, kHorizontalAxis, frame) *
            static_cast<float>(frame.YSign);
        float from = y0, to = y0 + length;
        if (a.TickStyle == 2) {
            from = y0 - length / 2.0f;
            to = y0 + length / 2.0f;
        } else if (a.TickStyle == 3) {
            to = y0 - length;
        }
        for (int i = 0; i < a.TickCount; ++i) {
            const float x = MapWorldToDevice(a.Ticks(i), frame, kHorizontalAxis);
            lines.tickMarks.push_back({x, from, x, to});
        }
    } else if (axis == kVerticalAxis) {
        const AxisScale& a = frame.YAxis;
        const float x0 = MapWorldToDevice(frame.YAxisAt, frame, kHorizontalAxis);
        lines.axisLine = {x0, MapWorldToDevice(frame.DataYMin, frame, kVerticalAxis), x0,
                          MapWorldToDevice(frame.DataYMax, frame, kVerticalAxis)};
        if (!a.TicksOn)
            return lines;
        const float length =
            frame.ScaleXRange * static_cast<float>(a.TickLengthPct) / 100.0f * static_cast<float>(frame.XSign);
        float from = x0, to = x0 - length;
        if (a.TickStyle == 2) {
            from = x0 - length / 2.0f;
            to = x0 + length / 2.0f;
        } else if (a.TickStyle == 3) {
            to = x0 + length;
        }
        for (int i = 0; i < a.TickCount; ++i) {
            const float y = MapWorldToDevice(a.Ticks(i), frame, kVerticalAxis);
            lines.tickMarks.push_back({from, y, to, y});
        }
    }
    return lines;
}

AxisLabelLayout ComputeAxisLabelLayout(const GraphFrame& frame, int axis, float gapPercent)
{
    AxisLabelLayout layout;
    if (axis != kHorizontalAxis && axis != kVerticalAxis)
        return layout;
    const AxisScale& a = AxisOf(frame, axis);
    const float sx = static_cast<float>(frame.XSign);
    const float sy = static_cast<float>(frame.YSign);
    const int count = std::min(a.TickCount, a.Ticks.size());

    if (axis == kHorizontalAxis) {
        const float off = ComputePercentOfAxis(gapPercent, kVerticalAxis, frame);
        const float y = MapWorldToDevice(frame.XAxisAt, frame, kVerticalAxis) + off * sy;
        for (int i = 0; i < count; ++i) {
            PlacedText placed{a.TickLabel, MapWorldToDevice(a.Ticks(i), frame, kHorizontalAxis), y,
                              Qt::AlignHCenter | Qt::AlignTop, {}};
            SetLabelText(placed.label, FormatTickLabel(a, a.Ticks(i)));
            layout.tickLabels.push_back(placed);
        }
        if (a.HasTitle) {
            // One line of the labels' size, and a tenth of it, under their top.
            const double below = 1.1 * PointsToPixels(a.TickLabel.PointSize, kVerticalAxis);
            layout.title = PlacedText{a.Title, frame.ScaleLeft + (frame.ScaleRight - frame.ScaleLeft) * sx / 2.0f, y,
                                      Qt::AlignLeft | Qt::AlignTop, QPointF(0.0, below)};
        }
    } else {
        const float off = ComputePercentOfAxis(gapPercent, kHorizontalAxis, frame);
        const float right = MapWorldToDevice(frame.YAxisAt, frame, kHorizontalAxis) - off * sx;
        double widest = 0.0; // screen pixels
        for (int i = 0; i < count; ++i) {
            PlacedText placed{a.TickLabel, right, MapWorldToDevice(a.Ticks(i), frame, kVerticalAxis),
                              Qt::AlignRight | Qt::AlignVCenter, {}};
            SetLabelText(placed.label, FormatTickLabel(a, a.Ticks(i)));
            widest = std::max(widest, static_cast<double>(PointsToPixels(placed.label.Width, kHorizontalAxis)));
            layout.tickLabels.push_back(placed);
        }
        if (a.HasTitle) {
            // The title's top (its left once turned upward) lies left of the
            // widest label, but never beyond the picture's left edge, where
            // it would be cut off: wide labels ("-1.39") leave it less room
            // than the margin holds.
            const double size = PointsToPixels(a.Title.PointSize, kHorizontalAxis);
            const double beside = widest + 1.5 * size;
            const double edge = 0.25 * size;
            const double pixelsPerUnit = frame.PictureWidthTwips / ScreenTwipsPerPixel(kHorizontalAxis) /
                                         (frame.ScaleXRange == 0.0f ? 1.0f : frame.ScaleXRange);
            const double room = std::abs(right - frame.ScaleLeft) * pixelsPerUnit;
            const float middle = frame.ScaleTop + frame.ScaleYRange / 2.0f * sy;
            const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
            if (room - beside >= edge)
                layout.title = PlacedText{a.Title, right, middle, centred, QPointF(-beside, 0.0)};
            else
                layout.title = PlacedText{a.Title, frame.ScaleLeft, middle, centred, QPointF(edge, 0.0)};
        }
    }
    return layout;
}
