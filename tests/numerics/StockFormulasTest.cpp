#include "numerics/StockFormulas.h"

#include "CatchEquationBisection.h"
#include "NumericsTestUtil.h"

#include <cmath>

TEST(GrowthFormulas, VonBertalanffyAndItsInverse)
{
    EXPECT_EQ(ComputeVBGFLength(-0.3, 60, 0.5, -0.3), 0);
    for (double t : {0.0, 0.5, 2.0, 7.5}) {
        SCOPED_TRACE(t);
        const double L = ComputeVBGFLength(t, 60, 0.5, -0.3);
        EXPECT_NEAR(ComputeAgeFromLength(L, 60, 0.5, -0.3), t, 1e-12);
        EXPECT_NEAR(ComputeRelativeAge(static_cast<float>(L), 60.0f, 0.5f), t + 0.3, 1e-5);
        EXPECT_DOUBLE_EQ(ComputeSeasonalVBGFLength(t, 60, 0.5, -0.3, 0.0, 0.2), L);
    }
    // Seasonal growth slows around the winter point: half a year centred on
    // WP gains less than the half year centred on the summer.
    const double winter = ComputeSeasonalVBGFLength(1.45, 60, 0.5, 0, 1, 0.2) - ComputeSeasonalVBGFLength(0.95, 60, 0.5, 0, 1, 0.2);
    const double summer = ComputeSeasonalVBGFLength(1.95, 60, 0.5, 0, 1, 0.2) - ComputeSeasonalVBGFLength(1.45, 60, 0.5, 0, 1, 0.2);
    EXPECT_LT(winter, summer);

    EXPECT_EQ(ComputeAgeFromLength(60, 60, 0.5, 0), -9999);
    EXPECT_EQ(ComputeAgeFromLength(70, 60, 0.5, 0), -9999);
    EXPECT_EQ(ComputeRelativeAge(60.0f, 60.0f, 0.5f), -9999.0f);
    EXPECT_EQ(ComputeAgeFromLength(30, 60, 0, 0), -9999);
    EXPECT_EQ(ComputeRelativeAge(30.0f, 60.0f, 0.0f), -9999.0f);
}

TEST(GrowthFormulas, GrowthTimes)
{
    struct Case {
        double L1, L2, Loo, K, expected;
    };
    const Case cases[] = {
        {30, 30, 60, 0.5, 0}, {40, 30, 60, 0.5, -1}, {30, 60, 60, 0.5, -1},
        {30, 45, 60, 0.5, std::log(2.0) / 0.5}, {30, 45, 60, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.L1 << " " << c.L2 << " " << c.K);
        EXPECT_NEAR(ComputeGrowthTime(c.L1, c.L2, c.Loo, c.K), c.expected, 1e-12);
    }
    EXPECT_NEAR(ComputeGrowthTime(30, 45, 60, 0.5), 1.3863, 5e-5);
}

TEST(GrowthFormulas, ClassIndicesAndCounts)
{
    EXPECT_EQ(ComputeClassIndex(10, 2, 9.5), 0);
    EXPECT_EQ(ComputeClassIndex(10, 2, 13.9), 1);
    EXPECT_EQ(ComputeClassIndex(10, 2, 14), 2);
    EXPECT_EQ(ComputeClassIndex(10, 2, 7.9), -1);
    EXPECT_EQ(ComputeClassIndex(10, 0, 14), 0);
    EXPECT_EQ(CountClassesAboveLength(10, 2, 20, 14), 18);
    EXPECT_EQ(CountClassesAboveLength(10, 2, 20, 60), 0);
}

