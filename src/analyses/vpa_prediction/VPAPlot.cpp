/*
 * Draws the bar graph of a virtual population analysis, with the fishing mortality line over it,
 * and its legend. The age and length versions share one drawing routine and differ in their texts,
 * group labels, number of bars and treatment of the last bar. That routine takes its axis tops
 * from VPAGraphScale, then paints axes, bars, line and group ticks in that order, since later
 * shapes cover earlier ones. Everything is placed on a 0 to 100 scale with y growing downwards,
 * and the scale used is returned to the caller.
 */
#include "analyses/vpa_prediction/VPAPlot.h"

#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "graphics/DrawingSurface.h"
#include "graphics/GraphDrawing.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace {
// Colour values hold blue in the high byte and red in the low one, so 0x00FFFF is yellow and
// 0x0000FF red.
constexpr GraphColor kGreen = 0x00FF00;   // survivors
constexpr GraphColor kMagenta = 0xFF00FF; // natural losses
constexpr GraphColor kYellow = 0x00FFFF;  // catches
constexpr GraphColor kRed = 0x0000FF;     // F line

void text(DrawingSurface& s, const QString& t, double x, double y, bool rotated = false)
{
    PrintRotatedText(s, t, rotated ? 900 : 0, 8, x, static_cast<std::int32_t>(std::nearbyint(y)));
}

// Black upward-diagonal hatching over a box.
void hatch(DrawingSurface& s, float x1, float y1, float x2, float y2)
{
    // The corners may come in either order; the bars pass the axis as y1 and their upper edge as
    // y2.
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    const float w = right - left, h = bottom - top;
    constexpr float kSpacing = 1.5f;
    // Each line joins the points whose distance from the left edge plus height above the bottom
    // equals t, clipped to the box. In a box 4 wide and 3 high, t = 4.5 runs from u0 = 1.5 at
    // height 3 to u1 = 4 at height 0.5.
    for (float t = kSpacing; t < w + h; t += kSpacing) {
        const float u0 = std::max(0.0f, t - h), u1 = std::min(w, t);
        // A box without width or height leaves no span to draw, so it gets no hatching.
        if (u1 <= u0)
            continue;
        s.drawLine(left + u0, bottom - (t - u0), left + u1, bottom - (t - u1), kColorBlack);
    }
}

void hatchedBox(DrawingSurface& s, float x1, float y1, float x2, float y2, GraphColor fill)
{
    // Fill first, then hatching, then outline: the fill would hide anything drawn before it.
    s.drawBox(x1, y1, x2, y2, fill, true);
    hatch(s, x1, y1, x2, y2);
    s.drawBox(x1, y1, x2, y2, kColorBlack);
}

void solidBox(DrawingSurface& s, float x1, float y1, float x2, float y2, GraphColor fill)
{
    s.drawBox(x1, y1, x2, y2, fill, true);
    s.drawBox(x1, y1, x2, y2, kColorBlack);
}

// The labels of the ticks 0, top/5, ..., top of an axis whose top is a whole
// number: multiples of 0.2, each written as it is with one decimal.
std::vector<TickLabel> FifthsLabels(int top, const std::function<float(double)>& placeOf)
{
    std::vector<TickLabel> labels;
    for (int j = 0; j <= 5; ++j) {
        const double v = j * top / 5.0;
        labels.push_back({v, placeOf(v), FormatNumber(v, QStringLiteral("0.0"))});
    }
    return labels;
}
} // namespace

VPAGraphTexts AgeGraphTexts()
{
    return {QStringLiteral("Age groups"), QStringLiteral("Population (10^"), QStringLiteral("- natural losses"),
            QStringLiteral("- fishing mortality"), 100, true, 12};
}

VPAGraphTexts LengthGraphTexts()
{
    return {QStringLiteral("Length groups"), QStringLiteral("Population (10^"), QStringLiteral("- nat. losses"),
            QStringLiteral("- f. mortality"), 10, false, 11};
}

