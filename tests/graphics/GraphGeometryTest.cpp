/*
 * Checks the arithmetic that places data in a picture: frames are set up with a scale, margins and
 * data ranges, and values are then mapped to picture units. The order matters, since mapping reads
 * what the frame's setup stored, and conversions from points also need the picture size, which is
 * set after the frame. The remaining tests cover lengths in twips, points and pixels, the shared
 * default styles, and the clipping of line segments to a box.
 */
#include "graphics/GraphGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GraphGeometry, StandardFrameMapsTheDataRangeOntoThePlotArea)
{
    // The standard frame puts the plot at 10 to 98 across and 5 to 80 down. Data x 25 of 0 to 50
    // is halfway, so it lands at 10 + 0.5 * 88 = 54. Vertical units grow downward here, so the
    // data minimum maps to the bottom, 80, and the maximum to the top, 5.
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 50.0f, 0.0f, 200.0f);
    EXPECT_FLOAT_EQ(frame.PlotLeft, 10.0f);
    EXPECT_FLOAT_EQ(frame.PlotRight, 98.0f);
    EXPECT_FLOAT_EQ(frame.PlotTop, 5.0f);
    EXPECT_FLOAT_EQ(frame.PlotBottom, 80.0f);
    EXPECT_FLOAT_EQ(frame.PlotWidth, 88.0f);
    EXPECT_FLOAT_EQ(frame.PlotHeight, 75.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(0.0f, frame, 1), 10.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(50.0f, frame, 1), 98.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(25.0f, frame, 1), 54.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(0.0f, frame, 2), 80.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(200.0f, frame, 2), 5.0f);
    EXPECT_TRUE(frame.XAxisAtSet);
    EXPECT_TRUE(frame.YAxisAtSet);
    EXPECT_EQ(frame.XSign, 1);
    EXPECT_EQ(frame.YSign, 1);
    EXPECT_TRUE(frame.AutoRedraw);
    EXPECT_EQ(frame.BackColor, 0xFFFFFFu);
}

TEST(GraphGeometry, UpwardScaleStillShrinksThePlotAreaAndPutsLargerYHigher)
{
    GraphFrame frame;
    // Top edge 100, bottom edge 0: y grows upward.
    InitGraphFrame(frame, 0, 0.0f, 100.0f, 100.0f, 0.0f, 20.0f, 5.0f, 10.0f, 2.0f, 0.0f, 10.0f, 0.0f, 10.0f,
                   std::nullopt, std::nullopt, true);
    // The sign is -1 because the scale runs from 100 at the top to 0 at the bottom. Margins must
    // follow that direction to point inward: the bottom margin of 20 gives 0 + 20 = 20 and the top
    // margin of 5 gives 100 - 5 = 95.
    EXPECT_EQ(frame.YSign, -1);
    EXPECT_FLOAT_EQ(frame.PlotBottom, 20.0f);
    EXPECT_FLOAT_EQ(frame.PlotTop, 95.0f);
    EXPECT_GT(MapWorldToDevice(10.0f, frame, 2), MapWorldToDevice(0.0f, frame, 2));
    EXPECT_FLOAT_EQ(MapWorldToDevice(10.0f, frame, 2), 95.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(0.0f, frame, 2), 20.0f);

    // A right-to-left scale moves the plot area inward too.
    InitGraphFrame(frame, 0, 100.0f, 0.0f, 0.0f, 100.0f, 20.0f, 5.0f, 10.0f, 2.0f, 0.0f, 10.0f, 0.0f, 10.0f,
                   std::nullopt, std::nullopt, true);
    // The left edge is 100 and the right edge 0, so the margins give 100 - 10 = 90 and 0 + 2 = 2.
    // The data maximum still belongs to the right side of the plot, hence 2.
    EXPECT_EQ(frame.XSign, -1);
    EXPECT_FLOAT_EQ(frame.PlotLeft, 90.0f);
    EXPECT_FLOAT_EQ(frame.PlotRight, 2.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(10.0f, frame, 1), 2.0f);
}

