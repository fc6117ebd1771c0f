#pragma once
// The tick labels a window drew under the horizontal axis of its picture (or
// left of the vertical one),
// read from the picture's own steps (PictureArea::snapshot): where along the
// axis each stands and what it says. Header only: the programs that use it
// link the graphics library.
#include "TickLabelInk.h"

#include "common/NumericInput.h"
#include "graphics/PictureArea.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

struct DrawnTickLabel {
    float x = 0; // the tick's place along the axis, in the picture's user units
    QString text;
};

// Whether a text step shows on the image of the picture: a label of a row
// only where the row shows it at the image's size (LabelRow.h).
inline bool StepShownOn(const PictureStep& step, const QImage& image)
{
    if (!step.extra || !step.extra->row || !step.state || step.state->twipsScale)
        return true;
    const LabelRow& row = *step.extra->row;
    const double units = std::abs(row.vertical ? step.state->scaleHeight : step.state->scaleWidth);
    const double pixels = row.vertical ? image.height() : image.width();
    return row.shows(static_cast<std::size_t>(step.extra->rowIndex), units > 0 ? pixels / units : 0.0);
}

// The labels of the given alignment whose place across the axis (y of a
// horizontal axis, along = 0; x of a vertical one, along = 1) is at axis, in
// the order they were drawn; those of a row only where it shows them at the
// picture's size.
inline std::vector<DrawnTickLabel> TickLabelsAligned(const PictureArea& picture, int along, float axis,
                                                     Qt::Alignment alignment)
{
    std::vector<DrawnTickLabel> labels;
    const PictureArea::Snapshot drawn = picture.snapshot();
    for (const PictureStep& step : drawn.steps)
        if (step.kind == PictureStep::Kind::AlignedText && step.extra && step.v[1 - along] == axis &&
            step.alignment == alignment && StepShownOn(step, drawn.image))
            labels.push_back({step.v[along], step.extra->text});
    return labels;
}

// Labels that each name the value of their tick, a round step apart: each
// text read as a number is the value that the axis places where the label
// stands (placeOf, in the picture's user units: 0.3 at the place of 0.25 is
// a label that is not its tick's value), and the values step by one round
// amount (1, 2, 2.5 or 5 times a power of ten, as LabelRow shows them).
// Ticks at round values (RoundTicksWithin) are moreover each a whole number
// of those steps from 0 (not 0.3, 0.8, 1.3): StepsFrom::Zero.
enum class StepsFrom { AnyFirst, Zero };
inline void ExpectLabelsNameRoundTicks(const std::vector<DrawnTickLabel>& labels,
                                       const std::function<double(double)>& placeOf,
                                       StepsFrom from = StepsFrom::AnyFirst)
{
    ASSERT_GE(labels.size(), 2u) << "fewer than two labels";
    std::vector<double> values;
    for (const DrawnTickLabel& label : labels) {
        values.push_back(ConvertTextToDouble(label.text.trimmed()));
        EXPECT_NEAR(placeOf(values.back()), label.x, 1e-3) << label.text.toStdString() << " is not its tick's value";
    }
    const double step = values[1] - values[0];
    EXPECT_TRUE(IsRoundStep(std::abs(step))) << "a step of " << step;
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_NEAR(values[i] - values[i - 1], step, 1e-6 * std::abs(step))
            << labels[i - 1].text.toStdString() << " to " << labels[i].text.toStdString();
    for (std::size_t i = 0; from == StepsFrom::Zero && i < values.size(); ++i)
        EXPECT_NEAR(values[i] / step, std::nearbyint(values[i] / step), 1e-6)
            << labels[i].text.toStdString() << " is not a whole number of steps of " << step;
}

// Where the labels stand along a horizontal axis, in the picture's pixels.
inline std::vector<double> PixelColumnsOf(const PictureArea& picture, const std::vector<DrawnTickLabel>& labels)
{
    std::vector<double> columns;
    for (const DrawnTickLabel& label : labels)
        columns.push_back(picture.toDevice(label.x, 0).x());
    return columns;
}

// The labels hung centred below an axis at axisY (PrintTickLabelBelow).
inline std::vector<DrawnTickLabel> TickLabelsBelow(const PictureArea& picture, float axisY)
{
    return TickLabelsAligned(picture, 0, axisY, Qt::AlignHCenter | Qt::AlignTop);
}

// The labels hung right-aligned left of an axis at axisX (PrintTickLabelLeft);
// x holds the tick's height.
inline std::vector<DrawnTickLabel> TickLabelsLeft(const PictureArea& picture, float axisX)
{
    return TickLabelsAligned(picture, 1, axisX, Qt::AlignRight | Qt::AlignVCenter);
}

