// Length classes, sample records and frequency grids.
#include "common/FrequencyGrid.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LengthClasses, ClassNumbersMidlengthsAndMidpoints)
{
    EXPECT_EQ(ComputeClassNumber(10, 10, 2), 1);
    EXPECT_EQ(ComputeClassNumber(11, 10, 2), 2); // 1.5 rounds to the even 2
    EXPECT_EQ(ComputeClassNumber(13, 10, 2), 2); // 2.5 rounds to the even 2
    EXPECT_EQ(ComputeClassMidlength(1, 10.5, 1), 10.5);
    EXPECT_EQ(ComputeClassMidlength(4, 10.5, 1), 13.5);
    EXPECT_EQ(MoveMidpoint(10, 2, 4), 11.0f);
}

TEST(LengthClasses, DecimalsThatTellMidlengthsApart)
{
    const struct {
        double width;
        int least, decimals;
    } cases[] = {
        {2, 2, 2},      {0.01, 2, 2},     {0.001, 2, 3}, {0.0025, 2, 3}, {0.0005, 2, 4}, {0.05, 1, 2},
        {0.5, 1, 1},    {1e-12, 2, 9},    {0, 2, 2},     {-1, 2, 2},     {NAN, 1, 1},
        // A width of 0.001 taken from 32-bit lengths near 100 (0.000991): no finer class.
        {static_cast<double>(100.001f) - static_cast<double>(100.0f), 2, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidlengthDecimals(c.width, c.least), c.decimals) << c.width;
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
    LabelClassRows(grid, 10.5f, 1.0f);
    EXPECT_EQ(grid.Text(0, 1), "10.5");
    EXPECT_EQ(grid.Text(0, 3), "12.5");
    // Classes narrower than a tenth keep the decimals that tell them apart.
    const struct {
        float first, step;
        const char* labels[3];
    } fine[] = {{0.011f, 0.001f, {"0.011", "0.012", "0.013"}},
                {10.05f, 0.05f, {"10.05", "10.10", "10.15"}},
                {2.0005f, 0.0005f, {"2.0005", "2.0010", "2.0015"}}};
    for (const auto& c : fine) {
        LabelClassRows(grid, c.first, c.step);
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(grid.Text(0, r), QString::fromLatin1(c.labels[r - 1])) << c.step;
    }
    SetSampleDateHeader(grid, 2, 2001, 3, 7);
    EXPECT_EQ(grid.Text(2, 0), "07/03/2001");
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
