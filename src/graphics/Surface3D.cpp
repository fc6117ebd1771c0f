/*
 * Draws a grid of z values over x and y positions as a surface in a tilted cube, or as a flat
 * contour map seen from above. Setters store an option and mark the drawing stale, and the next
 * paint event renders a fresh image into a cache that later paint events reuse. Rendering derives
 * a projection from the grid's ranges and the view angles, cuts each cell into two triangles, and
 * paints floor, surface and ceiling in that order before the axis numbers and titles. Hit testing
 * and text layout go through the same projection, so they agree with what is painted at the same
 * size. Depth is resolved purely by painting order, far cells before near ones.
 */
#include "graphics/Surface3D.h"

#include "common/SignificantDigits.h"
#include "graphics/AxisTicks.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// Height of the plot cube relative to its base.
constexpr double kCubeHeight = 0.7;
// Elevation, in degrees, of a view straight down. It is also the upper limit that setElevation
// clamps to and the value the contour map is projected with.
constexpr double kTopView = 90.0;
// The length of the ticks beside the axis numbers, in pixels.
constexpr double kAxisTickPixels = 4.0;

// Maps the range onto -0.5 .. 0.5, so that the cube is centred on the origin: 3 in the range 2 ..
// 6 gives 0.25 - 0.5 = -0.25. A range without width gives 0, which puts a flat grid at half height
// instead of dividing by zero. Values outside the range are not clamped.
double Normalized(double v, const std::array<double, 2>& range)
{
    const double width = range[1] - range[0];
    return width > 0.0 && std::isfinite(width) ? (v - range[0]) / width - 0.5 : 0.0;
}

