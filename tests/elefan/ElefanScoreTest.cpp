// The ELEFAN I score of a growth curve and the growth formulas it traces.
#include "ElefanFixtures.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScore.h"
#include "numerics/GrowthCurves.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SeasonalVBGFCurve, MatchesTheGrowthFormulaToTheLastBit)
{
    // The formula exactly as written, through the library function and the fixed curve.
    const double twoPi = 6.28318530717958;
    for (double c : {0.0, 0.6, 1.0})
        for (double t : {-3.7, 0.0, 0.2027, 1.5, 12.25}) {
            const double loo = 80, k = 0.7, t0 = -0.31, wp = 0.35, ts = wp - 0.5;
            const double literal = loo * (1 - std::exp(-k * (t - t0) - (c * k / twoPi) * std::sin(twoPi * (t - ts)) +
                                                       (c * k / twoPi) * std::sin(twoPi * (t0 - ts))));
            EXPECT_EQ(ComputeSeasonalVBGFLength(t, loo, k, t0, c, wp), literal) << t;
            EXPECT_EQ(SeasonalVBGFCurve(loo, k, t0, c, wp).length(t), literal) << t;
        }
}

TEST(ElefanScore, ScoreFromSumsOfPeaks)
{
    struct Case {
        float esp, asp, rn;
    };
    const Case cases[] = {
        {2.0f, 2.0f, 1.000f},
        {0.0f, 2.0f, 0.101f},
        {-1.0f, 2.0f, 0.032f},
        // 10^(ESP/ASP)/10 = 0.4321 gives 0.433.
        {static_cast<float>(std::log10(4.321)), 1.0f, 0.433f},
        {-3.0f, 1.0f, 0.001f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ElefanScoreFromSums(c.esp, c.asp), c.rn) << c.esp << " / " << c.asp;
    EXPECT_EQ(ElefanScoreFromSums(1.0f, 1.0f), 1.0f);
}

TEST(ElefanScore, SampleTimesAreTheTimeOfYear)
{
    const ElefanData d = BuildElefanData(10, 2, {{15, 3}, {15, 3}, {1, 1}, {31, 12}},
                                         {{1, 5, 1}, {2, 5, 1}, {1, 5, 2}, {3, 5, 1}});
    const ElefanRestructured r = RestructureData(d);
    const ElefanScorer scorer(d, r);
    EXPECT_FLOAT_EQ(scorer.ELEFANSampleTimes()(0), 0.0f);
    EXPECT_FLOAT_EQ(scorer.ELEFANSampleTimes()(1), 74.0f / 365.0f);
    EXPECT_NEAR(scorer.ELEFANSampleTimes()(1), 0.2027, 5e-5);
    EXPECT_EQ(scorer.ELEFANSampleTimes()(2), scorer.ELEFANSampleTimes()(1));
    EXPECT_FLOAT_EQ(scorer.ELEFANSampleTimes()(3), 1.0f / 365.0f);
    EXPECT_FLOAT_EQ(scorer.ELEFANSampleTimes()(4), 365.0f / 365.0f);
}

namespace {
// The worked sample of the restructuring (classes 4..12 of midlengths 10, 12, ...).
ElefanData workedSample()
{
    return BuildElefanData(10, 2, {{15, 3}}, {{0, 0, 0, 2, 6, 10, 6, 2, 0, 0, 1, 1, 0, 0, 0}});
}
} // namespace

TEST(ElefanScore, CurvePassesThroughTheStartingPoint)
{
    const ElefanData d = workedSample();
    const ElefanRestructured r = RestructureData(d);
    ElefanScorer scorer(d, r);
    scorer.ComputeRn({80, 0.6f, 0, 0, 1, 21});
    const float t = scorer.ELEFANSampleTimes()(1);
    EXPECT_NEAR(scorer.ComputeCurveLength(t), 21.005f, 2e-5);
    EXPECT_NEAR(scorer.ComputeCurveLength(t + 1), ComputeVBGFLength(t + 1, 80, 0.6, scorer.CurveAnchorTime()) + 0.005,
                2e-5);
    // Sample 0 stands for time 0.
    scorer.ComputeRn({80, 0.6f, 0, 0, 0, 21});
    EXPECT_NEAR(scorer.ComputeCurveLength(0), 21.005f, 2e-5);
    // Lengths before the curve's origin are 0, never negative.
    EXPECT_EQ(scorer.ComputeCurveLength(-50), 0.0f);

    // In metres (classes of 0.002 m) the curve is raised by half a unit of
    // the lengths' last decimal, as in millimetres: 0.000005 m, not the 0.005 m
    // (two and a half classes) of lengths with two decimals.
    const ElefanData m = InThousandths(d);
    const ElefanRestructured rm = RestructureData(m);
    ElefanScorer metres(m, rm);
    metres.ComputeRn({0.08f, 0.6f, 0, 0, 1, 0.021f});
    EXPECT_NEAR(metres.ComputeCurveLength(t), 0.021005f, 2e-8);
}

TEST(ElefanScore, AFileInMetresScoresAsTheSameFileInMillimetres)
{
    // Small fish in classes of 1 and 2 mm, large fish in classes of 25 and
    // 50 mm, and the same files in metres: every curve, scaled, hits the
    // same classes and scores the same (a curve traced half a millimetre
    // high in classes of 0.025 m scores otherwise).
    StockShape small1, small2, large25, large50;
    small1.sml = 2.5, small1.ci = 1;
    large25.loo = 750, large25.sml = 37.5, large25.ci = 25;
    large50.loo = 1500, large50.sml = 75, large50.ci = 50;
    const struct {
        StockShape shape;
        int classes;
    } files[] = {{small1, 66}, {small2, 35}, {large25, 34}, {large50, 34}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.shape.ci);
        const ElefanData mm = GrowingStockData(12, f.classes, f.shape);
        const ElefanData m = InThousandths(mm);
        const ElefanRestructured rmm = RestructureData(mm), rm = RestructureData(m);
        ASSERT_TRUE(CheckElefanData(mm, rmm).ok);
        ASSERT_TRUE(CheckElefanData(m, rm).ok);
        ElefanScorer inMm(mm, rmm), inM(m, rm);
        int scored = 0;
        for (double looShare : {0.83, 0.96, 1.04, 1.25})
            for (float k : {0.3f, 0.8f, 1.5f})
                for (float c : {0.0f, 0.5f})
                    for (double startShare : {0.08, 0.35, 0.68}) {
                        const auto loo = static_cast<float>(looShare * f.shape.loo);
                        const auto start = static_cast<float>(startShare * f.shape.loo);
                        const ElefanCurve curve{loo, k, c, 0.2f, 3, start};
                        const ElefanCurve scaled{loo / 1000, k, c, 0.2f, 3, start / 1000};
                        const float score = inMm.ComputeRn(curve);
                        ASSERT_EQ(inM.ComputeRn(scaled), score) << loo << " " << k << " " << c << " " << start;
                        ASSERT_EQ(inM.ExplainedSumOfPeaks(), inMm.ExplainedSumOfPeaks());
                        scored += score != 0 ? 1 : 0;
                    }
        EXPECT_GT(scored, 36); // most curves meet the fish
    }
}

