/*
 * Checks the arithmetic that turns data into plot shapes, and the drawing built on it. The
 * geometry tests compare computed values directly; the drawing tests let a recording picture
 * collect lines, circles and boxes and compare their coordinates and colours. All of them use the
 * standard frame, whose plot area runs from 10 to 98 across and from 80 at the bottom to 5 at the
 * top in picture units. A recording picture keeps what was drawn until forget() is called, so a
 * test calls it before counting again.
 */
#include "GraphTestSupport.h"

#include "graphics/GraphDrawing.h"
#include "graphics/PlotGeometry.h"
#include "graphics/PlotPrimitives.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PlotGeometry, MarkerRadiusAndTheRangeOfPointsAMarkerCallCovers)
{
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    EXPECT_NEAR(MarkerRadius(frame, MakeDefaultFilledMarker()), 0.704f, 1e-6);

    const Array1<float> xs(1, {1.0f, 2.0f, 3.0f, 4.0f});
    const Array1<float> ys(1, {5.0f, 6.0f, 7.0f, 8.0f});
    EXPECT_EQ(MarkerIndexRange(xs, ys, 2, 3), std::make_pair(2, 3));
    // A 0 leaves that end open: 0, 0 covers the whole array, and 3, 0 runs from position 3 to the
    // last, 4.
    EXPECT_EQ(MarkerIndexRange(xs, ys, 0, 0), std::make_pair(1, 4));
    EXPECT_EQ(MarkerIndexRange(xs, ys, 3, 0), std::make_pair(3, 4));
    // Positions beyond the arrays are clipped, not read.
    EXPECT_EQ(MarkerIndexRange(xs, ys, 2, 9), std::make_pair(2, 4));
    const Array1<float> shortXs(1, {1.0f, 2.0f});
    // With arrays of different length the range ends where the shorter one does, so both can be
    // read at every position in it.
    EXPECT_EQ(MarkerIndexRange(shortXs, ys, 0, 0), std::make_pair(1, 2));
}

TEST(PlotGeometry, BarsStandSideBySideOnTheHorizontalAxis)
{
    GraphFrame frame;
    // 44 data units over 88 picture units: XPerData 2.
    InitStandardFrame(frame, 0.0f, 44.0f, 0.0f, 10.0f);
    ASSERT_FLOAT_EQ(frame.XPerData, 2.0f);
    BarStyle bars;
    // Bars 1 data unit wide, starting at 3. With 2 picture units to a data unit the first one
    // begins at 10 + 3 x 2 = 16 and is 2 wide, so the three bars cover 16 to 18, 18 to 20 and 20
    // to 22.
    MakeRect(bars, 1.0f, 3.0f, kColorBlack, kColorYellow);
    const Array1<float> heights(1, {5.0f, 0.0f, 10.0f});
    const std::vector<BarBox> boxes = ComputeBarBoxes(heights, frame, bars);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_FLOAT_EQ(boxes[0].left, 16.0f);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        EXPECT_FLOAT_EQ(boxes[k].right - boxes[k].left, 2.0f);
        EXPECT_FLOAT_EQ(boxes[k].base, 80.0f);
        if (k > 0) {
            // Compared exactly, not within a tolerance: neighbouring bars share an edge, with
            // neither a gap nor an overlap.
            EXPECT_EQ(boxes[k].left, boxes[k - 1].right);
        }
    }
    // The 10 data units of height span 75 picture units and y grows downwards, so a height of 5
    // ends at 80 - 5 x 7.5 = 42.5.
    EXPECT_FLOAT_EQ(boxes[0].top, 42.5f);
    EXPECT_FLOAT_EQ(boxes[1].top, 80.0f); // a height on the axis is a bar of no height
    EXPECT_FLOAT_EQ(boxes[2].top, 5.0f);
}

TEST(PlotGeometry, CurveSeriesStopsOneStepShortOfTheMaximum)
{
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 50.0f, 0.0f, 1.0f);
    // The step is the axis range divided by the number of points, 50 / 100 = 0.5. Counting from 0,
    // the last point is 99 x 0.5 = 49.5, and the maximum itself is not reached. A count of 0 gives
    // an empty array.
    const Array1<float> xs = MakeCurveXSeries(frame, 100);
    ASSERT_EQ(xs.lo(), 0);
    ASSERT_EQ(xs.hi(), 99);
    EXPECT_FLOAT_EQ(xs(0), 0.0f);
    EXPECT_FLOAT_EQ(xs(1), 0.5f);
    EXPECT_FLOAT_EQ(xs(99), 49.5f);
    EXPECT_TRUE(MakeCurveXSeries(frame, 0).empty());
}

