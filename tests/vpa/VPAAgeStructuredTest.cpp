// Age-structured VPA: the worked cohort, edge cases and refusals, and the
// scales of its graph and where its tick labels lie at any size.
#include "CatchEquationBisection.h"
#include "DrawnTickLabels.h"
#include "TickLabelInk.h"

#include "analyses/vpa_prediction/VPAAgeStructured.h"
#include "analyses/vpa_prediction/VPAPlot.h"
#include "common/NumericInput.h"
#include "graphics/PictureArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// C = (F/Z) N (1 - e^-Z) per interval, with F and M per year.
double CatchFrom(double N, double F, double M, double dt)
{
    const double Z = (F + M) * dt;
    return F * dt / Z * N * (1 - std::exp(-Z));
}

struct Cohort {
    std::vector<long double> N, F; // per group, F per year
};

// The cohort worked back here without Newton's method: each younger group's F
// by bisection on the catch equation C = (f/Z) N' (e^Z - 1), in long double,
// from the oldest group's N for F = Ft.
Cohort SolveCohort(const std::vector<double>& catches, double M, double Ft, double dt)
{
    const std::size_t n = catches.size();
    Cohort c{std::vector<long double>(n), std::vector<long double>(n)};
    const long double m = static_cast<long double>(M) * dt, fOldest = static_cast<long double>(Ft) * dt;
    long double next = catches[n - 1] * (m + fOldest) / (fOldest * -std::expm1(-(m + fOldest)));
    c.N[n - 1] = next;
    c.F[n - 1] = Ft;
    for (std::size_t i = n - 1; i-- > 0;) {
        const long double f = CatchEquationByBisection(next, catches[i], m);
        next *= std::exp(m + f);
        c.N[i] = next;
        c.F[i] = f / dt;
    }
    return c;
}
// Every group's F and N within the relative tolerance of the cohort solved here.
void ExpectSolvedCohort(const VPAAgeResult& r, const Cohort& solved, double tolerance)
{
    for (std::size_t i = 0; i < solved.N.size(); ++i) {
        EXPECT_NEAR(r.F[i], solved.F[i], tolerance * solved.F[i]) << "group " << i + 1;
        EXPECT_NEAR(r.N[i], solved.N[i], tolerance * solved.N[i]) << "group " << i + 1;
    }
}
} // namespace

TEST(VPAAgeStructured, WorkedCohortOfTwoGroups)
{
    const VPAAgeResult r = ComputeAgeStructuredVPA({500, 100}, 0.2, 0.2, 1);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_NEAR(r.N[1], 606.65, 0.01);
    EXPECT_FLOAT_EQ(r.F[1], 0.2f);
    EXPECT_NEAR(r.popeF[0], 0.5572, 1e-4);
    EXPECT_EQ(r.passes[0], 3);
    EXPECT_NEAR(r.F[0], 0.5526, 1e-4);
    EXPECT_NEAR(r.N[0], 1287.61, 0.01);
    EXPECT_NEAR(CatchFrom(r.N[0], r.F[0], 0.2, 1), 500, 0.01);
}

