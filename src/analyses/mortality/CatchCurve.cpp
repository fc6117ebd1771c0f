/*
 * Builds a length-converted catch curve from length-frequency samples and finds the stretch of it
 * to fit with a descending regression line. ComputeCatchCurve runs the sequence: prepare the
 * samples, pool them by length class or, when C is above 0, by age group, trim to the non-zero
 * range, fill inner gaps, take logarithms, set the plot scales, search for the default range and
 * fit it. The steps share one CatchCurve, whose CurveValue holds plain numbers until the
 * logarithms are taken, so their order matters. The other functions serve the plot: axis ranges,
 * tick steps, line ends and the picking of points with the mouse.
 */
#include "analyses/mortality/CatchCurve.h"

#include "common/NumericInput.h"
#include "datafiles/LengthClasses.h"
#include "numerics/ParallelFor.h"
#include "numerics/Regression.h"
#include "numerics/StockFormulas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {
constexpr double kTwoPi = 6.283; // the constant of the seasonal time scale, as published

MessageRecord Message(MsgIcon icon, const QString& title, const QString& text)
{
    MessageRecord m;
    m.icon = icon;
    m.title = title;
    m.text = text;
    return m;
}

// Takes the outcome by value and returns it, so the notices and the part of the curve gathered so
// far survive the stop.
CatchCurveOutcome Stop(CatchCurveOutcome outcome, CatchCurveOutcome::Status status, const QString& title,
                       const QString& text)
{
    outcome.status = status;
    outcome.stop = Message(MsgIcon::Exclamation, title, text);
    return outcome;
}

const QString kTooFewPoints = QStringLiteral("No regression line can be estimated for less than 3 points.");
const QString kNotEnoughData = QStringLiteral("Not Enough Data");

// The slope of this function is 1 + C cos(...), so for C from 0 to 1 it does not fall as a rises.
// The search in ComputeSeasonalAge relies on that to tell on which side of the target it stands.
double SeasonalTimeScale(double a, double C, double WP)
{
    return a + (C / kTwoPi) * std::sin(kTwoPi * (a - WP + 0.5));
}

// Non-seasonal route: ln(N/dt) by class. False with the outcome's stop set.
bool BuildNonSeasonal(CatchCurve& curve, const Array1<float>& pooled, double L1, const CatchCurveInput& in,
                      CatchCurveOutcome& outcome)
{
    const int n = curve.numClasses;
    // Age grows without bound as length nears Loo, so limits from 99.9 % of Loo on are not
    // converted. If the lower limit of class 1 is already there, no class has a dt.
    if (static_cast<float>(L1) / in.Loo >= 0.999f) {
        outcome = Stop(std::move(outcome), CatchCurveOutcome::Status::NoRegressionLine, kNotEnoughData,
                       QStringLiteral("No regression line can be estimated from the data points."));
        return false;
    }
    curve.ClassGrowthTime = ComputeClassGrowthTimes(L1, curve.classInterval, n, in.Loo, in.K);
    // Carries the age at the upper limit of one class over as the lower limit of the next, so dt
    // is the time spent growing through the class.
    double previousAge = ComputeAgeFromLength(L1, in.Loo, in.K, 0.0);
    int processed = 0;
    for (int c = 1; c <= n; ++c) {
        const double U = L1 + c * curve.classInterval;
        // With Loo = 50, L1 = 10 and an interval of 2, class 19 ends at 48 and is used; class 20
        // ends at 50 and stops the loop. CurveValue stays 0 from there on.
        if (static_cast<float>(U) / in.Loo >= 0.999f)
            break;
        const double age = ComputeAgeFromLength(U, in.Loo, in.K, 0.0);
        const double dt = age - previousAge;
        previousAge = age;
        curve.CurveValue(c) = static_cast<float>(pooled(c) / dt);
        processed = c;
    }
    // Provisional: ComputeCatchCurve moves it down to the last class with a catch.
    curve.LastUsableClass = processed;
    if (processed < 3) {
        outcome = Stop(std::move(outcome), CatchCurveOutcome::Status::TooFewPoints, kNotEnoughData, kTooFewPoints);
        return false;
    }
    return true;
}

