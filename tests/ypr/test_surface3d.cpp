// The 3-D surface chart: projection, contour levels and segments, nearest
// grid point, and offscreen drawing.
#include "analyses/ypr/YRSurfaces.h"
#include "graphics/Surface3D.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Checks the chart at two levels: the free geometry functions on small grids of known formulas,
// and the Surface3D widget drawn offscreen or shown. Plane samples a formula into a grid whose
// rows follow x and whose columns follow y; ProjectAll turns such a grid into pixel positions, and
// Load hands it to a chart. Hits and chart lookups count rows and columns from 1, while the
// vectors behind them count from 0, so the tests convert between the two.
SurfaceGridData Plane(int rows, int columns, double (*f)(double, double))
{
    SurfaceGridData g;
    for (int r = 0; r < rows; ++r)
        g.xs.push_back(0.1 * (r + 1));
    for (int c = 0; c < columns; ++c)
        g.ys.push_back(0.05 * c);
    // Row by row, the column running fastest: with 10 columns, r = 3 and c = 6 land at index 36.
    // Swapping the loops would transpose the surface without any size mismatch to reveal it.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.values.push_back(f(g.xs[static_cast<std::size_t>(r)], g.ys[static_cast<std::size_t>(c)]));
    return g;
}

// Lowest at x = 0.5, y = 0.2, where it is 0. On a 10 by 10 Plane it peaks at the corner x = 1.0, y
// = 0.45 with 0.25 + 0.125 = 0.375.
double Bowl(double x, double y)
{
    return (x - 0.5) * (x - 0.5) + 2 * (y - 0.2) * (y - 0.2);
}

void Load(Surface3D& chart, const SurfaceGridData& g)
{
    chart.setGrid(g.xs, g.ys, g.values);
}

// Keeps the grid's row-by-row order, which NearestGridPoint needs to turn an index back into a row
// and column.
std::vector<QPointF> ProjectAll(const SurfaceProjection& p, const SurfaceGridData& g)
{
    std::vector<QPointF> out;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            out.push_back(p.project(g.xs[static_cast<std::size_t>(r)], g.ys[static_cast<std::size_t>(c)], g.at(r, c)));
    return out;
}
} // namespace

TEST(Surface3DGeometry, ProjectedGridPointIsFoundAgainAtDistanceZero)
{
    // The position searched for is copied from the projected list, so the distance must be exactly
    // zero. The row and column checks would fail if another grid point fell on the same position
    // and was taken instead.
    const SurfaceGridData g = Plane(10, 10, Bowl);
    const QRectF area(40, 20, 320, 240);
    for (double rotation : {0.0, 30.0, 135.0, 359.5})
        for (double elevation : {20.0, 45.0, 90.0}) {
            // The x and y ranges are those Plane gives for 10 by 10; the value range up to 0.6
            // leaves room above Bowl's peak of 0.375.
            const SurfaceProjection p(area, {0.1, 1.0}, {0.0, 0.45}, {0.0, 0.6}, rotation, elevation);
            const std::vector<QPointF> points = ProjectAll(p, g);
            for (auto [row, col] : {std::pair{1, 1}, {10, 10}, {4, 7}, {10, 1}}) {
                // From 1-based row and column to the 0-based index: row 4, column 7 is 3 * 10 + 6
                // = 36.
                const GridHit hit = NearestGridPoint(points, 10, 10, points[static_cast<std::size_t>((row - 1) * 10 + col - 1)], area);
                EXPECT_EQ(hit.row, row) << rotation << ' ' << elevation;
                EXPECT_EQ(hit.column, col);
                EXPECT_DOUBLE_EQ(hit.distance, 0.0);
            }
        }
}

