// K-scan, its trend line and the response surface.
#include "ElefanFixtures.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace {
const ElefanStock& smallStock()
{
    static const ElefanStock stock = GrowingStock(6, 30);
    return stock;
}
} // namespace

TEST(ElefanKScan, KValuesRunFromOneHundredthToTen)
{
    const std::vector<float> ks = KScanValues();
    ASSERT_EQ(static_cast<int>(ks.size()), kKScanRows);
    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(ks[i - 1], static_cast<float>(i) / 100.0f) << "row " << i;
    for (int i = 101; i <= 190; ++i)
        EXPECT_EQ(ks[i - 1], static_cast<float>(100 + 10 * (i - 100)) / 100.0f) << "row " << i;
    EXPECT_EQ(ks[99], 1.0f);
    EXPECT_EQ(ks[100], 1.1f);
    EXPECT_EQ(ks[189], 10.0f);
    // The first drawn segment joins K = 0.10 (at the axis, x = 20) and 0.11.
    EXPECT_EQ(std::nearbyint(KScanPlotX(ks[9])), 20.0);
    EXPECT_NEAR(KScanPlotX(0.1), 20, 1e-12);
    EXPECT_NEAR(KScanPlotX(10), 95, 1e-12);
}

TEST(ElefanKScan, FreeStartScanFillsTheTable)
{
    const ElefanStock& s = smallStock();
    const KScanInput input{62, 0.5f, 0.2f, false, 0, 0};
    ASSERT_TRUE(CheckKScanInput(input).ok);
    const KScanResult result = ComputeELEFANKScan(s.data, s.restructured, input, RunOnThreads(1));
    ASSERT_FALSE(result.cancelled);
    const std::vector<float> ks = KScanValues();
    for (int i = 1; i <= kKScanRows; ++i) {
        EXPECT_EQ(result.table(i, 2), ks[i - 1]);
        EXPECT_GT(result.table(i, 1), 0.0f);
        // Each row's starting point is a sample and a half-class length below Loo.
        EXPECT_GE(result.table(i, 3), 1.0f);
        EXPECT_LE(result.table(i, 3), 6.0f);
        EXPECT_LT(result.table(i, 4), 62.0f);
    }
    for (int i = kKScanRows + 1; i <= kKScanTableRows; ++i)
        for (int c = 0; c <= 4; ++c)
            EXPECT_EQ(result.table(i, c), 0.0f);
    // The maximum is the first row of the highest score, near the true K 0.8.
    const ElefanMaximum& m = result.maximum;
    EXPECT_EQ(m.score, result.table(m.row, 1));
    for (int i = 1; i < m.row; ++i)
        EXPECT_LT(result.table(i, 1), m.score);
    EXPECT_GE(m.k, 0.5f);
    EXPECT_LE(m.k, 1.3f);
    EXPECT_EQ(m.loo, 62.0f);
    // The row's starting point reproduces its score.
    ElefanScorer scorer(s.data, s.restructured);
    EXPECT_EQ(scorer.ComputeRn({62, m.k, 0.5f, 0.2f, m.startSample, m.startLength}), m.score);
}

TEST(ElefanKScan, SerialAndParallelRunsAgree)
{
    const ElefanStock& s = smallStock();
    const KScanInput input{62, 0, 0, false, 0, 0};
    const KScanResult serial = ComputeELEFANKScan(s.data, s.restructured, input, RunOnThreads(1));
    // The file is small enough for one worker: spread it anyway, with the
    // pieces handed out in order and last first.
    for (bool lastFirst : {false, true}) {
        const ScopedSpreadRuns spread(lastFirst);
        for (int n : {1, 2, 8}) {
            std::atomic<int> calls{0};
            int last = 0;
            ElefanRunControl control = RunOnThreads(n);
            control.progress = [&](int done, int total) {
                ++calls;
                EXPECT_EQ(total, kKScanRows);
                EXPECT_EQ(done, last + 1);
                last = done;
            };
            const KScanResult parallel = ComputeELEFANKScan(s.data, s.restructured, input, control);
            EXPECT_TRUE(parallel.table == serial.table) << n << " threads, last first " << lastFirst;
            EXPECT_EQ(parallel.maximum.row, serial.maximum.row);
            EXPECT_EQ(calls.load(), kKScanRows);
        }
        EXPECT_GE(ElefanWidestRun(), 2) << "last first " << lastFirst;
    }
}

