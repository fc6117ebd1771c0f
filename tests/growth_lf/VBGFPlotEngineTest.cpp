// The growth-curve plot as numbers: its calendar geometry, bars, restructured
// frequencies, curve points, year-class alignment, segments and the checks of
// the six parameters through the scripted message responder.
#include "analyses/growth_lf/VBGFPlotEngine.h"

#include "GroupedSamplesFixture.h"

#include "analyses/growth_lf/ElefanRestructure.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "numerics/DataUnit.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {
VBGFPlotData MakePlotData(float sml, float ci, const std::vector<DayMonthYear>& dates,
                          const std::vector<std::vector<double>>& freq)
{
    const GroupedSamples g = MakeGroupedSamples(sml, ci, dates, freq);
    return MakeVBGFPlotData(g.header, g.day, g.month, g.year, g.freq);
}

// One sample of `nc` classes of 1 from midlength 1 with the given frequencies.
VBGFPlotData OneSample(const std::vector<double>& freq)
{
    return MakePlotData(1, 1, {{15, 6, 2001}}, {freq});
}
} // namespace

TEST(VBGFPlotGeometry, LengthAxis)
{
    const struct {
        float ci, lml;
        int maxLen, step;
    } cases[] = {{1, 50.5f, 52, 10},     {1, 48.5f, 50, 10},      {1, 28.0f, 30, 2},       {1, 78.5f, 80, 10},
                 {1, 80.5f, 82, 25},     {0.5f, 7.0f, 8, 1},      {1, 8.2f, 10, 2},        {1, 972.5f, 974, 25},
                 {1, 996.5f, 998, 50},   {1, 998.5f, 1000, 50},   {1, 1000.5f, 1002, 50},  {1, 1998.5f, 2000, 100},
                 {1, 2499.5f, 2502, 100}, {1, 3998.5f, 4000, 200}, {1, 7998.5f, 8000, 250}, {5, 9990, 9996, 500}};
    for (const auto& c : cases) {
        EXPECT_EQ(VBGFMaxLen(c.ci, c.lml), c.maxLen) << c.lml;
        EXPECT_EQ(VBGFTickStep(c.maxLen), c.step) << c.lml;
        // At most kMostTicks ticks from 0 to the top (1000 by 25 carried 41).
        int ticks = 0;
        for (int l = 0; l <= c.maxLen; l += c.step)
            ++ticks;
        EXPECT_LE(ticks, kMostTicks) << c.lml;
    }
    EXPECT_EQ(VBGFLengthLabel(5, DataUnit{}), " 5");
    EXPECT_EQ(VBGFLengthLabel(0, DataUnit{}), " 0");
    EXPECT_EQ(VBGFLengthLabel(10, DataUnit{}), "10");
    const VBGFPlotData d = MakePlotData(1, 1, {{15, 3, 2001}}, {std::vector<double>(50, 1.0)}); // LML 50
    const VBGFPlotGeometry g = MakeVBGFPlotGeometry(d, false);
    EXPECT_EQ(g.maxLen, 52);
    EXPECT_FLOAT_EQ(g.lengthScale, 80.0f / 52.0f);
    EXPECT_FLOAT_EQ(g.y(0), 85.0f);
    EXPECT_FLOAT_EQ(g.y(52), 5.0f);

    // Lengths in metres (classes of 1 to 50 mm): the axis counts
    // thousandths, as the same file in millimetres counts millimetres (not
    // to 2 m with every fish in its bottom fortieth), and its labels name
    // the lengths the millimetre file's name; an axis beyond 1000 units is
    // ticked every 50, not 40 times and more.
    const struct {
        float firstMm, classMm;
        int classes, maxLen, step;
    } scaled[] = {{12.5f, 1, 40, 54, 10}, {41, 2, 40, 122, 25}, {112.5f, 25, 36, 1014, 50}, {75, 50, 20, 1076, 50}};
    for (const auto& c : scaled) {
        SCOPED_TRACE(c.classMm);
        const std::vector<std::vector<double>> frequencies{std::vector<double>(static_cast<std::size_t>(c.classes), 1)};
        const VBGFPlotGeometry mm =
            MakeVBGFPlotGeometry(MakePlotData(c.firstMm, c.classMm, {{15, 3, 2001}}, frequencies), false);
        const VBGFPlotGeometry m =
            MakeVBGFPlotGeometry(MakePlotData(c.firstMm / 1000, c.classMm / 1000, {{15, 3, 2001}}, frequencies), false);
        EXPECT_EQ(mm.maxLen, c.maxLen);
        EXPECT_EQ(mm.tickStep, c.step);
        EXPECT_EQ(m.maxLen, mm.maxLen);
        EXPECT_EQ(m.tickStep, mm.tickStep);
        const float largestMm = c.firstMm + static_cast<float>(c.classes - 1) * c.classMm;
        EXPECT_NEAR(m.y(largestMm / 1000), mm.y(largestMm), 1e-3);
        EXPECT_NEAR(m.y(static_cast<float>(m.unit.fromUnits(m.maxLen))), 5.0f, 1e-4);
        for (int l = 0; l <= m.maxLen; l += m.tickStep)
            EXPECT_NEAR(ConvertTextToDouble(VBGFLengthLabel(l, m.unit)) * 1000,
                        ConvertTextToDouble(VBGFLengthLabel(l, mm.unit)), 1e-9);
    }
}

