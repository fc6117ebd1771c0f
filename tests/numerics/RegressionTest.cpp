/*
 * Checks least-squares and geometric-mean line fits against hand-worked numbers, closed forms and
 * degenerate input. The two full fits write their statistics into a caller's array of 17 elements,
 * while the simple fit returns six values of its own. Tests fill that array with a marker before a
 * fit, so an element still holding the marker was left alone by it. The element numbers mean the
 * same for both full fits, which lets one test compare them directly. The least-squares fit takes
 * its range as positions, the geometric-mean fit as array indices; the two agree when the lower
 * bound is 1.
 */
#include "numerics/Regression.h"

#include "NumericsTestUtil.h"

#include <cmath>

namespace {

SingleArray S(int lo, std::initializer_list<float> v) { return SingleArray(lo, v); }

// Statistics array pre-filled with a marker, to see which elements are written.
SingleArray MarkedStats() { return SingleArray(1, 17, 123.0f); }

// Means 2 and 4.3333, sums of squares 2 and 12.6667, sum of products 5: the expected values of the
// worked tests follow from these, so changing a point changes them all.
const SingleArray kX = S(1, {1, 2, 3});
const SingleArray kY = S(1, {2, 4, 7});

} // namespace

TEST(LinearRegression, WorkedThreePoints)
{
    SingleArray st = MarkedStats();
    FitLinearRegression(kX, kY, 1, 3, st);
    EXPECT_EQ(st(1), 3);
    // Slope 5 / 2 = 2.5 and intercept 4.3333 - 2.5 * 2 = -0.6667; elements 4 and 5 are their
    // standard errors, from a residual sum of 12.6667 - 12.5 = 0.1667 on one degree of freedom.
    EXPECT_NEAR(st(2), -0.6667, 5e-5);
    EXPECT_NEAR(st(3), 2.5, 1e-6);
    EXPECT_NEAR(st(4), 0.6236, 5e-5);
    EXPECT_NEAR(st(5), 0.2887, 5e-5);
    // Limits are estimate plus and minus t times standard error, with t = 12.71 for one degree of
    // freedom; elements 8 and 9 do the same for the slope, 2.5 -+ 12.71 * 0.2887.
    EXPECT_NEAR(st(6), -0.6667 - 12.71 * 0.62361, 5e-4);
    EXPECT_NEAR(st(7), -0.6667 + 12.71 * 0.62361, 5e-4);
    EXPECT_NEAR(st(8), -1.169, 5e-4);
    EXPECT_NEAR(st(9), 6.169, 5e-4);
    EXPECT_NEAR(st(10), 2, 1e-6);
    EXPECT_NEAR(st(11), 4.333, 5e-4);
    EXPECT_NEAR(st(12), 1, 1e-6);
    EXPECT_NEAR(st(13), 2.517, 5e-4);
    EXPECT_NEAR(st(14), 0.9934, 5e-5);
    // The limits of r are reported as 0 with three points.
    EXPECT_EQ(st(15), 0);
    EXPECT_EQ(st(16), 0);
    // Regression over residual mean square: 12.5 / 0.16667 = 75.
    EXPECT_NEAR(st(17), 75, 1e-3);

    const SingleArray simple = FitSimpleRegression(kX, kY);
    ASSERT_EQ(simple.lo(), 1);
    ASSERT_EQ(simple.size(), 6);
    // Intercept, slope, mean x, mean y, r and r squared (0.9934 * 0.9934 = 0.9868).
    const double expected[6] = {-0.6667, 2.5, 2, 4.3333, 0.9934, 0.9868};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(simple(k + 1), expected[k], 5e-5) << "element " << k + 1;
}