TEST(ElefanKScan, CancelStopsTheScan)
{
    const ElefanStock& s = smallStock();
    std::atomic<bool> cancel{false};
    ElefanRunControl control = RunOnThreads(2);
    control.cancel = &cancel;
    control.progress = [&](int done, int) {
        if (done == 5)
            cancel = true;
    };
    const KScanResult result = ComputeELEFANKScan(s.data, s.restructured, {62, 0, 0, false, 0, 0}, control);
    EXPECT_TRUE(result.cancelled);
}

TEST(ElefanKScan, FixedStartingPointIsUsedForEveryK)
{
    const ElefanStock& s = smallStock();
    const KScanResult result = ComputeELEFANKScan(s.data, s.restructured, {62, 0, 0, true, 3, 20}, RunOnThreads(4));
    ElefanScorer scorer(s.data, s.restructured);
    for (int i = 1; i <= kKScanRows; ++i) {
        EXPECT_EQ(result.table(i, 3), 3.0f);
        EXPECT_EQ(result.table(i, 4), 20.0f);
        EXPECT_EQ(result.table(i, 1), scorer.ComputeRn({62, result.table(i, 2), 0, 0, 3, 20}));
    }
    // Nothing chosen: sample 0 and length 0 are passed on and scored.
    const KScanResult none = ComputeELEFANKScan(s.data, s.restructured, {62, 0, 0, true, 0, 0}, RunOnThreads(1));
    EXPECT_EQ(none.table(50, 3), 0.0f);
    EXPECT_GT(none.table(50, 1), 0.0f);
}

TEST(ElefanKScan, EqualScoresGoToTheSmallerK)
{
    Array2<float> table(0, kKScanTableRows, 0, 4, 0.0f);
    const std::vector<float> ks = KScanValues();
    for (int i = 1; i <= kKScanRows; ++i) {
        table(i, 1) = 0.3f;
        table(i, 2) = ks[i - 1];
        table(i, 3) = static_cast<float>(i % 5 + 1);
        table(i, 4) = 10.0f + static_cast<float>(i);
    }
    table(40, 1) = 0.7f;
    table(120, 1) = 0.7f;
    const ElefanMaximum m = KScanMaximum(table, 55, 0.1f, 0.2f);
    EXPECT_EQ(m.row, 40);
    EXPECT_EQ(m.k, 0.4f);
    EXPECT_EQ(m.startSample, table(40, 3));
    EXPECT_EQ(m.startLength, 50.0f);
    EXPECT_EQ(m.score, 0.7f);
    EXPECT_EQ(m.loo, 55.0f);
}

TEST(ElefanKScan, InputsThatMakeTheScoreUndefinedAreRefused)
{
    struct Case {
        KScanInput input;
        QString text;
    };
    const Case cases[] = {
        {{50, 0, 0, true, 2, 50}, ElefanStartAboveScanLooMessage()},
        {{50, 0, 0, true, 2, 60}, ElefanStartAboveScanLooMessage()},
        {{0, 0, 0, false, 0, 0}, ElefanLooInvalidMessage()},
        {{-5, 0, 0, false, 0, 0}, ElefanLooInvalidMessage()},
    };
    for (const Case& c : cases) {
        const ElefanCheck check = CheckKScanInput(c.input);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.message.text, c.text);
        EXPECT_EQ(check.message.title, QStringLiteral("Invalid Input"));
    }
    EXPECT_TRUE(CheckKScanInput({50, 0, 0, true, 2, 49.5f}).ok);
    // A free starting point ignores the lists.
    EXPECT_TRUE(CheckKScanInput({50, 0, 0, false, 2, 60}).ok);
}