// Seasonal route: each chosen sample spread over age groups of equal width.
bool BuildSeasonal(CatchCurve& curve, Array1<float>& pooled, const Array2<double>& f, const CatchCurveData& data,
                   double L1, const CatchCurveInput& in, CatchCurveOutcome& outcome)
{
    const int n = curve.numClasses;
    const double ci = curve.classInterval;
    const auto upper = [&](int c) { return L1 + c * ci; };
    // Classes reaching Loo have no age; their fish are left out.
    int lastAged = 0;
    for (int c = 1; c <= n; ++c)
        if (upper(c) < in.Loo)
            lastAged = c;
    // The age at class limit k (L1 + k ci: the upper limit of class k, the
    // lower of class k + 1) for a sampling time, solved once: samples taken on
    // the same day of the year (monthly samples over many years) share them.
    struct LimitAges {
        std::vector<double> age;
        std::vector<bool> solved;
    };
    // Keyed by the sampling time as a fraction of the year. References into a std::map stay valid
    // when entries are added, so agesAt can hand them out.
    std::map<double, LimitAges> limitAges;
    const auto agesAt = [&](double ts) -> LimitAges& {
        LimitAges& a = limitAges[ts];
        // An empty vector marks an entry that the lookup has just created.
        if (a.age.empty()) {
            a.age.assign(static_cast<std::size_t>(n) + 1, 0.0);
            a.solved.assign(static_cast<std::size_t>(n) + 1, false);
        }
        return a;
    };
    const auto ageAtLimit = [&](LimitAges& a, double ts, int k) {
        const auto i = static_cast<std::size_t>(k);
        if (!a.solved[i]) {
            a.age[i] = ComputeSeasonalAge(L1 + k * ci, ts, in.Loo, in.K, in.C, in.WP);
            a.solved[i] = true;
        }
        return a.age[i];
    };
    double leftOut = 0;
    // The solved values are birth times on the year scale, not ages: the smaller the value, the
    // older the fish. The start values lie outside any plausible birth time, so the first sample
    // replaces both.
    double oldestBirth = 9999, youngestBirth = -9999; // smallest a_hi, largest a_lo
    bool anyFish = false;
    std::vector<double> t(static_cast<std::size_t>(f.rows()) + 1, 0.0);
    for (int s = 1; s <= f.rows(); ++s) {
        if (!in.chosen[static_cast<std::size_t>(s - 1)])
            continue;
        // The year of the sample plays no part: samples of the same day in different years get the
        // same time.
        t[static_cast<std::size_t>(s)] = DayOfYearNoLeap(data.month(s), data.day(s)) / 365.0;
        int cHi = 0, cLo = 0;
        for (int c = 1; c <= n; ++c) {
            if (!(f(s, c) > 0))
                continue;
            if (c > lastAged) {
                leftOut += f(s, c);
                continue;
            }
            // cLo and cHi become the smallest and largest aged classes with fish in this sample; 0
            // means none was found.
            if (cLo == 0)
                cLo = c;
            cHi = c;
        }
        if (cHi == 0)
            continue; // a sample without aged fish does not widen the groups
        anyFish = true;
        const double ts = t[static_cast<std::size_t>(s)];
        LimitAges& ages = agesAt(ts);
        // The upper limit of the largest class gives the earliest birth, the lower limit of the
        // smallest class, which is limit cLo - 1, the latest.
        oldestBirth = std::min(oldestBirth, ageAtLimit(ages, ts, cHi));
        youngestBirth = std::max(youngestBirth, ageAtLimit(ages, ts, cLo - 1));
    }
    if (leftOut > 0)
        outcome.notices.push_back(Message(
            MsgIcon::Information, QStringLiteral("Notice"),
            QStringLiteral("Length classes at or above Loo have no age under the growth curve: %1 fish in them were "
                           "left out of the catch curve.")
                .arg(NumberToText(leftOut))));
    // Changing the sign turns birth times into values that rise with age, so the groups run from
    // young to old. As the birth time does not depend on when a cohort is sampled, samples of
    // different dates can share the groups.
    const double oldest = -oldestBirth, youngest = -youngestBirth;
    const double width = (oldest - youngest) / n;
    // Written as !(width > 0) so that a NaN width stops here as well as a zero one.
    if (!anyFish || n < 3 || !(width > 0)) {
        outcome = Stop(std::move(outcome), CatchCurveOutcome::Status::TooFewPoints, kNotEnoughData, kTooFewPoints);
        return false;
    }
    // Group g runs from b(g) to b(g + 1); element 0 is unused, hence n + 2 elements for n groups.
    std::vector<double> b(static_cast<std::size_t>(n) + 2, 0.0);
    for (int g = 1; g <= n + 1; ++g)
        b[static_cast<std::size_t>(g)] = youngest + (g - 1) * width;
    for (int s = 1; s <= f.rows(); ++s) {
        if (!in.chosen[static_cast<std::size_t>(s - 1)])
            continue;
        const double ts = t[static_cast<std::size_t>(s)];
        LimitAges& ages = agesAt(ts);
        for (int c = 1; c <= lastAged; ++c) {
            if (!(f(s, c) > 0))
                continue;
            // a1 and a2 are the young and old ends of the class on the scale of the groups. a1
            // moves up as groups take their share, and N is what is still to be placed.
            double a1 = -ageAtLimit(ages, ts, c - 1);
            const double a2 = -ageAtLimit(ages, ts, c);
            double N = f(s, c);
            // Groups ending below a1 take nothing: the search starts at the
            // first group whose upper limit reaches a1.
            const auto first = std::lower_bound(b.begin() + 2, b.end(), a1);
            // The search starts at b(2), the upper limit of group 1, so the index found is that of
            // an upper limit and the group is one less.
            for (int g = static_cast<int>(first - b.begin()) - 1; g <= n; ++g) {
                const double bLo = b[static_cast<std::size_t>(g)], bHi = b[static_cast<std::size_t>(g + 1)];
                if (!(bLo <= a1 && a1 <= bHi))
                    continue;
                if (a2 <= bHi) {
                    pooled(g) = static_cast<float>(pooled(g) + N);
                    N = 0;
                    break;
                }
                // The fish are taken as evenly spread between a1 and a2. With group limits 1.0,
                // 1.5 and 2.0, a class from 1.2 to 1.7 with 10 fish gives 0.3 / 0.5 = 0.6 of them,
                // 6, to the first group; the other 4 end in the second.
                const double share = (bHi - a1) / (a2 - a1);
                pooled(g) = static_cast<float>(pooled(g) + share * N);
                N -= share * N;
                a1 = bHi + 0.0001;
            }
            // What passes the oldest group is dropped.
        }
    }
    for (int g = 1; g <= n; ++g) {
        // Ages count from the lower limit of the youngest group, so group 1 stands at 0.
        curve.CurveAge(g) = static_cast<float>(b[static_cast<std::size_t>(g)] - youngest);
        // No division by dt here: the groups are equally wide, so it would shift the logarithms by
        // a constant and leave the slope as it is.
        curve.CurveValue(g) = pooled(g);
    }
    curve.LastUsableClass = n;
    return true;
}

} // namespace

