#pragma once
// The regression of an XY file under nine transformations that turn common
// two-variable relations into straight lines: the points read from the file,
// the constant of functions 7 to 9 with its default and its checks, the
// transformation, the least-squares or geometric-mean fit, the thirteen
// results as shown, and the plot in the data's units (ranges, ticks and the
// fitted curve) as numbers. No widgets here: the window reads, calls and draws.
#include <QLineF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

struct XYPoints {
    QString title, xLabel, yLabel;
    std::vector<float> x, y; // stored order
    // Points without an X or a Y: an empty cell is no zero, so they are left
    // out, and the window says how many.
    int incomplete = 0;
};

// Reads the header and the points of an XY regression file; false with the
// message to show when the file cannot be read as one.
bool ReadXYPoints(const QString& path, XYPoints& points, QString* message);

// The nine list texts, function 1 first.
const QStringList& RegressionFunctionTexts();
// Functions 7 to 9 ask for a constant C.
bool RegressionNeedsConstant(int function);
// The constant prompt's title and default text.
QString RegressionConstantTitle(int function);
QString RegressionConstantDefault(int function, const XYPoints& points);

struct RegressionFit {
    int function = 1;
    double c = 0;                      // the constant of functions 7 to 9
    std::array<float, 18> stats{};     // the fit's elements 1 to 17
    double a() const { return stats[2]; }
    double b() const { return stats[3]; }
};

// Checks the data and the constant text (functions 7 to 9), transforms and
// fits. The message of the first check that fails, with nothing fitted, or
// none and the fit.
std::optional<QString> FitRegressionFunction(int function, const XYPoints& points, const QString& constantText,
                                             RegressionFit& fit);

// The texts of the thirteen result boxes, from the top.
std::array<QString, 13> RegressionResultTexts(const RegressionFit& fit);

// The fitted relation at x in the data's units; none where it is not defined.
std::optional<double> RegressionCurve(const RegressionFit& fit, double x);

// The plot in user units 0 to 100 across and down.
struct RegressionPlot {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, sx = 0, sy = 0;
    struct Tick {
        double value, at; // at: across for x ticks, down for y ticks
    };
    // Ticks at round values of each axis (1, 2 or 5 times a power of ten
    // apart, at most five intervals), counted in whole units, or for a span
    // below one unit in thousandths, as the same data a thousand times larger
    // are; xStep and yStep apart.
    std::vector<Tick> xTicks, yTicks;
    double xStep = 0, yStep = 0;
    // Decimals of the tick labels, which write each tick's value: one of the
    // unit the ticks count in (4 for lengths of 0.0125 to 0.0515 m, as 12.5
    // to 51.5 mm show one), more where the step needs them.
    int xDecimals = 1, yDecimals = 1;
    std::vector<QPointF> points;
    std::vector<QLineF> curve;
    double xLabelLeft = 50;
    double acrossOf(double x) const { return 20 + (x - xmin) * sx; }
    double downOf(double y) const { return 85 - (y - ymin) * sy; }
};
// The part of a piece of line between the heights top and bottom (top <
// bottom, in user units down the picture); none when it lies wholly outside.
std::optional<QLineF> CutToBand(const QLineF& piece, double top, double bottom);
// Plans the plot; the message when the data leave a range of 0.
std::optional<QString> PlanRegressionPlot(const XYPoints& points, const RegressionFit& fit, RegressionPlot& plot);
