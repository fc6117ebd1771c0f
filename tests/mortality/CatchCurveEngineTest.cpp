// The catch-curve computation without windows: preparation of the samples,
// both curve routes, the default range, the regression results, the
// extrapolated probabilities of capture, the running average and the
// mortalities dialog's M.
#include "SteadyState.h"

#include "analyses/mortality/CaptureProbabilities.h"
#include "analyses/mortality/CatchCurve.h"
#include "numerics/CatchSamples.h"
#include "numerics/StockFormulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Array1 takes its lowest and highest index, so the array runs from 1 to the number of values, the
// way samples and classes are counted throughout.
Array1<std::int16_t> Int16s(std::initializer_list<int> values)
{
    Array1<std::int16_t> a(1, static_cast<int>(values.size()), 0);
    int i = 1;
    for (const int v : values)
        a(i++) = static_cast<std::int16_t>(v);
    return a;
}

// The ages are the class numbers themselves, so a slope fitted to such a curve is simply the
// change in value per class. Every class counts as usable.
CatchCurve CurveOf(std::initializer_list<float> values)
{
    CatchCurve c;
    c.numClasses = static_cast<int>(values.size());
    c.CurveValue.resize(1, c.numClasses, 0.0f);
    c.CurveAge.resize(1, c.numClasses, 0.0f);
    c.ClassCatch.resize(1, c.numClasses, 0.0f);
    int i = 1;
    for (const float v : values) {
        c.CurveValue(i) = v;
        // The catch is twice the curve value, so a function that must change both arrays in step
        // can be checked against one list, and mixing them up shows.
        c.ClassCatch(i) = 2 * v;
        c.CurveAge(i) = static_cast<float>(i);
        ++i;
    }
    c.FirstUsableClass = 1;
    c.LastUsableClass = c.numClasses;
    return c;
}
} // namespace

