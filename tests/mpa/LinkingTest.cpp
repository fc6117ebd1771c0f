// Linking of means: the plot geometry, the hit test, the linking rules, the
// growth estimate from the links and the relative ages of the linked means.
#include "analyses/mpa/Linking.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "numerics/DataUnit.h"

#include "FishWithoutClasses.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {
LinkMean Mean(int day, int month, int year, float length)
{
    LinkMean m;
    m.day = day;
    m.month = month;
    m.year = year;
    m.length = length;
    return m;
}

LinkRow Link(int d1, int m1, int y1, float l1, int d2, int m2, int y2, float l2)
{
    return {QString::number(d1), QString::number(m1), QString::number(y1), LinkCellText(l1),
            QString::number(d2), QString::number(m2), QString::number(y2), LinkCellText(l2)};
}

SeriesRow Row(float length, int day, int month, int year, int series)
{
    SeriesRow r;
    r[1] = LinkCellText(length);
    r[3] = QString::number(day);
    r[4] = QString::number(month);
    r[5] = QString::number(year);
    r[6] = QString::number(series);
    return r;
}
} // namespace

TEST(LinkPlotTest, LengthAxisTopAndStepFollowTheLargestMean)
{
    struct Case {
        float largest;
        int top, step;
        std::vector<int> ticks; // the axis is ticked up to its top, where it ends
        int unlabelled;         // a tick left without its label, or -1
    };
    const Case cases[] = {{9.5f, 10, 2, {0, 2, 4, 6, 8, 10}, -1},
                          {29.0f, 30, 2, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}, -1},
                          {30.2f, 32, 10, {0, 10, 20, 30, 32}, -1},  // 30 is 5 units below 32
                          {71.5f, 72, 10, {0, 10, 20, 30, 40, 50, 60, 70, 72}, 70}, // 70 is 2.2 units below
                          {81.0f, 82, 25, {0, 25, 50, 75, 82}, -1},
                          {7.2f, 8, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        EXPECT_EQ(LinkAxisTop(c.largest), c.top);
        EXPECT_EQ(LinkAxisStep(LinkAxisTop(c.largest)), c.step);
        const LinkPlot plot = ComputeLinkPlot({}, c.largest, UnitNamed("cm"));
        const std::vector<LinkTick> ticks = LinkAxisTicks(plot);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].value, c.ticks[i]);
            EXPECT_EQ(ticks[i].labelled, ticks[i].value != c.unlabelled) << ticks[i].value;
        }
        EXPECT_FLOAT_EQ(plot.TickY(ticks.back().value), 5); // the top of the drawn axis
    }
    // Means in metres below one metre: the axis counts thousandths, as the
    // same means in millimetres count millimetres, so that they span it as
    // there and a click on a mean 0.02 m above another of the same date
    // finds it, not the other. Means of larvae below 1 cm in centimetres
    // likewise count tenths, with one of them grown beyond 1 cm too (0.861
    // and 1.722 cm).
    const struct {
        const char* unit;
        double perMm;
    } units[] = {{"m", 0.001}, {"cm", 0.1}};
    for (const float largestMm : {249.7f, 91.5f, 17.22f, 9.93f})
        for (const auto& u : units) {
            const float lowerMm = largestMm > 20 ? largestMm - 20 : largestMm / 2;
            if (u.perMm == 0.1 && lowerMm >= 10)
                continue; // whole centimetres, as the editors' files
            SCOPED_TRACE(testing::Message() << largestMm << " mm in " << u.unit);
            const std::vector<LinkMean> mm = {Mean(15, 6, 2001, lowerMm), Mean(15, 6, 2001, largestMm)};
            const std::vector<LinkMean> other = {Mean(15, 6, 2001, static_cast<float>(lowerMm * u.perMm)),
                                                 Mean(15, 6, 2001, static_cast<float>(largestMm * u.perMm))};
            const LinkPlot inMm = ComputeLinkPlot(mm, largestMm, UnitNamed("mm"));
            const LinkPlot plot = ComputeLinkPlot(other, static_cast<float>(largestMm * u.perMm), UnitNamed(u.unit));
            EXPECT_EQ(plot.top, inMm.top);
            EXPECT_EQ(plot.step, inMm.step);
            EXPECT_NEAR(plot.y[1], inMm.y[1], 1e-4);
            EXPECT_NEAR(plot.y[0], inMm.y[0], 1e-4);
            EXPECT_EQ(FindMeanAt(plot, plot.x[1], plot.y[1]), 2);
            EXPECT_EQ(FindMeanAt(plot, plot.x[0], plot.y[0]), 1);
            const std::vector<LinkTick> ticks = LinkAxisTicks(plot);
            ASSERT_EQ(ticks, LinkAxisTicks(inMm));
            EXPECT_NEAR(plot.TickY(ticks.back().value), 5, 1e-4);
            for (const LinkTick& t : ticks)
                EXPECT_NEAR(ConvertTextToDouble(LinkTickLabel(plot, t.value)) / u.perMm,
                            ConvertTextToDouble(LinkTickLabel(inMm, t.value)), 1e-9);
            // Lengths estimated from them carry the millimetre file's digits.
            EXPECT_EQ(LinkLengthDecimals(other, UnitNamed(u.unit)),
                      LinkLengthDecimals(mm, UnitNamed("mm")) + (u.perMm == 0.1 ? 1 : 3));
        }
    EXPECT_EQ(LinkTickLabel(ComputeLinkPlot({}, 249.7f, UnitNamed("mm")), 250), QStringLiteral("250"));
    EXPECT_EQ(LinkTickLabel(ComputeLinkPlot({}, 0.2497f, UnitNamed("m")), 250),
              FormatNumber(0.25, QStringLiteral("0.000")));
    EXPECT_EQ(LinkTickLabel(ComputeLinkPlot({}, 29, UnitNamed("cm")), 30), QStringLiteral("30"));
}