// Fills each run of zeros between the first and last usable class with a quarter of the value on
// either side, shared equally over the run, so the total is kept. The values 8, 0, 0, 4 become 6,
// 1.5, 1.5, 3. ClassCatch is treated the same way to stay in step. It must run before the
// logarithms are taken, as ln(0) is not finite, and it needs both end classes to be non-zero.
void CompensateInnerZeros(CatchCurve& curve, std::vector<MessageRecord>& notices)
{
    if (curve.LastUsableClass - curve.FirstUsableClass < 2)
        return;
    int i = curve.FirstUsableClass + 1;
    while (i <= curve.LastUsableClass - 1) {
        if (curve.CurveValue(i) != 0.0f) {
            ++i;
            continue;
        }
        // One notice is given for a whole run of zeros, naming its first class.
        notices.push_back(Message(MsgIcon::Information, QStringLiteral("Notice"),
                                  QStringLiteral("A zero frequency for age group %1 is compensated for by the two "
                                                 "adjacent class intervals.")
                                      .arg(i)));
        int r = i + 1;
        while (curve.CurveValue(r) == 0.0f)
            ++r; // the last usable class is not zero
        const int k = r - i;
        // The quarters are taken before the neighbours are reduced to three quarters; the other
        // way round, some of the catch would be lost.
        const float qL = curve.CurveValue(i - 1) / 4, qR = curve.CurveValue(r) / 4;
        curve.CurveValue(i - 1) *= 0.75f;
        curve.CurveValue(r) *= 0.75f;
        const float cL = curve.ClassCatch(i - 1) / 4, cR = curve.ClassCatch(r) / 4;
        curve.ClassCatch(i - 1) *= 0.75f;
        curve.ClassCatch(r) *= 0.75f;
        for (int m = i; m < r; ++m) {
            curve.CurveValue(m) = (qL + qR) / static_cast<float>(k);
            curve.ClassCatch(m) = (cL + cR) / static_cast<float>(k);
        }
        // Class r is non-zero, so the scan goes on behind it. It may serve again, already reduced,
        // as the left neighbour of the next run.
        i = r + 1;
    }
}

