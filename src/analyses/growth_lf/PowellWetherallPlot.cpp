#include "analyses/growth_lf/PowellWetherallPlot.h"

#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"

#include <algorithm>
#include <cmath>

namespace {
// Both axes ticked at round values (PWScales::xTicks, yTicks), each label
// the value of its tick, as many shown as fit at the picture's size.
void Frame(DrawingSurface& s, const PWScales& p, const QString& title, const QString& xTitle)
{
    s.setScale(0, 0, 100, 100);
    s.clear();
    s.fillStyle = 1;
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.drawLine(20, 85, 95, 85, kColorBlack);
    s.drawLine(20, 85, 20, 15, kColorBlack);
    PrintRotatedText(s, title, 0, 10, 25, 3);
    PrintRotatedText(s, xTitle, 0, 8, 40, 92);
    const RoundTicks x = p.xTicks();
    const std::vector<TickLabel> below = RoundTickLabels(x, [&p](double v) { return p.X(v); });
    for (const TickLabel& t : below)
        s.drawLine(t.at, 85, t.at, 83, kColorBlack);
    PrintTickLabelRowBelow(s, below, x.step, 8, 85);
    const RoundTicks y = p.yTicks();
    const std::vector<TickLabel> left = RoundTickLabels(y, [&p](double v) { return p.Y(v); });
    for (const TickLabel& t : left)
        s.drawLine(20, t.at, 22, t.at, kColorBlack);
    PrintTickLabelRowLeft(s, left, y.step, 8, 20);
}

// A point: a filled square within a circle of radius 1.1, the square's half
// side `half`, both sized as every marker is (CircleRadiusPixels): they keep
// the pixels they have in a picture of an ordinary size however wide the
// picture is drawn, the square kept square in pixels whatever the picture's
// proportions.
void Point(DrawingSurface& s, float x, float y, float half, GraphColor fill)
{
    const QSize size = s.deviceSize();
    const double pixels = s.circleRadiusPixels(half); // the half side, in pixels across and down
    const auto halfX = static_cast<float>(pixels * std::fabs(s.scaleWidth()) / std::max(size.width(), 1));
    const auto halfY = static_cast<float>(pixels * std::fabs(s.scaleHeight()) / std::max(size.height(), 1));
    s.fillStyle = 1;
    s.drawBox(x - halfX, y - halfY, x + halfX, y + halfY, fill, true);
    s.drawCircle(x, y, 1.1f, s.foreColor);
}
} // namespace

void DrawPWPlot(DrawingSurface& s, const PWPoints& pts, const PWScales& p, const QString& unit)
{
    Frame(s, p, QStringLiteral("POWELL - WETHERALL PLOT"), QStringLiteral("Cut-off Length (L';%1)").arg(unit));
    PrintRotatedText(s, QStringLiteral("Mean L - L'"), 900, 8, 5, 55);
    for (int i = 1; i <= pts.P; ++i)
        Point(s, PWPointX(pts, p, i), PWPointY(pts, p, i), 0.7f, kColorYellow);
}

void DrawPseudoCatchCurve(DrawingSurface& s, const PWPoints& pts, const PWScales& p, const QString& unit)
{
    Frame(s, p, QStringLiteral("PSEUDO-CATCH CURVE"), QStringLiteral("Midlength (%1)").arg(unit));
    if (p.powerOfTen == 0)
        PrintRotatedText(s, QStringLiteral("  Frequency (N)"), 900, 8, 5, 45);
    else
        PrintRotatedText(s, QStringLiteral("Frequency (Nx10^%1)").arg(p.powerOfTen), 900, 8, 5, 60);
    for (int i = 1; i <= pts.P; ++i)
        Point(s, PseudoPointX(pts, p, i), PseudoPointY(pts, p, i), 0.8f, kColorYellow);
}

void DrawPWMarks(DrawingSurface& s, const PWPoints& pts, const PWScales& p, int first)
{
    for (int i = std::max(first, 1); i <= pts.P; ++i)
        Point(s, PWPointX(pts, p, i), PWPointY(pts, p, i), 0.7f, kPWMarkColor);
}

void DrawPseudoCatchMarks(DrawingSurface& s, const PWPoints& pts, const PWScales& p, int first)
{
    for (int i = std::max(first, 1); i <= pts.P; ++i)
        Point(s, PseudoPointX(pts, p, i), PseudoPointY(pts, p, i), 0.8f, kPWMarkColor);
}

void DrawPWLine(DrawingSurface& s, const PWPoints& pts, const PWScales& p, const PWFit& fit)
{
    if (!fit.drawLine())
        return;
    const PWSegment seg = ComputePWSegment(pts, p, fit);
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.drawLine(seg.x1, seg.y1, seg.x2, seg.y2, kColorBlack);
}