QString VPAPopulationTitle(const VPAGraphTexts& texts, int exponent)
{
    // The exponent is put into the suffix alone, before it is joined to the title. Exponent 3
    // reads "(10^ 3)" with the blank and "(10^3)" without.
    return texts.populationTitle + (texts.blankBeforeExponent ? QStringLiteral(" %1)") : QStringLiteral("%1)"))
                                       .arg(exponent);
}

namespace {
// bars: groups 1 .. bars get bars; labels(j) is the x label of group j,
// shown with labelPattern.
VPAAgeGraphScale drawGraph(DrawingSurface& s, const std::vector<float>& N, const std::vector<float>& F,
                           const std::vector<float>& catches, const VPAGraphTexts& texts, int bars,
                           const std::function<double(int)>& labels, const QString& labelPattern,
                           bool terminalLossToAxis)
{
    const int n = static_cast<int>(N.size());
    s.setScale(0, 0, 100, 100);
    s.clear();
    s.drawBox(0, 0, 100, 100, kColorWhite, true);
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.fillStyle = 1;
    s.drawLine(20, 85, 95, 85, kColorBlack);
    s.drawLine(9, 85, 9, 8, kColorBlack);
    s.drawLine(20, 85, 20, 8, kColorBlack);
    // Only the groups that get bars set the axis tops. The iterator ranges require bars to be no
    // larger than the size of N or of F.
    VPAAgeGraphScale scale = VPAGraphScale(std::vector<float>(N.begin(), N.begin() + bars),
                                           std::vector<float>(F.begin(), F.begin() + bars), texts.divisorLimit);
    // VPAGraphScale chose its step from the barred groups alone; the x axis shows all n, so the
    // step is taken again.
    scale.labelStep = VPAAgeLabelStep(n);
    // Without groups or bars the axes stay bare; leaving here also avoids dividing by n = 0 and
    // using tops computed from empty ranges.
    if (n == 0 || bars < 1)
        return scale;
    // The x axis runs from 20 to 95, hence 75. Ten groups stand 7.5 apart, the first centred at
    // 27.5 and the last at 95.
    const double sx = 75.0 / n;

    // Both axes of values are ticked at the fifths of their whole tops,
    // which one decimal writes as they are (0.4, 1.2, 20.2), each tick and
    // bar at the height of its value.
    const double sF = 77.0 / scale.fTop;
    const auto yOfF = [&](double v) { return static_cast<float>(85 - sF * v); };
    text(s, QStringLiteral("Fishing Mortality (F; /yr)"), 1, 65, true);
    const std::vector<TickLabel> fLabels = FifthsLabels(scale.fTop, yOfF);
    for (const TickLabel& t : fLabels)
        s.drawLine(9, t.at, 10, t.at, kColorBlack);
    PrintTickLabelRowLeft(s, fLabels, scale.fTop / 5.0, 8, 9);

    const double sN = 77.0 / scale.nTop;
    const double unit = std::pow(10.0, scale.exponent);
    // Takes populations in numbers and divides by the unit: 25000 with exponent 3 and nTop 26
    // lands at 85 - 77 / 26 * 25, about 11.
    const auto yOf = [&](double v) { return static_cast<float>(85 - sN * v / unit); };
    text(s, VPAPopulationTitle(texts, scale.exponent), texts.populationTitleX, 65, true);
    // Tick values are already in units of 10^exponent, so unlike yOf this placement must not
    // divide by unit.
    const std::vector<TickLabel> nLabels =
        FifthsLabels(scale.nTop, [&](double v) { return static_cast<float>(85 - sN * v); });
    for (const TickLabel& t : nLabels)
        s.drawLine(20, t.at, 21, t.at, kColorBlack);
    PrintTickLabelRowLeft(s, nLabels, scale.nTop / 5.0, 8, 20);

    const float h = static_cast<float>(sx / 2);
    for (int i = 1; i <= bars; ++i) {
        const float x = static_cast<float>(20 + sx * i);
        const float yN = yOf(N[i - 1]);
        // The bar is built by overpainting: green from the axis to N, magenta from the next
        // group's N up to N, then yellow over the top C. With N = 100, next N = 50 and C = 30,
        // green shows from 0 to 50, magenta from 50 to 70 (natural losses of 20) and yellow from
        // 70 to 100.
        hatchedBox(s, x - h, 85, x + h, yN, kGreen);
        if (i < bars)
            solidBox(s, x - h, yOf(N[i]), x + h, yN, kMagenta);
        else if (terminalLossToAxis)
            solidBox(s, x - h, 85, x + h, yN, kMagenta);
        // A group without a catch entry counts as 0, which leaves the yellow box flat on the bar's
        // upper edge.
        const double c = i - 1 < static_cast<int>(catches.size()) ? catches[i - 1] : 0.0;
        solidBox(s, x - h, yOf(N[i - 1] - c), x + h, yN, kYellow);
    }

    s.drawWidth = 2;
    // The line joins the bar centres through all n groups, also those beyond the last bar.
    for (int i = 1; i < n; ++i)
        s.drawLine(static_cast<float>(20 + sx * i), yOfF(F[i - 1]), static_cast<float>(20 + sx * (i + 1)), yOfF(F[i]),
                   kRed);
    s.drawWidth = 1;

    text(s, texts.xTitle, 50, 92);
    // Every labelStep-th group ticked and labelled, as many labels shown as
    // fit; the labels' values stand labelStep groups apart.
    const std::vector<TickLabel> groups = CountedTickLabels(
        1, n, scale.labelStep, labels, [sx](int j) { return static_cast<float>(20 + sx * j); }, labelPattern);
    for (const TickLabel& t : groups)
        s.drawLine(t.at, 85, t.at, 83, kColorBlack);
    // Converts the step from groups to label values: 5 groups of 2 length units stand 10 apart. A
    // single group has no second label to subtract, so 1 is used.
    const double perGroup = n > 1 ? labels(2) - labels(1) : 1.0;
    PrintTickLabelRowBelow(s, groups, scale.labelStep * perGroup, 8, 85);
    return scale;
}
} // namespace

