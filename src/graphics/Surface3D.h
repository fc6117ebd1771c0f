#pragma once
// Surface3D: a 3-D surface chart drawn with QPainter. It shows an elevation
// grid (rows along the x axis, columns along the y axis, values on z) as a
// projected, lightly shaded mesh with contour lines and filled contour zones,
// the same contours projected on the floor and the ceiling of the plot cube,
// or a top (isopleth) view; an axis box with titles; a view rotation that the
// caller may spin. It finds the grid point nearest to a pixel and renders to
// an image of any size and colours for printing and saving.
//
// The geometry (projection, contour levels, contour segments and zones, the
// nearest grid point) is available as plain functions so that it can be
// checked as numbers.
#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

// ---- geometry

// Orthographic view of the unit plot cube: rotated about the vertical axis by
// rotation degrees, seen from elevation degrees above the floor (90 looks
// straight down). Data ranges map onto the cube; a range of zero width maps to
// its middle. The cube is fitted into the plot area.
class SurfaceProjection {
public:
    SurfaceProjection(const QRectF& plotArea, std::array<double, 2> xRange, std::array<double, 2> yRange,
                      std::array<double, 2> zRange, double rotationDegrees, double elevationDegrees);
    QPointF project(double x, double y, double z) const;
    // Distance towards the viewer: larger is nearer.
    double depth(double x, double y, double z) const;

private:
    void normalize(double x, double y, double z, double& nx, double& ny, double& nz) const;
    std::array<double, 2> x_, y_, z_;
    double cosR_ = 1, sinR_ = 0, cosE_ = 1, sinE_ = 0;
    double scale_ = 1;
    QPointF centre_;
};

// count levels equally spaced inside (zMin, zMax): zMin + k · (zMax − zMin)/(count + 1),
// k = 1..count; none for a flat or invalid range.
std::vector<double> ContourLevels(double zMin, double zMax, int count = 10);

// A grid of rows × columns values (row-major), row r at xs[r], column c at ys[c].
struct SurfaceGridData {
    std::vector<double> xs, ys, values;
    int rows() const { return static_cast<int>(xs.size()); }
    int columns() const { return static_cast<int>(ys.size()); }
    double at(int row, int column) const { return values[static_cast<std::size_t>(row * columns() + column)]; }
    bool valid() const { return rows() >= 2 && columns() >= 2 && values.size() == xs.size() * ys.size(); }
};

struct SurfacePoint {
    double x = 0, y = 0, z = 0;
};

// The contour lines at one level: each segment's ends in data coordinates
// (z is the level). Every grid cell is split into two triangles.
struct ContourSegment {
    SurfacePoint a, b;
    int level = 0; // index into the levels
};
std::vector<ContourSegment> ContourSegments(const SurfaceGridData& grid, const std::vector<double>& levels);

// The part of a triangle whose z lies within [low, high], as a polygon (empty when none).
std::vector<SurfacePoint> ClipTriangleToBand(const std::array<SurfacePoint, 3>& triangle, double low, double high);

// The grid point nearest to a pixel: row and column from 1, the distance in
// pixels, and whether the pixel lies in the plot area. Row and column 0 when
// there is no grid.
struct GridHit {
    int row = 0;
    int column = 0;
    double distance = 1e300;
    bool inPlotArea = false;
};
GridHit NearestGridPoint(const std::vector<QPointF>& projected, int rows, int columns, const QPointF& pixel,
                         const QRectF& plotArea);

// ---- widget