TEST(Surface3DGeometry, TopViewLaysTheGridOutAtItsValues)
{
    // Straight down without rotation: x to the right, y upwards, the floor
    // fitted into the plot area's shorter side.
    const QRectF area(0, 0, 200, 200);
    // Both floor ranges are 0.9 wide and the area is square, so each fills the full 200 pixels.
    const SurfaceProjection p(area, {0.1, 1.0}, {0.0, 0.9}, {0.0, 1.0}, 0.0, 90.0);
    // The heights passed here and in the next check differ on purpose: seen from straight above, a
    // point's height must not shift it sideways.
    EXPECT_NEAR(p.project(0.1, 0.0, 0.3).x(), 0.0, 1e-9);
    EXPECT_NEAR(p.project(1.0, 0.0, 0.7).x(), 200.0, 1e-9);
    // 0.55 is the middle of 0.1 to 1.0: 0.45 / 0.9 = 0.5, hence pixel 100 of 200.
    EXPECT_NEAR(p.project(0.55, 0.0, 0.0).x(), 100.0, 1e-9);
    // Pixel y grows downwards, so the smallest grid y belongs at the bottom, 200, and the largest
    // at 0.
    EXPECT_NEAR(p.project(0.1, 0.0, 0.0).y(), 200.0, 1e-9);
    EXPECT_NEAR(p.project(0.1, 0.9, 0.0).y(), 0.0, 1e-9);
    // A point a third of the way along E lies a third of the way across.
    EXPECT_NEAR(p.project(0.4, 0.45, 0.0).x(), 200.0 / 3.0, 1e-9);
    // Higher points are nearer a viewer above.
    const SurfaceProjection side(area, {0, 1}, {0, 1}, {0, 1}, 30.0, 30.0);
    // A larger depth means nearer to the viewer, so a painter that mixes up the sign would draw
    // hidden parts over visible ones.
    EXPECT_GT(side.depth(0.5, 0.5, 1.0), side.depth(0.5, 0.5, 0.0));
}

TEST(Surface3DGeometry, TenLevelsEquallySpacedAndNoneForAFlatGrid)
{
    // The levels lie strictly inside the range: ten of them cut 0 to 11 into eleven steps of 1,
    // giving 1 to 10 without the two ends.
    const std::vector<double> levels = ContourLevels(0.0, 11.0);
    ASSERT_EQ(levels.size(), 10u);
    for (std::size_t k = 0; k < levels.size(); ++k)
        EXPECT_NEAR(levels[k], k + 1.0, 1e-12);
    // An empty range, a reversed one and one with a NaN end must yield no levels at all, so
    // callers can loop over the result without checking the range first.
    EXPECT_TRUE(ContourLevels(0.3, 0.3).empty());
    EXPECT_TRUE(ContourLevels(1.0, 0.0).empty());
    EXPECT_TRUE(ContourLevels(0.0, std::nan("")).empty());
}

TEST(Surface3DGeometry, ContourSegmentsLieOnTheirLevel)
{
    // z = x: every line runs along y at x = level.
    const SurfaceGridData g = Plane(10, 8, [](double x, double) { return x; });
    // Four levels over 0.1 to 1.0 are 0.18 apart: 0.28, 0.46, 0.64 and 0.82. None falls on a grid
    // x, so each line crosses cells rather than running along their edges.
    const std::vector<double> levels = ContourLevels(0.1, 1.0, 4);
    const std::vector<ContourSegment> segments = ContourSegments(g, levels);
    std::vector<int> perLevel(levels.size(), 0);
    for (const ContourSegment& s : segments) {
        // The segment carries the 0-based index of its level, not the level's value.
        const double level = levels[static_cast<std::size_t>(s.level)];
        EXPECT_NEAR(s.a.x, level, 1e-12);
        EXPECT_NEAR(s.b.x, level, 1e-12);
        EXPECT_NEAR(s.a.z, level, 1e-12);
        ++perLevel[static_cast<std::size_t>(s.level)];
    }
    // Eight columns leave seven strips between them. The bound is a minimum because a cell may
    // contribute more than one segment.
    for (int n : perLevel)
        EXPECT_GE(n, 7) << "each level crosses every column strip";
    // A flat grid has no crossing.
    EXPECT_TRUE(ContourSegments(Plane(5, 5, [](double, double) { return 2.0; }), {2.0}).empty());
}

