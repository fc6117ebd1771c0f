/*
 * Turns the pooled length frequencies into the points and axes of a cumulated catch curve, and the
 * slope of a line through some of them into total mortality. ComputeJonZalPoints comes first:
 * JonZalPointAt and FitJonZal work on the points and scales it returns. A refusal shows as a
 * filled error, with the scales left at 0. Where Loo falls short of the largest class, the growth
 * values are adjusted or the fitting classes counted beforehand, and the results go in as input.
 * Nothing is kept between calls.
 */
#include "analyses/mortality/JonesZalinge.h"

#include "datafiles/LengthClasses.h"
#include "numerics/CatchSamples.h"
#include "numerics/DataUnit.h"
#include "numerics/Regression.h"

#include <algorithm>
#include <cmath>

JonZalPoints ComputeJonZalPoints(const CatchCurveData& d, const JonZalInput& in)
{
    JonZalPoints p;
    if (!AnySampleChosen(in.chosen)) {
        p.error = QStringLiteral("No data was selected. Please select the samples to include in the analysis to "
                                 "continue.");
        p.errorTitle = QStringLiteral("Invalid Action");
        return p;
    }
    const int n = in.lastClass > 0 ? std::min(in.lastClass, d.header.NumClasses) : d.header.NumClasses;
    p.n = n;
    const Array2<double> prepared = PrepareCatchSamples(d.frequencies, in.rule, in.temporalWeighting, d.month, d.day);
    p.C = PoolChosenSamples(prepared, in.chosen);
    // At least one element even when n is 0, so the bounds stay valid.
    p.CC.resize(1, std::max(n, 1), 0.0f);
    p.x.resize(1, std::max(n, 1), 0.0f);
    p.y.resize(1, std::max(n, 1), 0.0f);
    p.hasPoint.resize(1, std::max(n, 1), 0);
    const double sml = d.header.SmallestML, ci = d.header.ClassInterval;
    float running = 0;
    // Classes above lastClass are left out of the sums too, not just of the plot, so the
    // cumulative catch of every class kept is smaller than with the whole file.
    for (int j = n; j >= 1; --j) {
        running += p.C(j);
        p.CC(j) = running;
    }
    // xMin starts at 0, so only a negative logarithm moves it. The maxima start far below so that
    // a set of purely negative values is still recognised when the axes are checked.
    float xMax = -9999, yMax = -9999, xMin = 0;
    for (int j = 1; j <= n; ++j) {
        // With SmallestML 10.5 and an interval of 1, class 3 starts at 10 + 2 = 12; Loo = 20 then
        // gives x = ln 8 = 2.08.
        const double lower = sml - ci / 2 + (j - 1) * ci;
        p.x(j) = static_cast<float>(std::log(static_cast<double>(in.Loo) - lower));
        if (p.CC(j) > 0) {
            p.hasPoint(j) = 1;
            p.y(j) = static_cast<float>(std::log(static_cast<double>(p.CC(j))));
            xMax = std::max(xMax, p.x(j));
            yMax = std::max(yMax, p.y(j));
            // A lower limit equal to Loo gives minus infinity, which would leave the x axis
            // without a finite start.
            if (std::isfinite(p.x(j)))
                xMin = std::min(xMin, p.x(j));
        }
    }
    // CC(1) is the sum over all classes taking part, so this one value tells whether there is any
    // catch.
    if (n < 1 || !(p.CC(1) > 0)) {
        p.error = QStringLiteral("The chosen samples hold no catch, so there are no points to plot.");
        p.errorTitle = QStringLiteral("Invalid Input...");
        return p;
    }
    // Classes of a quarter unit or wider: the axis starts at 0, and points
    // below 0 lie off it. A file taken as the same data in a smaller unit
    // (LengthScale: metres as millimetres) holds lengths below one unit, whose
    // logarithms the axis reaches down to.
    if (LengthScaleOf(ci, in.Loo, UnitNamed(d.header.Unit)).finer > 0)
        p.Xmin = std::floor(xMin);
    // Floor plus 1 lies strictly above the largest value: 3.4 and 3.0 both give 4.
    p.Xmax = std::floor(xMax) + 1;
    p.Ymax = std::floor(yMax) + 1;
    // Must precede the scales, which divide by these two spans.
    if (!(p.Xmax > p.Xmin) || !(p.Ymax > 0)) {
        p.error = QStringLiteral("The points lie below the axes (every ln(Loo - L) or every ln(cumulative catch) is "
                                 "below 0), so they cannot be plotted. Please check the input and the "
                                 "transformation.");
        p.errorTitle = QStringLiteral("Invalid Input...");
        return p;
    }
    p.Xscale = 75 / (p.Xmax - p.Xmin);
    p.Yscale = 70 / p.Ymax;
    return p;
}

