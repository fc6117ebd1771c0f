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

// The one rule for lengths: classes of a quarter unit or wider (every class
// the editors make) as they are, whole-unit rules in the data's own power of
// ten below one unit; finer classes as the same data a thousand (or a
// million) times smaller; a file without classes so when its largest length
// is below one unit.
TEST(ScalarHelpers, LengthScaleTakesFinerClassesAsTheSameDataInASmallerUnit)
{
    const struct {
        double width, size;
        int finer, power;
    } cases[] = {
        // Classes the editors make: whole units, or the size's own power of ten.
        {1, 51.5, 0, 0},
        {0.25, 10.125, 0, 0},
        {0.2499, 10, 0, 0},
        {static_cast<double>(0.25f), 1, 0, 0},
        {999, 5000, 0, 0},
        {0.5, 0.875, 0, -1},
        {2.5, 0.0515, 0, -2},
        {1, 0, 0, 0},
        {1, NAN, 0, 0},
        // Finer classes: as millimetres for metres (or micrometres).
        {0.2, 40, 3, -3},
        {0.001, 0.0515, 3, -3},
        {static_cast<double>(0.001f), static_cast<double>(0.0515f), 3, -3},
        {0.002, 0.0999, 3, -3},
        {0.025, 0.5, 3, -3},
        {0.05, 1.2, 3, -3},
        {0.00025, 0.0009, 3, -4},
        {0.0001, 0.05, 6, -6},
        {1e-12, 1, 6, -6},
        // No classes: by the largest length.
        {kNoClasses, 51.5, 0, 0},
        {kNoClasses, 1, 0, 0},
        {kNoClasses, 0.999, 3, -3},
        {kNoClasses, 0.25, 3, -3},
        {kNoClasses, 0.001, 3, -3},
        {kNoClasses, 0.0005, 6, -6},
        {-1, 0.5, 3, -3},
        {NAN, 0.5, 3, -3},
        {kNoClasses, 0, 0, 0},
        {kNoClasses, -0.5, 0, 0},
        {kNoClasses, HUGE_VAL, 0, 0},
        {kNoClasses, NAN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.size);
        const LengthScale s = LengthScaleOf(c.width, c.size);
        EXPECT_EQ(s.finer, c.finer);
        EXPECT_EQ(s.unit.power, c.power);
        EXPECT_EQ(s.decimals(2), 2 + c.finer);
        EXPECT_EQ(s.unitDecimals(1), 1 - c.power);
        EXPECT_DOUBLE_EQ(s.unit.size(), std::pow(10.0, c.power));
        EXPECT_DOUBLE_EQ(s.curveOffset(), 0.005 * std::pow(10.0, -c.finer));
        EXPECT_DOUBLE_EQ(s.lengthStep(), 0.5 * std::pow(10.0, -c.finer));
        EXPECT_DOUBLE_EQ(s.searchStep(), 0.1 * std::pow(10.0, c.power));
    }
    // The rule's answers for classes of a quarter or wider are exactly those
    // of the whole-unit rules.
    EXPECT_EQ(LengthScaleOf(1, 51.5).curveOffset(), 0.005);
    EXPECT_EQ(LengthScaleOf(1, 51.5).lengthStep(), 0.5);
    EXPECT_EQ(LengthScaleOf(1, 51.5).searchStep(), 0.1);

    // The same fish and classes in millimetres and in metres: every answer
    // in metres is that of millimetres, scaled.
    for (const double widthMm : {0.25, 0.5, 1.0, 2.0, 25.0, 50.0, 200.0})
        for (const double largestMm : {5.0, 51.5, 172.0, 999.0, 1500.0}) {
            SCOPED_TRACE(testing::Message() << widthMm << " mm, " << largestMm << " mm");
            const LengthScale mm = LengthScaleOf(widthMm, largestMm);
            const LengthScale m = LengthScaleOf(widthMm / 1000, largestMm / 1000);
            EXPECT_EQ(mm.finer, 0);
            EXPECT_EQ(m.finer, 3);
            EXPECT_EQ(m.unit.power, mm.unit.power - 3);
            EXPECT_EQ(m.decimals(2), mm.decimals(2) + 3);
            EXPECT_DOUBLE_EQ(m.curveOffset() * 1000, mm.curveOffset());
            EXPECT_DOUBLE_EQ(m.searchStep() * 1000, mm.searchStep());
        }
    // A length read in thousandths keeps the figures of a 32-bit length: the
    // float noise of 0.775 m (stored below, or summed from classes above,
    // 0.775) is no length of its own, and the rules see the 775 of the file
    // in millimetres; lengths in the file's own unit are read as they are.
    const DataUnit thousandths = LengthScaleOf(0.05, 0.8).unit;
    for (const float stored : {0.775f, std::nextafter(0.775f, 1.0f), std::nextafter(0.775f, 0.0f)})
        EXPECT_EQ(thousandths.toUnits(stored), 775.0) << stored;
    EXPECT_EQ(thousandths.toUnits(0.025f), 25.0);
    EXPECT_EQ(thousandths.toUnits(0.0515f), 51.5);
    EXPECT_EQ(thousandths.toUnits(0.2497123), 249.712);
    EXPECT_EQ(thousandths.toUnits(-0.0125), -12.5);
    EXPECT_EQ(thousandths.toUnits(0), 0.0);
    EXPECT_EQ(LengthScaleOf(1e-9, 5e-7).unit.toUnits(5e-7), 5.0); // tenths of micrometres
    const float noisy = std::nextafter(775.0f, 776.0f);
    EXPECT_EQ(LengthScaleOf(1, 800).unit.toUnits(noisy), static_cast<double>(noisy));

    // A kept length: rounded to its decimals, halves away from 0.
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.0174351, 5), 0.01744);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-0.125, 2), -0.13);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0), 3);
}