TEST(VBGFPlotGeometry, CalendarOneYearAgainstThree)
{
    const VBGFPlotData one = MakePlotData(1, 1, {{15, 3, 2001}, {1, 9, 2001}}, {{1, 2}, {3, 4}});
    const VBGFPlotData three = MakePlotData(1, 1, {{15, 3, 2001}, {15, 3, 2002}, {1, 9, 2003}}, {{1, 2}, {3, 4}, {5, 6}});
    // Out of date order: the span still runs from the earliest to the latest year.
    const VBGFPlotData unordered = MakePlotData(1, 1, {{1, 9, 2003}, {15, 3, 2001}}, {{1, 2}, {3, 4}});
    EXPECT_EQ(VBGFPlotYears(one), 1);
    EXPECT_EQ(VBGFPlotYears(three), 3);
    EXPECT_EQ(VBGFPlotYears(unordered), 3);
    EXPECT_EQ(VBGFSampleDay(three, 1), 74);
    EXPECT_EQ(VBGFSampleDay(three, 2), 439); // 365 + 59 + 15
    EXPECT_EQ(VBGFSampleDay(unordered, 2), 74);
    EXPECT_EQ(VBGFSampleDay(unordered, 1), 730 + 243 + 1);

    const VBGFPlotGeometry g1 = MakeVBGFPlotGeometry(one, false);
    const VBGFPlotGeometry g3 = MakeVBGFPlotGeometry(three, false);
    const VBGFPlotGeometry all = MakeVBGFPlotGeometry(three, true);
    EXPECT_FLOAT_EQ(g1.x(0), 12.0f);
    EXPECT_FLOAT_EQ(g1.x(365), 98.0f);
    EXPECT_FLOAT_EQ(g3.x(0), 4.0f); // 12 % of one view of three
    EXPECT_FLOAT_EQ(g3.x(3 * 365), 90.0f);
    EXPECT_FLOAT_EQ(all.x(0), 12.0f);
    EXPECT_FLOAT_EQ(all.x(3 * 365), 98.0f);

    EXPECT_EQ(VBGFScrollMaximum(3), 30);
    EXPECT_EQ(VBGFScrollMaximum(1), 10);
    // One large change (10) moves a surface three views wide by one view.
    EXPECT_DOUBLE_EQ(VBGFSurfaceLeft(1500, 30, 11), -500);
    EXPECT_DOUBLE_EQ(VBGFSurfaceLeft(1500, 30, 1), 0);
    EXPECT_DOUBLE_EQ(VBGFReportPictureWidth(1, 9000), 9000);
    EXPECT_DOUBLE_EQ(VBGFReportPictureWidth(3, 27000), 14280);

    const VBGFPlotData badMonth = MakePlotData(1, 1, {{15, 3, 2001}, {1, 13, 2001}}, {{1, 2}, {3, 4}});
    const ElefanCheck check = CheckVBGFPlotData(badMonth);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message.text, ElefanMonthMessage(2));
    EXPECT_TRUE(CheckVBGFPlotData(three).ok);
}

