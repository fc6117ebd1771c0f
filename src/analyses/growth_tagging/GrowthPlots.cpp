/*
 * Draws three growth graphs on picture areas from results worked out beforehand. Frame sets a 0 to
 * 100 user scale with the axes meeting at (20, 85), which the Gulland and Holt plot and the
 * relative-age plot share; the residual plot sets a larger scale of its own. Heights grow
 * downwards, so the Y lambdas subtract from a baseline. Pen width, line style and fill are state
 * of the picture area and last until they are put back. Rates, means and mid-days are read by
 * record number from 1, the plain vectors by index from 0.
 */
#include "analyses/growth_tagging/GrowthPlots.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/GraphGeometry.h"
#include "graphics/PictureArea.h"

#include <cmath>

namespace {
// The height is floored to a whole unit, so a text asked for at 31.7 is printed at 31, while x is
// passed on with its fraction.
void Text(PictureArea& pic, const QString& t, int angle, double x, double y)
{
    PrintRotatedText(pic, t, static_cast<std::int16_t>(angle), 8, x, static_cast<std::int32_t>(std::floor(y)));
}

// Has to run before anything else is drawn, because it sets the scale and clears the picture. Its
// callers repeat the numbers 20, 85 and 15 in their own mappings, so a change to the axes here
// must be made there too.
void Frame(PictureArea& pic)
{
    pic.setScale(0, 0, 100, 100);
    pic.clear();
    pic.drawBox(0, 0, 100, 100, kColorWhite, true);
    pic.drawWidth = 1;
    pic.drawStyle = 0;
    pic.drawLine(20, 85, 95, 85, kColorBlack);
    pic.drawLine(20, 85, 20, 15, kColorBlack);
}

void Circle(PictureArea& pic, float x, float y, float radius, GraphColor fill)
{
    pic.fillStyle = 0;
    pic.fillColor = fill;
    pic.drawCircle(x, y, radius, kColorBlack);
    // Put back so that shapes drawn later do not inherit the fill style of the circle; the fill
    // colour is left as set.
    pic.fillStyle = 1;
}
} // namespace

void DrawGullandPlot(PictureArea& pic, const GinData& data, const GullandResult& g, bool drawLine,
                     GullandPoints& points)
{
    Frame(pic);
    // xMin falls at 20 and xMax at 85, ten units short of the end of the axis; yMin falls at 85
    // and yMax at 15. With means from 0 to 50, xs is 1.3 and a mean of 30 stands at 59. Both
    // ranges must be wider than 0, which ComputeGullandHolt ensures by widening an empty one to 1.
    const float xs = 65 / (g.xMax - g.xMin), ys = 70 / (g.yMax - g.yMin);
    auto X = [&](double v) { return static_cast<float>((v - g.xMin) * xs + 20); };
    auto Y = [&](double v) { return static_cast<float>(85 - (v - g.yMin) * ys); };
    // Ticks at round values of either axis, each labelled with its value:
    // rates with three decimals and lengths with one, more for lengths below
    // one unit or where the step needs them.
    const DataUnit unit = GinLengthScale(data).unit;
    const RoundTicks rates = RoundTicksIn(unit, g.yMin, g.yMax, kMostTickIntervals, 3);
    const std::vector<TickLabel> rateLabels = RoundTickLabels(rates, Y);
    for (const TickLabel& t : rateLabels)
        pic.drawLine(20, t.at, 22, t.at, kColorBlack);
    PrintTickLabelRowLeft(pic, rateLabels, rates.step, 8, 20);
    const RoundTicks lengths = RoundTicksIn(unit, g.xMin, g.xMax, kMostTickIntervals, 1);
    const std::vector<TickLabel> lengthLabels = RoundTickLabels(lengths, X);
    for (const TickLabel& t : lengthLabels)
        pic.drawLine(t.at, 85, t.at, 83, kColorBlack);
    PrintTickLabelRowBelow(pic, lengthLabels, lengths.step, 8, 85);
    const int n = data.count();
    // One slot per record keeps the positions aligned with the record index. Records skipped below
    // stay at -1000, far outside the scale.
    std::vector<float> px(static_cast<std::size_t>(n), -1000.0f), py(static_cast<std::size_t>(n), -1000.0f);
    points.rates.assign(static_cast<std::size_t>(n), 0.0f);
    points.means.assign(static_cast<std::size_t>(n), 0.0f);
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        points.rates[k] = g.points.rates(i), points.means[k] = g.points.means(i);
        if (!g.points.usable[k])
            continue;
        const float x = X(g.points.means(i)), y = Y(g.points.rates(i));
        // Excluded records with an interval are still drawn and pickable, in black, so the graph
        // shows what the estimate leaves out.
        Circle(pic, x, y, 1.1f, data.records[k].included ? kColorYellow : kColorBlack);
        px[k] = x, py[k] = y;
    }
    points.picker = PointPicker(std::move(px), std::move(py));
    if (drawLine) {
        // The line starts at 0.5 length units, which may lie left of the axis
        // or above its top: only the part within the frame is drawn.
        float x1 = X(0.5), y1 = Y(g.a + g.b * 0.5), x2 = X(g.xMax), y2 = Y(g.a + g.b * g.xMax);
        if (ClipSegmentToBox(x1, y1, x2, y2, 20, 15, 95, 85))
            pic.drawLine(x1, y1, x2, y2, kColorBlack);
    }
    Text(pic, QStringLiteral("Growth rate (dL/dt)"), 900, 3, 65);
    Text(pic, QStringLiteral("Mean length (") + data.unit + QStringLiteral(")"), 0, 45, 92);
}

