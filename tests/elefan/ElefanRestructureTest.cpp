// Restructuring of length frequencies and the checks of the data before scoring.
#include "ElefanFixtures.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScore.h"
#include "common/SignificantDigits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// One sample of 15 classes (midlengths 10, 12, ..., 38) with the given
// frequencies from class `first` on.
ElefanData oneSample(const std::vector<double>& values, int first, int classes = 15)
{
    std::vector<double> row(static_cast<std::size_t>(classes), 0.0);
    for (std::size_t i = 0; i < values.size(); ++i)
        row[static_cast<std::size_t>(first - 1) + i] = values[i];
    return BuildElefanData(10, 2, {{15, 3}}, {row});
}

double round3(float x)
{
    return std::nearbyint(static_cast<double>(x) * 1000.0) / 1000.0;
}
} // namespace

TEST(ElefanData, FirstAndLastNonEmptyMidlengthsPerSample)
{
    // Sample 2 is empty: first = LML + CI, last = SML - CI.
    const ElefanData d = BuildElefanData(10, 2, {{1, 1}, {1, 2}, {1, 3}},
                                         {{0, 3, 0, 4, 0}, {0, 0, 0, 0, 0}, {7, 0, 0, 0, 0}});
    EXPECT_FLOAT_EQ(d.firstML(1), 12);
    EXPECT_FLOAT_EQ(d.lastML(1), 16);
    EXPECT_FLOAT_EQ(d.firstML(2), 20);
    EXPECT_FLOAT_EQ(d.lastML(2), 8);
    EXPECT_FLOAT_EQ(d.firstML(3), 10);
    EXPECT_FLOAT_EQ(d.lastML(3), 10);
    EXPECT_FLOAT_EQ(d.largestML, 18);
}

TEST(ElefanRestructure, WorkedSampleGivesBalancedPeaksAndTroughs)
{
    const ElefanData d = oneSample({2, 6, 10, 6, 2, 0, 0, 1, 1}, 4);
    const ElefanRestructured r = RestructureData(d);
    const double expected[9] = {-0.497, 0.034, 0.643, 0.034, -0.497, 0, 0, 0.142, 0.142};
    float positive = 0, negative = 0;
    for (int k = 0; k < 9; ++k) {
        const float v = r.RestructuredFrequencies(1, 4 + k);
        EXPECT_DOUBLE_EQ(round3(v), expected[k]) << "position " << k + 1;
        (v > 0 ? positive : negative) += v;
    }
    EXPECT_NEAR(negative, -positive, 1e-6);
    EXPECT_DOUBLE_EQ(round3(r.AvailableSumOfPeaks), 0.785);
    // Classes outside the sample's range stay 0.
    for (int c : {0, 1, 2, 3, 13, 14, 15, 16, 17})
        EXPECT_EQ(r.RestructuredFrequencies(1, c), 0.0f) << c;
}

TEST(ElefanRestructure, SmallSamples)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<float> expected;
        float asp;
    };
    const Case cases[] = {
        // A single class: q = 5 = M, R = 0, no peak.
        {"single class", {7}, {0}, 0},
        // 10, 0, 10: 0.5, -1, 0.5; each end has three empty neighbours.
        {"two isolated classes", {10, 0, 10}, {0.0625f, 0, 0.0625f}, 0.125f},
    };
    for (const Case& c : cases) {
        const ElefanRestructured r = RestructureData(oneSample(c.values, 6));
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_FLOAT_EQ(r.RestructuredFrequencies(1, 6 + static_cast<int>(k)), c.expected[k]) << c.name;
        EXPECT_FLOAT_EQ(r.AvailableSumOfPeaks, c.asp) << c.name;
    }
}

TEST(ElefanRestructure, TroughsInTheLastTwoClassesOfTheFileAreReduced)
{
    // The same sample inside the file and with its two troughs on the last
    // two classes of the file.
    const std::vector<double> values = {10, 1, 1};
    const ElefanRestructured atEnd = RestructureData(oneSample(values, 13));
    const ElefanRestructured inside = RestructureData(oneSample(values, 6));
    // Inside the file both troughs are negative; at the end the one in the
    // class before the last is halved and the one in the last class is 0.
    ASSERT_LT(inside.RestructuredFrequencies(1, 7), 0.0f);
    ASSERT_LT(inside.RestructuredFrequencies(1, 8), 0.0f);
    EXPECT_FLOAT_EQ(atEnd.RestructuredFrequencies(1, 14), inside.RestructuredFrequencies(1, 7) * 0.5f);
    EXPECT_EQ(atEnd.RestructuredFrequencies(1, 15), 0.0f);
    EXPECT_FLOAT_EQ(atEnd.RestructuredFrequencies(1, 13), inside.RestructuredFrequencies(1, 6));
    EXPECT_FLOAT_EQ(atEnd.AvailableSumOfPeaks, inside.AvailableSumOfPeaks);
}

