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

// The labels hung centred below an axis at axisY (PrintTickLabelBelow), in
// the order they were drawn.
inline std::vector<DrawnTickLabel> TickLabelsBelow(const PictureArea& picture, float axisY)
{
    std::vector<DrawnTickLabel> labels;
    for (const PictureStep& step : picture.snapshot().steps)
        if (step.kind == PictureStep::Kind::AlignedText && step.extra && step.v[1] == axisY &&
            step.alignment == (Qt::AlignHCenter | Qt::AlignTop))
            labels.push_back({step.v[0], step.extra->text});
    return labels;
}

// The labels hung right-aligned left of an axis at axisX (PrintTickLabelLeft),
// in the order they were drawn; x holds the tick's height.
inline std::vector<DrawnTickLabel> TickLabelsLeft(const PictureArea& picture, float axisX)
{
    std::vector<DrawnTickLabel> labels;
    for (const PictureStep& step : picture.snapshot().steps)
        if (step.kind == PictureStep::Kind::AlignedText && step.extra && step.v[0] == axisX &&
            step.alignment == (Qt::AlignRight | Qt::AlignVCenter))
            labels.push_back({step.v[1], step.extra->text});
    return labels;
}