// x far from 0 with a narrow spread of non-integer steps (years with a
// fraction; 12345.6 + 0.001 k, where a single-precision sum of x loses the
// spread): the slope of the three procedures and r are those of the closed
// forms of the same single-precision points, computed here in long double in
// two passes, to a few parts in ten million.
TEST(LinearRegression, SlopeHoldsForXFarFromZeroWithANarrowSpread)
{
    const struct {
        double x0, step, y0;
        int n;
    } cases[] = {{1003.37, 0.05, 40, 12},  {1000.13, 0.037, 40, 12},   {998.91, 0.1, 400, 12},
                 {999.7, 0.037, 400, 12},  {12345.6, 0.001, 40, 500}, {2023.5, 1.0 / 365.25, 7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " + " << c.step << " k, n " << c.n);
        const int n = c.n;
        SingleArray x(1, n), y(1, n);
        for (int k = 1; k <= n; ++k) {
            x(k) = static_cast<float>(c.x0 + c.step * (k - 1));
            // The sine adds scatter, so r stays off exactly 1 and the fitted slope is not simply
            // 3.
            y(k) = static_cast<float>(c.y0 + 3 * c.step * (k - 1) + 0.02 * std::sin(k));
        }
        // The reference starts from the stored floats, not from x0 and step: near 12345.6 floats
        // lie about 0.00098 apart, so rounding shifts points that are 0.001 apart noticeably.
        long double meanX = 0, meanY = 0;
        for (int k = 1; k <= n; ++k) {
            meanX += x(k);
            meanY += y(k);
        }
        meanX /= n;
        meanY /= n;
        long double sxy = 0, sxx = 0, syy = 0;
        for (int k = 1; k <= n; ++k) {
            sxy += (x(k) - meanX) * (y(k) - meanY);
            sxx += (x(k) - meanX) * (x(k) - meanX);
            syy += (y(k) - meanY) * (y(k) - meanY);
        }
        const double slope = static_cast<double>(sxy / sxx);
        const double r = static_cast<double>(sxy / std::sqrt(sxx * syy));
        // The geometric-mean slope is the ratio of the standard deviations, in which n - 1
        // cancels; the root has no sign, so it takes that of r.
        const double functional = (r < 0 ? -1 : 1) * static_cast<double>(std::sqrt(syy / sxx));
        SingleArray st = MarkedStats();
        FitLinearRegression(x, y, 1, n, st);
        EXPECT_NEAR(st(3), slope, 1e-6 * std::abs(slope));
        EXPECT_NEAR(st(14), r, 1e-6);
        // Relative, because the result is a float: at 12345.6 this allows about 0.0012, just over
        // one float step.
        EXPECT_NEAR(st(10), static_cast<double>(meanX), 1e-7 * std::abs(static_cast<double>(meanX)));
        const SingleArray simple = FitSimpleRegression(x, y);
        EXPECT_NEAR(simple(2), slope, 1e-6 * std::abs(slope));
        EXPECT_NEAR(simple(5), r, 1e-6);
        SingleArray gm = MarkedStats();
        FitGMRegression(x, y, 1, n, gm);
        EXPECT_NEAR(gm(3), functional, 1e-6 * std::abs(functional));
        EXPECT_NEAR(gm(14), r, 1e-6);
    }
}

TEST(LinearRegression, GeometricMeanWorkedThreePoints)
{
    SingleArray st = MarkedStats();
    FitGMRegression(kX, kY, 1, 3, st);
    EXPECT_EQ(st(1), 3);
    // Ratio of the standard deviations, 2.5166 / 1, instead of 2.5; the line still passes through
    // the means, so the intercept is 4.3333 - 2.5166 * 2 = -0.6999.
    EXPECT_NEAR(st(3), 2.5166, 5e-5);
    EXPECT_NEAR(st(2), -0.6999, 5e-5);
    EXPECT_NEAR(st(4), 0.6236, 5e-5);
    EXPECT_NEAR(st(5), 0.2887, 5e-5);
    // The least-squares standard error of the slope is reused, centred on the new slope: 2.5166 -+
    // 12.71 * 0.2887.
    EXPECT_NEAR(st(8), -1.152, 5e-4);
    EXPECT_NEAR(st(9), 6.186, 5e-4);
    EXPECT_NEAR(st(14), 0.9934, 5e-5);
    EXPECT_EQ(st(15), 0);
    EXPECT_EQ(st(16), 0);
    // This fit does not write element 17, so the marker survives.
    EXPECT_EQ(st(17), 123.0f);
}

TEST(LinearRegression, GeometricMeanSlopeFollowsANegativeCorrelation)
{
    const SingleArray y = S(1, {7, 4, 2, 0.5f});
    const SingleArray x = S(1, {1, 2, 3, 4});
    SingleArray gm = MarkedStats();
    FitGMRegression(x, y, 1, 4, gm);
    ASSERT_LT(gm(14), 0);
    EXPECT_NEAR(gm(3), -gm(13) / gm(12), 1e-5);
    EXPECT_NEAR(gm(2), gm(11) - gm(3) * gm(10), 1e-5);
    // The functional line lies between the regressions of y on x and x on y.
    SingleArray ls = MarkedStats();
    FitLinearRegression(x, y, 1, 4, ls);
    // Its slope is the least-squares slope divided by the absolute value of r, hence steeper:
    // about -2.177 against -2.15 here.
    EXPECT_LT(gm(3), ls(3));
    EXPECT_LT(gm(8), gm(3));
    EXPECT_GT(gm(9), gm(3));
}

