#include "numerics/MarquardtFit.h"

#include "NumericsTestUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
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

// Lowers the damping limit for the life of the object.
struct ScopedDampingLimit {
    explicit ScopedDampingLimit(double limit) { SetMarquardtDampingLimit(limit); }
    ~ScopedDampingLimit() { SetMarquardtDampingLimit(0); }
};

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

// Lengths far from 0 with a narrow spread (old fish, in millimetres): R² is
// 1 - SSE/Syy with Syy summed here from the deviations from the mean, in long
// double.
TEST(MarquardtFit, FitStatisticHoldsForLengthsFarFromZero)
{
    FitSetup s = PlainCurveSetup();
    s.data = AgeLengthData(Ages(30, 0.5, 21), 1000, 0.05, 0, 0, 0);
    const int n = Observations(s.data);
    for (int i = 1; i <= n; ++i)
        s.data(i, 2) += static_cast<float>(8 * std::sin(3.0 * i));
    s.start = SingleArray(1, {900, 0.1f, 0, 0, 0});
    s.minima = SingleArray(1, {100, 0.001f, 0, 0, -3});
    s.maxima = SingleArray(1, {5000, 3, 0, 0, 3});
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok) << fit.note;
    long double mean = 0, syy = 0;
    for (int i = 1; i <= n; ++i)
        mean += s.data(i, 2);
    mean /= n;
    for (int i = 1; i <= n; ++i)
        syy += (s.data(i, 2) - mean) * (s.data(i, 2) - mean);
    const double r2 = 1 - SumOfSquares(s.data, fit.fitted) / static_cast<double>(syy);
    ASSERT_GT(r2, 0.5);
    ASSERT_LT(r2, 0.99);
    EXPECT_NEAR(fit.r2, r2, 1e-6);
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

TEST(MarquardtFit, DampingLimitKeepsTheLastAcceptedEstimatesAndSaysTheFitStoppedShort)
{
    // A start far off whose first steps fail: with the damping limit lowered
    // the fit ends at it, far from the optimum. The failed trial is not taken,
    // and the note does not call that convergence.
    const double offsets[8] = {0.06, -0.04, 0.05, -0.07, 0.03, 0.05, -0.06, 0.02};
    FitSetup s;
    s.model = 1;
    s.data = SingleMatrix(0, 8, 0, 2, 0.0f);
    for (int i = 1; i <= 8; ++i) {
        const double x = 0.5 * i;
        s.data(i, 1) = static_cast<float>(x);
        s.data(i, 2) = static_cast<float>(90 * (1 - std::exp(-0.8 * (x + 0.6))) + offsets[i % 8]);
    }
    s.start = SingleArray(1, {500, 5, 0, 0, -3});
    s.minima = SingleArray(1, {1, 0.01f, 0, 0, -5});
    s.maxima = SingleArray(1, {1000, 10, 0, 0, 5});
    const ScopedDampingLimit limit(0.01);
    const FitOutcome fit = RunFit(s);
    ASSERT_TRUE(fit.ok);
    ASSERT_EQ(fit.note, kNoteDampingLimit);
    EXPECT_FALSE(NoteSaysConverged(fit.note));
    for (std::size_t k = 1; k < fit.sumsOfSquares.size(); ++k)
        EXPECT_LE(fit.sumsOfSquares[k], fit.sumsOfSquares[k - 1]) << "iteration " << k + 1;
    // The estimates and fitted values returned describe one parameter vector.
    for (int i = 1; i <= 8; ++i)
        EXPECT_NEAR(fit.fitted(i),
                    SeasonalLength(s.data(i, 1), fit.estimates(1), fit.estimates(2), 0, 0, fit.estimates(5)), 2e-4);
    EXPECT_GT(std::fabs(fit.estimates(1) - 90), 1) << "stopped short of the optimum";

    // With the usual limit the same fit reaches it.
    SetMarquardtDampingLimit(0);
    const FitOutcome full = RunFit(s);
    EXPECT_EQ(full.note, kNoteConvergenceMet);
    EXPECT_NEAR(full.estimates(1), 90, 0.5);
}

