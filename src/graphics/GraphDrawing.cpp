#include "graphics/GraphDrawing.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphGeometry.h"
#include "graphics/PictureArea.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

void ApplyPictureScale(PictureArea& picture, GraphFrame& frame)
{
    const auto width = static_cast<std::int32_t>(std::nearbyint(picture.widthTwips()));
    const auto height = static_cast<std::int32_t>(std::nearbyint(picture.heightTwips()));
    picture.setScale(frame.ScaleLeft, frame.ScaleTop, frame.ScaleRight, frame.ScaleBottom);
    SetPictureSizeTwips(frame, width, height);
}

void ClearGraph(PictureArea& picture, GraphFrame& frame)
{
    UpdateFrameGeometry(frame);
    picture.setAutoRedraw(true);
    picture.setAutoRedraw(frame.AutoRedraw);
    picture.setBackColor(frame.BackColor);
    picture.clear();
    ApplyPictureScale(picture, frame);
}

void SavePen(const DrawingSurface& surface, PenStyle& pen)
{
    pen.DrawStyle = surface.drawStyle;
    pen.DrawWidth = surface.drawWidth;
}

void ApplyPen(DrawingSurface& surface, const PenStyle& pen)
{
    surface.drawStyle = static_cast<std::int16_t>(pen.DrawStyle);
    surface.drawWidth = static_cast<std::int16_t>(pen.DrawWidth);
}

namespace {
// Prints the text aligned at (x, y) in the given font, as label `index` of
// the row where one is given; the surface's font is put back.
void PrintAlignedInFont(DrawingSurface& surface, const GraphFont& font, const QString& text, float x, float y,
                        Qt::Alignment alignment, QPointF offsetPixels,
                        const std::shared_ptr<const LabelRow>& row = nullptr, int index = 0)
{
    const GraphFont previous = surface.graphFont();
    surface.setGraphFont(font);
    surface.printRowLabel(text, x, y, alignment, offsetPixels, row, index);
    surface.setGraphFont(previous);
}
} // namespace

void DrawAxis(DrawingSurface& surface, const GraphFrame& frame, int axis)
{
    if (axis != kHorizontalAxis && axis != kVerticalAxis)
        return;
    const AxisLines lines = ComputeAxisLines(frame, axis);
    surface.drawLine(lines.axisLine.x1, lines.axisLine.y1, lines.axisLine.x2, lines.axisLine.y2);
    for (const LineSegment& mark : lines.tickMarks)
        surface.drawLine(mark.x1, mark.y1, mark.x2, mark.y2);
}

namespace {
// Prints the text at its anchor in its own font.
void PrintPlaced(DrawingSurface& surface, const PlacedText& placed)
{
    PrintAlignedInFont(surface, placed.label.Font, placed.label.Text, placed.x, placed.y, placed.alignment,
                       placed.offsetPixels);
}

// A tick's number of steps from 0; the thousandth of a step taken up keeps
// a tick at a whole number of steps in single precision on its number, and
// one half a class past it (a midlength) on the number below.
long long OrdinalOf(double tick, double step)
{
    return step > 0 ? static_cast<long long>(std::floor(tick / step + 1e-3)) : 0;
}

// The labels of an axis as one row: each label's width (its height along a
// vertical axis) as drawn in its font, and its tick's number of steps.
std::shared_ptr<const LabelRow> RowOfLabels(const AxisLabelLayout& layout, const AxisScale& scale, bool vertical)
{
    LabelRow row;
    row.vertical = vertical;
    const std::vector<PlacedText>& labels = layout.tickLabels;
    row.step = scale.TickStep;
    if (!(row.step > 0) && labels.size() >= 2)
        row.step = std::abs(static_cast<double>(scale.Ticks(1)) - scale.Ticks(0));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const QSizeF size = TextSizePixels(labels[i].label.Font, labels[i].label.Text);
        row.at.push_back(vertical ? labels[i].y : labels[i].x);
        row.extent.push_back(vertical ? size.height() : size.width());
        row.ordinal.push_back(OrdinalOf(scale.Ticks(static_cast<int>(i)), row.step));
    }
    return std::make_shared<const LabelRow>(std::move(row));
}
} // namespace