TEST(VBGFPlotGeometry, BarsRawAndRestructured)
{
    const VBGFPlotData d = MakePlotData(1, 1, {{15, 3, 2001}, {15, 3, 2002}}, {{0, 4, 8, 2, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 6, 1, 0}});
    const VBGFPlotGeometry g = MakeVBGFPlotGeometry(d, false); // span 2
    const std::vector<VBGFBar> raw = VBGFBars(d, g, false, true);
    ASSERT_EQ(raw.size(), 6u);
    const VBGFBar& largest = raw[1]; // sample 1, class 3, 8 fish
    EXPECT_EQ(largest.cls, 3);
    EXPECT_FLOAT_EQ(largest.x1, g.x(74));
    EXPECT_FLOAT_EQ(largest.x1 - largest.x2, 8.0f / 2.0f);
    EXPECT_FLOAT_EQ(largest.y1, g.y(2.5f));
    EXPECT_FLOAT_EQ(largest.y2, g.y(3.5f));
    EXPECT_TRUE(largest.filled);
    EXPECT_FALSE(VBGFBars(d, g, false, false)[0].filled);

    const std::vector<VBGFBar> rs = VBGFBars(d, MakeVBGFPlotGeometry(d, true), true, false);
    float widest = 0;
    for (const VBGFBar& b : rs) {
        widest = std::max(widest, std::fabs(b.x2 - b.x1));
        if (b.filled)
            EXPECT_LT(b.x2, b.x1); // peaks to the left, filled
        else
            EXPECT_GE(b.x2, b.x1); // troughs to the right, outlined
    }
    EXPECT_FLOAT_EQ(widest, 5.0f);

    // No fish: axes only, no division by zero.
    const VBGFPlotData empty = MakePlotData(1, 1, {{15, 3, 2001}}, {{0, 0, 0}});
    EXPECT_TRUE(VBGFBars(empty, MakeVBGFPlotGeometry(empty, false), false, true).empty());
    EXPECT_TRUE(VBGFBars(empty, MakeVBGFPlotGeometry(empty, false), true, true).empty());
}

