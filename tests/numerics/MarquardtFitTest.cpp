#include "numerics/MarquardtFit.h"

#include "NumericsTestUtil.h"

#include <cmath>
#include <vector>

namespace {

// The growth models, written out independently of the engine (2π as 2 × 3.1416).
constexpr double kTwoPi = 6.2832;

double SeasonalLength(double x, double Loo, double K, double C, double WP, double t0)
{
    const double D = C * K / kTwoPi;
    const double ts = WP - 0.5;
    const double E = -K * (x - t0) - D * (std::sin(kTwoPi * (x - ts)) - std::sin(kTwoPi * (t0 - ts)));
    return Loo * (1.0 - std::exp(E));
}

double SeasonalIncrement(double t1, double t2, double L1, double Loo, double K, double C, double WP)
{
    const double D = C * K / kTwoPi;
    const double ts = WP - 0.5;
    const double E = -K * (t2 - t1) - D * (std::sin(kTwoPi * (t2 - ts)) - std::sin(kTwoPi * (t1 - ts)));
    return (Loo - L1) * (1.0 - std::exp(E));
}

struct FitSetup {
    int model = 1;
    int p = 5;
    SingleMatrix data;
    SingleArray start;
    SingleArray minima;
    SingleArray maxima;
    std::string note = "as passed";
    StringArray marks = StringArray(1, {"a", "b", "c", "d", "e"});
};

struct FitOutcome {
    bool ok = false;
    std::string note;
    StringArray marks;
    SingleArray estimates;
    SingleArray standardErrors;
    SingleArray fitted;
    double r2 = 0;
    double adjustedR2 = 0;
    std::vector<int> progress;
    // Sum of squares of the fitted values the caller holds after each iteration.
    std::vector<double> sumsOfSquares;
};

int Observations(const SingleMatrix& data) { return data.rowHi(); }

double SumOfSquares(const SingleMatrix& data, const SingleArray& fitted)
{
    double ss = 0;
    for (int i = 1; i <= Observations(data); ++i)
        ss += (static_cast<double>(fitted(i)) - data(i, 2)) * (static_cast<double>(fitted(i)) - data(i, 2));
    return ss;
}

FitOutcome RunFit(const FitSetup& setup)
{
    FitOutcome out;
    out.note = setup.note;
    out.marks = setup.marks;
    out.estimates = setup.start;
    const int n = Observations(setup.data);
    out.fitted = SingleArray(0, n, 0.0f);
    out.ok = FitMarquardt(
        setup.model, out.note, setup.p, n, setup.data, out.marks, out.estimates, out.standardErrors, out.fitted,
        setup.minima, setup.maxima,
        [&](int iteration) {
            out.progress.push_back(iteration);
            out.sumsOfSquares.push_back(SumOfSquares(setup.data, out.fitted));
        },
        out.r2, out.adjustedR2);
    return out;
}

// Length-at-age data of the seasonal curve (C = 0: the plain curve).
SingleMatrix AgeLengthData(const std::vector<double>& ages, double Loo, double K, double C, double WP, double t0)
{
    SingleMatrix data(0, static_cast<int>(ages.size()), 0, 2, 0.0f);
    for (int i = 1; i <= static_cast<int>(ages.size()); ++i) {
        data(i, 1) = static_cast<float>(ages[static_cast<std::size_t>(i - 1)]);
        data(i, 2) = static_cast<float>(SeasonalLength(data(i, 1), Loo, K, C, WP, t0));
    }
    return data;
}

std::vector<double> Ages(double first, double step, int count)
{
    std::vector<double> ages;
    for (int i = 0; i < count; ++i)
        ages.push_back(first + step * i);
    return ages;
}

FitSetup PlainCurveSetup()
{
    FitSetup s;
    s.model = 1;
    s.data = AgeLengthData(Ages(0.5, 0.5, 20), 80, 0.3, 0, 0, -0.5);
    s.start = SingleArray(1, {60, 0.5f, 0, 0, 0});
    s.minima = SingleArray(1, {10, 0.01f, 0, 0, -3});
    s.maxima = SingleArray(1, {200, 3, 0, 0, 3});
    return s;
}

} // namespace