// One set of means in millimetres, centimetres, metres and in a file naming
// no unit: the decimals of Loo as the report writes it and the length axis
// (its unit, top and step) show the resolution of the same means in
// millimetres wherever the file is taken as them (0.91 to 2.31 mm: Loo with
// two decimals and an axis of 0 to 4 mm by 1, as 0.091 to 0.231 cm show,
// not five decimals and 0 to 2.312 by 0.1); a mm file and one naming no
// unit by their largest mean; no axis carries more than kMostTicks ticks.
TEST(LinkPlotTest, MeansShowTheResolutionOfTheSameMeansInMillimetresInEveryUnit)
{
    const QChar point = QLocale().decimalPoint().front();
    for (const FishWithoutClasses& fish : FishSetsWithoutClasses()) {
        struct Shown {
            double looMm, topMm, stepMm, resolutionMm;
        } mm{};
        for (std::size_t u = 0; u < kFileUnits.size(); ++u) {
            const FileUnit& unit = kFileUnits[u];
            SCOPED_TRACE(FishTrace(fish, unit));
            const std::array<float, 4> lengths = LengthsIn(fish, unit);
            // Means growing as dL/dt = K (Loo - L), Loo 1.5 times the largest
            // and K 1 a year, linked one to the next (Gulland and Holt 1959).
            const double looMm = 1.5 * fish.lengthsMm[3];
            std::vector<LinkMean> means;
            LinkTable links;
            QDate date(2001, 1, 1);
            for (std::size_t i = 0; i < lengths.size(); ++i) {
                means.push_back(Mean(date.day(), date.month(), date.year(), lengths[i]));
                if (i + 1 == lengths.size())
                    break;
                const double years = std::log((looMm - fish.lengthsMm[i]) / (looMm - fish.lengthsMm[i + 1]));
                const QDate next = date.addDays(static_cast<int>(std::lround(365 * years)));
                links.push_back(Link(date.day(), date.month(), date.year(), lengths[i], next.day(), next.month(),
                                     next.year(), lengths[i + 1]));
                date = next;
            }
            const UnitOfLength of = UnitNamed(unit.name);
            const int decimals = LinkLengthDecimals(means, of);
            EXPECT_EQ(decimals, fish.decimals[u]);
            const GrowthFromLinks growth = ComputeGrowthFromLinks(links);
            ASSERT_TRUE(growth.valid());
            const QString loo = FormatDecimals(growth.Loo, decimals);
            EXPECT_EQ(loo.section(point, 1).size(), fish.decimals[u]) << loo.toStdString();
            const LinkPlot plot = ComputeLinkPlot(means, lengths[3], of);
            const std::vector<LinkTick> ticks = LinkAxisTicks(plot);
            EXPECT_LE(ticks.size(), static_cast<std::size_t>(kMostTicks));
            EXPECT_EQ(ticks.back().value, plot.top);
            const Shown shown{ConvertTextToDouble(loo) / unit.perMm, plot.top * plot.unit.size() / unit.perMm,
                              plot.step * plot.unit.size() / unit.perMm, ShownMm(decimals, unit)};
            // The means span the axis: its top within two of its units above the largest.
            EXPECT_GT(shown.topMm, fish.lengthsMm[3]);
            EXPECT_LE(shown.topMm, fish.lengthsMm[3] + 2 * plot.unit.size() / unit.perMm);
            if (u == 0) {
                mm = shown;
                continue;
            }
            if (!TakenAsMillimetres(fish, unit))
                continue;
            EXPECT_NEAR(shown.resolutionMm, mm.resolutionMm, 1e-9 * mm.resolutionMm);
            EXPECT_NEAR(shown.looMm, mm.looMm, mm.resolutionMm);
            EXPECT_NEAR(shown.topMm, mm.topMm, 1e-9 * mm.topMm);
            EXPECT_NEAR(shown.stepMm, mm.stepMm, 1e-9 * mm.stepMm);
        }
    }
}

