#include "analyses/mortality/GillnetPlot.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"

#include <cmath>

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
    const double xStep = (l.xmax - l.xmin) / 2;
    // Midlengths a class beyond the points and the length halfway: with one
    // decimal, or as many as tell half classes apart (0.0115, 0.0135 and
    // 0.0155 m for classes of 0.001 m). Logarithms keep one decimal.
    const QString xPattern = fit.model == GillnetModel::Normal
                                 ? StepLabelPattern(l.xmin, ci / 2, ci, UnitNamed(unit), 1)
                                 : QStringLiteral("0.0");
    for (int k = 0; k <= 2; ++k) {
        const double t = l.xmin + k * xStep;
        const float X = static_cast<float>(30 + (t - l.xmin) * l.XS);
        s.drawLine(X, 85, X, 83, kColorBlack);
        PrintTickLabelBelow(s, FormatNumber(t, xPattern), 8, X, 85);
    }
    const double yStep = (l.ymax - l.ymin) / 3;
    for (int k = 0; k <= 3; ++k) {
        const double t = l.ymin + k * yStep;
        const double Y = 85 - (t - l.ymin) * l.YS;
        s.drawLine(20, static_cast<float>(Y), 23, static_cast<float>(Y), kDarkTick);
        PrintTickLabelLeft(s, FormatNumber(t, QStringLiteral("0.0")), 8, 20, static_cast<float>(Y));
    }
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
    for (int i = 1; i <= n; i += GillnetLabelStep(n))
        PrintTickLabelBelow(s, FormatNumber(sml + (i - 1) * ci, midlength), 8, static_cast<float>(30 + i * XS), 85);
    for (int k = 0; k <= 3; ++k) {
        const double t = c.Cmax * k / 3;
        const double Y = 85 - t * YS;
        s.drawLine(11, static_cast<float>(Y), 13, static_cast<float>(Y), kColorBlack);
        PrintTickLabelLeft(s, FormatNumber(t, QStringLiteral("0.0")), 8, 11, static_cast<float>(Y));
    }
    PrintRotatedText(s, QStringLiteral("Probability of Capture"), 900, 8, 14, 65);
    for (int k = 0; k <= 4; ++k) {
        const double t = 0.25 * k;
        const double Y = 85 - 77 * t;
        s.drawLine(25, static_cast<float>(Y), 28, static_cast<float>(Y), kColorBlack);
        PrintTickLabelLeft(s, FormatNumber(t, QStringLiteral("0.0")), 8, 25, static_cast<float>(Y));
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