TEST(GraphGeometry, AbsentAxisPositionsLeaveFlagsFalseAndPositionsAsTheyWere)
{
    // The frame starts with both flags set and with known positions, so the checks can tell a
    // cleared flag from a cleared position. A position may be left over from earlier use and means
    // something only while its flag is true.
    GraphFrame frame;
    frame.XAxisAt = 3.0f;
    frame.YAxisAt = 4.0f;
    frame.XAxisAtSet = true;
    frame.YAxisAtSet = true;
    InitGraphFrame(frame, 0, 0.0f, 100.0f, 0.0f, 100.0f, 20.0f, 5.0f, 10.0f, 2.0f, 0.0f, 10.0f, 0.0f, 10.0f,
                   std::nullopt, std::nullopt, false);
    EXPECT_FALSE(frame.XAxisAtSet);
    EXPECT_FALSE(frame.YAxisAtSet);
    EXPECT_FLOAT_EQ(frame.XAxisAt, 3.0f);
    EXPECT_FLOAT_EQ(frame.YAxisAt, 4.0f);
    EXPECT_FALSE(frame.AutoRedraw);

    // The two optional positions are independent: giving the horizontal one sets its flag and
    // value and leaves the other flag false.
    InitGraphFrame(frame, 0, 0.0f, 100.0f, 0.0f, 100.0f, 20.0f, 5.0f, 10.0f, 2.0f, 0.0f, 10.0f, 0.0f, 10.0f, 1.5f,
                   std::nullopt, true);
    EXPECT_TRUE(frame.XAxisAtSet);
    EXPECT_FLOAT_EQ(frame.XAxisAt, 1.5f);
    EXPECT_FALSE(frame.YAxisAtSet);
}

TEST(GraphGeometry, ConversionsBetweenPointsTwipsPixelsAndPictureUnits)
{
    // PointsToPixels takes no frame, so the screen scale has to be set beforehand. A point is 20
    // twips, and 8 points are 160 twips, or 160 / 15 = 10.667 pixels.
    SetScreenTwipsPerPixel(15.0f, 15.0f);
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    // A picture of 6000 x 3000 twips (300 x 150 points).
    SetPictureSizeTwips(frame, 6000, 3000);
    // The scale is 100 units in each direction, so 6000 twips give 60 per unit across and 3000
    // give 30 per unit down.
    EXPECT_FLOAT_EQ(frame.TwipsPerUnitX, 60.0f);
    EXPECT_FLOAT_EQ(frame.TwipsPerUnitY, 30.0f);

    EXPECT_FLOAT_EQ(ConvertTwipsToPoints(240.0), 12.0f);
    EXPECT_NEAR(PointsToPixels(8.0f, 2), 10.6667f, 1e-4);
    // A length keeps its physical size when it changes axis: one horizontal unit is 60 twips,
    // which is 2 vertical units, and one vertical unit is half a horizontal one.
    EXPECT_FLOAT_EQ(CorrectForAspect(1.0f, 1, frame), 2.0f);
    EXPECT_FLOAT_EQ(CorrectForAspect(1.0f, 2, frame), 0.5f);
    // 30 points are 600 twips: 600 / 60 = 10 units across, but 600 / 30 = 20 units down.
    EXPECT_FLOAT_EQ(ConvertPointsToWorld(30.0f, 1, frame), 10.0f);
    EXPECT_FLOAT_EQ(ConvertPointsToWorld(30.0f, 2, frame), 20.0f);
    EXPECT_FLOAT_EQ(ComputePercentOfAxis(5.0f, 1, frame), 5.0f);

    // Any axis code but 1 and 2 gives 0.
    for (int axis : {0, 3, -1}) {
        EXPECT_EQ(PointsToPixels(8.0f, axis), 0.0f);
        EXPECT_EQ(CorrectForAspect(1.0f, axis, frame), 0.0f);
        EXPECT_EQ(ConvertPointsToWorld(8.0f, axis, frame), 0.0f);
        EXPECT_EQ(ComputePercentOfAxis(5.0f, axis, frame), 0.0f);
        EXPECT_EQ(MapWorldToDevice(5.0f, frame, axis), 0.0f);
    }
}

TEST(GraphGeometry, ZeroRangesMapAsAUnitRangeInsteadOfDividingByZero)
{
    GraphFrame frame;
    // Both data ranges are empty. Each counts as a range of 1, so the scale is 88 / 1 across, and
    // the single data value maps to the start of its axis: left at 10, bottom at 80.
    InitStandardFrame(frame, 0.0f, 0.0f, 2.0f, 2.0f);
    EXPECT_TRUE(std::isfinite(frame.XPerData));
    EXPECT_TRUE(std::isfinite(frame.YPerData));
    EXPECT_FLOAT_EQ(frame.XPerData, 88.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(0.0f, frame, 1), 10.0f);
    EXPECT_FLOAT_EQ(MapWorldToDevice(2.0f, frame, 2), 80.0f);

    // A picture not yet measured, and a zero scale range, give finite sizes too.
    GraphFrame flat;
    // Left equals right and top equals bottom, so the scale has no extent; together with a picture
    // of 0 twips, both the numerator and the denominator of the twips per unit are 0.
    InitGraphFrame(flat, 0, 5.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, true);
    SetPictureSizeTwips(flat, 0, 0);
    EXPECT_TRUE(std::isfinite(flat.TwipsPerUnitX));
    EXPECT_EQ(ConvertPointsToWorld(8.0f, 1, flat), 0.0f);
    EXPECT_TRUE(std::isfinite(CorrectForAspect(1.0f, 1, flat)));
}

