#include "analyses/mortality/GillnetPlot.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "graphics/AxisTicks.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const GraphColor kRed = 255;
const GraphColor kGreen = 0x00FF00;
const GraphColor kBlue = 0xFF0000;
const GraphColor kDarkTick = 15;

void White(DrawingSurface& s)
{
    s.setScale(0, 0, 100, 100);
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.fillStyle = 1;
    s.drawBox(0, 0, 100, 100, kColorWhite, true);
}
} // namespace

void DrawGillnetRegression(DrawingSurface& s, const GillnetFit& fit, double ci, const QString& unit)
{
    White(s);
    s.drawLine(30, 85, 95, 85, kColorBlack);
    s.drawLine(20, 85, 20, 5, kColorBlack);
    PrintRotatedText(s, QStringLiteral("ln of catch ratios"), 900, 8, 2, 70);
    PrintRotatedText(s,
                     fit.model == GillnetModel::Normal ? QStringLiteral("Midlength (%1)").arg(unit)
                                                       : QStringLiteral("ln(Midlength (%1))").arg(unit),
                     0, 8, 40, 92);
    const GillnetRegressionLayout l = LayoutGillnetRegression(fit, ci);
    if (fit.N < 1)
        return;
    s.fillStyle = 0;
    s.fillColor = kColorYellow;
    for (int k = 1; k <= fit.N; ++k)
        s.drawCircle(static_cast<float>(30 + (fit.regressor(k) - l.xmin) * l.XS),
                     static_cast<float>(85 - (fit.y(k) - l.ymin) * l.YS), 1.1f, kColorBlack);
    s.fillStyle = 1;
    // Both axes ticked at round values within their ranges (a class beyond
    // the points, whole ratios), each label the value of its tick: the
    // ranges' halves and thirds (13.75 cm, 1.333) have no such labels.
    // Lengths count in the unit of the file's LengthScale with one decimal
    // of it, their logarithms and the ratios with one decimal, more where
    // the step needs them.
    const RoundTicks x =
        fit.model == GillnetModel::Normal
            ? RoundTicksIn(LengthScaleOf(ci, l.xmax, UnitNamed(unit)).unit, l.xmin, l.xmax, kMostTickIntervals, 1)
            : RoundTicksWithin(l.xmin, l.xmax, kMostTickIntervals, 1);
    const std::vector<TickLabel> below =
        RoundTickLabels(x, [&l](double t) { return static_cast<float>(30 + (t - l.xmin) * l.XS); });
    for (const TickLabel& t : below)
        s.drawLine(t.at, 85, t.at, 83, kColorBlack);
    PrintTickLabelRowBelow(s, below, x.step, 8, 85);
    const RoundTicks y = RoundTicksWithin(l.ymin, l.ymax, kMostTickIntervals, 1);
    const std::vector<TickLabel> left =
        RoundTickLabels(y, [&l](double t) { return static_cast<float>(85 - (t - l.ymin) * l.YS); });
    for (const TickLabel& t : left)
        s.drawLine(20, t.at, 23, t.at, kDarkTick);
    PrintTickLabelRowLeft(s, left, y.step, 8, 20);
    s.drawLine(l.x1, l.y1, l.x2, l.y2, kRed);
}

void DrawGillnetSelection(DrawingSurface& s, const GillnetFit& fit, const Array1<double>& A, const Array1<double>& B,
                          double sml, double ci, const QString& unit)
{
    White(s);
    s.drawLine(11, 85, 11, 8, kColorBlack);
    s.drawLine(25, 85, 25, 8, kColorBlack);
    const int n = A.hi();
    double largest = 0;
    for (int i = 1; i <= n; ++i)
        largest = std::max({largest, A(i), B(i)});
    const GillnetCatchScale c = MakeGillnetCatchScale(largest);
    PrintRotatedText(s, c.title, 900, 8, 1, 65);
    PrintRotatedText(s, QStringLiteral("Length (%1)").arg(unit), 0, 8, 50, 92);
    if (n < 1)
        return;
    const double XS = 65.0 / n, YS = 77 / c.Cmax, scale = std::pow(10.0, c.p);
    struct Pass {
        const Array1<double>* sample;
        int fill;
        GraphColor fillColor, outline;
    };
    const Pass passes[] = {{&A, 5, kBlue, kColorYellow}, {&A, 1, kColorWhite, kColorBlack},
                           {&B, 4, kGreen, kGreen},      {&B, 1, kColorWhite, kColorBlack}};
    for (const Pass& p : passes) {
        s.fillStyle = p.fill;
        s.fillColor = p.fillColor;
        for (int i = 1; i <= n; ++i)
            s.drawBox(static_cast<float>(30 + (i - 0.5) * XS), 85,
                      static_cast<float>(30 + (i + 0.5) * XS),
                      static_cast<float>(85 - ((*p.sample)(i) / scale) * YS), p.outline);
    }
    s.fillStyle = 1;
    s.drawLine(30, 85, 95, 85, kColorBlack);
    for (int i = 1; i <= n; ++i)
        s.drawLine(static_cast<float>(30 + i * XS), 85, static_cast<float>(30 + i * XS), 83, kColorBlack);
    // Two decimals, or as many as tell the classes apart (a file in metres).
    const QString midlength = ClassLabelPattern(sml, ci, UnitNamed(unit), 2);
    // Every step-th class labelled, as many labels shown as fit.
    const int step = GillnetLabelStep(n);
    PrintTickLabelRowBelow(
        s,
        CountedTickLabels(
            1, n, step, [&](int i) { return sml + (i - 1) * ci; },
            [XS](int i) { return static_cast<float>(30 + i * XS); }, midlength),
        step * ci, 8, 85);
    // Catches in units of 10^p at round values up to the axis's top, with
    // one decimal (thirds of a top of 1.75 would be 0.5833, not 0.6).
    const RoundTicks catches = RoundTicksWithin(0, c.Cmax, kMostTickIntervals, 1);
    const std::vector<TickLabel> catchLabels =
        RoundTickLabels(catches, [YS](double t) { return static_cast<float>(85 - t * YS); });
    for (const TickLabel& t : catchLabels)
        s.drawLine(11, t.at, 13, t.at, kColorBlack);
    PrintTickLabelRowLeft(s, catchLabels, catches.step, 8, 11);
    PrintRotatedText(s, QStringLiteral("Probability of Capture"), 900, 8, 14, 65);
    // Quarters, with the two decimals that write them (0.25, not 0.3).
    for (int k = 0; k <= 4; ++k) {
        const double t = 0.25 * k;
        const double Y = 85 - 77 * t;
        s.drawLine(25, static_cast<float>(Y), 28, static_cast<float>(Y), kColorBlack);
        PrintTickLabelLeft(s, FormatNumber(t, QStringLiteral("0.00")), 8, 25, static_cast<float>(Y));
    }
    for (const bool bigger : {false, true}) {
        float px = 0, py = 0;
        for (int k = 0; 1 + k * 0.1 <= n + 1e-9; ++k) {
            const double t = 1 + k * 0.1;
            const double P = fit.probability(sml + (t - 1) * ci, bigger);
            const float X = static_cast<float>(30 + t * XS), Y = static_cast<float>(85 - 77 * P);
            if (k > 0)
                s.drawLine(px, py, X, Y, bigger ? kRed : kColorBlack);
            px = X;
            py = Y;
        }
    }
}
