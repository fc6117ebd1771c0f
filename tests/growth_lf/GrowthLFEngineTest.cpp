// Worked values and edge cases of the Powell-Wetherall points and fit, the
// plot scales of both plots, the extreme-value fit for the maximum length and
// the growth performance indices.
#include "analyses/growth_lf/ExtremeLengths.h"
#include "analyses/growth_lf/ExtremeLengthsPlot.h"
#include "analyses/growth_lf/GrowthIndices.h"
#include "analyses/growth_lf/PowellWetherall.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
struct Date {
    int day, month;
};

// A copy of a grouped file: classes of 2 from midlength 11 (L' 10, 12, ...).
LFFileCopy MakeCopy(const std::vector<std::vector<double>>& samples, const std::vector<Date>& dates = {})
{
    LFFileCopy d;
    const int n = static_cast<int>(samples.size());
    const int classes = n ? static_cast<int>(samples[0].size()) : 0;
    d.header.SmallestML = 11;
    d.header.ClassInterval = 2;
    d.header.NumSamples = n;
    d.header.NumClasses = classes;
    d.header.Unit = QStringLiteral("cm");
    d.day.resize(1, n, 1);
    d.month.resize(1, n, 1);
    d.year.resize(1, n, 2001);
    for (int s = 1; s <= n && s <= static_cast<int>(dates.size()); ++s) {
        d.day(s) = static_cast<std::int16_t>(dates[static_cast<std::size_t>(s - 1)].day);
        d.month(s) = static_cast<std::int16_t>(dates[static_cast<std::size_t>(s - 1)].month);
    }
    d.frequencies.resize(1, n, 1, classes, 0.0);
    for (int s = 1; s <= n; ++s)
        for (int c = 1; c <= classes; ++c)
            d.frequencies(s, c) = samples[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(c - 1)];
    return d;
}

PWInput Choose(std::vector<bool> chosen, CatchTransform rule = CatchTransform::Raw, bool weighting = false)
{
    PWInput in;
    in.chosen = std::move(chosen);
    in.rule = rule;
    in.temporalWeighting = weighting;
    return in;
}

// Points given directly: L' from 10 in steps of 2.
PWPoints MakePoints(const std::vector<float>& Y, const std::vector<float>& C, float firstCut = 10, float interval = 2)
{
    PWPoints p;
    p.P = static_cast<int>(Y.size());
    p.smallestML = firstCut + interval / 2;
    p.classInterval = interval;
    p.N.resize(1, p.P, 1.0f);
    p.Lcut.resize(1, p.P, 0.0f);
    p.C.resize(1, p.P, 0.0f);
    p.Y.resize(1, p.P, 0.0f);
    for (int i = 1; i <= p.P; ++i) {
        p.Lcut(i) = firstCut + interval * static_cast<float>(i - 1);
        p.Y(i) = Y[static_cast<std::size_t>(i - 1)];
        p.C(i) = C[static_cast<std::size_t>(i - 1)];
    }
    return p;
}
} // namespace

// ---- samples and points

TEST(PowellWetherallPoints, RawSelectionPoolsPlainSumsAndDropsTrailingZeroClasses)
{
    const LFFileCopy d = MakeCopy({{1, 2, 3, 0, 0}, {0, 1, 1, 2, 0}, {5, 5, 5, 5, 5}});
    const PWOutcome out = ComputePWPoints(d, Choose({true, true, false}));
    ASSERT_EQ(out.status, PWOutcome::Status::Ok);
    const PWPoints& p = out.points;
    ASSERT_EQ(p.P, 4);
    const float N[4] = {1, 3, 4, 2}, L[4] = {10, 12, 14, 16}, C[4] = {10, 9, 6, 2};
    // Mean length at or above L' minus L', midlengths 11, 13, 15, 17.
    const double Y[4] = {(11 + 39 + 60 + 34) / 10.0 - 10, (39 + 60 + 34) / 9.0 - 12, (60 + 34) / 6.0 - 14, 1.0};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.N(i), N[i - 1]);
        EXPECT_EQ(p.Lcut(i), L[i - 1]);
        EXPECT_EQ(p.C(i), C[i - 1]);
        EXPECT_NEAR(p.Y(i), Y[i - 1], 1e-5);
    }
    // The last point: half a class above its cut-off, weighted by its own fish.
    EXPECT_FLOAT_EQ(p.Y(p.P), 1.0f);
    EXPECT_EQ(p.C(p.P), p.N(p.P));
    // The copy handed in is not transformed.
    EXPECT_EQ(d.frequencies(3, 5), 5.0);
}