// Axes of a top in the thousands: ticked at 0, at every step and at the top
// itself, at most kMostTicks ticks in all (a top of 1000 by 25 carried 41,
// one of 998 by 25 the top as a 41st).
TEST(LinkPlotTest, AxesOfTopsInTheThousandsCarryAtMostFortyTicks)
{
    for (const float largest : {971.5f, 973.0f, 997.0f, 999.0f, 1999.0f, 2501.0f, 3999.0f, 7999.0f, 9995.0f}) {
        SCOPED_TRACE(largest);
        const LinkPlot plot = ComputeLinkPlot({}, largest, UnitNamed("mm"));
        const std::vector<LinkTick> ticks = LinkAxisTicks(plot);
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(kMostTicks));
        EXPECT_GE(ticks.size(), 10u);
        EXPECT_EQ(ticks.front().value, 0);
        EXPECT_EQ(ticks.back().value, plot.top);
        EXPECT_GT(plot.top, largest);
        for (std::size_t i = 0; i + 1 < ticks.size(); ++i)
            EXPECT_EQ(ticks[i].value % plot.step, 0) << ticks[i].value;
    }
}

TEST(LinkPlotTest, TimeAxisSpansTheYearsAndPlacesMeansByNoLeapDays)
{
    // One calendar year: 12 months; 1 January is one day in.
    std::vector<LinkMean> one = {Mean(1, 1, 2001, 10), Mean(15, 7, 2001, 20)};
    const LinkPlot p1 = ComputeLinkPlot(one, 20, UnitNamed("cm"));
    EXPECT_EQ(p1.years, 1);
    EXPECT_NEAR(p1.x[0], 12 + 86.0 / 365.0, 1e-5);
    EXPECT_NEAR(p1.x[1], 12 + (181 + 15) * 86.0 / 365.0, 1e-4);
    EXPECT_NEAR(p1.y[1], 85 - 80.0 / 22 * 20, 1e-4);

    // Three years: 29 February 2004 counts like 1 March.
    std::vector<LinkMean> three = {Mean(1, 1, 2002, 5), Mean(29, 2, 2004, 30)};
    const LinkPlot p3 = ComputeLinkPlot(three, 30, UnitNamed("cm"));
    EXPECT_EQ(p3.years, 3);
    EXPECT_EQ(p3.smallestYear, 2002);
    EXPECT_NEAR(p3.x[0], 12 + 86.0 / (365.0 * 3), 1e-5);
    EXPECT_NEAR(p3.x[1], 12 + (2 * 365 + 31 + 29) * 86.0 / (365.0 * 3), 1e-4);
}

