// Shepherd's method without a window: sample times, the score against hand
// values and an independent double-precision form, the K-scan rows and its
// refusals, the trend line over a scan, the response surface, its colour
// bands and the starting length.
#include "analyses/growth_lf/ElefanKScanPlot.h"
#include "analyses/growth_lf/ShepherdScan.h"

#include "../graphics/GraphTestSupport.h"
#include "GroupedSamplesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {
ShepherdData MakeData(float sml, float ci, const std::vector<DayMonthYear>& dates,
                      const std::vector<std::vector<double>>& freq)
{
    const GroupedSamples g = MakeGroupedSamples(sml, ci, dates, freq);
    return MakeShepherdData(g.header, g.day, g.month, g.year, g.freq);
}

// Two cohorts a year apart crossing 12 classes of 5 cm over four samples.
ShepherdData FourSamples()
{
    return MakeData(7.5f, 5.0f, {{15, 2, 2001}, {15, 5, 2001}, {15, 8, 2001}, {15, 11, 2001}},
                    {{0, 4, 30, 12, 2, 0, 6, 18, 9, 1, 0, 0},
                     {0, 0, 9, 25, 10, 1, 0, 8, 16, 5, 1, 0},
                     {1, 0, 2, 12, 22, 6, 0, 3, 12, 10, 3, 0},
                     {6, 2, 0, 5, 16, 14, 1, 0, 9, 12, 6, 1}});
}

// The score as the modulus of one complex sum, in double precision.
double ReferenceScore(const ShepherdData& d, double k, double loo)
{
    std::complex<double> sum = 0.0;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < d.numClasses; ++i) {
        const double l0 = d.lengths[static_cast<std::size_t>(i)];
        const double l1 = d.lengths[static_cast<std::size_t>(i + 1)];
        if (!(l1 < loo))
            break;
        const double a0 = std::log(loo / (loo - l0)) / k;
        const double a1 = std::log(loo / (loo - l1)) / k;
        const double dt = a1 - a0;
        const double w = std::sin(pi * dt) / (pi * dt);
        for (int s = 0; s < d.numSamples; ++s) {
            const double root = d.rootFrequencies[static_cast<std::size_t>(i * d.numSamples + s)];
            sum += root * w * dt * std::polar(1.0, 2 * pi * ((a0 + a1) / 2 - d.times[static_cast<std::size_t>(s)]));
        }
    }
    return std::abs(sum);
}
} // namespace

TEST(ShepherdData, SampleTimesCountThirtyDayMonthsAndWholeYearsIn32Bits)
{
    const struct {
        std::vector<DayMonthYear> dates;
        std::vector<float> times;
    } cases[] = {
        {{{15, 3, 2001}, {15, 9, 2001}}, {105.0f / 365.0f, 285.0f / 365.0f}},
        {{{1, 1, 1990}, {1, 1, 1991}}, {31.0f / 365.0f, 396.0f / 365.0f}},
        // 100 years: a 16-bit day count would wrap past 32767 days.
        {{{1, 1, 1900}, {1, 1, 2000}}, {31.0f / 365.0f, 36531.0f / 365.0f}},
    };
    for (const auto& c : cases) {
        const ShepherdData d = MakeData(5, 2, c.dates, {{1, 2}, {3, 4}});
        ASSERT_EQ(d.times.size(), c.times.size());
        for (std::size_t s = 0; s < c.times.size(); ++s)
            EXPECT_FLOAT_EQ(d.times[s], c.times[s]) << s;
        EXPECT_EQ(d.lengths, (std::vector<float>{5, 7, 9}));
        EXPECT_FLOAT_EQ(d.rootFrequencies[1], std::sqrt(3.0f)); // class 1, sample 2
    }
}

