/*
 * Draws the extreme lengths on Gumbel probability paper. DrawLmaxPlot sets the scale, then draws
 * grid, labels and sample circles, and adds the fitted curves and the dotted range lines only for
 * a fit that is Ok and has curve points. LmaxPlotX and LmaxPlotY do the mapping for grid, samples
 * and curves alike, with one axis top taken from LmaxAxisTop, so a change to either moves
 * everything together.
 */
#include "analyses/growth_lf/ExtremeLengthsPlot.h"

#include "graphics/DrawingSurface.h"
#include "common/SignificantDigits.h"
#include "graphics/GraphDrawing.h"

#include <cmath>
#include <optional>

namespace {
constexpr GraphColor kBlue = 0xFF0000; // red in the lowest byte
constexpr GraphColor kGridLine = 8;
constexpr GraphColor kGridStub = 15;

void PrintAt(DrawingSurface& s, const QString& text, double x, double y)
{
    s.currentX = static_cast<float>(x);
    s.currentY = static_cast<float>(y);
    s.printText(text);
}

// One curve over points 1 .. count - 1, skipping points outside the frame or
// with limits that are not finite; the first drawn point is a dot, the others
// are joined to the one before.
template <typename Value>
void Curve(DrawingSurface& s, const LmaxFit& fit, int top, Value value, double topLimit, GraphColor colour)
{
    std::optional<QPointF> last;
    // Written as k + 1 < size() because the size is unsigned: size() - 1 would wrap round on an
    // empty curve.
    for (std::size_t k = 0; k + 1 < fit.curve.size(); ++k) {
        const LmaxCurvePoint& p = fit.curve[k];
        if (!p.finite())
            continue;
        const double x = LmaxPlotX(p.position), y = LmaxPlotY(value(p), top, fit.unit);
        // NaN fails every comparison, so the range tests alone would let it through to the
        // surface.
        if (!std::isfinite(y) || x <= 60 || x >= 430 || y >= 230 || y <= topLimit)
            continue;
        if (last)
            s.drawLine(static_cast<float>(last->x()), static_cast<float>(last->y()), static_cast<float>(x),
                       static_cast<float>(y), colour);
        else
            s.drawPoint(static_cast<float>(x), static_cast<float>(y), colour);
        // Only drawn points are remembered, so a skipped point leaves no gap: the next drawn one
        // is joined straight across.
        last = QPointF(x, y);
    }
}
} // namespace

double LmaxPlotX(double position)
{
    // Position 0 lands at x = 60 and position 540 at x = 410.
    return 60.0 + (350.0 / 540.0) * position;
}

double LmaxPlotY(double length, int top, const DataUnit& unit)
{
    // Subtracted because y runs downwards: length 0 lies at 230 and a length equal to the top at
    // 230 - 202 = 28. A top of 0 or less counts as 4, which avoids a division by zero.
    return 230.0 - unit.toUnits(length) * 202.0 / (top > 0 ? top : 4);
}

void DrawLmaxPlot(DrawingSurface& s, const LmaxFit& fit, const QString& unit)
{
    s.setScale(0, 0, 450, 280);
    s.clear();
    s.fillStyle = 0;
    s.drawBox(0, 0, 450, 280, kColorWhite, true);
    s.fillStyle = 1;
    s.drawWidth = 1;
    s.drawStyle = 0;
    struct GridLine {
        double y;
        const char* label;
    };
    // Each y is the reduced variate -ln(-ln p) of its label: p = .5 gives 0.37.
    const GridLine grid[7] = {{-1.93, ".001"}, {-0.83, ".1"}, {0.37, ".5"}, {2.25, ".9"},
                              {3.2, ".96"},    {4.6, ".99"},  {6.9, ".999"}};
    for (const GridLine& g : grid) {
        const double x = LmaxPlotX(PlotPosition(g.y));
        s.drawLine(static_cast<float>(x), 230, static_cast<float>(x), 15, kColorBlack);
        s.drawLine(static_cast<float>(x), 230, static_cast<float>(x), 225, kColorBlack);
        const QString label = QString::fromLatin1(g.label);
        PrintAt(s, label, x - 6 * (350.0 / 540.0) * label.size(), 235);
    }
    PrintAt(s, QStringLiteral("Cumulative probability"), 180, 255);
    const int top = LmaxAxisTop(fit);
    for (const int j : LmaxAxisLabels(top)) {
        const float y = static_cast<float>(LmaxPlotY(fit.unit.fromUnits(j), top, fit.unit));
        s.drawLine(60, y, 430, y, kGridLine);
        s.drawLine(60, y, 85, y, kGridStub);
        // Lengths below one unit ("0.06") run further left, clear of the axis.
        const QString label = WholeUnitText(j, fit.unit);
        const double x = fit.unit.power == 0 ? 38 : 38 - 4.0 * static_cast<double>(label.size() - 2);
        PrintAt(s, label, x, j == 0 ? y - 8 : y - 6);
    }
    PrintRotatedText(s, QStringLiteral("Extreme lengths (%1)").arg(unit), 900, 8, 10, 180);
    // Bounded by both vectors, so a length without a position is not drawn.
    for (std::size_t i = 0; i < fit.extremes.size() && i < fit.samplePosition.size(); ++i) {
        const float x = static_cast<float>(LmaxPlotX(fit.samplePosition[i]));
        const float y = static_cast<float>(LmaxPlotY(fit.extremes[i], top, fit.unit));
        s.drawCircle(x, y, 1, kColorYellow);
        s.drawCircle(x, y, 2, kColorRed);
        s.drawCircle(x, y, 3, kBlue);
    }
    // Without a usable fit the grid and the samples stay on show.
    if (fit.status != LmaxFit::Status::Ok || fit.curve.empty())
        return;
    // The upper limit stops at 28, the height of the axis top, while the other two curves may run
    // on to 15, where the vertical lines end.
    Curve(s, fit, top, [](const LmaxCurvePoint& p) { return p.upper; }, 28, kColorRed);
    Curve(s, fit, top, [](const LmaxCurvePoint& p) { return p.lower; }, 15, kColorRed);
    Curve(s, fit, top, [](const LmaxCurvePoint& p) { return double(p.predicted); }, 15, kColorBlack);
    // An Ok fit must bring at least one sample position, since back() needs a vector that is not
    // empty.
    const float x0 = static_cast<float>(LmaxPlotX(fit.samplePosition.back()));
    s.drawStyle = 2; // dotted
    for (const float v : {fit.lowerRange, fit.upperRange}) {
        const float y = static_cast<float>(LmaxPlotY(v, top, fit.unit));
        s.drawLine(60, y, x0, y, kBlue);
    }
    s.drawLine(x0, 230, x0, 15, kBlue);
    s.drawStyle = 0;
}