TEST(LinearRegression, PerfectLineAndConstantY)
{
    SingleArray st = MarkedStats();
    FitLinearRegression(S(1, {1, 2, 3, 4}), S(1, {3, 5, 7, 9}), 1, 4, st);
    EXPECT_EQ(st(2), 1);
    EXPECT_EQ(st(3), 2);
    EXPECT_EQ(st(14), 1);
    // With no residual the ratio would divide by zero; a large finite number is stored instead.
    EXPECT_EQ(st(17), 1e22f);
    EXPECT_EQ(st(4), 0);
    EXPECT_EQ(st(5), 0);
    EXPECT_EQ(st(6), st(2));
    EXPECT_EQ(st(7), st(2));
    EXPECT_EQ(st(8), st(3));
    EXPECT_EQ(st(9), st(3));
    EXPECT_EQ(st(15), 0);
    EXPECT_EQ(st(16), 0);

    st = MarkedStats();
    FitLinearRegression(S(1, {1, 2, 3, 4, 5}), S(1, {3, 3, 3, 3, 3}), 1, 5, st);
    EXPECT_EQ(st(2), 3);
    EXPECT_EQ(st(3), 0);
    // With constant y, r would be 0 / 0; least squares reports 1, whereas the geometric-mean fit
    // reports 0 for such data.
    EXPECT_EQ(st(14), 1);
    EXPECT_EQ(st(17), 1e22f);
    // The limits of the intercept are 0 here, not the intercept itself as for the perfect line
    // above.
    for (int k : {4, 5, 6, 7, 8, 9, 15, 16})
        EXPECT_EQ(st(k), 0) << "element " << k;

    const SingleArray simple = FitSimpleRegression(S(1, {1, 2, 3}), S(1, {3, 3, 3}));
    EXPECT_TRUE(HasBoundsAndValues(simple, 1, {3.0f, 0.0f, 2.0f, 3.0f, 1.0f, 1.0f}));
}

