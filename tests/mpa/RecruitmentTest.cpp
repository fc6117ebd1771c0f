// Recruitment pattern: sample times, folding, restructuring, the monthly
// pattern and its decomposition into one or two normal components, and where
// the labels of its graph lie at any size.
#include "analyses/mpa/Recruitment.h"

#include "CurvePixels.h"
#include "DrawnTickLabels.h"
#include "TickLabelInk.h"
#include "graphics/PictureArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace {
// Samples (day, month) with their frequencies over classes of midlength
// smallest, smallest + width, ...
RecruitmentData Data(double smallest, double width, const std::vector<std::pair<int, int>>& dates,
                     const std::vector<std::vector<double>>& freq)
{
    RecruitmentData d;
    const int ns = static_cast<int>(freq.size()), nc = static_cast<int>(freq[0].size());
    d.header.SmallestML = smallest;
    d.header.ClassInterval = width;
    d.header.NumSamples = ns;
    d.header.NumClasses = nc;
    d.day.resize(1, ns, 0);
    d.month.resize(1, ns, 0);
    d.frequencies.resize(1, ns, 1, nc, 0.0);
    for (int s = 1; s <= ns; ++s) {
        d.day(s) = static_cast<std::int16_t>(dates[static_cast<std::size_t>(s - 1)].first);
        d.month(s) = static_cast<std::int16_t>(dates[static_cast<std::size_t>(s - 1)].second);
        for (int c = 1; c <= nc; ++c)
            d.frequencies(s, c) = freq[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(c - 1)];
    }
    return d;
}

RecruitmentInput Input(double Loo, double K, double t0 = 0, double C = 0, double WP = 0)
{
    RecruitmentInput in;
    in.Loo = Loo;
    in.K = K;
    in.t0 = t0;
    in.C = C;
    in.WP = WP;
    return in;
}

RecruitmentData TwoSamples()
{
    return Data(5, 2, {{15, 2}, {20, 8}},
                {{0, 3, 10, 25, 12, 4, 1, 6, 9, 3, 0, 0}, {0, 0, 2, 8, 20, 30, 14, 5, 7, 11, 4, 1}});
}

double Sum(const RecruitmentPattern& p)
{
    return std::accumulate(p.value.begin() + 1, p.value.end(), 0.0);
}

std::array<double, 12> Values(const RecruitmentPattern& p)
{
    std::array<double, 12> v{};
    for (int q = 1; q <= 12; ++q)
        v[static_cast<std::size_t>(q - 1)] = p.value[static_cast<std::size_t>(q)];
    return v;
}
} // namespace

TEST(RecruitmentTimeTest, SampleTimesFoldedDaysAndTheSeasonalShift)
{
    EXPECT_DOUBLE_EQ(SampleTimeOfYear(31, 12), 1.0);
    EXPECT_DOUBLE_EQ(SampleTimeOfYear(1, 1), 1.0 / 365);
    EXPECT_DOUBLE_EQ(SampleTimeOfYear(1, 3), 60.0 / 365);
    struct Case {
        double day;
        int month;
    };
    const Case folds[] = {{0.0, 1}, {0.5, 1}, {31.0, 1}, {31.001, 2}, {59.0, 2}, {59.5, 3},
                          {304.0, 10}, {334.0, 11}, {334.01, 12}, {364.99, 12}};
    for (const Case& c : folds)
        EXPECT_EQ(MonthOfFoldedDay(c.day), c.month) << c.day;

    // C = 1, WP = 0.5 at T = 0.25 moves recruitment by sin(6.2832 / 4) / 6.2832.
    const double plain = RecruitmentTime(0.25, 20, Input(100, 0.5));
    const double seasonal = RecruitmentTime(0.25, 20, Input(100, 0.5, 0, 1, 0.5));
    EXPECT_NEAR(seasonal - plain, 0.159, 5e-4);
    EXPECT_NEAR(plain, 0.25 + std::log(0.8) / 0.5, 1e-12);
    EXPECT_NEAR(RecruitmentTime(0.25, 20, Input(100, 0.5, -0.2)) - plain, 0.2, 1e-12);
}

