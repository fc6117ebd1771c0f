/*
 * Draws the K-scan graph in layers on a picture of 100 by 100 units: the frame with its axes, the
 * score curve, and the trend line. The frame must come first, since it sets the scale and clears
 * the picture, while the other two only add lines in those coordinates. Scores run upwards from y
 * = 70 to y = 5, and K runs along a logarithmic axis that a second axis repeats as phi' for the
 * given Loo.
 */
#include "analyses/growth_lf/ElefanKScanPlot.h"

#include "common/NumericInput.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"

#include <cmath>

namespace {
constexpr GraphColor kLightGrey = 0xE0E0E0;
constexpr GraphColor kCurveRed = 0x0000FF;
constexpr GraphColor kTrendBlue = 0xFF0000;
constexpr std::int16_t kTextPoints = 8;

void Text(DrawingSurface& picture, const QString& text, double x, double y, std::int16_t angle = 0)
{
    PrintRotatedText(picture, text, angle, kTextPoints, x, static_cast<std::int32_t>(std::nearbyint(y)));
}

float Nearest(double v)
{
    return static_cast<float>(std::nearbyint(v));
}
} // namespace

std::vector<KScanTickLabel> KScanTickLabels()
{
    std::vector<KScanTickLabel> labels;
    for (const double k : {0.1, 0.5, 1.0, 5.0, 10.0})
        labels.push_back({static_cast<float>(KScanPlotX(k)), FormatNumber(k, QStringLiteral("0.0"))});
    return labels;
}

// A tenfold K adds 1 to phi', hence 37.5 units to x; the two decades from 0.1 to 10 take 75 units,
// the frame's width from 20 to 95.
float KScanPhiPrimeX(double phiPrime, float loo, UnitOfLength unit)
{
    // phi' = log10 K + phi' at K = 1: the axis of phi' is the logarithmic
    // K axis shifted by a constant.
    return static_cast<float>(KScanPlotX(1.0) + 37.5 * (phiPrime - GrowthPerformanceIndex(1.0, loo, unit)));
}

// The limits are phi' at the ends of the K axis, so Loo shifts the range but leaves it 2 wide.
RoundTicks KScanPhiPrimeTicks(float loo, UnitOfLength unit)
{
    return RoundTicksWithin(GrowthPerformanceIndex(0.1, loo, unit), GrowthPerformanceIndex(10.0, loo, unit),
                            kMostTickIntervals, 2);
}

void DrawKScanFrame(DrawingSurface& picture, float loo, UnitOfLength unit)
{
    picture.setScale(0, 0, 100, 100);
    picture.clear();
    picture.drawBox(0, 0, 100, 100, kColorWhite, true);
    picture.drawWidth = 1;
    picture.drawLine(20, 85, 95, 85);

    Text(picture, QStringLiteral("Score function"), 5, 45, 900);
    Text(picture, QStringLiteral("Growth constant K (/year)"), 40, 76);
    Text(picture, QStringLiteral("Growth performance index (\u00f8')"), 37, 91);

    // K ticks 0.1, 0.2, ..., 0.9, 1, 2, ..., 10 from a single-precision
    // counter, each at the place of its K, as are the labelled ones.
    float kt = 0.0f;
    float step = 0.1f;
    while (kt < 10.0f) {
        kt = kt + step;
        const auto x = static_cast<float>(KScanPlotX(kt));
        picture.drawLine(x, 70, x, 68);
        picture.drawLine(x, 5, x, 68, kLightGrey);
        // Ten additions of 0.1f give slightly more than 1, so the floor is 1 here and the step
        // changes for good; a sum just below 1 would put a further tick near 1.1.
        if (static_cast<int>(std::floor(kt)) == 1)
            step = 1.0f;
    }
    for (const KScanTickLabel& label : KScanTickLabels())
        PrintTickLabelBelow(picture, label.text, kTextPoints, label.x, 70);
    // The phi' axis ticks its own round values.
    const RoundTicks phi = KScanPhiPrimeTicks(loo, unit);
    const std::vector<TickLabel> phiLabels =
        RoundTickLabels(phi, [&](double v) { return KScanPhiPrimeX(v, loo, unit); });
    for (const TickLabel& t : phiLabels)
        picture.drawLine(t.at, 85, t.at, 83);
    PrintTickLabelRowBelow(picture, phiLabels, phi.step, kTextPoints, 85);

    // Score ticks 0, 0.1, ..., 1, each at the height of its score.
    std::vector<TickLabel> scores;
    // Counting whole tenths makes the last score exactly 1, with no accumulated rounding.
    for (int tenths = 0; tenths <= 10; ++tenths) {
        const double r = tenths / 10.0;
        const auto y = static_cast<float>(KScanPlotY(r));
        picture.drawLine(20, y, 22, y);
        picture.drawLine(22, y, 95, y, kLightGrey);
        scores.push_back({r, y, FormatNumber(r, QStringLiteral("0.00"))});
    }
    PrintTickLabelRowLeft(picture, scores, 0.1, kTextPoints, 20);
}

void DrawKScanCurve(DrawingSurface& picture, const Array2<float>& table)
{
    DrawKScanCurve(picture, table, kKScanRows);
}

void DrawKScanCurve(DrawingSurface& picture, const Array2<float>& table, int rows)
{
    float px = 20, py = 70;
    picture.drawWidth = 1;
    for (int i = 1; i <= rows && i <= table.rowHi(); ++i) {
        const float x = Nearest(KScanPlotX(table(i, 2)));
        const float y = Nearest(KScanPlotY(table(i, 1)));
        // A point on the left edge draws nothing and only becomes the start of the next segment,
        // replacing the initial corner (20, 70).
        if (x > 20)
            picture.drawLine(px, py, x, y, kCurveRed);
        px = x;
        py = y;
    }
    // The border is drawn last so that the curve does not cover it.
    picture.drawBox(20, 5, 95, 70);
}

void DrawKScanTrend(DrawingSurface& picture, const KScanTrendResult& trend)
{
    DrawKScanTrend(picture, trend, KScanValues());
}

void DrawKScanTrend(DrawingSurface& picture, const KScanTrendResult& trend, const std::vector<float>& ks)
{
    float px = 20, py = 70;
    for (int i = 1; i <= kKScanTrendRows && i <= static_cast<int>(ks.size()); ++i) {
        const auto x = static_cast<float>(KScanPlotX(ks[static_cast<std::size_t>(i - 1)]));
        // A trend of 0.5 lies at 70 - 32.5 = 37.5; unlike the curve's points, these are not
        // rounded to whole units.
        const auto y = static_cast<float>(70.0 - 65.0 * trend.trend(i));
        if (KScanTrendSegmentDrawn(i, trend.width)) {
            picture.drawWidth = 2;
            if (x > 20)
                picture.drawLine(px, py, x, y, kTrendBlue);
        }
        // The point moves on even when its segment is left out, so that the line resumes after a
        // gap without bridging it.
        px = x;
        py = y;
    }
    picture.drawWidth = 1;
}