TEST(ElefanTrend, WidthThreeAveragesThreeRows)
{
    Array2<float> table(0, kKScanTableRows, 0, 4, 0.0f);
    for (int i = 1; i <= kKScanRows; ++i) {
        table(i, 1) = static_cast<float>((i * 37) % 101) / 100.0f;
        table(i, 2) = static_cast<float>(i);
        table(i, 3) = static_cast<float>(i % 7);
        table(i, 4) = static_cast<float>(i) / 2.0f;
    }
    const auto rn = [&](int i) { return table(i, 1); };
    const KScanTrendResult t = ComputeKScanTrend(table, 3, 70, 0.2f, 0.4f);
    EXPECT_EQ(t.width, 3);
    ASSERT_EQ(t.trend.lo(), 1);
    ASSERT_EQ(t.trend.hi(), kKScanTrendRows);
    EXPECT_FLOAT_EQ(t.trend(1), (rn(1) + rn(2)) / 3.0f);
    EXPECT_FLOAT_EQ(t.trend(2), (rn(1) + rn(2) + rn(3)) / 3.0f);
    for (int i = 2; i <= 182; ++i)
        EXPECT_FLOAT_EQ(t.trend(i), (rn(i - 1) + rn(i) + rn(i + 1)) / 3.0f) << i;
    EXPECT_FLOAT_EQ(t.trend(183), (rn(182) + rn(183)) / 3.0f);
    // Maximum: the first row with the highest trend value; K and the starting
    // point from the scan table.
    int best = 1;
    for (int i = 2; i <= kKScanTrendRows; ++i)
        if (t.trend(i) > t.trend(best))
            best = i;
    EXPECT_EQ(t.maximum.row, best);
    EXPECT_EQ(t.maximum.k, table(best, 2));
    EXPECT_EQ(t.maximum.startSample, table(best, 3));
    EXPECT_EQ(t.maximum.startLength, table(best, 4));
    EXPECT_EQ(t.maximum.score, t.trend(best));
    EXPECT_EQ(t.maximum.loo, 70.0f);
}

TEST(ElefanTrend, EveryRowGetsItsCentredWindowAlsoForEvenRequests)
{
    Array2<float> table(0, kKScanTableRows, 0, 4, 0.0f);
    for (int i = 1; i <= kKScanRows; ++i)
        table(i, 1) = 0.5f;
    for (int requested : {3, 4, 5, 6, 8, 10, 14, 15}) {
        const KScanTrendResult t = ComputeKScanTrend(table, requested, 70, 0, 0);
        const int w = t.width;
        EXPECT_EQ(w % 2, 1) << requested;
        EXPECT_GE(w, requested);
        const int h = (w - 1) / 2;
        // A constant score gives 0.5 where the whole window lies in rows 1..183
        // and the share of the window inside elsewhere; no row is left at 0 or
        // counted twice.
        for (int i = 1; i <= kKScanTrendRows; ++i) {
            const int from = std::max(1, i - h), to = std::min(kKScanTrendRows, i + h);
            EXPECT_NEAR(t.trend(i), 0.5f * static_cast<float>(to - from + 1) / static_cast<float>(w), 1e-6)
                << "width " << w << " row " << i;
        }
    }
    EXPECT_EQ(ElefanTrendWidth(1), 3);
    EXPECT_EQ(ElefanTrendWidth(16), 15);
    EXPECT_TRUE(KScanTrendSegmentDrawn(5, 3));
    EXPECT_FALSE(KScanTrendSegmentDrawn(179, 3));
    EXPECT_TRUE(KScanTrendSegmentDrawn(178, 3));
}