// The image of the steps `pick` chooses alone, drawn on white at the
// picture's size (labels of a row only where it shows them there).
inline QImage ImageOfSteps(const PictureArea& picture, const std::function<bool(const PictureStep&)>& pick)
{
    PictureArea::Snapshot alone;
    const PictureArea::Snapshot all = picture.snapshot();
    alone.image = QImage(all.image.size(), QImage::Format_ARGB32_Premultiplied);
    alone.image.fill(Qt::white);
    for (const PictureStep& step : all.steps)
        if (pick(step))
            alone.steps.push_back(step);
    return PictureArea::imageOf(alone);
}

// The first and last columns of the picture (device pixels) inked by the
// steps `pick` chooses, drawn alone on white at the picture's size; none
// when they ink nothing.
inline std::optional<std::pair<int, int>> InkedColumnsOf(const PictureArea& picture,
                                                         const std::function<bool(const PictureStep&)>& pick)
{
    const QImage image = ImageOfSteps(picture, pick);
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                columns = columns ? std::pair{columns->first, x} : std::pair{x, x};
                break;
            }
    return columns;
}

// A text step of the picture whose text starts with `start`.
inline std::function<bool(const PictureStep&)> TextStartingWith(const QString& start)
{
    return [start](const PictureStep& step) {
        return (step.kind == PictureStep::Kind::AlignedText || step.kind == PictureStep::Kind::Text) && step.extra &&
               step.extra->text.startsWith(start);
    };
}

// The tick labels hung left of a vertical axis at axisX (PrintTickLabelLeft).
inline std::function<bool(const PictureStep&)> TickLabelLeftOf(float axisX)
{
    return [axisX](const PictureStep& step) {
        return step.kind == PictureStep::Kind::AlignedText && step.extra && step.v[0] == axisX &&
               step.alignment == (Qt::AlignRight | Qt::AlignVCenter);
    };
}

// The tick labels hung below a horizontal axis at axisY (PrintTickLabelBelow).
inline std::function<bool(const PictureStep&)> TickLabelBelow(float axisY)
{
    return [axisY](const PictureStep& step) {
        return step.kind == PictureStep::Kind::AlignedText && step.extra && step.v[1] == axisY &&
               step.alignment == (Qt::AlignHCenter | Qt::AlignTop);
    };
}

// The tick labels shown below a horizontal axis at axisY stand apart: drawn
// alone, each makes a run of inked columns of its own, centred on its tick
// (labels that overlap, or come within a few pixels, make one run).
inline void ExpectTickLabelsBelowApart(const PictureArea& picture, float axisY)
{
    std::vector<DrawnTickLabel> shown = TickLabelsBelow(picture, axisY);
    std::sort(shown.begin(), shown.end(), [&](const DrawnTickLabel& a, const DrawnTickLabel& b) {
        return picture.toDevice(a.x, 0).x() < picture.toDevice(b.x, 0).x();
    });
    const QImage image = ImageOfSteps(picture, TickLabelBelow(axisY));
    std::vector<double> columns;
    for (const DrawnTickLabel& label : shown)
        columns.push_back(picture.toDevice(label.x, 0).x());
    ExpectOneRunOfInkPerLabel(image, columns, static_cast<int>(picture.toDevice(0, axisY).y()), image.height() - 1);
}

// The tick labels shown left of a vertical axis at axisX stand apart: drawn
// alone, each makes a run of inked rows of its own, centred on its tick
// (labels that overlap, or come within a pixel, make one run).
inline void ExpectTickLabelsLeftApart(const PictureArea& picture, float axisX)
{
    std::vector<DrawnTickLabel> shown = TickLabelsLeft(picture, axisX);
    std::sort(shown.begin(), shown.end(), [&](const DrawnTickLabel& a, const DrawnTickLabel& b) {
        return picture.toDevice(0, a.x).y() < picture.toDevice(0, b.x).y();
    });
    const QImage image = ImageOfSteps(picture, TickLabelLeftOf(axisX));
    const std::vector<InkRun> runs = InkedRows(image, 0, static_cast<int>(picture.toDevice(axisX, 0).x()));
    ASSERT_EQ(runs.size(), shown.size()) << "labels running together, or ink where no label is";
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_NEAR(runs[i].centre(), picture.toDevice(0, shown[i].x).y(), 2.0) << shown[i].text.toStdString();
}