TEST(RecruitmentTimeTest, RestructuringOfOneRun)
{
    struct Case {
        std::vector<double> in, out;
    };
    const Case cases[] = {
        // Peak in the middle; the ends count as troughs and share the peak's weight.
        {{0, 2, 4, 2}, {0, -0.0625, 0.125, -0.0625}},
        // An empty class between two peaks: each end has three empty neighbours
        // (an eighth); no trough is left to scale.
        {{0, 3, 0, 3}, {0, 0.0625, 0, 0.0625}},
        // A run without fish stays as it is.
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<double> v = c.in;
        RestructureRun(v);
        ASSERT_EQ(v.size(), c.out.size());
        for (std::size_t k = 1; k < v.size(); ++k)
            EXPECT_NEAR(v[k], c.out[k], 1e-12) << k;
    }
}

TEST(RecruitmentPatternTest, OneClassFallsInOneMonth)
{
    // One class of midlength 10 (9.5 .. 10.5) sampled on 1 January, Loo 100,
    // K 1: each of the ten steps folds into November and adds 0.1 F over the
    // time it spans, about 0.1 / ((Loo - L) K): (Loo - L) K F in all, ten times.
    const RecruitmentData d = Data(10, 1, {{1, 1}}, {{2}});
    RecruitmentInput in = Input(100, 1);
    in.chosen = {true};
    const RecruitmentPattern p = ComputeRecruitmentPattern(d, in);
    ASSERT_TRUE(p.computed) << p.message.toStdString();
    for (int m = 1; m <= 12; ++m)
        if (m != 11) {
            EXPECT_EQ(p.sums[static_cast<std::size_t>(m)], 0.0) << m;
        }
    EXPECT_NEAR(p.sums[11], 10 * 90.0 * 2, 1.0);
    // Eleven months tie at 0: January, the earliest, is the month of least recruitment.
    EXPECT_EQ(p.leastMonth, 1);
    EXPECT_EQ(p.monthAt[1], 2);
    EXPECT_EQ(p.monthAt[12], 1);
    EXPECT_DOUBLE_EQ(p.value[10], 100.0);
    EXPECT_EQ(p.value[12], 0.0);
    EXPECT_EQ(p.label[1], "Month 1");
    EXPECT_EQ(p.label[12], "Month 12");
    EXPECT_FALSE(p.absoluteTime);
    EXPECT_DOUBLE_EQ(p.yMax, 110);
}

TEST(RecruitmentPatternTest, PercentagesOptionsAndLabels)
{
    const RecruitmentData d = TwoSamples();
    RecruitmentInput raw = Input(40, 0.8);
    raw.chosen = {true, true};
    const RecruitmentPattern base = ComputeRecruitmentPattern(d, raw);
    ASSERT_TRUE(base.computed);
    EXPECT_NEAR(Sum(base), 100.0, 1e-9);
    EXPECT_EQ(base.value[12], 0.0);
    EXPECT_EQ(base.monthAt[12], base.leastMonth);

    // With the original data the transformation and weighting change nothing.
    RecruitmentInput options = raw;
    options.rule = CatchTransform::PercentOfTotal;
    options.temporalWeighting = true;
    const RecruitmentPattern same = ComputeRecruitmentPattern(d, options);
    for (int q = 1; q <= 12; ++q)
        EXPECT_DOUBLE_EQ(same.value[static_cast<std::size_t>(q)], base.value[static_cast<std::size_t>(q)]);

    // With restructured data they do.
    RecruitmentInput restructured = raw;
    restructured.restructured = true;
    options.restructured = true;
    const RecruitmentPattern r1 = ComputeRecruitmentPattern(d, restructured);
    const RecruitmentPattern r2 = ComputeRecruitmentPattern(d, options);
    ASSERT_TRUE(r1.computed && r2.computed);
    EXPECT_NEAR(Sum(r1), 100.0, 1e-9);
    EXPECT_NE(Values(r1), Values(r2));
    EXPECT_NE(Values(r1), Values(base));

    // t0 not 0: absolute time, month names by position.
    RecruitmentInput absolute = raw;
    absolute.t0 = -0.2;
    const RecruitmentPattern a = ComputeRecruitmentPattern(d, absolute);
    ASSERT_TRUE(a.computed);
    EXPECT_TRUE(a.absoluteTime);
    const char* names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int q = 1; q <= 12; ++q)
        EXPECT_EQ(a.label[static_cast<std::size_t>(q)], names[a.monthAt[static_cast<std::size_t>(q)] - 1]);
    EXPECT_EQ(a.monthAt[1], a.leastMonth % 12 + 1);
}

