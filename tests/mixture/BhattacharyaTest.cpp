#include "numerics/Bhattacharya.h"

#include "numerics/NormalDistribution.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Array1<float> Singles(int lo, std::initializer_list<float> v)
{
    return Array1<float>(lo, v);
}

// A component's expected numbers per class, as floats.
Array1<float> ComponentFrequencies(float lowerLimit, float w, int classes, float mean, float sd, float number)
{
    Array1<float> f(1, classes);
    for (int p = 1; p <= classes; ++p) {
        const float lower = lowerLimit + w * static_cast<float>(p - 1);
        f(p) = number * ComputeNormalProbBetween(lower, lower + w, mean, sd);
    }
    return f;
}

TEST(Bhattacharya, ClassLimitsAndLogDifferences)
{
    const Array1<float> limits = ComputeInnerClassLimits(10.0f, 2.0f, 4);
    ASSERT_EQ(limits.lo(), 0);
    ASSERT_EQ(limits.size(), 3);
    EXPECT_EQ(limits(0), 12.0f);
    EXPECT_EQ(limits(1), 14.0f);
    EXPECT_EQ(limits(2), 16.0f);
    EXPECT_TRUE(ComputeInnerClassLimits(10.0f, 2.0f, 1).empty());

    const Array1<float> d = ComputeLogDifferences(Singles(1, {0.0f, 4.0f, 8.0f, 0.0f}));
    ASSERT_EQ(d.lo(), 1);
    ASSERT_EQ(d.hi(), 3);
    EXPECT_EQ(d(1), 0.0f);
    EXPECT_FLOAT_EQ(d(2), std::log(2.0f));
    EXPECT_EQ(d(3), 0.0f);
    EXPECT_TRUE(ComputeLogDifferences(Singles(0, {5.0f})).empty());
    EXPECT_TRUE(ComputeLogDifferences(Array1<float>()).empty());
}

TEST(Bhattacharya, ComponentFromALine)
{
    // D = 10 - 0.5 L over classes of width 1: mean 20, s.d. sqrt 2.
    const Array1<float> f = ComponentFrequencies(10.0f, 1.0f, 20, 20.0f, std::sqrt(2.0f), 500.0f);
    const Array1<float> all = EstimateComponentFromLine(10.0f, -0.5f, 10.0f, 1.0f, f, 0, 0);
    ASSERT_EQ(all.lo(), 0);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all(0), 20.0f);
    EXPECT_FLOAT_EQ(all(1), std::sqrt(2.0f));
    EXPECT_NEAR(all(2), 500.0f, 0.01f);
    // A few classes on the ascending limb give the same number: their
    // frequencies over their share of the component.
    EXPECT_NEAR(EstimateComponentFromLine(10.0f, -0.5f, 10.0f, 1.0f, f, 7, 9)(2), 500.0f, 0.05f);
    // A last position beyond the array is cut to its end.
    EXPECT_NEAR(EstimateComponentFromLine(10.0f, -0.5f, 10.0f, 1.0f, f, 5, 99)(2), 500.0f, 0.05f);
}

TEST(Bhattacharya, LinesThatGiveNoComponentReturnTheMarker)
{
    const Array1<float> f = ComponentFrequencies(10.0f, 1.0f, 20, 20.0f, 1.5f, 100.0f);
    struct Case {
        const char* name;
        float b;
        int first, last;
        bool meanAndSd; // mean and s.d. still computed
    };
    const Case cases[] = {
        {"zero slope", 0.0f, 0, 0, false},
        {"rising line", 0.3f, 0, 0, false},
        {"empty range", -0.5f, 12, 11, true},
        {"range beyond the array", -0.5f, 25, 0, true},
        {"classes without any share of the component", -0.5f, 0, 1, true}, // class [10, 11) lies 6 s.d. below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Line through mean 20 with the given slope: a = -20 b (or 10 for the flat ones).
        const float a = c.b < 0.0f ? -20.0f * c.b : 10.0f;
        const Array1<float> r = EstimateComponentFromLine(a, c.b, 10.0f, 1.0f, f, c.first, c.last);
        EXPECT_EQ(r(2), kNoEstimate);
        if (c.meanAndSd) {
            EXPECT_FLOAT_EQ(r(0), 20.0f);
            EXPECT_GT(r(1), 0.0f);
        } else {
            EXPECT_EQ(r(0), kNoEstimate);
            EXPECT_EQ(r(1), kNoEstimate);
        }
    }
}