TEST(VPAAgeStructured, EdgeCasesKeepTheCatchEquation)
{
    struct Case {
        const char* name;
        std::vector<double> catches;
        double M, Ft, dt;
    };
    const Case cases[] = {
        {"one record", {100}, 0.2, 0.2, 1},
        {"zero younger catch", {300, 0, 100}, 0.3, 0.5, 1},
        {"half-year interval", {800, 400, 200, 90}, 0.4, 0.6, 0.5},
        {"smallest interval", {50, 40, 30}, 0.2, 0.3, 0.01},
        {"heavy fishing", {1e6, 2e5, 1e4}, 0.1, 2.5, 1},
    };
    for (const Case& c : cases) {
        const VPAAgeResult r = ComputeAgeStructuredVPA(c.catches, c.M, c.Ft, c.dt);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        const std::size_t n = c.catches.size();
        ASSERT_EQ(r.N.size(), n) << c.name;
        EXPECT_FLOAT_EQ(r.F[n - 1], static_cast<float>(c.Ft)) << c.name;
        for (std::size_t i = 0; i < n; ++i) {
            // Every group's catch comes back from its N and F.
            EXPECT_NEAR(CatchFrom(r.N[i], r.F[i], c.M, c.dt), c.catches[i], 1e-4 * c.catches[i] + 1e-3)
                << c.name << " group " << i + 1;
            if (i + 1 < n) { // and the survivors are the next group's population
                EXPECT_NEAR(r.N[i] * std::exp(-(r.F[i] + c.M) * c.dt), r.N[i + 1], 1e-4 * r.N[i + 1])
                    << c.name << " group " << i + 1;
            }
            if (c.catches[i] == 0) {
                EXPECT_EQ(r.F[i], 0.0f) << c.name;
            }
        }
    }
    // One record: N straight from the catch equation, Z = 0.4.
    const VPAAgeResult one = ComputeAgeStructuredVPA({100}, 0.2, 0.2, 1);
    EXPECT_NEAR(one.N[0], 100 * 0.4 / (0.2 * (1 - std::exp(-0.4))), 1e-3);
}