TEST(ElefanTrend, FollowsANewScan)
{
    const ElefanStock& s = smallStock();
    const KScanResult first = ComputeELEFANKScan(s.data, s.restructured, {62, 0, 0, true, 2, 20}, RunOnThreads(1));
    const KScanResult second = ComputeELEFANKScan(s.data, s.restructured, {45, 0, 0, true, 4, 30}, RunOnThreads(1));
    const KScanTrendResult a = ComputeKScanTrend(first.table, 5, 62, 0, 0);
    const KScanTrendResult b = ComputeKScanTrend(second.table, 5, 45, 0, 0);
    EXPECT_FALSE(a.trend == b.trend);
    EXPECT_FLOAT_EQ(b.trend(50), (second.table(48, 1) + second.table(49, 1) + second.table(50, 1) +
                                  second.table(51, 1) + second.table(52, 1)) / 5.0f);
    EXPECT_EQ(b.maximum.startSample, 4.0f);
    // Before any scan the table is empty and the trend is all 0.
    const KScanTrendResult none = ComputeKScanTrend(Array2<float>(), 3, 62, 0, 0);
    EXPECT_EQ(none.trend(100), 0.0f);
}

TEST(ElefanSurface, ScoresCellsHeadingsAndColours)
{
    const ElefanStock& s = smallStock();
    const SurfaceInput input{40, 80, 0.2f, 2.2f, 0.5f, 0.2f, 3, 21};
    ASSERT_TRUE(CheckResponseSurfaceInput(input).ok);
    const ResponseSurface serial = ComputeELEFANResponseSurface(s.data, s.restructured, input, RunOnThreads(1));
    for (bool lastFirst : {false, true}) {
        const ScopedSpreadRuns spread(lastFirst); // too small a surface to pay for a second worker otherwise
        const ResponseSurface parallel = ComputeELEFANResponseSurface(s.data, s.restructured, input, RunOnThreads(8));
        EXPECT_TRUE(serial.score == parallel.score) << "last first " << lastFirst;
        EXPECT_GE(ElefanWidestRun(), 2) << "last first " << lastFirst;
    }
    EXPECT_FLOAT_EQ(serial.loo(1), 40);
    EXPECT_FLOAT_EQ(serial.loo(21), 80);
    EXPECT_FLOAT_EQ(serial.k(11), 1.2f);
    EXPECT_FLOAT_EQ(serial.kHeading(21), 2.2f);
    ElefanScorer scorer(s.data, s.restructured);
    EXPECT_EQ(serial.score(7, 13), scorer.ComputeRn({serial.loo(7), serial.k(13), 0.5f, 0.2f, 3, 21}));
    float lo = 9999, hi = 0;
    for (int c = 1; c <= 21; ++c)
        for (int r = 1; r <= 21; ++r) {
            lo = std::min(lo, serial.score(c, r));
            hi = std::max(hi, serial.score(c, r));
        }
    EXPECT_EQ(serial.min, lo);
    EXPECT_EQ(serial.max, hi);
    ASSERT_LT(lo, hi);
    EXPECT_EQ(SurfaceCellColour(lo, lo, hi), 0xFFFF80u);
    EXPECT_EQ(SurfaceCellColour(hi, lo, hi), 0x0000FFu);

    // K "From" = "To": 21 identical rows.
    const ResponseSurface flat =
        ComputeELEFANResponseSurface(s.data, s.restructured, {40, 80, 0.9f, 0.9f, 0, 0, 3, 21}, RunOnThreads(4));
    for (int c = 1; c <= 21; ++c)
        for (int r = 2; r <= 21; ++r)
            EXPECT_EQ(flat.score(c, r), flat.score(c, 1));
    // Loo "To" below "From" runs the columns downwards.
    const ResponseSurface down =
        ComputeELEFANResponseSurface(s.data, s.restructured, {80, 50, 0.5f, 1.5f, 0, 0, 3, 21}, RunOnThreads(2));
    EXPECT_FLOAT_EQ(down.loo(21), 50);
}

