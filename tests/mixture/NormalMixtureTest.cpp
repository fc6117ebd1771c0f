/*
 * Fits mixtures of normal components to grouped samples made from known components and requires
 * the truth back within set tolerances, then pins each helper on its own with numbers worked out
 * by hand. The helper tests follow the start values: completed in place, turned into bounds, and
 * interleaved into one vector of mean, s.d. and proportion per component, which the constraints
 * and the likelihood read. That vector leaves out the last proportion, which is 1 minus the
 * others. A 0 among the start s.d.s or proportions stands for "not given", and the arrays built
 * here count from 0.
 */
#include "numerics/NormalMixtureFit.h"

#include "MixtureSamples.h"
#include "numerics/BoundedSimplex.h"
#include "numerics/NormalDistribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

// Builds an array indexed from 0, so that sds(0) belongs to the first component just as row 0 of
// the result matrix does.
Array1<double> Values(std::initializer_list<double> v)
{
    return Array1<double>(0, v);
}

double Total(const Array1<double>& f)
{
    // The start value 0.0 makes the sum a double; a plain 0 would have accumulate add up in int
    // and cut off the fractions.
    return std::accumulate(f.begin(), f.end(), 0.0);
}

// Checks a fitted component against the one the sample was made from. The
// likelihood uses the density at the class midpoint, so a fitted s.d. carries
// Sheppard's w^2/12 of grouping variance on top of the true one.
void ExpectComponent(const Array2<double>& fit, int row, const SyntheticComponent& truth, double total,
                     double meanTolerance, double sdTolerance, double numberTolerance)
{
    // Several components go through this helper, so the trace tells which row a failure belongs
    // to.
    SCOPED_TRACE(row);
    EXPECT_NEAR(fit(row, 0), truth.mean, meanTolerance);
    EXPECT_NEAR(fit(row, 1), truth.sd, sdTolerance);
    EXPECT_NEAR(fit(row, 3), truth.number, numberTolerance);
    // The number is tied to the fitted proportion and the sample total to within rounding, whereas
    // the three checks above allow for the error of the estimate.
    EXPECT_DOUBLE_EQ(fit(row, 3), fit(row, 2) * total);
}

TEST(NormalMixture, RecoversTwoComponentsFromAGroupedSample)
{
    // The 40 classes run from 8 to 48, more than four s.d.s beyond both means (20 - 8 = 12 = 4.8 x
    // 2.5; 48 - 32 = 16 = 4.6 x 3.5), so next to nothing of either component is cut off and the
    // plain normal model fits.
    const std::vector<SyntheticComponent> truth{{20.0, 2.5, 600.0}, {32.0, 3.5, 400.0}};
    const Array1<double> f = MakeGroupedSample(truth, 8.0, 1.0, 40);
    const double total = Total(f);
    // Rough start means only, as typed by a user.
    Array1<double> sds = Values({0.0, 0.0});
    // Two components have one free proportion, the second being the remainder. The fit fills the
    // zeros in, so both arrays must be variables and not temporaries.
    Array1<double> proportions = Values({0.0});
    const MixtureFitResult r =
        FitNormalMixture(Values({18.0, 35.0}), sds, proportions, f, 0.15, 8.0, 1.0, 1e-8, kNormalMixtureModel);
    // A failed fit returns an empty components matrix, so the test has to stop here before it
    // indexes the rows.
    ASSERT_TRUE(r.fitted);
    EXPECT_EQ(r.failure, MixtureFitFailure::None);
    EXPECT_TRUE(r.messages.empty());
    ASSERT_EQ(r.components.rows(), 2);
    ASSERT_EQ(r.components.cols(), 4);
    ExpectComponent(r.components, 0, truth[0], total, 0.05, 0.08, 5.0);
    ExpectComponent(r.components, 1, truth[1], total, 0.08, 0.08, 5.0);
    EXPECT_NEAR(r.components(0, 3) + r.components(1, 3), total, 1e-9 * total);
    // The filled start values were written back.
    EXPECT_DOUBLE_EQ(sds(0), 0.15 * 18.0);
    EXPECT_DOUBLE_EQ(sds(1), 0.15 * 35.0);
    // With no proportion given the components share equally: 1 / 2 for two of them.
    EXPECT_DOUBLE_EQ(proportions(0), 0.5);
}