TEST(Bhattacharya, RemovingAComponentLeavesNonNegativeRemainders)
{
    // Two components; remove the first over the whole sample.
    Array1<float> f = ComponentFrequencies(0.0f, 1.0f, 30, 10.0f, 2.0f, 300.0f);
    const Array1<float> second = ComponentFrequencies(0.0f, 1.0f, 30, 20.0f, 2.0f, 200.0f);
    for (int p = 1; p <= 30; ++p)
        f(p) += second(p);
    const Array1<float> rest = SubtractNormalComponent(f, 0.0f, 1.0f, 10.0f, 2.0f, 300.0f, 0, 0);
    ASSERT_EQ(rest.lo(), 1);
    ASSERT_EQ(rest.size(), 30);
    for (int p = 1; p <= 30; ++p)
        EXPECT_NEAR(rest(p), second(p), 1e-3f) << p;

    // Expected above observed: 0, never negative.
    const Array1<float> over =
        SubtractNormalComponent(Singles(1, {1.0f, 2.0f, 1.0f}), 9.0f, 1.0f, 10.5f, 1.0f, 100.0f, 0, 0);
    for (float v : over)
        EXPECT_EQ(v, 0.0f);

    // From position 3 on: classes 1 and 2 are 0.
    const Array1<float> part = SubtractNormalComponent(f, 0.0f, 1.0f, 10.0f, 2.0f, 300.0f, 3, 0);
    EXPECT_EQ(part(1), 0.0f);
    EXPECT_EQ(part(2), 0.0f);
    EXPECT_EQ(part(3), rest(3));
    // A range beyond the array and a zero s.d. do not fail.
    for (float v : SubtractNormalComponent(f, 0.0f, 1.0f, 10.0f, 2.0f, 300.0f, 40, 0))
        EXPECT_EQ(v, 0.0f);
    const Array1<float> spike = SubtractNormalComponent(f, 0.0f, 1.0f, 10.5f, 0.0f, 5.0f, 0, 0);
    EXPECT_FLOAT_EQ(spike(11), f(11) - 5.0f);
    EXPECT_EQ(spike(10), f(10));
}

TEST(Bhattacharya, SeparationIndices)
{
    // (m - m_before) / ((s_before + s) / 2): signed, in double precision.
    struct Case {
        double m1, s1, m2, s2, index;
    } cases[] = {
        {10, 2, 20, 3, 4},           {20, 3, 10, 2, -4},           {20.45, 2.13, 30.31, 2.05, 9.86 / 2.09},
        {10, 0, 20, 0, kNoEstimate}, {10, 1, 20, -1, kNoEstimate},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SeparationIndex(c.m1, c.s1, c.m2, c.s2), c.index) << c.m1 << " " << c.m2;

    const Array1<double> si =
        ComputeSeparationIndices(Array1<double>(1, {10.0, 20.0, 15.0}), Array1<double>(1, {2.0, 3.0, 2.0}));
    ASSERT_EQ(si.lo(), 1);
    ASSERT_EQ(si.size(), 3);
    EXPECT_EQ(si(1), 0.0);
    EXPECT_DOUBLE_EQ(si(2), 4.0);
    EXPECT_DOUBLE_EQ(si(3), -2.0); // the sign follows the order of the means
    // Standard deviations summing to 0 or less, or missing: the marker, not a division by 0.
    const Array1<double> guarded =
        ComputeSeparationIndices(Array1<double>(0, {10.0, 20.0, 30.0, 40.0}), Array1<double>(0, {0.0, 0.0, -1.0}));
    EXPECT_EQ(guarded(0), 0.0);
    EXPECT_EQ(guarded(1), kNoEstimate);
    EXPECT_EQ(guarded(2), kNoEstimate);
    EXPECT_EQ(guarded(3), kNoEstimate);
    EXPECT_TRUE(ComputeSeparationIndices(Array1<double>(), Array1<double>()).empty());
}

TEST(Bhattacharya, FrequencyMatrixRescaling)
{
    Array2<double> m(1, 3, 1, 2);
    m(1, 1) = 1;
    m(1, 2) = 3;
    m(2, 1) = 5;
    m(2, 2) = 15;
    m(3, 1) = 0; // a sample without fish
    m(3, 2) = 0;

    const Array2<double> copy = TransformFrequencyMatrix(m, 1);
    EXPECT_EQ(copy, m);
    const Array2<double> percent = TransformFrequencyMatrix(m, 2);
    EXPECT_DOUBLE_EQ(percent(1, 1) + percent(1, 2), 100.0);
    EXPECT_DOUBLE_EQ(percent(2, 1) + percent(2, 2), 100.0);
    EXPECT_DOUBLE_EQ(percent(2, 1), 25.0);
    const Array2<double> root = TransformFrequencyMatrix(m, 3);
    EXPECT_DOUBLE_EQ(root(1, 1), 50.0);
    EXPECT_DOUBLE_EQ(root(1, 2), 150.0);
    for (int mode : {2, 3}) {
        const Array2<double> t = TransformFrequencyMatrix(m, mode);
        EXPECT_EQ(t(3, 1), 0.0) << mode;
        EXPECT_EQ(t(3, 2), 0.0) << mode;
    }
    const Array2<double> zeros = TransformFrequencyMatrix(m, 4);
    EXPECT_EQ(zeros.rowLo(), 1);
    EXPECT_EQ(zeros.rows(), 3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(zeros(r, c), 0.0);
}

} // namespace