// Gives whole-number limits with room above the largest value, raising yMax where needed so that
// it ends up even. For values from 0.8 to 8.2, yMax goes from 9 to 10, yMin is 0 and the scale is
// 70 / 10 = 7 plot units per unit of y.
void ComputeCurveYRange(float smallest, float largest, PlotScales& scales)
{
    float yMax = std::floor(largest) + 1.0f;
    float yMin = smallest <= 0 ? std::floor(smallest) : 0.0f;
    if (static_cast<long long>(std::nearbyint(yMax - yMin)) % 2 != 0)
        yMax += 1;
    if (std::floor(yMax / 2) < yMax / 2)
        yMax += 1;
    scales.yMin = yMin;
    scales.yMax = yMax;
    scales.yScale = 70.0f / (yMax - yMin);
}

void ComputeCurveXRange(float lastAge, PlotScales& scales)
{
    // The last age is rounded to the nearest whole year, halves upwards: 3.6 gives 4 and a scale
    // of 16.25. The minimum of 1 keeps the division below from meeting zero.
    scales.xMax = std::max(1.0f, std::floor(lastAge + 0.5f));
    scales.xMin = 0;
    scales.xScale = 65.0f / scales.xMax;
}

float CurveYTickStep(float yMax)
{
    // A quarter of yMax, rounded to a whole number; yMax = 2 gives 0.5, which rounds to 0, so the
    // step of 0.5 takes over. A step of 0 would not advance along the axis.
    const float step = std::nearbyint(yMax / 4);
    return step > 0 ? step : 0.5f;
}

float CurveXTickStep(float xMax)
{
    if (xMax < 6)
        return 1;
    if (xMax <= 13)
        return 2;
    // Rounded down, so 14 gives steps of 3 and 20 steps of 5.
    return std::max(1.0f, std::floor(xMax / 4));
}