void DrawResidualPlot(PictureArea& pic, const GinData& data, const GullandResult& g)
{
    pic.setScale(358, 18, 711, 270);
    pic.clear();
    pic.drawBox(358, 18, 711, 270, kColorWhite, true);
    pic.drawWidth = 1;
    Text(pic, QStringLiteral("% Deviation"), 900, 365, 150);
    // Without a split there are no levels or winter point to show, so the picture keeps just its
    // box and title.
    if (!g.split.formed)
        return;
    double rmax = 0, rmin = 0;
    bool first = true;
    for (int i = 1; i <= data.count(); ++i) {
        const auto& r = data.records[static_cast<std::size_t>(i - 1)];
        // Residuals of records outside the estimate are stored as 0, so they must be skipped here
        // and not read as values.
        if (!r.included || !g.points.usable[static_cast<std::size_t>(i - 1)])
            continue;
        const double v = g.residuals[static_cast<std::size_t>(i - 1)];
        rmax = first ? v : std::max(rmax, v), rmin = first ? v : std::min(rmin, v), first = false;
    }
    if (rmax > std::fabs(rmin))
        rmin = -rmax;
    else
        rmax = -rmin;
    if (rmax == rmin) // every residual 0: a unit range
        rmax = 0.5, rmin = -0.5;
    // Every residual at the height of its value: the deviations labelled in
    // whole per cent at round values, each at its tick (the ends of the
    // range, 12.34 %, were labelled 12 and -13).
    const double ys = 150 / (rmax - rmin);
    // The baseline 195 stands for rmin and the height 45, 150 units above it, for rmax. With a
    // range of -0.3 to 0.3, ys is 250, so 0 stands at 120 and a residual of 0.1 at 95.
    auto Y = [&](double v) { return static_cast<float>(195 - ys * (v - rmin)); };
    const double xs = 296.0 / 365.0;
    // Spreads 365 days over 296 units in whole steps: day 182 falls at 554 and day 365 at 703, the
    // end of the baseline. The 0.05 keeps a product a hair below a whole number from being floored
    // one unit too low.
    auto X = [&](double d) { return static_cast<float>(407 + std::floor(xs * d + 0.05)); };
    const float yTop = Y(rmax), y0 = Y(0);
    const RoundTicks percents = RoundTicksWithin(100 * rmin, 100 * rmax, kMostTickIntervals, 0);
    const std::vector<TickLabel> labels = RoundTickLabels(percents, [&](double v) { return Y(v / 100); });
    for (const TickLabel& t : labels)
        pic.drawLine(407, t.at, 411, t.at, kColorBlack);
    PrintTickLabelRowLeft(pic, labels, percents.step, 8, 407);
    pic.drawLine(407, y0, 690, y0, kColorBlack);
    pic.drawLine(407, 195, 703, 195, kColorBlack);
    pic.drawLine(X(182), 195, X(182), 190, kColorBlack);
    pic.drawLine(X(91), yTop, X(91), 192, kColorBlack);
    pic.drawLine(X(91), 195, X(91), 190, kColorBlack);
    pic.drawLine(X(273), yTop, X(273), 192, kColorBlack);
    pic.drawLine(407, yTop, 407, 195, kColorBlack);
    // Shifts the year so that the split day lands on 182, the middle of the axis. A split day of
    // 100 gives -82, wrapped to 283; a record of day 100 is then at -183, wrapped below to 182.
    int origin = g.split.splitDay - 182;
    if (origin < 1)
        origin += 365;
    for (int i = 1; i <= data.count(); ++i) {
        const auto& r = data.records[static_cast<std::size_t>(i - 1)];
        if (!r.included || !g.points.usable[static_cast<std::size_t>(i - 1)])
            continue;
        int d = static_cast<int>(g.points.midDay(i)) - origin;
        if (d > 365)
            d -= 365;
        if (d < 1)
            d += 365;
        Circle(pic, X(d), Y(g.residuals[static_cast<std::size_t>(i - 1)]), 4, kColorYellow);
    }
    // Group A holds the days after the split, so its level runs to the right of the middle and
    // level B to the left, with the step between them drawn at the split.
    pic.drawLine(X(182), Y(g.split.A), X(182) + 152, Y(g.split.A), kColorRed);
    pic.drawLine(X(182), Y(g.split.B), X(182) - 152, Y(g.split.B), kColorRed);
    pic.drawLine(X(182), Y(g.split.B), X(182), Y(g.split.A), kColorRed);
    const QString winter = QString::fromLatin1(kMonthNames[g.split.winterMonth - 1]);
    const QString opposite = QString::fromLatin1(kMonthNames[g.split.oppositeMonth - 1]);
    // Uses the same sign test as SplitResiduals: a positive A puts the winter point 91 days before
    // the split, at 182 - 91 = 91, otherwise 91 days after it, at 273. The two tests must stay in
    // step.
    const float winterX = g.split.A > 0 ? X(91) : X(273);
    const float oppositeX = g.split.A > 0 ? X(273) : X(91);
    PrintTickLabelBelow(pic, winter, 8, winterX, 195);
    PrintTickLabelBelow(pic, QStringLiteral("(Winter Point)"), 8, winterX, 195, 1);
    PrintTickLabelBelow(pic, opposite, 8, oppositeX, 195);
}

