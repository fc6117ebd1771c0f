/*
 * Checks the normal distribution function, density, interval probability, truncated density and
 * component curves against known values and against one another. The scalar forms are pinned first
 * by numbers or closed formulas, and the array and curve forms are then compared with them, so a
 * fault in a scalar form can show up in several tests. Double and single precision forms run on
 * the same inputs, with wider tolerances for floats. The last test covers inputs that would
 * otherwise divide by zero. The tests share only one constant and can run in any order.
 */
#include "numerics/NormalDistribution.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// About 2.5066; its reciprocal 0.39894 is the standard normal peak. EXPECT_DOUBLE_EQ allows only 4
// units in the last place, so dropping digits here would fail the peak checks.
const double kSqrt2Pi = std::sqrt(6.28318530717958);

TEST(NormalDistribution, DistributionFunctionGivesTheApproximationsPublishedValues)
{
    struct Case {
        double z;
        double expected;
        // Half a unit in the last digit quoted for the expected value: ten decimals give 5e-11,
        // eight give 5e-9.
        double tolerance;
    };
    // The approximation is not exact at 0: erf(0) comes out about 5e-9 above 0.
    const Case cases[] = {
        {0.0, 0.4999999973, 5e-11},
        {1.0, 0.84134474, 5e-9},
        {1.96, 0.97500217, 5e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_NEAR(ComputeStandardNormalCdf(c.z), c.expected, c.tolerance);
        // Mean 10 and s.d. 2 must standardise back to z: 1.96 becomes 13.92, and (13.92 - 10) / 2
        // is 1.96 again.
        EXPECT_NEAR(ComputeNormalCdf(10.0 + 2.0 * c.z, 10.0, 2.0), c.expected, c.tolerance);
        // Single precision keeps the value to the float's resolution.
        EXPECT_NEAR(ComputeStandardNormalCdfSingle(static_cast<float>(c.z)), c.expected, 1.2e-7);
        EXPECT_NEAR(ComputeNormalCdfSingle(10.0f + 2.0f * static_cast<float>(c.z), 10.0f, 2.0f), c.expected, 1.2e-7);
    }
}

TEST(NormalDistribution, DistributionFunctionIsSymmetricAndMonotone)
{
    double previous = 0.0;
    // 0.25 is exact in binary, so the loop lands on 0.0 exactly and the comparison with 0.0 below
    // picks out that one step.
    for (double z = -6.0; z <= 6.0; z += 0.25) {
        SCOPED_TRACE(z);
        // At z = 0 both sides use 0.4999999973, so they differ by 5.4e-9, just inside the 6e-9
        // allowed there.
        const double p = ComputeStandardNormalCdf(z);
        // Exact but for the approximation's own error at 0.
        EXPECT_NEAR(ComputeStandardNormalCdf(-z), 1.0 - p, z == 0.0 ? 6e-9 : 1e-15);
        EXPECT_NEAR(ComputeStandardNormalCdfSingle(static_cast<float>(-z)),
                    1.0 - ComputeStandardNormalCdfSingle(static_cast<float>(z)), 1.2e-7);
        EXPECT_GE(p, previous);
        previous = p;
    }
    // The true tail at 40 is smaller than any double, so the function has to settle on its limits
    // without overflow or NaN.
    EXPECT_NEAR(ComputeStandardNormalCdf(-40.0), 0.0, 1e-15);
    EXPECT_NEAR(ComputeStandardNormalCdf(40.0), 1.0, 1e-15);
}

TEST(NormalDistribution, DensityPeakAndClassProbability)
{
    EXPECT_DOUBLE_EQ(ComputeNormalPdf(5.0, 5.0, 1.0), 1.0 / kSqrt2Pi);
    EXPECT_NEAR(ComputeNormalPdf(5.0, 5.0, 1.0), 0.39894, 5e-6);
    // The peak falls as 1 / s.d.: with 4 it is 0.39894 / 4, about 0.0997.
    EXPECT_DOUBLE_EQ(ComputeNormalPdf(20.0, 20.0, 4.0), 1.0 / (4.0 * kSqrt2Pi));
    EXPECT_FLOAT_EQ(ComputeNormalPdfSingle(20.0f, 20.0f, 4.0f), static_cast<float>(1.0 / (4.0 * kSqrt2Pi)));
    // One standard deviation either side of the mean, and 1.96 either side.
    EXPECT_NEAR(ComputeNormalProbBetween(18.0f, 22.0f, 20.0f, 2.0f), 0.6827, 1e-4);
    EXPECT_NEAR(ComputeNormalProbBetween(20.0f - 1.96f * 3.0f, 20.0f + 1.96f * 3.0f, 20.0f, 3.0f), 0.95, 1e-4);
    // Density at one standard deviation from the mean: exp(-1/2) of the peak.
    EXPECT_NEAR(ComputeNormalPdf(7.0, 5.0, 2.0) / ComputeNormalPdf(5.0, 5.0, 2.0), std::exp(-0.5), 1e-15);
}

TEST(NormalDistribution, TruncationRescalesTheDensityByTheHeldShare)
{
    // Almost the whole distribution: practically unchanged.
    EXPECT_NEAR(ComputeTruncatedNormalPdf(31.0f, 30.0f, 2.0f, 18.0f, 42.0f), ComputeNormalPdfSingle(31.0f, 30.0f, 2.0f),
                1e-7);
    // The upper half only: doubled.
    EXPECT_NEAR(ComputeTruncatedNormalPdf(30.0f, 30.0f, 2.0f, 30.0f, 80.0f) /
                    ComputeNormalPdfSingle(30.0f, 30.0f, 2.0f),
                2.0, 1e-6);

    // Indices 3 to 5. The value 29 lies below the interval 30 to 80, yet its density is expected
    // doubled as well: the function rescales by the held share 0.5 and does not cut points outside
    // to zero.
    Array1<double> x(3, {29.0, 30.0, 35.0});
    const Array1<double> y = ComputeTruncatedNormalPdfs(x, 30.0, 2.0, 30.0, 80.0);
    ASSERT_EQ(y.lo(), 3);
    ASSERT_EQ(y.hi(), 5);
    for (int i = 3; i <= 5; ++i)
        EXPECT_NEAR(y(i), ComputeNormalPdf(x(i), 30.0, 2.0) * 2.0, 1e-6) << i;
}

TEST(NormalDistribution, ArrayFormsKeepTheBoundsAndMatchTheScalarForms)
{
    // A lower bound of -1 shows that results keep the input's indexing, hence the i - 1 in the
    // loop below.
    Array1<double> x(-1, {8.0, 10.0, 12.5});
    const Array1<double> y = ComputeNormalPdfs(x, 10.0, 1.5);
    ASSERT_EQ(y.lo(), -1);
    ASSERT_EQ(y.size(), 3);
    Array1<float> xs(0, {8.0f, 10.0f, 12.5f});
    const Array1<float> ys = ComputeNormalPdfsSingle(xs, 10.0f, 1.5f);
    const Array1<float> ts = ComputeTruncatedNormalPdfsSingle(xs, 10.0f, 1.5f, 9.0f, 13.0f);
    ASSERT_EQ(ys.lo(), 0);
    ASSERT_EQ(ts.size(), 3);
    // Exact equality, not a tolerance: the array forms must round just as the scalar forms do.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(y(i - 1), ComputeNormalPdf(x(i - 1), 10.0, 1.5));
        EXPECT_EQ(ys(i), ComputeNormalPdfSingle(xs(i), 10.0f, 1.5f));
        EXPECT_EQ(ts(i), ComputeTruncatedNormalPdf(xs(i), 10.0f, 1.5f, 9.0f, 13.0f));
    }
    // An upper bound below the lower one makes an empty array, which must come back empty.
    const Array1<double> none = ComputeNormalPdfs(Array1<double>(1, 0), 0.0, 1.0);
    EXPECT_TRUE(none.empty());
}