TEST(GrowthFormulas, ClassGrowthTimesAndMidpointAges)
{
    const double K = 0.4;
    const DoubleArray times = ComputeClassGrowthTimes(10, 2, 30, 60, K);
    ASSERT_EQ(times.lo(), 1);
    ASSERT_EQ(times.hi(), 30);
    for (int i = 1; i <= 24; ++i) {
        const double lower = 10 + (i - 1) * 2.0;
        EXPECT_NEAR(times(i), std::log((60 - lower) / (58 - lower)) / K, 1e-12) << i;
    }
    EXPECT_EQ(times(25), -1);
    for (int i = 26; i <= 30; ++i)
        EXPECT_EQ(times(i), 0) << i;

    const DoubleArray ages = ComputeClassMidpointAges(10, 2, 30, 60, K, -0.5);
    EXPECT_NEAR(ages(1), ComputeAgeFromLength(11, 60, K, -0.5), 1e-12);
    EXPECT_NEAR(ages(25), ComputeAgeFromLength(59, 60, K, -0.5), 1e-12);
    EXPECT_EQ(ages(26), 0);
    // Fewer classes than the class of Loo: every class is filled.
    const DoubleArray few = ComputeClassMidpointAges(10, 2, 5, 60, K, 0);
    EXPECT_EQ(few.size(), 5);
    EXPECT_GT(few(5), few(4));
    EXPECT_TRUE(ComputeClassGrowthTimes(10, 2, 0, 60, K).empty());
}

TEST(SelectionFormulas, TwoLimbSelection)
{
    EXPECT_DOUBLE_EQ(ComputeLogisticOgive(20, -10, 0.5), 0.5);
    const DoubleArray sel = ComputeTwoLimbSelection(DoubleArray(0, {18, 20, 22, 30}), 20, 4, 30, -4);
    ASSERT_EQ(sel.lo(), 0);
    const double first = 0.75, second = 1.0 / (1.0 + std::exp(-(2 * std::log(3.0) / 4 * 8)));
    EXPECT_NEAR(second, 0.98780, 5e-6);
    EXPECT_NEAR(sel(2), first * second, 1e-12);
    EXPECT_NEAR(sel(2), 0.74085, 5e-6);
    EXPECT_NEAR(sel(0), 0.25 * (1.0 / (1.0 + std::exp(-(2 * std::log(3.0) / 4 * 12)))), 1e-12);
    EXPECT_NEAR(sel(3), 0.5 * (1.0 / (1.0 + std::exp(-(2 * std::log(3.0) / 4 * 10)))), 1e-12);
    // A zero spread leaves the ogive undefined: zeros, no failure.
    const DoubleArray flat = ComputeTwoLimbSelection(DoubleArray(1, {10, 20}), 20, 0, 30, -4);
    EXPECT_TRUE(HasBoundsAndValues(flat, 1, {0.0, 0.0}));
}

TEST(CohortFormulas, PopeStepAndSolveClassF)
{
    EXPECT_NEAR(ComputePopeCohortStep(1000, 500, 0.2, 0.5), 1630.81, 5e-3);
    const SingleArray nf = SolveClassF(1000, 500, 0.2, 0.5);
    ASSERT_EQ(nf.lo(), 0);
    ASSERT_EQ(nf.hi(), 1);
    EXPECT_NEAR(nf(0), 1628.90, 5e-3);
    EXPECT_NEAR(nf(1), 0.77581, 5e-6);
    // At the solution, catch = F / Z (N - N') and N = N' e^(Z dt).
    const double F = nf(1), Z = 0.2 + F;
    EXPECT_NEAR(nf(0), 1000 * std::exp(Z * 0.5), 0.05);
    EXPECT_NEAR(F / Z * (nf(0) - 1000), 500, 0.05);

    const SingleArray noCatch = SolveClassF(1000, 0, 0.2, 0.5);
    EXPECT_EQ(noCatch(0), static_cast<float>(ComputePopeCohortStep(1000, 0, 0.2, 0.5)));
    EXPECT_EQ(noCatch(1), 0);
    const SingleArray fromNothing = SolveClassF(0, 500, 0.2, 0.5);
    // From 1e-15 survivors: the whole class dies, the catch being the
    // fishing share F / Z of it.
    ASSERT_TRUE(std::isfinite(fromNothing(1)));
    EXPECT_GT(fromNothing(0), 500);
    EXPECT_NEAR(fromNothing(1) / (0.2 + fromNothing(1)) * fromNothing(0), 500, 0.5);
    const SingleArray noTime = SolveClassF(1000, 500, 0.2, 0);
    EXPECT_EQ(noTime(0), 1500);
    EXPECT_EQ(noTime(1), 0);
}