TEST(ElefanSurface, ColourBandsByRank)
{
    struct Case {
        float score;
        std::uint32_t colour;
    };
    // Range 0..1: f is the score itself.
    const Case cases[] = {{0.0f, 0xFFFF80}, {0.2f, 0xFFFF80}, {0.3f, 0x80FF80}, {0.4f, 0x80FF80},
                          {0.5f, 0x00FFFF}, {0.7f, 0x0080FF}, {0.8f, 0x0080FF}, {0.81f, 0x0000FF},
                          {1.0f, 0x0000FF}};
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceCellColour(c.score, 0, 1), c.colour) << c.score;
    // All scores equal: red throughout. Curves that stay below every sample
    // (Loo 12..20, fish from 30 on) all score 0.101.
    EXPECT_EQ(SurfaceCellColour(0.4f, 0.4f, 0.4f), 0x0000FFu);
    const ElefanData d = BuildElefanData(10, 2, {{1, 2}, {1, 8}},
                                         {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 8, 3, 1, 6, 2},
                                          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 9, 4, 1, 5}});
    const ElefanRestructured r = RestructureData(d);
    ASSERT_TRUE(CheckElefanData(d, r).ok);
    const ResponseSurface flat = ComputeELEFANResponseSurface(d, r, {12, 20, 0.1f, 2, 0, 0, 1, 5}, RunOnThreads(3));
    EXPECT_EQ(flat.min, 0.101f);
    EXPECT_EQ(flat.max, 0.101f);
    for (int c = 1; c <= 21; ++c)
        for (int row = 1; row <= 21; ++row)
            EXPECT_EQ(SurfaceCellColour(flat.score(c, row), flat.min, flat.max), 0x0000FFu);
}

TEST(ElefanSurface, InputsAreCheckedInOrder)
{
    struct Case {
        SurfaceInput input;
        QString text;
        QString title;
    };
    const QString action = QStringLiteral("Invalid Action"), invalid = QStringLiteral("Invalid Input");
    const Case cases[] = {
        {{40, 80, 0.1f, 2, 0, 0, 0, 20}, ElefanStartPointMissingMessage(), action},
        {{40, 80, 0.1f, 2, 0, 0, 2, 0}, ElefanStartPointMissingMessage(), action},
        {{20, 80, 0.1f, 2, 0, 0, 2, 20}, ElefanStartAboveLooRangeMessage(), invalid},
        {{50, 50, 0.1f, 2, 0, 0, 2, 20}, ElefanLooFixedMessage(), invalid},
        // "To" below "From" reaching down to the starting length.
        {{80, 20, 0.1f, 2, 0, 0, 2, 20}, ElefanStartAboveLooRangeMessage(), invalid},
        {{80, 10, 0.1f, 2, 0, 0, 2, 20}, ElefanStartAboveLooRangeMessage(), invalid},
        {{40, 80, 0, 2, 0, 0, 2, 20}, ElefanKInvalidMessage(), invalid},
        {{40, 80, 0.5f, -1, 0, 0, 2, 20}, ElefanKInvalidMessage(), invalid},
    };
    for (const Case& c : cases) {
        const ElefanCheck check = CheckResponseSurfaceInput(c.input);
        EXPECT_FALSE(check.ok) << c.text.toStdString();
        EXPECT_EQ(check.message.text, c.text);
        EXPECT_EQ(check.message.title, c.title);
    }
    EXPECT_TRUE(CheckResponseSurfaceInput({80, 50, 0.1f, 2, 0, 0, 2, 20}).ok);
    EXPECT_EQ(ElefanLooFixedMessage(),
              QStringLiteral("ERROR! The asymptotic length (Loo) cannot be fixed. Please adjust parameters."));
}

