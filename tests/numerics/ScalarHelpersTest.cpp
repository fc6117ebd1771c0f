#include "numerics/ScalarHelpers.h"

#include "NumericsTestUtil.h"

#include "numerics/DataUnit.h"

#include <cmath>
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

// Whole-unit rules take data of one unit or more as they are and smaller
// data in their own power of ten, which brings the largest to 1 .. 10.
TEST(ScalarHelpers, DataUnitIsThePowerOfTenOfTheFirstFigureBelowOneUnit)
{
    const struct {
        double size;
        int power;
    } cases[] = {{51.5, 0},    {1, 0},     {0.999, -1}, {0.1, -1}, {0.0999, -2},  {0.0515, -2}, {0.001, -3},
                 {0.0025, -3}, {1e-9, -9}, {0, 0},      {-0.5, 0}, {HUGE_VAL, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const DataUnit unit = DataUnitOf(c.size);
        EXPECT_EQ(unit.power, c.power);
        EXPECT_EQ(unit.extraDecimals(), -c.power);
        if (c.size > 0 && c.size < 1) {
            const double inUnits = unit.toUnits(c.size);
            EXPECT_GE(inUnits, 1.0);
            EXPECT_LT(inUnits, 10.0);
            EXPECT_NEAR(unit.fromUnits(inUnits), c.size, 1e-15);
        }
    }
    // A kept length: rounded to its decimals, halves away from 0.
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.0174351, 5), 0.01744);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-0.125, 2), -0.13);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0), 3);
}