void DrawTickLabels(DrawingSurface& surface, GraphFrame& frame, int axis, float gapPercent)
{
    if (axis != kHorizontalAxis && axis != kVerticalAxis)
        return;
    // Anchored on their ticks and axis, measured where they are drawn: a
    // picture drawn again at another size keeps them in their places, and
    // shows as many of them as fit there side by side.
    const AxisLabelLayout layout = ComputeAxisLabelLayout(frame, axis, gapPercent);
    const AxisScale& scale = axis == kHorizontalAxis ? frame.XAxis : frame.YAxis;
    const std::shared_ptr<const LabelRow> row = RowOfLabels(layout, scale, axis == kVerticalAxis);
    for (std::size_t i = 0; i < layout.tickLabels.size(); ++i) {
        const PlacedText& placed = layout.tickLabels[i];
        PrintAlignedInFont(surface, placed.label.Font, placed.label.Text, placed.x, placed.y, placed.alignment,
                           placed.offsetPixels, row, static_cast<int>(i));
    }
    // The tick-label record keeps the text of the last label printed.
    AxisScale& a = axis == kHorizontalAxis ? frame.XAxis : frame.YAxis;
    if (!layout.tickLabels.empty())
        a.TickLabel = layout.tickLabels.back().label;
    if (layout.title)
        PrintPlaced(surface, *layout.title);
}

void DrawAxisLabels(DrawingSurface& surface, GraphFrame& frame)
{
    DrawTickLabels(surface, frame, kHorizontalAxis, 5.0f);
    DrawTickLabels(surface, frame, kVerticalAxis, 1.0f);
}

void DrawGraphFrame(PictureArea& picture, GraphFrame& frame)
{
    ClearGraph(picture, frame);
    DrawAxis(picture, frame, kHorizontalAxis);
    DrawAxis(picture, frame, kVerticalAxis);
    DrawAxisLabels(picture, frame);
}

GraphFont MakeRotatedTextFont(std::int16_t angleTenths, std::int16_t points)
{
    GraphFont font;
    font.setFaceName(QStringLiteral("Arial"));
    font.Escapement = angleTenths;
    // Size times -20 is the height in twips (negative: character height); the
    // product is held in 32 bits so that no size can overflow it.
    const std::int32_t twips = static_cast<std::int32_t>(points) * -20;
    const double pixels = std::nearbyint(twips / static_cast<double>(ScreenTwipsPerPixel(kVerticalAxis)));
    font.Height = static_cast<std::int32_t>(pixels);
    return font;
}

void PrintRotatedText(DrawingSurface& target, const QString& text, std::int16_t angleTenths, std::int16_t points,
                      double x, std::int32_t y)
{
    const GraphFont previous = target.graphFont();
    target.setGraphFont(MakeRotatedTextFont(angleTenths, points));
    target.currentX = static_cast<float>(x);
    target.currentY = static_cast<float>(y);
    target.printText(text);
    target.setGraphFont(previous);
}

namespace {
// Gaps between an axis and its tick labels, in screen pixels.
constexpr double kLabelGapBelow = 4.0;
constexpr double kLabelGapLeft = 5.0;

void PrintTickLabel(DrawingSurface& surface, const QString& text, std::int16_t points, float x, float y,
                    Qt::Alignment alignment, QPointF offset)
{
    PrintAlignedInFont(surface, MakeRotatedTextFont(0, points), text, x, y, alignment, offset);
}
} // namespace

void PrintTickLabelBelow(DrawingSurface& surface, const QString& text, std::int16_t points, float tickX, float axisY,
                         int line)
{
    // A line is the character height and a little leading.
    const double lineHeight = std::abs(MakeRotatedTextFont(0, points).Height) + 3.0;
    PrintTickLabel(surface, text, points, tickX, axisY, Qt::AlignHCenter | Qt::AlignTop,
                   QPointF(0.0, kLabelGapBelow + line * lineHeight));
}

void PrintTickLabelLeft(DrawingSurface& surface, const QString& text, std::int16_t points, float axisX, float tickY)
{
    PrintTickLabel(surface, text, points, axisX, tickY, Qt::AlignRight | Qt::AlignVCenter,
                   QPointF(-kLabelGapLeft, 0.0));
}