TEST(LinkPlotTest, HitTestIsStrictAndPrefersTheLowerIndex)
{
    LinkPlot plot;
    plot.x = {50.0f, 51.0f};
    plot.y = {40.0f, 40.5f};
    struct Case {
        float x, y;
        int expected;
    };
    const Case cases[] = {
        {50.0f, 40.0f, 1},  {47.0f, 40.0f, 0}, {47.01f, 40.0f, 1}, {53.5f, 40.5f, 2},
        {54.0f, 40.5f, 0},  {50.0f, 39.0f, 0}, {50.0f, 39.01f, 1}, {51.0f, 41.49f, 2},
        {20.0f, 20.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(FindMeanAt(plot, c.x, c.y), c.expected);
    }
}

TEST(LinkingSessionTest, ClicksBuildSeriesAndLinkTables)
{
    LinkingSession s;
    // A and A2 share a sample; B is 1 February (A is 31 January).
    std::vector<LinkMean> means = {Mean(31, 1, 2001, 5), Mean(31, 1, 2001, 9), Mean(1, 2, 2001, 7),
                                   Mean(1, 6, 2001, 11), Mean(1, 1, 2002, 14), Mean(1, 3, 2002, 20)};
    s.reset(means);
    EXPECT_EQ(s.click(0), LinkingSession::Click::Nothing);
    EXPECT_EQ(s.click(1), LinkingSession::Click::SeriesStarted);
    // The start itself and a mean of the same sample are refused; nothing changes.
    EXPECT_EQ(s.click(1), LinkingSession::Click::Refused);
    EXPECT_EQ(s.click(2), LinkingSession::Click::Refused);
    EXPECT_TRUE(s.links().empty());
    EXPECT_EQ(s.linkFrom(), 1);
    // Last day of a month to the first of the next, then onwards.
    EXPECT_EQ(s.click(3), LinkingSession::Click::Linked);
    EXPECT_EQ(s.click(4), LinkingSession::Click::Linked);
    ASSERT_EQ(s.series().size(), 3u);
    const char* lengths[3] = {"5", "7", "11"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.series()[static_cast<std::size_t>(i)][1], lengths[i]);
        EXPECT_EQ(s.series()[static_cast<std::size_t>(i)][6], "1");
        EXPECT_TRUE(s.series()[static_cast<std::size_t>(i)][0].isEmpty());
    }
    ASSERT_EQ(s.links().size(), 2u);
    EXPECT_EQ(s.links()[0], Link(31, 1, 2001, 5, 1, 2, 2001, 7));
    EXPECT_EQ(s.links()[1], Link(1, 2, 2001, 7, 1, 6, 2001, 11));

    // A double click closes the series; D -> E is series 2.
    s.doubleClick();
    EXPECT_EQ(s.click(2), LinkingSession::Click::SeriesStarted);
    EXPECT_EQ(s.click(5), LinkingSession::Click::Linked);
    EXPECT_EQ(s.series().back()[6], "2");
    EXPECT_EQ(s.series()[3][1], "9");
    // A double click on a mean with no series open uses up a number.
    s.doubleClick();
    EXPECT_EQ(s.click(5), LinkingSession::Click::SeriesStarted);
    s.doubleClick();
    EXPECT_EQ(s.click(5), LinkingSession::Click::SeriesStarted);
    EXPECT_EQ(s.click(6), LinkingSession::Click::Linked);
    EXPECT_EQ(s.series().back()[6], "4");
    EXPECT_EQ(s.links().size(), 4u);

    // Starting again empties both tables and numbers from 1.
    s.reset(means);
    EXPECT_TRUE(s.links().empty());
    EXPECT_TRUE(s.series().empty());
    s.click(1);
    s.click(3);
    EXPECT_EQ(s.series().back()[6], "1");
}