TEST(RecruitmentPatternTest, NothingToShareGivesAMessage)
{
    const RecruitmentData d = TwoSamples();
    struct Case {
        const char* name;
        RecruitmentInput in;
    };
    RecruitmentInput none = Input(40, 0.8);
    none.chosen = {false, false};
    RecruitmentInput small = Input(4, 0.8); // every class beyond 0.98 Loo
    small.chosen = {true, true};
    const RecruitmentData empty = Data(5, 2, {{1, 3}}, {{0, 0, 0}});
    RecruitmentInput one = Input(40, 0.8);
    one.chosen = {true};
    one.restructured = true;
    for (const auto& [name, data, in] : {std::tuple{"no sample", d, none}, std::tuple{"no class below Loo", d, small},
                                         std::tuple{"empty sample", empty, one}}) {
        SCOPED_TRACE(name);
        const RecruitmentPattern p = ComputeRecruitmentPattern(data, in);
        EXPECT_FALSE(p.computed);
        EXPECT_FALSE(p.message.isEmpty());
        for (double v : p.value)
            EXPECT_FALSE(std::isnan(v));
    }
}

TEST(DecompositionTest, TwoGroupsStayWithinTheirBounds)
{
    // Humps centred on months 2.5 and 7.5.
    const std::array<double, 12> y = {5, 20, 30, 15, 3, 0, 4, 10, 8, 3, 2, 0};
    const RecruitmentDecomposition fit = DecomposeRecruitment(y, 3, 8);
    ASSERT_EQ(fit.status, RecruitmentDecomposition::Status::Fitted) << fit.message.toStdString();
    ASSERT_EQ(fit.groups.size(), 2u);
    const RecruitmentComponent &g1 = fit.groups[0], &g2 = fit.groups[1];
    EXPECT_GE(g1.mean, 0.5);
    EXPECT_LE(g1.mean, 5.5);
    EXPECT_GE(g2.mean, 5.5);
    EXPECT_LE(g2.mean, 11.0);
    EXPECT_GE(g1.sd, 0.03 - 1e-12);
    EXPECT_LE(g1.sd, 1.5 + 1e-12);
    EXPECT_GE(g2.sd, 0.08 - 1e-12);
    EXPECT_LE(g2.sd, 4.0 + 1e-12);
    EXPECT_NEAR(g1.proportion + g2.proportion, 1.0, 1e-9);
    EXPECT_NEAR(g1.mean, 2.3, 0.5);
    EXPECT_NEAR(g2.mean, 7.9, 0.7);
    EXPECT_GT(g1.proportion, g2.proportion);
    EXPECT_LE(fit.iterations, 125);
    EXPECT_EQ(DecomposeRecruitment(y, 3, 8, 1).iterations, 1);
    // Before any iteration: group 2 (classes 7 .. 12) has its offset below the
    // top of class 12 limited to [5.5, 11], so its mean starts within [5.5, 6.5].
    const RecruitmentDecomposition start = DecomposeRecruitment(y, 3, 8, 0);
    ASSERT_EQ(start.groups.size(), 2u);
    EXPECT_EQ(start.iterations, 0);
    EXPECT_GE(start.groups[1].mean, 5.5);
    EXPECT_LE(start.groups[1].mean, 6.5);
    EXPECT_GE(start.groups[0].mean, 0.5);
    EXPECT_LE(start.groups[0].mean, 5.5);
}