TEST(LinearRegression, DegenerateRangesDoNotFail)
{
    // All x equal, y varying.
    SingleArray st = MarkedStats();
    FitLinearRegression(S(1, {2, 2, 2, 2}), S(1, {1, 2, 3, 4}), 1, 4, st);
    for (int k = 1; k <= 17; ++k)
        EXPECT_TRUE(std::isfinite(st(k))) << "element " << k;
    // No spread in x leaves the slope undefined; it becomes 0, and the intercept is then the mean
    // of y, 2.5.
    EXPECT_EQ(st(3), 0);
    EXPECT_EQ(st(14), 0);
    EXPECT_EQ(st(17), 0);
    EXPECT_NEAR(st(2), 2.5, 1e-6);

    // One point, and an empty range.
    st = MarkedStats();
    FitLinearRegression(S(1, {2}), S(1, {5}), 1, 1, st);
    for (int k = 1; k <= 17; ++k)
        EXPECT_TRUE(std::isfinite(st(k))) << "element " << k;
    EXPECT_EQ(st(1), 1);
    EXPECT_EQ(st(12), 0);
    st = MarkedStats();
    // First beyond last makes the range empty: all 17 elements are overwritten with 0, so no
    // marker or earlier result remains.
    FitLinearRegression(kX, kY, 3, 2, st);
    for (int k = 1; k <= 17; ++k)
        EXPECT_EQ(st(k), 0) << "element " << k;

    // Geometric mean: all x equal zeroes 1..13 and leaves 14..17.
    st = MarkedStats();
    FitGMRegression(S(1, {2, 2, 2}), kY, 1, 3, st);
    for (int k = 1; k <= 13; ++k)
        EXPECT_EQ(st(k), 0) << "element " << k;
    for (int k = 14; k <= 17; ++k)
        EXPECT_EQ(st(k), 123.0f) << "element " << k;
    // Geometric mean: all y equal gives r = 0 and a flat line.
    st = MarkedStats();
    FitGMRegression(kX, S(1, {3, 3, 3}), 1, 3, st);
    EXPECT_EQ(st(14), 0);
    EXPECT_EQ(st(15), 0);
    EXPECT_EQ(st(16), 0);
    // The standard deviation of y is 0, so the ratio is 0 and the intercept is the mean, 3.
    EXPECT_EQ(st(3), 0);
    EXPECT_EQ(st(2), 3);
    for (int k = 1; k <= 16; ++k)
        EXPECT_TRUE(std::isfinite(st(k))) << "element " << k;

    const SingleArray flat = FitSimpleRegression(S(1, {2, 2}), S(1, {1, 3}));
    for (float v : flat)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(LinearRegression, StudentTRowsForBothProcedures)
{
    struct Case {
        int df;
        float t;
        float tGM;
    };
    // The two procedures differ at 8 degrees of freedom, 2.306 against 2.31. Values hold between
    // rows without interpolation: 39 still gives the 2.04 of 30.
    const Case cases[] = {{1, 12.71f, 12.71f}, {8, 2.306f, 2.31f}, {9, 2.262f, 2.262f}, {30, 2.04f, 2.04f},
                          {39, 2.04f, 2.04f},  {41, 2.02f, 2.02f},  {109, 1.98f, 1.98f}, {198, 1.96f, 1.96f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.df);
        EXPECT_EQ(StudentT95(c.df), c.t);
        EXPECT_EQ(StudentT95(c.df, true), c.tGM);
    }
    // End to end: the slope limits use t for n - 2 degrees of freedom.
    for (int n : {10, 11, 41, 43, 200}) {
        // These give 8, 9, 39, 41 and 198 degrees of freedom, including the row where the
        // procedures differ.
        SCOPED_TRACE(n);
        SingleArray x(1, n), y(1, n);
        for (int i = 1; i <= n; ++i) {
            x(i) = static_cast<float>(i);
            // The remainder term adds 0, 1 or -1, so the standard error used as divisor below is
            // not zero.
            y(i) = static_cast<float>(2 * i + (i % 3) - 1);
        }
        SingleArray ls = MarkedStats(), gm = MarkedStats();
        FitLinearRegression(x, y, 1, n, ls);
        FitGMRegression(x, y, 1, n, gm);
        // Upper limit minus slope, over the standard error, recovers the t that the fit used.
        EXPECT_NEAR((ls(9) - ls(3)) / ls(5), StudentT95(n - 2), 1e-3);
        EXPECT_NEAR((gm(9) - gm(3)) / gm(5), StudentT95(n - 2, true), 1e-3);
        EXPECT_NE(ls(15), 0);
        EXPECT_LT(ls(15), ls(14));
        EXPECT_GT(ls(16), ls(14));
    }
}

TEST(LinearRegression, PositionsAgainstIndices)
{
    // Element 0 holds a point that positions read and indices skip.
    const SingleArray x = S(0, {100, 1, 2, 3});
    const SingleArray y = S(0, {-50, 2, 4, 7});
    SingleArray ls = MarkedStats(), gm = MarkedStats();
    // Positions 1 to 3 are elements 0 to 2, so the mean is (100 + 1 + 2) / 3 = 34.3333; indices 1
    // to 3 below give 2.
    FitLinearRegression(x, y, 1, 3, ls);
    EXPECT_NEAR(ls(10), 34.3333, 1e-3);
    FitGMRegression(x, y, 1, 3, gm);
    EXPECT_NEAR(gm(10), 2, 1e-6);
    EXPECT_NEAR(gm(3), 2.5166, 5e-5);

    SingleArray lsTail = MarkedStats();
    // Positions 2 to 4 are indices 1 to 3, the worked points again.
    FitLinearRegression(x, y, 2, 4, lsTail);
    EXPECT_NEAR(lsTail(3), 2.5, 1e-6);

    const SingleArray line = ComputeRegressionLine(S(1, {1, 2, 3}), 1.0f, 2.0f);
    EXPECT_TRUE(HasBoundsAndValues(line, 1, {3.0f, 5.0f, 7.0f}));
    // Positions 2 and 3 hold x = 1 and 2, giving 0.5 + 1 and 0.5 + 2; the result starts at the
    // lower bound of x, not at the position asked for.
    EXPECT_TRUE(HasBoundsAndValues(ComputeRegressionLine(x, 0.5f, 1.0f, 2, 3), 0, {1.5f, 2.5f}));
    // Zero for both ends takes the whole of x; the surplus fourth y, 99, must not enter, or the
    // slope would not be 2.5.
    const SingleArray whole = FitSimpleRegression(S(1, {1, 2, 3}), S(1, {2, 4, 7, 99}), 0, 0);
    EXPECT_NEAR(whole(2), 2.5, 1e-6);
}