namespace {
// The K-scan with a free starting point written out plainly: for every K,
// every sample and every starting length of the sample, one step-by-step
// score, in order; the first strictly best pair wins.
Array2<float> plainKScan(const ElefanData& d, const ElefanRestructured& r, const KScanInput& in)
{
    Array2<float> table(0, kKScanTableRows, 0, 4, 0.0f);
    const std::vector<float> ks = KScanValues();
    const float half = d.classInterval / 2.0f;
    float esp = 0;
    for (int i = 1; i <= kKScanRows; ++i) {
        ElefanCurve curve{in.loo, ks[static_cast<std::size_t>(i - 1)], in.c, in.wp, 0, 0};
        float best = -999;
        float bestSample = 0, bestLength = 0;
        for (int s = 1; s <= d.numSamples; ++s) {
            for (float l = d.firstML(s) - half; l <= d.lastML(s) + half; l += half) {
                if (!(l < in.loo))
                    continue;
                const float score = ReferenceRn(d, r, {in.loo, curve.k, in.c, in.wp, static_cast<float>(s), l}, esp);
                if (score > best) {
                    best = score;
                    bestSample = static_cast<float>(s);
                    bestLength = l;
                }
            }
        }
        curve.startSample = bestSample;
        curve.startLength = bestLength;
        table(i, 1) = ReferenceRn(d, r, curve, esp);
        table(i, 2) = curve.k;
        table(i, 3) = curve.startSample;
        table(i, 4) = curve.startLength;
    }
    return table;
}
} // namespace

TEST(ElefanKScan, FreeStartScanAgreesWithPlainScoresOnRandomFiles)
{
    // Loo below, within and above the file's upper limit (so that some
    // starting lengths lie at or above Loo, and the 95 % rule applies or
    // not), and Loo whose 95 % is exactly a class limit (looFactor 0: a length
    // there still counts, in the class above the limit); with and without
    // seasonal growth; files in thousandths of their unit (in metres); on
    // one and on eight threads.
    struct Case {
        std::uint32_t seed;
        float looFactor, c, wp;
        bool fromZero = false;    // the first class starts at 0
        bool thousandths = false; // every length in thousandths of the unit (a file in metres)
    };
    const Case cases[] = {
        {1, 0.85f, 0, 0},     {2, 1.02f, 0.5f, 0.3f},  {3, 1.3f, 1.0f, 0.8f}, {4, 0.95f, 0.25f, 0.05f},
        {5, 1.0f, 0, 0},      {6, 0.7f, 0.75f, 0.55f}, {7, 1.1f, 0, 0},       {8, 1.0f, 0.6f, 0.2f},
        {9, 0.9f, 0.4f, 0.7f, true},
        {14, 0, 0, 0},        {15, 0, 0.5f, 0.3f},     {16, 0, 0, 0, true},   {17, 0, 1.0f, 0.6f},
        {18, 1.02f, 0.5f, 0.3f, false, true}, {19, 0.9f, 0, 0, true, true}, {20, 0, 1.0f, 0.6f, false, true},
    };
    for (const Case& c : cases) {
        const ElefanData file = RandomElefanFile(c.seed, c.fromZero);
        const ElefanData d = c.thousandths ? InThousandths(file) : file;
        const ElefanRestructured r = RestructureData(d);
        ASSERT_TRUE(CheckElefanData(d, r).ok) << "seed " << c.seed;
        const float upper = d.largestML + d.classInterval / 2.0f;
        const float tenths = c.thousandths ? 10000.0f : 10.0f; // Loo is rounded to tenths of the unit of the classes
        const float loo =
            c.looFactor > 0 ? std::round(upper * c.looFactor * tenths) / tenths : LooWithCapOnClassLimit(d);
        ASSERT_GT(loo, 0.0f) << "seed " << c.seed;
        const KScanInput input{loo, c.c, c.wp, false, 0, 0};
        const Array2<float> plain = plainKScan(d, r, input);
        for (bool lastFirst : {false, true}) {
            const ScopedSpreadRuns spread(lastFirst);
            for (int threadCount : {1, 8}) {
                const KScanResult fast = ComputeELEFANKScan(d, r, input, RunOnThreads(threadCount));
                ASSERT_FALSE(fast.cancelled);
                for (int i = 1; i <= kKScanRows; ++i)
                    for (int col = 1; col <= 4; ++col)
                        ASSERT_EQ(fast.table(i, col), plain(i, col))
                            << "seed " << c.seed << " row " << i << " column " << col << ", " << threadCount
                            << " threads, last first " << lastFirst;
            }
            EXPECT_GE(ElefanWidestRun(), 2) << "seed " << c.seed;
        }
    }
}