TEST(MarquardtFit, IterationCapLeavesTheNoteAsPassed)
{
    FitSetup s;
    s.model = 2;
    s.data = AgeLengthData(Ages(0.1, 0.1, 50), 60, 0.8, 0.7, 0.3, -0.2);
    s.start = SingleArray(1, {50, 0.5f, 0.3f, 0.5f, 0});
    s.minima = SingleArray(1, {10, 0.01f, 0, 0, -2});
    s.maxima = SingleArray(1, {200, 3, 1, 1, 2});
    SetMarquardtIterationCap(4);
    const FitOutcome fit = RunFit(s);
    SetMarquardtIterationCap(0);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.note, "as passed");
    EXPECT_EQ(fit.progress, (std::vector<int>{1, 2, 3, 4}));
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

// ---------------------------------------------------------------------------
// Every fit ends at the bounded least-squares optimum, found here without the
// fit: the models are linear in Loo, so for given K, C, WP and t0 the best Loo
// within its constraints is a closed form; the other free parameters are
// searched on a grid over their constraints, and the best grid points are
// polished by Nelder and Mead's (1965) simplex, restarted until it stops
// improving.
namespace {

// Normal deviates by Box and Muller (1958) over a 64-bit linear congruential
// generator: the same numbers on every platform.
class Scatter {
public:
    explicit Scatter(std::uint64_t seed) : state_(seed * 7919u) {}
    double Uniform()
    {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
    }
    double Normal()
    {
        const double u = Uniform(), v = Uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::uint64_t state_;
};

struct OptimumCase {
    explicit OptimumCase(std::string what) : name(std::move(what)) {}
    std::string name;
    int model = 1;
    SingleMatrix data;
    std::vector<float> start, minimum, maximum; // p values: Loo, K, C, WP(, t0)
};

int ParameterCount(const OptimumCase& c) { return static_cast<int>(c.start.size()); }

// Length at age with a scatter of sigma, ages and lengths as a file holds them.
SingleMatrix ScatteredLengths(const std::vector<double>& ages, double Loo, double K, double C, double WP, double t0,
                              double sigma, std::uint64_t seed)
{
    Scatter scatter(seed);
    SingleMatrix data(0, static_cast<int>(ages.size()), 0, 2, 0.0f);
    for (int i = 1; i <= static_cast<int>(ages.size()); ++i) {
        data(i, 1) = static_cast<float>(ages[static_cast<std::size_t>(i - 1)]);
        data(i, 2) = static_cast<float>(SeasonalLength(data(i, 1), Loo, K, C, WP, t0) + sigma * scatter.Normal());
    }
    return data;
}

// Tag and recapture records over the years from 1995: tagged at lengths from
// 10 to 60, at liberty from two months to two years.
SingleMatrix ScatteredIncrements(int n, double Loo, double K, double C, double WP, double sigma, std::uint64_t seed)
{
    Scatter scatter(seed);
    SingleMatrix data(0, n, 0, 4, 0.0f);
    for (int i = 1; i <= n; ++i) {
        const double t1 = 1995 + 3 * scatter.Uniform();
        const double t2 = t1 + 0.15 + 1.85 * scatter.Uniform();
        data(i, kColumnX) = static_cast<float>(t1);
        data(i, kColumnTimeRecapture) = static_cast<float>(t2);
        data(i, kColumnLengthTagging) = static_cast<float>(10 + 50 * scatter.Uniform());
        data(i, kColumnY) = static_cast<float>(SeasonalIncrement(data(i, kColumnX), data(i, kColumnTimeRecapture),
                                                                 data(i, kColumnLengthTagging), Loo, K, C, WP) +
                                               sigma * scatter.Normal());
    }
    return data;
}

// The length-at-age window's defaults: Loo from the smallest length to twice
// the largest, starting at the largest; K from 0.01 to 10, starting at 1; C,
// WP and t0 held at 0.
void LengthAtAgeDefaults(OptimumCase& c)
{
    float smallest = c.data(1, 2), largest = c.data(1, 2);
    for (int i = 1; i <= c.data.rowHi(); ++i) {
        smallest = std::min(smallest, c.data(i, 2));
        largest = std::max(largest, c.data(i, 2));
    }
    c.minimum = {smallest, 0.01f, 0, 0, 0};
    c.start = {largest, 1, 0, 0, 0};
    c.maximum = {2 * largest, 10, 0, 0, 0};
}

// Appeldoorn's window's defaults: Loo from the largest length at recapture to
// twice it, starting 10 % above it; K from 0.1 to 10, starting at 1; C and WP
// held at 0.
void AppeldoornDefaults(OptimumCase& c)
{
    float largest = -99;
    for (int i = 1; i <= c.data.rowHi(); ++i)
        largest = std::max(largest, c.data(i, kColumnLengthTagging) + c.data(i, kColumnY));
    c.minimum = {largest, 0.1f, 0, 0};
    c.start = {1.1f * largest, 1, 0, 0};
    c.maximum = {2 * largest, 10, 0, 0};
}

std::vector<double> Range(double first, double last, double step, int each = 1)
{
    std::vector<double> values;
    for (double v = first; v <= last + 1e-9; v += step)
        for (int k = 0; k < each; ++k)
            values.push_back(v);
    return values;
}

// The sum of squares of a case in double precision; theta by position 1..5
// (index 0 unused).
class LeastSquares {
public:
    explicit LeastSquares(const OptimumCase& c) : c_(c), n_(c.data.rowHi()) {}