SurfacePoint Lerp(const SurfacePoint& a, const SurfacePoint& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Keeps the part of a polygon on one side of z = limit (above when keepAbove).
std::vector<SurfacePoint> ClipPolygon(const std::vector<SurfacePoint>& polygon, double limit, bool keepAbove)
{
    // Walks the edges once, keeping inside corners and adding a point where an edge crosses the
    // limit. A triangle with z 0, 2, 4 kept above 1 becomes four points: the crossing at t = 0.5,
    // the corners 2 and 4, and the crossing at t = 0.75 on the way back to 0. A corner exactly on
    // the limit counts as inside, and a crossing found there repeats it.
    std::vector<SurfacePoint> out;
    const std::size_t n = polygon.size();
    if (n == 0)
        return out;
    const auto inside = [&](const SurfacePoint& p) { return keepAbove ? p.z >= limit : p.z <= limit; };
    for (std::size_t i = 0; i < n; ++i) {
        const SurfacePoint& current = polygon[i];
        const SurfacePoint& next = polygon[(i + 1) % n];
        const bool inCurrent = inside(current), inNext = inside(next);
        if (inCurrent)
            out.push_back(current);
        if (inCurrent != inNext) {
            // The two ends lie on different sides of the limit, so their z differ and the divisor
            // is not zero.
            const double t = (limit - current.z) / (next.z - current.z);
            out.push_back(Lerp(current, next, t));
        }
    }
    return out;
}

// The segment where a triangle crosses a level; false when it does not.
bool TriangleCrossing(const std::array<SurfacePoint, 3>& t, double level, SurfacePoint& a, SurfacePoint& b)
{
    // Corners are sorted into "above" and "not above", so a triangle has either no edge or exactly
    // two edges with ends on different sides. A corner exactly on the level counts as not above: z
    // 0, 2, 4 at level 2 gives the middle corner itself (t = 0) and the halfway point of the edge
    // from 4 to 0. A triangle lying flat on the level gives no segment.
    SurfacePoint ends[2];
    int found = 0;
    for (int i = 0; i < 3 && found < 2; ++i) {
        const SurfacePoint& p = t[static_cast<std::size_t>(i)];
        const SurfacePoint& q = t[static_cast<std::size_t>((i + 1) % 3)];
        if ((p.z > level) != (q.z > level))
            ends[found++] = Lerp(p, q, (level - p.z) / (q.z - p.z));
    }
    if (found < 2)
        return false;
    a = ends[0];
    b = ends[1];
    return true;
}

// Splits the cell whose lowest indices are r and c (from 0) along the diagonal from (r, c) to (r +
// 1, c + 1), so r + 1 and c + 1 must exist. Zones, contour lines and the shaded surface take their
// triangles from here. A different split in one of them would make lines drift off the zone
// borders.
std::array<std::array<SurfacePoint, 3>, 2> CellTriangles(const SurfaceGridData& g, int r, int c)
{
    const SurfacePoint p00{g.xs[static_cast<std::size_t>(r)], g.ys[static_cast<std::size_t>(c)], g.at(r, c)};
    const SurfacePoint p10{g.xs[static_cast<std::size_t>(r + 1)], g.ys[static_cast<std::size_t>(c)], g.at(r + 1, c)};
    const SurfacePoint p11{g.xs[static_cast<std::size_t>(r + 1)], g.ys[static_cast<std::size_t>(c + 1)],
                           g.at(r + 1, c + 1)};
    const SurfacePoint p01{g.xs[static_cast<std::size_t>(r)], g.ys[static_cast<std::size_t>(c + 1)], g.at(r, c + 1)};
    return {{{p00, p10, p11}, {p00, p11, p01}}};
}

// Zone colours from blue (lowest) to red (highest).
QColor ZoneColor(int zone, int zones)
{
    // Hue 0.667 is blue and 0 is red. Of five zones, zone 2 gets t = 0.5 and hue 0.33, a green; a
    // single zone gets that same middle colour, which also avoids dividing by zero.
    const double t = zones > 1 ? static_cast<double>(zone) / (zones - 1) : 0.5;
    return QColor::fromHsvF(static_cast<float>(0.667 * (1.0 - t)), 0.75f, 0.95f);
}

// Darkens the colour and leaves its alpha alone. The factor should stay within 0 .. 1, since the
// colour components may not exceed 1; render passes 0.55 to 1.
QColor Shaded(const QColor& color, double factor)
{
    return QColor::fromRgbF(static_cast<float>(color.redF() * factor), static_cast<float>(color.greenF() * factor),
                            static_cast<float>(color.blueF() * factor), color.alphaF());
}

// The edges of the plot cube that carry the axes: the x axis along the
// near edge of the floor (the front one in the top view), the y axis along
// the near side edge (the left one in the top view), the z axis up the
// vertical edge furthest to the left.
struct AxisEdges {
    // Each axis is a line parallel to one side of the cube, so the coordinates that stay constant
    // along it are enough to place it.
    double yOfX = 0, xOfY = 0; // where the x axis and the y axis run
    double xOfZ = 0, yOfZ = 0; // where the z axis stands
};
AxisEdges EdgesOf(const SurfaceProjection& proj, const std::array<double, 2>& xr, const std::array<double, 2>& yr,
                  double z0, bool topView)
{
    AxisEdges e;
    // A greater depth is nearer to the viewer. The comparison at one corner holds for the whole
    // edge, because depth changes linearly with x and y, each on its own. Looking straight down,
    // the floor's corners are practically equally deep and the comparison would say nothing, which
    // is why the map view names its edges outright.
    const double yNear = proj.depth(xr[0], yr[0], z0) > proj.depth(xr[0], yr[1], z0) ? yr[0] : yr[1];
    const double xNear = proj.depth(xr[0], yr[0], z0) > proj.depth(xr[1], yr[0], z0) ? xr[0] : xr[1];
    e.yOfX = topView ? yr[0] : yNear;
    e.xOfY = topView ? xr[0] : xNear;
    // The search for the leftmost corner starts at the first one and moves on only for a corner
    // strictly further left, so of two at the same pixel column the earlier is kept.
    e.xOfZ = xr[0];
    e.yOfZ = yr[0];
    for (double x : xr)
        for (double y : yr)
            if (proj.project(x, y, z0).x() < proj.project(e.xOfZ, e.yOfZ, z0).x()) {
                e.xOfZ = x;
                e.yOfZ = y;
            }
    return e;
}

// The font of a drawing of the size: 8 points at 400 pixels, in proportion
// to the smaller side, never below 60 % of that.
QFont ChartFont(const QSizeF& size)
{
    // A drawing of 800 by 600 gets 8 * 600 / 400 = 12 points, one of 200 by 160 stops at the lower
    // bound of 4.8.
    QFont font;
    font.setPointSizeF(8.0 * std::max(0.6, std::min(size.width(), size.height()) / 400.0));
    return font;
}

// Whether two boxes of text lie within a few pixels of each other.
bool TooClose(const QRectF& a, const QRectF& b)
{
    // Only one box is grown, so this is the full distance demanded between the two. ClearOf
    // depends on it: the distance it moves a title to must be larger than this gap.
    constexpr double kGapPixels = 4.0;
    return a.adjusted(-kGapPixels, -kGapPixels, kGapPixels, kGapPixels).intersects(b);
}

// Of the numbers of one axis (in order along it), every k-th by its steps
// from 0, k the smallest of 1, 2, 5, 10, 20, 50, ... that leaves each shown
// clear of the next; none where no k leaves two.
std::vector<Surface3D::AxisNumber> Thinned(const std::vector<Surface3D::AxisNumber>& numbers, double step)
{
    for (long long k = 1; k <= 1000000; k *= 10)
        for (const long long m : {1LL, 2LL, 5LL}) {
            // The step index is rounded because the division is not exact: 0.3 / 0.1 comes out
            // just below 3. With values 0 to 50 and a step of 10, a factor of 2 keeps 0, 20 and
            // 40, and a factor of 5 keeps 0 and 50. Counting from 0 rather than from the first
            // number keeps the shown ones on round values.
            std::vector<Surface3D::AxisNumber> shown;
            for (const Surface3D::AxisNumber& n : numbers)
                if (std::llround(n.value / step) % (k * m) == 0)
                    shown.push_back(n);
            // One number alone gives no scale, so the axis then goes without. An axis that had
            // fewer than two numbers to begin with ends here as well.
            if (shown.size() < 2)
                return {};
            // Comparing neighbours is enough, since the numbers stand in order along a straight
            // axis.
            bool clear = true;
            for (std::size_t i = 1; clear && i < shown.size(); ++i)
                clear = !TooClose(shown[i - 1].box, shown[i].box);
            if (clear)
                return shown;
        }
    return {};
}

// The boxes of the titles of the x and y axes: centred under the middle of
// the axis, a line and a half lower, or (the y axis of the top view) turned
// to read upwards, left of the axis's middle.
std::array<QRectF, 2> TitleBoxes(const SurfaceProjection& proj, const std::array<double, 2>& xr,
                                 const std::array<double, 2>& yr, double z0, const AxisEdges& edges,
                                 const QFontMetricsF& metrics, const std::array<QString, 3>& titles, bool topView)
{
    // The boxes are laid out from the baseline: the top is the baseline less the ascent, and
    // render adds the ascent again to find where to draw. Both places have to change together. The
    // third title has no box here, as render places it from the z axis numbers.
    const double gap = metrics.height() * 1.2, high = metrics.ascent() + metrics.descent();
    const auto below = [&](const QPointF& at, const QString& title) {
        const double w = metrics.horizontalAdvance(title);
        return QRectF(at.x() - w / 2, at.y() + gap * 1.6 - metrics.ascent(), w, high);
    };
    const QPointF xAt = proj.project(0.5 * (xr[0] + xr[1]), edges.yOfX, z0);
    const QPointF yAt = proj.project(edges.xOfY, 0.5 * (yr[0] + yr[1]), z0);
    if (!topView)
        return {below(xAt, titles[0]), below(yAt, titles[1])};
    // Turned about its baseline's middle, which stands a line and a half
    // left of the axis: it reads upwards over its ascent left of there.
    const double w = metrics.horizontalAdvance(titles[1]);
    // Width and height are exchanged for the turned text. Its baseline is the vertical line one
    // ascent right of the box's left edge, which is where render puts the origin before turning
    // the painter.
    return {below(xAt, titles[0]), QRectF(yAt.x() - gap * 1.6 - metrics.ascent(), yAt.y() - w / 2, high, w)};
}

// A title moved clear of the numbers of its axis: a turned one to the left
// of them, one that reads across below them.
QRectF ClearOf(QRectF title, const std::vector<Surface3D::AxisNumber>& numbers, int axis, bool turned)
{
    // Repeats until a pass moves nothing, because stepping clear of one number can bring the title
    // up against another. A move leaves 5 pixels, one more than TooClose demands, and goes in one
    // direction only, so a number can push the title at most once and the loop ends. With a
    // distance within that gap it would run forever.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Surface3D::AxisNumber& n : numbers)
            if (n.axis == axis && TooClose(n.box, title)) {
                if (turned)
                    title.moveRight(n.box.left() - kAxisTickPixels - 1);
                else
                    title.moveTop(n.box.bottom() + kAxisTickPixels + 1);
                moved = true;
            }
    }
    return title;
}

