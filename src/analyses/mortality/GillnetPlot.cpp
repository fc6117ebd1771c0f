#include "analyses/mortality/GillnetPlot.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "datafiles/LengthClasses.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"
#include "numerics/ScalarHelpers.h"

#include <algorithm>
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

// The lengths labelled under the regression plot and their labels: a class
// below the first point, the length halfway and a class above the last (for
// the log-normal model their logarithms, with one decimal).
std::vector<std::pair<double, QString>> GillnetRegressionLengthLabels(const GillnetFit& fit,
                                                                      const GillnetRegressionLayout& l, double sml,
                                                                      double ci, const QString& unit)
{
    std::vector<std::pair<double, QString>> labels;
    if (fit.model != GillnetModel::Normal) {
        for (int k = 0; k <= 2; ++k) {
            const double t = l.xmin + k * (l.xmax - l.xmin) / 2;
            labels.emplace_back(t, FormatNumber(t, QStringLiteral("0.0")));
        }
        return labels;
    }
    // The midlengths as the file writes them, its first plus whole classes
    // (250.137, not the 250.13701 of a 32-bit sum), with the decimals that
    // tell its classes apart, at least one; the length halfway, a midlength
    // or a class limit, with one more where it is a limit that needs it
    // (54.075 for classes of 0.25).
    const double first = LengthAsWritten(sml), width = LengthAsWritten(ci);
    int decimals = MidlengthDecimals(ci, sml, UnitNamed(unit), 1);
    const auto midlength = [&](double x) {
        return RoundToDecimals(first + std::nearbyint((x - first) / width) * width, decimals);
    };
    const double lowest = midlength(l.xmin), highest = midlength(l.xmax);
    const double halfway = (lowest + highest) / 2;
    if (std::fabs(RoundToDecimals(halfway, decimals) - halfway) > 1e-9 * std::max(1.0, std::fabs(halfway)))
        ++decimals;
    for (const double t : {lowest, halfway, highest})
        labels.emplace_back(t, FormatDecimals(t, decimals));
    return labels;
}
} // namespace

void DrawGillnetRegression(DrawingSurface& s, const GillnetFit& fit, double sml, double ci, const QString& unit)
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
    for (const auto& [t, label] : GillnetRegressionLengthLabels(fit, l, sml, ci, unit)) {
        const float X = static_cast<float>(30 + (t - l.xmin) * l.XS);
        s.drawLine(X, 85, X, 83, kColorBlack);
        PrintTickLabelBelow(s, label, 8, X, 85);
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