// Returns the time a at which the seasonal growth curve that reaches L at time t had length zero,
// that is a birth time, which BuildSeasonal turns round in sign. The equation cannot be solved for
// a directly, so a is stepped towards the target; each time it passes it, the step is halved and
// the direction reversed. With C = 0 and a target of -0.75, a runs 1, 0.5, 0, -0.5, -1, -0.75.
double ComputeSeasonalAge(double L, double t, double Loo, double K, double C, double WP)
{
    // The logarithm exists for L below Loo; other lengths get a target of 0 instead. BuildSeasonal
    // asks for lengths below Loo.
    const double target = L < Loo ? t + (C / kTwoPi) * std::sin(kTwoPi * (t - WP + 0.5)) + std::log(1.0 - L / Loo) / K
                                   : 0.0;
    double a = 0, step = 1;
    int direction = 1;
    // The limit on the steps ends the search when the tolerance is not met; the last a is then
    // returned.
    for (int i = 0; i < 100000; ++i) {
        a += direction * step;
        const double fa = SeasonalTimeScale(a, C, WP);
        if (direction == 1 && fa > target) {
            step /= 2;
            direction = -1;
        } else if (direction == -1 && fa < target) {
            step /= 2;
            direction = 1;
        }
        if (std::fabs(target - fa) < 0.0001)
            break;
    }
    return a;
}

CatchCurveOutcome ComputeCatchCurve(const CatchCurveData& data, const CatchCurveInput& in, const RunControl& run)
{
    CatchCurveOutcome outcome;
    const LFQHeader& h = data.header;
    if (h.SmallestML > in.Loo)
        return Stop(std::move(outcome), CatchCurveOutcome::Status::LooBelowSmallest, QStringLiteral("Invalid Input"),
                    QStringLiteral("You have entered an invalid value for the Loo parameter. Please check."));
    std::vector<bool> chosen = in.chosen;
    // Samples without an entry count as not chosen. BuildSeasonal reads one entry per row of the
    // frequencies, so it is given this list and not the one passed in.
    chosen.resize(static_cast<std::size_t>(data.frequencies.rows()), false);
    if (!AnySampleChosen(chosen))
        return Stop(std::move(outcome), CatchCurveOutcome::Status::NothingChosen, QStringLiteral("Invalid Action"),
                    QStringLiteral("No data was selected. Please select the samples to include in the analysis on the "
                                   "'DATA' tab to continue."));
    CatchCurveInput input = in;
    input.chosen = chosen;

    const Array2<double> f =
        PrepareCatchSamples(data.frequencies, in.rule, in.temporalWeighting, data.month, data.day);
    CatchCurve& curve = outcome.curve;
    const int n = data.frequencies.cols();
    curve.numClasses = n;
    curve.smallestML = h.SmallestML;
    curve.classInterval = h.ClassInterval;
    curve.unit = UnitNamed(h.Unit);
    // C decides the route, and with it what an index means in the curve arrays: a length class
    // without seasonal growth, an age group with it.
    curve.seasonal = in.C > 0;
    curve.t0 = in.t0;
    curve.Loo = in.Loo;
    curve.K = in.K;
    curve.CurveAge.resize(1, n, 0.0f);
    curve.CurveValue.resize(1, n, 0.0f);
    curve.ClassCatch.resize(1, n, 0.0f);
    curve.ClassGrowthTime.resize(1, n, 0.0);
    // From the midlength of the first class to its lower limit: 10.5 with an interval of 1 gives
    // 10.0.
    const double L1 = h.SmallestML - h.ClassInterval / 2;

    Array1<float> pooled(1, n, 0.0f);
    if (!curve.seasonal) {
        pooled = PoolChosenSamples(f, chosen);
        if (!BuildNonSeasonal(curve, pooled, L1, input, outcome))
            return outcome;
    } else if (!BuildSeasonal(curve, pooled, f, data, L1, input, outcome)) {
        return outcome;
    }
    // Copied before the gaps are filled, because CompensateInnerZeros changes ClassCatch together
    // with CurveValue.
    for (int c = 1; c <= n; ++c)
        curve.ClassCatch(c) = pooled(c);

    // Usable range: from the first to the last non-zero point.
    int first = 0;
    for (int c = 1; c <= curve.LastUsableClass; ++c)
        if (curve.CurveValue(c) != 0.0f) {
            first = c;
            break;
        }
    int last = 0;
    // The test on first keeps the loop from running when no class has a value; last then stays 0.
    for (int c = curve.LastUsableClass; first > 0 && c >= first; --c)
        if (curve.CurveValue(c) != 0.0f) {
            last = c;
            break;
        }
    curve.FirstUsableClass = first;
    curve.LastUsableClass = last;
    if (first == 0 || last - first + 1 < 3) {
        // Zero in both marks a curve without usable points, which ComputeDefaultPoints tests for
        // with u < 1.
        curve.FirstUsableClass = curve.LastUsableClass = 0;
        return Stop(std::move(outcome), CatchCurveOutcome::Status::TooFewPoints, kNotEnoughData, kTooFewPoints);
    }
    CompensateInnerZeros(curve, outcome.notices);
    // From here on a CurveValue of 0 inside the range can be ln(1), a real point, so tests for
    // empty classes have to come before this. Classes outside the range keep their unlogged
    // values.
    for (int c = first; c <= last; ++c)
        curve.CurveValue(c) = std::log(curve.CurveValue(c));
    if (!curve.seasonal) {
        // The seasonal route has set its ages already; here they are taken at the class midpoints
        // and include t0.
        const DoubleArray ages = ComputeClassMidpointAges(L1, h.ClassInterval, n, in.Loo, in.K, in.t0);
        for (int c = 1; c <= n; ++c)
            curve.CurveAge(c) = static_cast<float>(ages(c));
    }

    // largest starts at 0, so the y axis reaches above 0 even when all the logarithms are
    // negative.
    float smallest = 9999, largest = 0;
    for (int c = first; c <= last; ++c) {
        largest = std::max(largest, curve.CurveValue(c));
        smallest = std::min(smallest, curve.CurveValue(c));
    }
    ComputeCurveYRange(smallest, largest, curve.scales);
    ComputeCurveXRange(curve.CurveAge(last), curve.scales);

    int firstSel = in.firstSelected, lastSel = in.lastSelected;
    // Must come before FitCatchRegression, which reads the RegressionX and RegressionY filled
    // here. When a range is found, both selected points are overwritten.
    outcome.defaultRange = ComputeDefaultPoints(curve, firstSel, lastSel, run);
    if (run.cancelled()) {
        outcome.status = CatchCurveOutcome::Status::Cancelled;
        return outcome;
    }
    if (outcome.defaultRange)
        outcome.regression = FitCatchRegression(curve, firstSel, lastSel);
    else
        outcome.notices.push_back(Message(
            MsgIcon::Information, QStringLiteral("Selecting Data Points"),
            QStringLiteral("No range of three or more points gives a descending regression line. Please press "
                           "<Reset Selections> and pick the first and last points with the mouse.")));
    return outcome;
}