// The bands between the levels: [zMin, l1], [l1, l2], ..., [lk, zMax].
std::vector<std::array<double, 2>> Bands(double zMin, double zMax, const std::vector<double>& levels)
{
    // Expects the levels in ascending order inside the range, as ContourLevels returns them.
    // Levels 2.5, 5 and 7.5 in 0 .. 10 give four bands; no levels give one band over the whole
    // range. A band's index is also its zone number for ZoneColor.
    std::vector<std::array<double, 2>> bands;
    double low = zMin;
    for (double level : levels) {
        bands.push_back({low, level});
        low = level;
    }
    bands.push_back({low, zMax});
    return bands;
}

// Draws the zones of one triangle; z of each point replaced by zPlane unless
// zPlane is NaN (the surface itself).
template <class Project>
void FillTriangleZones(QPainter& painter, const std::array<SurfacePoint, 3>& tri,
                       const std::vector<std::array<double, 2>>& bands, double shade, int alpha, Project&& project)
{
    // The callable decides where the pieces land: render passes one that keeps each point's own z
    // and one that puts all points at the height of a plane. Zones are cut by the true z in either
    // case, so the floor and ceiling show the same zones as the surface.
    const double lo = std::min({tri[0].z, tri[1].z, tri[2].z});
    const double hi = std::max({tri[0].z, tri[1].z, tri[2].z});
    const int zones = static_cast<int>(bands.size());
    for (int k = 0; k < zones; ++k) {
        const auto& band = bands[static_cast<std::size_t>(k)];
        // The lowest band is open downwards and the highest upwards, so rounding at the ends of
        // the range cannot leave part of a triangle unpainted.
        const bool last = k == zones - 1, first = k == 0;
        if ((!last && lo > band[1]) || (!first && hi < band[0]))
            continue;
        std::vector<SurfacePoint> polygon;
        // A triangle wholly within the band needs no cutting. One lying flat on a level passes
        // here for both neighbouring bands, and the upper one, painted later, is on top.
        if ((first || lo >= band[0]) && (last || hi <= band[1])) {
            polygon.assign(tri.begin(), tri.end());
        } else {
            std::vector<SurfacePoint> start(tri.begin(), tri.end());
            if (!first)
                start = ClipPolygon(start, band[0], true);
            if (!last)
                start = ClipPolygon(start, band[1], false);
            polygon = std::move(start);
        }
        if (polygon.size() < 3)
            continue;
        QPolygonF shape;
        shape.reserve(static_cast<int>(polygon.size()));
        for (const SurfacePoint& p : polygon)
            shape << project(p);
        QColor color = Shaded(ZoneColor(k, zones), shade);
        color.setAlpha(alpha);
        // The pen is left to the caller, who must switch it off beforehand; otherwise each piece
        // would get an outline along its cuts.
        painter.setBrush(color);
        painter.drawPolygon(shape);
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Geometry

SurfaceProjection::SurfaceProjection(const QRectF& plotArea, std::array<double, 2> xRange,
                                     std::array<double, 2> yRange, std::array<double, 2> zRange,
                                     double rotationDegrees, double elevationDegrees)
    : x_(xRange), y_(yRange), z_(zRange)
{
    // The cosines and sines are worked out once here, as project and depth need them for every
    // point.
    const double r = rotationDegrees * kPi / 180.0, e = elevationDegrees * kPi / 180.0;
    cosR_ = std::cos(r);
    sinR_ = std::sin(r);
    cosE_ = std::cos(e);
    sinE_ = std::sin(e);
    // Half the extent of the turned cube on the screen, in units of the cube's base, from which
    // the scale follows.
    double halfWidth = 0, halfHeight = 0;
    if (elevationDegrees >= kTopView - 1e-9) {
        // Straight down: fit the floor's corners as they lie.
        for (double cx : {-0.5, 0.5})
            for (double cy : {-0.5, 0.5}) {
                // Unrotated, both halves are 0.5 and the floor fills the area as far as its shape
                // allows; at 45 degrees both grow to 0.707 and the floor is drawn smaller.
                halfWidth = std::max(halfWidth, std::fabs(cx * cosR_ - cy * sinR_));
                halfHeight = std::max(halfHeight, std::fabs(cx * sinR_ + cy * cosR_));
            }
    } else {
        // Any rotation fits: the floor's half-diagonal across, the cube's full height up.
        halfWidth = std::sqrt(0.5);
        // Rotation does not enter, so the drawing keeps its size while it is turned at a fixed
        // elevation. At 30 degrees the half height is 0.707 * 0.5 + 0.35 * 0.866 = 0.657.
        halfHeight = std::sqrt(0.5) * std::fabs(sinE_) + 0.5 * kCubeHeight * std::fabs(cosE_);
    }
    // One scale serves both directions, so the cube is not distorted, and the tighter direction
    // decides. For an area of 400 by 300 at 30 degrees, 400 / 1.414 = 283 and 300 / 1.313 = 228,
    // so 228 pixels per unit.
    scale_ = std::min(plotArea.width() / (2.0 * halfWidth), plotArea.height() / (2.0 * halfHeight));
    centre_ = plotArea.center();
}

void SurfaceProjection::normalize(double x, double y, double z, double& nx, double& ny, double& nz) const
{
    nx = Normalized(x, x_);
    ny = Normalized(y, y_);
    nz = Normalized(z, z_) * kCubeHeight;
}

// Turns the point about the vertical axis, then tilts it towards the viewer. It is a parallel
// projection: distance does not shrink anything, so straight lines and midpoints stay such. The
// height is subtracted because pixel rows count downwards.
QPointF SurfaceProjection::project(double x, double y, double z) const
{
    double nx, ny, nz;
    normalize(x, y, z, nx, ny, nz);
    const double rx = nx * cosR_ - ny * sinR_;
    const double ry = nx * sinR_ + ny * cosR_;
    // At elevation 0 only the height moves a point up the screen, at 90 degrees only its place on
    // the floor does.
    const double up = ry * sinE_ + nz * cosE_;
    return {centre_.x() + rx * scale_, centre_.y() - up * scale_};
}

// Distance towards the viewer in cube units, greater meaning nearer. It is not scaled to pixels
// and serves only for comparison: ordering the cells and choosing the near edges for the axes.
double SurfaceProjection::depth(double x, double y, double z) const
{
    double nx, ny, nz;
    normalize(x, y, z, nx, ny, nz);
    const double ry = nx * sinR_ + ny * cosR_;
    return -ry * cosE_ + nz * sinE_;
}

std::vector<double> ContourLevels(double zMin, double zMax, int count)
{
    std::vector<double> levels;
    const double range = zMax - zMin;
    // Written as a negated comparison so that a NaN range is refused together with an empty or
    // reversed one. Otherwise the levels divide the range evenly without touching its ends: 0 ..
    // 10 with a count of 4 gives 2, 4, 6 and 8.
    if (count < 1 || !(range > 0.0) || !std::isfinite(range))
        return levels;
    for (int k = 1; k <= count; ++k)
        levels.push_back(zMin + k * range / (count + 1));
    return levels;
}

std::vector<ContourSegment> ContourSegments(const SurfaceGridData& grid, const std::vector<double>& levels)
{
    // The segments come cell by cell and are not joined into curves; each carries the index of its
    // level, not the level's value. Neighbouring triangles share an edge and so find the same
    // crossing on it, which makes the pieces meet.
    std::vector<ContourSegment> segments;
    if (!grid.valid())
        return segments;
    for (int r = 0; r + 1 < grid.rows(); ++r)
        for (int c = 0; c + 1 < grid.columns(); ++c)
            for (const auto& tri : CellTriangles(grid, r, c))
                for (std::size_t k = 0; k < levels.size(); ++k) {
                    ContourSegment s;
                    s.level = static_cast<int>(k);
                    if (TriangleCrossing(tri, levels[k], s.a, s.b))
                        segments.push_back(s);
                }
    return segments;
}

std::vector<SurfacePoint> ClipTriangleToBand(const std::array<SurfacePoint, 3>& triangle, double low, double high)
{
    // Cuts off what lies below the band, then what lies above it. Each cut can add one corner, so
    // at most five result: z 0, 5, 10 in the band 2 .. 8 gives points at 2, 5, 8, 8 and 2. Fewer
    // than three points enclose nothing and are returned as an empty polygon.
    std::vector<SurfacePoint> polygon(triangle.begin(), triangle.end());
    polygon = ClipPolygon(ClipPolygon(polygon, low, true), high, false);
    if (polygon.size() < 3)
        polygon.clear();
    return polygon;
}

GridHit NearestGridPoint(const std::vector<QPointF>& projected, int rows, int columns, const QPointF& pixel,
                         const QRectF& plotArea)
{
    // Expects the points row by row, as gridPointAt lists them. Whether the pixel is in the plot
    // area is reported even when there are no points to search. The distance is not limited, so it
    // is up to the caller to decide what is near enough.
    GridHit hit;
    hit.inPlotArea = plotArea.contains(pixel);
    if (rows < 1 || columns < 1 || projected.size() < static_cast<std::size_t>(rows) * columns)
        return hit;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QPointF d = projected[static_cast<std::size_t>(r * columns + c)] - pixel;
            const double distance = std::hypot(d.x(), d.y());
            // The strict comparison keeps the first of equally near points and passes over one
            // whose distance is NaN. Rows and columns are reported counting from 1.
            if (distance < hit.distance) {
                hit.distance = distance;
                hit.row = r + 1;
                hit.column = c + 1;
            }
        }
    return hit;
}

// ---------------------------------------------------------------------------
// Widget

Surface3D::Surface3D(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and pointerMoved would
    // stay silent during plain hovering.
    setMouseTracking(true);
    setMinimumSize(200, 160);
    // Qt need not erase the background, since paintEvent covers the whole widget with the cached
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Calls nest: each needs its own endUpdate, and until the outermost one the setters only mark the
// drawing stale.
void Surface3D::beginUpdate()
{
    ++batch_;
}

void Surface3D::endUpdate()
{
    // A surplus call is ignored instead of taking the count below zero, which would hold back
    // later repaints. Nothing is scheduled when the drawing is not stale.
    if (batch_ > 0 && --batch_ == 0 && dirty_)
        update();
}

// The common end of the setters. The flag makes paintEvent render again; without it a repaint
// would show the old cached image.
void Surface3D::changed()
{
    dirty_ = true;
    if (batch_ == 0)
        update();
}

// Takes over the three vectors without checking that their sizes agree; drawing and hit testing
// ask the grid whether it is valid first.
void Surface3D::setGrid(std::vector<double> rowPositions, std::vector<double> columnPositions,
                        std::vector<double> values)
{
    grid_.xs = std::move(rowPositions);
    grid_.ys = std::move(columnPositions);
    grid_.values = std::move(values);
    zMin_ = zMax_ = 0;
    // The first finite value has to replace the initial 0, or a grid of 5 .. 9 would get the range
    // 0 .. 9. Values that are not finite do not count, and with no finite value at all the range
    // stays 0 .. 0.
    bool first = true;
    for (double v : grid_.values) {
        if (!std::isfinite(v))
            continue;
        zMin_ = first ? v : std::min(zMin_, v);
        zMax_ = first ? v : std::max(zMax_, v);
        first = false;
    }
    changed();
}

void Surface3D::setAxisTitles(const QString& x, const QString& y, const QString& z)
{
    titles_ = {x, y, z};
    changed();
}

// The stored rotation and elevation are left as they are, since projectionFor only substitutes its
// own angles, so switching the map off brings the former view back.
void Surface3D::setIsopleth(bool on)
{
    isopleth_ = on;
    changed();
}

void Surface3D::setMeshVisible(bool on)
{
    mesh_ = on;
    changed();
}

void Surface3D::setShading(bool on)
{
    shading_ = on;
    changed();
}

// These two switches also decide what the contour map shows; those of the floor and the ceiling
// have no effect there. Without zones the surface is painted grey.
void Surface3D::setSurfaceContours(bool lines, bool zones)
{
    surfaceLines_ = lines;
    surfaceZones_ = zones;
    changed();
}

void Surface3D::setFloorContours(bool lines, bool zones)
{
    floorLines_ = lines;
    floorZones_ = zones;
    changed();
}

void Surface3D::setCeilingContours(bool lines, bool zones)
{
    ceilingLines_ = lines;
    ceilingZones_ = zones;
    changed();
}

void Surface3D::setContourLevelCount(int count)
{
    // A negative count acts as 0, which leaves no lines and a single zone.
    levelCount_ = std::max(0, count);
    changed();
}

void Surface3D::setAxisBoxVisible(bool on)
{
    box_ = on;
    changed();
}

// Hides the numbers and, with them, their ticks, which are drawn per number. The titles stay.
void Surface3D::setAxisLabelsVisible(bool on)
{
    axisLabels_ = on;
    changed();
}

// The angle is kept as given, without wrapping it: 370 degrees draws the same view as 10.
void Surface3D::setRotation(double degrees)
{
    rotation_ = degrees;
    changed();
}

void Surface3D::setElevation(double degrees)
{
    elevation_ = std::clamp(degrees, 0.0, kTopView);
    changed();
}

// Used for the widget's own painting; renderImage takes its colours from its caller.
void Surface3D::setColors(const QColor& background, const QColor& foreground)
{
    background_ = background;
    foreground_ = foreground;
    changed();
}

double Surface3D::zMin() const
{
    return zMin_;
}

double Surface3D::zMax() const
{
    return zMax_;
}

QRectF Surface3D::PlotArea(const QSizeF& size)
{
    // The margins hold the axis numbers and titles, the widest being the one below. In a drawing
    // of 400 by 300 the area starts at (40, 18), measures 320 by 240 and leaves 42 pixels beneath
    // it.
    const double w = size.width(), h = size.height();
    return QRectF(0.10 * w, 0.06 * h, 0.80 * w, 0.80 * h);
}

SurfaceProjection Surface3D::projectionFor(const QSizeF& size) const
{
    // The smallest and largest positions are searched for, so the order of the positions does not
    // matter here. An empty axis gets 0 .. 1, which keeps the projection usable without a grid.
    const auto range = [](const std::vector<double>& v) -> std::array<double, 2> {
        if (v.empty())
            return {0.0, 1.0};
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return {*lo, *hi};
    };
    // The isopleth view is a plain map: x to the right, y upwards, unrotated.
    return SurfaceProjection(PlotArea(size), range(grid_.xs), range(grid_.ys), {zMin_, zMax_},
                             isopleth_ ? 0.0 : rotation_, isopleth_ ? kTopView : elevation_);
}

// Row and column count from 1, as in the hits gridPointAt returns, and must lie within the grid:
// they are not checked here.
QPointF Surface3D::gridPointPosition(int row, int column) const
{
    const SurfaceProjection p = projectionFor(QSizeF(size()));
    return p.project(grid_.xs[static_cast<std::size_t>(row - 1)], grid_.ys[static_cast<std::size_t>(column - 1)],
                     grid_.at(row - 1, column - 1));
}

GridHit Surface3D::gridPointAt(const QPoint& pixel) const
{
    const QSizeF area(size());
    // Stays empty for an invalid grid, so that the search below finds no point. Otherwise every
    // grid point is projected anew on each call, and points hidden behind the surface can be hit
    // too.
    std::vector<QPointF> projected;
    if (grid_.valid()) {
        const SurfaceProjection p = projectionFor(area);
        projected.reserve(grid_.values.size());
        for (int r = 0; r < grid_.rows(); ++r)
            for (int c = 0; c < grid_.columns(); ++c)
                projected.push_back(p.project(grid_.xs[static_cast<std::size_t>(r)],
                                              grid_.ys[static_cast<std::size_t>(c)], grid_.at(r, c)));
    }
    return NearestGridPoint(projected, grid_.rows(), grid_.columns(), QPointF(pixel), PlotArea(area));
}

QImage Surface3D::renderImage(const QSize& size, const QColor& background, const QColor& foreground) const
{
    // Works at any size independently of the widget, and leaves the cache alone.
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    render(painter, QSizeF(size), background, foreground);
    return image;
}

void Surface3D::render(QPainter& painter, const QSizeF& size, const QColor& background,
                       const QColor& foreground) const
{
    // Filled before the grid is checked, so that a drawing without data still covers whatever was
    // there.
    painter.fillRect(QRectF(QPointF(0, 0), size), background);
    if (!grid_.valid())
        return;
    // With antialiasing the shared edges of neighbouring polygons would show through as fine
    // seams.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const SurfaceProjection proj = projectionFor(size);
    const double z0 = zMin(), z1 = zMax();
    const std::vector<double> levels = ContourLevels(z0, z1, levelCount_);
    const auto bands = Bands(z0, z1, levels);
    // Makes a projection that keeps a point's x and y but puts it at the given height. The height
    // is captured by value because the returned function outlives this call.
    const auto onPlane = [&proj](double plane) {
        return [&proj, plane](const SurfacePoint& p) { return proj.project(p.x, p.y, plane); };
    };
    const auto onSurface = [&proj](const SurfacePoint& p) { return proj.project(p.x, p.y, p.z); };
    const std::array<double, 2> xr{*std::min_element(grid_.xs.begin(), grid_.xs.end()),
                                   *std::max_element(grid_.xs.begin(), grid_.xs.end())};
    const std::array<double, 2> yr{*std::min_element(grid_.ys.begin(), grid_.ys.end()),
                                   *std::max_element(grid_.ys.begin(), grid_.ys.end())};
    QColor lineColor = foreground;
    // The same proportion ChartFont uses, so that lines grow with the text: 1 pixel at 400, 1.6 at
    // 800.
    const double fontScale = std::max(0.6, std::min(size.width(), size.height()) / 400.0);
    painter.setFont(ChartFont(size));
    const qreal lineWidth = std::max(1.0, fontScale * 0.8);

    // Contours of a plane (floor, ceiling or the top view): zones then lines.
    const auto drawPlane = [&](double plane, bool zones, bool lines, int alpha) {
        const auto project = onPlane(plane);
        painter.setPen(Qt::NoPen);
        if (zones)
            for (int r = 0; r + 1 < grid_.rows(); ++r)
                for (int c = 0; c + 1 < grid_.columns(); ++c)
                    for (const auto& tri : CellTriangles(grid_, r, c))
                        FillTriangleZones(painter, tri, bands, 1.0, alpha, project);
        if (lines) {
            painter.setPen(QPen(lineColor, lineWidth));
            for (const ContourSegment& s : ContourSegments(grid_, levels))
                painter.drawLine(project(s.a), project(s.b));
        }
    };

    if (isopleth_) {
        drawPlane(z0, surfaceZones_, surfaceLines_, 255);
        if (box_) {
            painter.setPen(QPen(foreground, lineWidth));
            painter.setBrush(Qt::NoBrush);
            QPolygonF frame;
            for (auto [x, y] : {std::pair{xr[0], yr[0]}, {xr[1], yr[0]}, {xr[1], yr[1]}, {xr[0], yr[1]}})
                frame << proj.project(x, y, z0);
            painter.drawPolygon(frame);
        }
    } else {
        // The far edges of the box first.
        const auto corner = [&](int i) {
            // The bits of the index choose the ends: bit 0 for x, bit 1 for y, bit 2 for z. Corner
            // 5 has the largest x, the smallest y and stands at the top.
            return SurfacePoint{xr[static_cast<std::size_t>(i & 1)], yr[static_cast<std::size_t>((i >> 1) & 1)],
                                (i & 4) ? z1 : z0};
        };
        if (box_) {
            QColor faint = foreground;
            faint.setAlpha(140);
            painter.setPen(QPen(faint, lineWidth));
            // Joins each corner that lacks a bit to the one that has it, which draws each of the
            // twelve edges once. The surface, painted later, covers the parts that lie behind it.
            for (int a = 0; a < 8; ++a)
                for (int bit : {1, 2, 4})
                    if (!(a & bit))
                        painter.drawLine(onSurface(corner(a)), onSurface(corner(a | bit)));
        }
        // Painted before the surface, which then hides the floor wherever it stands in front.
        if (floorZones_ || floorLines_)
            drawPlane(z0, floorZones_, floorLines_, 255);

        // The surface, far cells first.
        struct Cell {
            double depth;
            int r, c;
        };
        std::vector<Cell> cells;
        cells.reserve(static_cast<std::size_t>((grid_.rows() - 1) * (grid_.columns() - 1)));
        for (int r = 0; r + 1 < grid_.rows(); ++r)
            for (int c = 0; c + 1 < grid_.columns(); ++c) {
                const double x = 0.5 * (grid_.xs[static_cast<std::size_t>(r)] + grid_.xs[static_cast<std::size_t>(r + 1)]);
                const double y = 0.5 * (grid_.ys[static_cast<std::size_t>(c)] + grid_.ys[static_cast<std::size_t>(c + 1)]);
                // The mean of the four corners stands for the whole cell in the ordering by depth.
                const double z = 0.25 * (grid_.at(r, c) + grid_.at(r + 1, c) + grid_.at(r, c + 1) + grid_.at(r + 1, c + 1));
                cells.push_back({proj.depth(x, y, z), r, c});
            }
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.depth < b.depth; });
        QColor meshColor = foreground;
        meshColor.setAlpha(110);
        const QPen meshPen(meshColor, 1.0);
        const QPen contourPen(lineColor, lineWidth);
        for (const Cell& cell : cells) {
            for (const auto& tri : CellTriangles(grid_, cell.r, cell.c)) {
                double shade = 1.0;
                if (shading_) {
                    // Light from the viewer's side: the steeper the face, the darker.
                    const double ax = Normalized(tri[1].x, xr) - Normalized(tri[0].x, xr);
                    const double ay = Normalized(tri[1].y, yr) - Normalized(tri[0].y, yr);
                    const double bx = Normalized(tri[2].x, xr) - Normalized(tri[0].x, xr);
                    const double by = Normalized(tri[2].y, yr) - Normalized(tri[0].y, yr);
                    // A flat grid has no z range; 1 avoids the division by zero, and the height
                    // differences are 0 anyway.
                    const double range = z1 - z0 > 0 ? z1 - z0 : 1.0;
                    const double az = (tri[1].z - tri[0].z) / range * kCubeHeight;
                    const double bz = (tri[2].z - tri[0].z) / range * kCubeHeight;
                    // The cross product of two edges is the face's normal. It is taken in cube
                    // units, so the shade depends neither on the units of the axes nor on the
                    // rotation of the view.
                    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
                    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
                    // The quotient is the cosine of the slope: a level face gets 1.0, one at 60
                    // degrees 0.55 + 0.45 * 0.5 = 0.775, and a vertical one 0.55. A triangle
                    // without area has no normal and stays unshaded.
                    shade = length > 0 ? 0.55 + 0.45 * std::fabs(nz) / length : 1.0;
                }
                // Reset for each triangle, because the contour lines of the one before may have
                // left their pen set.
                painter.setPen(Qt::NoPen);
                if (surfaceZones_) {
                    FillTriangleZones(painter, tri, bands, shade, 255, onSurface);
                } else {
                    painter.setBrush(Shaded(QColor(170, 170, 170), shade));
                    painter.drawPolygon(QPolygonF{onSurface(tri[0]), onSurface(tri[1]), onSurface(tri[2])});
                }
                // The lines are drawn along with their triangle, not in one go at the end, so that
                // nearer cells painted later can cover them.
                if (surfaceLines_) {
                    painter.setPen(contourPen);
                    for (double level : levels) {
                        SurfacePoint a, b;
                        if (TriangleCrossing(tri, level, a, b))
                            painter.drawLine(onSurface(a), onSurface(b));
                    }
                }
            }
            // The outline follows the cell's four corners, leaving out the diagonal between its
            // triangles. It comes after both fills, or they would paint over it.
            if (mesh_) {
                const auto& g = grid_;
                const auto at = [&](int r, int c) {
                    return onSurface({g.xs[static_cast<std::size_t>(r)], g.ys[static_cast<std::size_t>(c)], g.at(r, c)});
                };
                painter.setPen(meshPen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPolygon(QPolygonF{at(cell.r, cell.c), at(cell.r + 1, cell.c), at(cell.r + 1, cell.c + 1),
                                              at(cell.r, cell.c + 1)});
            }
        }
        // Painted last and translucent, since the ceiling lies over the surface but should let it
        // show through.
        if (ceilingZones_ || ceilingLines_)
            drawPlane(z1, ceilingZones_, ceilingLines_, 110);
    }

    // Titles and the numbers at the ends of the axes.
    painter.setPen(foreground);
    painter.setBrush(Qt::NoBrush);
    // Measured for the device being painted on, so that the boxes fit the text at its resolution.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const auto text = [&](const QPointF& at, const QString& s, double dy) {
        const double w = metrics.horizontalAdvance(s);
        painter.drawText(QPointF(at.x() - w / 2, at.y() + dy), s);
    };
    const double gap = metrics.height() * 1.2;
    const AxisEdges edges = EdgesOf(proj, xr, yr, z0, isopleth_);
    const std::vector<AxisNumber> numbers = axisNumbers(size, metrics);
    // The numbers have to be laid out first, as the titles are moved clear of them.
    const std::array<QRectF, 2> titleBoxes = axisTitleBoxes(size, metrics, numbers);
    painter.drawText(QPointF(titleBoxes[0].left(), titleBoxes[0].top() + metrics.ascent()), titles_[0]);
    if (isopleth_) {
        painter.save();
        painter.translate(titleBoxes[1].left() + metrics.ascent(), titleBoxes[1].center().y());
        painter.rotate(-90);
        text(QPointF(0, 0), titles_[1], 0);
        painter.restore();
    } else {
        painter.drawText(QPointF(titleBoxes[1].left(), titleBoxes[1].top() + metrics.ascent()), titles_[1]);
        const QPointF zAt = proj.project(edges.xOfZ, edges.yOfZ, 0.5 * (z0 + z1));
        // The title runs up the axis left of its numbers, clear of them: its
        // baseline lies right of the glyphs, so the descent is the gap.
        double offset = gap * 1.2;
        // The title starts at a default distance and moves further left for the number reaching
        // furthest from the axis, so long z values do not run into it.
        for (const AxisNumber& n : numbers)
            if (n.axis == 2)
                offset = std::max(offset, zAt.x() - n.box.left() + metrics.descent() + 4);
        painter.save();
        painter.translate(zAt.x() - offset, zAt.y());
        painter.rotate(-90);
        text(QPointF(0, 0), titles_[2], 0);
        painter.restore();
    }
    for (const AxisNumber& n : numbers) {
        // A short tick from the marked point into the box of the axes.
        const QPointF inwards = n.axis == 0 ? QPointF(0, -kAxisTickPixels) : QPointF(kAxisTickPixels, 0);
        painter.drawLine(n.at, n.at + inwards);
        painter.drawText(QPointF(n.box.left(), n.box.top() + metrics.ascent()), n.text);
    }
}

