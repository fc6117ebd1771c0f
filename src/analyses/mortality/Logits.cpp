/*
 * Builds the logit plot from a selection record, fits a line to chosen points and writes the
 * resulting ogive back into the record. MakeLogitPlot comes first and sets the class range u .. s
 * - 1, the usable marks and the scales that the other plot functions rely on. A choice of points,
 * one mark per class, then goes to FitLogits, and its a and b serve both LogitLineEnds and
 * ApplyLogitFit. The record is changed at both ends of this path: its probabilities by
 * MakeLogitPlot, its fitted values by ApplyLogitFit.
 */
#include "analyses/mortality/Logits.h"

#include "numerics/Regression.h"

#include <algorithm>
#include <cmath>

int LogitPlot::X(int i) const
{
    // Class u lands on the y axis at 20. Positions are rounded down to whole plot units.
    return static_cast<int>(std::floor((lengths(i) - lengths(u)) * LogitXScale)) + 20;
}

int LogitPlot::Y(int i) const
{
    return 85 - static_cast<int>(std::floor((logits(i) - PlotYMin) * LogitYScale));
}

LogitPlot MakeLogitPlot(SelectionHandOver& record)
{
    LogitPlot p;
    const int n = record.numClasses;
    p.numClasses = n;
    p.u = std::max(record.FirstUsableClass, 1);
    // Capped so that s - 1 is at most the last class, and the loops up to s stay inside the
    // arrays.
    p.s = std::min(record.FirstSelectedPoint, n + 1);
    p.lengths.resize(0, n, 0.0f);
    p.logits.resize(0, n, 0.0f);
    p.usable.resize(0, n, 0);
    p.clamped.resize(0, n, 0);
    for (int i = 0; i <= n; ++i)
        p.lengths(i) = static_cast<float>(record.midLength(i));
    // Row 2 is read and written below for every class up to n, so a smaller table is enlarged
    // first, its old cells kept and the new ones 0, which count as having no logit.
    if (record.PRBTable.rowHi() < 2 || record.PRBTable.colHi() < n) {
        Array2<float> grown(0, 2, 0, n + 2, 0.0f);
        for (int r = 0; r <= 2; ++r)
            for (int c = 0; c <= n + 2; ++c)
                if (record.PRBTable.contains(r, c))
                    grown(r, c) = record.PRBTable(r, c);
        record.PRBTable = grown;
    }
    for (int i = p.u; i <= n; ++i) {
        // A reference, so the replacement below changes the record itself, even when the plot is
        // refused afterwards. It covers the classes from s on as well.
        float& P = record.PRBTable(2, i);
        // At P = 1 the logit would divide by 0; 0.99999 gives ln 99999 = 11.5.
        if (P >= 1) {
            P = 0.99999f;
            p.clamped(i) = 1;
        }
        if (P > 0) {
            p.usable(i) = 1;
            p.logits(i) = static_cast<float>(std::log(static_cast<double>(P) / (1.0 - P)));
        }
    }
    int count = 0;
    float lo = 0, hi = 0;
    for (int i = p.u; i < p.s; ++i) {
        if (!p.usable(i)) {
            ++p.withoutLogit;
            continue;
        }
        lo = count == 0 ? p.logits(i) : std::min(lo, p.logits(i));
        hi = count == 0 ? p.logits(i) : std::max(hi, p.logits(i));
        ++count;
    }
    // Three classes and a positive interval also keep the first and last lengths apart, which the
    // x scale divides by.
    if (count < 3 || !(record.classInterval > 0)) {
        p.refusal = QStringLiteral("The logit plot needs at least 3 length classes with a probability of capture "
                                   "above 0 below the first fully selected class; this data has %1.")
                        .arg(count);
        return p;
    }
    // Logits from -2.3 to 1.7 give an axis from -3 to 2 and a scale of 70 / 5 = 14.
    p.PlotYMin = std::floor(lo);
    p.PlotYMax = std::floor(hi) + 1;
    // When every probability is well below 0.5 the axis still reaches logit 0, the level of L50.
    if (p.PlotYMax < 0)
        p.PlotYMax = 0;
    p.LogitYScale = 70 / (p.PlotYMax - p.PlotYMin);
    p.LogitXScale = 65 / (p.lengths(p.s - 1) - p.lengths(p.u));
    return p;
}

Array1<char> InitialLogitSelection(const LogitPlot& plot)
{
    Array1<char> chosen(0, plot.numClasses, 0);
    int measured = 0;
    for (int i = plot.u; i < plot.s; ++i) {
        chosen(i) = plot.usable(i) && !plot.clamped(i);
        measured += chosen(i) ? 1 : 0;
    }
    // Clamped points come back in here; an accepted plot has at least three usable classes, so the
    // fallback yields enough.
    if (measured < 3)
        for (int i = plot.u; i < plot.s; ++i)
            chosen(i) = plot.usable(i);
    return chosen;
}

