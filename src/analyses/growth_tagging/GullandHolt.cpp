/*
 * Estimates Loo and K from growth rate against mean length, then looks for a seasonal pattern in
 * what the line leaves unexplained. ComputeGullandHolt gathers the usable records, fits the line
 * or forces it through a fixed Loo, and tests the estimate; a refusal ends the work early, while a
 * rejected estimate still gets its residuals. Those go to SplitResiduals, which takes the best
 * division of the year from BestResidualSplit and derives the winter point and amplitude. Record
 * numbers and the numeric arrays count from 1, the standard vectors from 0.
 */
#include "analyses/growth_tagging/GullandHolt.h"

#include "common/NumericInput.h"
#include "common/RegressionPage.h"
#include "common/SignificantDigits.h"
#include "numerics/Regression.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {
int sgn(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// Brings a day into 1..365 by whole years: -41 becomes 324 and 366 becomes 1, while 365 stays 365.
int wrapDay(int d)
{
    while (d > 365)
        d -= 365;
    while (d < 1)
        d += 365;
    return d;
}
} // namespace

// A NaN in the estimate fails its comparison, so it is not accepted. With a largest mean of 40,
// the third test lets Loo go up to 120.
bool AcceptGullandEstimate(double b, float loo, float largestMean, double r)
{
    return b <= 0 && loo <= 999.0f && loo <= 3.0f * largestMean && r < 0;
}

// Meant for an estimate that AcceptGullandEstimate has turned down; it does not test for
// acceptance itself. The order of the cases decides the message: a fixed Loo of 1200 with a
// largest mean of 40 breaks both upper limits and is told about 999.
QString GullandRejection(bool fixedLoo, float loo, double meanLength, float largestMean, int decimals)
{
    if (!fixedLoo)
        return QString::fromLatin1(kGullandRejected);
    const QString typed = FormatDecimals(loo, decimals);
    if (static_cast<double>(loo) < meanLength)
        return QStringLiteral("The fixed Loo, %1, is below the mean length of the included records, %2, so the "
                              "growth constant K would be negative. Enter a Loo above the mean length.")
            .arg(typed, FormatDecimals(meanLength, decimals));
    if (loo > 999.0f)
        return QStringLiteral("The fixed Loo, %1, is above 999, the largest Loo the Gulland and Holt plot accepts. "
                              "Enter a smaller Loo.")
            .arg(typed);
    return QStringLiteral("The fixed Loo, %1, is more than three times the largest mean length, %2, the largest Loo "
                          "the Gulland and Holt plot accepts. Enter a smaller Loo.")
        .arg(typed, FormatDecimals(largestMean, decimals));
}

int MonthOfDay(int day)
{
    // Finds the first month that starts after the day and returns the one before it, so if month 4
    // is the first to start later, the answer is 3. A day before the first start wraps back to 12.
    for (int m = 1; m <= 12; ++m)
        if (kMonthStart[m] > static_cast<float>(day))
            return m - 1 < 1 ? 12 : m - 1;
    return 12;
}

// The class is chosen by t alone and C is just printed. The upper limits 0.5 and 1 belong to the
// lower class, whereas t = 0.1 already counts as significant. The last sentence carries no C.
QString SeasonalityText(double t, float C)
{
    const QString c = FormatNumber(C, QStringLiteral("0.00"));
    // 0.05 <= t < 0.1 lies between the published classes; it is not significant.
    if (t < 0.1)
        return QStringLiteral("Seasonal growth oscillations are not significant (C<") + c + QStringLiteral(").");
    if (t <= 0.5)
        return QStringLiteral("Seasonal growth oscillations are significant but small (C<") + c + QStringLiteral(").");
    if (t <= 1)
        return QStringLiteral("Seasonal growth oscillations are significant and strong (C<") + c +
               QStringLiteral(").");
    return QStringLiteral("Seasonal growth oscillations are very significant (C > 1).");
}