// A class's F against the catch equation solved here by bisection in long
// double, C = (F / Z)·N'·(e^(Z·dt) - 1) with Z = M + F: within 1e-6 of itself
// (the single-precision result holds 6e-8) for classes fished lightly and
// heavily, grown through in a hundredth of a year (M·dt about 0.005) and in
// years, where the fixed-point iteration alone, stopping on a change of
// 1e-5, leaves F up to 3e-5 from the root.
TEST(CohortFormulas, SolveClassFSolvesTheCatchEquation)
{
    struct Case {
        double Nnext, M, dt;
    } cases[] = {{1000, 0.2, 0.5}, {1e5, 0.5, 0.01}, {2e4, 0.05, 0.1}, {300, 1.8, 1.5},
                 {1e6, 0.3, 2}, {50, 1.2, 0.3}, {1e7, 0.1, 0.05}};
    for (const Case& c : cases)
        for (const double F : {1e-4, 0.01, 0.3, 1.5, 6.0}) {
            SCOPED_TRACE(testing::Message() << "N' " << c.Nnext << ", M " << c.M << ", dt " << c.dt << ", F " << F);
            const double C = F / (c.M + F) * c.Nnext * std::expm1((c.M + F) * c.dt);
            const long double root = CatchEquationByBisection(c.Nnext, C, c.M * c.dt) / c.dt;
            const SingleArray nf = SolveClassF(c.Nnext, C, c.M, c.dt);
            EXPECT_NEAR(nf(1), static_cast<double>(root), 1e-6 * static_cast<double>(root));
            const double N = static_cast<double>(c.Nnext * std::exp((c.M + root) * c.dt));
            EXPECT_NEAR(nf(0), N, 1e-6 * N);
        }
}

TEST(CohortFormulas, NumbersDyingMeanNumberAndWeight)
{
    EXPECT_FLOAT_EQ(ComputeNumberDying(300, 0.2f, 0.6f), 400);
    EXPECT_EQ(ComputeNumberDying(300, 0.2f, 0), 0);
    EXPECT_FLOAT_EQ(ComputeMeanNumberInClass(1000, 600, 0.8f, 0.5f), 1000);
    EXPECT_EQ(ComputeMeanNumberInClass(1000, 1000, 0, 0.5f), 0);
    // Integral of 0.01 L^3 from 10 to 12, not divided by the width.
    EXPECT_NEAR(IntegrateClassWeight(10, 2, 0.01f, 3), 0.01 / 4 * (std::pow(12.0, 4) - 1e4), 1e-3);
    EXPECT_EQ(IntegrateClassWeight(10, 2, 0.01f, -1), 0);
}

TEST(GrowthFormulas, KForFixedLooLeavesCurrentK)
{
    float currentK = 1.0f;
    const SingleArray rates(1, {0.04f, 0.06f});
    EXPECT_NEAR(ComputeKForFixedLoo(60, rates, SingleArray(1, {15, 25}), currentK), 0.45625, 5e-6);
    EXPECT_NEAR(currentK, 0.45625, 5e-6);
    EXPECT_EQ(ComputeKForFixedLoo(60, rates, SingleArray(1, {55, 65}), currentK), -9999);
    EXPECT_EQ(currentK, -9999);
    currentK = 1.0f;
    EXPECT_EQ(ComputeKForFixedLoo(60, SingleArray(1, 0), SingleArray(1, 0), currentK), -9999);
    EXPECT_EQ(currentK, -9999);
}