// Tries the ranges of three or more points between the first and last usable class and keeps the
// one with the largest F. Returns false, leaving first and last as they were, when there are too
// few points, the run is cancelled or no range scores above 0.
bool ComputeDefaultPoints(CatchCurve& curve, int& first, int& last, const RunControl& run)
{
    const int n = curve.numClasses;
    curve.RegressionX.resize(1, n, 0.0f);
    curve.RegressionY.resize(1, n, 0.0f);
    const int u = curve.FirstUsableClass, v = curve.LastUsableClass;
    if (u < 1 || v - u < 2)
        return false;
    int peak = 0;
    float highest = -99;
    for (int c = u; c <= v; ++c) {
        curve.RegressionY(c) = curve.CurveValue(c);
        curve.RegressionX(c) = curve.CurveAge(c);
        // The strict comparison makes the first of several equal maxima the peak.
        if (curve.CurveValue(c) > highest) {
            highest = curve.CurveValue(c);
            peak = c;
        }
    }

    // For each start i, the largest F over its ends and the earliest end that
    // gives it (0 when a line rises first). Starts are independent pieces.
    const int starts = v - 2 - u + 1;
    std::vector<float> innerOf(static_cast<std::size_t>(starts), 0.0f);
    std::vector<int> candidateOf(static_cast<std::size_t>(starts), 0);
    // The workers read the curve through a const reference and write to their own elements of
    // innerOf and candidateOf, so no lock is needed.
    const CatchCurve& fixed = curve;
    auto tryStart = [&](int piece, SingleArray& stats) {
        const int i = u + piece;
        float inner = 0;
        int candidate = 0;
        for (int j = i + 2; j <= v; ++j) {
            if (run.cancelled())
                return;
            FitLinearRegression(fixed.RegressionX, fixed.RegressionY, i, j, stats);
            const float a = stats(2);
            float b = stats(3);
            float F = stats(17);
            // One rising line rules out the start altogether, including shorter ranges from it
            // that had scored.
            if (b > 0) {
                inner = 0;
                break;
            }
            // With more than four classes after the peak, starts on the ascending side score 0.
            // With the peak at 5 and the last class at 10 they are out; with the last class at 9
            // they still compete.
            if (v - peak > 4 && i < peak)
                F = 0;
            // The slope is a divisor below.
            if (b == 0)
                b = 0.001f;
            if (i == peak) {
                // k is the age, rounded to whole years, at which the line takes the observed value
                // of the peak. An age below k means the peak lies under the line: with a = 10, b =
                // -2 and a value of 6, k is 2, so a peak at age 1.2, where the line stands at 7.6,
                // scores 0.
                const double k = std::nearbyint((static_cast<double>(fixed.RegressionY(i)) - a) / b);
                if (fixed.RegressionX(i) < k)
                    F = 0;
            }
            if (j == v) {
                // The opposite test at the old end: a last point clearly above the line scores 0.
                // With the same line and a value of 4, k is 3, so a last point at age 3.4 is
                // turned down.
                const double k = std::nearbyint((static_cast<double>(fixed.RegressionY(j)) - a) / b);
                if (fixed.RegressionX(j) > k)
                    F = 0;
            }
            // The earliest end among equal ratios.
            if (inner == 0 || F > inner) {
                inner = F;
                candidate = j;
            }
        }
        innerOf[static_cast<std::size_t>(piece)] = inner;
        candidateOf[static_cast<std::size_t>(piece)] = candidate;
    };

    // Every start fits up to (v - i) lines of up to (v - i) points each.
    const double m = v - u + 1;
    ParallelPieces pieces;
    pieces.count = starts;
    // The work estimate, about a sixth of the cube of the number of points, helps to set the
    // number of workers.
    pieces.workers = ParallelRangeWorkers(static_cast<std::size_t>(starts), m * m * m / 6.0);
    pieces.cancelled = [&run] { return run.cancelled(); };
    if (run.progress)
        pieces.progress = [&run](int done, int total) {
            run.report(static_cast<int>(1000.0 * done / total));
        };
    // One statistics array per worker, since FitLinearRegression writes its results into it.
    std::vector<SingleArray> scratch(static_cast<std::size_t>(pieces.workers), SingleArray(1, 17, 0.0f));
    if (!RunRangePieces(pieces, [&](int piece, int worker) {
            tryStart(piece, scratch[static_cast<std::size_t>(worker)]);
        }) || run.cancelled())
        return false;

    float best = 0;
    bool found = false;
    for (int piece = 0; piece < starts; ++piece) {
        const float inner = innerOf[static_cast<std::size_t>(piece)];
        // Going through the starts in order with a strict comparison picks the earliest of equal
        // scores, whatever the order in which the workers finished. A score of 0 is not accepted.
        if (best < inner) {
            best = inner;
            first = u + piece;
            last = candidateOf[static_cast<std::size_t>(piece)];
            found = true;
        }
    }
    return found;
}

