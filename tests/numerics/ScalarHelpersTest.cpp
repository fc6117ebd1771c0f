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
        const LengthScale s = LengthScaleOf(c.width, c.size, kUnnamedUnit);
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
    EXPECT_EQ(LengthScaleOf(1, 51.5, kUnnamedUnit).curveOffset(), 0.005);
    EXPECT_EQ(LengthScaleOf(1, 51.5, kUnnamedUnit).lengthStep(), 0.5);
    EXPECT_EQ(LengthScaleOf(1, 51.5, kUnnamedUnit).searchStep(), 0.1);

    // The same fish and classes in millimetres and in metres: every answer
    // in metres is that of millimetres, scaled.
    for (const double widthMm : {0.25, 0.5, 1.0, 2.0, 25.0, 50.0, 200.0})
        for (const double largestMm : {5.0, 51.5, 172.0, 999.0, 1500.0}) {
            SCOPED_TRACE(testing::Message() << widthMm << " mm, " << largestMm << " mm");
            const LengthScale mm = LengthScaleOf(widthMm, largestMm, UnitNamed("mm"));
            const LengthScale m = LengthScaleOf(widthMm / 1000, largestMm / 1000, UnitNamed("m"));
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
    const DataUnit thousandths = LengthScaleOf(0.05, 0.8, kUnnamedUnit).unit;
    for (const float stored : {0.775f, std::nextafter(0.775f, 1.0f), std::nextafter(0.775f, 0.0f)})
        EXPECT_EQ(thousandths.toUnits(stored), 775.0) << stored;
    EXPECT_EQ(thousandths.toUnits(0.025f), 25.0);
    EXPECT_EQ(thousandths.toUnits(0.0515f), 51.5);
    EXPECT_EQ(thousandths.toUnits(0.2497123), 249.712);
    EXPECT_EQ(thousandths.toUnits(-0.0125), -12.5);
    EXPECT_EQ(thousandths.toUnits(0), 0.0);
    EXPECT_EQ(LengthScaleOf(1e-9, 5e-7, kUnnamedUnit).unit.toUnits(5e-7), 5.0); // tenths of micrometres
    const float noisy = std::nextafter(775.0f, 776.0f);
    EXPECT_EQ(LengthScaleOf(1, 800, kUnnamedUnit).unit.toUnits(noisy), static_cast<double>(noisy));

    // A kept length: rounded to its decimals, halves away from 0.
    EXPECT_DOUBLE_EQ(RoundToDecimals(0.0174351, 5), 0.01744);
    EXPECT_DOUBLE_EQ(RoundToDecimals(-0.125, 2), -0.13);
    EXPECT_DOUBLE_EQ(RoundToDecimals(2.5, 0), 3);
}