TEST(NormalMixture, RecoversThreeComponentsFromAGroupedSample)
{
    // The classes run from 5 to 60, five s.d.s below the lowest mean (15 - 5 x 2) and five and a
    // half above the highest (38 + 5.5 x 4).
    const std::vector<SyntheticComponent> truth{{15.0, 2.0, 300.0}, {25.0, 3.0, 500.0}, {38.0, 4.0, 200.0}};
    const Array1<double> f = MakeGroupedSample(truth, 5.0, 1.0, 55);
    const double total = Total(f);
    Array1<double> sds = Values({0.0, 0.0, 0.0});
    Array1<double> proportions = Values({0.0, 0.0});
    const MixtureFitResult r =
        FitNormalMixture(Values({14.0, 27.0, 36.0}), sds, proportions, f, 0.15, 5.0, 1.0, 1e-8, kNormalMixtureModel);
    ASSERT_TRUE(r.fitted);
    ASSERT_EQ(r.components.rows(), 3);
    for (int j = 0; j < 3; ++j)
        ExpectComponent(r.components, j, truth[static_cast<std::size_t>(j)], total, 0.15, 0.15, 8.0);
    EXPECT_NEAR(r.components(0, 2) + r.components(1, 2) + r.components(2, 2), 1.0, 1e-12);
    // The fit is at least as likely as the truth it came from.
    Array1<double> trueVector = Values({15.0, 2.0, 0.3, 25.0, 3.0, 0.5, 38.0, 4.0});
    // The vector above has 3 x 3 - 1 = 8 values; the third proportion, 0.2, follows from 0.3 and
    // 0.5. The sample repeats the lower limit and width given to the fit, without which the two
    // likelihoods could not be compared.
    MixtureSample sample{f, 5.0, 1.0};
    EXPECT_LE(r.negLogLikelihood, ComputeMixtureNegLogLikelihood(trueVector, sample, kNormalMixtureModel));
}

TEST(NormalMixture, TruncatedModelAccountsForTheCutRange)
{
    // One component whose lower part lies below the first class.
    const SyntheticComponent truth{12.0, 3.0, 1000.0};
    // The first class starts at 10, two thirds of an s.d. below the mean, so about a quarter of
    // the 1,000 fall outside the sample.
    const Array1<double> f = MakeGroupedSample({truth}, 10.0, 1.0, 20);
    // Indexed by model number, so both model constants must stay below 3.
    double fits[3] = {};
    for (int model : {kNormalMixtureModel, kTruncatedMixtureModel}) {
        Array1<double> sds = Values({3.0});
        // One component has no free proportion, so an empty array is passed and the fit must
        // report 1. Both arrays are made anew for each model because the fit writes its start
        // values into them.
        Array1<double> proportions;
        const MixtureFitResult r = FitNormalMixture(Values({14.0}), sds, proportions, f, 0.15, 10.0, 1.0, 1e-8, model);
        ASSERT_TRUE(r.fitted) << model;
        EXPECT_DOUBLE_EQ(r.components(0, 2), 1.0);
        fits[model] = r.components(0, 0);
    }
    // What is left of the sample has its mean near 13.3 (12 + 3 x 0.319 / 0.747), which is where
    // the untruncated fit settles; dividing by the share inside the range brings the estimate back
    // to 12.
    EXPECT_NEAR(fits[kTruncatedMixtureModel], 12.0, 0.3);
    EXPECT_GT(fits[kNormalMixtureModel], 13.0); // the untruncated fit sees only the upper part
}