TEST(DecompositionTest, AwkwardButValidPatternsGiveFiniteFits)
{
    struct Case {
        const char* name;
        std::array<double, 12> y;
        double m1, m2;
        bool reachesCap;
    };
    const Case cases[] = {
        {"a single non-zero class", {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, true},
        {"a long tail (moment ratio above 1.5)", {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, 6, 0, false},
        {"one group over all months", {1, 4, 9, 16, 20, 16, 9, 4, 1, 0, 0, 0}, 5, -0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecruitmentDecomposition fit = DecomposeRecruitment(c.y, c.m1, c.m2);
        ASSERT_EQ(fit.status, RecruitmentDecomposition::Status::Fitted) << fit.message.toStdString();
        ASSERT_EQ(fit.groups.size(), 1u);
        EXPECT_TRUE(std::isfinite(fit.groups[0].mean));
        EXPECT_TRUE(std::isfinite(fit.groups[0].sd));
        EXPECT_LE(fit.groups[0].mean, 11.0);
        EXPECT_GT(fit.groups[0].sd, 0.0);
        EXPECT_LE(fit.iterations, 125);
        // A fixed point (sd at its lower bound, likelihood never falling)
        // runs until the cap ends it.
        if (c.reachesCap) {
            EXPECT_EQ(fit.iterations, 125);
        }
    }
}

TEST(DecompositionTest, UnusableInputsAreRefusedOrIgnored)
{
    const std::array<double, 12> y = {5, 20, 30, 15, 3, 0, 4, 10, 8, 3, 2, 0};
    EXPECT_EQ(DecomposeRecruitment(y, 0, 8).status, RecruitmentDecomposition::Status::Nothing);
    struct Case {
        const char* name;
        std::array<double, 12> y;
        double m1, m2;
    };
    const Case refused[] = {
        {"no pattern computed", {}, 3, 8},
        {"group 2 without recruitment", {5, 20, 30, 15, 3, 1, 0, 0, 0, 0, 0, 0}, 3, 9},
        {"negative month", y, -2, 0},
        {"month above 12", y, 3, 13},
        {"decreasing months", y, 8, 3},
        {"equal months", y, 5, 5},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const RecruitmentDecomposition fit = DecomposeRecruitment(c.y, c.m1, c.m2);
        EXPECT_EQ(fit.status, RecruitmentDecomposition::Status::Refused);
        EXPECT_FALSE(fit.message.isEmpty());
        EXPECT_TRUE(fit.groups.empty());
    }
}


TEST(DecompositionTest, TheComponentCurvesStayWithinTheAxes)
{
    // The year runs from x = 15 to 95, the percent from y = 85 up to 10. A
    // component near the end of the year would run on to x = 98.3 (its curve
    // ends at x = 12, half a class past the last position), a narrow one
    // would rise above the top of the axis.
    RecruitmentPattern pattern;
    pattern.computed = true;
    pattern.yMax = 30;
    pattern.yScale = 75.0 / 30.0;
    std::array<double, 12> values{};
    values.fill(100.0 / 12.0);
    struct Case {
        const char* what;
        RecruitmentComponent component;
        double insideX; // a month position where the curve is drawn close to the cut
    };
    const Case cases[] = {
        {"late in the year", {11.0, 1.5, 0.6}, 11.35},
        {"narrow and tall", {5.0, 0.2, 0.6}, 5.36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureArea picture;
        picture.resize(500, 400);
        DrawRecruitmentPattern(picture, pattern);
        RecruitmentDecomposition fit;
        fit.status = RecruitmentDecomposition::Status::Fitted;
        fit.groups = {c.component};
        DrawRecruitmentComponents(picture, pattern, values, fit);
        // Nothing red right of the year's end or above the percent axis
        // (a pixel's margin for the pen).
        const double pixel = 100.0 / 400.0;
        EXPECT_FALSE(RedWithin(picture, 95 + 2 * pixel, 0, 100, 100));
        EXPECT_FALSE(RedWithin(picture, 0, 0, 100, 10 - 2 * pixel));
        // The curve itself is drawn up to the cut: where the normal curve
        // (100 % times the proportion, over one month a class) lies inside the axes.
        const double m = c.component.mean, s = c.component.sd;
        const double height = 100.0 * c.component.proportion * std::exp(-0.5 * std::pow((c.insideX - m) / s, 2)) /
                              (s * std::sqrt(2 * std::numbers::pi));
        const double X = 15 + pattern.xStep * (c.insideX + 0.5), Y = 85 - pattern.yScale * height;
        ASSERT_GT(Y, 10.5);
        ASSERT_LT(X, 94.5);
        EXPECT_TRUE(RedWithin(picture, X - 0.8, Y - 0.8, X + 0.8, Y + 0.8)) << X << " " << Y;
    }
}

TEST(RecruitmentPlot, MonthsAndPercentsSitOnTheirPlacesAtAnySize)
{
    RecruitmentPattern pattern;
    pattern.computed = true;
    pattern.absoluteTime = true;
    for (int q = 1; q <= 12; ++q) {
        pattern.monthAt[static_cast<std::size_t>(q)] = q;
        pattern.value[static_cast<std::size_t>(q)] = q <= 6 ? 5.0 * q : 30.0 - 5.0 * (q - 6);
    }
    pattern.yMax = 30;
    pattern.yScale = 75.0 / 30;
    for (const QSize size : {QSize(640, 480), QSize(1500, 1100)}) {
        SCOPED_TRACE(size.width());
        PictureArea picture;
        picture.resize(size);
        DrawRecruitmentPattern(picture, pattern);
        const QImage image = picture.image();
        const double W = size.width() / 100.0, H = size.height() / 100.0;
        // A month's initial under the middle of its bar.
        for (int q = 1; q <= 12; ++q)
            ExpectLabelUnderTick(image, (q * pattern.xStep + 15) * W, 85 * H);
        // The percent ticks (0, 10, 20, 30), found beside the axis at x 15.
        const std::vector<InkRun> ticks =
            InkedRows(image, static_cast<int>(15 * W) + 2, static_cast<int>(17 * W) - 1);
        ASSERT_EQ(ticks.size(), 4u);
        for (const InkRun& tick : ticks)
            ExpectLabelLeftOfTick(image, 15 * W, tick.centre(), 30);
    }
}

// The percent axis of patterns whose largest month takes 7, 23, 38 and 91 %
// of the recruits, at the window's picture sizes: every 10 % to the top (the
// ten above the largest) is labelled at the height of its value and the
// labels stand apart; the ticks stood at heights rounded to whole units of
// the picture (10 of 40 where 9.6 belongs).
TEST(RecruitmentPlot, EveryPercentLabelIsTheValueAtItsTick)
{
    for (const double largest : {7.0, 23.0, 38.0, 91.0}) {
        RecruitmentPattern pattern;
        pattern.computed = true;
        pattern.absoluteTime = false;
        for (int q = 1; q <= 12; ++q)
            pattern.value[static_cast<std::size_t>(q)] = largest * (q <= 6 ? q : 12 - q) / 6.0;
        pattern.yMax = (std::floor(largest / 10) + 1) * 10;
        pattern.yScale = 75.0 / pattern.yMax;
        for (const QSize size : {QSize(480, 360), QSize(900, 640)}) {
            SCOPED_TRACE(testing::Message() << "largest " << largest << " %, " << size.width());
            PictureArea picture;
            picture.resize(size);
            DrawRecruitmentPattern(picture, pattern);
            const std::vector<DrawnTickLabel> labels = TickLabelsLeft(picture, 15);
            ASSERT_EQ(labels.size(), static_cast<std::size_t>(pattern.yMax / 10 + 1));
            ExpectLabelsNameRoundTicks(
                labels, [&](double v) { return 85 - 75 * v / pattern.yMax; }, StepsFrom::Zero);
            ExpectTickLabelsLeftApart(picture, 15);
        }
    }
}
