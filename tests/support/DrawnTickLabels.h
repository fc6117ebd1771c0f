#pragma once
// The tick labels a window drew under the horizontal axis of its picture (or
// left of the vertical one),
// read from the picture's own steps (PictureArea::snapshot): where along the
// axis each stands and what it says. Header only: the programs that use it
// link the graphics library.
#include "graphics/PictureArea.h"

#include <QString>

#include <vector>

struct DrawnTickLabel {
    float x = 0; // the tick's place along the axis, in the picture's user units
    QString text;
};

// The labels of the given alignment whose place across the axis (y of a
// horizontal axis, along = 0; x of a vertical one, along = 1) is at axis, in
// the order they were drawn.
inline std::vector<DrawnTickLabel> TickLabelsAligned(const PictureArea& picture, int along, float axis,
                                                     Qt::Alignment alignment)
{
    std::vector<DrawnTickLabel> labels;
    for (const PictureStep& step : picture.snapshot().steps)
        if (step.kind == PictureStep::Kind::AlignedText && step.extra && step.v[1 - along] == axis &&
            step.alignment == alignment)
            labels.push_back({step.v[along], step.extra->text});
    return labels;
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