std::array<QRectF, 2> Surface3D::axisTitleBoxes(const QSizeF& size) const
{
    // The text is measured for the same kind of image as renderImage creates, so the boxes
    // returned match its drawing of that size.
    QImage image(1, 1, QImage::Format_RGB32);
    const QFontMetricsF metrics(ChartFont(size), &image);
    return axisTitleBoxes(size, metrics, axisNumbers(size, metrics));
}

std::array<QRectF, 2> Surface3D::axisTitleBoxes(const QSizeF& size, const QFontMetricsF& metrics,
                                                const std::vector<AxisNumber>& numbers) const
{
    // The numbers passed in must come from the same size and metrics, or the titles would be moved
    // clear of the wrong places.
    if (!grid_.valid())
        return {};
    const SurfaceProjection proj = projectionFor(size);
    const double z0 = zMin();
    const std::array<double, 2> xr{*std::min_element(grid_.xs.begin(), grid_.xs.end()),
                                   *std::max_element(grid_.xs.begin(), grid_.xs.end())};
    const std::array<double, 2> yr{*std::min_element(grid_.ys.begin(), grid_.ys.end()),
                                   *std::max_element(grid_.ys.begin(), grid_.ys.end())};
    const std::array<QRectF, 2> boxes =
        TitleBoxes(proj, xr, yr, z0, EdgesOf(proj, xr, yr, z0, isopleth_), metrics, titles_, isopleth_);
    // The x title gives way downwards. The y title does so too in the tilted view, but in the map,
    // where it is turned, it gives way to the left.
    return {ClearOf(boxes[0], numbers, 0, false), ClearOf(boxes[1], numbers, 1, isopleth_)};
}