TEST(Surface3DGeometry, TriangleClippedToAZoneStaysInside)
{
    // The corners stand at heights 0, 1 and 2, so a band's limits can cut the edges at different
    // places.
    const std::array<SurfacePoint, 3> tri{{{0, 0, 0.0}, {1, 0, 1.0}, {0, 1, 2.0}}};
    struct Case {
        double low, high;
        bool empty;
    };
    // In turn: a band that cuts the triangle on both sides, one that holds all of it, one wholly
    // above it, and one that keeps just the tip below the corner at height 2.
    for (const Case& c : {Case{0.5, 1.5, false}, Case{-1, 5, false}, Case{3, 4, true}, Case{1.9, 2.0, false}}) {
        const std::vector<SurfacePoint> poly = ClipTriangleToBand(tri, c.low, c.high);
        EXPECT_EQ(poly.empty(), c.empty) << c.low;
        for (const SurfacePoint& p : poly) {
            // Cut corners are interpolated, so the limits are allowed a rounding error.
            EXPECT_GE(p.z, c.low - 1e-12);
            EXPECT_LE(p.z, c.high + 1e-12);
        }
    }
}

// Takes the three outcomes of the readout in turn: a near point inside the plot area is shown, a
// near point outside it is unknown, and with no grid point within 15 pixels the old readout is
// kept.
TEST(Surface3DWidget, PointerLookupWithTheFifteenPixelRuleAndPlotArea)
{
    Surface3D chart;
    chart.resize(400, 300);
    Load(chart, Plane(20, 20, Bowl));
    chart.setIsopleth(true);
    chart.setRotation(0.0);
    const QRectF area = Surface3D::PlotArea(QSizeF(400, 300));
    // The grid point of row 20, column 19 under the pointer.
    const QPointF at = chart.gridPointPosition(20, 19);
    // toPoint rounds to whole pixels, up to half a pixel each way, so the hit may be about 0.71
    // pixels off; that is why the distance is checked against 1 and not 0.
    GridHit hit = chart.gridPointAt(at.toPoint());
    EXPECT_EQ(hit.row, 20);
    EXPECT_EQ(hit.column, 19);
    EXPECT_LT(hit.distance, 1.0);
    EXPECT_TRUE(hit.inPlotArea);
    EXPECT_EQ(DecideReadout(hit.row, hit.column, hit.distance, hit.inPlotArea), ReadoutAction::Show);

    // Just above the top edge of the plot area, near the last column.
    const QPointF top = chart.gridPointPosition(1, 20);
    // The last column has the largest y, which the unrotated top view puts on the upper edge. The
    // next step depends on this, so a failure here ends the test.
    ASSERT_NEAR(top.y(), area.top(), 1.0);
    // Six pixels above the edge is well within the 15-pixel limit but outside the plot area, so
    // the area alone decides the outcome.
    hit = chart.gridPointAt(QPoint(static_cast<int>(top.x()), static_cast<int>(area.top()) - 6));
    EXPECT_FALSE(hit.inPlotArea);
    EXPECT_LT(hit.distance, 15.0);
    EXPECT_EQ(DecideReadout(hit.row, hit.column, hit.distance, hit.inPlotArea), ReadoutAction::Unknown);

    // Far from every grid point: the readout keeps what it shows.
    hit = chart.gridPointAt(QPoint(2, 298));
    EXPECT_GE(hit.distance, 15.0);
    EXPECT_EQ(DecideReadout(hit.row, hit.column, hit.distance, hit.inPlotArea), ReadoutAction::Keep);
}

TEST(Surface3DWidget, FlatGridDrawsWithoutDivisionByZero)
{
    Surface3D chart;
    chart.resize(300, 240);
    // Every value is 0.25, so the value range has no width, and scaling heights or colours by it
    // would divide by zero.
    Load(chart, Plane(10, 10, [](double, double) { return 0.25; }));
    // Both views are tried with floor and ceiling contours on, since a flat grid has to get
    // through the contour drawing too.
    for (bool iso : {false, true}) {
        chart.setIsopleth(iso);
        chart.setFloorContours(true, true);
        chart.setCeilingContours(true, true);
        const QImage image = chart.renderImage(QSize(300, 240), Qt::white, Qt::black);
        EXPECT_FALSE(image.isNull());
        const QPointF p = chart.gridPointPosition(5, 5);
        // A division by zero in the projection would show up here as an infinite or NaN position,
        // even if an image was still produced.
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
        EXPECT_EQ(chart.gridPointAt(p.toPoint()).row, 5);
    }
}