TEST(CatchSamples, TemporalWeightsFollowTheNearerNeighbour)
{
    struct Case {
        const char* name;
        std::initializer_list<int> months, days;
        std::vector<double> weights;
    };
    // Each weight is the square root of the smaller gap in days to a neighbouring sample. 15
    // January, 10 April and 20 November are days 15, 100 and 324: the middle sample has gaps of 85
    // and 224 and takes 85. The first counts from the start of the year, 15, and the last runs on
    // to the first sample a year later, 365 + 15 - 324 = 56.
    const Case cases[] = {
        {"three samples", {1, 4, 11}, {15, 10, 20}, {std::sqrt(15.0), std::sqrt(85.0), std::sqrt(56.0)}},
        {"single sample on 31 December", {12}, {31}, {std::sqrt(365.0)}},
        {"same day of year in two samples", {3, 3}, {5, 5}, {0.0, 0.0}},
        {"first sample on 1 January", {1, 6}, {1, 1}, {1.0, std::sqrt(151.0)}},
        {"month 0 counts no days", {0, 1}, {10, 30}, {std::sqrt(10.0), std::sqrt(20.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Array1<double> w = ComputeTemporalWeights(Int16s(c.months), Int16s(c.days),
                                                        static_cast<int>(c.weights.size()));
        ASSERT_EQ(w.size(), static_cast<int>(c.weights.size()));
        for (int s = 1; s <= w.size(); ++s)
            EXPECT_NEAR(w(s), c.weights[static_cast<std::size_t>(s - 1)], 1e-12) << "sample " << s;
    }
}

TEST(CatchSamples, TransformWeightAndPoolOnlyTheChosenSamples)
{
    // Rows are samples and columns are classes. The middle sample is empty, which is the case
    // where a percentage would divide 0 by 0.
    Array2<double> f(1, 3, 1, 3, 0.0);
    const double rows[3][3] = {{1, 2, 1}, {0, 0, 0}, {3, 0, 1}};
    for (int s = 1; s <= 3; ++s)
        for (int c = 1; c <= 3; ++c)
            f(s, c) = rows[s - 1][c - 1];
    const auto months = Int16s({1, 4, 11}), days = Int16s({15, 10, 20});

    // Raw and unweighted: the plain sum of the chosen samples.
    Array1<float> pooled = PoolChosenSamples(PrepareCatchSamples(f, CatchTransform::Raw, false, months, days),
                                             {true, false, true});
    // Samples 1 and 3 add up class by class: 1 + 3, 2 + 0 and 1 + 1.
    EXPECT_EQ(pooled.values(), (std::vector<float>{4, 2, 2}));

    // Percentages: an empty sample stays 0 rather than dividing by nothing.
    const Array2<double> pct = PrepareCatchSamples(f, CatchTransform::PercentOfTotal, false, months, days);
    // Sample 1 holds 4 fish, so the 2 in class 2 are 50 per cent of it.
    EXPECT_DOUBLE_EQ(pct(1, 2), 50.0);
    EXPECT_EQ(pct(2, 1), 0.0);
    EXPECT_FALSE(std::isnan(pct(2, 2)));
    const Array2<double> root = PrepareCatchSamples(f, CatchTransform::SquareRootOfTotal, false, months, days);
    // The divisor is the root of the sample's total, not the total: sample 3 holds 4 fish, so its
    // 3 become 100 * 3 / 2 = 150.
    EXPECT_DOUBLE_EQ(root(3, 1), 300.0 / 2.0);

    // Weighting multiplies every class of a sample, chosen or not, by its weight.
    const Array2<double> weighted = PrepareCatchSamples(f, CatchTransform::Raw, true, months, days);
    EXPECT_DOUBLE_EQ(weighted(1, 2), 2 * std::sqrt(15.0));
    EXPECT_DOUBLE_EQ(weighted(3, 1), 3 * std::sqrt(56.0));
    EXPECT_FALSE(AnySampleChosen({false, false}));
}

TEST(CatchCurveConstruction, InnerZerosShareAQuarterOfEachNeighbour)
{
    struct Case {
        std::initializer_list<float> before;
        std::vector<float> after;
        int notices;
    };
    // Each neighbour of a run of zeros gives up a quarter of its value, and the run shares the sum
    // equally: 8 gives 2 and 4 gives 1, so one zero becomes 3 and two zeros 1.5 each. Runs are
    // taken from left to right on values already changed: in the last case the middle 4 is down to
    // 3 when the second zero takes 0.75 from it and 1 from the last 4, giving 1.75. The total
    // stays the same.
    const Case cases[] = {
        {{8, 0, 4}, {6, 3, 3}, 1},
        {{8, 0, 0, 4}, {6, 1.5f, 1.5f, 3}, 1},
        {{8, 0, 4, 0, 4}, {6, 3, 2.25f, 1.75f, 3}, 2},
    };
    for (const Case& c : cases) {
        CatchCurve curve = CurveOf(c.before);
        std::vector<MessageRecord> notices;
        CompensateInnerZeros(curve, notices);
        // Exact comparison works here because halves and quarters of these small numbers have no
        // rounding error in a float.
        EXPECT_EQ(curve.CurveValue.values(), c.after);
        for (int i = 1; i <= curve.numClasses; ++i)
            EXPECT_FLOAT_EQ(curve.ClassCatch(i), 2 * c.after[static_cast<std::size_t>(i - 1)]);
        // There is one notice for a run of zeros, not one for each class in it: two adjacent zeros
        // give a single notice. The check is an ASSERT because the next lines read notices[0].
        ASSERT_EQ(static_cast<int>(notices.size()), c.notices);
        EXPECT_EQ(notices[0].text,
                  "A zero frequency for age group 2 is compensated for by the two adjacent class intervals.");
        EXPECT_EQ(notices[0].title, "Notice");
    }
}

TEST(CatchCurveConstruction, PlotRangesAndTickSteps)
{
    struct Case {
        float smallest, largest, yMin, yMax;
    };
    // The same largest value of 3.4 gives a top of 4 when nothing lies below zero and 6 when
    // something does. In the last case the largest lies below the smallest, and the range must
    // still be wider than 0 because the scale divides by it.
    for (const Case& c : {Case{0.2f, 3.4f, 0, 4}, Case{-0.6f, 3.4f, -1, 6}, Case{1.0f, 0.5f, 0, 2}}) {
        PlotScales p;
        ComputeCurveYRange(c.smallest, c.largest, p);
        EXPECT_EQ(p.yMin, c.yMin);
        EXPECT_EQ(p.yMax, c.yMax);
        // The y axis is 70 plot units high, so a range from -1 to 6 gives 10 units for each step
        // of 1.
        EXPECT_FLOAT_EQ(p.yScale, 70.0f / (c.yMax - c.yMin));
    }
    // A top of 2 (or 1) would give a step of 0 and labels without end.
    EXPECT_EQ(CurveYTickStep(2), 0.5f);
    // The step is a quarter of the top, rounded to a whole number: 4 / 4 = 1. A top of 2 would
    // round 0.5 down to 0, hence the fixed half above.
    EXPECT_EQ(CurveYTickStep(4), 1.0f);
    EXPECT_EQ(CurveYTickStep(10), 2.0f); // 2.5 rounds to even
    EXPECT_EQ(CurveXTickStep(5), 1.0f);
    EXPECT_EQ(CurveXTickStep(13), 2.0f);
    EXPECT_EQ(CurveXTickStep(14), 3.0f);
    PlotScales x;
    ComputeCurveXRange(0.3f, x);
    EXPECT_EQ(x.xMax, 1.0f);
}

TEST(CatchCurveConstruction, SeasonalAgeSolvesTheTimeScale)
{
    // With C = 0 the moment of relative age 0 is t + ln(1 - L/Loo)/K.
    struct Case {
        double L, t, Loo, K;
    };
    // For L = 30 the moment is 0.5 + ln(0.7) / 0.5, about -0.21. The last case, a length just
    // under Loo with a tiny K, lies some 9210 years back, so the solver has to reach far from t as
    // well as close to it.
    for (const Case& c : {Case{30, 0.5, 100, 0.5}, Case{90, 0.1, 100, 1.2}, Case{99.99, 0.5, 100, 0.001}}) {
        const double expected = c.t + std::log(1 - c.L / c.Loo) / c.K;
        EXPECT_NEAR(ComputeSeasonalAge(c.L, c.t, c.Loo, c.K, 0, 0.3), expected, 1e-4) << c.L << " " << c.K;
    }
    // Seasonal growth: the solution satisfies the oscillating time scale.
    const double C = 0.8, WP = 0.2, t = 0.4;
    const double a = ComputeSeasonalAge(40, t, 100, 0.6, C, WP);
    // With C above 0 the unknown stands both alone and inside the sine, so there is no closed form
    // to compare with. The solution is put back into the time scale instead; the term ln(0.6) /
    // 0.6 below is ln(1 - 40/100) / K.
    const auto scale = [&](double x) { return x + C / 6.283 * std::sin(6.283 * (x - WP + 0.5)); };
    EXPECT_NEAR(scale(a), scale(t) + std::log(0.6) / 0.6, 1e-4);
}

TEST(CatchCurveConstruction, NonSeasonalCurveRecoversZAndStopsWithoutData)
{
    const SteadyStateStock stock;
    CatchCurveOutcome out = ComputeCatchCurve(MakeSteadyStateData(stock, 3), DefaultInput(stock, 3));
    ASSERT_EQ(out.status, CatchCurveOutcome::Status::Ok);
    ASSERT_TRUE(out.defaultRange);
    // Classes not yet fully caught lie below the line of slope -Z. A range that took them in would
    // flatten the slope and give too low a Z.
    EXPECT_GE(out.regression.first, stock.fullClass);
    // In a steady state the numbers fall as exp(-Z * age), so ln(N/dt) against age is a straight
    // line and Z is its slope with the sign changed.
    EXPECT_NEAR(out.regression.Z(), stock.Z, 5e-4);
    EXPECT_EQ(out.curve.FirstUsableClass, 1);
    // Class 40 ends at 84 cm, well below 0.999 of a Loo of 100, so no class is cut off at the top.
    EXPECT_EQ(out.curve.LastUsableClass, 40);
    EXPECT_EQ(CurveYTitle(out.curve.seasonal), "ln(N/dt)");

    // t0 shifts the ages, not the slope.
    CatchCurveInput shifted = DefaultInput(stock, 3);
    shifted.t0 = -0.5f;
    const CatchCurveOutcome moved = ComputeCatchCurve(MakeSteadyStateData(stock, 3), shifted);
    EXPECT_NEAR(moved.curve.CurveAge(10) - out.curve.CurveAge(10), -0.5, 1e-5);
    EXPECT_NEAR(moved.regression.Z(), out.regression.Z(), 1e-4);
    EXPECT_EQ(CurveXTitle(shifted.t0), "Absolute age (years)");

    // Classes whose upper limit reaches 0.999 Loo get no point: with Loo 60
    // the class 56-58 ends below 59.94, the class 58-60 reaches it.
    CatchCurveInput shortLoo = DefaultInput(stock, 3);
    shortLoo.Loo = 60;
    // Class c runs from 4 + 2(c - 1) to 4 + 2c cm, which makes 56-58 class 27.
    EXPECT_EQ(ComputeCatchCurve(MakeSteadyStateData(stock, 3), shortLoo).curve.LastUsableClass, 27);

    struct Refusal {
        const char* name;
        std::function<void(CatchCurveData&, CatchCurveInput&)> change;
        CatchCurveOutcome::Status status;
        const char* text;
    };
    // Each case spoils one thing in otherwise good data and input. With Loo 8.5 the limit is
    // 8.4915 cm: the classes 4-6 and 6-8 get points, 8-10 does not, and two points are one short
    // of the three a line needs.
    const Refusal refusals[] = {
        {"nothing chosen", [](CatchCurveData&, CatchCurveInput& in) { in.chosen.assign(3, false); },
         CatchCurveOutcome::Status::NothingChosen,
         "No data was selected. Please select the samples to include in the analysis on the 'DATA' tab to continue."},
        {"Loo below the smallest midlength", [](CatchCurveData&, CatchCurveInput& in) { in.Loo = 4.9f; },
         CatchCurveOutcome::Status::LooBelowSmallest,
         "You have entered an invalid value for the Loo parameter. Please check."},
        {"first lower limit at 0.999 Loo",
         [](CatchCurveData& d, CatchCurveInput& in) {
             // Loo equals the smallest midlength of 5, so it is not refused as too small, but the
             // first class now starts at 4.9995, above 0.999 * 5 = 4.995. Not a single class gets
             // a point, which has its own message.
             d.header.ClassInterval = 0.001;
             in.Loo = 5.0f;
         },
         CatchCurveOutcome::Status::NoRegressionLine, "No regression line can be estimated from the data points."},
        {"two classes below Loo", [](CatchCurveData&, CatchCurveInput& in) { in.Loo = 8.5f; },
         CatchCurveOutcome::Status::TooFewPoints, "No regression line can be estimated for less than 3 points."},
        {"no fish at all",
         [](CatchCurveData& d, CatchCurveInput&) {
             for (int s = 1; s <= 3; ++s)
                 for (int c = 1; c <= 40; ++c)
                     d.frequencies(s, c) = 0;
         },
         CatchCurveOutcome::Status::TooFewPoints, "No regression line can be estimated for less than 3 points."},
        {"two classes with fish",
         [](CatchCurveData& d, CatchCurveInput&) {
             // The two classes are adjacent on purpose: a zero between them would be filled from
             // its neighbours and become a third point.
             for (int s = 1; s <= 3; ++s)
                 for (int c = 1; c <= 40; ++c)
                     d.frequencies(s, c) = c == 5 || c == 6 ? 10 : 0;
         },
         CatchCurveOutcome::Status::TooFewPoints, "No regression line can be estimated for less than 3 points."},
        {"seasonal, no fish",
         [](CatchCurveData& d, CatchCurveInput& in) {
             // A C above 0 selects the seasonal route, which takes its span of ages from the
             // classes with fish and here finds none.
             in.C = 0.5f;
             for (int c = 1; c <= 40; ++c)
                 d.frequencies(1, c) = d.frequencies(2, c) = d.frequencies(3, c) = 0;
         },
         CatchCurveOutcome::Status::TooFewPoints, "No regression line can be estimated for less than 3 points."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        CatchCurveData data = MakeSteadyStateData(stock, 3);
        CatchCurveInput in = DefaultInput(stock, 3);
        // This is set before the case's change, so a Loo given by the case takes precedence.
        in.Loo = 100;
        r.change(data, in);
        const CatchCurveOutcome o = ComputeCatchCurve(data, in);
        EXPECT_EQ(o.status, r.status);
        EXPECT_EQ(o.stop.text, r.text);
        EXPECT_EQ(o.stop.icon, MsgIcon::Exclamation);
    }
}

TEST(CatchCurveConstruction, SeasonalRouteGroupsAgesAndLeavesOutFishAtLoo)
{
    SteadyStateStock stock;
    stock.classes = 50; // up to 104 cm: the last classes reach Loo
    CatchCurveData data = MakeSteadyStateData(stock, 4);
    // Class 50 spans 102 to 104 cm, above Loo, where no age exists. Fish are put there so that the
    // notice about fish left out has something to report.
    for (int s = 1; s <= 4; ++s)
        data.frequencies(s, 50) = 7;
    CatchCurveInput in = DefaultInput(stock, 4);
    in.C = 0.5f;
    in.WP = 0.2f;
    const CatchCurveOutcome out = ComputeCatchCurve(data, in);
    ASSERT_EQ(out.status, CatchCurveOutcome::Status::Ok);
    EXPECT_TRUE(out.curve.seasonal);
    EXPECT_EQ(CurveYTitle(true), "ln(N)");
    // Seasonal ages are counted from the youngest group, which therefore stands at 0. The groups
    // are equally wide, so the age of the second one is the width of them all.
    EXPECT_EQ(out.curve.CurveAge(1), 0.0f);
    const float width = out.curve.CurveAge(2);
    EXPECT_GT(width, 0.0f);
    EXPECT_NEAR(out.curve.CurveAge(10), 9 * width, 1e-4);
    bool leftOut = false;
    for (const MessageRecord& m : out.notices)
        leftOut = leftOut || m.text.contains("fish in them were left out");
    EXPECT_TRUE(leftOut);
    // The groups keep the fish of the aged classes (the oldest remainder aside).
    double total = 0, aged = 0;
    for (int g = 1; g <= 50; ++g)
        total += out.curve.ClassCatch(g);
    // Class 47 ends at 98 cm and is the last with an age; class 48 ends at 100, which is Loo
    // itself.
    for (int s = 1; s <= 4; ++s)
        for (int c = 1; c <= 47; ++c)
            aged += data.frequencies(s, c);
    EXPECT_NEAR(total, aged, aged * 1e-3);
    ASSERT_TRUE(out.defaultRange);
    EXPECT_GT(out.regression.Z(), 0.5f);
}

TEST(CatchCurveConstruction, SeasonalGroupsTakeEachClassInProportionToTheAgesTheyCover)
{
    // Fourteen monthly samples: the last two are taken on the days of the
    // year of the first two, a year later.
    SteadyStateStock stock;
    const int samples = 14;
    const CatchCurveData data = MakeSteadyStateData(stock, samples);
    CatchCurveInput in = DefaultInput(stock, samples);
    in.C = 0.7f;
    in.WP = 0.4f;
    const CatchCurveOutcome out = ComputeCatchCurve(data, in);
    ASSERT_EQ(out.status, CatchCurveOutcome::Status::Ok);
    const int n = out.curve.numClasses;
    // L1 is the lower limit of the first class, so class c spans L1 + (c - 1) * ci to L1 + c * ci.
    const double ci = data.header.ClassInterval, L1 = data.header.SmallestML - ci / 2;
    const auto age = [&](double length, int s) {
        // Only the day of the year enters, not the year, so a sample taken a year later gives the
        // same ages as its counterpart and falls into the same groups.
        const double t = DayOfYearNoLeap(data.month(s), data.day(s)) / 365.0;
        // ComputeSeasonalAge gives the moment of relative age 0, which lies further back the
        // longer the fish is. The minus sign turns it into a value that rises with length.
        return -ComputeSeasonalAge(length, t, in.Loo, in.K, in.C, in.WP);
    };
    // The age span of the groups: from the youngest first class to the oldest last class with fish.
    double youngest = 1e300, oldest = -1e300;
    for (int s = 1; s <= samples; ++s) {
        int first = 0, last = 0;
        for (int c = 1; c <= data.frequencies.cols(); ++c)
            if (data.frequencies(s, c) > 0) {
                // Classes count from 1, so 0 can mean that no class with fish has been found yet;
                // the first one found is then kept.
                first = first ? first : c;
                last = c;
            }
        // Without fish, first would stay 0 and the next lines would take the age of a class that
        // does not exist.
        ASSERT_GT(first, 0);
        youngest = std::min(youngest, age(L1 + (first - 1) * ci, s));
        oldest = std::max(oldest, age(L1 + last * ci, s));
    }
    // There are as many groups as classes, all of equal width, and together they cover the whole
    // span without a gap.
    const double width = (oldest - youngest) / n;
    // Each class's fish spread evenly over its age span [a1, a2], shared by overlap.
    std::vector<double> expected(static_cast<std::size_t>(n) + 1, 0.0);
    for (int s = 1; s <= samples; ++s)
        for (int c = 1; c <= data.frequencies.cols(); ++c) {
            // C is below 1, so the time scale rises throughout and a2 stays above a1; the share
            // below divides by their difference.
            const double a1 = age(L1 + (c - 1) * ci, s), a2 = age(L1 + c * ci, s);
            for (int g = 1; g <= n; ++g) {
                const double lo = youngest + (g - 1) * width, hi = lo + width;
                // The overlap comes out negative when the class and the group do not meet. A class
                // spanning 0.3 years that overlaps a group by 0.1 gives it a third of its fish.
                const double overlap = std::min(a2, hi) - std::max(a1, lo);
                if (overlap > 0)
                    expected[static_cast<std::size_t>(g)] += data.frequencies(s, c) * overlap / (a2 - a1);
            }
        }
    for (int g = 1; g <= n; ++g) {
        EXPECT_NEAR(out.curve.CurveAge(g), (g - 1) * width, 1e-4) << g;
        const double want = expected[static_cast<std::size_t>(g)];
        // The tolerance is relative plus a fixed 0.05 fish, because a purely relative one would
        // shrink to nothing in nearly empty groups. For 100 fish it is 0.25.
        EXPECT_NEAR(out.curve.ClassCatch(g), want, 2e-3 * want + 0.05) << g;
    }
}

TEST(CatchCurveRegression, DefaultRangeRules)
{
    // A curve that only rises gives no range; the selection stays as it was.
    CatchCurve rising = CurveOf({1, 2, 3, 4, 5});
    int first = 2, last = 4;
    EXPECT_FALSE(ComputeDefaultPoints(rising, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);

    // The peak rule: with five or more points after the peak, ranges starting
    // on the ascending limb are not taken.
    CatchCurve peaked = CurveOf({1, 3, 5, 4.1f, 3, 2.2f, 1, 0.3f, -1});
    // The peak is class 3 and six classes follow it, so starts at classes 1 and 2 have their F set
    // to 0 and cannot win.
    first = last = 0;
    ASSERT_TRUE(ComputeDefaultPoints(peaked, first, last));
    EXPECT_GE(first, 3);

    // A flat stretch (b = 0) divides by 0.001 in the start and end rules and
    // the descending stretch after it still qualifies.
    CatchCurve flat = CurveOf({2, 2, 2, 1, 0, -1});
    first = last = 0;
    EXPECT_TRUE(ComputeDefaultPoints(flat, first, last));
    // A range needs three points, so its ends are at least two classes apart.
    EXPECT_GE(last - first, 2);

    // Z and its limits: the limits of b swapped, signs changed.
    CatchRegression r;
    // Entry 3 is the slope b, and entries 8 and 9 are its lower and upper limits. The upper limit,
    // -0.7, becomes the lower limit of Z.
    r.stats(3) = -0.8f;
    r.stats(8) = -0.9f;
    r.stats(9) = -0.7f;
    EXPECT_FLOAT_EQ(r.Z(), 0.8f);
    EXPECT_FLOAT_EQ(r.ZLower(), 0.7f);
    EXPECT_FLOAT_EQ(r.ZUpper(), 0.9f);
}

TEST(CatchCurveRegression, PickedPointsAndHitTest)
{
    struct Case {
        int firstPick, secondPick, first, last;
        bool enough;
    };
    for (const Case& c : {Case{3, 7, 3, 7, true}, Case{7, 3, 3, 7, true}, Case{5, 5, 5, 5, false},
                          Case{5, 6, 5, 6, false}}) {
        int first = 0, last = 0;
        // The result says whether there are three points or more. The ordered pair is written
        // either way, so first and last hold the picked classes even after a refusal.
        EXPECT_EQ(OrderPickedPoints(c.firstPick, c.secondPick, first, last), c.enough);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    // Only drawn points can be picked.
    const SteadyStateStock stock;
    CatchCurveOutcome out = ComputeCatchCurve(MakeSteadyStateData(stock), DefaultInput(stock));
    CatchCurve& curve = out.curve;
    const float x = curve.scales.X(curve.CurveAge(5)), y = curve.scales.Y(curve.CurveValue(5));
    // A click half a plot unit off in both directions still hits the point, while one whole unit
    // off misses.
    EXPECT_EQ(FindCurvePointNear(curve, x + 0.5f, y - 0.5f), 5);
    EXPECT_EQ(FindCurvePointNear(curve, x + 1.0f, y), 0);
    // Class 5 now lies before the first usable class, so the same spot that was hit above no
    // longer counts as a point.
    curve.FirstUsableClass = 6;
    EXPECT_EQ(FindCurvePointNear(curve, x, y), 0);
}

TEST(CaptureProbabilities, ExtrapolationGivesBackTheOgive)
{
    const SteadyStateStock stock;
    CatchCurveOutcome out = ComputeCatchCurve(MakeSteadyStateData(stock), DefaultInput(stock));
    ASSERT_TRUE(out.defaultRange);
    const int s = out.regression.first;
    const float Z = out.regression.Z();
    // M = Z: the expected points lie on the line of slope -Z and the
    // probabilities are the ogive.
    const Extrapolation x = ExtrapolateProb(out.curve, out.regression.a(), s, out.regression.last, Z, Z, 25);
    // Below s the probability is the observed catch over the expected one, the latter read from
    // the line carried back to younger ages.
    for (int c = 1; c < s; ++c) {
        EXPECT_NEAR(x.CaptureProbabilities(c), stock.ogive(c), 2e-3) << "class " << c;
        EXPECT_NEAR(x.lnExpected(c), out.regression.a() - Z * out.curve.CurveAge(c), 2e-3) << "class " << c;
    }
    for (int c = s; c <= stock.classes; ++c)
        EXPECT_EQ(x.CaptureProbabilities(c), 1.0f);
    // Entry 0 stands for an empty class before the first; the running average uses it as the lower
    // neighbour of class 1.
    EXPECT_EQ(x.CaptureProbabilities(0), 0.0f);
    EXPECT_EQ(x.label, "(for Z=1.00; M (at 25.0\u00baC)=1.00; F=0.00; E=0.00)");
    // F is Z - M = 0.40 and E is F / Z = 0.40 / 1.20 = 0.33.
    EXPECT_EQ(ExtrapolationLabel(1.2f, 0.8f, 25), "(for Z=1.20; M (at 25.0\u00baC)=0.80; F=0.40; E=0.33)");

    // s = 1: nothing is extrapolated, every probability is 1.
    const Extrapolation one = ExtrapolateProb(out.curve, out.regression.a(), 1, 5, Z, 0.5f, 25);
    for (int c = 1; c <= stock.classes; ++c)
        EXPECT_EQ(one.CaptureProbabilities(c), 1.0f);
    EXPECT_EQ(one.lnExpected(1), 0.0f);

    // A class below the first usable class has no catch: probability 0.
    CatchCurve trimmed = out.curve;
    trimmed.FirstUsableClass = 3;
    const Extrapolation low = ExtrapolateProb(trimmed, out.regression.a(), s, out.regression.last, Z, 0.4f, 25);
    EXPECT_EQ(low.CaptureProbabilities(2), 0.0f);
    EXPECT_GT(low.CaptureProbabilities(3), 0.0f);
}

TEST(CaptureProbabilities, DialogNaturalMortality)
{
    float used = 0;
    EXPECT_NEAR(ComputeDialogM(50, 0.5f, 20, used), 0.842, 5e-4);
    EXPECT_EQ(used, 20.0f);
    // For a cold 3.5 degrees the equation is fed 4.048 instead. That value comes back in used, so
    // that the caller can show the temperature M really rests on.
    EXPECT_NEAR(ComputeDialogM(50, 0.5f, 3.5f, used), 0.402, 5e-4);
    EXPECT_NEAR(used, 4.048, 5e-4);
    struct Case {
        float T;
        TemperatureCheck check;
    };
    // Both limits, -2 and 31 degrees, are themselves accepted; only values beyond them are
    // refused.
    for (const Case& c : {Case{-2, TemperatureCheck::Ok}, Case{31, TemperatureCheck::Ok},
                          Case{-2.001f, TemperatureCheck::TooCold}, Case{31.001f, TemperatureCheck::TooWarm}})
        EXPECT_EQ(CheckTemperature(c.T), c.check) << c.T;
}

TEST(CaptureProbabilities, RunningAverageLengths)
{
    struct Case {
        int s;
        std::vector<float> P; // classes 1 .. s - 1
        float L25, L50, L75;
    };
    // Each length is interpolated between the midlengths whose averages enclose the probability.
    // In the first case the averages at 11 and 12 are 0.3 and 0.5333, so L50 = 11 + 0.2 / 0.2333 =
    // 11.857.
    const Case cases[] = {
        {5, {0.1f, 0.3f, 0.5f, 0.8f}, 10.70f, 11.857f, 12.929f},
        {4, {0.0f, 0.2f, 0.9f}, 10.611f, 11.400f, 12.188f},
    };
    for (const Case& c : cases) {
        SelectionHandOver h;
        h.numClasses = 10;
        h.smallestML = 10;
        h.classInterval = 1;
        h.FirstUsableClass = 1;
        h.FirstSelectedPoint = c.s;
        // The array starts at 0 and is filled with 1, so the classes from s upwards are already at
        // full selection and only those below need values.
        h.CaptureProbabilities.resize(0, 10, 1.0f);
        h.CaptureProbabilities(0) = 0.4f; // set to 0 by the average
        for (int i = 1; i < c.s; ++i)
            h.CaptureProbabilities(i) = c.P[static_cast<std::size_t>(i - 1)];
        ComputeCaptureProbabilities(h);
        EXPECT_NEAR(h.L25, c.L25, 1e-3);
        EXPECT_NEAR(h.L50, c.L50, 1e-3);
        EXPECT_NEAR(h.L75, c.L75, 1e-3);
        EXPECT_EQ(h.CaptureProbabilities(0), 0.0f);
        EXPECT_NEAR(h.FittedProbMid(0), h.FittedProbMid(1) / 2, 1e-7);
        EXPECT_EQ(h.FittedProbMid(c.s + 2), 1.0f);
        EXPECT_TRUE(h.fitted);
    }
    // The smoothed values of the first example.
    SelectionHandOver h;
    h.numClasses = 10;
    h.smallestML = 10;
    h.classInterval = 1;
    h.FirstUsableClass = 1;
    h.FirstSelectedPoint = 5;
    h.CaptureProbabilities = Array1<float>(0, {0, 0.1f, 0.3f, 0.5f, 0.8f, 1, 1, 1, 1, 1, 1});
    ComputeCaptureProbabilities(h);
    // A class's average covers itself and both neighbours: (0 + 0.1 + 0.3) / 3 = 0.1333. The value
    // at a lower limit is the mean of the averages on either side of it, (0.1333 + 0.3) / 2 =
    // 0.2167, so the list starts at class 2.
    const float mid[] = {0.1333f, 0.3f, 0.5333f, 0.7667f}, lower[] = {0.2167f, 0.4167f, 0.65f};
    for (int i = 1; i <= 4; ++i)
        EXPECT_NEAR(h.FittedProbMid(i), mid[i - 1], 1e-4);
    for (int i = 2; i <= 4; ++i)
        EXPECT_NEAR(h.FittedProbLower(i), lower[i - 2], 1e-4);

    struct Step {
        int d, step;
    };
    // The numbers stand on either side of each change of step: 6 and 7, 16 and 17, 20 and 21, 399
    // and 400. At 400 and at 2000 the step is a twentieth of the number.
    for (const Step& s : {Step{5, 1}, Step{6, 1}, Step{7, 2}, Step{16, 2}, Step{17, 5}, Step{20, 5}, Step{21, 10},
                          Step{399, 10}, Step{400, 20}, Step{2000, 100}})
        EXPECT_EQ(ProbabilityLabelStep(s.d), s.step) << s.d;
}