// Where Z·dt is large the catch equation scaled by e^-Z is small for any f
// near the answer: Newton's iteration runs until the catch itself comes back
// to 1e-6, and every group, the younger ones the error would carry into
// included, matches the cohort solved here.
TEST(VPAAgeStructured, LargeZStillSolvesTheCatchEquation)
{
    struct Case {
        const char* name;
        std::vector<double> catches;
        double M, Ft, dt;
    };
    // Seven groups from 1,263,660 down to 143,717 evenly on a log scale, then
    // an oldest group of 1 fish: the sixth group's Z is above 11.
    std::vector<double> seven;
    for (int i = 0; i < 6; ++i)
        seven.push_back(std::round(1263660 * std::pow(143717.0 / 1263660, i / 5.0)));
    seven.push_back(1);
    const Case cases[] = {
        {"20,000 before 1", {20000, 1}, 0.2, 0.3, 1},
        {"seven groups, the oldest of 1 fish", seven, 0.17, 0.95, 1},
        {"the worked cohort", {500, 100}, 0.2, 0.2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VPAAgeResult r = ComputeAgeStructuredVPA(c.catches, c.M, c.Ft, c.dt);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ExpectSolvedCohort(r, SolveCohort(c.catches, c.M, c.Ft, c.dt), 1e-4);
    }
}

// Groups fished lightly (F from 1e-6 to 1e-3 per year), where Pope's start
// lies percents from the root and moves by less than 1e-6 in a pass: every
// group's F and N within 1e-6 of the cohort solved here, at M·dt up to 1.5.
TEST(VPAAgeStructured, SmallFishingMortalitiesKeepTheirDigits)
{
    // F per year of each group, the oldest last (its F is Ft).
    const std::vector<double> F = {1e-6, 3.5e-6, 1e-5, 4e-5, 1e-4, 3e-4, 1e-3, 6e-4, 2e-4};
    const struct {
        double M, dt;
    } rates[] = {{0.2, 1}, {1.5, 1}, {3, 0.5}, {0.75, 2}, {0.4, 0.25}};
    for (const auto& rate : rates) {
        SCOPED_TRACE(testing::Message() << "M " << rate.M << ", dt " << rate.dt);
        // The catches of a cohort of 10^7 recruits under those rates.
        std::vector<double> catches;
        double N = 1e7;
        for (const double f : F) {
            catches.push_back(CatchFrom(N, f, rate.M, rate.dt));
            N *= std::exp(-(f + rate.M) * rate.dt);
        }
        const VPAAgeResult r = ComputeAgeStructuredVPA(catches, rate.M, F.back(), rate.dt);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ExpectSolvedCohort(r, SolveCohort(catches, rate.M, F.back(), rate.dt), 1e-6);
    }
}

// Where M·dt is about 0.005 Pope's start reproduces a catch to within 1e-6 of
// itself at once; a group fished heavily beside lightly fished ones then
// carries the start's error into every younger group. Each group's F and N
// within 1e-6 of the cohort solved here.
TEST(VPAAgeStructured, SmallNaturalMortalityPerIntervalSolvesEveryGroup)
{
    const struct {
        double M, dt, Ft;
        std::vector<double> catches;
    } cases[] = {
        {0.045, 0.1, 1, {4, 10000, 5}},
        {0.045, 0.1, 2, {21, 50000, 50}},
        {0.014, 0.25, 0.967, {6.8, 64318.6, 105.4}},
        {0.35, 0.01, 0.5, {3, 20000, 20}},
        {0.5, 0.01, 1.2, {40000, 200000, 2400, 1.6, 900, 9.3, 150, 577000, 120, 24, 1.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "M " << c.M << ", dt " << c.dt << ", " << c.catches.size() << " groups");
        const VPAAgeResult r = ComputeAgeStructuredVPA(c.catches, c.M, c.Ft, c.dt);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ExpectSolvedCohort(r, SolveCohort(c.catches, c.M, c.Ft, c.dt), 1e-6);
    }
}

TEST(VPAAgeStructured, DataItCannotProcessIsRefused)
{
    struct Case {
        const char* name;
        std::vector<double> catches;
    };
    const Case cases[] = {
        {"no records", {}},
        {"zero oldest catch", {500, 0}},
        {"negative catch", {500, -1, 100}},
        {"not a number", {NAN, 100}},
        {"too large to hold", {1e300, 1e300}},
    };
    for (const Case& c : cases) {
        const VPAAgeResult r = ComputeAgeStructuredVPA(c.catches, 0.2, 0.2, 1);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.message.isEmpty()) << c.name;
    }
}

TEST(VPAAgeStructured, GraphScales)
{
    struct Case {
        float fMax, nMax;
        int groups;
        int fTop, exponent, nTop, step;
    };
    const Case cases[] = {
        {1.0f, 150000, 15, 2, 4, 16, 2},  {0.35f, 80, 16, 1, 0, 81, 5},     {0.35f, 100, 26, 1, 0, 101, 5},
        {2.5f, 101, 27, 3, 1, 11, 10},    {0.1f, 5000, 30, 1, 2, 51, 10},   {0.1f, 5000, 51, 1, 2, 51, 25},
        {0.1f, 5000, 1000, 1, 2, 51, 25}, {0.1f, 5000, 1001, 1, 2, 51, 50}, // a few dozen labels, however many groups
        {0.0f, 10, 1, 1, 0, 11, 2},
    };
    for (const Case& c : cases) {
        std::vector<float> N(c.groups, 1.0f), F(c.groups, 0.0f);
        N[0] = c.nMax;
        F[c.groups - 1] = c.fMax;
        const VPAAgeGraphScale s = VPAGraphScale(N, F);
        EXPECT_EQ(s.fTop, c.fTop) << c.fMax;
        EXPECT_EQ(s.exponent, c.exponent) << c.nMax;
        EXPECT_EQ(s.nTop, c.nTop) << c.nMax;
        EXPECT_EQ(s.labelStep, c.step) << c.groups;
    }
    // The length graph divides down to 10: 123456 -> 1.23456 x 10^5.
    const VPAAgeGraphScale length = VPAGraphScale({123456.0f}, {0.35f}, 10);
    EXPECT_EQ(length.exponent, 5);
    EXPECT_EQ(length.nTop, 2);
}

// The F and population axes of both graphs, for stocks of a few and of
// many fish, lightly and heavily fished, at the pictures' smallest size and
// larger: each label is a fifth of the axis's whole top written as it is
// (0.4, 20.2) and stands at the height of that value, apart from the others.
// The ticks stood at heights rounded to whole units of the picture, the
// tick of 0.4 on an axis to 2 where 0.39 belongs.
TEST(VPAAgeStructured, FAndPopulationLabelsAreTheValuesAtTheirTicks)
{
    const struct {
        std::vector<float> N, F;
        bool lengths; // the length-cohort graph, whose populations divide down to 10
    } stocks[] = {
        {{1000, 700, 450, 280, 160, 80}, {0.3f, 0.4f, 0.5f, 0.6f, 0.5f, 0.4f}, false},
        {{150000, 90000, 40000, 12000}, {0.2f, 1.0f, 1.7f, 0.9f}, false},
        {{80, 61, 40, 22, 9, 4, 1.5f}, {0.01f, 0.03f, 0.05f, 0.04f, 0.02f, 0.01f, 0.01f}, false},
        {{8123456, 5000000, 2600000, 900000, 120000}, {0.1f, 2.6f, 3.4f, 1.2f, 0.3f}, true},
        {{6.5f, 4, 2, 1}, {0.7f, 0.8f, 0.2f, 0.1f}, true},
    };
    for (const auto& stock : stocks)
        for (const QSize size : {QSize(480, 400), QSize(900, 640)}) {
            SCOPED_TRACE(testing::Message() << "N(1) " << stock.N[0] << ", " << size.width() << " x " << size.height());
            std::vector<float> catches(stock.N.size(), 0.0f);
            PictureArea picture;
            picture.resize(size);
            if (stock.lengths) {
                std::vector<double> midLengths;
                for (std::size_t i = 0; i < stock.N.size(); ++i)
                    midLengths.push_back(10.5 + static_cast<double>(i));
                DrawLengthCohortGraph(picture, stock.N, stock.F, catches, midLengths, 1, UnitNamed("cm"),
                                      static_cast<int>(stock.N.size()));
            } else {
                DrawVPAGraph(picture, stock.N, stock.F, catches, AgeGraphTexts());
            }
            // The tops: the whole number above the largest F, and above the
            // largest N divided by ten while above 100 (10 for lengths).
            const double fTop = std::floor(*std::max_element(stock.F.begin(), stock.F.end())) + 1;
            double n = *std::max_element(stock.N.begin(), stock.N.end());
            while (n > (stock.lengths ? 10 : 100))
                n /= 10;
            const double nTop = std::floor(n) + 1;
            for (const auto& [axis, top] : {std::pair{9.0f, fTop}, std::pair{20.0f, nTop}}) {
                const std::vector<DrawnTickLabel> labels = TickLabelsLeft(picture, axis);
                ASSERT_EQ(labels.size(), 6u) << "axis at " << axis;
                for (int j = 0; j <= 5; ++j) {
                    const DrawnTickLabel& label = labels[static_cast<std::size_t>(j)];
                    const double v = ConvertTextToDouble(label.text);
                    EXPECT_NEAR(v, j * top / 5, 1e-9) << label.text.toStdString();
                    EXPECT_NEAR(85 - v * 77 / top, label.x, 1e-3)
                        << label.text.toStdString() << " is not its tick's value";
                }
                ExpectTickLabelsLeftApart(picture, axis);
            }
        }
}

TEST(VPAAgeStructured, GraphLabelsSitOnTheirTicksAtAnySize)
{
    const std::vector<float> N = {1000, 700, 450, 280, 160, 80}, F = {0.3f, 0.4f, 0.5f, 0.6f, 0.5f, 0.4f},
                             catches = {250, 220, 170, 110, 50, 25};
    for (const QSize size : {QSize(800, 600), QSize(1500, 1100)}) {
        SCOPED_TRACE(size.width());
        PictureArea picture;
        picture.resize(size);
        const VPAAgeGraphScale scale = DrawVPAGraph(picture, N, F, catches, AgeGraphTexts());
        const QImage image = picture.image();
        const double W = size.width() / 100.0, H = size.height() / 100.0;
        // Group labels under the bars' ticks.
        for (int j = 1; j <= 6; j += scale.labelStep)
            ExpectLabelUnderTick(image, (20 + 75.0 / 6 * j) * W, 85 * H);
        // The ticks of the F axis (at x 9) and of the population axis (at x
        // 20) are found in the pixels beside each axis, six each.
        for (const double axis : {9.0, 20.0}) {
            const std::vector<InkRun> ticks =
                InkedRows(image, static_cast<int>(axis * W) + 2, static_cast<int>((axis + 1) * W) - 1);
            ASSERT_EQ(ticks.size(), 6u) << axis;
            for (const InkRun& tick : ticks)
                ExpectLabelLeftOfTick(image, axis * W, tick.centre(), 30);
        }
    }
}