TEST(Surface3DWidget, FloorCeilingAndIsoplethChangeTheImage)
{
    Surface3D chart;
    Load(chart, Plane(12, 12, Bowl));
    chart.setAxisTitles(QStringLiteral("Exploitation ratio (E)"), QStringLiteral("Lc/Loo"),
                        QStringLiteral("Yield/recruit"));
    const QSize size(480, 360);
    // The reference picture. Each switch below is turned off again before the next is tried, so a
    // difference from it comes from one setting alone.
    const QImage plain = chart.renderImage(size, Qt::black, Qt::white);
    chart.setFloorContours(true, true);
    const QImage floor = chart.renderImage(size, Qt::black, Qt::white);
    EXPECT_NE(plain, floor);
    chart.setFloorContours(false, false);
    chart.setCeilingContours(true, true);
    const QImage ceiling = chart.renderImage(size, Qt::black, Qt::white);
    EXPECT_NE(plain, ceiling);
    EXPECT_NE(floor, ceiling);
    chart.setCeilingContours(false, false);
    chart.setIsopleth(true);
    EXPECT_NE(plain, chart.renderImage(size, Qt::black, Qt::white));
    chart.setIsopleth(false);
    // With all switches back, the picture must match the first pixel for pixel: no setting may
    // leave a trace, and drawing the same state twice must give the same result.
    EXPECT_EQ(plain, chart.renderImage(size, Qt::black, Qt::white));
    chart.setRotation(75.0);
    EXPECT_NE(plain, chart.renderImage(size, Qt::black, Qt::white));
}

TEST(Surface3DWidget, RendersAtTheGivenSizeOnWhiteAndRedrawsOncePerBatch)
{
    Surface3D chart;
    Load(chart, Plane(10, 10, Bowl));
    // The chart has been neither resized nor shown, so the size and the white background must come
    // from the arguments and not from the widget.
    const QImage image = chart.renderImage(QSize(1000, 700), Qt::white, Qt::black);
    EXPECT_EQ(image.size(), QSize(1000, 700));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(997, 697), QColor(Qt::white));
    // Something is drawn in the middle.
    bool coloured = false;
    // Samples every fifth pixel of the middle row, y = 350 of 700, and stops at the first that is
    // not white.
    for (int x = 300; x < 700 && !coloured; x += 5)
        coloured = image.pixelColor(x, 350) != QColor(Qt::white);
    EXPECT_TRUE(coloured);

    chart.resize(320, 240);
    chart.show();
    // Lets the paints caused by showing the chart happen first, so that they are not counted as
    // part of the batch.
    QApplication::processEvents();
    const int before = chart.drawCount();
    chart.beginUpdate();
    Load(chart, Plane(10, 10, [](double x, double) { return x; }));
    chart.setFloorContours(true, true);
    chart.setAxisTitles(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    // Gives a pending repaint its chance to run while the batch is open. Without it the unchanged
    // count would prove nothing, as no paint could have happened yet.
    QApplication::processEvents();
    EXPECT_EQ(chart.drawCount(), before) << "no drawing while the batch is open";
    chart.endUpdate();
    QApplication::processEvents();
    // Three changes were made in the batch, and together they must cost a single drawing.
    EXPECT_EQ(chart.drawCount(), before + 1);
}