TEST(ElefanScore, PeaksCountOncePerSampleTroughsEveryTime)
{
    // A slow curve (about 1 unit a year at these lengths) hits each class of
    // 2 units about twice. A run of positive values adds the value of the
    // first class hit in it, once; troughs add theirs at every hit.
    const ElefanData d = workedSample();
    const ElefanRestructured r = RestructureData(d);
    ElefanScorer scorer(d, r);
    const ElefanCurve curve{1000, 0.001f, 0, 0, 1, 20.3f};
    scorer.ComputeRn(curve);
    const auto& rf = r.RestructuredFrequencies;
    // Count the yearly lengths of the curve falling into each class of the sample's range.
    int hits[16] = {};
    for (float t = scorer.ELEFANSampleTimes()(1) - 40; t < 40; t += 1) {
        const float l = scorer.ComputeCurveLength(t);
        if (l < 15 || l > 33)
            continue;
        const int c = static_cast<int>(std::floor((l - 9) / 2)) + 1;
        ++hits[c];
    }
    ASSERT_GE(hits[4], 2);
    ASSERT_GE(hits[5] + hits[6] + hits[7], 4);
    ASSERT_GE(hits[8], 2);
    const auto firstHit = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            if (hits[c] > 0)
                return rf(1, c);
        return 0.0f;
    };
    const float expected = hits[4] * rf(1, 4) + hits[8] * rf(1, 8) + firstHit(5, 7) + firstHit(11, 12);
    EXPECT_NEAR(scorer.ExplainedSumOfPeaks(), expected, 1e-5);
}