TEST(GraphGeometry, MappingAnArrayKeepsItsBounds)
{
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    // The lower bound of 1 must survive the mapping, because callers index the result with the
    // same subscripts as the source.
    const Array1<float> xs(1, {0.0f, 5.0f, 10.0f});
    const Array1<float> mapped = MapWorldToDeviceArray(xs, frame, 1);
    ASSERT_EQ(mapped.lo(), 1);
    ASSERT_EQ(mapped.hi(), 3);
    EXPECT_FLOAT_EQ(mapped(1), 10.0f);
    EXPECT_FLOAT_EQ(mapped(2), 54.0f);
    EXPECT_FLOAT_EQ(mapped(3), 98.0f);
}

TEST(GraphDefaults, InitGraphDefaultsSetsTheThreeStyles)
{
    FilledMarkerStyle = {};
    OpenMarkerStyle = {};
    // None of these starting values is the expected one, so the pen checks pass only if the call
    // really assigns the fields. The styles are shared objects, and the defaults stay in place
    // after the test.
    LinePen = {5, 3, 2};
    InitGraphDefaults();
    EXPECT_EQ(FilledMarkerStyle.FillColor, 0x00FFFFu);
    EXPECT_EQ(FilledMarkerStyle.FillStyle, 0);
    EXPECT_FLOAT_EQ(FilledMarkerStyle.Size, 0.8f);
    EXPECT_EQ(OpenMarkerStyle.FillColor, 0u);
    EXPECT_EQ(OpenMarkerStyle.FillStyle, 0);
    EXPECT_FLOAT_EQ(OpenMarkerStyle.Size, 0.8f);
    EXPECT_EQ(LinePen.Color, 0u);
    EXPECT_EQ(LinePen.DrawWidth, 1);
    EXPECT_EQ(LinePen.DrawStyle, 0);
}

TEST(GraphGeometry, ClippedSegmentsKeepTheirLineAndStayInTheBox)
{
    struct Case {
        float x1, y1, x2, y2;
        bool inside; // some part lies in the box [20, 95] x [15, 85]
    };
    // The third case enters the left side at (20, 38.75) and leaves through the top at about
    // (41.1, 15), so both of its ends have to be moved. The diagonal is cut to (20, 20) and (85,
    // 85).
    const Case cases[] = {
        {30, 30, 60, 60, true},   // wholly inside: unchanged
        {0, 0, 100, 100, true},   // through two sides
        {10, 50, 50, 5, true},    // in from the left, out through the top
        {50, 50, 50, -40, true},  // vertical, out through the top
        {0, 10, 100, 10, false},  // above the box, parallel to its top
        {0, 0, 10, 100, false},   // left of the box
        {96, 0, 200, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        // ClipSegmentToBox moves the ends in place, so it works on copies and the originals remain
        // for comparison.
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(ClipSegmentToBox(x1, y1, x2, y2, 20, 15, 95, 85), c.inside);
        if (!c.inside) {
            EXPECT_EQ(x1, c.x1);
            continue;
        }
        // The clipped ends lie in the box and on the original line, and the
        // clipped part holds every sampled point of the segment inside the box.
        const double len = std::hypot(c.x2 - c.x1, c.y2 - c.y1);
        for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            EXPECT_GE(x, 20 - 1e-3);
            EXPECT_LE(x, 95 + 1e-3);
            EXPECT_GE(y, 15 - 1e-3);
            EXPECT_LE(y, 85 + 1e-3);
            // The cross product divided by the segment's length is the distance of the clipped end
            // from the original line. No case has zero length, so the division is defined.
            const double cross = (c.x2 - c.x1) * (y - c.y1) - (c.y2 - c.y1) * (x - c.x1);
            EXPECT_NEAR(cross / len, 0, 1e-3);
        }
        // Each clipped end is projected onto the original segment as a fraction, 0 at its start
        // and 1 at its end. Samples inside the box must fall between the two fractions, which
        // catches clipping that cuts away too much; the box checks above catch clipping that cuts
        // too little. Expecting t1 to be the lower bound also requires the ends to keep their
        // order.
        const double t1 = ((x1 - c.x1) * (c.x2 - c.x1) + (y1 - c.y1) * (c.y2 - c.y1)) / (len * len);
        const double t2 = ((x2 - c.x1) * (c.x2 - c.x1) + (y2 - c.y1) * (c.y2 - c.y1)) / (len * len);
        for (int k = 0; k <= 1000; ++k) {
            const double t = k / 1000.0;
            const double x = c.x1 + t * (c.x2 - c.x1), y = c.y1 + t * (c.y2 - c.y1);
            if (x >= 20 && x <= 95 && y >= 15 && y <= 85) {
                EXPECT_GE(t, t1 - 1e-4);
                EXPECT_LE(t, t2 + 1e-4);
            }
        }
    }
}