    double SumOfSquares(const std::array<double, 6>& theta) const
    {
        double ss = 0;
        for (int i = 1; i <= n_; ++i) {
            const double r = Model(i, theta) - c_.data(i, kColumnY);
            ss += r * r;
        }
        return ss;
    }

    // For K, C, WP and t0 in theta, sets the best Loo within its constraints
    // (or its held value) and returns the sum of squares.
    double Profile(std::array<double, 6>& theta) const
    {
        const double lo = c_.minimum[0], hi = c_.maximum[0];
        if (lo < hi) {
            // f = Loo g - L1 g with g = 1 - e^E (L1 = 0 for length at age).
            double gg = 0, gy = 0;
            for (int i = 1; i <= n_; ++i) {
                const double l1 = c_.model == 3 ? c_.data(i, kColumnLengthTagging) : 0.0;
                const double g = Shape(i, theta);
                gg += g * g;
                gy += g * (c_.data(i, kColumnY) + l1 * g);
            }
            theta[1] = gg > 0 ? std::clamp(gy / gg, lo, hi) : lo;
        } else {
            theta[1] = lo;
        }
        return SumOfSquares(theta);
    }

    double Model(int i, const std::array<double, 6>& t) const
    {
        if (c_.model == 3)
            return SeasonalIncrement(c_.data(i, kColumnX), c_.data(i, kColumnTimeRecapture),
                                     c_.data(i, kColumnLengthTagging), t[1], t[2], t[3], t[4]);
        return SeasonalLength(c_.data(i, kColumnX), t[1], t[2], c_.model == 2 ? t[3] : 0.0, t[4], t[5]);
    }

private:
    // The factor 1 - e^E that multiplies Loo (Loo - L1 for increments).
    double Shape(int i, const std::array<double, 6>& t) const
    {
        if (c_.model == 3)
            return SeasonalIncrement(c_.data(i, kColumnX), c_.data(i, kColumnTimeRecapture), 0, 1, t[2], t[3], t[4]);
        return SeasonalLength(c_.data(i, kColumnX), 1, t[2], c_.model == 2 ? t[3] : 0.0, t[4], t[5]);
    }