TEST(ElefanScore, ScoresLeaveNoTrace)
{
    // Each score restores the working copy: any order of scores gives the same values.
    const ElefanData d = GrowingStockData(8, 30);
    const ElefanRestructured r = RestructureData(d);
    ASSERT_TRUE(CheckElefanData(d, r).ok);
    const ElefanCurve a{60, 0.8f, 0.5f, 0.2f, 3, 21};
    const ElefanCurve b{55, 1.1f, 0, 0, 5, 15};
    ElefanScorer first(d, r), second(d, r);
    const float ra = first.ComputeRn(a);
    const float rb = first.ComputeRn(b);
    EXPECT_EQ(first.ComputeRn(a), ra);
    EXPECT_EQ(second.ComputeRn(b), rb);
    EXPECT_EQ(second.ComputeRn(a), ra);
    EXPECT_GT(ra, 0.101f); // the true curve collects more than it loses
}

TEST(ElefanScore, CurveOutsideTheSamplesScoresNothing)
{
    const ElefanData d = workedSample();
    const ElefanRestructured r = RestructureData(d);
    ElefanScorer scorer(d, r);
    // Loo below the sample's lower limit 15: ESP = 0.
    EXPECT_FLOAT_EQ(scorer.ComputeRn({12, 1, 0, 0, 0, 0}), 0.101f);
    EXPECT_EQ(scorer.ExplainedSumOfPeaks(), 0.0f);
}

TEST(ElefanScore, NinetyFivePercentRuleWhenTheFileReachesBeyondLoo)
{
    // A peak at 96..98 in a file reaching 101: with Loo 100 no length above 95 is
    // scored; with Loo 101 (the file's upper limit) the rule does not apply.
    std::vector<double> row(46, 0.0); // midlengths 10..100
    row[42] = 3;                      // 94
    row[43] = 9;                      // 96
    row[44] = 3;                      // 98
    const ElefanData d = BuildElefanData(10, 2, {{1, 7}}, {row});
    const ElefanRestructured r = RestructureData(d);
    ASSERT_GT(r.RestructuredFrequencies(1, 44), 0.0f);
    ElefanScorer scorer(d, r);
    scorer.ComputeRn({100, 0.5f, 0, 0, 1, 96});
    EXPECT_LE(scorer.ExplainedSumOfPeaks(), 0.0f);
    scorer.ComputeRn({101, 0.5f, 0, 0, 1, 96});
    EXPECT_GT(scorer.ExplainedSumOfPeaks(), 0.0f);
}

TEST(ElefanScore, NegativeLowerClassLimitEndsTheBackwardTrace)
{
    // Smallest midlength 0.5 with classes of 2: the first class starts at -0.5,
    // below any length of the curve.
    const ElefanData d = BuildElefanData(0.5f, 2, {{1, 6}, {1, 9}},
                                         {{4, 9, 3, 0, 0, 1, 4, 2, 0, 0}, {1, 6, 8, 2, 0, 0, 0, 3, 5, 1}});
    const ElefanRestructured r = RestructureData(d);
    ASSERT_TRUE(CheckElefanData(d, r).ok);
    ElefanScorer scorer(d, r);
    for (float k : {0.01f, 0.3f, 2.0f, 10.0f}) {
        const float rn = scorer.ComputeRn({25, k, 0.3f, 0.5f, 1, 3});
        EXPECT_GT(rn, 0.0f) << k;
        EXPECT_LE(rn, 1.0f) << k;
    }
}

