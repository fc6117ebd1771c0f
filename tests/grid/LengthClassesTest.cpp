// Length classes, sample records and frequency grids.
#include "common/FrequencyGrid.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

TEST(LengthClasses, ClassNumbersMidlengthsAndMidpoints)
{
    EXPECT_EQ(ComputeClassNumber(10, 10, 2), 1);
    EXPECT_EQ(ComputeClassNumber(11, 10, 2), 2); // 1.5 rounds to the even 2
    EXPECT_EQ(ComputeClassNumber(13, 10, 2), 2); // 2.5 rounds to the even 2
    EXPECT_EQ(ComputeClassMidlength(1, 10.5, 1), 10.5);
    EXPECT_EQ(ComputeClassMidlength(4, 10.5, 1), 13.5);
    EXPECT_EQ(MoveMidpoint(10, 2, 4), 11.0f);
}

// Midlengths show `least` decimals for classes of a quarter unit or wider,
// and for finer classes those of the same classes a thousand times smaller
// (least + 3: metres as millimetres), or more where the width or the first
// midlength is written with more, so that every midlength is shown apart
// and as it is.
TEST(LengthClasses, DecimalsThatTellMidlengthsApart)
{
    const struct {
        double width, first;
        int least, decimals;
    } cases[] = {
        {2, 10, 2, 2},
        {0.5, 10.5, 1, 1},
        {0.25, 10, 1, 2},
        {1, 12.25, 1, 2},
        {0.01, 1, 2, 5},
        {0.001, 0.011, 2, 5},
        {0.001, 0.011, 0, 3},
        {0.0025, 0.01, 2, 5},
        {0.0005, 2, 2, 5},
        {0.05, 10.05, 1, 4},
        {0.1, -0.25, 1, 4},
        {0.0001, 0.00005, 2, 8},
        {1e-12, 0, 2, 9},
        {0, 0.0125, 2, 2},
        {-1, 1, 2, 2},
        {NAN, 1, 1, 1},
        // The first midlength of classes of 0.001 m sits on a half of the
        // third decimal: four at least, or 0.0125 and 0.0135 both show 0.013.
        {0.001, 0.0125, 0, 4},
        {0.001, 0.0125, 1, 4},
        {0.001, 100.0125, 1, 4},
        // A first midlength that is no number, or no 32-bit number, adds nothing.
        {0.1, NAN, 1, 4},
        {0.1, 1e300, 1, 4},
        {1, NAN, 1, 1},
        // A width of 0.001 taken from 32-bit lengths near 100 (0.000991): its
        // digits are not the classes'.
        {static_cast<double>(100.001f) - static_cast<double>(100.0f), 100, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidlengthDecimals(c.width, c.first, kUnnamedUnit, c.least), c.decimals)
            << c.width << " from " << c.first << ", " << c.least;

    // Lengths half a class or several classes apart take what the file's
    // classes add: half classes of 0.25 keep the three decimals of 10.125,
    // those of 0.001 m five, as those of 1 mm two.
    const struct {
        double step, first, width;
        int least, decimals;
    } steps[] = {{0.125, 10.125, 0.25, 2, 3},  {0.5, 10.5, 1, 2, 2},         {0.0005, 0.012, 0.001, 2, 5},
                 {0.5, 12, 1, 2, 2},           {2.5, 0.125, 0.25, 1, 3},     {0.25, 0.0125, 0.025, 1, 4},
                 {0.125, 0.0125, 0.025, 1, 4}, {0.0125, 0.0125, 0.025, 1, 4}};
    for (const auto& c : steps)
        EXPECT_EQ(StepDecimals(c.step, c.first, c.width, kUnnamedUnit, c.least), c.decimals)
            << c.step << " from " << c.first << " on classes of " << c.width;

    // The same classes in millimetres and in metres: three decimals apart;
    // in centimetres (classes below 2.5 mm, finer than the editors' 0.25 cm)
    // one decimal apart.
    const UnitOfLength mm = UnitNamed("mm"), cm = UnitNamed("cm"), m = UnitNamed("m");
    for (const double widthMm : {0.25, 0.5, 1.0, 2.0, 25.0, 50.0})
        for (const double firstMm : {widthMm / 2, 12.5, 20 + widthMm / 2})
            for (const int least : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << widthMm << " mm from " << firstMm << ", " << least);
                const int inMm = MidlengthDecimals(widthMm, firstMm, mm, least);
                EXPECT_EQ(MidlengthDecimals(widthMm / 1000, firstMm / 1000, m, least), inMm + 3);
                if (widthMm < 2.5) {
                    EXPECT_EQ(MidlengthDecimals(widthMm / 10, firstMm / 10, cm, least), inMm + 1);
                }
            }
}