class Surface3D : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDefaultRotation = 30.0;
    static constexpr double kDefaultElevation = 30.0;

    explicit Surface3D(QWidget* parent = nullptr);

    // Between beginUpdate and endUpdate changes are collected and the chart
    // is redrawn once, at endUpdate.
    void beginUpdate();
    void endUpdate();

    // rows × columns values, row-major; rows laid out at rowPositions (x axis),
    // columns at columnPositions (y axis).
    void setGrid(std::vector<double> rowPositions, std::vector<double> columnPositions, std::vector<double> values);
    int rowCount() const { return grid_.rows(); }
    int columnCount() const { return grid_.columns(); }
    // The value at row and column from 1.
    double value(int row, int column) const { return grid_.at(row - 1, column - 1); }
    const SurfaceGridData& grid() const { return grid_; }

    void setAxisTitles(const QString& x, const QString& y, const QString& z);
    QString axisTitle(int axis) const { return titles_[static_cast<std::size_t>(axis)]; }

    // Top view with flat contour zones and lines.
    void setIsopleth(bool on);
    bool isopleth() const { return isopleth_; }
    void setMeshVisible(bool on);
    bool meshVisible() const { return mesh_; }
    void setShading(bool on);
    bool shading() const { return shading_; }
    void setSurfaceContours(bool lines, bool zones);
    void setFloorContours(bool lines, bool zones);
    bool floorContours() const { return floorLines_ || floorZones_; }
    void setCeilingContours(bool lines, bool zones);
    bool ceilingContours() const { return ceilingLines_ || ceilingZones_; }
    void setContourLevelCount(int count);
    int contourLevelCount() const { return levelCount_; }
    // The axis box and the numbers along the axes.
    void setAxisBoxVisible(bool on);
    void setAxisLabelsVisible(bool on);

    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    double elevation() const { return elevation_; }
    void setElevation(double degrees);

    void setColors(const QColor& background, const QColor& foreground);
    QColor background() const { return background_; }
    QColor foreground() const { return foreground_; }

    // The chart drawn into a new image of the size, in the colours given.
    QImage renderImage(const QSize& size, const QColor& background, const QColor& foreground) const;
    // Nearest grid point to a pixel of the widget.
    GridHit gridPointAt(const QPoint& pixel) const;
    // Projected position (widget pixels) of the grid point at row and column from 1.
    QPointF gridPointPosition(int row, int column) const;
    // The plot area of a drawing of the size.
    static QRectF PlotArea(const QSizeF& size);
    // One number along an axis of the chart: the axis (0 x, 1 y, 2 z), the
    // value it names and its text, the point of the axis's edge it marks
    // (a short tick stands there) and the box of its text, in pixels of a
    // drawing.
    struct AxisNumber {
        int axis = 0;
        double value = 0;
        QString text;
        QPointF at;
        QRectF box;
    };
    // The numbers along the axes of a drawing of the size: the round values
    // within each axis's range (1, 2 or 5 times a power of ten apart), each
    // with the decimals its step needs, as many of them as stand clear of
    // each other (every second, fifth, ... where not all do). None without
    // a grid or while the numbers are hidden.
    std::vector<AxisNumber> axisNumbers(const QSizeF& size) const;
    // The boxes of the titles of the x and y axes in a drawing of the size,
    // clear of the axes' numbers (the z title runs up left of its numbers).
    std::array<QRectF, 2> axisTitleBoxes(const QSizeF& size) const;
    // The projection of a drawing of the size with the current view.
    SurfaceProjection projectionFor(const QSizeF& size) const;

    // How many times the widget has drawn its chart anew.
    int drawCount() const { return drawCount_; }

signals:
    // The pointer moved over the chart, in widget pixels.
    void pointerMoved(const QPoint& pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void changed();
    void render(QPainter& painter, const QSizeF& size, const QColor& background, const QColor& foreground) const;
    std::vector<AxisNumber> axisNumbers(const QSizeF& size, const QFontMetricsF& metrics) const;
    std::array<QRectF, 2> axisTitleBoxes(const QSizeF& size, const QFontMetricsF& metrics,
                                         const std::vector<AxisNumber>& numbers) const;
    double zMin() const;
    double zMax() const;

    SurfaceGridData grid_;
    double zMin_ = 0, zMax_ = 0;
    std::array<QString, 3> titles_;
    bool isopleth_ = false;
    bool mesh_ = true;
    bool shading_ = true;
    bool surfaceLines_ = true, surfaceZones_ = true;
    bool floorLines_ = false, floorZones_ = false;
    bool ceilingLines_ = false, ceilingZones_ = false;
    bool box_ = true, axisLabels_ = true;
    int levelCount_ = 10;
    double rotation_ = kDefaultRotation;
    double elevation_ = kDefaultElevation;
    QColor background_ = Qt::black;
    QColor foreground_ = Qt::white;
    int batch_ = 0;
    bool dirty_ = true;
    QImage cache_;
    int drawCount_ = 0;
};