TEST(NormalMixture, StartValuesAreCompletedByTheDocumentedRules)
{
    struct Case {
        const char* name;
        Array1<double> means, sds, proportions;
        double w;
        Array1<double> expectedSds, expectedProportions;
    };
    // A missing s.d. is the mean times a c.v.: 0.15 if none is given, else the mean c.v. of those
    // given, as 2 / 10 = 0.2 makes 4 and 8 of the means 20 and 40. Missing proportions share the
    // remainder with the unstated last one: 0.4 of four components leaves 0.6 / 3 = 0.2 each. A
    // single component gets one proportion of 1 although it has none to estimate.
    const Case cases[] = {
        {"nothing given", Values({20, 40}), Values({0, 0}), Values({0}), 1.0, Values({3, 6}), Values({0.5})},
        {"nothing given, s.d. raised to w", Values({20, 40}), Values({0, 0}), Values({0}), 4.0, Values({4, 6}),
         Values({0.5})},
        {"some s.d.s given: their mean c.v.", Values({10, 20, 40}), Values({2, 0, 0}), Values({0, 0}), 1.0,
         Values({2, 4, 8}), Values({1.0 / 3, 1.0 / 3})},
        {"tiny c.v. raised to 0.01", Values({100, 200}), Values({0.5, 0}), Values({0.3}), 0.1, Values({0.5, 2.0}),
         Values({0.3})},
        {"some proportions given: the rest share", Values({10, 20, 30, 40}), Values({1, 2, 3, 4}), Values({0.4, 0, 0}),
         1.0, Values({1, 2, 3, 4}), Values({0.4, 0.2, 0.2})},
        {"one component, nothing passed", Values({25}), Array1<double>(), Array1<double>(), 1.0, Values({3.75}),
         Values({1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call completes its arguments in place, so it works on copies and the table stays
        // constant.
        Array1<double> sds = c.sds;
        Array1<double> proportions = c.proportions;
        EXPECT_TRUE(ValidateMixtureStart(c.means, sds, proportions, 0.0, c.w, 0.15));
        // The sizes are settled before the loops compare elements: the last case starts from empty
        // arrays that the call itself must enlarge.
        ASSERT_EQ(sds.size(), c.expectedSds.size());
        ASSERT_EQ(proportions.size(), c.expectedProportions.size());
        for (int i = 0; i < sds.size(); ++i)
            EXPECT_NEAR(sds(i), c.expectedSds(i), 1e-12) << i;
        for (int i = 0; i < proportions.size(); ++i)
            EXPECT_NEAR(proportions(i), c.expectedProportions(i), 1e-12) << i;
    }
}

TEST(NormalMixture, StartMeansMustBePositiveIncreasingAndSeparated)
{
    struct Case {
        Array1<double> means;
        bool usable;
    };
    // Neighbours must differ by at least 0.01 of their sum, which for a first mean of 10 puts the
    // limit near 10.2 (10 x 1.01 / 0.99). A zero mean, a falling order and an empty list are
    // refused as well.
    const Case cases[] = {
        {Values({10.0}), true},         {Values({10.0, 10.21}), true}, // 0.21 / 20.21 >= 0.01
        {Values({10.0, 10.1}), false},                                 // 0.1 / 20.1 < 0.01
        {Values({20.0, 10.0}), false},  {Values({0.0}), false},
        {Values({10.0, -30.0}), false}, {Array1<double>(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateMixtureParams(c.means), c.usable) << c.means.size();
}

TEST(NormalMixture, BoundsFollowTheStartValues)
{
    const Array1<double> means = Values({10, 20, 30});
    const MixtureStartBounds b =
        BuildMixtureStart(means, Values({2, 3, 4}), Values({0.3, 0.3}), 5.0, 1.0, Array1<double>(0, 39, 1.0));
    // U = 5 + 40 x 1 = 45.
    const double meanBounds[3][2] = {{2.5, 19.9}, {10.05, 29.85}, {20.1, 67.5}};
    // The lower bound here is half the class width and the upper one 0.6 x mean. Each mean may
    // move to within 0.5 % of its neighbours' start values (1.005 x 10 = 10.05, 0.995 x 20 =
    // 19.9), and the outermost limits are L0 / 2 and 1.5 U. Neighbouring ranges overlap, so the
    // bounds alone do not keep the means in order.
    const double sdBounds[3][2] = {{0.5, 6}, {0.5, 12}, {0.5, 18}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(b.means(j, 0), meanBounds[j][0], 1e-12) << j;
        EXPECT_NEAR(b.means(j, 1), meanBounds[j][1], 1e-12) << j;
        EXPECT_NEAR(b.sds(j, 0), sdBounds[j][0], 1e-12) << j;
        EXPECT_NEAR(b.sds(j, 1), sdBounds[j][1], 1e-12) << j;
    }
    // Three components have two free proportions, hence two rows.
    ASSERT_EQ(b.proportions.rows(), 2);
    EXPECT_EQ(b.proportions(1, 0), 1e-4);
    EXPECT_EQ(b.proportions(1, 1), 0.99);

    // A large mean lifts its s.d. bound above w/2; one component is bounded by L0/2 and 1.5 U.
    const MixtureStartBounds one =
        BuildMixtureStart(Values({80}), Values({8}), Values({1}), 4.0, 1.0, Array1<double>(0, 99, 1.0));
    // The lower s.d. bound is the larger of w / 2 and 0.01 x mean: 0.8 against 0.5 for a mean of
    // 80, while 0.3 for the mean of 30 above stays under 0.5.
    EXPECT_DOUBLE_EQ(one.sds(0, 0), 0.8);
    EXPECT_DOUBLE_EQ(one.means(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(one.means(0, 1), 1.5 * 104.0);
    EXPECT_TRUE(one.proportions.empty());

    // Component j, from 0, takes places 3j (mean), 3j + 1 (s.d.) and 3j + 2 (proportion), and the
    // rows of the bounds follow the same order. Row 3 is therefore the second mean, row 5 the
    // second proportion and row 7 the third s.d.
    const MixtureStartVector v = ExpandBoundsForModel(means, Values({2, 3, 4}), Values({0.3, 0.3}), b);
    const double layout[8] = {10, 2, 0.3, 20, 3, 0.3, 30, 4};
    ASSERT_EQ(v.parameters.size(), 8);
    ASSERT_EQ(v.bounds.rows(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v.parameters(i), layout[i]) << i;
    EXPECT_EQ(v.bounds(3, 0), b.means(1, 0));
    EXPECT_EQ(v.bounds(7, 1), b.sds(2, 1));
    EXPECT_EQ(v.bounds(5, 0), 1e-4);
}

TEST(NormalMixture, ConstraintsOnProportionsAndSeparation)
{
    struct Case {
        const char* name;
        Array1<double> parameters;
        int model;
        bool accepted;
    };
    // The stated proportions must leave the last component more than 0.0001: 0.5 + 0.4998 passes,
    // 0.5 + 0.4999 does not. Passing the model range is not enough for a fit, since
    // FitNormalMixture refuses model 3 further down for want of densities.
    const Case cases[] = {
        {"one component", Values({10, 2}), 1, true},
        {"fine", Values({10, 2, 0.5, 20, 3}), 1, true},
        {"proportions just below the limit", Values({10, 2, 0.5, 20, 3, 0.4998, 30, 3}), 1, true},
        {"proportions at 0.9999", Values({10, 2, 0.5, 20, 3, 0.4999, 30, 3}), 1, false},
        {"means too close", Values({10, 2, 0.5, 10.1, 3}), 2, false},
        {"model number outside 1 to 9", Values({10, 2, 0.5, 20, 3}), 10, false},
        {"model 9 passes the range check", Values({10, 2, 0.5, 20, 3}), 9, true},
    };
    const MixtureSample sample{Array1<double>(0, 9, 1.0), 0.0, 1.0};
    for (const Case& c : cases)
        EXPECT_EQ(CheckModelConstraints(c.parameters, sample, c.model), c.accepted) << c.name;
}

TEST(NormalMixture, LikelihoodUsesDensitiesAtMidpointsAndSkipsEmptyClasses)
{
    // Classes [10,12), [12,14), [14,16), [16,18) and a far one whose density underflows.
    MixtureSample sample{Values({0, 5, 3, 0, 0}), 10.0, 2.0};
    // The second proportion is implied as 0.75. Midpoints lie at 10 + (i + 0.5) x 2, so classes 1
    // and 2, the ones with fish, are evaluated at 13 and 15.
    const Array1<double> p = Values({14.0, 1.5, 0.25, 15.0, 2.0});
    const double d13 = 0.25 * ComputeNormalPdf(13.0, 14.0, 1.5) + 0.75 * ComputeNormalPdf(13.0, 15.0, 2.0);
    const double d15 = 0.25 * ComputeNormalPdf(15.0, 14.0, 1.5) + 0.75 * ComputeNormalPdf(15.0, 15.0, 2.0);
    EXPECT_NEAR(ComputeMixtureNegLogLikelihood(p, sample, 1), -(5 * std::log(d13) + 3 * std::log(d15)), 1e-12);

    const Array1<double> classes = ComputeMixtureClassProbabilities(p, sample, 1);
    ASSERT_EQ(classes.size(), 5);
    // The value is the bare density at the midpoint; it is not multiplied by the class width of 2,
    // and neither is the one inside the logarithm above.
    EXPECT_NEAR(classes(1), d13, 1e-15);
    const Array2<double> byComponent = ComputeComponentClassProbabilities(p, sample, 1);
    EXPECT_EQ(byComponent.cols(), 2);
    // Rows are classes and columns components, and each entry already carries its component's
    // proportion.
    EXPECT_NEAR(byComponent(2, 1), 0.75 * ComputeNormalPdf(15.0, 15.0, 2.0), 1e-15);

    // A positive frequency where the mixture density is 0 adds nothing, not infinity.
    MixtureSample far{Array1<double>(0, 80, 0.0), 10.0, 2.0};
    far.frequencies(1) = 5;
    far.frequencies(2) = 3;
    // The midpoint is 78 s.d.s from the nearer component, and exp(-78 x 78 / 2) is far below the
    // smallest double, so the density is exactly 0 and its logarithm would be minus infinity.
    far.frequencies(80) = 7; // midpoint 171
    EXPECT_EQ(ComputeMixtureClassProbabilities(p, far, 1)(80), 0.0);
    EXPECT_NEAR(ComputeMixtureNegLogLikelihood(p, far, 1), ComputeMixtureNegLogLikelihood(p, sample, 1), 1e-12);

    // Truncated to [10, 20]: each component divided by its share of the range.
    const double share1 = ComputeNormalCdf(20.0, 14.0, 1.5) - ComputeNormalCdf(10.0, 14.0, 1.5);
    // The range ends at 10 + 5 x 2 = 20, the upper edge of the last class, whether or not that
    // class holds fish.
    const double share2 = ComputeNormalCdf(20.0, 15.0, 2.0) - ComputeNormalCdf(10.0, 15.0, 2.0);
    EXPECT_NEAR(ComputeMixtureClassProbabilities(p, sample, 2)(1),
                0.25 * ComputeNormalPdf(13.0, 14.0, 1.5) / share1 + 0.75 * ComputeNormalPdf(13.0, 15.0, 2.0) / share2,
                1e-15);
    // Model numbers without class densities.
    EXPECT_EQ(ComputeMixtureNegLogLikelihood(p, sample, 5), 0.0);
}

TEST(NormalMixture, ParameterLayoutAndResultMatrix)
{
    const Array1<double> p = Values({10, 1, 0.2, 20, 2, 0.7, 30, 3});
    // Eight values make (8 + 1) / 3 = 3 components. The count accepts model 10, which
    // CheckModelConstraints refuses, and returns 0 for model 11.
    EXPECT_EQ(CountMixtureComponents(p, 1), 3);
    EXPECT_EQ(CountMixtureComponents(p, 10), 3);
    EXPECT_EQ(CountMixtureComponents(p, 11), 0);
    EXPECT_EQ(CountMixtureComponents(Values({10, 1}), 1), 1);
    // Components are numbered from 1 here, unlike the rows of the result matrix, so 3 is the last
    // one and its proportion is 1 - 0.2 - 0.7 = 0.1.
    const MixtureComponentParams last = SplitMixtureParams(p, 3, 1);
    EXPECT_EQ(last.mean, 30.0);
    EXPECT_EQ(last.sd, 3.0);
    EXPECT_NEAR(last.proportion, 0.1, 1e-15);
    // The stated proportions add up to 1.3; the remainder of -0.3 is held at 0 so that no
    // component gets a negative share.
    EXPECT_EQ(SplitMixtureParams(Values({10, 1, 0.6, 20, 2, 0.7, 30, 3}), 3, 1).proportion, 0.0);
    EXPECT_EQ(SplitMixtureParams(Values({10, 1}), 1, 1).proportion, 1.0);

    // The columns are mean, s.d., proportion and number, the number being proportion x total: 100,
    // 350 and 50 of the 500.
    const Array2<double> r = UnpackMixtureParams(p, 500.0);
    ASSERT_EQ(r.rowLo(), 0);
    ASSERT_EQ(r.rows(), 3);
    ASSERT_EQ(r.colLo(), 0);
    ASSERT_EQ(r.cols(), 4);
    EXPECT_EQ(r(1, 0), 20.0);
    EXPECT_EQ(r(1, 1), 2.0);
    EXPECT_EQ(r(1, 2), 0.7);
    EXPECT_NEAR(r(2, 2), 0.1, 1e-15);
    EXPECT_NEAR(r(0, 3) + r(1, 3) + r(2, 3), 500.0, 1e-9);
}

TEST(NormalMixture, FailuresComeBackWithTheirReasonAndMessages)
{
    const Array1<double> f = MakeGroupedSample({{20.0, 2.5, 600.0}, {32.0, 3.5, 400.0}}, 8.0, 1.0, 40);
    struct Case {
        const char* name;
        Array1<double> means, sds, proportions, frequencies;
        double w;
        int model;
        MixtureFitFailure failure;
        std::vector<std::string> messages;
    };
    // Each case spoils one input of an otherwise usable fit. An s.d. of 13 exceeds the bound of
    // 0.6 x 20 = 12, and a proportion of 0.9999 exceeds 0.99, so both are found only once the
    // bounds exist and carry the simplex's message ahead of the fit's own.
    const Case cases[] = {
        {"means too close",
         Values({20, 20.1}),
         Values({0, 0}),
         Values({0}),
         f,
         1.0,
         1,
         MixtureFitFailure::UnusableStartMeans,
         {kMixtureUnusableMeansMessage}},
        {"no means",
         Array1<double>(),
         Array1<double>(),
         Array1<double>(),
         f,
         1.0,
         1,
         MixtureFitFailure::UnusableStartMeans,
         {kMixtureUnusableMeansMessage}},
        {"proportions summing to 0.9999",
         Values({20, 32}),
         Values({0, 0}),
         Values({0.9999}),
         f,
         1.0,
         1,
         MixtureFitFailure::InfeasibleStart,
         {kSimplexInfeasibleStartMessage, kMixtureFitFailedMessage}},
        {"s.d. above 0.6 x mean",
         Values({20, 32}),
         Values({13, 0}),
         Values({0}),
         f,
         1.0,
         1,
         MixtureFitFailure::InfeasibleStart,
         {kSimplexInfeasibleStartMessage, kMixtureFitFailedMessage}},
        {"all frequencies 0",
         Values({20, 32}),
         Values({0, 0}),
         Values({0}),
         Array1<double>(0, 39, 0.0),
         1.0,
         1,
         MixtureFitFailure::EmptySample,
         {kMixtureEmptySampleMessage}},
        {"no classes",
         Values({20, 32}),
         Values({0, 0}),
         Values({0}),
         Array1<double>(),
         1.0,
         1,
         MixtureFitFailure::EmptySample,
         {kMixtureEmptySampleMessage}},
        {"class width 0",
         Values({20, 32}),
         Values({0, 0}),
         Values({0}),
         f,
         0.0,
         1,
         MixtureFitFailure::BadClassWidth,
         {kMixtureBadClassWidthMessage}},
        {"model without densities",
         Values({20, 32}),
         Values({0, 0}),
         Values({0}),
         f,
         1.0,
         3,
         MixtureFitFailure::UnknownModel,
         {kMixtureFitFailedMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array1<double> sds = c.sds;
        Array1<double> proportions = c.proportions;
        const MixtureFitResult r =
            FitNormalMixture(c.means, sds, proportions, c.frequencies, 0.15, 8.0, c.w, 1e-8, c.model);
        EXPECT_FALSE(r.fitted);
        EXPECT_EQ(r.failure, c.failure);
        // Compares the whole list, so an extra message or a changed order fails too.
        EXPECT_EQ(r.messages, c.messages);
        EXPECT_TRUE(r.components.empty());
    }
    // The start values are completed even when the means are refused.
    Array1<double> sds = Values({0, 0});
    Array1<double> proportions = Values({0});
    // The result is dropped on purpose: only the arrays written back matter, 0.15 x 20 = 3 and an
    // equal share of 1 / 2.
    FitNormalMixture(Values({20, 20.1}), sds, proportions, f, 0.15, 8.0, 1.0, 1e-8, 1);
    EXPECT_DOUBLE_EQ(sds(0), 3.0);
    EXPECT_DOUBLE_EQ(proportions(0), 0.5);
    EXPECT_EQ(std::string(kMixtureFitFailedMessage),
              "The routine could not find a set of acceptable parameter estimates with the starting  estimates "
              "provided. Please check and provide another set of starting estimates.");
}

} // namespace