ResidualSplit BestResidualSplit(const std::vector<int>& midDays, const std::vector<double>& residuals)
{
    // The groups of a split depend only on its day of the year, so the
    // residuals are summed by day once and every day that carries a record is
    // tried against the 365 day sums: n + 365 * 365 additions in all, where
    // trying each record against every other took n * n. A later record on a
    // day already tried forms the same groups, which cannot win a tie.
    constexpr int kDays = 365;
    std::array<double, kDays> sum{};
    std::array<std::int64_t, kDays> count{};
    std::array<bool, kDays> tried{};
    // Day 365 becomes slot 0 and a negative day is brought back into the year, -5 giving 360. The
    // second remainder is needed because % keeps the sign of a negative number in C++.
    auto dayOfYear = [](int d) { return ((d % kDays) + kDays) % kDays; };
    for (std::size_t j = 0; j < midDays.size(); ++j) {
        const int d = dayOfYear(midDays[j]);
        sum[static_cast<std::size_t>(d)] += residuals[j];
        ++count[static_cast<std::size_t>(d)];
    }
    ResidualSplit best;
    for (int day : midDays) {
        const int d = dayOfYear(day);
        if (tried[static_cast<std::size_t>(d)])
            continue;
        tried[static_cast<std::size_t>(d)] = true;
        double sumA = 0, sumB = 0;
        std::int64_t nA = 0, nB = 0;
        // Offsets 1 to 182 form group A and 183 to 365 group B. Offset 365 comes back to the day
        // itself, which puts the splitting record and others of its day in B.
        for (int offset = 1; offset <= kDays; ++offset) {
            const auto o = static_cast<std::size_t>((d + offset) % kDays);
            if (offset <= 182)
                sumA += sum[o], nA += count[o];
            else
                sumB += sum[o], nB += count[o];
        }
        // Dividing by 1 for an empty group gives a level of 0 instead of a NaN that would spoil
        // the comparison.
        const double A = sumA / static_cast<double>(nA > 0 ? nA : 1);
        const double B = sumB / static_cast<double>(nB > 0 ? nB : 1);
        // The strict comparison keeps the earlier record on a tie, and the test of found lets the
        // first split in even when both levels are equal.
        if (!best.found || std::fabs(A - B) > std::fabs(best.A - best.B))
            best = {A, B, day, true};
    }
    return best;
}

GullandSplit SplitResiduals(const std::vector<int>& midDays, const std::vector<double>& residuals)
{
    GullandSplit s;
    const ResidualSplit best = BestResidualSplit(midDays, residuals);
    if (!best.found)
        return s;
    const double bestA = best.A, bestB = best.B;
    const int bestDay = best.day;
    s.A = sgn(bestA) * (std::fabs(bestA) + std::fabs(bestB)) / 2.0;
    s.B = sgn(bestB) * (std::fabs(bestB) + std::fabs(s.A)) / 2.0;
    s.splitDay = bestDay;
    // The winter point is the middle of the half-year with the lower growth. A positive A means
    // faster growth after the split, so winter lies 91 days before it: a split on day 50 gives
    // winter day 324 and opposite day 141.
    if (s.A > 0)
        s.winterDay = wrapDay(bestDay - 91), s.oppositeDay = wrapDay(bestDay + 91);
    else
        s.winterDay = wrapDay(bestDay + 91), s.oppositeDay = wrapDay(bestDay - 91);
    s.winterMonth = MonthOfDay(s.winterDay);
    s.oppositeMonth = MonthOfDay(s.oppositeDay);
    // For a level of 0.3, t is 0.47124 and C is cut down, not rounded, to 0.4.
    s.t = 3.1416 * std::fabs(s.A) / 2.0;
    s.C = static_cast<float>(std::floor(10.0 * s.t) / 10.0);
    s.seasonality = SeasonalityText(s.t, s.C);
    s.formed = true;
    return s;
}