    const OptimumCase& c_;
    const int n_;
};

struct Optimum {
    std::array<double, 6> theta{};
    double ss = 0;
};

// The seasonal models read WP as a phase of the year, sin 2π(t - WP + 0.5):
// constraints that take in the whole year bound no curve.
bool WinterPointIsAPhase(const OptimumCase& c)
{
    return c.model != 1 && c.minimum[3] <= 0 && c.maximum[3] >= 1;
}

// How far apart two values of a parameter are: a phase the short way round the year.
double Apart(const OptimumCase& c, int j, double a, double b)
{
    const double d = std::fabs(a - b);
    return j == 4 && WinterPointIsAPhase(c) ? std::min(d - std::floor(d), 1 - (d - std::floor(d))) : d;
}

// The bounded least-squares optimum of a case.
Optimum BoundedOptimum(const OptimumCase& c)
{
    const LeastSquares ls(c);
    const int p = ParameterCount(c);
    // The free parameters other than Loo that the model reads.
    std::vector<int> dims;
    for (int j = 2; j <= p; ++j) {
        const bool read = c.model == 2 || (c.model == 1 ? j == 2 || j == 5 : true);
        if (read && c.minimum[static_cast<std::size_t>(j - 1)] < c.maximum[static_cast<std::size_t>(j - 1)])
            dims.push_back(j);
    }
    const int d = static_cast<int>(dims.size());
    std::array<double, 6> base{};
    for (int j = 1; j <= p; ++j)
        base[static_cast<std::size_t>(j)] = c.minimum[static_cast<std::size_t>(j - 1)];
    // u in [0, 1]^d maps onto the constraints; a phase goes round the year.
    const auto phase = [&](int k) { return dims[static_cast<std::size_t>(k)] == 4 && WinterPointIsAPhase(c); };
    auto evaluate = [&](const std::vector<double>& u, std::array<double, 6>& theta) {
        theta = base;
        for (int k = 0; k < d; ++k) {
            const std::size_t j = static_cast<std::size_t>(dims[static_cast<std::size_t>(k)]);
            const double x = u[static_cast<std::size_t>(k)];
            theta[j] = phase(k) ? x - std::floor(x)
                                : c.minimum[j - 1] + std::clamp(x, 0.0, 1.0) *
                                                         (static_cast<double>(c.maximum[j - 1]) - c.minimum[j - 1]);
        }
        return ls.Profile(theta);
    };
    std::array<double, 6> theta{};
    if (d == 0) {
        Optimum o;
        o.ss = evaluate({}, o.theta);
        return o;
    }

    // The grid.
    const int points = d == 1 ? 2001 : d == 2 ? 121 : d == 3 ? 25 : 13;
    std::vector<std::pair<double, std::vector<double>>> grid;
    std::vector<int> counter(static_cast<std::size_t>(d), 0);
    for (;;) {
        std::vector<double> u(static_cast<std::size_t>(d));
        for (int k = 0; k < d; ++k)
            u[static_cast<std::size_t>(k)] = counter[static_cast<std::size_t>(k)] / (points - 1.0);
        grid.emplace_back(evaluate(u, theta), u);
        int k = 0;
        while (k < d && ++counter[static_cast<std::size_t>(k)] == points)
            counter[static_cast<std::size_t>(k++)] = 0;
        if (k == d)
            break;
    }
    std::partial_sort(grid.begin(), grid.begin() + 3, grid.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });

    // The simplex from each of the three best grid points.
    auto simplex = [&](std::vector<double> start, double size) {
        std::vector<std::vector<double>> v(static_cast<std::size_t>(d + 1), start);
        for (int k = 0; k < d; ++k) {
            double& x = v[static_cast<std::size_t>(k + 1)][static_cast<std::size_t>(k)];
            x = x + size <= 1 ? x + size : x - size;
        }
        std::vector<double> f(v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            f[i] = evaluate(v[i], theta);
        auto clampTo = [&](std::vector<double> u) {
            for (int k = 0; k < d; ++k)
                if (!phase(k))
                    u[static_cast<std::size_t>(k)] = std::clamp(u[static_cast<std::size_t>(k)], 0.0, 1.0);
            return u;
        };
        for (int iteration = 0; iteration < 20000; ++iteration) {
            std::vector<std::size_t> order(v.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f[a] < f[b]; });
            const std::size_t best = order.front(), worst = order.back(), second = order[order.size() - 2];
            double spread = 0;
            for (const auto& x : v)
                for (int k = 0; k < d; ++k)
                    spread = std::max(spread, std::fabs(x[static_cast<std::size_t>(k)] - v[best][static_cast<std::size_t>(k)]));
            if (spread < 1e-13)
                break;
            std::vector<double> centre(static_cast<std::size_t>(d), 0.0);
            for (std::size_t i = 0; i < v.size(); ++i)
                if (i != worst)
                    for (int k = 0; k < d; ++k)
                        centre[static_cast<std::size_t>(k)] += v[i][static_cast<std::size_t>(k)] / d;
            auto along = [&](double t) {
                std::vector<double> x(static_cast<std::size_t>(d));
                for (int k = 0; k < d; ++k)
                    x[static_cast<std::size_t>(k)] = centre[static_cast<std::size_t>(k)] +
                                                     t * (v[worst][static_cast<std::size_t>(k)] - centre[static_cast<std::size_t>(k)]);
                return clampTo(x);
            };
            const std::vector<double> reflected = along(-1);
            const double fr = evaluate(reflected, theta);
            if (fr < f[best]) {
                const std::vector<double> expanded = along(-2);
                const double fe = evaluate(expanded, theta);
                v[worst] = fe < fr ? expanded : reflected, f[worst] = std::min(fe, fr);
            } else if (fr < f[second]) {
                v[worst] = reflected, f[worst] = fr;
            } else {
                const std::vector<double> contracted = along(fr < f[worst] ? -0.5 : 0.5);
                const double fc = evaluate(contracted, theta);
                if (fc < std::min(fr, f[worst])) {
                    v[worst] = contracted, f[worst] = fc;
                } else {
                    for (std::size_t i = 0; i < v.size(); ++i)
                        if (i != best) {
                            for (int k = 0; k < d; ++k)
                                v[i][static_cast<std::size_t>(k)] =
                                    (v[i][static_cast<std::size_t>(k)] + v[best][static_cast<std::size_t>(k)]) / 2;
                            f[i] = evaluate(v[i], theta);
                        }
                }
            }
        }
        const std::size_t best = static_cast<std::size_t>(std::min_element(f.begin(), f.end()) - f.begin());
        return std::make_pair(f[best], v[best]);
    };
    std::pair<double, std::vector<double>> found{std::numeric_limits<double>::infinity(), {}};
    for (int g = 0; g < 3; ++g) {
        std::pair<double, std::vector<double>> at = simplex(grid[static_cast<std::size_t>(g)].second, 0.5 / (points - 1));
        // Restarts until a restart no longer improves.
        for (int restart = 0; restart < 50; ++restart) {
            const auto again = simplex(at.second, 1e-3);
            const bool better = again.first < at.first * (1 - 1e-15);
            if (again.first < at.first)
                at = again;
            if (!better)
                break;
        }
        if (at.first < found.first)
            found = at;
    }
    Optimum o;
    o.ss = evaluate(found.second, o.theta);
    return o;
}

// A case of the length-at-age window on its defaults (model 1, or 2 for
// the seasonal curve).
OptimumCase LengthAtAge(std::string name, SingleMatrix data, int model = 1)
{
    OptimumCase c(std::move(name));
    c.model = model;
    c.data = std::move(data);
    LengthAtAgeDefaults(c);
    return c;
}

// The seasonal curve with K, C and WP free from the same start, t0 within
// [t0Min, t0Max].
OptimumCase SeasonalLengthAtAge(std::string name, SingleMatrix data, float t0Min, float t0Max)
{
    OptimumCase c = LengthAtAge(std::move(name), std::move(data), 2);
    c.minimum = {c.minimum[0], 0.01f, 0, 0, t0Min};
    c.start = {c.start[0], 1, 0.5f, 0.5f, 0};
    c.maximum = {c.maximum[0], 3, 1, 1, t0Max};
    return c;
}

// A case of Appeldoorn's window on its defaults.
OptimumCase AppeldoornCase(std::string name, SingleMatrix data)
{
    OptimumCase c(std::move(name));
    c.model = 3;
    c.data = std::move(data);
    AppeldoornDefaults(c);
    return c;
}

std::vector<OptimumCase> OptimumCases()
{
    std::vector<OptimumCase> cases;
    {
        // Nine fish generated on Loo 62, K 0.173 and t0 -0.39 with a scatter
        // of 2.9 cm, fitted with t0 held at 0: the fit used to stop at Loo
        // 61.70, K 0.1715, its sum of squares 0.8 % above the optimum at
        // 63.54, 0.1630, and called that convergence.
        const float rows[9][2] = {{0.955108941f, 12.6534719f}, {1.96567249f, 19.6207981f}, {2.96196842f, 23.561861f},
                                  {4.03226089f, 28.9025078f},  {4.90449953f, 33.9362831f}, {5.99408817f, 41.1157722f},
                                  {6.95971584f, 39.191391f},   {8.0534296f, 48.6511078f},  {8.90479469f, 49.5731201f}};
        SingleMatrix data(0, 9, 0, 2, 0.0f);
        for (int i = 1; i <= 9; ++i)
            data(i, 1) = rows[i - 1][0], data(i, 2) = rows[i - 1][1];
        cases.push_back(LengthAtAge("t0 held at 0 with the window's defaults", data));
    }
    cases.push_back(LengthAtAge("t0 held at 0, three fish an age",
                                ScatteredLengths(Range(1, 12, 1, 3), 80, 0.25, 0, 0, -0.6, 2.5, 11)));
    cases.push_back(LengthAtAge("seven fish, the fewest the window takes",
                                ScatteredLengths(Range(1, 7, 1), 50, 0.4, 0, 0, -0.3, 1.5, 5)));
    {
        OptimumCase c = LengthAtAge("t0 free", ScatteredLengths(Range(0.5, 10, 0.5, 2), 70, 0.3, 0, 0, -0.5, 2, 12));
        c.minimum[4] = -10, c.maximum[4] = 10;
        cases.push_back(c);
    }
    {
        OptimumCase c = LengthAtAge("t0 free, started far off",
                                    ScatteredLengths(Range(0.5, 10, 0.5, 2), 70, 0.3, 0, 0, -0.5, 2, 13));
        c.minimum[4] = -10, c.maximum[4] = 10;
        c.start = {c.maximum[0], 6, 0, 0, 2};
        cases.push_back(c);
    }
    // Fish well short of Loo: Loo and K can nearly make up for each other.
    cases.push_back(
        LengthAtAge("flat: young fish only", ScatteredLengths(Range(0.5, 4, 0.25), 60, 0.3, 0, 0, 0, 0.5, 14)));
    // The same kind of fish where twice the largest length is well short of Loo.
    cases.push_back(
        LengthAtAge("Loo ends on its maximum", ScatteredLengths(Range(0.5, 4, 0.25), 90, 0.12, 0, 0, 0, 0.5, 15)));
    {
        OptimumCase c =
            LengthAtAge("K ends on its minimum", ScatteredLengths(Range(1, 12, 1, 2), 80, 0.25, 0, 0, 0, 2, 16));
        c.minimum[1] = 0.4f, c.start[1] = 0.6f;
        cases.push_back(c);
    }
    {
        OptimumCase c = LengthAtAge("t0 free, ends on its maximum",
                                    ScatteredLengths(Range(1, 10, 0.5), 75, 0.3, 0, 0, 0.4, 1.5, 17));
        c.minimum[4] = -5, c.start[4] = -1, c.maximum[4] = 0;
        cases.push_back(c);
    }
    cases.push_back(SeasonalLengthAtAge("seasonal curve, all five free",
                                        ScatteredLengths(Range(0.1, 4, 0.1), 60, 0.8, 0.7, 0.3, -0.2, 1, 18), -2, 2));
    cases.push_back(SeasonalLengthAtAge("seasonal curve, t0 held at 0",
                                        ScatteredLengths(Range(0.1, 4, 0.1), 60, 0.8, 0.5, 0.6, -0.15, 1, 19), 0, 0));
    cases.push_back(SeasonalLengthAtAge("seasonal curve, C ends on its maximum",
                                        ScatteredLengths(Range(0.1, 4, 0.1), 60, 0.8, 1.4, 0.3, -0.2, 0.5, 20), -2, 2));
    cases.push_back(AppeldoornCase("Appeldoorn, C and WP held at 0", ScatteredIncrements(25, 70, 0.6, 0, 0, 0.8, 21)));
    {
        OptimumCase c =
            AppeldoornCase("Appeldoorn, seasonal, all four free", ScatteredIncrements(40, 70, 0.6, 0.6, 0.2, 0.5, 22));
        c.start = {c.start[0], 1, 0.5f, 0.5f};
        c.maximum = {c.maximum[0], 10, 1, 1};
        cases.push_back(c);
    }
    {
        OptimumCase c = AppeldoornCase("Appeldoorn, started far off", ScatteredIncrements(25, 70, 0.6, 0, 0, 0.8, 23));
        c.start = {c.maximum[0], 8, 0, 0};
        cases.push_back(c);
    }
    // WP is a phase of the year: from a start on the far side of 0 or 1
    // the fit goes round, instead of stopping on the constraint it meets.
    {
        OptimumCase c =
            SeasonalLengthAtAge("seasonal curve, WP just across 0 from its start",
                                ScatteredLengths(Range(0.1, 4, 0.1), 60, 0.8, 0.5, 0.03, -0.2, 1.5, 1), -2, 2);
        c.start[3] = 0.9f;
        cases.push_back(c);
    }
    {
        OptimumCase c = AppeldoornCase("Appeldoorn, WP just across 1 from its start",
                                       ScatteredIncrements(40, 70, 0.6, 0.4, 0.97, 0.6, 1));
        c.start = {c.start[0], 1, 0.5f, 0.2f};
        c.maximum = {c.maximum[0], 10, 1, 1};
        cases.push_back(c);
    }
    {
        // At C = 0 the curve does not depend on WP; the fit has to find
        // the phase that makes C grow.
        OptimumCase c = AppeldoornCase("Appeldoorn started at C 0 and WP 0.5, the data's WP 0.85",
                                       ScatteredIncrements(40, 70, 0.6, 0.8, 0.85, 1.4, 115));
        c.start = {c.start[0], 1, 0, 0.5f};
        c.maximum = {c.maximum[0], 10, 1, 1};
        cases.push_back(c);
    }
    // K and C start on their maxima; the joint step pushes K out while
    // its own gradient leads it in.
    cases.push_back(SeasonalLengthAtAge("seasonal curve, K on its maximum while the data pull it in",
                                        ScatteredLengths(Range(0.1, 4, 0.1), 90, 3.4, 1.2, 0.4, 0, 6, 3), 0, 0));
    {
        // A move of t0 near 0 is measured against 0.001 + |t0|: finer than
        // the rounding of the other estimates lets the optimum be placed.
        OptimumCase c =
            LengthAtAge("t0 free, near 0", ScatteredLengths(Range(0.65, 8, 0.5), 81.5, 1.03, 0, 0, -0.008, 3.36, 638));
        c.minimum[4] = -3, c.maximum[4] = 3;
        cases.push_back(c);
    }
    {
        // Equal sums of squares on either side: the fit used to swing
        // between two neighbouring values of t0 for ever.
        OptimumCase c = SeasonalLengthAtAge(
            "seasonal curve that swung between two points",
            ScatteredLengths(Range(0.3431, 4.4, 0.063), 26.78, 1.232, 0.2647, 0.0695, -1.2358, 2.099, 1105), -2, 2);
        c.start[2] = 0;
        cases.push_back(c);
    }
    return cases;
}

} // namespace