TEST(ElefanRestructure, AnEmptySampleAddsNothing)
{
    // The worked sample and an empty one.
    const ElefanData d = BuildElefanData(10, 2, {{1, 1}, {1, 2}},
                                         {{0, 0, 0, 2, 6, 10, 6, 2, 0, 0, 1, 1, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    const ElefanRestructured r = RestructureData(d);
    // The run 0.142, 0.142 counts its height once, the two runs once each.
    EXPECT_DOUBLE_EQ(round3(r.AvailableSumOfPeaks), 0.785);
    for (int c = 0; c <= 17; ++c)
        EXPECT_EQ(r.RestructuredFrequencies(2, c), 0.0f);
}

TEST(ElefanRestructure, DataThatCannotBeScoredIsRefused)
{
    struct Case {
        const char* name;
        ElefanData data;
        QString text;
        QString title;
    };
    ElefanData badMonth = BuildElefanData(10, 2, {{1, 5}, {1, 13}}, {{0, 3, 5, 0}, {1, 4, 2, 0}});
    ElefanData monthZero = BuildElefanData(10, 2, {{1, 0}}, {{0, 3, 5, 0}});
    const Case cases[] = {
        {"no fish", BuildElefanData(10, 2, {{1, 1}, {1, 2}}, {{0, 0, 0}, {0, 0, 0}}), ElefanNoFishMessage(),
         "Insufficient Data"},
        {"single classes only", BuildElefanData(10, 2, {{1, 1}}, {{0, 9, 0}}), ElefanNoFishMessage(),
         "Insufficient Data"},
        {"month 13", badMonth, ElefanMonthMessage(2), "Invalid Data"},
        {"month 0", monthZero, ElefanMonthMessage(1), "Invalid Data"},
        {"class interval 0", BuildElefanData(10, 0, {{1, 1}}, {{1, 5, 1}}), ElefanClassIntervalMessage(),
         "Invalid Data"},
        // Steps of a quarter at 1e7 do not change a single-precision length.
        {"half classes below the spacing of the lengths", BuildElefanData(1.0e7f, 0.5f, {{1, 1}}, {{0, 3, 8, 3, 1, 6, 2, 0}}),
         ElefanLengthStepMessage(), "Invalid Data"},
    };
    for (const Case& c : cases) {
        const ElefanCheck check = CheckElefanData(c.data, RestructureData(c.data));
        EXPECT_FALSE(check.ok) << c.name;
        EXPECT_EQ(check.message.text, c.text) << c.name;
        EXPECT_EQ(check.message.title, c.title) << c.name;
        EXPECT_EQ(check.message.icon, MsgIcon::Exclamation) << c.name;
    }
    // A scorer given such data anyway scores 0 instead of dividing by an ASP of 0.
    const ElefanData empty = cases[0].data;
    const ElefanRestructured none = RestructureData(empty);
    EXPECT_EQ(ElefanScorer(empty, none).ComputeRn({30, 0.5f, 0, 0, 1, 10}), 0.0f);
    EXPECT_EQ(ElefanMonthMessage(2),
              QStringLiteral("The sampling month of sample 2 is not between 1 and 12. Please check the data."));
    const ElefanData good = oneSample({2, 6, 10, 6, 2}, 4);
    EXPECT_TRUE(CheckElefanData(good, RestructureData(good)).ok);
}

TEST(ElefanData, DefaultsAndStartingLengths)
{
    const ElefanDefaults d = ReadDefaultsELEFAN(60, 2, UnitNamed("cm"));
    EXPECT_DOUBLE_EQ(d.surfaceLooFrom, 30);
    EXPECT_DOUBLE_EQ(d.surfaceLooTo, 91);
    EXPECT_NEAR(d.scanLoo, 63, 1e-9);
    EXPECT_DOUBLE_EQ(d.stepLoo, 0.1);
    EXPECT_DOUBLE_EQ(d.surfaceKFrom, 0.01);
    EXPECT_DOUBLE_EQ(d.surfaceKTo, 10);
    EXPECT_DOUBLE_EQ(d.seedK, 1);
    // The same fish in metres, in classes of 1 to 50 mm, and in centimetres
    // in classes finer than the editors' 0.25 cm: the ranges, the step and
    // the seed of Loo of the file in millimetres, scaled (not a step of 0.01
    // m for fish of 0.17 m, nor a range from 0 for fish of 0.06 m, nor a
    // step of 0.0001 cm), the seed shown with three and one decimals more
    // and the same last digit: 1.05 Lmax is a half in the last decimal
    // shown (272.475 for 259.5 mm), rounded up as millimetres show it,
    // where 1.05 times the 32-bit Lmax in metres (0.25949999) lies below.
    const struct {
        float lmaxMm, classMm;
        double fromMm, toMm, seedMm;
    } scaled[] = {{60, 2, 30, 91, 63},
                  {51.5f, 1, 25, 78, 54.08},
                  {172.5f, 25, 86, 259, 181.13},
                  {525, 50, 262, 788, 551.25},
                  {259.5f, 1, 129, 390, 272.48}};
    for (const auto& c : scaled) {
        SCOPED_TRACE(c.lmaxMm);
        const ElefanDefaults mm = ReadDefaultsELEFAN(c.lmaxMm, c.classMm, UnitNamed("mm"));
        const ElefanDefaults m = ReadDefaultsELEFAN(c.lmaxMm / 1000, c.classMm / 1000, UnitNamed("m"));
        EXPECT_DOUBLE_EQ(mm.surfaceLooFrom, c.fromMm);
        EXPECT_DOUBLE_EQ(mm.surfaceLooTo, c.toMm);
        EXPECT_EQ(FormatDecimals(mm.scanLoo, 2).toStdString(), FormatDecimals(c.seedMm, 2).toStdString());
        EXPECT_NEAR(m.surfaceLooFrom, c.fromMm / 1000, 1e-12);
        EXPECT_NEAR(m.surfaceLooTo, c.toMm / 1000, 1e-12);
        EXPECT_NEAR(m.stepLoo, 0.0001, 1e-15);
        EXPECT_EQ(FormatDecimals(m.scanLoo, 5).toStdString(), FormatDecimals(c.seedMm / 1000, 5).toStdString());
        if (c.classMm < 2.5) {
            const ElefanDefaults cm = ReadDefaultsELEFAN(c.lmaxMm / 10, c.classMm / 10, UnitNamed("cm"));
            EXPECT_NEAR(cm.surfaceLooFrom, c.fromMm / 10, 1e-12);
            EXPECT_NEAR(cm.surfaceLooTo, c.toMm / 10, 1e-12);
            EXPECT_NEAR(cm.stepLoo, 0.01, 1e-15);
            EXPECT_EQ(FormatDecimals(cm.scanLoo, 3).toStdString(), FormatDecimals(c.seedMm / 10, 3).toStdString());
        }
    }

    // Non-empty classes at 12 and 30 (interval 2): 11, 12, ..., 31.
    std::vector<double> row(12, 0.0);
    row[1] = 4;
    row[10] = 2;
    const ElefanData data = BuildElefanData(10, 2, {{1, 1}, {1, 2}}, {row, std::vector<double>(12, 0.0)});
    const std::vector<float> lengths = StartingLengths(data, 1);
    ASSERT_EQ(lengths.size(), 21u);
    for (std::size_t i = 0; i < lengths.size(); ++i)
        EXPECT_FLOAT_EQ(lengths[i], 11.0f + static_cast<float>(i));
    EXPECT_TRUE(StartingLengths(data, 2).empty());
    EXPECT_TRUE(StartingLengths(data, 0).empty());
    EXPECT_TRUE(StartingLengths(data, 3).empty());
}

TEST(ElefanData, StartingLengthsOfLargeLengthsEnd)
{
    // Lengths are single precision: at 1e7 they are 1 apart, at 3e7 2 apart.
    // A file whose half classes are finer is refused, and its starting
    // lengths (a list the window fills) still end; one whose half classes are
    // at least that spacing is scored, with every length distinct.
    struct Case {
        float sml, ci;
        bool accepted;
    };
    const Case cases[] = {
        {1.0e7f, 0.5f, false}, {1.0e7f, 1.0f, false}, {1.0e7f, 2.0f, true},
        {3.0e7f, 2.0f, false}, {3.0e7f, 4.0f, true},  {1.0e4f, 0.01f, true},
    };
    for (const Case& c : cases) {
        // Non-empty classes 2..7 of 8.
        const ElefanData d = BuildElefanData(c.sml, c.ci, {{1, 1}}, {{0, 3, 8, 3, 1, 6, 2, 0}});
        const ElefanRestructured r = RestructureData(d);
        const ElefanCheck check = CheckElefanData(d, r);
        EXPECT_EQ(check.ok, c.accepted) << c.sml << " by " << c.ci;
        if (!check.ok) {
            EXPECT_EQ(check.message.text, ElefanLengthStepMessage());
        }
        // At most twice the half classes between the ends, plus three.
        const std::vector<float> lengths = StartingLengths(d, 1);
        const double halves = (static_cast<double>(d.lastML(1)) - d.firstML(1)) / (c.ci / 2.0) + 2.0;
        EXPECT_LE(static_cast<double>(lengths.size()), 2.0 * halves + 3.0) << c.sml << " by " << c.ci;
        if (c.accepted) {
            ASSERT_EQ(lengths.size(), 13u) << c.sml << " by " << c.ci;
            for (std::size_t i = 1; i < lengths.size(); ++i)
                EXPECT_GT(lengths[i], lengths[i - 1]);
        }
        // The scorer's own search over those lengths ends too.
        ElefanScorer scorer(d, r);
        const ElefanStart best = scorer.BestStartInSampleRange({c.sml * 1.1f, 1, 0, 0, 0, 0}, 1);
        EXPECT_TRUE(best.found) << c.sml << " by " << c.ci;
    }
    // A step that does not move the length at all ends after the counted steps.
    EXPECT_LE(HalfClassLengths(1.0e7f, 1.0e7f + 8.0f, 0.25f).size(), 67u);
    EXPECT_TRUE(HalfClassLengths(5, 4, 0.5f).empty());
    EXPECT_TRUE(HalfClassLengths(5, 9, 0).empty());
}