TEST(NormalDistribution, ComponentCurvesByCurveType)
{
    Array1<float> x(0, {16.0f, 20.0f, 24.0f, 0.0f});
    // Mean, s.d. and, last, the number that scales the curve.
    const std::vector<double> normal{20.0, 2.0, 150.0};
    const Array1<float> y21 = ComputeMixtureCurves(x, normal, kNormalCurve);
    ASSERT_EQ(y21.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(y21(i), ComputeNormalPdfSingle(x(i), 20.0f, 2.0f) * 150.0f) << i;

    // The truncation limits 20 and 60 sit before the number. Starting at the mean, the interval
    // holds half the distribution, so the height at 20 goes from about 29.9 to 59.8.
    const std::vector<double> truncated{20.0, 2.0, 20.0, 60.0, 150.0};
    const Array1<float> y22 = ComputeMixtureCurves(x, truncated, kTruncatedNormalCurve);
    EXPECT_NEAR(y22(1), 2.0 * y21(1), 1e-3);

    // Any other type hands the x values back.
    EXPECT_EQ(ComputeMixtureCurves(x, normal, 23), x);

    // No x is passed: the result is the curve's height at the mean, 150 / (2 * 2.5066), about
    // 29.9.
    EXPECT_FLOAT_EQ(ComputeComponentDensity(normal, kNormalCurve), static_cast<float>(150.0 / (2.0 * kSqrt2Pi)));
    EXPECT_NEAR(ComputeComponentDensity(truncated, kTruncatedNormalCurve), 2.0 * 150.0 / (2.0 * kSqrt2Pi), 1e-3);
    // Unlike the curves, an unknown type gives 0 here, and so does a parameter list that is too
    // short.
    EXPECT_EQ(ComputeComponentDensity(normal, 0), 0.0f);
    EXPECT_EQ(ComputeComponentDensity({20.0}, kNormalCurve), 0.0f);
}

TEST(NormalDistribution, DegenerateSpreadAndEmptyIntervalGiveZerosNotNaN)
{
    // A standard deviation of 0 (or below): no density, all mass at the mean.
    EXPECT_EQ(ComputeNormalPdf(10.0, 10.0, 0.0), 0.0);
    EXPECT_EQ(ComputeNormalPdfSingle(10.0f, 10.0f, -1.0f), 0.0f);
    // With no spread the distribution function is a step from 0 to 1 at the mean, so an interval
    // around 10 gets 1 - 0 and one above it 1 - 1.
    EXPECT_EQ(ComputeNormalCdf(9.0, 10.0, 0.0), 0.0);
    EXPECT_EQ(ComputeNormalCdf(11.0, 10.0, 0.0), 1.0);
    EXPECT_EQ(ComputeNormalProbBetween(9.0f, 11.0f, 10.0f, 0.0f), 1.0f);
    EXPECT_EQ(ComputeNormalProbBetween(11.0f, 13.0f, 10.0f, 0.0f), 0.0f);
    // An interval that holds no probability.
    EXPECT_EQ(ComputeTruncatedNormalPdf(10.0f, 10.0f, 1.0f, 12.0f, 12.0f), 0.0f);
    Array1<double> x(1, {9.0, 10.0});
    for (double v : ComputeTruncatedNormalPdfs(x, 10.0, 1.0, 12.0, 12.0))
        EXPECT_EQ(v, 0.0);
    Array1<float> xs(1, {9.0f, 10.0f});
    for (float v : ComputeMixtureCurves(xs, {10.0, 0.0, 100.0}, kNormalCurve))
        EXPECT_EQ(v, 0.0f);
    // Limits 5 and 5 hold no share to divide by. NaN equals nothing, so these equality checks
    // would catch it.
    EXPECT_EQ(ComputeComponentDensity({10.0, 1.0, 5.0, 5.0, 100.0}, kTruncatedNormalCurve), 0.0f);
}

} // namespace