RelativeAgeDrawing DrawRelativeAgePlot(PictureArea& pic, const GinData& data, float loo, float k,
                                       const std::function<double(double)>& curve)
{
    RelativeAgeDrawing out;
    Frame(pic);
    Text(pic, QStringLiteral("Length (") + data.unit + QStringLiteral(")"), 900, 5, 55);
    Text(pic, QStringLiteral("Relative age (year-to)"), 0, 40, 92);
    // Written as negated comparisons so that a NaN also ends here, before the logarithm and the
    // divisions that need positive values.
    if (!(k > 0) || !(loo > 0))
        return out;
    double A = -9999;
    std::vector<double> a1(data.records.size(), -1), a2(data.records.size(), -1);
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        const GinRecord& r = data.records[i];
        if (!HasInterval(r))
            continue;
        // The logarithm below needs L1 under Loo. The count takes in excluded records as well.
        if (r.length1 >= loo) {
            ++out.aboveLoo;
            continue;
        }
        // Solves L = Loo (1 - exp(-K a)) for the age a at tagging. With Loo 50, K 0.5 and L1 25
        // this is ln 2 / 0.5 = 1.386 years; a recapture 365 days later stands at 2.386. Records
        // passed over keep the age -1.
        a1[i] = -std::log(1 - r.length1 / loo) / k;
        a2[i] = a1[i] + DaysAtLiberty(r) / 365.0;
        A = std::max(A, a2[i]);
        out.drawnIncluded += r.included ? 1 : 0;
    }
    if (out.drawnIncluded == 0)
        return out;
    // An axis end of 0 would make the scale below divide by zero, hence the fallback of half a
    // year.
    const float amax = RelativeAgeAxisEnd(A) > 0 ? RelativeAgeAxisEnd(A) : 0.5f;
    const DataUnit unit = GinLengthScale(data).unit;
    const float ytop = LengthAxisTopIn(unit, loo, static_cast<float>(curve(amax)));
    const float xsc = 75 / amax, ysc = 70 / ytop;
    auto X = [&](double a) { return static_cast<float>(20 + a * xsc); };
    auto Y = [&](double l) { return static_cast<float>(85 - l * ysc); };
    // Ages at round values (the quarters of an axis to 2.5 years would be
    // 0.625 and 1.875, which one decimal cannot write).
    const RoundTicks ages = RoundTicksWithin(0, amax, kMostTickIntervals, 1);
    const std::vector<TickLabel> ageLabels = RoundTickLabels(ages, X);
    for (const TickLabel& t : ageLabels)
        pic.drawLine(t.at, 83, t.at, 85, kColorBlack);
    PrintTickLabelRowBelow(pic, ageLabels, ages.step, 8, 85);
    // The lengths at the quarters of a top of four whole units' multiple:
    // whole units, written with one decimal of them as they are. Every
    // length stands at the height of its value (ticks, Loo, the curve and
    // the records were set at heights rounded to whole units of the
    // picture, the tick of 21 where 21.2 belongs).
    std::vector<TickLabel> lengthLabels;
    for (int i = 0; i <= 4; ++i) {
        const double l = static_cast<double>(ytop) * i / 4;
        lengthLabels.push_back({l, Y(l), FormatDecimals(l, 1 + unit.extraDecimals())});
        pic.drawLine(20, Y(l), 22, Y(l), kColorBlack);
    }
    PrintTickLabelRowLeft(pic, lengthLabels, static_cast<double>(ytop) / 4, 8, 20);
    const float yL = Y(loo);
    pic.drawStyle = 2;
    pic.drawLine(20, yL, 95, yL, kColorBlack);
    pic.drawStyle = 0;
    Text(pic, QStringLiteral("Loo"), 0, 90, yL - 5);
    pic.drawWidth = 2;
    // The curve is drawn as short lines through 41 ages from 0 to amax. Starting at the corner of
    // the axes means a curve that is not 0 at age 0 begins with a vertical stroke.
    float prevX = 20, prevY = 85;
    for (int s = 0; s <= 40; ++s) {
        const float a = amax / 40 * static_cast<float>(s);
        const float y = Y(curve(a));
        pic.drawLine(prevX, prevY, X(a), y, kColorBlack);
        prevX = X(a), prevY = y;
    }
    pic.drawWidth = 1;
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        const GinRecord& r = data.records[i];
        if (!r.included || a1[i] < 0 || a2[i] < 0)
            continue;
        const float x1 = X(a1[i]), y1 = Y(r.length1), x2 = X(a2[i]), y2 = Y(r.length2);
        pic.drawLine(x1, y1, x2, y2, kColorRed);
        pic.drawLine(x1, y1 - 1, x1, y1 + 1, kColorRed);
        pic.drawLine(x2, y2 - 1, x2, y2 + 1, kColorRed);
    }
    out.drawn = true;
    return out;
}