namespace {
// The labels as one row along the axis, measured in the labels' font.
std::shared_ptr<const LabelRow> RowOfTickLabels(const std::vector<TickLabel>& labels, double step, std::int16_t points,
                                                bool vertical)
{
    LabelRow row;
    row.vertical = vertical;
    row.step = step;
    const GraphFont font = MakeRotatedTextFont(0, points);
    for (const TickLabel& label : labels) {
        const QSizeF size = TextSizePixels(font, label.text);
        row.at.push_back(label.at);
        row.extent.push_back(vertical ? size.height() : size.width());
        row.ordinal.push_back(OrdinalOf(label.value, step));
        // Whole steps from the first label, to within the thousandth of a
        // step that single precision may leave.
        const double steps = step > 0 ? (label.value - labels.front().value) / step : 0;
        row.offStep.push_back(std::abs(steps - std::nearbyint(steps)) > 1e-3);
    }
    return std::make_shared<const LabelRow>(std::move(row));
}
} // namespace

std::vector<TickLabel> RoundTickLabels(const RoundTicks& ticks, const std::function<float(double)>& placeOf)
{
    std::vector<TickLabel> labels;
    for (const double v : ticks.values)
        labels.push_back({v, placeOf(v), FormatDecimals(v, ticks.decimals)});
    return labels;
}

std::vector<TickLabel> CountedTickLabels(int first, int last, int step, const std::function<double(int)>& valueOf,
                                         const std::function<float(int)>& placeOf, const QString& pattern)
{
    std::vector<TickLabel> labels;
    for (int k = first; step > 0 && k <= last; k += step)
        labels.push_back({valueOf(k), placeOf(k), FormatNumber(valueOf(k), pattern)});
    return labels;
}

void PrintTickLabelRowBelow(DrawingSurface& surface, const std::vector<TickLabel>& labels, double step,
                            std::int16_t points, float axisY)
{
    const std::shared_ptr<const LabelRow> row = RowOfTickLabels(labels, step, points, false);
    for (std::size_t i = 0; i < labels.size(); ++i)
        PrintAlignedInFont(surface, MakeRotatedTextFont(0, points), labels[i].text, labels[i].at, axisY,
                           Qt::AlignHCenter | Qt::AlignTop, QPointF(0.0, kLabelGapBelow), row, static_cast<int>(i));
}

void PrintTickLabelRowLeft(DrawingSurface& surface, const std::vector<TickLabel>& labels, double step,
                           std::int16_t points, float axisX)
{
    const std::shared_ptr<const LabelRow> row = RowOfTickLabels(labels, step, points, true);
    for (std::size_t i = 0; i < labels.size(); ++i)
        PrintAlignedInFont(surface, MakeRotatedTextFont(0, points), labels[i].text, axisX, labels[i].at,
                           Qt::AlignRight | Qt::AlignVCenter, QPointF(-kLabelGapLeft, 0.0), row, static_cast<int>(i));
}

namespace {
// The gap between the labels and the title, in screen pixels.
constexpr double kTitleGap = 4.0;

// The widest of the labels in their font, in screen pixels.
double WidestTickLabel(const QStringList& labels, std::int16_t labelPoints)
{
    const GraphFont labelFont = MakeRotatedTextFont(0, labelPoints);
    double widest = 0.0;
    for (const QString& label : labels)
        widest = std::max(widest, TextSizePixels(labelFont, label).width());
    return widest;
}
} // namespace

void PrintTitleLeftOfTickLabels(DrawingSurface& surface, const QString& title, std::int16_t points, float axisX,
                                float y, const QStringList& labels, std::int16_t labelPoints)
{
    const GraphFont font = MakeRotatedTextFont(900, points);
    double beside = kLabelGapLeft + WidestTickLabel(labels, labelPoints) + kTitleGap;
    // Turned counter-clockwise about the aligned point: the text runs up from
    // it, and its bottom, the side towards the axis, lies on it; its top
    // lies its height further left, within the surface.
    const double edge = std::abs(axisX - surface.scaleLeft()) * surface.screenPixelsPerUnit(false);
    beside = std::min(beside, edge - TextSizePixels(font, title).height() - 1.0);
    PrintAlignedInFont(surface, font, title, axisX, y, Qt::AlignLeft | Qt::AlignBottom, QPointF(-beside, 0.0));
}

double RoomForTickLabelsAndTitle(const QString& title, std::int16_t points, const QStringList& labels,
                                 std::int16_t labelPoints)
{
    return kLabelGapLeft + WidestTickLabel(labels, labelPoints) + kTitleGap +
           TextSizePixels(MakeRotatedTextFont(900, points), title).height() + 1.0;
}