TEST(MarquardtFit, RecoversThePlainGrowthCurve)
{
    const FitSetup setup = PlainCurveSetup();
    const FitOutcome fit = RunFit(setup);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, kNoteConvergenceMet);
    EXPECT_NEAR(fit.estimates(1), 80, 1e-3);
    EXPECT_NEAR(fit.estimates(2), 0.3, 1e-5);
    EXPECT_NEAR(fit.estimates(5), -0.5, 1e-4);
    EXPECT_NEAR(fit.r2, 1, 1e-9);
    EXPECT_NEAR(fit.adjustedR2, 1, 1e-9);
    for (int i = 1; i <= 20; ++i)
        EXPECT_NEAR(fit.fitted(i), setup.data(i, 2), 1e-3) << i;
    // C and WP, not read by this model, are held by equal constraints at 0:
    // on both constraints, they end with "**"; the other marks stay as passed.
    EXPECT_TRUE(HasBoundsAndValues(fit.marks, 1, {std::string("a"), std::string("b"), std::string("**"),
                                                  std::string("**"), std::string("e")}));
    EXPECT_EQ(fit.progress.front(), 1);
    EXPECT_EQ(fit.progress.back(), static_cast<int>(fit.progress.size()));
}

TEST(MarquardtFit, RecoversTheSeasonalGrowthCurve)
{
    FitSetup s;
    s.model = 2;
    s.data = AgeLengthData(Ages(0.1, 0.1, 50), 60, 0.8, 0.7, 0.3, -0.2);
    s.start = SingleArray(1, {50, 0.5f, 0.3f, 0.5f, 0});
    s.minima = SingleArray(1, {10, 0.01f, 0, 0, -2});
    s.maxima = SingleArray(1, {200, 3, 1, 1, 2});
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, kNoteConvergenceMet);
    const double expected[5] = {60, 0.8, 0.7, 0.3, -0.2};
    const double tolerance[5] = {1e-3, 1e-5, 1e-4, 1e-4, 1e-4};
    for (int j = 1; j <= 5; ++j)
        EXPECT_NEAR(fit.estimates(j), expected[j - 1], tolerance[j - 1]) << "parameter " << j;
    for (int j = 1; j <= 5; ++j) {
        EXPECT_GE(fit.standardErrors(j), 0) << j;
        EXPECT_LT(fit.standardErrors(j), 1e-3) << j;
    }
    EXPECT_NEAR(fit.r2, 1, 1e-9);
}

TEST(MarquardtFit, GrowthIncrementsCarryTheirOwnLengthAtTagging)
{
    // A tagging table of 30 records of which every third is left out: the
    // rows handed to the fit are not the table's rows, and each row carries
    // the length at tagging of its own record.
    const double Loo = 70, K = 0.6, C = 0.5, WP = 0.2;
    struct Record {
        double t1, t2, L1;
    };
    std::vector<Record> included;
    for (int r = 1; r <= 30; ++r) {
        const Record rec{0.05 * r, 0.05 * r + 0.3 + 0.04 * r, 15.0 + 1.5 * r};
        if (r % 3 != 0)
            included.push_back(rec);
    }
    const int n = static_cast<int>(included.size());
    SingleMatrix data(0, n, 0, 4, 0.0f);
    for (int i = 1; i <= n; ++i) {
        const Record& rec = included[static_cast<std::size_t>(i - 1)];
        data(i, kColumnX) = static_cast<float>(rec.t1);
        data(i, kColumnTimeRecapture) = static_cast<float>(rec.t2);
        data(i, kColumnLengthTagging) = static_cast<float>(rec.L1);
        data(i, kColumnY) = static_cast<float>(
            SeasonalIncrement(data(i, kColumnX), data(i, kColumnTimeRecapture), data(i, kColumnLengthTagging), Loo, K, C, WP));
    }
    FitSetup s;
    s.model = 3;
    s.p = 4;
    s.data = data;
    s.start = SingleArray(1, {90, 0.3f, 0.2f, 0.5f});
    s.minima = SingleArray(1, {50, 0.01f, 0, 0});
    s.maxima = SingleArray(1, {200, 3, 1, 1});
    s.marks = StringArray(1, 4);
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, kNoteConvergenceMet);
    EXPECT_NEAR(fit.estimates(1), Loo, 1e-3);
    EXPECT_NEAR(fit.estimates(2), K, 1e-4);
    EXPECT_NEAR(fit.estimates(3), C, 1e-3);
    EXPECT_NEAR(fit.estimates(4), WP, 1e-3);
    for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(fit.fitted(i), data(i, kColumnY), 1e-3) << i;
}

