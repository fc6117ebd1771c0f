/*
 * Checks small helpers for tokens, dates, paths, lists, point search and array shifts against
 * fixed values. The first argument of an Array1 is its lower bound, and the indices in the checks
 * count from it.
 */
#include "datafiles/FileHelpers.h"
#include "storage/FilePaths.h"

#include <gtest/gtest.h>

TEST(FileHelpers, TokensDatesAndNames)
{
    EXPECT_EQ(GetToken("12/03/1990", "/-.", 1), "12");
    EXPECT_EQ(GetToken("12/03/1990", "/-.", 2), "03");
    EXPECT_EQ(GetToken("12/03/1990", "/-.", 3), "1990");
    EXPECT_EQ(GetToken("12/03/1990", "/-.", 4), "");
    // Leading separators are skipped and a run of them counts as one, leaving just the tokens 5
    // and 6.
    EXPECT_EQ(GetToken("//5--6.", "/-.", 1), "5");
    EXPECT_EQ(GetToken("//5--6.", "/-.", 2), "6");
    EXPECT_EQ(GetToken("abc", "/", 0), "");

    Array1<QString> headers(1, {QString("12/3/1990"), QString("31/4/1990"), QString("1/13/1990")});
    bool ok = false;
    // 3, 2 and 1 are the places of year, month and day. Excess rolls over: 31 April becomes 1 May,
    // and month 13 the next January.
    const Array1<QDate> dates = ParseHeaderDates(headers, 3, 2, 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dates(1), QDate(1990, 3, 12));
    EXPECT_EQ(dates(2), QDate(1990, 5, 1));
    EXPECT_EQ(dates(3), QDate(1991, 1, 1));
    Array1<QString> bad(1, {QString("12/x/1990")});
    ParseHeaderDates(bad, 3, 2, 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(DateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(SerialToDate(2), QDate(1900, 1, 1));

    EXPECT_EQ(ChangeExtension("/data/Sample.LFQ", "MSD"), "/data/Sample.MSD");
    EXPECT_EQ(ChangeExtension("Sample", "bmp"), "Sample.bmp");
    EXPECT_EQ(GetFolderOfPath("/data/x/Sample.LFQ"), "/data/x");
    EXPECT_EQ(GetFolderOfPath("C:\\data\\Sample.LFQ"), "C:\\data");
    EXPECT_TRUE(IsInList(QString("LFQ"), QStringList{"CAA", "LFQ"}));
    EXPECT_FALSE(IsInList(QString("lfq"), QStringList{"CAA", "LFQ"}));
}

TEST(FileHelpers, PointSearchAndShift)
{
    Array1<float> xs(0, {1.0f, 2.0f, 2.1f});
    Array1<float> ys(0, {1.0f, 2.0f, 2.0f});
    // The points at 1 and 2 both lie about 0.05 away; the later one is expected.
    EXPECT_EQ(FindPointNear(2.05f, 2.0f, xs, ys, 0.1f, 0.1f), 2);
    EXPECT_EQ(FindPointNear(9, 9, xs, ys, 0.1f, 0.1f), 0);
    EXPECT_TRUE(IsWithinTolerance(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(IsWithinTolerance(1.0f, 1.6f, 0.5f));
    Array1<std::int32_t> list(3, {1, 2});
    const auto shifted = AddToLongArray(list, 10);
    EXPECT_EQ(shifted.lo(), 3);
    // Index 4 is the second element, 2 + 10 = 12.
    EXPECT_EQ(shifted(4), 12);
}
