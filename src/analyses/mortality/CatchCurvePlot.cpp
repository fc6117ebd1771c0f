/*
 * Draws the catch-curve and selection graphs as plain drawing calls in a 0 to 100 user scale, from
 * results computed elsewhere. DrawCatchCurveFrame and DrawProbabilityBase clear the surface, so
 * they come first and the points, marks, lines and fits go on top; DrawExtrapolation does all its
 * steps itself. The base and the fit of the probability graph each derive their scales from the
 * same hand-over, which keeps them aligned. The surface's pen and fill settings are shared state:
 * a function that fills shapes sets fillStyle back to 1, so later circles stay open.
 */
#include "analyses/mortality/CatchCurvePlot.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "graphics/AxisTicks.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"

#include <algorithm>
#include <cmath>

namespace {
QString Fixed(double v, const char* pattern)
{
    return FormatNumber(v, QString::fromLatin1(pattern));
}

void Axes(DrawingSurface& s)
{
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.drawLine(20, 85, 95, 85, kColorBlack);
    s.drawLine(20, 85, 20, 15, kColorBlack);
}

void Prepare(DrawingSurface& s)
{
    s.setScale(0, 0, 100, 100);
    s.clear();
    s.fillStyle = 1;
}
} // namespace

void DrawCatchCurveFrame(DrawingSurface& s, const CatchCurve& curve, const PlotScales& p, bool extrapolated,
                         const QString& label)
{
    Prepare(s);
    Axes(s);
    const QString title = QStringLiteral("Length-Converted Catch Curve");
    // The extrapolation graph carries a second line of text, so its title moves up from 3 to 1 to
    // leave room for the label at 6.
    if (extrapolated) {
        PrintRotatedText(s, title, 0, 10, 25, 1);
        PrintRotatedText(s, label, 0, 8, 15, 6);
    } else {
        PrintRotatedText(s, title, 0, 10, 25, 3);
    }
    PrintRotatedText(s, CurveYTitle(curve.seasonal), 900, 8, 5, 55);
    PrintRotatedText(s, CurveXTitle(curve.t0), 0, 8, 40, 92);
    const float yStep = CurveYTickStep(p.yMax);
    // Each tick is k times the step, not a running sum, so rounding errors do not add up. The
    // margin of 1e-4 keeps the top label when the product lands a hair above yMax. The step must
    // be above 0, or the loop would not end.
    for (int k = 0;; ++k) {
        const float v = p.yMin + k * yStep;
        if (v > p.yMax + 1e-4f)
            break;
        const float Y = p.Y(v);
        PrintTickLabelLeft(s, Fixed(v, "0.0"), 8, 20, Y);
        s.drawLine(20, Y, 22, Y, kColorBlack);
    }
    const float xStep = CurveXTickStep(p.xMax);
    for (int k = 0;; ++k) {
        const float v = k * xStep;
        if (v > p.xMax + 1e-4f)
            break;
        // xMin is left out here, so the ticks fit the points only while the x range starts at 0,
        // as ComputeCurveXRange sets it.
        const float X = 20 + p.xScale * v;
        PrintTickLabelBelow(s, Fixed(v, "0.0"), 8, X, 85);
        s.drawLine(X, 85, X, 83, kColorBlack);
    }
}

void DrawCatchCurvePoints(DrawingSurface& s, const CatchCurve& curve)
{
    s.fillStyle = 1;
    // A first usable class of 0 ends the loop at once: a curve without usable classes draws
    // nothing and element 0 is not read.
    for (int c = curve.FirstUsableClass; c >= 1 && c <= curve.LastUsableClass; ++c) {
        const float X = curve.scales.X(curve.CurveAge(c)), Y = curve.scales.Y(curve.CurveValue(c));
        s.drawBox(X - 0.7f, Y - 0.7f, X + 0.7f, Y + 0.7f, kColorYellow, true);
        s.drawCircle(X, Y, 1.1f, kColorBlack);
    }
}

void DrawChosenPoint(DrawingSurface& s, const CatchCurve& curve, int c)
{
    const float X = curve.scales.X(curve.CurveAge(c)), Y = curve.scales.Y(curve.CurveValue(c));
    // The filled disc goes down before the square; in the other order it would cover the square.
    // The class is not checked, so the caller must pass one that carries a point.
    s.fillStyle = 0;
    s.fillColor = kColorBlack;
    s.drawCircle(X, Y, 1.1f, kColorBlack);
    s.drawBox(X - 0.7f, Y - 0.7f, X + 0.7f, Y + 0.7f, kColorYellow, true);
    s.fillStyle = 1;
}