TEST(LengthClasses, SampleRecordKeepsItsPositiveRun)
{
    SampleLF s;
    s.ClassInterval = 2;
    s.LowerLimit = 10;
    s.Frequencies = Array1<double>(0, {0.0, 0.0, 3.0, 0.0, 5.0, 0.0});
    ASSERT_TRUE(FillLFRecord(s));
    EXPECT_EQ(s.LowerLimit, 14.0f);
    EXPECT_EQ(s.NumClasses, 3);
    EXPECT_EQ(std::vector<double>(s.Frequencies.begin(), s.Frequencies.end()), (std::vector<double>{3, 0, 5}));
    EXPECT_EQ(s.UpperLimit, 20.0f);
    EXPECT_EQ(s.MinFrequency, 0.0f);
    EXPECT_EQ(s.MaxFrequency, 5.0f);
    const Array1<float> limits = ComputeClassLimits(s, false);
    EXPECT_EQ(std::vector<float>(limits.begin(), limits.end()), (std::vector<float>{16, 18, 20}));
    const Array1<float> inner = ComputeClassLimits(s, true);
    EXPECT_EQ(std::vector<float>(inner.begin(), inner.end()), (std::vector<float>{16, 18}));

    SampleLF empty;
    empty.ClassInterval = 1;
    empty.Frequencies = Array1<double>(0, {0.0, 0.0});
    EXPECT_FALSE(FillLFRecord(empty));
}

TEST(LengthClasses, SampleFromTheSharedData)
{
    ResetSharedData();
    ActiveDataHeader.Unit = "cm";
    ActiveDataHeader.SmallestML = 11;
    ActiveDataHeader.ClassInterval = 2;
    LFFrequencies.resize(1, 2, 1, 6, 0.0);
    const double f[6] = {0, 0, 3, 0, 5, 0};
    for (int c = 1; c <= 6; ++c)
        LFFrequencies(2, c) = f[c - 1];
    bool ok = false;
    const SampleLF s = GetSampleLF(2, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s.Unit, "cm");
    EXPECT_EQ(s.LowerLimit, 14.0f);
    EXPECT_EQ(s.NumClasses, 3);
    GetSampleLF(1, &ok); // all zero
    EXPECT_FALSE(ok);
    ResetSharedData();
}

TEST(LengthClasses, DatesOfSampleHeaders)
{
    EXPECT_EQ(FormatDate(1998, 3, 5), "05/03/1998");
    EXPECT_FALSE(IsValidDate("31", "4", "1998"));
    EXPECT_FALSE(IsValidDate("5", "3", "98"));
    EXPECT_TRUE(IsValidDate("5", "3", "1998"));
    EXPECT_FALSE(IsValidDate("", "3", "1998"));
    bool ok = false;
    const auto ymd = ParseHeaderDate("# 3 (21/04/1998)", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ymd, (std::array<std::int32_t, 3>{1998, 4, 21}));
    ParseHeaderDate("# 3", &ok);
    EXPECT_FALSE(ok);
}

TEST(FrequencyGrid, SetupLabelsAndDateHeaders)
{
    SpreadGrid grid;
    grid.SetMaxCols(9);
    grid.SetMaxRows(9);
    grid.SetText(2, 2, "stale");
    SetupFrequencyGrid(grid, 2, 3);
    EXPECT_EQ(grid.MaxCols(), 2);
    EXPECT_EQ(grid.MaxRows(), 3);
    EXPECT_EQ(grid.Text(2, 2), "");
    EXPECT_EQ(grid.Text(0, 0), "ML");
    EXPECT_EQ(grid.CellTypeAt(1, 1), CellType::Number);
    EXPECT_EQ(grid.model()->Format(2, 3).decimals, 0);
    LabelClassRows(grid, 10.5f, 1.0f, UnitNamed("cm"));
    EXPECT_EQ(grid.Text(0, 1), "10.5");
    EXPECT_EQ(grid.Text(0, 3), "12.5");
    SetSampleDateHeader(grid, 2, 2001, 3, 7);
    EXPECT_EQ(grid.Text(2, 0), "07/03/2001");
}