namespace {
// The lengths the last score traced in sample s, in the order it traced
// them: back whole years until the curve is at or below the sample's lower
// limit (or at 0), then forward one a year until it leaves the range or, where
// the file reaches beyond Loo, passes 95 % of Loo.
std::vector<float> tracedLengths(const ElefanScorer& scorer, const ElefanData& d, int s, float loo)
{
    const float half = d.classInterval / 2.0f;
    const float lo = d.firstML(s) - half, hi = d.lastML(s) + half;
    const bool capped = !(d.largestML + half <= loo);
    const float cap = static_cast<float>(0.95 * static_cast<double>(loo));
    float t = scorer.ELEFANSampleTimes()(s);
    float l = scorer.ComputeCurveLength(t);
    while (l > lo && l > 0.0f) {
        t -= 1.0f;
        l = scorer.ComputeCurveLength(t);
    }
    std::vector<float> lengths;
    do {
        lengths.push_back(l);
        t += 1.0f;
        l = scorer.ComputeCurveLength(t);
    } while (l <= hi && (!capped || l <= cap));
    return lengths;
}
} // namespace

TEST(ElefanKScan, ALengthAtNinetyFivePercentOfLooCountsOnAnyNumberOfThreads)
{
    // 95 % of Loo 80 is the class limit 76 cm, and the lone class of 76-77 cm
    // in June is a peak that only a length of exactly 76 reaches before the
    // trace stops. Pruned scans must find what scoring every candidate finds,
    // whichever worker finishes first.
    const ElefanData d = CapOnClassLimitFile();
    const ElefanRestructured r = RestructureData(d);
    ASSERT_TRUE(CheckElefanData(d, r).ok);
    const KScanInput input{80, 0, 0, false, 0, 0};
    ASSERT_EQ(static_cast<float>(0.95 * 80.0), 76.0f);
    const Array2<float> plain = plainKScan(d, r, input);
    // Some rows' best curves trace exactly 76 cm in June.
    ElefanScorer scorer(d, r);
    int rowsAtLimit = 0;
    for (int i = 1; i <= kKScanRows; ++i) {
        scorer.ComputeRn({80, plain(i, 2), 0, 0, plain(i, 3), plain(i, 4)});
        const std::vector<float> june = tracedLengths(scorer, d, 2, 80);
        rowsAtLimit += std::find(june.begin(), june.end(), 76.0f) != june.end();
    }
    EXPECT_GT(rowsAtLimit, 0);
    for (bool lastFirst : {false, true}) {
        const ScopedSpreadRuns spread(lastFirst);
        for (int threadCount : {1, 2, 8})
            for (int run = 0; run < 3; ++run) {
                const KScanResult fast = ComputeELEFANKScan(d, r, input, RunOnThreads(threadCount));
                ASSERT_FALSE(fast.cancelled);
                for (int i = 1; i <= kKScanRows; ++i)
                    for (int col = 1; col <= 4; ++col)
                        ASSERT_EQ(fast.table(i, col), plain(i, col))
                            << "row " << i << " column " << col << ", " << threadCount << " threads, run " << run
                            << ", last first " << lastFirst;
                EXPECT_EQ(fast.maximum.row, KScanMaximum(plain, 80, 0, 0).row);
            }
        EXPECT_GE(ElefanWidestRun(), 2) << "last first " << lastFirst;
    }
}