TEST(VBGFPlotRestructure, EdgeCases)
{
    const struct {
        const char* name;
        std::vector<double> freq;
        std::vector<float> expected; // classes 1..NC
        float marker;                // R(0)
    } cases[] = {
        {"peak pair", {0, 0, 10, 0, 10, 0, 0}, {0, 0, 0.25f, 0, 0.0625f, 0, 0}, -1},
        {"at class 1", {10, 0, 10, 0, 0, 0}, {0.5f * 0.125f, 0, 0.0625f, 0, 0, 0}, -1},
        {"single class", {0, 0, 7, 0, 0}, {0, 0, 0, 0, 0}, 0},
        {"no fish", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const Array2<float> r = RestructureVBGFPlotData(OneSample(c.freq));
        for (std::size_t j = 0; j < c.expected.size(); ++j)
            EXPECT_FLOAT_EQ(r(static_cast<int>(j + 1), 1), c.expected[j]) << c.name << " class " << j + 1;
        EXPECT_EQ(r(0, 1), c.marker) << c.name;
    }
}

TEST(VBGFPlotRestructure, LastClassRules)
{
    // 2, 9, 3, 1, 1: step 4 gives -0.4056, 1.4963, -0.2199, -0.7028, -0.1679;
    // class 2 is halved once (class 0 two below); the troughs are balanced
    // by 0.7481 / -1.4963; then the last class becomes 0 and the one before
    // it is halved.
    const Array2<float> r = RestructureVBGFPlotData(OneSample({2, 9, 3, 1, 1}));
    const float expected[] = {-0.2028232f, 0.7481426f, -0.1099554f, -0.1757058f, 0.0f};
    for (int j = 1; j <= 5; ++j)
        EXPECT_NEAR(r(j, 1), expected[j - 1], 1e-6) << j;
}

TEST(VBGFCurve, WorkedAnchorAndLength)
{
    const VBGFPlotData d = MakePlotData(5, 5, {{1, 7, 2001}}, {std::vector<double>(20, 1.0)}); // LML 100
    VBGFCurveParams p{100, 0.5f, 0, 0.3f, 1, 50};
    const float tss = 182.0f / 365.0f;
    const float t0 = ComputeT0(p, 50, tss);
    EXPECT_NEAR(t0, -0.8876642, 1e-6);
    EXPECT_NEAR(ComputeL(p, t0, tss, 0.005f), 50.005f, 1e-4);
    // C = 0 ignores WP.
    VBGFCurveParams otherWp = p;
    otherWp.wp = 0.9f;
    EXPECT_EQ(ComputeT0(otherWp, 50, tss), t0);
    EXPECT_EQ(ComputeL(otherWp, t0, 1.3f, 0.005f), ComputeL(p, t0, 1.3f, 0.005f));
    // Seasonal: the two formulas stay inverse.
    const VBGFCurveParams s{100, 0.5f, 0.8f, 0.2f, 1, 40};
    EXPECT_NEAR(ComputeL(s, ComputeT0(s, 40, 0.6f), 0.6f, 0.005f), 40.005f, 1e-3);
    // Before the curve starts: 0.
    EXPECT_EQ(ComputeL(p, t0, t0 - 0.5f, 0.005f), 0.0f);

    const VBGFCurvePoints pts = ComputePoints(d, p);
    EXPECT_EQ(pts.t0, t0);
    const float top = 100.0f + 2.5f;
    for (int c = 0; c <= 11; ++c) {
        EXPECT_EQ(pts.p(0, c), 0.0f);
        for (int r = 1; r <= 36; ++r)
            EXPECT_LE(pts.p(r, c), top);
    }
    // Loo 100 lies below LML + CI/2: the columns end after 35 values.
    EXPECT_EQ(pts.count, 34);
    EXPECT_GT(pts.p(34, 0), 0.0f);
    EXPECT_EQ(pts.p(35, 0), 0.0f);

    // A curve that passes the top: the column ends at its last point below it.
    const VBGFPlotData small = MakePlotData(5, 5, {{1, 7, 2001}}, {std::vector<double>(10, 1.0)}); // LML 50
    const VBGFCurvePoints cut = ComputePoints(small, p);
    const float topSmall = 52.5f;
    ASSERT_GT(cut.count, 0);
    EXPECT_LE(cut.p(cut.count, 0), topSmall);
    EXPECT_EQ(cut.p(cut.count + 1, 0), 0.0f);
    // One year older would be above the top: age of the last value plus one.
    const float lastAge = -std::log(1.0f - (cut.p(cut.count, 0) - 0.005f) / 100.0f) / 0.5f;
    EXPECT_GT(100.0f * (1.0f - std::exp(-0.5f * (lastAge + 1.0f))), topSmall);

    // Classes of 2 mm and the same classes in metres: the curves in metres
    // are those in millimetres scaled, not raised by 0.005 m (two and a half
    // classes) as lengths of two decimals are.
    const VBGFPlotData mm = MakePlotData(3, 2, {{1, 7, 2001}}, {std::vector<double>(40, 1.0)});
    const VBGFPlotData m = MakePlotData(0.003f, 0.002f, {{1, 7, 2001}}, {std::vector<double>(40, 1.0)});
    const VBGFCurvePoints inMm = ComputePoints(mm, {100, 0.5f, 0.5f, 0.3f, 1, 50});
    const VBGFCurvePoints inM = ComputePoints(m, {0.1f, 0.5f, 0.5f, 0.3f, 1, 0.05f});
    ASSERT_EQ(inM.count, inMm.count);
    for (int c = 0; c <= 11; ++c)
        for (int r = 0; r <= 36; ++r)
            ASSERT_NEAR(1000 * inM.p(r, c), inMm.p(r, c), 1e-3) << "row " << r << " month " << c + 1;
}

TEST(VBGFCurve, YearClassAlignment)
{
    const VBGFPlotData d = MakePlotData(1, 1, {{15, 6, 2001}, {15, 6, 2002}}, {std::vector<double>(90, 1.0), std::vector<double>(90, 1.0)});
    const struct {
        const char* name;
        VBGFCurveParams p;
        int firstMonth; // column of the smallest row-1 value
    } cases[] = {
        // 15 June, 6 cm: t0 = day 121, so May holds the youngest points.
        {"May", {100, 0.5f, 0, 0, 1, 6}, 4},
        // Started just before 15 January: nothing moves.
        {"January", {100, 0.5f, 0, 0, 1, 100.0f * (1.0f - std::exp(-0.5f * (166.0f - 10.0f) / 365.0f))}, 0},
        {"seasonal", {100, 0.5f, 0.7f, 0.3f, 2, 6}, -1},
    };
    for (const auto& c : cases) {
        VBGFCurvePoints pts = ComputePoints(d, c.p);
        const VBGFCurvePoints before = pts;
        int smallest = 0;
        for (int col = 1; col <= 11; ++col)
            if (pts.p(1, col) < pts.p(1, smallest))
                smallest = col;
        if (c.firstMonth >= 0) {
            EXPECT_EQ(smallest, c.firstMonth) << c.name;
        }
        AlignYearClasses(pts);
        for (int col = 0; col <= 11; ++col)
            for (int r = 0; r <= 35; ++r) {
                const float expected = col < smallest ? (r == 0 ? before.p(0, col) : before.p(r - 1, col)) : before.p(r, col);
                EXPECT_EQ(pts.p(r, col), expected) << c.name << " " << r << " " << col;
            }
        // Each row is one calendar year: lengths grow through the months and
        // from December into the next row's January.
        for (int r = 1; r <= pts.count; ++r) {
            for (int col = 0; col < 11; ++col)
                if (pts.p(r, col) != 0.0f && pts.p(r, col + 1) != 0.0f) {
                    EXPECT_LT(pts.p(r, col), pts.p(r, col + 1)) << c.name << " " << r;
                }
            if (pts.p(r, 11) != 0.0f && pts.p(r + 1, 0) != 0.0f) {
                EXPECT_LT(pts.p(r, 11), pts.p(r + 1, 0)) << c.name << " " << r;
            }
        }
    }
}

TEST(VBGFCurve, SegmentsOfOneAndTwoYears)
{
    const VBGFPlotData oneYear = MakePlotData(5, 5, {{1, 7, 2001}}, {std::vector<double>(10, 1.0)});
    const VBGFPlotData twoYears = MakePlotData(5, 5, {{1, 7, 2001}, {1, 7, 2002}}, {std::vector<double>(10, 1.0), std::vector<double>(10, 1.0)});
    const VBGFCurveParams p{100, 0.5f, 0, 0, 1, 20};
    for (const VBGFPlotData* d : {&oneYear, &twoYears}) {
        VBGFCurvePoints pts = ComputePoints(*d, p);
        AlignYearClasses(pts);
        const VBGFPlotGeometry g = MakeVBGFPlotGeometry(*d, false);
        const std::vector<VBGFSegment> segs = VBGFCurveSegments(pts, g);
        ASSERT_FALSE(segs.empty());
        int months = 0;
        for (int j = 1; j <= pts.count + 1; ++j)
            for (int c = 0; c <= 10; ++c)
                months += pts.p(j, c) != 0.0f && pts.p(j, c + 1) != 0.0f;
        int starts = 0, ends = 0, joins = 0;
        for (const VBGFSegment& s : segs) {
            starts += s.x1 == g.x(0);
            ends += s.x2 == g.x(365.0f * static_cast<float>(g.nYears));
            joins += s.x2 == g.x(365.0f + 15.0f);
            EXPECT_GE(s.x1, g.x(0));
            EXPECT_LE(s.x2, g.x(365.0f * static_cast<float>(g.nYears)));
            EXPECT_GE(s.y1, 5.0f - 1e-3f);
        }
        EXPECT_GT(starts, 0);
        EXPECT_GT(ends, 0);
        EXPECT_EQ(joins > 0, g.nYears == 2);
        EXPECT_EQ(static_cast<int>(segs.size()), months * g.nYears + starts + ends + joins);
    }
}

TEST(VBGFCurve, ChecksInOrderWithTheirMessages)
{
    // 3 samples, classes of 2 from 11 to 49: SL from 10 to 50.
    const VBGFPlotData d = MakePlotData(11, 2, {{1, 1, 2001}, {1, 5, 2001}, {1, 9, 2001}}, {std::vector<double>(20, 1.0), std::vector<double>(20, 1.0), std::vector<double>(20, 1.0)});
    const QString loo = QStringLiteral("The input for the asymptotic length (Loo) is invalid. Please check input.");
    const QString k = QStringLiteral("The input for the VBGF growth constant (K) is invalid. Please check input.");
    const struct {
        QStringList texts; // Loo, K, C, WP, SS, SL
        QString message;   // empty: accepted
    } cases[] = {
        {{"60", "0.5", "0", "0", "1", "10"}, {}},
        {{"60", "0.5", "0.5", "0.5", "3", "50"}, {}},
        {{"x", "20", "0", "0", "9", "99"}, loo},
        {{"60", "20", "0", "0", "9", "99"}, k},
        {{"60", "0.5", "1.5", "0", "1", "20"}, "The input for the seasonalised VBGF amplitude of oscillation (C) parameter is invalid. Please check input."},
        {{"60", "0.5", "0", "2", "1", "20"}, "The input for the seasonalised VBGF winter point (WP) parameter is invalid. Please check input."},
        {{"60", "0.5", "0", "0", "0", "20"}, VBGFSampleNumberMessage()},
        {{"60", "0.5", "0", "0", "4", "20"}, VBGFSampleNumberMessage()},
        {{"60", "0.5", "0", "0", "2.5", "20"}, VBGFSampleNumberMessage()},
        {{"60", "0.5", "0", "0", "1", "9.9"}, VBGFStartLengthMessage()},
        {{"60", "0.5", "0", "0", "1", "50.1"}, VBGFStartLengthMessage()},
        {{"30", "0.5", "0", "0", "1", "30"}, VBGFStartAboveLooMessage()},
        {{"25", "0.5", "0", "0", "1", "40"}, VBGFStartAboveLooMessage()},
    };
    for (const auto& c : cases) {
        ScopedScriptedResponder messages;
        const bool ok = CheckVBGFCurveInputs(d, c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4], c.texts[5]);
        EXPECT_EQ(ok, c.message.isEmpty()) << c.texts.join(' ').toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages->messages().empty());
        } else {
            ASSERT_EQ(messages->messages().size(), 1u) << c.texts.join(' ').toStdString();
            EXPECT_EQ(messages->lastText(), c.message);
            EXPECT_EQ(messages->messages().back().icon, MsgIcon::Exclamation);
        }
    }
}

