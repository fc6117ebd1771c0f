// The tick labels of one axis printed as a row (PrintTickLabelRowLeft,
// PrintTickLabelRowBelow): as many as fit at the size the picture is drawn
// at, a round step apart, never two on top of each other.
#include "DrawnTickLabels.h"

#include "graphics/GraphDrawing.h"
#include "graphics/LabelRow.h"
#include "graphics/PictureArea.h"

#include <gtest/gtest.h>

#include <cmath>

// A length axis of 33 ticks, 0 to 8000 by 250, and its top off the steps
// (8050), as the linking window draws it, at heights from a small picture
// to a tall one: the labels shown stand apart, on their ticks, a round
// length apart; all 33 where there is room for them, the top, too close to
// 8000, left out rather than thinning the others to every tenth.
TEST(LabelRow, TheLabelsOfAVerticalAxisShownAtAnySizeStandApart)
{
    std::vector<TickLabel> labels;
    const auto place = [](double v) { return static_cast<float>(85 - 80 * v / 8050); };
    for (int v = 0; v <= 8000; v += 250)
        labels.push_back({static_cast<double>(v), place(v), QString::number(v)});
    labels.push_back({8050, place(8050), QStringLiteral("8050")});
    for (const int height : {180, 320, 700, 2400}) {
        SCOPED_TRACE(height);
        PictureArea picture;
        picture.resize(300, height);
        picture.setScale(0, 0, 100, 100);
        picture.clear();
        PrintTickLabelRowLeft(picture, labels, 250, 8, 50);
        ExpectTickLabelsLeftApart(picture, 50);
        const std::vector<DrawnTickLabel> shown = TickLabelsLeft(picture, 50);
        std::vector<DrawnTickLabel> steps;
        for (const DrawnTickLabel& label : shown)
            if (label.text != "8050")
                steps.push_back(label);
        ExpectLabelsNameRoundTicks(steps, place);
        if (height >= 2400) {
            EXPECT_EQ(steps.size(), 33u);
        }
    }
}

// Along a horizontal axis, labels of ticks at midlengths (0.55, 1.05, ...,
// half a class past the steps of 0.5) are thinned as those of the steps.
TEST(LabelRow, TheLabelsOfAHorizontalAxisShownAtAnySizeStandApart)
{
    std::vector<TickLabel> labels;
    const auto place = [](double v) { return static_cast<float>(10 + 75 * v / 20.05); };
    for (int k = 0; k < 40; ++k) {
        const double v = 0.55 + 0.5 * k;
        labels.push_back({v, place(v), QString::number(v, 'f', 2)});
    }
    for (const int width : {160, 400, 3000}) {
        SCOPED_TRACE(width);
        PictureArea picture;
        picture.resize(width, 200);
        picture.setScale(0, 0, 100, 100);
        picture.clear();
        PrintTickLabelRowBelow(picture, labels, 0.5, 8, 85);
        const std::vector<DrawnTickLabel> shown = TickLabelsBelow(picture, 85);
        ExpectLabelsNameRoundTicks(shown, place);
        const int top = static_cast<int>(picture.toDevice(0, 85).y());
        ExpectOneRunOfInkPerLabel(picture.image(), PixelColumnsOf(picture, shown), top, top + 16);
        if (width >= 3000) {
            EXPECT_EQ(shown.size(), labels.size());
        }
    }
}