TEST(ElefanKScan, EqualBestsGoToTheFirstSampleOnAnyNumberOfThreads)
{
    // The first sample of a random file repeated as the last: every start in
    // the copy scores what the same start in the first sample scores, so a
    // best reached there is tied, and the first sample must win it, whichever
    // worker reaches the tie first.
    for (std::uint32_t seed : {21u, 22u}) {
        const ElefanData original = RandomElefanFile(seed);
        std::vector<ElefanSampleDate> dates;
        std::vector<std::vector<double>> frequencies;
        for (int smp = 1; smp <= original.numSamples + 1; ++smp) {
            const int from = smp <= original.numSamples ? smp : 1;
            dates.push_back({original.sampleDay(from), original.sampleMonth(from)});
            std::vector<double> row;
            for (int c = 1; c <= original.numClasses; ++c)
                row.push_back(original.frequencies(from, c));
            frequencies.push_back(row);
        }
        const ElefanData d = BuildElefanData(original.smallestML, original.classInterval, dates, frequencies);
        const ElefanRestructured r = RestructureData(d);
        ASSERT_TRUE(CheckElefanData(d, r).ok) << "seed " << seed;
        const KScanInput input{std::round((d.largestML + d.classInterval / 2.0f) * 9.0f) / 10.0f, 0, 0, false, 0, 0};
        const Array2<float> plain = plainKScan(d, r, input);
        int firstSample = 0;
        for (int i = 1; i <= kKScanRows; ++i)
            firstSample += plain(i, 3) == 1.0f;
        ASSERT_GT(firstSample, 0) << "seed " << seed;
        for (bool lastFirst : {false, true}) {
            const ScopedSpreadRuns spread(lastFirst);
            for (int threadCount : {1, 2, 8})
                for (int run = 0; run < 3; ++run) {
                    const KScanResult fast = ComputeELEFANKScan(d, r, input, RunOnThreads(threadCount));
                    for (int i = 1; i <= kKScanRows; ++i)
                        for (int col = 1; col <= 4; ++col)
                            ASSERT_EQ(fast.table(i, col), plain(i, col))
                                << "seed " << seed << " row " << i << " column " << col << ", " << threadCount
                                << " threads, last first " << lastFirst;
                }
            EXPECT_GE(ElefanWidestRun(), 2) << "seed " << seed;
        }
    }
}

TEST(ElefanKScan, BestStartOverTheFileRangeAgreesWithPlainScoresOnRandomFiles)
{
    // The automatic search's starting points: every length from the smallest
    // midlength to half a class above the largest, in every sample; the
    // first strictly best pair above 0 wins.
    for (std::uint32_t seed : {11u, 12u, 13u}) {
        const ElefanData d = RandomElefanFile(seed);
        const ElefanRestructured r = RestructureData(d);
        ASSERT_TRUE(CheckElefanData(d, r).ok) << "seed " << seed;
        const float half = d.classInterval / 2.0f;
        const float loo = std::round((d.largestML + half) * 10.5f) / 10.0f;
        ElefanScorer scorer(d, r);
        for (float k : {0.01f, 0.07f, 0.3f, 1.0f, 2.5f, 9.0f})
            for (float c : {0.0f, 0.7f}) {
                const ElefanCurve curve{loo, k, c, 0.4f, 0, 0};
                float best = 0, bestSample = 0, bestLength = 0, esp = 0;
                for (int s = 1; s <= d.numSamples; ++s)
                    for (float l = d.smallestML; l <= d.largestML + half; l += half) {
                        if (!(l < loo))
                            continue;
                        const float score = ReferenceRn(d, r, {loo, k, c, 0.4f, static_cast<float>(s), l}, esp);
                        if (score > best) {
                            best = score;
                            bestSample = static_cast<float>(s);
                            bestLength = l;
                        }
                    }
                const ElefanStart fast = scorer.BestStartInFileRange(curve);
                ASSERT_TRUE(fast.found) << "seed " << seed << " K " << k;
                EXPECT_EQ(fast.score, best) << "seed " << seed << " K " << k << " C " << c;
                EXPECT_EQ(fast.sample, bestSample) << "seed " << seed << " K " << k << " C " << c;
                EXPECT_EQ(fast.length, bestLength) << "seed " << seed << " K " << k << " C " << c;
            }
    }
}