CatchRegression FitCatchRegression(const CatchCurve& curve, int first, int last)
{
    CatchRegression r;
    r.first = first;
    r.last = last;
    // An invalid range comes back with fitted unset, for instance 4 to 5, which has two points, or
    // any range before ComputeDefaultPoints has sized the arrays. The range must also lie within
    // the usable classes, because outside them the arrays hold 0 and would be fitted as points.
    if (first < 1 || last > curve.numClasses || last - first < 2 || curve.RegressionX.size() < last)
        return r;
    FitLinearRegression(curve.RegressionX, curve.RegressionY, first, last, r.stats);
    r.fitted = true;
    return r;
}

// Ends of the fitted line in plot units, where x starts at 20 and y counts downwards from the axis
// at 85.
LineEnds ComputeRegressionLineEnds(const CatchCurve& curve, float a, float b, int first, int last)
{
    const PlotScales& p = curve.scales;
    const float xF = curve.CurveAge(first), xL = curve.CurveAge(last);
    const double yF = static_cast<double>(a) + static_cast<double>(b) * xF;
    const double yL = static_cast<double>(a) + static_cast<double>(b) * xL;
    LineEnds e;
    e.x1 = std::floor((xF - p.xMin) * p.xScale) + 20;
    e.y1 = 85 - std::floor((yF - p.yMin) * p.yScale);
    e.x2 = std::floor((xL - p.xMin) * p.xScale) + 20;
    e.y2 = 85 - std::floor((yL - p.yMin) * p.yScale);
    // A start too near the top is moved along the line to where it takes the observed value of the
    // first point. With a = 10, b = -2, yMin = 0, a scale of 7 and a first age of 0.25, y1 would
    // be 85 - 66 = 19; an observed value of 6 moves it to age 2 and y1 = 43.
    if (b != 0 && e.y1 < 20) {
        const double obs = curve.RegressionY(first);
        const double x = (obs - a) / b;
        e.x1 = static_cast<float>(std::floor((x - p.xMin) * p.xScale) + 20);
        e.y1 = static_cast<float>(85 - std::floor((obs - p.yMin) * p.yScale));
    }
    // Likewise an end below the x axis is drawn back along the line to the observed value of the
    // last point.
    if (b != 0 && e.y2 > 85) {
        const double obs = curve.RegressionY(last);
        const double x = (obs - a) / b;
        e.x2 = static_cast<float>(std::floor((x - p.xMin) * p.xScale) + 20);
        e.y2 = static_cast<float>(85 - std::floor((obs - p.yMin) * p.yScale));
    }
    return e;
}