TEST(PlotPrimitives, PolylineDrawsOneSegmentPerPairInThePenAndRestoresTheSurfacePen)
{
    RecordingPicture picture;
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 10.0f, 0.0f, 10.0f);
    ClearGraph(picture, frame);
    // Width and style are set to values other than the pen's 2 and 1, so the checks can tell a
    // restored surface from one that kept the pen.
    picture.drawWidth = 3;
    picture.drawStyle = 2;
    PenStyle red;
    MakePen(red, kColorRed, 2, 1);
    DrawPolyline(picture, frame, red, Array1<float>(1, {0.0f, 5.0f, 10.0f}), Array1<float>(1, {0.0f, 10.0f, 0.0f}));
    ASSERT_EQ(picture.lines.size(), 2u);
    for (const DrawnLine& line : picture.lines) {
        EXPECT_EQ(line.color, kColorRed);
        EXPECT_EQ(line.width, 2);
        EXPECT_EQ(line.style, 1);
    }
    EXPECT_FLOAT_EQ(picture.lines[0].x1, 10.0f);
    EXPECT_FLOAT_EQ(picture.lines[0].y2, 5.0f);
    EXPECT_FLOAT_EQ(picture.lines[1].x2, 98.0f);
    EXPECT_EQ(picture.drawWidth, 3);
    EXPECT_EQ(picture.drawStyle, 2);
    EXPECT_EQ(picture.foreColor, kColorBlack);

    picture.forget();
    DrawPolyline(picture, frame, red, Array1<float>(1, {1.0f}), Array1<float>(1, {1.0f}));
    // Unequal bounds: only the points both arrays hold.
    DrawPolyline(picture, frame, red, Array1<float>(1, {1.0f, 2.0f, 3.0f}), Array1<float>(0, {1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(picture.lines.size(), 1u);
}

TEST(PlotPrimitives, MarkersAndBarsOnAPicture)
{
    RecordingPicture picture;
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 44.0f, 0.0f, 10.0f);
    ClearGraph(picture, frame);
    const Array1<float> xs(1, {0.0f, 11.0f, 22.0f, 44.0f});
    const Array1<float> ys(1, {0.0f, 5.0f, 10.0f, 0.0f});
    // Draws the points at positions 2 and 3 of the four. The first of them, 11 and 5, maps to 10 +
    // 11 x 2 = 32 across and 80 - 5 x 7.5 = 42.5 down.
    DrawMarkers(picture, frame, MakeDefaultFilledMarker(), xs, ys, true, 2, 3);
    ASSERT_EQ(picture.circles.size(), 2u);
    EXPECT_FLOAT_EQ(picture.circles[0].x, 32.0f);
    EXPECT_FLOAT_EQ(picture.circles[0].y, 42.5f);
    EXPECT_NEAR(picture.circles[0].radius, 0.704f, 1e-6);
    EXPECT_EQ(picture.circles[0].fillColor, kColorYellow);
    EXPECT_EQ(picture.circles[0].fillStyle, 0);

    // Without mapping the values are picture units already.
    picture.forget();
    DrawMarkers(picture, frame, MakeDefaultOpenMarker(), xs, ys, false, 0, 0);
    ASSERT_EQ(picture.circles.size(), 4u);
    EXPECT_FLOAT_EQ(picture.circles[1].x, 11.0f);
    EXPECT_EQ(picture.circles[1].fillColor, kColorBlack);

    picture.forget();
    BarStyle bars;
    MakeRect(bars, 11.0f, 0.0f, kColorBlack, kColorYellow);
    // The bars come out one after the other, so the boxes are fill and outline of the first, then
    // fill and outline of the second. Box 2 is thus the second bar, from 10 + 11 x 2 = 32 to 54.
    // The heights start at position 0 here, which does not shift the bars.
    DrawBars(Array1<float>(0, {5.0f, 10.0f}), picture, frame, bars);
    ASSERT_EQ(picture.boxes.size(), 4u); // each bar filled, then outlined
    EXPECT_TRUE(picture.boxes[0].filled);
    EXPECT_EQ(picture.boxes[0].color, kColorYellow);
    EXPECT_FALSE(picture.boxes[1].filled);
    EXPECT_EQ(picture.boxes[1].color, kColorBlack);
    EXPECT_FLOAT_EQ(picture.boxes[2].x1, 32.0f);
    EXPECT_FLOAT_EQ(picture.boxes[2].x2, 54.0f);
}

TEST(PlotPrimitives, NormalCurvesShowExpectedFrequenciesPerClass)
{
    RecordingPicture picture;
    GraphFrame frame;
    InitStandardFrame(frame, 0.0f, 40.0f, 0.0f, 100.0f);
    ClearGraph(picture, frame);
    // 500 fish of mean 20 and s.d. 4 in classes of 2: the peak is 500 x 2 / (4 sqrt(2 pi)) = 99.7.
    DrawNormalCurve(picture, frame, MakeDefaultPen(), 20.0, 4.0, 500.0, 80, 2.0);
    // 80 points joined in order make 79 segments. Their step is 40 / 80 = 0.5, which puts point 40
    // exactly on the mean.
    ASSERT_EQ(picture.lines.size(), 79u);
    // Point 40 lies at x 20, the mean: the segment from it starts at the peak.
    const float peakY = MapWorldToDevice(static_cast<float>(1000.0 / (4.0 * std::sqrt(2.0 * M_PI))), frame, 2);
    EXPECT_NEAR(picture.lines[40].y1, peakY, 1e-3);
    EXPECT_FLOAT_EQ(picture.lines[40].x1, MapWorldToDevice(20.0f, frame, 1));

    // The same component through the mixture curve, scaled by the class width.
    picture.forget();
    // The component is passed as mean, standard deviation and count. It must reach the same peak
    // as the single curve, so both routines have to scale by the class width alike.
    DrawMixtureCurve(picture, frame, MakeDefaultPen(), 80, 2.0, {20.0, 4.0, 500.0}, 21);
    ASSERT_EQ(picture.lines.size(), 79u);
    EXPECT_NEAR(picture.lines[40].y1, peakY, 1e-3);

    picture.forget();
    // No points means no step to compute and nothing to draw.
    DrawNormalCurve(picture, frame, MakeDefaultPen(), 20.0, 4.0, 500.0, 0, 2.0);
    EXPECT_TRUE(picture.lines.empty());
}