// The numbers along the axes of surfaces of E 0.05 to 1 against ratios 0 to
// 0.95 and values of three ranges (one starting a hair above 0), in the top
// view and two turned views, small and large: each names a round value of
// its axis (1, 2 or 5 times a power of ten apart, from 0) and stands on the
// axis's edge at that value's place, the numbers and titles apart. The axes
// carried their ends' values to three figures (0.0524 for 0.05238).
TEST(Surface3DWidget, AxisNumbersAreRoundValuesAtTheirPlaces)
{
    const struct {
        double low, high;
    } values[] = {{0.0012, 0.05238}, {3.01e-10, 0.104}, {-2.2, 5.7}};
    for (const auto& v : values)
        for (const double turn : {-1.0, 30.0, 120.0}) // -1: the top view
            for (const QSize size : {QSize(320, 240), QSize(800, 600)}) {
                SCOPED_TRACE(testing::Message() << "values " << v.low << " to " << v.high << ", view " << turn << ", "
                                                << size.width() << " x " << size.height());
                SurfaceGridData g;
                for (int r = 1; r <= 20; ++r)
                    g.xs.push_back(r / 20.0);
                for (int c = 0; c < 20; ++c)
                    g.ys.push_back(c / 20.0);
                // The remainder scatters the values over 0 to 22 and reaches both ends: r = 0, c =
                // 0 gives 0, and r = 1, c = 5 gives 7 + 15 = 22. The grid therefore spans v.low to
                // v.high, which the ranges below take for granted.
                for (int r = 0; r < 20; ++r)
                    for (int c = 0; c < 20; ++c)
                        g.values.push_back(v.low + (v.high - v.low) * ((r * 7 + c * 3) % 23) / 22.0);
                Surface3D chart;
                Load(chart, g);
                chart.setAxisTitles(QStringLiteral("Exploitation ratio (E)"), QStringLiteral("Lc/Loo"),
                                    QStringLiteral("Yield/recruit"));
                chart.setIsopleth(turn < 0);
                if (turn >= 0)
                    chart.setRotation(turn);
                // Asked for the same size as the numbers and titles below; positions of two
                // different sizes could not be compared.
                const SurfaceProjection p = chart.projectionFor(QSizeF(size));
                const std::array<std::array<double, 2>, 3> ranges{std::array<double, 2>{0.05, 1.0},
                                                                  std::array<double, 2>{0.0, 0.95},
                                                                  std::array<double, 2>{v.low, v.high}};
                const std::vector<Surface3D::AxisNumber> numbers = chart.axisNumbers(QSizeF(size));
                std::array<std::vector<double>, 3> shown;
                for (const Surface3D::AxisNumber& n : numbers) {
                    const auto& range = ranges[static_cast<std::size_t>(n.axis)];
                    const double value = n.text.toDouble();
                    // Exact on purpose: the text read back must be the very value the number
                    // stands for, so a label rounded for display fails.
                    EXPECT_EQ(value, n.value) << n.text.toStdString();
                    EXPECT_TRUE(value >= range[0] - 1e-9 && value <= range[1] + 1e-9) << n.text.toStdString();
                    // On one of the cube's edges along its axis, as far along
                    // it as the value lies along the range.
                    const double t = (value - range[0]) / (range[1] - range[0]);
                    double nearest = 1e300;
                    for (const double a : {0, 1})
                        for (const double b : {0, 1}) {
                            // The point at a fraction along one candidate edge. For axis 0, a
                            // picks the y end and b merely repeats the edge; for axis 1, a picks
                            // the x end; for axis 2, a and b pick one of the four uprights. Axes 0
                            // and 1 are looked for on the floor alone.
                            const auto end = [&](double along) {
                                const double u =
                                    ranges[0][0] + (n.axis == 0 ? along : a) * (ranges[0][1] - ranges[0][0]);
                                const double w = ranges[1][0] + (n.axis == 1 ? along : (n.axis == 0 ? a : b)) *
                                                                    (ranges[1][1] - ranges[1][0]);
                                const double z =
                                    n.axis == 2 ? ranges[2][0] + along * (ranges[2][1] - ranges[2][0]) : ranges[2][0];
                                return p.project(u, w, z);
                            };
                            // Interpolating between the projected ends assumes that the projection
                            // keeps proportions along a straight edge: a value a third of the way
                            // along its range stands a third of the way along the edge on screen.
                            const QPointF there = end(0) + t * (end(1) - end(0));
                            nearest = std::min(nearest, std::hypot(there.x() - n.at.x(), there.y() - n.at.y()));
                        }
                    EXPECT_LT(nearest, 1e-6) << n.text.toStdString() << " is not at its value's place";
                    shown[static_cast<std::size_t>(n.axis)].push_back(value);
                }
                // From straight above, the value axis is seen end on, so numbers are required
                // there on the two floor axes only.
                for (int axis = 0; axis < (turn < 0 ? 2 : 3); ++axis) {
                    const std::vector<double>& on = shown[static_cast<std::size_t>(axis)];
                    // The step is taken from the first two numbers, so fewer than two must end the
                    // test before they are read.
                    ASSERT_GE(on.size(), 2u) << "axis " << axis;
                    const double step = on[1] - on[0];
                    // Each number must be a whole multiple of the step, which ties the series to
                    // 0: with a step of 0.2, the values 0.2 and 0.4 pass but 0.05 and 0.25 do not.
                    for (std::size_t i = 0; i < on.size(); ++i)
                        EXPECT_NEAR(on[i] / step, std::nearbyint(on[i] / step), 1e-6) << on[i];
                    for (std::size_t i = 1; i < on.size(); ++i)
                        EXPECT_NEAR(on[i] - on[i - 1], step, 1e-9 * std::abs(step)) << on[i];
                    // Strips the power of ten from the step: for 0.02 the logarithm is about -1.7,
                    // its floor -2, and 0.02 / 0.01 leaves 2.
                    const double leading = step / std::pow(10.0, std::floor(std::log10(step)));
                    EXPECT_TRUE(std::abs(leading - 1) < 1e-9 || std::abs(leading - 2) < 1e-9 ||
                                std::abs(leading - 5) < 1e-9)
                        << "a step of " << step;
                }
                std::vector<QRectF> boxes;
                for (const Surface3D::AxisNumber& n : numbers)
                    boxes.push_back(n.box);
                for (const QRectF& title : chart.axisTitleBoxes(QSizeF(size)))
                    boxes.push_back(title);
                // Compares each pair once, numbers and titles alike, so a title running into a
                // number fails as well as two numbers colliding.
                for (std::size_t i = 0; i < boxes.size(); ++i)
                    for (std::size_t j = i + 1; j < boxes.size(); ++j)
                        EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "boxes " << i << " and " << j << " overlap";
            }
}