TEST(MarquardtFit, StartValuesThatFitExactlyStopAtOnce)
{
    FitSetup s = PlainCurveSetup();
    s.start = SingleArray(1, {80, 0.3f, 0, 0, -0.5f});
    s.data = AgeLengthData(Ages(0.5, 0.5, 20), s.start(1), s.start(2), 0, 0, s.start(5));
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, kNoteConvergenceMet);
    EXPECT_EQ(fit.progress, std::vector<int>{1});
    EXPECT_EQ(ValuesOf(fit.estimates), ValuesOf(s.start));
    EXPECT_TRUE(HasBoundsAndValues(fit.standardErrors, 1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(MarquardtFit, MoreThanFiveParametersAreRefused)
{
    FitSetup s = PlainCurveSetup();
    s.p = 6;
    s.start = SingleArray(1, {60, 0.5f, 0, 0, 0, 1});
    s.minima = SingleArray(1, {10, 0.01f, 0, 0, -3, 0});
    s.maxima = SingleArray(1, {200, 3, 0, 0, 3, 2});
    s.marks = StringArray(1, 6);
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, kNoteAssumptionsNotMet);
    EXPECT_EQ(fit.progress, std::vector<int>{1});
    EXPECT_EQ(ValuesOf(fit.estimates), ValuesOf(s.start));
    for (int j = 1; j <= 6; ++j)
        EXPECT_EQ(fit.standardErrors(j), 0) << j;
    EXPECT_TRUE(std::isfinite(fit.r2));
}

TEST(MarquardtFit, ConstraintsHoldAndMarkTheEstimates)
{
    struct Case {
        const char* name;
        int parameter;
        float minimum, maximum;
        float expected;
        const char* mark;
    };
    const Case cases[] = {
        {"K fixed", 2, 0.35f, 0.35f, 0.35f, "**"},
        {"Loo below its maximum", 1, 10, 70, 70, "**"},
        {"t0 above its minimum", 5, -0.2f, 3, -0.2f, "*"},
        {"start on the maximum", 1, 10, 80, 80, "**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitSetup s = PlainCurveSetup();
        s.minima(c.parameter) = c.minimum;
        s.maxima(c.parameter) = c.maximum;
        if (std::string(c.name) == "start on the maximum")
            s.start(1) = 80;
        const FitOutcome fit = RunFit(s);
        ASSERT_TRUE(fit.ok);
        EXPECT_EQ(fit.estimates(c.parameter), c.expected);
        EXPECT_EQ(fit.marks(c.parameter), c.mark);
        for (int j = 1; j <= 5; ++j) {
            EXPECT_GE(fit.estimates(j), s.minima(j)) << j;
            EXPECT_LE(fit.estimates(j), s.maxima(j)) << j;
        }
        if (std::string(c.name) == "K fixed") {
            // Every accepted trial is clamped to the fixed value.
            EXPECT_GT(fit.progress.size(), 2u);
        }
    }
}

TEST(MarquardtFit, DampingLimitKeepsTheLastAcceptedEstimates)
{
    // Plain curve with small residuals: the fit ends when no damping finds an
    // improvement; the failed trial at the damping limit is not taken.
    const double offsets[8] = {0.06, -0.04, 0.05, -0.07, 0.03, 0.05, -0.06, 0.02};
    FitSetup s;
    s.model = 1;
    s.data = SingleMatrix(0, 8, 0, 2, 0.0f);
    for (int i = 1; i <= 8; ++i) {
        const double x = 0.5 * i;
        s.data(i, 1) = static_cast<float>(x);
        s.data(i, 2) = static_cast<float>(90 * (1 - std::exp(-0.8 * (x + 0.6))) + offsets[i % 8]);
    }
    s.start = SingleArray(1, {150, 2, 0, 0, 0});
    s.minima = SingleArray(1, {1, 0.01f, 0, 0, -5});
    s.maxima = SingleArray(1, {1000, 10, 0, 0, 5});
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    ASSERT_EQ(fit.note, kNoteNoImprovement);
    for (std::size_t k = 1; k < fit.sumsOfSquares.size(); ++k)
        EXPECT_LE(fit.sumsOfSquares[k], fit.sumsOfSquares[k - 1]) << "iteration " << k + 1;
    // The estimates and fitted values returned describe one parameter vector.
    for (int i = 1; i <= 8; ++i)
        EXPECT_NEAR(fit.fitted(i),
                    SeasonalLength(s.data(i, 1), fit.estimates(1), fit.estimates(2), 0, 0, fit.estimates(5)), 2e-4);
}

TEST(MarquardtFit, IterationCapLeavesTheNoteAsPassed)
{
    // A seasonal fit that creeps along its winter-point constraint for far
    // longer than the cap allows.
    const float points[11][2] = {{3.01789331f, 19.5766068f}, {7.12581396f, 37.872467f}, {6.96191454f, 37.4341164f},
                                 {5.00458288f, 30.1376972f}, {6.97225332f, 37.6296883f}, {6.70379066f, 36.9283752f},
                                 {5.80316162f, 33.4539452f}, {4.8227973f, 29.108202f},   {7.86163187f, 40.8379097f},
                                 {4.61785269f, 28.2828159f}, {3.66296244f, 23.7914581f}};
    FitSetup s;
    s.model = 2;
    s.data = SingleMatrix(0, 11, 0, 2, 0.0f);
    for (int i = 1; i <= 11; ++i) {
        s.data(i, 1) = points[i - 1][0];
        s.data(i, 2) = points[i - 1][1];
    }
    s.start = SingleArray(1, {135.96582f, 0.0619256981f, 0.0328610539f, 0.296610475f, 0.316120565f});
    s.minima = SingleArray(1, {1, 0.001f, 0, 0, -5});
    s.maxima = SingleArray(1, {1000, 10, 1, 1, 5});
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, "as passed");
    ASSERT_EQ(fit.progress.size(), 1000u);
    EXPECT_EQ(fit.progress.back(), 1000);
    EXPECT_TRUE(std::isfinite(fit.r2));
    EXPECT_GT(fit.r2, 0.9);
    EXPECT_TRUE(std::isfinite(fit.adjustedR2));
}

TEST(MarquardtFit, ManyObservationsAreNotLimitedByTheDerivativeStore)
{
    // (p - 1) × n far beyond 32767.
    const FitSetup base = PlainCurveSetup();
    FitSetup s = base;
    s.data = AgeLengthData(Ages(0.001, 0.001, 12000), 80, 0.3, 0, 0, -0.5);
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    EXPECT_NEAR(fit.estimates(1), 80, 1e-2);
    EXPECT_NEAR(fit.estimates(2), 0.3, 1e-4);
    EXPECT_EQ(fit.fitted.hi(), 12000);
}

TEST(MarquardtFit, FitsOneRowMoreThanParametersWithoutAnAdjustedStatistic)
{
    FitSetup s = PlainCurveSetup();
    std::string note;
    StringArray marks(1, 5);
    SingleArray estimates = s.start, se(1, 5), fitted(1, 6);
    double r2 = -1, adj = -1;
    ASSERT_TRUE(FitMarquardt(1, note, 5, 6, s.data, marks, estimates, se, fitted, s.minima, s.maxima, nullptr, r2,
                             adj));
    EXPECT_FALSE(note.empty());
    EXPECT_NEAR(estimates(1), 80, 0.5);
    EXPECT_NEAR(r2, 1, 1e-4);
    EXPECT_TRUE(std::isnan(adj));
}

TEST(MarquardtFit, RefusesWhatIsNoFitAndReportsComputationalFailures)
{
    FitSetup s = PlainCurveSetup();
    struct Case {
        const char* name;
        int model, p, n;
    };
    const Case cases[] = {{"model 4", 4, 5, 20}, {"too few parameters", 1, 4, 20}, {"n = p", 1, 5, 5},
                          {"more rows than data", 1, 5, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string note = "as passed";
        StringArray marks(1, 5);
        SingleArray estimates = s.start, se(1, 5), fitted(1, 21);
        double r2 = -1, adj = -1;
        EXPECT_FALSE(FitMarquardt(c.model, note, c.p, c.n, s.data, marks, estimates, se, fitted, s.minima, s.maxima,
                                  nullptr, r2, adj));
        EXPECT_EQ(note, "as passed");
        EXPECT_EQ(ValuesOf(estimates), ValuesOf(s.start));
    }
    // Overflow of the model at the start values: the fit ends with a failure
    // and leaves the caller's arguments as they were.
    FitSetup overflow = PlainCurveSetup();
    overflow.start(2) = -9;
    overflow.minima(2) = -10;
    overflow.data(20, 1) = 100;
    const FitOutcome fit = RunFit(overflow);
    EXPECT_FALSE(fit.ok);
    EXPECT_EQ(fit.note, "as passed");
    EXPECT_TRUE(fit.progress.empty());
    EXPECT_EQ(ValuesOf(fit.estimates), ValuesOf(overflow.start));
    EXPECT_STREQ(kMarquardtErrorText, "Computational error, adjust limit.");
    EXPECT_STREQ(kMarquardtErrorTitle, "Computational Error");
}