GullandResult ComputeGullandHolt(const GinData& data, float fixedLoo)
{
    GullandResult g;
    const int n = data.count();
    g.points = ComputeGrowthPoints(data);
    g.stats.resize(1, 17, 0.0f);
    g.fixedLoo = fixedLoo > 0;
    g.residuals.assign(static_cast<std::size_t>(n), 0.0f);

    // Extents over every record that has an interval (excluded ones too).
    g.xMax = -999, g.xMin = 0, g.yMax = -999, g.yMin = 0;
    SingleArray x(1, 0), y(1, 0);
    std::vector<int> used;
    for (int i = 1; i <= n; ++i) {
        if (!g.points.usable[static_cast<std::size_t>(i - 1)])
            continue;
        g.xMax = std::max(g.xMax, g.points.means(i));
        g.xMin = std::min(g.xMin, g.points.means(i));
        g.yMax = std::max(g.yMax, g.points.rates(i));
        if (data.records[static_cast<std::size_t>(i - 1)].included)
            used.push_back(i);
    }
    if (g.xMax == -999) // no record with an interval
        g.xMax = 1;
    if (g.yMax == -999)
        g.yMax = 1;
    if (g.xMax <= g.xMin) // a zero range is drawn as a unit range
        g.xMax = g.xMin + 1;
    if (g.yMax <= g.yMin)
        g.yMax = g.yMin + 1;

    // used holds record numbers, so x and y are packed without gaps and no longer share an index
    // with the records.
    g.included = static_cast<int>(used.size());
    x.resize(1, g.included), y.resize(1, g.included);
    double sx = 0, sy = 0;
    bool distinct = false;
    for (int m = 1; m <= g.included; ++m) {
        x(m) = g.points.means(used[static_cast<std::size_t>(m - 1)]);
        y(m) = g.points.rates(used[static_cast<std::size_t>(m - 1)]);
        sx += x(m), sy += y(m);
        // Comparing with the first value is enough to learn whether two means differ; with equal
        // means the slope would have no solution.
        distinct = distinct || x(m) != x(1);
    }
    if (g.included == 0) {
        g.refusal = QStringLiteral("No included record has a recapture after its tagging date. Include records "
                                   "to estimate the growth parameters.");
        return g;
    }
    if (!g.fixedLoo) {
        if (!distinct) {
            g.refusal = QStringLiteral("The included records need at least two different mean lengths for the "
                                       "regression. Include more records or fix Loo.");
            return g;
        }
        FitLinearRegression(x, y, 1, g.included, g.stats);
        g.a = g.stats(2), g.b = g.stats(3), g.r = g.stats(14);
        if (g.b == 0) {
            g.refusal = QStringLiteral("The regression slope is 0, so Loo cannot be estimated. Try fixing the Loo.");
            return g;
        }
        // Loo is where the line reaches a rate of 0, and 365 turns the daily slope into a yearly
        // K. With a = 0.1 and b = -0.002, Loo is 50 and K is 0.73.
        g.loo = static_cast<float>(-g.a / g.b);
        g.k = static_cast<float>(-g.b * 365.0);
    } else {
        const double mx = sx / g.included, my = sy / g.included;
        // Tested before the slope is formed, because the difference is its divisor.
        if (static_cast<double>(fixedLoo) == mx) {
            g.refusal = QStringLiteral("The fixed Loo equals the mean length of the included records, so K cannot "
                                       "be estimated. Please enter another value.");
            return g;
        }
        g.loo = fixedLoo;
        // The line runs through (Loo, 0) and the point of the means. Loo 50 with a mean length of
        // 30 and a mean rate of 0.04 gives b = -0.002 and a = 0.1.
        g.b = -my / (fixedLoo - mx);
        g.a = -g.b * fixedLoo;
        // No correlation is computed for a fixed Loo; -1 lets the estimate pass the r < 0 test of
        // acceptance.
        g.r = -1;
        g.stats(3) = static_cast<float>(g.b), g.stats(2) = static_cast<float>(g.a), g.stats(14) = -1;
        g.k = static_cast<float>(-g.b * 365.0);
    }
    // g.xMax comes from the extents of the graph, so the largest mean may belong to an excluded
    // record.
    g.accepted = AcceptGullandEstimate(g.b, g.loo, g.xMax, g.r);
    if (!g.accepted)
        g.rejection = GullandRejection(g.fixedLoo, g.loo, sx / g.included, g.xMax, GinLengthDecimals(data, 2));

    // Relative residuals of the records in the estimate; a fitted rate of 0
    // leaves its record out of the residual analysis.
    std::vector<int> days;
    std::vector<double> res;
    for (int i : used) {
        const double fit = g.a + g.b * g.points.means(i);
        if (fit == 0)
            continue;
        // The deviation is relative to the fitted rate: a rate of 0.05 where the line gives 0.04
        // yields 0.25. The split receives the value rounded to single precision, the same one the
        // plot draws.
        const double rel = g.points.rates(i) == fit ? 0.0 : (g.points.rates(i) - fit) / fit;
        g.residuals[static_cast<std::size_t>(i - 1)] = static_cast<float>(rel);
        days.push_back(static_cast<int>(g.points.midDay(i)));
        res.push_back(static_cast<float>(rel));
    }
    g.split = SplitResiduals(days, res);
    return g;
}

QStringList RegressionPageTexts(const SingleArray& stats, bool fixedLoo)
{
    QStringList out;
    // With a fixed Loo no regression is run and just three slots of stats are filled, so the page
    // has nothing to format.
    if (fixedLoo) {
        for (int i = 0; i < 15; ++i)
            out << QStringLiteral("n.a");
        return out;
    }
    return FormatRegressionPage(stats);
}