TEST(PowellWetherallPoints, InnerZeroClassKeepsItsPoint)
{
    const PWOutcome out = ComputePWPoints(MakeCopy({{2, 0, 2}}), Choose({true}));
    ASSERT_EQ(out.points.P, 3);
    EXPECT_EQ(out.points.C(2), 2.0f);
    EXPECT_FLOAT_EQ(out.points.Y(2), 15.0f - 12.0f);
}

TEST(PowellWetherallPoints, TransformationsScaleEachSampleAndLeaveEmptySamplesAtZero)
{
    const LFFileCopy d = MakeCopy({{1, 3, 0, 0}, {0, 0, 0, 0}, {4, 4, 8, 0}});
    struct Case {
        CatchTransform rule;
        float expected[3]; // pooled classes 1..3 over samples 1 and 3 (and the empty one)
    } cases[] = {
        {CatchTransform::Raw, {5, 7, 8}},
        {CatchTransform::PercentOfTotal, {25 + 25, 75 + 25, 50}},
        {CatchTransform::SquareRootOfTotal, {50 + 100, 150 + 100, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule));
        const PWOutcome out = ComputePWPoints(d, Choose({true, true, true}, c.rule));
        ASSERT_EQ(out.status, PWOutcome::Status::Ok);
        ASSERT_EQ(out.points.P, 3);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_TRUE(std::isfinite(out.points.Y(i)));
            EXPECT_NEAR(out.points.N(i), c.expected[i - 1], 1e-4);
        }
    }
    // Each sample sums to 100 under the percentage rule; the empty one stays 0.
    CatchSampleOptions single;
    single.singlePrecisionTotals = true;
    const Array2<double> pct =
        PrepareCatchSamples(d.frequencies, CatchTransform::PercentOfTotal, false, d.month, d.day, single);
    for (int s = 1; s <= 3; ++s) {
        double sum = 0;
        for (int c = 1; c <= 4; ++c) {
            EXPECT_TRUE(std::isfinite(pct(s, c)));
            sum += pct(s, c);
        }
        EXPECT_NEAR(sum, s == 2 ? 0.0 : 100.0, 1e-9);
    }
}