TEST(Surface3DWidget, RightClickMenuResetsOrTopsTheView)
{
    Surface3D chart;
    chart.resize(320, 240);
    chart.show();
    // Both angles are moved to values that the menu entries have to change or preserve visibly.
    chart.setRotation(123.0);
    chart.setElevation(10.0);
    // The order matters: Top view has to keep the rotation of 123 set above, and Reset view then
    // has both a changed elevation and a changed rotation to restore.
    for (const char* caption : {"Top view", "Reset view"}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100), chart.mapToGlobal(QPoint(100, 100)));
        // sendEvent returns once the event is handled, so the menu must open without waiting for a
        // choice; a blocking menu would hang the test here.
        QApplication::sendEvent(&chart, &event);
        auto* menu = chart.findChild<QMenu*>(QStringLiteral("surfaceMenu"));
        ASSERT_NE(menu, nullptr);
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String(caption))
                action = a;
        ASSERT_NE(action, nullptr) << caption;
        action->trigger();
        menu->close();
        // Deleted at once, because findChild looks the menu up by name and the second round could
        // otherwise get the first round's menu.
        delete menu;
        if (QLatin1String(caption) == QLatin1String("Top view")) {
            EXPECT_DOUBLE_EQ(chart.elevation(), 90.0);
            EXPECT_DOUBLE_EQ(chart.rotation(), 123.0);
        } else {
            EXPECT_DOUBLE_EQ(chart.elevation(), Surface3D::kDefaultElevation);
            EXPECT_DOUBLE_EQ(chart.rotation(), Surface3D::kDefaultRotation);
        }
    }
}