void DrawPickedPoint(DrawingSurface& s, const CatchCurve& curve, int c)
{
    const float X = curve.scales.X(curve.CurveAge(c)), Y = curve.scales.Y(curve.CurveValue(c));
    s.fillStyle = 1;
    s.drawBox(X - 0.7f, Y - 0.7f, X + 0.7f, Y + 0.7f, kColorBlack, true);
    s.drawCircle(X, Y, 1.1f, kColorBlack);
}

void DrawRegressionLine(DrawingSurface& s, const CatchCurve& curve, float a, float b, int first, int last)
{
    // The ends come back in the scales held by the curve, so these must be the scales of the frame
    // already on the surface.
    const LineEnds e = ComputeRegressionLineEnds(curve, a, b, first, last);
    s.drawWidth = 1;
    s.drawLine(e.x1, e.y1, e.x2, e.y2, kColorBlack);
}

void DrawExtrapolation(DrawingSurface& s, const CatchCurve& curve, const Extrapolation& x, float a, float Z,
                       int first, int last)
{
    // A copy takes the scales and regression values of the extrapolation, because the line ends
    // are computed from the curve's own members; the caller's curve keeps its normal scales.
    CatchCurve shown = curve;
    shown.scales = x.scales;
    shown.RegressionY = x.RegressionY;
    DrawCatchCurveFrame(s, shown, x.scales, true, x.label);
    for (int c = curve.FirstUsableClass; c >= 1 && c <= curve.LastUsableClass; ++c) {
        const float X = x.scales.X(curve.CurveAge(c)), Y = x.scales.Y(curve.CurveValue(c));
        // Classes outside the fitted range become yellow discs, those inside it black ones.
        if (c < first || c > last) {
            s.drawBox(X - 0.7f, Y - 0.7f, X + 0.7f, Y + 0.7f, kColorYellow, true);
            s.fillStyle = 0;
            s.fillColor = kColorYellow;
            s.drawCircle(X, Y, 1.1f, kColorBlack);
        } else {
            s.fillStyle = 0;
            s.fillColor = kColorBlack;
            s.drawCircle(X, Y, 1.1f, kColorBlack);
        }
        s.fillStyle = 1;
    }
    // Z is the slope with its sign changed, so it is turned back into a slope here.
    DrawRegressionLine(s, shown, a, -Z, first, last);
    // The expected values of the classes left of the fitted range are open circles, which relies
    // on the loop above having left fillStyle at 1.
    for (int c = std::max(curve.FirstUsableClass, 1); c < first; ++c)
        s.drawCircle(x.scales.X(curve.CurveAge(c)), x.scales.Y(x.lnExpected(c)), 1.0f, kColorBlack);
}

ProbabilityAxis MakeProbabilityAxis(float largest)
{
    ProbabilityAxis a;
    // Written as a negated test so that NaN, too, keeps the default axis of 0 to 1 by 0.25.
    if (!(largest > 1) || !std::isfinite(largest))
        return a;
    // About five steps of 1, 2 or 5 times a power of ten.
    const double rough = largest / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Ten times the power is the fallback when even 5 times falls short. A largest of 7 gives
    // rough 1.4 and power 1, so step 2 and top 8; a largest of 3.2 gives rough 0.64 and power 0.1,
    // where 0.5 is too small, so step 1 and top 4.
    double step = 10 * power;
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    a.step = static_cast<float>(step);
    a.top = static_cast<float>(std::ceil(largest / step) * step);
    return a;
}

void DrawProbabilityTicks(DrawingSurface& s, const ProbabilityAxis& a)
{
    const char* pattern = a.step < 0.5f ? "0.00" : a.step < 1 ? "0.0" : "0";
    // Rounded because the quotient of two floats may fall just below the whole number, and cutting
    // it off would lose the top tick.
    const int steps = static_cast<int>(std::lround(a.top / a.step));
    for (int k = 0; k <= steps; ++k) {
        const float p = static_cast<float>(k) * a.step, y = a.y(p);
        s.drawLine(20, y, 22, y, kColorBlack);
        PrintTickLabelLeft(s, Fixed(p, pattern), 8, 20, y);
    }
}

namespace {
// The probability of class k - 1 drawn at position k (1 where the record has none).
float ShownProbability(const SelectionHandOver& h, int k)
{
    // The graphs ask for classes up to one past the first selected point, which the array need not
    // hold.
    return h.CaptureProbabilities.contains(k - 1) ? h.CaptureProbabilities(k - 1) : 1.0f;
}
} // namespace