TEST(MarquardtFit, EveryFitEndsAtTheBoundedLeastSquaresOptimum)
{
    for (const OptimumCase& c : OptimumCases()) {
        SCOPED_TRACE(c.name);
        const int p = ParameterCount(c);
        const int n = c.data.rowHi();
        std::string note = "as passed";
        StringArray marks(1, p);
        SingleArray estimates(1, p), se(1, p), fitted(0, n), minima(1, p), maxima(1, p);
        for (int j = 1; j <= p; ++j) {
            const std::size_t k = static_cast<std::size_t>(j - 1);
            estimates(j) = c.start[k], minima(j) = c.minimum[k], maxima(j) = c.maximum[k];
        }
        double r2 = 0, adjusted = 0;
        ASSERT_TRUE(FitMarquardt(c.model, note, p, n, c.data, marks, estimates, se, fitted, minima, maxima, nullptr,
                                 r2, adjusted));
        const Optimum best = BoundedOptimum(c);
        std::array<double, 6> theta{};
        for (int j = 1; j <= p; ++j)
            theta[static_cast<std::size_t>(j)] = estimates(j);
        const double ss = LeastSquares(c).SumOfSquares(theta);
        // The reference is the optimum: the fit cannot do better.
        EXPECT_GE(ss, best.ss * (1 - 1e-9)) << "the reference search missed the optimum";
        std::ostringstream report;
        report << "note '" << note << "', SS " << ss << " against " << best.ss << "; fitted / optimum:";
        bool within = true;
        for (int j = 1; j <= p; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            report << ' ' << estimates(j) << " / " << best.theta[k];
            // 0.1 % of the value, or of the year for a phase.
            const double tolerance = j == 4 && WinterPointIsAPhase(c) ? 1e-3 : 1e-3 * std::fabs(best.theta[k]) + 1e-6;
            if (c.minimum[k - 1] < c.maximum[k - 1] && Apart(c, j, estimates(j), best.theta[k]) > tolerance)
                within = false;
        }
        // Within 0.1 % of the optimum in every free parameter, and the note
        // says so; a fit that stops short says that instead (see
        // DampingLimitKeepsTheLastAcceptedEstimatesAndSaysTheFitStoppedShort).
        EXPECT_TRUE(within && NoteSaysConverged(note)) << report.str();
        // A phase comes back within the year, never on its end.
        if (WinterPointIsAPhase(c)) {
            EXPECT_GE(estimates(4), 0.0f);
            EXPECT_LT(estimates(4), 1.0f);
        }
        // The fitted values handed back are those of the estimates.
        const LeastSquares model(c);
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(fitted(i), model.Model(i, theta), 1e-5 * (1 + std::fabs(fitted(i)))) << i;
    }
}
