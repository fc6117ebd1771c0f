#include "numerics/ScalarHelpers.h"

#include "NumericsTestUtil.h"

#include <stdexcept>

TEST(ScalarHelpers, MinMaxSwapAndIncrement)
{
    EXPECT_EQ(GetMinSingle(2.5f, -1.0f), -1.0f);
    EXPECT_EQ(GetMaxDouble(3.0, 3.0), 3.0);
    EXPECT_EQ(GetMinInteger(4, -4), -4);
    EXPECT_EQ(GetMaxInteger(4, -4), 4);
    EXPECT_EQ(GetMinLong(7, 9), 7);
    EXPECT_EQ(GetMaxSingle(-1.0f, -2.0f), -1.0f);
    std::int32_t a = 1, b = 2;
    SwapLong(a, b);
    IncrementLong(a);
    DecrementLong(b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    double x = 1.5, y = -2.5;
    SwapDouble(x, y);
    EXPECT_EQ(x, -2.5);
    EXPECT_EQ(y, 1.5);
}

TEST(ScalarHelpers, RelativeChangeLogAndOrderOfMagnitude)
{
    EXPECT_NEAR(ComputeRelativeChange(110, 100), 0.1, 1e-15);
    EXPECT_DOUBLE_EQ(ComputeRelativeChange(5, 0), 5e15);
    EXPECT_EQ(ComputeRelativeChange(0, 0), 0.0);
    EXPECT_NEAR(ComputeLog10(1000), 3, 1e-15);
    struct Case {
        double x;
        int k;
    };
    for (const Case& c : {Case{10, 0}, Case{11, 1}, Case{100, 1}, Case{101, 2}, Case{1000, 2}, Case{5, 0}, Case{-500, 0}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ComputeOrderOfMagnitude(Variant(c.x)), c.k);
    }
    EXPECT_EQ(ComputeOrderOfMagnitude(Variant("250")), 2);
}

TEST(ScalarHelpers, RoundToLongHalvesToEven)
{
    EXPECT_EQ(RoundToLong(2.5), 2);
    EXPECT_EQ(RoundToLong(3.5), 4);
    EXPECT_EQ(RoundToLong(-2.5), -2);
    EXPECT_THROW(RoundToLong(3e9), std::overflow_error);
}