TEST(ShepherdScore, MatchesHandValuesAndTheComplexSum)
{
    // One class 10..20 under Loo 40, K 1: ages ln(4/3) and ln 2, dt 0.405465,
    // w = sin(pi dt) / (pi dt); one sample of 4 fish scores 2 w dt, whatever its date.
    {
        const ShepherdData d = MakeData(10, 10, {{1, 1, 2001}}, {{4}});
        ShepherdScorer scorer(d);
        EXPECT_NEAR(scorer.score(1.0f, 40.0f), 0.6087496, 2e-6);
    }
    // Two equal samples half a year (less 5 days) apart nearly cancel.
    {
        const ShepherdData d = MakeData(10, 10, {{15, 3, 2001}, {15, 9, 2001}}, {{4}, {4}});
        ShepherdScorer scorer(d);
        const double pi = std::acos(-1.0);
        EXPECT_NEAR(scorer.score(1.0f, 40.0f), 2 * 0.6087496 * std::abs(std::cos(pi * 180.0 / 365.0)), 2e-6);
    }
    const ShepherdData d = FourSamples();
    ShepherdScorer scorer(d);
    for (const float k : {0.1f, 0.35f, 0.8f, 1.7f, 4.0f})
        for (const float loo : {40.0f, 63.0f, 90.0f}) {
            const double expected = ReferenceScore(d, k, loo);
            EXPECT_NEAR(scorer.score(k, loo), expected, 1e-4 * std::max(1.0, expected)) << k << " " << loo;
        }
}

TEST(ShepherdScore, IsZeroWhenNoClassLiesBelowLoo)
{
    const ShepherdData d = FourSamples(); // L(2) = 12.5
    ShepherdScorer scorer(d);
    for (const float loo : {5.0f, 7.5f, 12.0f, 12.5f})
        for (const float k : {0.1f, 1.0f, 9.0f})
            EXPECT_EQ(scorer.score(k, loo), 0.0f) << loo << " " << k;
    EXPECT_GT(scorer.score(1.0f, 12.6f), 0.0f);
}