namespace {
// The decimals of a number's text.
int DecimalsOf(const std::string& text)
{
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// first + k * step worked out in whole units of the last decimal of the two
// texts, shown with those decimals (`least` at least): the decimal midlength
// a label must show.
QString ExactMidlength(const std::string& first, const std::string& step, int k, int least)
{
    const int decimals = std::max({DecimalsOf(first), DecimalsOf(step), least});
    const auto units = [decimals](const std::string& text) {
        std::string digits = text;
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        return std::stoll(digits + std::string(static_cast<std::size_t>(decimals - DecimalsOf(text)), '0'));
    };
    const long long value = units(first) + k * units(step);
    long long scale = 1;
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    return QStringLiteral("%1.%2").arg(value / scale).arg(value % scale, decimals, 10, QLatin1Char('0'));
}
} // namespace

TEST(FrequencyGrid, ClassLabelsShowTheMidlengthsAsTheyAreAndApart)
{
    // Classes narrower than a tenth, and first midlengths with more decimals
    // than their width (a file in metres from 0.0125 by 0.001, which three
    // decimals show as 0.013, 0.014, 0.014).
    // Finer classes are labelled as the same classes a thousand times
    // smaller are: with one decimal there, four here.
    const struct {
        const char *first, *step;
        int decimals;
    } cases[] = {{"10.5", "1", 1},         {"10", "0.25", 2},       {"0.011", "0.001", 4},
                 {"10.05", "0.05", 4},     {"2.0005", "0.0005", 4}, {"0.0125", "0.001", 4},
                 {"100.0125", "0.001", 4}, {"0.0015", "0.0015", 4}, {"12.25", "1", 2}};
    constexpr int kRows = 6;
    SpreadGrid grid;
    grid.SetMaxCols(1);
    grid.SetMaxRows(kRows);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " by " + c.step);
        LabelClassRows(grid, std::stof(c.first), std::stof(c.step), kUnnamedUnit);
        for (int r = 1; r <= kRows; ++r) {
            EXPECT_EQ(grid.Text(0, r), ExactMidlength(c.first, c.step, r - 1, c.decimals)) << "row " << r;
            if (r > 1) {
                EXPECT_NE(grid.Text(0, r), grid.Text(0, r - 1)) << "row " << r;
            }
        }
    }
}

TEST(FrequencyGrid, VariableClassRowCheck)
{
    SpreadGrid grid;
    grid.SetMaxCols(3);
    grid.SetMaxRows(3);
    grid.SetText(1, 1, "10");
    grid.SetText(2, 1, "10");
    grid.SetText(3, 1, "4");
    grid.SetText(1, 2, "10");
    grid.SetText(2, 2, "12");
    grid.SetText(3, 2, "0");
    ScopedScriptedResponder r;
    EXPECT_FALSE(ValidateVLFGrid(grid, 1));
    EXPECT_EQ(r->lastText(), "The upper limit of the class should be larger than the lower limit. Please correct.");
    EXPECT_EQ(grid.ActiveCol(), 1);
    EXPECT_FALSE(ValidateVLFGrid(grid, -1)); // the last data row, row 2
    EXPECT_EQ(r->lastText(), "The frequency should be positive. Please check.");
    EXPECT_EQ(grid.ActiveCol(), 3);
    EXPECT_EQ(grid.ActiveRow(), 2);
    grid.SetText(3, 2, "1");
    EXPECT_TRUE(ValidateVLFGrid(grid, 2));
    EXPECT_FALSE(ValidateVLFGrid(grid, 3)); // beyond the data: no message
    EXPECT_EQ(r->messages().size(), 2u);
}