// A file naming its unit: finer than the editors' classes (below a quarter
// of its unit; without classes, below one unit), it is taken as the same
// data in millimetres (centimetres ten times larger, metres a thousand,
// inches 25.4); in millimetres, or naming no unit the program knows, by its
// classes and size alone, as is any file of the editors' classes.
TEST(ScalarHelpers, LengthScaleTakesAFileInTheUnitItNamesAsTheSameDataInMillimetres)
{
    const struct {
        const char* name;
        double millimetres; // 0: not known
    } names[] = {{"mm", 1},       {"cm", 10},   {" CM ", 10},     {"m", 1000},         {"Metres", 1000},
                 {"meter", 1000}, {"in", 25.4}, {"inches", 25.4}, {"centimetres", 10}, {"", 0},
                 {"g", 0},        {"kg", 0},    {"ft", 0},        {"cms", 0}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(UnitNamed(n.name).millimetres, n.millimetres);
        EXPECT_EQ(UnitNamed(n.name).known(), n.millimetres > 0);
    }

    const UnitOfLength mm = UnitNamed("mm"), cm = UnitNamed("cm"), m = UnitNamed("m"), in = UnitNamed("in");
    // Classes of 0.5 to 2.4 mm and the editors' 2.5 mm and wider, of fish up
    // to 9.9 mm to 2.5 m, and files without classes.
    for (const double classMm : {0.5, 1.0, 2.0, 2.4, 2.5, 10.0, kNoClasses})
        for (const double largestMm : {0.5, 9.9, 51.5, 445.0, 2500.0}) {
            SCOPED_TRACE(testing::Message() << classMm << " mm classes to " << largestMm << " mm");
            const LengthScale inMm = LengthScaleOf(classMm, largestMm, mm);
            // Millimetres and a unit not known: by classes and size alone.
            const LengthScale unnamed = LengthScaleOf(classMm, largestMm, kUnnamedUnit);
            EXPECT_EQ(inMm.finer, unnamed.finer);
            EXPECT_EQ(inMm.unit.power, unnamed.unit.power);
            EXPECT_EQ(inMm.curveOffset(), unnamed.curveOffset());
            const auto finerThanEditors = [&](double perMm) {
                return classMm > 0 ? classMm * perMm < 0.24 : largestMm * perMm < 1;
            };
            struct Unit {
                UnitOfLength unit;
                double perMm;
                int digits, power; // decimals added to, and power taken from, those of millimetres
            };
            for (const Unit& u : {Unit{cm, 0.1, 1, 1}, Unit{m, 0.001, 3, 3}, Unit{in, 1 / 25.4, 2, 1}}) {
                SCOPED_TRACE(u.unit.millimetres);
                const double width = classMm > 0 ? classMm * u.perMm : kNoClasses;
                const LengthScale s = LengthScaleOf(width, largestMm * u.perMm, u.unit);
                if (!finerThanEditors(u.perMm)) {
                    // Whole units: as every file of the editors' classes.
                    const LengthScale own = LengthScaleOf(width, largestMm * u.perMm, kUnnamedUnit);
                    EXPECT_EQ(s.finer, 0);
                    EXPECT_EQ(s.finer, own.finer);
                    EXPECT_EQ(s.unit.power, own.unit.power);
                    EXPECT_EQ(s.curveOffset(), own.curveOffset());
                    continue;
                }
                EXPECT_EQ(s.finer, inMm.finer + u.digits);
                EXPECT_EQ(s.decimals(2), inMm.decimals(2) + u.digits);
                EXPECT_EQ(s.unit.power, inMm.unit.power - u.power);
                // Offsets and steps those of millimetres, in the file's unit.
                EXPECT_NEAR(s.curveOffset() / u.perMm, inMm.curveOffset(), 1e-12 * inMm.curveOffset());
                EXPECT_NEAR(s.lengthStep() / u.perMm, inMm.lengthStep(), 1e-12 * inMm.lengthStep());
                if (u.perMm != 1 / 25.4) {
                    EXPECT_NEAR(s.searchStep() / u.perMm, inMm.searchStep(), 1e-12 * inMm.searchStep());
                }
            }
            // Metres exactly as by their classes and size alone.
            const double metreWidth = classMm > 0 ? classMm / 1000 : kNoClasses;
            const LengthScale metres = LengthScaleOf(metreWidth, largestMm / 1000, m);
            const LengthScale alone = LengthScaleOf(metreWidth, largestMm / 1000, kUnnamedUnit);
            EXPECT_EQ(metres.finer, alone.finer);
            EXPECT_EQ(metres.unit.power, alone.unit.power);
            EXPECT_EQ(metres.curveOffset(), alone.curveOffset());
            EXPECT_EQ(metres.lengthStep(), alone.lengthStep());
        }

    // phi' with Loo in cm (Pauly and Munro 1984): the same fish in every unit
    // the same index, from Loo in cm by natural logarithms; a unit not known
    // takes Loo as it is.
    const double K = 0.7, looCm = 40;
    const double phi = std::log(K) / std::log(10.0) + 2 * std::log(looCm) / std::log(10.0);
    for (const auto& [unit, loo] : {std::pair{mm, 400.0}, std::pair{cm, 40.0}, std::pair{m, 0.4},
                                    std::pair{in, 40 / 2.54}, std::pair{kUnnamedUnit, 40.0}}) {
        SCOPED_TRACE(loo);
        EXPECT_NEAR(GrowthPerformanceIndex(K, loo, unit), phi, 1e-12);
    }
    EXPECT_EQ(InCentimetres(63, cm), 63.0);
    EXPECT_EQ(InCentimetres(630, kUnnamedUnit), 630.0);
}

