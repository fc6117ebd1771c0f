#pragma once
// Filling the two axes of a graph frame (ticks, labels, titles) and the
// geometry of their drawing as numbers: the axis line and tick marks as line
// segments, the tick labels and titles as texts placed in picture units.
// GraphDrawing.h draws what these compute.
#include "graphics/GraphRecords.h"
#include "numerics/DataUnit.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

// Fills the axis of the given code (1 horizontal, 2 vertical; any other code
// changes nothing). firstTick and tickStep may be kAutoValue. With explicit
// tick values the other tick arguments are not used.
void SetAxisScale(GraphFrame& frame, int axis, const GraphLabel& tickLabel, const GraphLabel& title,
                  std::int32_t tickStyle, std::int32_t tickLengthPct, const std::optional<Array1<double>>& ticks,
                  bool align, float firstTick, float tickStep, const QString& numberFormat, std::int32_t powerOfTen);

float ComputeStepSize(float minimum, float maximum, std::int32_t count);

// minimum + |a mod b| with a = start - minimum and b = step, both rounded to
// whole numbers (halves to even). A step that rounds to 0 cannot be aligned:
// the start is returned unchanged.
float AlignToStep(float minimum, float maximum, float start, float step);

// 1 for a step of 0; otherwise the whole part of (maximum - first) / step, plus 1.
// The quotient is taken in double precision on the 32-bit values. Never below 0.
std::int32_t CountTicks(float first, float maximum, float step);

// Tick values 0, s, 2s, ... up to the maximum, for labels shown with the given
// number of decimals: s is the finest step of 1, 2 or 5 times a power of ten
// that is a whole multiple of the labels' last decimal (10^-decimals) and
// leaves at most maxIntervals intervals up to the maximum. Every label then
// names its tick exactly and no two labels read alike. Only 0 for a maximum
// below one step of the last decimal; empty for a maximum that is not a
// positive number.
std::vector<float> RoundTicksUpTo(float maximum, int decimals, int maxIntervals);

// The most intervals between the first and last ticks of an axis ticked at
// round values (RoundTicksWithin, RoundTicksIn): six ticks at most, as many
// as the axes of fixed fifths carry.
inline constexpr int kMostTickIntervals = 5;

// The ticks of an axis from `lower` to `upper` at round values: every
// multiple of the step within the axis (a millionth of its size allowed at
// either end), the step the finest of 1, 2 or 5 times a power of ten that
// leaves at most maxIntervals intervals between the first tick and the last.
// decimals: those that write every tick as it is, the step's own, or
// leastDecimals where those are more. The values are the nearest doubles to
// the decimal ones (0.3, not 3 x 0.1). An axis that is no span (upper not
// above lower, or either no finite number) gives no ticks.
struct RoundTicks {
    std::vector<double> values;
    double step = 0;
    int decimals = 0;
};
RoundTicks RoundTicksWithin(double lower, double upper, int maxIntervals, int leastDecimals);
// The same for lengths that the whole-unit rules count in the given unit
// (DataUnit: thousandths for fish of 0.1 to 1 m), as the same file in
// millimetres has them in whole millimetres: ticks at round values of that
// unit, read back in the file's, leastDecimals counted in that unit.
RoundTicks RoundTicksIn(const DataUnit& unit, double lower, double upper, int maxIntervals, int leastDecimals);

void MakeFont(GraphLabel& label, const QString& faceName, float points, float angleDegrees, std::uint8_t italic,
              std::uint8_t underline);
void SetLabelText(GraphLabel& label, const QString& text);

// The text of one tick label: the value divided by 10^PowerOfTen when that is
// 1 or more, in the axis's number format (FormatNumber) with a point and a
// comma whatever the user's locale.
QString FormatTickLabel(const AxisScale& axis, float value);

struct LineSegment {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

// The axis line and its tick marks in picture units.
struct AxisLines {
    LineSegment axisLine;
    std::vector<LineSegment> tickMarks;
};
AxisLines ComputeAxisLines(const GraphFrame& frame, int axis);

// One text placed on the picture: its label (font, text, width), the point
// of the picture it is anchored on (picture units), which point of the text's
// box lies there (in the text's own direction, before its font's angle turns
// it about that point) and a shift of the anchor in screen pixels. Whatever
// size the picture is drawn at, the text keeps its place against the anchor:
// the gaps measured in points stay the same number of pixels.
struct PlacedText {
    GraphLabel label;
    float x = 0.0f;
    float y = 0.0f;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QPointF offsetPixels;
};

struct AxisLabelLayout {
    std::vector<PlacedText> tickLabels;
    std::optional<PlacedText> title;
};
// Positions of the tick labels and the title of one axis; gap in percent of
// the picture's range across the axis. A horizontal axis's labels hang
// centred under their ticks, its title begins at the picture's middle, a
// line of the labels' size (x 1.1) lower. A vertical axis's labels end the
// gap left of the axis, centred on their ticks; its title (turned to run
// upward) is centred on the picture's height, left of the widest label by
// 1.5 times its size, or a quarter of its size in from the picture's left
// edge where the labels leave it no room. That choice is made for the
// picture's size when measured (ApplyPictureScale).
AxisLabelLayout ComputeAxisLabelLayout(const GraphFrame& frame, int axis, float gapPercent);