TEST(ShepherdKScan, RowsOfTheSinglePrecisionCounter)
{
    const std::vector<float> ks = ShepherdKScanValues();
    ASSERT_EQ(ks.size(), 182u);
    const struct {
        int row;
        float k;
    } rows[] = {{1, 0.1f}, {91, 0.9999993f}, {92, 1.0099994f}, {93, 1.1099994f}, {182, 10.010002f}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(ks[static_cast<std::size_t>(r.row - 1)], r.k) << r.row;
    const std::vector<float> pass = ShepherdMaximumPassValues();
    ASSERT_EQ(pass.size(), 991u);
    EXPECT_NEAR(pass.front(), 0.10f, 1e-6);
    EXPECT_NEAR(pass.back(), 10.0f, 1e-3);
}

TEST(ShepherdKScan, TableMaximumAndRefusals)
{
    const ShepherdData d = FourSamples();
    ElefanRunControl serial;
    serial.threads = 1;
    const ShepherdKScanResult scan = ComputeShepherdKScan(d, 63.0f, serial);
    ASSERT_TRUE(scan.check.ok);
    EXPECT_GT(scan.maxScore, 0.0f);
    const std::vector<float> ks = ShepherdKScanValues();
    ShepherdScorer scorer(d);
    float best = -1;
    int bestRow = 0;
    for (int row = 1; row <= 200; ++row) {
        if (row <= kShepherdScanRows) {
            EXPECT_EQ(scan.table(row, 2), ks[static_cast<std::size_t>(row - 1)]);
            EXPECT_FLOAT_EQ(scan.table(row, 1), scorer.score(ks[static_cast<std::size_t>(row - 1)], 63.0f) / scan.maxScore);
        } else {
            EXPECT_EQ(scan.table(row, 1), 0.0f);
            EXPECT_EQ(scan.table(row, 2), 0.0f);
        }
        if (scan.table(row, 1) > best) {
            best = scan.table(row, 1);
            bestRow = row;
        }
    }
    EXPECT_EQ(scan.maximum.row, bestRow);
    EXPECT_EQ(scan.maximum.k, scan.table(bestRow, 2));
    EXPECT_EQ(scan.maximum.loo, 63.0f);
    EXPECT_EQ(scan.maximum.startSample, 1);
    EXPECT_EQ(scan.maximum.startLength, ComputeShepherdStartLength(d, 63.0f, scan.maximum.k));

    // Spread over every core: the same table.
    const ShepherdKScanResult parallel = ComputeShepherdKScan(d, 63.0f);
    for (int row = 1; row <= kShepherdScanRows; ++row)
        EXPECT_EQ(parallel.table(row, 1), scan.table(row, 1)) << row;

    // Loo at or below L(2): refused, nothing scanned; also a file without fish.
    for (const float loo : {10.0f, 12.5f}) {
        const ShepherdKScanResult refused = ComputeShepherdKScan(d, loo);
        EXPECT_FALSE(refused.check.ok) << loo;
        EXPECT_EQ(refused.check.message.text, ShepherdNoClassBelowLooMessage());
        EXPECT_EQ(refused.table(1, 2), 0.0f);
    }
    const ShepherdData empty = MakeData(7.5f, 5, {{1, 1, 2001}}, {{0, 0, 0}});
    EXPECT_FALSE(ComputeShepherdKScan(empty, 63.0f).check.ok);
}

TEST(ShepherdKScan, EqualRatiosReportTheSmallerK)
{
    // A single sample of one class scores sin(pi dt) / pi, dt = ln(4/3) / K:
    // one peak at dt = 0.5. A later row equal to it does not replace it, an
    // earlier one does.
    const ShepherdData d = MakeData(10, 10, {{1, 1, 2001}}, {{4}});
    ShepherdKScanResult scan = ComputeShepherdKScan(d, 40.0f);
    ASSERT_TRUE(scan.check.ok);
    const int peak = scan.maximum.row;
    ASSERT_GT(peak, 10);
    EXPECT_FLOAT_EQ(scan.table(peak, 1), 1.0f);
    scan.table(peak + 50, 1) = scan.table(peak, 1);
    EXPECT_EQ(KScanMaximum(scan.table, 40, 0, 0).row, peak);
    scan.table(5, 1) = scan.table(peak, 1);
    EXPECT_EQ(KScanMaximum(scan.table, 40, 0, 0).row, 5);
}

TEST(ShepherdTrend, RunningMeanSegmentsAndMaximum)
{
    const ShepherdData d = FourSamples();
    const ShepherdKScanResult scan = ComputeShepherdKScan(d, 63.0f);
    ASSERT_TRUE(scan.check.ok);
    const auto r = [&](int row) { return row <= kShepherdScanRows ? scan.table(row, 1) : 0.0f; };
    const struct {
        int width, requested, firstDrawn, lastDrawn;
    } cases[] = {{3, 3, 1, 178}, {15, 15, 12, 166}, {5, 4, 2, 176}};
    for (const auto& c : cases) {
        const ShepherdTrend t = ComputeShepherdTrendLine(d, scan, c.requested);
        EXPECT_EQ(t.trend.width, c.width);
        const int h = (c.width - 1) / 2;
        for (int row = 1; row <= 183; ++row) {
            float sum = 0;
            for (int j = std::max(1, row - h); j <= std::min(183, row + h); ++j)
                sum += r(j);
            EXPECT_NEAR(t.trend.trend(row), sum / static_cast<float>(c.width), 2e-6) << c.width << " " << row;
        }
        // The blue segments: from the point of the row before, for the rows
        // whose window is not cut.
        RecordingPicture picture;
        picture.resize(400, 300);
        picture.setScale(0, 0, 100, 100);
        DrawKScanTrend(picture, t.trend, ShepherdKScanValues());
        std::vector<DrawnLine> blue;
        for (const DrawnLine& l : picture.lines)
            if (l.color == 0xFF0000)
                blue.push_back(l);
        const std::vector<float> ks = ShepherdKScanValues();
        // Row 1 starts at x 20, where no segment is drawn.
        const int first = std::max(c.firstDrawn, 2);
        ASSERT_EQ(static_cast<int>(blue.size()), c.lastDrawn - first + 1) << c.width;
        EXPECT_NEAR(blue.back().x2, KScanPlotX(ks[static_cast<std::size_t>(c.lastDrawn - 1)]), 1e-4);
        EXPECT_NEAR(blue.front().x1, KScanPlotX(ks[static_cast<std::size_t>(first - 2)]), 1e-4);
        EXPECT_EQ(blue.front().width, 2);
        // The maximum: first row of the largest trend value, the scan's Loo.
        int best = 1;
        for (int row = 2; row <= 183; ++row)
            if (t.trend.trend(row) > t.trend.trend(best))
                best = row;
        EXPECT_EQ(t.maximum.row, best);
        EXPECT_EQ(t.maximum.k, scan.table(best, 2));
        EXPECT_EQ(t.maximum.loo, 63.0f);
        EXPECT_EQ(t.maximum.startLength, ComputeShepherdStartLength(d, 63.0f, t.maximum.k));
    }
}

TEST(ShepherdSurface, NormalisedByTheLargestShownScore)
{
    // Largest midlength 60: the default range Loo 30..91, K 0.01..10.
    const ShepherdData d = MakeData(5, 5, {{15, 2, 2001}, {15, 6, 2001}, {15, 10, 2001}},
                                    {{3, 9, 14, 6, 1, 0, 4, 8, 5, 2, 1, 1},
                                     {1, 4, 10, 13, 5, 1, 0, 5, 7, 4, 2, 1},
                                     {0, 1, 5, 12, 11, 4, 1, 2, 6, 6, 3, 1}});
    ASSERT_FLOAT_EQ(d.largestML, 60.0f);
    const ShepherdSurface s = ComputeShepherdResponseSurface(d, 30, 91, 0.01f, 10);
    ASSERT_TRUE(s.check.ok);
    float top = 0;
    ShepherdScorer scorer(d);
    for (int c = 1; c <= 21; ++c)
        for (int r = 1; r <= 21; ++r) {
            EXPECT_LE(s.value(c, r), 1.0f);
            top = std::max(top, s.value(c, r));
            EXPECT_FLOAT_EQ(s.value(c, r) * s.maxScore, scorer.score(s.k(r), s.loo(c)));
        }
    EXPECT_EQ(top, 1.0f);
    EXPECT_FLOAT_EQ(s.looHeading(21), 91.0f);
    EXPECT_FLOAT_EQ(s.kHeading(1), 0.01f);

    // Equal Loo limits: 21 identical columns.
    const ShepherdSurface fixed = ComputeShepherdResponseSurface(d, 63, 63, 0.1f, 2);
    ASSERT_TRUE(fixed.check.ok);
    for (int c = 2; c <= 21; ++c) {
        EXPECT_EQ(fixed.looHeading(c), 63.0f);
        for (int r = 1; r <= 21; ++r)
            EXPECT_EQ(fixed.value(c, r), fixed.value(1, r));
    }
    // No class below any Loo of the range: refused.
    EXPECT_FALSE(ComputeShepherdResponseSurface(d, 5, 10, 0.1f, 2).check.ok);
}

TEST(ShepherdSurface, BandColours)
{
    const struct {
        float v;
        std::uint32_t colour;
    } cases[] = {{0.0f, 0xFFFF80}, {0.2f, 0xFFFF80}, {0.21f, 0x80FF80}, {0.4f, 0x80FF80},
                 {0.5f, 0x00FFFF}, {0.6f, 0x00FFFF}, {0.8f, 0x0080FF}, {0.81f, 0x0000FF}, {1.0f, 0x0000FF}};
    for (const auto& c : cases)
        EXPECT_EQ(ShepherdBandColour(c.v), c.colour) << c.v;
}

TEST(ShepherdStartLength, FirstYearlyAgeAboveTheSmallestMidlength)
{
    const struct {
        float sml;
        DayMonthYear first;
        float loo, k, expected;
    } cases[] = {
        // Ages 1/365 - 1, 1/365, 1 + 1/365: lengths -38.79, 0.08, 23.658.
        {5, {1, 1, 2001}, 60, 0.5f, 23.6f},
        // Smallest midlength below the length at 1/365: 0.08 cut to 0.0.
        {0.05f, {1, 1, 2001}, 60, 0.5f, 0.0f},
        // 1 July: 181 days before; age 182/365 gives 13.26.
        {10, {1, 7, 2001}, 60, 0.5f, 13.2f},
    };
    for (const auto& c : cases) {
        const ShepherdData d = MakeData(c.sml, 1, {c.first}, {{1, 1}});
        EXPECT_FLOAT_EQ(ComputeShepherdStartLength(d, c.loo, c.k), c.expected) << c.sml;
    }
}