TEST(ElefanScore, UndefinedCurvesScoreZero)
{
    const ElefanData d = workedSample();
    const ElefanRestructured r = RestructureData(d);
    ElefanScorer scorer(d, r);
    const ElefanCurve cases[] = {
        {30, 0.5f, 0, 0, 1, 30},  // starting length at Loo
        {30, 0.5f, 0, 0, 1, 35},  // above Loo
        {30, 0, 0, 0, 1, 20},     // K = 0
        {30, -0.5f, 0, 0, 1, 20}, // K below 0
        {0, 0.5f, 0, 0, 1, -1},   // Loo = 0
        {30, 0.5f, 0, 0, 2, 20},  // starting sample beyond N
        {30, 0.5f, 0, 0, -1, 20}, // starting sample below 0
        {30, std::nanf(""), 0, 0, 1, 20},
    };
    for (const ElefanCurve& c : cases) {
        EXPECT_EQ(scorer.ComputeRn(c), 0.0f) << c.loo << " " << c.k << " " << c.startSample << " " << c.startLength;
        EXPECT_FALSE(ElefanScorer::IsScorable(c, d.numSamples));
    }
    EXPECT_GT(scorer.ComputeRn({30, 0.5f, 0, 0, 1, 20}), 0.0f);
}

TEST(ElefanScore, AgreesWithTheStepByStepScore)
{
    // Smallest midlength 3, class interval 2, largest 61 (upper limit 62).
    const ElefanData d = GrowingStockData(14, 30);
    const ElefanRestructured r = RestructureData(d);
    ElefanScorer scorer(d, r);
    int compared = 0;
    for (float loo : {40.0f, 61.5f, 62.0f, 75.0f})
        for (float k : {0.01f, 0.04f, 0.3f, 1.0f, 3.7f, 10.0f})
            for (float c : {0.0f, 0.5f, 1.0f})
                for (float wp : {0.1f, 0.65f})
                    for (float sample : {0.0f, 2.0f, 9.0f})
                        for (float start : {3.0f, 18.5f, 39.0f}) {
                            const ElefanCurve curve{loo, k, c, wp, sample, start};
                            float esp = 0;
                            const float expected = ReferenceRn(d, r, curve, esp);
                            ASSERT_EQ(scorer.ComputeRn(curve), expected)
                                << loo << " " << k << " " << c << " " << wp << " " << sample << " " << start;
                            ASSERT_EQ(scorer.ExplainedSumOfPeaks(), esp);
                            ++compared;
                        }
    EXPECT_EQ(compared, 4 * 6 * 3 * 2 * 3 * 3);
}

TEST(ElefanScore, AnchorCloseToLooIsRoundedOnce)
{
    // Starting length 61 with Loo 61.01: 1 - L/Loo is 1.6e-4, and forming it
    // in single-precision steps loses about 4e-4 of it. The anchor term
    // ln(1 - L/Loo)/K is evaluated in double and rounded once; the rounding
    // in steps would move cohorts into other classes and change the score.
    const ElefanData d = GrowingStockData(6, 30);
    const ElefanRestructured r = RestructureData(d);
    ElefanScorer scorer(d, r);
    const ElefanCurve curve{61.01f, 0.34f, 0, 0, 5, 61};
    const float once = static_cast<float>(std::log(1.0 - static_cast<double>(curve.startLength) / curve.loo) / curve.k);
    const float inSteps = static_cast<float>(std::log(1.0f - curve.startLength / curve.loo) / curve.k);
    ASSERT_NE(once, inSteps);

    const float rn = scorer.ComputeRn(curve);
    EXPECT_EQ(scorer.CurveAnchorTime(), scorer.ELEFANSampleTimes()(5) + once);
    float esp = 0;
    EXPECT_EQ(rn, ReferenceRnWithAnchor(d, r, curve, once, esp));
    EXPECT_EQ(scorer.ExplainedSumOfPeaks(), esp);
    EXPECT_NE(rn, ReferenceRnWithAnchor(d, r, curve, inSteps, esp));
}