VPAAgeGraphScale DrawVPAGraph(DrawingSurface& s, const std::vector<float>& N, const std::vector<float>& F,
                              const std::vector<float>& catches, const VPAGraphTexts& texts)
{
    // Every group gets a bar and is labelled by its number, counted from 1.
    return drawGraph(s, N, F, catches, texts, static_cast<int>(N.size()), [](int j) { return double(j); },
                     QStringLiteral("0.0"), false);
}

VPAAgeGraphScale DrawLengthCohortGraph(DrawingSurface& s, const std::vector<float>& N, const std::vector<float>& F,
                                       const std::vector<float>& catches, const std::vector<double>& midLengths,
                                       double classInterval, UnitOfLength unit, int terminalClass)
{
    const QString pattern = ClassLabelPattern(midLengths.empty() ? 0.0 : midLengths.front(), classInterval, unit, 1);
    // Bars stop at terminalClass while the F line and labels go on to the last group, so
    // midLengths needs an entry for each group of N.
    return drawGraph(s, N, F, catches, LengthGraphTexts(), terminalClass,
                     [&midLengths](int j) { return midLengths[static_cast<std::size_t>(j - 1)]; }, pattern, true);
}

void DrawVPALegend(DrawingSurface& s, float x, float y, const VPAGraphTexts& texts)
{
    s.drawWidth = 1;
    s.drawBox(x, y, x + 22, y + 24, kColorBlack);
    // The samples use the graph's own box helpers and colours, so a change there shows in both;
    // rows are 6 units apart.
    hatchedBox(s, x + 1, y + 2, x + 3, y + 6, kGreen);
    text(s, QStringLiteral("- survivors"), x + 4, y + 1);
    solidBox(s, x + 1, y + 8, x + 3, y + 12, kMagenta);
    text(s, texts.naturalLosses, x + 4, y + 7);
    solidBox(s, x + 1, y + 14, x + 3, y + 18, kYellow);
    text(s, QStringLiteral("- catches"), x + 4, y + 13);
    s.drawWidth = 2;
    s.drawLine(x + 1, y + 21, x + 3, y + 21, kRed);
    s.drawWidth = 1;
    text(s, texts.fishingMortality, x + 4, y + 18);
}