std::vector<float> LogitYLabels(float yMin, float yMax)
{
    // From -3 to 2 the step is 1.25: -3, -1.75, -0.5, 0.75, 2. The minimum also keeps the loop
    // from standing still on a span below 1.
    float step = std::floor(yMax - yMin) / 4;
    if (step < 0.25f)
        step = 0.25f;
    std::vector<float> labels;
    for (float y = yMin; y <= yMax; y += step)
        labels.push_back(y);
    return labels;
}

int LogitXLabelStep(int u, int s)
{
    // Whole-number division: 12 classes give 3, so every third is labelled.
    return (s - u) / 5 + 1;
}

int CountChosen(const LogitPlot& plot, const Array1<char>& chosen)
{
    int n = 0;
    // The same test as in FitLogits, so the count equals the number of points a fit would use.
    for (int i = plot.u; i < plot.s; ++i)
        n += plot.usable(i) && chosen(i) ? 1 : 0;
    return n;
}

LogitFit FitLogits(const LogitPlot& plot, const Array1<char>& chosen)
{
    LogitFit fit;
    SingleArray x(1, std::max(plot.s - plot.u, 1)), y(1, std::max(plot.s - plot.u, 1));
    for (int i = plot.u; i < plot.s; ++i) {
        if (!plot.usable(i) || !chosen(i))
            continue;
        ++fit.n;
        x(fit.n) = plot.lengths(i);
        y(fit.n) = plot.logits(i);
    }
    // Without points a, b and r stay 0; such a slope must not reach the functions that divide by
    // b.
    if (fit.n < 1)
        return fit;
    SingleArray stats(1, 17, 0.0f);
    FitLinearRegression(x, y, 1, fit.n, stats);
    fit.a = stats(2);
    fit.b = stats(3);
    fit.r = stats(14);
    return fit;
}

LogitLine LogitLineEnds(const LogitPlot& p, float a, float b)
{
    LogitLine e;
    const int u = p.u, last = p.s - 1;
    // Starts where the line takes the first point's logit. If that lies left of the y axis, the
    // start moves to the axis, at the line's own height there.
    e.xs = static_cast<float>(std::floor(((p.logits(u) - a) / b - p.lengths(u)) * p.LogitXScale) + 20);
    e.ys = static_cast<float>(p.Y(u));
    if (e.xs < 20) {
        e.xs = 20;
        e.ys = static_cast<float>(85 - std::floor((a + b * p.lengths(u) - p.PlotYMin) * p.LogitYScale));
    }
    e.xe = static_cast<float>(p.X(last));
    e.ye = static_cast<float>(85 - std::floor((a + b * p.lengths(last) - p.PlotYMin) * p.LogitYScale));
    // Small y is high on the plot. A line rising too far ends where it takes the last point's
    // logit instead.
    if (e.ye <= 20) {
        e.ye = static_cast<float>(p.Y(last));
        e.xe = p.LogitXScale * ((p.logits(last) - a) / b - p.lengths(u)) + 20;
    }
    return e;
}

int LogitPointAt(const LogitPlot& p, float x, float y)
{
    // A refused plot has no scale. Since u is at least 1, a result of 0 cannot be mistaken for a
    // class.
    if (p.LogitXScale == 0)
        return 0;
    for (int i = p.u; i < p.s; ++i) {
        if (!p.usable(i))
            continue;
        const int sx = p.X(i), sy = p.Y(i);
        if (sx - 2 < x && x < sx + 2 && sy - 2 < y && y < sy + 2)
            return i;
    }
    return 0;
}

void ApplyLogitFit(SelectionHandOver& r, float a, float b)
{
    const int n = r.numClasses;
    r.FittedProbMid.resize(0, n + 2, 0.0f);
    r.FittedProbLower.resize(0, n + 2, 0.0f);
    const auto logistic = [](double z) { return static_cast<float>(1.0 / (1.0 + std::exp(-z))); };
    // Element 0 is one interval below class 1; the two elements beyond n stay 0.
    for (int i = 0; i <= n; ++i) {
        const double L = static_cast<float>(r.midLength(i));
        r.FittedProbMid(i) = logistic(a + b * L);
        r.FittedProbLower(i) = logistic(a + b * (L - r.classInterval / 2));
    }
    // With a = -10 and b = 0.5, L50 is 20, and ln 3 = 1.10 puts L25 at 17.8 and L75 at 22.2.
    r.L25 = static_cast<float>((std::log(0.25 / 0.75) - a) / b);
    r.L50 = static_cast<float>(-static_cast<double>(a) / b);
    r.L75 = static_cast<float>((std::log(0.75 / 0.25) - a) / b);
    r.fitted = true;
}