// A sample early in January of the first year lies nearer the length axis
// than its widest bar is long: every bar is shortened in the same
// proportion, so that none crosses the axis, the widest to the left of that
// sample ends at it, and each bar stays in proportion to its value. Scrolled
// (one view a year) and all on one view, raw and restructured.
TEST(VBGFPlotGeometry, BarsStayRightOfTheLengthAxis)
{
    // Sample 1 holds the largest value, raw and restructured.
    const VBGFPlotData d = MakePlotData(1, 1, {{1, 1, 2001}, {15, 6, 2001}, {10, 1, 2002}},
                                        {{0, 1, 3, 30, 3, 1, 0, 0}, {0, 0, 2, 3, 4, 3, 2, 0}, {0, 0, 1, 2, 3, 2, 1, 0}});
    for (const bool all : {false, true})
        for (const bool restructured : {false, true}) {
            SCOPED_TRACE(std::string(all ? "one view" : "scrolled") + (restructured ? ", restructured" : ", raw"));
            const VBGFPlotGeometry g = MakeVBGFPlotGeometry(d, all);
            const Array2<float> r = RestructureVBGFPlotData(d);
            const auto value = [&](const VBGFBar& b) {
                return restructured ? r(b.cls, b.sample) : static_cast<float>(d.frequencies(b.sample, b.cls));
            };
            const std::vector<VBGFBar> bars = VBGFBars(d, g, restructured, true);
            ASSERT_FALSE(bars.empty());
            float top = 0, firstTop = 0;
            for (const VBGFBar& b : bars) {
                top = std::max(top, std::fabs(value(b)));
                if (b.sample == 1)
                    firstTop = std::max(firstTop, value(b));
            }
            ASSERT_EQ(firstTop, top);
            // The room left of sample 1 (1 January) is 3 % of a view and a
            // day: less than the 8 % (5 %) its widest bar would span.
            const float room = g.x(1) - g.lengthAxisX();
            ASSERT_LT(room, (restructured ? 5.0f : 8.0f) / g.span);
            float leftmost = 100, perFish = 0;
            for (const VBGFBar& b : bars) {
                leftmost = std::min({leftmost, b.x1, b.x2});
                const float length = b.x1 - b.x2; // to the left: positive
                if (perFish == 0 && value(b) != 0)
                    perFish = length / value(b);
                EXPECT_NEAR(length, perFish * value(b), 1e-4f) << b.sample << " " << b.cls;
            }
            EXPECT_NEAR(leftmost, g.lengthAxisX(), 1e-4f);
            EXPECT_GE(leftmost, g.lengthAxisX() - 1e-5f);
        }
}