TEST(GrowthFromLinksTest, GullandAndHoltEstimateAndItsMissingCases)
{
    // Mean lengths 10 and 20 growing 8 and 4 per year: b = -0.4, a = 12.
    const GrowthFromLinks g =
        ComputeGrowthFromLinks({Link(1, 1, 2001, 6, 1, 1, 2002, 14), Link(1, 1, 2002, 18, 1, 1, 2003, 22)});
    ASSERT_TRUE(g.valid());
    EXPECT_NEAR(g.Loo, 30.0, 1e-4);
    EXPECT_NEAR(g.K, 0.4, 1e-6);
    // Calendar days count: half a year of 2004 holds 29 February.
    const GrowthFromLinks leap =
        ComputeGrowthFromLinks({Link(1, 1, 2004, 10, 1, 7, 2004, 14), Link(1, 1, 2001, 18, 1, 1, 2002, 22)});
    const double rate1 = 4 / (182.0 / 365.0), rate2 = 4;
    const double b = (rate2 - rate1) / (20 - 12);
    EXPECT_NEAR(leap.K, -b, 1e-4);

    struct Case {
        const char* name;
        LinkTable links;
    };
    const Case none[] = {
        {"no link", {}},
        {"one link", {Link(1, 1, 2001, 6, 1, 1, 2002, 14)}},
        {"equal mean lengths", {Link(1, 1, 2001, 6, 1, 1, 2002, 14), Link(1, 1, 2001, 8, 1, 7, 2001, 12)}},
        {"rates rise", {Link(1, 1, 2001, 6, 1, 1, 2002, 10), Link(1, 1, 2002, 18, 1, 1, 2003, 26)}},
        {"rates equal", {Link(1, 1, 2001, 6, 1, 1, 2002, 10), Link(1, 1, 2002, 18, 1, 1, 2003, 22)}},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        const GrowthFromLinks e = ComputeGrowthFromLinks(c.links);
        EXPECT_FALSE(e.valid());
        EXPECT_EQ(e.Loo, kNoGrowthEstimate);
        EXPECT_EQ(e.K, kNoGrowthEstimate);
    }
}

TEST(RelativeAgesTest, EachSeriesHangsOnItsFirstMean)
{
    const double age0 = -std::log(0.6) / 0.5; // 1.0217
    // Rows as linked: series 5 first, a mean (15 on 1 Sep 2001) in two series,
    // series 7 starting at Loo.
    SeriesTable t = {Row(20, 1, 3, 2001, 5),  Row(24, 1, 3, 2002, 5),  Row(12, 1, 3, 2001, 2),
                     Row(18, 1, 3, 2002, 2),  Row(15, 1, 9, 2001, 2),  Row(30, 1, 1, 2001, 7),
                     Row(31, 1, 1, 2002, 7),  Row(15, 1, 9, 2001, 5)};
    FillRelativeAges(t, GrowthFromLinks{30.0, 0.5});
    struct Expect {
        float length;
        int series;
        double age;
    };
    const double age5 = -std::log(1 - 20.0 / 30.0) / 0.5;
    const Expect expected[] = {
        {12, 2, age0},           {15, 2, age0 + 184.0 / 365.0}, {18, 2, age0 + 1},
        {20, 5, age5},           {15, 5, age5 + 184.0 / 365.0}, {24, 5, age5 + 1},
        {30, 7, kNoGrowthEstimate},    {31, 7, kNoGrowthEstimate},
    };
    ASSERT_EQ(t.size(), std::size(expected));
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i][1], LinkCellText(expected[i].length));
        EXPECT_EQ(t[i][6].toInt(), expected[i].series);
        EXPECT_NEAR(t[i][0].toDouble(), expected[i].age, 1e-5);
        EXPECT_EQ(t[i][2], "1");
    }
    EXPECT_NEAR(t[0][0].toDouble(), 1.0217, 1e-4);

    // The length-at-age records leave out the rows without an age.
    int skipped = 0;
    const std::vector<AgeRecord> records = AgeRecordsOf(t, &skipped);
    EXPECT_EQ(skipped, 2);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_FLOAT_EQ(records[0].length, 12);
    EXPECT_FLOAT_EQ(records[5].length, 24);

    // Without an estimate every row gets -9999 and none is written.
    FillRelativeAges(t, GrowthFromLinks{});
    for (const SeriesRow& r : t)
        EXPECT_EQ(r[0], "-9999");
    EXPECT_TRUE(AgeRecordsOf(t, &skipped).empty());
    EXPECT_EQ(skipped, 8);
}