// A file of lengths without classes (a means file) is taken by its largest
// length, but as a file of lengths below one unit wherever some of them lie
// below one unit of a unit coarser than a millimetre: larvae in centimetres
// with one mean grown to 1.053 cm are the same means in millimetres, a
// decimal more, as those up to 0.993 cm. Millimetres, and a file naming no
// unit, by the largest alone: 0.5 to 1.2 mm as 0.05 to 0.12 cm show them.
TEST(ScalarHelpers, LengthsSomeOfThemBelowOneUnitAreTakenAsLengthsBelowOneUnit)
{
    const UnitOfLength mm = UnitNamed("mm"), cm = UnitNamed("cm"), m = UnitNamed("m");
    const struct {
        UnitOfLength unit;
        double smallest, largest;
        int finer, power;
    } cases[] = {
        {cm, 0.472, 1.053, 1, -1}, {cm, 0.172, 0.993, 1, -1}, {cm, 0.9, 45, 1, -1},          {cm, 1.5, 45, 0, 0},
        {cm, 0, 1.053, 0, 0},      {mm, 4.72, 10.53, 0, 0},   {mm, 0.5, 1.2, 0, 0},          {mm, 0.5, 0.93, 3, -3},
        {m, 0.0172, 1.2, 3, -3},   {m, 0.0172, 0.25, 3, -3},  {m, 1.2, 2.5, 0, 0},           {kUnnamedUnit, 0.5, 2, 0, 0},
        {kUnnamedUnit, 0.5, 0.93, 3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smallest << " to " << c.largest << " of " << c.unit.millimetres << " mm");
        const LengthScale s = LengthScaleOfLengths(c.smallest, c.largest, c.unit);
        EXPECT_EQ(s.finer, c.finer);
        EXPECT_EQ(s.unit.power, c.power);
        EXPECT_DOUBLE_EQ(s.taken, std::pow(10.0, c.finer));
        // Lengths all below one unit, or none, and millimetres or no unit
        // known: as by the largest alone.
        if (!(c.smallest > 0 && c.smallest < 1 && c.largest >= 1) || c.unit.millimetres <= 1) {
            const LengthScale byLargest = LengthScaleOf(kNoClasses, c.largest, c.unit);
            EXPECT_EQ(s.finer, byLargest.finer);
            EXPECT_EQ(s.unit.power, byLargest.unit.power);
        }
    }
}

// The ticks of an axis: those the whole-unit rule sets (1, 2, 10 or 25 by
// the top) while they are a few dozen, and steps of 1, 2, 2.5 or 5 times a
// power of ten beyond, so that no axis carries more than kMostTicks, however
// large its numbers: a length axis from 0 to its top counts the ticks at 0,
// at every step and at the top (1000 by 25 would carry 41).
TEST(ScalarHelpers, AxesCarryAFewDozenTicksAtMost)
{
    const std::pair<int, int> whole[] = {{8, 1},       {10, 2},      {30, 2},          {32, 10},   {80, 10},
                                         {82, 25},     {974, 25},    {975, 25},        {976, 50},  {1000, 50},
                                         {1002, 50},   {2000, 100},  {2502, 100},      {4000, 200}, {4002, 200},
                                         {8000, 250},  {44552, 2000}, {1000000, 50000}};
    for (const auto& [top, step] : whole)
        EXPECT_EQ(WholeUnitTickStep(top), step) << top;
    for (int top = 1; top <= 2000000; top = top < 2000 ? top + 1 : top * 21 / 20) {
        const int step = WholeUnitTickStep(top);
        ASSERT_GT(step, 0) << top;
        // 0, every step up to the top, and the top where it is no step's.
        int ticks = 0;
        for (long long v = 0; v < top; v += step)
            ++ticks;
        EXPECT_LE(ticks + 1, kMostTicks) << top;
    }
    // Steps counted in classes: the step as given while it gives a few dozen.
    EXPECT_EQ(StepOfAtMostTicks(10, 400), 10.0);
    EXPECT_EQ(StepOfAtMostTicks(10, 401), 20.0);
    EXPECT_EQ(StepOfAtMostTicks(2, 90), 2.5);
    EXPECT_EQ(StepOfAtMostTicks(0.5, 1e6), 25000.0);
    EXPECT_EQ(StepOfAtMostTicks(0, 1e6), 0.0);
    EXPECT_EQ(StepOfAtMostTicks(1, NAN), 1.0);
    // Steps of whole things (classes, groups): a whole number of them, the
    // 2.5 of a short sample far from 0 giving 5, never 3.
    const struct {
        int step;
        double span;
        int whole;
    } wholeSteps[] = {{1, 40, 1},      {1, 60, 2},      {1, 90, 5},    {2, 90, 5},     {2, 100, 5},
                      {1, 101, 5},     {5, 201, 10},    {10, 401, 20}, {10, 1000, 25}, {10, 1001, 50},
                      {25, 9000, 250}, {1, 3e5, 10000}, {0, 1e6, 0},   {3, NAN, 3}};
    for (const auto& c : wholeSteps) {
        SCOPED_TRACE(testing::Message() << c.step << " over " << c.span);
        EXPECT_EQ(WholeStepOfAtMostTicks(c.step, c.span), c.whole);
        if (c.step > 0 && std::isfinite(c.span)) {
            EXPECT_LE(c.span / c.whole, kMostTicks);
        }
    }
}