TEST(PowellWetherallPoints, TemporalWeightingUsesTheNearerNeighbourInTheYear)
{
    // Days of the year 4, 20, 36, 36 and 354: the first sample's earlier
    // neighbour is day 0, the second ties, the two on one day weigh 0, the
    // last sample's later neighbour is the first one a year on (day 369).
    const std::vector<Date> dates{{4, 1}, {20, 1}, {5, 2}, {5, 2}, {20, 12}};
    const LFFileCopy d = MakeCopy({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, dates);
    const double weight[5] = {2, 4, 0, 0, std::sqrt(15.0)};
    for (int s = 1; s <= 5; ++s) {
        SCOPED_TRACE(s);
        std::vector<bool> chosen(5, false);
        chosen[static_cast<std::size_t>(s - 1)] = true;
        const PWOutcome out = ComputePWPoints(d, Choose(chosen, CatchTransform::Raw, true));
        if (weight[s - 1] == 0) {
            EXPECT_EQ(out.status, PWOutcome::Status::NoPoints);
            continue;
        }
        ASSERT_EQ(out.status, PWOutcome::Status::Ok);
        EXPECT_NEAR(out.points.N(1), weight[s - 1], 1e-6);
    }
}

TEST(PowellWetherallPoints, RefusalsCarryTheirMessages)
{
    LFFileCopy badMonth = MakeCopy({{1, 2}, {2, 1}}, {{1, 1}, {1, 13}});
    struct Case {
        const char* name;
        LFFileCopy data;
        PWInput input;
        PWOutcome::Status status;
        QString title;
    } cases[] = {
        {"nothing chosen", MakeCopy({{1, 2}}), Choose({false}), PWOutcome::Status::NothingChosen, "Invalid Action"},
        {"no fish", MakeCopy({{0, 0}, {3, 3}}), Choose({true, false}), PWOutcome::Status::NoPoints, "Invalid Action"},
        {"month 13 weighted", badMonth, Choose({true, true}, CatchTransform::Raw, true),
         PWOutcome::Status::InvalidMonth, "Invalid Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PWOutcome out = ComputePWPoints(c.data, c.input);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.stop.title, c.title);
        EXPECT_FALSE(out.stop.text.isEmpty());
    }
    EXPECT_EQ(ComputePWPoints(MakeCopy({{1}}), Choose({false})).stop.text,
              "No data was selected. Please select the samples to include in the analysis to continue.");
    EXPECT_TRUE(ComputePWPoints(badMonth, Choose({true, true}, CatchTransform::Raw, true))
                    .stop.text.contains("1/13/2001"));
    // Without weighting the month plays no part.
    EXPECT_EQ(ComputePWPoints(badMonth, Choose({true, true})).status, PWOutcome::Status::Ok);
}

// ---- the weighted regression

TEST(PowellWetherallFit, ResultsAndTextsOfEachKindOfLine)
{
    struct Case {
        const char* name;
        std::vector<float> Y, C;
        int first;
        PWFit::Status status;
        QString function, r, loo, zk;
    } cases[] = {
        // clang-format off
        {"slope -1", {20, 18, 16}, {3, 2, 1}, 1, PWFit::Status::Ok, "Y =30.00 + (-1.000 )* X", "-1.000", "30.00",
         "0.000"},
        // Each coefficient with four significant figures at least.
        {"slope -0.5", {15, 14, 13, 12}, {4, 3, 2, 1}, 1, PWFit::Status::Ok, "Y =20.00 + (-0.5000 )* X", "-1.000",
         "40.00", "1.000"},
        // The first point lies off the line; the three from P - 2 fit it exactly.
        {"three last points", {40, 15, 14, 13}, {4, 3, 2, 1}, 2, PWFit::Status::Ok, "Y =21.00 + (-0.5000 )* X",
         "-1.000", "42.00", "1.000"},
        {"rising", {1, 2, 3}, {3, 2, 1}, 1, PWFit::Status::PositiveSlope, "Y =-4.000 + (0.5000 )* X", "1.000", "",
         ""},
        {"flat", {5, 5, 5}, {3, 2, 1}, 1, PWFit::Status::Undefined, "Y =5.000 + (0.000 )* X", kUndefinedText,
         kUndefinedText, "Z/K is undefined"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PWPoints p = MakePoints(c.Y, c.C);
        const PWFit fit = FitPowellWetherall(p, c.first);
        EXPECT_EQ(fit.status, c.status);
        EXPECT_EQ(fit.first, c.first);
        EXPECT_EQ(fit.last, p.P);
        EXPECT_EQ(fit.functionText, c.function);
        EXPECT_EQ(fit.rText, c.r);
        EXPECT_EQ(fit.looText, c.loo);
        EXPECT_EQ(fit.zkText, c.zk);
        EXPECT_EQ(fit.drawLine(), c.status == PWFit::Status::Ok);
    }
}

TEST(PowellWetherallFit, WeightsPullTheLine)
{
    // Two clusters: the heavy points decide where the line goes.
    const PWPoints heavy = MakePoints({20, 17, 16}, {100, 100, 1});
    const PWPoints light = MakePoints({20, 17, 16}, {1, 100, 100});
    EXPECT_LT(FitPowellWetherall(heavy, 1).b, FitPowellWetherall(light, 1).b);
}

// Lengths far from 0 in narrow classes (4,000 mm in classes of 1 mm): the
// weighted slope and r are those of the closed forms of the same points,
// computed here in long double from the deviations from the weighted means.
TEST(PowellWetherallFit, NarrowClassesFarFromZero)
{
    std::vector<float> Y, C;
    for (int i = 1; i <= 12; ++i) {
        Y.push_back(static_cast<float>(30 - 0.2 * (i - 1) + 0.05 * std::sin(i)));
        C.push_back(static_cast<float>(std::round(50000 * std::exp(-0.3 * i))));
    }
    const PWPoints p = MakePoints(Y, C, 4000, 1);
    long double W = 0, mx = 0, my = 0;
    for (int i = 1; i <= p.P; ++i) {
        W += p.C(i);
        mx += static_cast<long double>(p.C(i)) * p.Lcut(i);
        my += static_cast<long double>(p.C(i)) * p.Y(i);
    }
    mx /= W;
    my /= W;
    long double sxx = 0, syy = 0, sxy = 0;
    for (int i = 1; i <= p.P; ++i) {
        const long double dx = p.Lcut(i) - mx, dy = p.Y(i) - my;
        sxx += p.C(i) * dx * dx;
        syy += p.C(i) * dy * dy;
        sxy += p.C(i) * dx * dy;
    }
    const double b = static_cast<double>(sxy / sxx), r = static_cast<double>(sxy / std::sqrt(sxx * syy));
    const PWFit fit = FitPowellWetherall(p, 1);
    ASSERT_EQ(fit.status, PWFit::Status::Ok);
    EXPECT_NEAR(fit.b, b, 1e-6 * std::abs(b));
    EXPECT_NEAR(fit.r, r, 1e-6);
    EXPECT_NEAR(fit.a, static_cast<double>(my) - fit.b * static_cast<double>(mx), 1e-6 * std::abs(fit.a));
}

// ---- scales of both plots

// The extents of the plot, and its ticks at round values within them.
TEST(PowellWetherallScales, AxesOfThePlot)
{
    // L' 10 .. 16, Y from 1.5 to 19.2: x 10 .. 16, y 0 .. 20.
    const PWPoints p = MakePoints({19.2f, 9, 4, 1.5f}, {10, 6, 3, 1});
    const PWScales s = ComputePWScales(p);
    EXPECT_EQ(s.xMin, 10.0f);
    EXPECT_EQ(s.xMax, 16.0f);
    EXPECT_EQ(s.yMin, 0.0f);
    EXPECT_EQ(s.yMax, 20.0f);
    EXPECT_FLOAT_EQ(s.Y(0), 85);
    EXPECT_FLOAT_EQ(s.Y(10), 50);
    EXPECT_FLOAT_EQ(s.Y(20), 15);

    // An odd x range grows by 1; a y range whose bottom is above 0 starts one below.
    PWPoints oddPoints = MakePoints({7.5f, 6.2f, 5.1f, 4.4f}, {4, 3, 2, 1});
    oddPoints.Lcut(4) = 15;
    const PWScales odd = ComputePWScales(oddPoints);
    EXPECT_EQ(odd.xMax, 16.0f);
    EXPECT_EQ(odd.yMin, 3.0f);
    EXPECT_EQ(odd.yMax, 9.0f);
    EXPECT_FLOAT_EQ(odd.yScale, 70.0f / 6.0f);

    // y 0 .. 14, whose quarters (3.5, 10.5) no round step holds.
    const PWScales fourteen = ComputePWScales(MakePoints({13.5f, 0.5f}, {2, 1}));
    EXPECT_EQ(fourteen.yMax, 14.0f);

    // Steps of 1, 2 or 5 times a power of ten, at most five of them, from
    // the first multiple within the axis: the finest such step.
    const struct {
        const PWScales* scales;
        std::vector<double> x, y;
        double xStep, yStep;
    } ticks[] = {{&s, {10, 12, 14, 16}, {0, 5, 10, 15, 20}, 2, 5},
                 {&odd, {10, 12, 14, 16}, {4, 6, 8}, 2, 2},
                 {&fourteen, {10, 10.5, 11, 11.5, 12}, {0, 5, 10}, 0.5, 5}};
    for (const auto& t : ticks) {
        EXPECT_EQ(t.scales->xTicks().values, t.x);
        EXPECT_EQ(t.scales->yTicks().values, t.y);
        EXPECT_EQ(t.scales->xTicks().step, t.xStep);
        EXPECT_EQ(t.scales->yTicks().step, t.yStep);
        EXPECT_EQ(t.scales->xTicks().decimals, 1);
    }
    std::vector<float> xAt;
    for (const double v : s.xTicks().values)
        xAt.push_back(s.X(v));
    EXPECT_EQ(xAt.front(), 20.0f);
    EXPECT_EQ(xAt.back(), 85.0f);

    // One point: an x axis of no span, without ticks.
    const PWScales one = ComputePWScales(MakePoints({1}, {1}));
    EXPECT_TRUE(one.xTicks().values.empty());
    EXPECT_EQ(one.xScale, 65.0f);
}

TEST(PowellWetherallScales, PseudoCatchCurveInPowersOfTen)
{
    struct Case {
        float largest;
        int power;
        float yMax;
        QString note;
    } cases[] = {{99, 0, 100, "99"}, {150, 1, 16, "150"}, {990, 1, 100, "990"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        PWPoints p = MakePoints({9, 5, 1}, {3, 2, 1});
        p.N(1) = 1;
        p.N(2) = c.largest;
        p.N(3) = 2;
        const PWScales pw = ComputePWScales(p);
        const PWScales s = ComputePseudoCatchScales(p, pw);
        EXPECT_EQ(s.powerOfTen, c.power);
        EXPECT_EQ(s.yMin, 0.0f);
        EXPECT_EQ(s.yMax, c.yMax);
        EXPECT_FLOAT_EQ(PseudoPointY(p, s, 2), 85.0f - c.largest / std::pow(10.0f, c.power) * 70.0f / c.yMax);
        // Midlength 1 class-half above L', at the x of the same point on the plot.
        EXPECT_EQ(s.xMin, 11.0f);
        for (int i = 1; i <= 3; ++i)
            EXPECT_FLOAT_EQ(PseudoPointX(p, s, i), PWPointX(p, pw, i));
    }
}

TEST(PowellWetherallScales, PointUnderThePointerAndTheSegment)
{
    const PWPoints p = MakePoints({19.2f, 9, 4, 1.5f}, {10, 6, 3, 1});
    const PWScales s = ComputePWScales(p);
    const float x2 = PWPointX(p, s, 2), y2 = PWPointY(p, s, 2);
    EXPECT_EQ(FindPWPointNear(p, s, x2 + 0.9f, y2 - 0.9f, false), 2);
    EXPECT_EQ(FindPWPointNear(p, s, x2 + 1.0f, y2, false), 0); // strict
    const PWScales ps = ComputePseudoCatchScales(p, s);
    EXPECT_EQ(FindPWPointNear(p, ps, PseudoPointX(p, ps, 3), PseudoPointY(p, ps, 3), true), 3);

    // A shallow line meets the x axis far right: the segment stops at 95 on the line.
    PWFit fit;
    fit.first = 2;
    fit.a = 12;
    fit.b = -0.2f;
    const PWSegment seg = ComputePWSegment(p, s, fit);
    EXPECT_FLOAT_EQ(seg.x1, PWPointX(p, s, 2));
    EXPECT_FLOAT_EQ(seg.y1, s.Y(12 - 0.2 * 12));
    EXPECT_FLOAT_EQ(seg.x2, 95);
    const double L = s.xMin + (seg.x2 - 20) / s.xScale;
    EXPECT_NEAR(seg.y2, s.Y(12 - 0.2 * L), 1e-4);
    // A steep line reaches the bottom of the axis inside the frame.
    fit.b = -2;
    fit.a = 30;
    const PWSegment steep = ComputePWSegment(p, s, fit);
    EXPECT_FLOAT_EQ(steep.y2, 85);
    EXPECT_FLOAT_EQ(steep.x2, s.X(15));
}

// ---- maximum length from extreme values

TEST(ExtremeValues, WorkedExampleOfFourSamples)
{
    // Largest classes 40.5, 44.5, 42.5, 46.5 (midlengths from 30.5 by 2), and
    // one empty sample that is left out.
    Array2<double> f(1, 5, 1, 9, 0.0);
    const int largest[5] = {6, 8, 7, 9, 0};
    for (int s = 1; s <= 5; ++s)
        for (int c = 1; c <= largest[s - 1]; ++c)
            f(s, c) = 1;
    f(1, 3) = 0; // a gap below the largest class does not matter
    const ExtremeLengths e = ComputeExtremeLengths(f, 30.5, 2, UnitNamed("cm"));
    EXPECT_EQ(e.lengths, (std::vector<float>{40.5f, 42.5f, 44.5f, 46.5f}));
    EXPECT_EQ(e.leftOut, 1);

    const LmaxFit fit = FitExtremeValues(e);
    ASSERT_EQ(fit.status, LmaxFit::Status::Ok);
    EXPECT_EQ(fit.n, 4);
    const double positions[4] = {0.2, 0.4, 0.6, 0.8};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(fit.sampleCumProb[static_cast<std::size_t>(i)], positions[i]);
    // Moments of the reduced variate and of the lengths.
    double sy = 0, syy = 0;
    for (const double p : positions) {
        const double y = -std::log(-std::log(p));
        sy += y;
        syy += y * y;
    }
    const double sdY = std::sqrt((syy - sy * sy / 4) / 4);
    const double sdX = std::sqrt(5.0); // lengths 2 apart: variance 5
    const double a = sdX / sdY, b = 43.5 - a * sy / 4;
    EXPECT_NEAR(fit.scale, a, 1e-4);
    EXPECT_NEAR(fit.location, b, 1e-4);
    // Predicted at p* = 1 - 1/4 = 0.75, one standard error each side.
    const double yStar = -std::log(-std::log(0.75));
    EXPECT_NEAR(fit.predictedLmax, b + a * yStar, 1e-3);
    const double g = std::exp(-yStar - std::exp(-yStar));
    const double se = a * std::sqrt(0.75 * 0.25) / (g * 2);
    EXPECT_NEAR(fit.lowerRange, b + a * yStar - se, 1e-3);
    EXPECT_NEAR(fit.upperRange, b + a * yStar + se, 1e-3);
    // The curve starts at the smallest extreme in steps of 0.5 and ends past 0.999.
    ASSERT_GE(fit.curve.size(), 2u);
    EXPECT_FLOAT_EQ(fit.curve[0].predicted, 40.5f);
    EXPECT_FLOAT_EQ(fit.curve[1].predicted, 41.0f);
    EXPECT_GT(fit.curve.back().position, 540);
    EXPECT_LE(fit.curve[fit.curve.size() - 2].position, 540);
    EXPECT_EQ(fit.samplePosition[0], PlotPosition(-std::log(-std::log(0.2))));
}

// The four samples of the worked example in millimetres, in metres (classes
// of 0.002 m) and in centimetres (classes of 0.2 cm): the same fit and curve,
// scaled, the curve stepping 0.0005 m and 0.05 cm as the file in millimetres
// steps 0.5 mm; and an axis that counts the lengths' own power of ten, so
// that the extremes lie up the plot, not in its bottom hundredth under an
// axis of 4 m.
TEST(ExtremeValues, AFileInMetresFitsAsTheSameFileInMillimetres)
{
    Array2<double> f(1, 4, 1, 9, 0.0);
    const int largest[4] = {6, 8, 7, 9};
    for (int s = 1; s <= 4; ++s)
        for (int c = 1; c <= largest[s - 1]; ++c)
            f(s, c) = 1;
    struct Unit {
        const char* name;
        double perMm; // units of the file in a millimetre
    };
    std::vector<LmaxFit> fits;
    for (const Unit& u : {Unit{"mm", 1}, Unit{"m", 0.001}, Unit{"cm", 0.1}}) {
        SCOPED_TRACE(u.name);
        const LmaxFit fit = FitExtremeValues(ComputeExtremeLengths(f, 30.5 * u.perMm, 2 * u.perMm, UnitNamed(u.name)));
        ASSERT_EQ(fit.status, LmaxFit::Status::Ok);
        const int top = LmaxAxisTop(fit);
        for (const float extreme : fit.extremes) {
            const double y = LmaxPlotY(extreme, top, fit.unit);
            EXPECT_LT(y, 230 - 202.0 / 4) << extreme; // above the first quarter of the axis
            EXPECT_GT(y, 28) << extreme;
        }
        // The top label names a length that reaches the curve's last upper limit, and not twice it.
        const double topLength = ConvertTextToDouble(WholeUnitText(LmaxAxisLabels(top).back(), fit.unit));
        EXPECT_GE(topLength, fit.curve.back().upper);
        EXPECT_LT(topLength, 2 * fit.curve.back().upper);
        fits.push_back(fit);
    }
    const LmaxFit& mm = fits[0];
    for (const auto& [other, perMm] : {std::pair{fits[1], 0.001}, std::pair{fits[2], 0.1}}) {
        SCOPED_TRACE(perMm);
        EXPECT_NEAR(other.predictedLmax / perMm, mm.predictedLmax, 1e-4);
        EXPECT_NEAR(other.upperRange / perMm, mm.upperRange, 1e-4);
        EXPECT_EQ(LmaxAxisTop(other), LmaxAxisTop(mm));
        ASSERT_EQ(other.curve.size(), mm.curve.size());
        for (std::size_t k = 0; k + 1 < mm.curve.size(); ++k) {
            EXPECT_NEAR(other.curve[k].predicted / perMm, mm.curve[k].predicted, 1e-3) << k;
            EXPECT_NEAR(other.curve[k].upper / perMm, mm.curve[k].upper, 1e-3) << k;
        }
    }
}

// Extreme lengths far from 0 with a narrow range (5,000 mm in classes of
// 0.5 mm): scale and location are those of the moments of the same lengths,
// computed here in long double from the deviations from the means.
TEST(ExtremeValues, NarrowLengthsFarFromZero)
{
    ExtremeLengths e;
    for (int k = 0; k < 30; ++k)
        e.lengths.push_back(5000.0f + 0.5f * static_cast<float>((k * 7) % 11));
    std::sort(e.lengths.begin(), e.lengths.end());
    const int n = static_cast<int>(e.lengths.size());
    const auto moments = [n](const std::vector<long double>& v) {
        long double mean = 0, ss = 0;
        for (const long double x : v)
            mean += x / n;
        for (const long double x : v)
            ss += (x - mean) * (x - mean);
        return std::pair{mean, std::sqrt(ss / n)};
    };
    std::vector<long double> x, y;
    for (int i = 1; i <= n; ++i) {
        x.push_back(e.lengths[static_cast<std::size_t>(i - 1)]);
        y.push_back(-std::log(-std::log(static_cast<float>(i) / static_cast<float>(n + 1))));
    }
    const auto [meanX, sdX] = moments(x);
    const auto [meanY, sdY] = moments(y);
    const double a = static_cast<double>(sdX / sdY), b = static_cast<double>(meanX - sdX / sdY * meanY);
    const LmaxFit fit = FitExtremeValues(e);
    ASSERT_EQ(fit.status, LmaxFit::Status::Ok);
    EXPECT_NEAR(fit.scale, a, 1e-6 * a);
    EXPECT_NEAR(fit.location, b, 1e-3);
}

TEST(ExtremeValues, PlotPositionsOfThePaper)
{
    struct Case {
        double y, position;
    } cases[] = {{-1.93, 0}, {6.9, 540}, {0.37, 141}, {2.25, 256}};
    for (const Case& c : cases)
        EXPECT_EQ(PlotPosition(c.y), c.position) << c.y;
}

TEST(ExtremeValues, RefusedFits)
{
    struct Case {
        const char* name;
        std::vector<float> lengths;
        LmaxFit::Status status;
    } cases[] = {
        {"none", {}, LmaxFit::Status::TooFewSamples},
        {"one", {40}, LmaxFit::Status::TooFewSamples},
        {"all equal", {40, 40, 40}, LmaxFit::Status::NoSpread},
        {"two equal, one apart", {40, 40, 42}, LmaxFit::Status::Ok},
        // Apart, but so far apart that the curve's steps of 0.5 are beyond counting.
        {"too large for the curve", {1e20f, 2e20f, 3e20f}, LmaxFit::Status::CalculationError},
        {"a curve of millions of points", {1e6f, 2e6f, 3e6f}, LmaxFit::Status::CalculationError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtremeLengths e;
        e.lengths = c.lengths;
        const LmaxFit fit = FitExtremeValues(e);
        EXPECT_EQ(fit.status, c.status);
        EXPECT_EQ(fit.curve.empty(), c.status != LmaxFit::Status::Ok);
    }
}

TEST(ExtremeValues, LongCurvesAreSizedFromTheirLengthsAndListOnlyFiniteLimits)
{
    ExtremeLengths e;
    e.lengths = {10, 400, 800};
    const LmaxFit fit = FitExtremeValues(e);
    ASSERT_EQ(fit.status, LmaxFit::Status::Ok);
    EXPECT_GT(fit.curve.size(), 501u);
    const std::vector<LmaxRow> rows = LmaxTableRows(fit, 2);
    std::size_t listed = 0;
    for (std::size_t k = 3; k + 2 <= fit.curve.size(); ++k)
        listed += fit.curve[k - 1].finite() ? 1 : 0;
    EXPECT_EQ(rows.size(), 7 + listed);

    // One small extreme among many large ones: the first curve lengths lie so
    // far below the location that their limits are not finite.
    ExtremeLengths outlier;
    outlier.lengths.assign(60, 100.0f);
    outlier.lengths.insert(outlier.lengths.begin(), 10.0f);
    const LmaxFit far = FitExtremeValues(outlier);
    ASSERT_EQ(far.status, LmaxFit::Status::Ok);
    EXPECT_FALSE(far.curve[3].finite());
    for (const LmaxRow& row : LmaxTableRows(far, 2))
        for (const QString& cell : row)
            EXPECT_FALSE(cell.contains("inf", Qt::CaseInsensitive) || cell.contains("nan", Qt::CaseInsensitive));
}

TEST(ExtremeValues, AxisTopAndTableRows)
{
    LmaxFit fit;
    fit.n = 2;
    fit.extremes = {40, 45};
    fit.sampleCumProb = {1.0 / 3, 2.0 / 3};
    for (int k = 1; k <= 10; ++k) {
        LmaxCurvePoint p;
        p.cumProb = k / 11.0;
        p.predicted = 39.5f + 0.5f * k;
        p.lower = p.predicted - 1;
        p.upper = p.predicted + 1;
        fit.curve.push_back(p);
    }
    fit.curve.back().upper = 43.7;
    EXPECT_EQ(LmaxAxisTop(fit), 48);
    EXPECT_EQ(LmaxAxisLabels(48), (std::vector<int>{0, 12, 24, 36, 48}));
    fit.curve.back().upper = 49.2;
    EXPECT_EQ(LmaxAxisTop(fit), 52);
    // An upper limit just above a multiple of 4 is not cut off by it.
    fit.curve.back().upper = 48.3;
    EXPECT_EQ(LmaxAxisTop(fit), 52);
    fit.curve.back().upper = 48;
    EXPECT_EQ(LmaxAxisTop(fit), 48);

    const std::vector<LmaxRow> rows = LmaxTableRows(fit, 2);
    ASSERT_EQ(rows.size(), 1u + 2 + 1 + 1 + 1 + 6); // points 3 to 8
    EXPECT_EQ(rows[0][0], "Extreme lengths");
    EXPECT_EQ(rows[0][1], "Cumulative probabilities");
    EXPECT_EQ(rows[2][0], "45.00");
    EXPECT_EQ(rows[2][1], "0.667");
    EXPECT_TRUE(rows[3][0].isEmpty());
    EXPECT_EQ(rows[4][0], "Points of the curves");
    EXPECT_EQ(rows[5], (LmaxRow{"Cum. Prob.", "Predicted", "Lower Limit", "Upper Limit"}));
    EXPECT_EQ(rows[6], (LmaxRow{"0.273", "41.00", "40.00", "42.00"}));
    EXPECT_EQ(rows.back()[1], "43.50");
}

// ---- growth performance indices

TEST(GrowthIndices, SixRules)
{
    struct Case {
        const char* name;
        std::array<double, 5> in; // Loo, Woo, K, phi', phi
        std::array<const char*, 5> out; // nullptr: not written
    } cases[] = {
        {"phi' from Loo and K", {50, 0, 0.5, 0, 0}, {nullptr, nullptr, nullptr, "3.097", nullptr}},
        {"Loo from K and phi'", {0, 0, 1, 3, 0}, {"31.62", nullptr, nullptr, nullptr, nullptr}},
        {"K from Loo and phi'", {100, 0, 0, 3, 0}, {nullptr, nullptr, "0.100", nullptr, nullptr}},
        {"phi from Woo and K", {0, 1000, 0.2, 0, 0}, {nullptr, nullptr, nullptr, nullptr, "1.301"}},
        {"Woo from K and phi", {0, 0, 1, 0, 2}, {nullptr, "1000.00", nullptr, nullptr, nullptr}},
        // Both K rules: the one from phi and Woo is left.
        {"both K rules", {100, 1000, 0, 3, 1}, {nullptr, nullptr, "0.100", nullptr, nullptr}},
        {"typed phi' replaced", {50, 0, 0.5, 9, 0}, {nullptr, nullptr, nullptr, "3.097", nullptr}},
        {"negative values take no part", {-50, 0, 0.5, 0, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhiResults r = ComputeGrowthIndices(c.in);
        for (int b = 0; b < 5; ++b) {
            const auto& w = r.written[static_cast<std::size_t>(b)];
            if (c.out[static_cast<std::size_t>(b)] == nullptr)
                EXPECT_FALSE(w.has_value()) << b;
            else
                EXPECT_EQ(w.value_or("(none)"), c.out[static_cast<std::size_t>(b)]) << b;
        }
    }
    // Both K rules with distinct answers: phi and Woo win over phi' and Loo.
    const PhiResults both = ComputeGrowthIndices({100, 1000, 0, 3, 1.5});
    EXPECT_EQ(both.written[kPhiK].value_or(""), "0.316");
    // A result too large to be finite is not written.
    EXPECT_FALSE(ComputeGrowthIndices({0, 0, 1e-300, 0, 400}).written[kPhiWoo].has_value());
}