std::vector<Surface3D::AxisNumber> Surface3D::axisNumbers(const QSizeF& size) const
{
    // Measured as on the image a drawing is made on (renderImage).
    QImage image(1, 1, QImage::Format_RGB32);
    return axisNumbers(size, QFontMetricsF(ChartFont(size), &image));
}

std::vector<Surface3D::AxisNumber> Surface3D::axisNumbers(const QSizeF& size, const QFontMetricsF& metrics) const
{
    std::vector<AxisNumber> all;
    if (!grid_.valid() || !axisLabels_)
        return all;
    const SurfaceProjection proj = projectionFor(size);
    const double z0 = zMin(), z1 = zMax();
    const std::array<double, 2> xr{*std::min_element(grid_.xs.begin(), grid_.xs.end()),
                                   *std::max_element(grid_.xs.begin(), grid_.xs.end())};
    const std::array<double, 2> yr{*std::min_element(grid_.ys.begin(), grid_.ys.end()),
                                   *std::max_element(grid_.ys.begin(), grid_.ys.end())};
    const AxisEdges edges = EdgesOf(proj, xr, yr, z0, isopleth_);
    const double gap = metrics.height() * 1.2;
    const std::array<std::array<double, 2>, 3> ranges{xr, yr, std::array<double, 2>{z0, z1}};
    // The map has no z axis. The order matters: x numbers are placed first and win over those of
    // y, and both win over z.
    for (int axis = 0; axis < (isopleth_ ? 2 : 3); ++axis) {
        const RoundTicks ticks = RoundTicksWithin(ranges[static_cast<std::size_t>(axis)][0],
                                                  ranges[static_cast<std::size_t>(axis)][1], kMostTickIntervals, 0);
        std::vector<AxisNumber> numbers;
        for (const double v : ticks.values) {
            AxisNumber n;
            n.axis = axis;
            n.value = v;
            n.text = FormatDecimals(v, ticks.decimals);
            const double w = metrics.horizontalAdvance(n.text), h = metrics.height();
            // Under the x axis, left of the y axis (a little lower) and left
            // of the z axis, centred on the marked point's height.
            if (axis == 0) {
                n.at = proj.project(v, edges.yOfX, z0);
                n.box = QRectF(n.at.x() - w / 2, n.at.y() + gap * 0.8 - metrics.ascent(), w, h);
            } else if (axis == 1) {
                n.at = proj.project(edges.xOfY, v, z0);
                n.box = QRectF(n.at.x() - gap * 1.5 - w / 2, n.at.y() + gap * 0.3 - metrics.ascent(), w, h);
            } else {
                n.at = proj.project(edges.xOfZ, edges.yOfZ, v);
                n.box = QRectF(n.at.x() - kAxisTickPixels - 2 - w, n.at.y() - h / 2, w, h);
            }
            // The whole axis is collected before thinning, so a number later dropped at a corner
            // does not change the spacing of the others.
            numbers.push_back(n);
        }
        // Where two axes meet at a corner of the cube an end number of the
        // later axis may run into one of the earlier: it is left out.
        for (const AxisNumber& n : Thinned(numbers, ticks.step))
            if (std::none_of(all.begin(), all.end(), [&](const AxisNumber& m) { return TooClose(m.box, n.box); }))
                all.push_back(n);
    }
    return all;
}

void Surface3D::paintEvent(QPaintEvent*)
{
    const QSize wanted = size();
    // Exposing the widget again just copies the cache. The count goes up only for real renderings,
    // not for each paint event.
    if (dirty_ || cache_.size() != wanted) {
        cache_ = renderImage(wanted, background_, foreground_);
        dirty_ = false;
        ++drawCount_;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, cache_);
}

void Surface3D::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt repaints a widget after resizing it, so marking the drawing stale is enough.
    dirty_ = true;
}

void Surface3D::mouseMoveEvent(QMouseEvent* event)
{
    // The position is in the widget's own pixels, the coordinates gridPointAt expects.
    emit pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void Surface3D::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once, so the menu must outlive this function; it deletes itself when it
    // closes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("surfaceMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Reset view"), this, [this] {
        // Batched, so that the two settings count as one change. While the contour map is shown
        // they alter only the stored angles.
        beginUpdate();
        setRotation(kDefaultRotation);
        setElevation(kDefaultElevation);
        endUpdate();
    });
    // Keeps the rotation and the surface, unlike the contour map, which is drawn unrotated.
    menu->addAction(tr("Top view"), this, [this] { setElevation(kTopView); });
    menu->popup(event->globalPos());
}