ProbabilityScales MakeProbabilityScales(const SelectionHandOver& h)
{
    ProbabilityScales p;
    // With 12 as the first selected point a class is 5 units wide, and the last position drawn,
    // 14, lies at x = 90.
    p.xScale = 65.0f / static_cast<float>(h.FirstSelectedPoint + 1);
    float largest = 0;
    // The same positions as the bars of DrawProbabilityBase; if one range changes the other must
    // follow, or a bar could rise above the axis.
    for (int i = std::max(h.FirstUsableClass, 1); i <= h.FirstSelectedPoint + 2; ++i)
        largest = std::max(largest, ShownProbability(h, i));
    p.axis = MakeProbabilityAxis(largest);
    return p;
}

void DrawProbabilityBase(DrawingSurface& s, const SelectionHandOver& h)
{
    Prepare(s);
    Axes(s);
    const ProbabilityScales scales = MakeProbabilityScales(h);
    const float xs = scales.xScale;
    PrintRotatedText(s, QStringLiteral("Probability of Capture"), 0, 10, 30, 3);
    PrintRotatedText(s, QStringLiteral("Probability"), 900, 8, 5, 55);
    PrintRotatedText(s, QStringLiteral("Length Classes (%1)").arg(h.header.Unit), 0, 8, 40, 92);
    DrawProbabilityTicks(s, scales.axis);
    const int u = std::max(h.FirstUsableClass, 1), sel = h.FirstSelectedPoint;
    // Two decimals, or as many as tell the classes apart (a file in metres).
    const QString midlength = ClassLabelPattern(h.smallestML, h.classInterval, UnitNamed(h.header.Unit), 2);
    // Every step-th class ticked and labelled, as many labels shown as fit.
    const int step = ProbabilityLabelStep(sel - u);
    const std::vector<TickLabel> lengths = CountedTickLabels(
        u, sel + 2, step, [&h](int k) { return h.midLength(k - 1); }, [xs](int k) { return 20 + k * xs; }, midlength);
    for (const TickLabel& t : lengths)
        s.drawLine(t.at, 85, t.at, 83, kColorBlack);
    PrintTickLabelRowBelow(s, lengths, step * static_cast<double>(h.classInterval), 8, 85);
    for (int i = u; i <= sel + 2; ++i) {
        const float x = 20 + i * xs, y = scales.axis.y(ShownProbability(h, i));
        // Classes below the first selected point are hatched bars. From that point on only a left
        // edge and a top running to x = 90, the centre of the last position, are drawn.
        if (i - 1 < sel) {
            s.fillStyle = 4; // upward diagonal hatching
            s.fillColor = kColorBlack;
            s.drawBox(x - xs / 2, 85, x + xs / 2, y, kColorBlack);
            s.fillStyle = 1;
        } else {
            s.drawLine(x - xs / 2, 85, x - xs / 2, y, kColorBlack);
            s.drawLine(x - xs / 2, y, 90, y, kColorBlack);
        }
    }
}

void DrawProbabilityFit(DrawingSurface& s, const SelectionHandOver& h)
{
    const ProbabilityScales scales = MakeProbabilityScales(h);
    DrawOgiveWithGuides(s, h, scales.xScale, scales.axis, h.FirstSelectedPoint + 2);
}

void DrawOgiveWithGuides(DrawingSurface& s, const SelectionHandOver& h, float xs, const ProbabilityAxis& axis,
                         int lastPoint)
{
    s.drawWidth = 1;
    s.drawStyle = 2;
    const std::pair<float, float> guides[] = {{0.25f, h.L25}, {0.5f, h.L50}, {0.75f, h.L75}};
    for (const auto& [p, L] : guides) {
        // The length becomes a fractional position: the quotient counts classes from the first
        // midlength, which sits at position 2. With a first midlength of 10 and an interval of 2,
        // a length of 15 gives 4.5, halfway between the classes of 14 and 16.
        const float x = static_cast<float>(20 + ((L - h.smallestML) / h.classInterval + 2) * xs);
        const float y = axis.y(p);
        s.drawLine(23, y, x, y, kColorBlack);
        s.drawLine(x, y, x, 85, kColorBlack);
    }
    s.drawStyle = 0;
    s.drawWidth = 2;
    const auto at = [&](int k) {
        const float v = h.FittedProbMid.contains(k - 1) ? h.FittedProbMid(k - 1) : 1.0f;
        return std::pair<float, float>(20 + k * xs + 0.5f, axis.y(v));
    };
    // Each pass joins a position to the one before it, so a lastPoint below 2 draws no curve.
    for (int i = 2; i <= lastPoint; ++i) {
        const auto [x1, y1] = at(i - 1);
        const auto [x2, y2] = at(i);
        s.drawLine(x1, y1, x2, y2, kColorRed);
    }
    s.drawWidth = 1;
}