JonZalGrowth RaiseLooKeepingPhiPrime(float Loo, float K, float raisedLoo)
{
    // K·Loo² stays constant: Loo = 50 and K = 0.4 raised to 60 give K = 0.278, and both products
    // are 1000.
    const double ratio = static_cast<double>(Loo) / raisedLoo;
    return {raisedLoo, static_cast<float>(K * ratio * ratio)};
}

int ClassesWithinLoo(double smallestMidlength, double classInterval, int classes, float Loo)
{
    // Stops at the first class whose upper limit passes Loo. A result of 0 must not be handed on
    // as lastClass, where 0 means every class.
    int kept = 0;
    // Compared in single precision, as the window's check of Loo against the largest class.
    while (kept < classes &&
           static_cast<float>(smallestMidlength) + static_cast<float>(classInterval) / 2 +
                   static_cast<float>(kept) * static_cast<float>(classInterval) <=
               Loo)
        ++kept;
    return kept;
}

QString ClassesWithinLooNote(int kept, int classes)
{
    const auto span = [](int from, int to) {
        return from == to ? QStringLiteral("class %1").arg(from) : QStringLiteral("classes %1 to %2").arg(from).arg(to);
    };
    if (kept >= classes)
        return QStringLiteral("This run uses all %1 classes; none reaches beyond Loo.").arg(classes);
    if (kept < 1)
        return QStringLiteral("This run has no class within Loo: all %1 classes reach beyond it.").arg(classes);
    // Here 1 <= kept < classes, so neither span is empty. The verbs turn singular when only the
    // last class is left out.
    return QStringLiteral("This run uses %1 of %2; %3 %4 beyond Loo and %5 left out.")
        .arg(span(1, kept))
        .arg(classes)
        .arg(span(kept + 1, classes), kept + 1 == classes ? QStringLiteral("reaches") : QStringLiteral("reach"),
             kept + 1 == classes ? QStringLiteral("is") : QStringLiteral("are"));
}

std::vector<float> JonZalTicks(float minimum, float maximum)
{
    std::vector<float> ticks;
    for (int k = 0; k <= 5; ++k)
        ticks.push_back(minimum + (maximum - minimum) * static_cast<float>(k) / 5);
    return ticks;
}

int JonZalPointAt(const JonZalPoints& p, float x, float y)
{
    // A refused plot has no scale, and all its points would fall on one spot.
    if (p.Xscale == 0)
        return 0;
    for (int j = 1; j <= p.n; ++j) {
        if (!p.hasPoint(j))
            continue;
        const float X = p.X(j), Y = p.Y(j);
        if (X - 1 < x && x < X + 1 && Y - 1 < y && y < Y + 1)
            return j;
    }
    return 0;
}

bool JonZalRangeAccepted(int first, int last)
{
    // Both ends count: 3 and 5, in either order, span three classes.
    return std::abs(last - first) >= 2;
}

JonZalFit FitJonZal(const JonZalPoints& p, int first, int last, float K)
{
    JonZalFit f;
    f.lo = std::min(first, last);
    f.hi = std::max(first, last);
    SingleArray x(1, f.hi - f.lo + 1), y(1, f.hi - f.lo + 1);
    int m = 0;
    // Classes without a point are skipped and the rest packed from 1, so m and not the width of
    // the range is the number of points fitted.
    for (int j = f.lo; j <= f.hi; ++j) {
        if (!p.hasPoint(j))
            continue;
        ++m;
        x(m) = p.x(j);
        y(m) = p.y(j);
    }
    f.stats.resize(1, 17, 0.0f);
    if (m > 0)
        FitLinearRegression(x, y, 1, m, f.stats);
    f.Z = K * f.stats(3);
    f.ZLow = K * f.stats(8);
    f.ZHigh = K * f.stats(9);
    // Going up needs a test, since the cumulative catch may be 0 there. Going down needs none
    // while frequencies are not negative: the sum cannot shrink towards class 1.
    f.lineFrom = f.hi < p.n && p.hasPoint(f.hi + 1) ? f.hi + 1 : f.hi;
    f.lineTo = f.lo > 1 ? f.lo - 1 : f.lo;
    return f;
}