// Accepts the two picks in either order: 7 then 3 gives 3 to 7. Both results are set even when the
// answer is false, which means fewer than three points.
bool OrderPickedPoints(int firstPick, int secondPick, int& first, int& last)
{
    first = std::min(firstPick, secondPick);
    last = std::max(firstPick, secondPick);
    return last - first >= 2;
}

int FindCurvePointNear(const CatchCurve& curve, float x, float y)
{
    // A scale of 0 means that no axis range has been computed, so there are no positions to
    // compare.
    if (curve.scales.xScale == 0)
        return 0;
    for (int c = 1; c <= curve.numClasses; ++c) {
        if (!curve.hasPoint(c))
            continue;
        const float X = curve.scales.X(curve.CurveAge(c)), Y = curve.scales.Y(curve.CurveValue(c));
        // A hit lies less than one plot unit away in both directions; where points overlap, the
        // lowest class wins. The 0 returned otherwise is no valid class.
        if (X - 1 < x && x < X + 1 && Y - 1 < y && y < Y + 1)
            return c;
    }
    return 0;
}

QString CurveYTitle(bool seasonal)
{
    return seasonal ? QStringLiteral("ln(N)") : QStringLiteral("ln(N/dt)");
}

QString CurveXTitle(float t0)
{
    // With t0 = 0 the ages are known just up to that constant, hence the relative scale.
    return t0 == 0 ? QStringLiteral("Relative age (years-t0)") : QStringLiteral("Absolute age (years)");
}
