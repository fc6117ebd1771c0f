// The computations of the sample tools on small files built in code: the
// worked examples, the edge cases of merging and the faults that must not
// come back (lost samples, one-decimal midlengths, remainders dropped).
#include "ToolFixtures.h"

#include "datafiles/SharedData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

namespace {
std::vector<int> Days(const LFQData& d)
{
    std::vector<int> out;
    for (const SampleSubheader& s : d.samples)
        out.push_back(s.Sampling_Day);
    return out;
}
} // namespace

// ---------------------------------------------------------------- merging

TEST(MergeEngine, CompatibilityNeedsEqualIntervalsAndWholeClassOffsets)
{
    struct Case {
        double sa, wa, sb, wb;
        bool ok;
    } cases[] = {
        {10, 1, 10, 1, true},  {10, 1, 13, 1, true},  {10, 0.5, 10.5, 0.5, true}, // half a unit, one class
        {10, 2, 11, 2, false}, // a unit but half a class: two classes would share a row
        {10, 2, 14, 2, true},  {10, 1, 10, 2, false}, {10.25, 0.5, 9.75, 0.5, true}, {10, 1, 10.5, 1, false},
    };
    for (const Case& c : cases) {
        LFQHeader a, b;
        a.SmallestML = c.sa;
        a.ClassInterval = c.wa;
        b.SmallestML = c.sb;
        b.ClassInterval = c.wb;
        EXPECT_EQ(CheckMergeCompatible(a, b), c.ok) << c.sa << "/" << c.wa << " with " << c.sb << "/" << c.wb;
    }
}

TEST(MergeEngine, SamplesOfBothFilesOnOneRunOfClassesInDateOrder)
{
    // Second file starts 3 classes above the first; the ranges lie apart.
    const LFQData a = MakeData(10, 1, {{20, 3, 1999, {1, 2}}, {5, 1, 1999, {3, 0}}}, QStringLiteral("A"));
    const LFQData b = MakeData(13, 1, {{10, 2, 1999, {4, -1, 7}}, {20, 3, 1999, {0, 0, 0}}}, QStringLiteral("B"));
    for (bool exchanged : {false, true}) {
        // Either order: the file of the smaller smallest midlength comes first.
        const LFQData m = exchanged ? MergeLFQFiles(b, a) : MergeLFQFiles(a, b);
        EXPECT_EQ(m.header.SmallestML, 10);
        EXPECT_EQ(m.header.Remarks, "Merged file; A; B");
        ASSERT_EQ(m.numSamples(), 4); // the empty sample of the second file stays
        ASSERT_EQ(m.numClasses(), 6);
        // 5/1 (A2), 10/2 (B1), 20/3 (A1), 20/3 (B2): equal dates keep first-file-first order.
        EXPECT_THAT(Days(m), ElementsAre(5, 10, 20, 20));
        EXPECT_EQ(m.samples[2].Area, "Area 1");
        EXPECT_EQ(m.samples[3].Area, "Area 2");
        EXPECT_THAT(Column(m, 1), ElementsAre(3, 0, 0, 0, 0, 0));
        EXPECT_THAT(Column(m, 2), ElementsAre(0, 0, 0, 4, 0, 7)); // negative becomes 0
        EXPECT_THAT(Column(m, 3), ElementsAre(1, 2, 0, 0, 0, 0));
        EXPECT_THAT(Column(m, 4), ElementsAre(0, 0, 0, 0, 0, 0));
    }
}

TEST(MergeEngine, SelfMergeDoublesEverySampleAndDropsEmptyTopClasses)
{
    const LFQData a = MakeData(10, 1, {{1, 1, 2000, {1, 2, 0}}}, QStringLiteral("R"));
    const LFQData m = MergeLFQFiles(a, a);
    ASSERT_EQ(m.numSamples(), 2);
    EXPECT_EQ(m.numClasses(), 2);
    EXPECT_EQ(m.header.Remarks, "Merged file; R; R");
    EXPECT_EQ(Column(m, 1), Column(m, 2));
}

TEST(MergeEngine, TheRecordCountForetoldIsTheSizeOfTheMergedFile)
{
    // Against the merge itself: files apart, overlapping, either first, with
    // empty top classes and an empty file.
    const LFQData low = MakeData(10, 1, {{1, 1, 2000, {1, 2, 0}}, {2, 1, 2000, {0, 0, 0}}});
    const LFQData high = MakeData(15, 1, {{3, 1, 2000, {0, 4, 0, 0}}});
    const LFQData inside = MakeData(11, 1, {{4, 1, 2000, {5}}});
    const LFQData empty = MakeData(30, 1, {{5, 1, 2000, {0, 0}}});
    const std::pair<const LFQData*, const LFQData*> pairs[] = {
        {&low, &high}, {&high, &low}, {&low, &inside}, {&inside, &high}, {&low, &empty}, {&empty, &high}, {&low, &low},
    };
    for (const auto& [a, b] : pairs) {
        const LFQData m = MergeLFQFiles(*a, *b);
        EXPECT_EQ(MergedRecordCount(*a, *b), static_cast<double>(m.numSamples()) * m.numClasses())
            << a->header.SmallestML << " with " << b->header.SmallestML;
    }
    // Smallest midlengths far apart: beyond any int, counted without building it.
    const LFQData far = MakeData(1e12, 1, {{6, 1, 2000, {1}}});
    EXPECT_DOUBLE_EQ(MergedRecordCount(low, far), 3 * (1e12 - 10 + 1));
}

// ------------------------------------------------------------- correction

TEST(CorrectEngine, OgiveWorkedExample)
{
    // L50 10, L75 12, default right limb far away: x2 at 10, 30 -> 40 at 12, x4 at 8.
    const LFQData d = MakeData(8, 2, {{1, 1, 2000, {5, 3, 30}}, {2, 1, 2000, {0, 1, 0}}});
    const LFQData c = CorrectByProbabilities(d, OgiveProbabilities(d, 10, 12, 9998, 9999));
    EXPECT_THAT(Column(c, 1), Pointwise(DoubleNear(1e-9), std::vector<double>{20, 6, 40}));
    EXPECT_THAT(Column(c, 2), Pointwise(DoubleNear(1e-9), std::vector<double>{0, 2, 0}));
    EXPECT_EQ(c.header.Remarks, "src; File corrected for probabilities");
    EXPECT_EQ(c.samples, d.samples);
}

TEST(CorrectEngine, ProbabilitiesMatchedByLengthAndZeroKeepsFrequency)
{
    const LFQData d = MakeData(10, 1, {{1, 1, 2000, {3, 3, 3}}});
    // Stored out of order, with an extra length; class 12 has probability 0.
    const std::vector<std::pair<double, double>> records{{12, 0}, {9, 0.1}, {10, 0.5}, {11, 0.75}};
    const auto p = MatchProbabilities(d, records);
    ASSERT_TRUE(p);
    const LFQData c = CorrectByProbabilities(d, *p);
    EXPECT_THAT(Column(c, 1), Pointwise(DoubleNear(1e-9), std::vector<double>{6, 4, 3}));

    double missing = 0;
    EXPECT_FALSE(MatchProbabilities(d, {{10, 0.5}, {12, 1}}, &missing));
    EXPECT_EQ(missing, 11);
}

// Each class takes the first record in stored order whose length is within
// the tolerance of its midlength: the plain scan of every record, against
// which the matching is checked on files stored in any order, with repeated
// lengths, lengths just inside and just outside the tolerance, Not-a-Number
// lengths and classes that find no record.
TEST(CorrectEngine, MatchingAgreesWithScanningEveryRecord)
{
    const auto scan = [](const LFQData& d, const std::vector<std::pair<double, double>>& records,
                         double& missing) -> std::optional<std::vector<double>> {
        std::vector<double> out;
        const double tolerance = std::abs(d.header.ClassInterval) * 1e-4 + 1e-9;
        for (int c = 1; c <= d.numClasses(); ++c) {
            const double m = d.header.SmallestML + (c - 1) * d.header.ClassInterval;
            bool found = false;
            for (const auto& [length, probability] : records)
                if (std::abs(length - m) <= tolerance) {
                    out.push_back(probability), found = true;
                    break;
                }
            if (!found) {
                missing = m;
                return std::nullopt;
            }
        }
        return out;
    };
    const double nan = std::nan("");
    struct Case {
        const char* name;
        double smallestML, interval;
        int classes;
        std::vector<std::pair<double, double>> records;
    };
    const std::vector<Case> cases{
        {"ascending, one per class", 10, 1, 3, {{10, 0.1}, {11, 0.2}, {12, 0.3}}},
        {"descending", 10, 1, 3, {{12, 0.3}, {11, 0.2}, {10, 0.1}}},
        {"repeated lengths: the first stored wins", 10, 1, 2, {{11, 0.9}, {10, 0.4}, {11, 0.2}, {10, 0.5}}},
        {"within the tolerance on both sides", 10, 1, 2, {{10 + 0.9e-4, 0.3}, {11 - 0.9e-4, 0.6}}},
        {"just outside the tolerance", 10, 1, 2, {{10, 0.3}, {11 + 1.2e-4, 0.6}}},
        {"two records inside one tolerance", 10, 1, 1, {{10 + 0.5e-4, 0.7}, {10 - 0.5e-4, 0.8}}},
        {"Not-a-Number lengths are skipped", 10, 1, 2, {{nan, 1}, {11, 0.6}, {nan, 1}, {10, 0.2}}},
        {"a class in the middle has none", 10, 1, 3, {{10, 0.1}, {12, 0.3}}},
        {"no records", 10, 1, 2, {}},
        {"fine probability classes", 5.5, 0.5, 6, {{4, 0}, {4.25, 0}, {4.5, 0}, {4.75, 0}, {5, 0.01}, {5.25, 0.02},
                                                   {5.5, 0.05}, {5.75, 0.1}, {6, 0.2}, {6.25, 0.3}, {6.5, 0.45},
                                                   {6.75, 0.6}, {7, 0.7}, {7.25, 0.8}, {7.5, 0.9}, {7.75, 1}, {8, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LFQData d = MakeData(k.smallestML, k.interval, {});
        d.freq.resize(1, 1, 1, k.classes, 1.0);
        double missingScan = -1, missingMatch = -1;
        const auto expected = scan(d, k.records, missingScan);
        const auto got = MatchProbabilities(d, k.records, &missingMatch);
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (expected)
            EXPECT_EQ(*got, *expected);
        else
            EXPECT_EQ(missingMatch, missingScan);
    }
    // A larger file in shuffled order, every class found among many records.
    LFQData d = MakeData(1, 0.1, {});
    d.freq.resize(1, 1, 1, 400, 1.0);
    std::vector<std::pair<double, double>> records;
    for (int i = 0; i < 5000; ++i) {
        const int j = (i * 2749) % 5000; // 2749 is prime to 5000: every record once
        records.emplace_back(1 + 0.01 * j, j / 5000.0);
    }
    double missing = -1, missingScan = -1;
    const auto expected = scan(d, records, missingScan);
    ASSERT_TRUE(expected);
    EXPECT_EQ(MatchProbabilities(d, records, &missing), expected);
}

// ------------------------------------------------------------- adjustment

TEST(AdjustEngine, WorkedExamplesAndExactMidlengths)
{
    struct Case {
        double s, wo, wn;
        std::vector<double> in;
        double newS;
        std::vector<double> out;
        const char* remark;
    } cases[] = {
        {11, 2, 1, {10}, 10.5, {5, 5}, "; class size adjusted from 2 to 1."},
        {10.5, 1, 2, {3, 4}, 11, {7}, "; class size adjusted from 1 to 2."},
        // Two-decimal midlengths: 10.25 spans 10.0-10.5, not 10.05-10.55.
        {10.25, 0.5, 1, {2, 4, 6}, 10.5, {6, 6}, "; class size adjusted from 0.5 to 1."},
        // A straddling class shares its whole frequency, also below 0.01.
        {10.5, 1, 1.5, {0.01, 0.005, 3}, 10.75, {0.0125, 3.0025}, "; class size adjusted from 1 to 1.5."},
        {10, 1, 0.4, {1}, 9.7, {0.4, 0.4, 0.2}, "; class size adjusted from 1 to 0.4."},
    };
    for (const Case& c : cases) {
        const LFQData src = MakeData(c.s, c.wo, {{1, 1, 2000, c.in}, {2, 1, 2000, {}}});
        const LFQData out = AdjustClassInterval(src, c.wn);
        SCOPED_TRACE(c.remark);
        EXPECT_DOUBLE_EQ(out.header.SmallestML, c.newS);
        EXPECT_DOUBLE_EQ(out.header.ClassInterval, c.wn);
        EXPECT_THAT(Column(out, 1), Pointwise(DoubleNear(1e-9), c.out));
        EXPECT_EQ(out.numSamples(), 2); // the empty sample stays
        EXPECT_EQ(out.header.Remarks, QStringLiteral("src") + c.remark);
        EXPECT_EQ(AdjustedRecordCount(src, c.wn), static_cast<double>(out.numSamples()) * out.numClasses());
    }
}

// -------------------------------------------------------------- smoothing

TEST(SmoothEngine, RunningMeansRoundedHalfToEven)
{
    struct Case {
        int n;
        std::vector<double> in;
        double newS;
        std::vector<double> out;
    } cases[] = {
        {3, {3, 6, 9, 4, 1}, 11.5, {6, 6, 5}},
        {5, {3, 6, 9, 4, 1}, 12.5, {5}},
        {3, {2, 3, 2.5, 3.25, 0}, 11.5, {2, 3}},       // 2.5 -> 2, 2.92 -> 3, trailing 0 class cut first
        {3, {100000, 100000, 100000}, 11.5, {100000}}, // far beyond 16 bits
    };
    for (const Case& c : cases) {
        const LFQData src = MakeData(10.5, 1, {{1, 1, 2000, c.in}});
        const ToolOutcome r = SmoothLFQ(src, c.n);
        ASSERT_TRUE(r.data) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(r.data->header.SmallestML, c.newS);
        EXPECT_EQ(Column(*r.data, 1), c.out);
        EXPECT_EQ(r.data->header.Remarks, QStringLiteral("src; File smoothed by %1 classes").arg(c.n));
    }
}

TEST(SmoothEngine, TooFewClassesIsRefusedAndEmptyTrailingSamplesGo)
{
    const LFQData few = MakeData(10, 1, {{1, 1, 2000, {1, 2, 3, 4, 0, 0}}});
    const ToolOutcome r = SmoothLFQ(few, 5);
    EXPECT_FALSE(r.data);
    EXPECT_FALSE(r.message.isEmpty());
    const LFQData trailing = MakeData(10, 1, {{1, 1, 2000, {1, 2, 3}}, {2, 1, 2000, {0, 0, 0}}});
    const ToolOutcome t = SmoothLFQ(trailing, 3);
    ASSERT_TRUE(t.data);
    EXPECT_EQ(t.data->numSamples(), 1);
    EXPECT_EQ(t.data->samples.size(), 1u);
}

// ---------------------------------------------------------------- pooling

TEST(PoolEngine, MeanDates)
{
    struct Case {
        std::vector<QDate> in;
        QDate out;
    } cases[] = {
        {{QDate(1999, 1, 10), QDate(1999, 3, 20)}, QDate(1999, 2, 15)},
        {{QDate(1999, 1, 10), QDate(1999, 2, 25)}, QDate(1999, 1, 17)},
        {{QDate(1999, 1, 31), QDate(1999, 3, 31)}, QDate(1999, 2, 28)}, // day 31 of February
        {{QDate(2000, 1, 30), QDate(2000, 3, 30)}, QDate(2000, 2, 29)},
        // Across a year's end day, month and year averaged apart give a date
        // outside the dates (15/06/2020, 20/08/2020): the mean of the days.
        {{QDate(2020, 12, 15), QDate(2021, 1, 15)}, QDate(2020, 12, 30)},
        {{QDate(2021, 1, 30), QDate(2020, 11, 20), QDate(2020, 12, 10)}, QDate(2020, 12, 20)},
    };
    for (const Case& c : cases) {
        const QDate mean = MeanSampleDate(c.in);
        EXPECT_EQ(mean, c.out) << c.in.front().toString(Qt::ISODate).toStdString();
        EXPECT_GE(mean, *std::min_element(c.in.begin(), c.in.end()));
        EXPECT_LE(mean, *std::max_element(c.in.begin(), c.in.end()));
    }
    EXPECT_FALSE(MeanSampleDate({}).isValid());
}

TEST(PoolEngine, APoolKeepsTheHeaderFieldsItsSamplesShareAndASampleLeftAloneKeepsAll)
{
    LFQData src = MakeData(10, 1, {{1, 1, 1999, {1, 2}}, {1, 3, 1999, {3, 4}}, {1, 2, 1999, {5, 6}}});
    FillEveryHeaderField(src);
    QString notCarried;
    const LFQData out = PoolSamples(src, {{{1, 2}, QDate(1999, 2, 15)}}, &notCarried);
    ASSERT_EQ(out.numSamples(), 2);
    // Date order: sample 3 (1 February), whole; then the pool (15 February).
    SampleSubheader alone = src.samples[2];
    alone.SampleNo = out.samples[0].SampleNo;
    EXPECT_EQ(out.samples[0], alone);
    // The pool: what samples 1 and 2 share (the longitude both lack
    // included), without the latitude only sample 2 holds, the depth and
    // vessel they differ in, and any sample weight.
    SampleSubheader pool = src.samples[0];
    pool.SampleNo = out.samples[1].SampleNo;
    pool.Sampling_Day = 15;
    pool.Sampling_Month = 2;
    for (int field : {7, 9, 14, 18})
        ClearHeaderField(pool, field);
    EXPECT_EQ(out.samples[1], pool);
    EXPECT_EQ(notCarried, "The pooled samples' latitude, depth and vessel are not carried into the new file: the "
                          "samples pooled differ in them. The pooled samples' sample weights are not carried into "
                          "the new file: a pool weighs what its samples weigh together.");
    // Samples that differ in nothing but their weights, which none holds: nothing to say.
    LFQData alike = src;
    for (SampleSubheader& h : alike.samples)
        for (int field : {7, 9, 14, 18})
            ClearHeaderField(h, field);
    PoolSamples(alike, {{{1, 2, 3}, QDate(1999, 2, 1)}}, &notCarried);
    EXPECT_EQ(notCarried, "");
}

TEST(PoolEngine, PoolsAndUnpooledSamplesInDateOrderCutToHundredths)
{
    const LFQData src =
        MakeData(10.25, 0.5,
                 {{1, 1, 1999, {1.005, 2.675}}, {1, 3, 1999, {1.001, 0}}, {1, 2, 1999, {5, 5}}, {1, 4, 1999, {0, 0}}},
                 QStringLiteral("R"));
    const LFQData out = PoolSamples(src, {{{1, 2}, QDate(1999, 2, 15)}});
    ASSERT_EQ(out.numSamples(), 3); // the empty sample reaches the file
    EXPECT_THAT(Days(out), ElementsAre(1, 15, 1));
    EXPECT_EQ(out.samples[1].Sampling_Month, 2);
    EXPECT_THAT(Column(out, 1), Pointwise(DoubleNear(1e-6), std::vector<double>{5, 5}));
    EXPECT_THAT(Column(out, 2), Pointwise(DoubleNear(1e-6), std::vector<double>{2, 2.67}));
    EXPECT_THAT(Column(out, 3), ElementsAre(0, 0));
    EXPECT_EQ(out.header.SmallestML, 10.25);
    EXPECT_EQ(out.header.Remarks, "R Some samples were pooled.");
}

// ------------------------------------------------------------- conversion

TEST(ConvertEngine, WorkedExamplesAndDroppedFish)
{
    struct Case {
        ConversionModel model;
        double d, e, f;
        double newS;
        std::vector<double> out;
        double dropped;
    } cases[] = {
        {ConversionModel::Power, 1, 2, 1, 21, {1, 0, 3, 0, 5}, 0},
        {ConversionModel::Power, 1, 0.4, 1, 5, {1 + 3, 5}, 0},
        {ConversionModel::Power, 0, 2, 1, 20, {1, 0, 3, 0, 5}, 0},  // L(new) = e L(old)
        {ConversionModel::Power, 30, -1, 1, 20, {1}, 8},            // decreasing: classes 11, 12 fall below
        {ConversionModel::Weight, 2, 1, 0, 20, {1, 0, 3, 0, 5}, 0}, // d W^e
    };
    for (const Case& c : cases) {
        const LFQData src = MakeData(10, 1, {{1, 1, 2000, {1, 3, 5}}, {2, 2, 2000, {0, 0, 0}}});
        double dropped = -1;
        const ToolOutcome r = ConvertLengths(src, c.model, c.d, c.e, c.f, &dropped);
        ASSERT_TRUE(r.data) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(r.data->header.SmallestML, c.newS);
        EXPECT_EQ(Column(*r.data, 1), c.out) << c.d << " " << c.e;
        EXPECT_EQ(r.data->numSamples(), 1); // the trailing empty sample goes
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(r.data->header.Remarks, "src; lengths adjusted");
    }
}

TEST(ConvertEngine, SampleHeadersStayAndAAndBOnlyWhenNoLengthChanges)
{
    LFQData src = MakeData(12.05, 1, {{1, 1, 2000, {1, 3}}, {2, 2, 2000, {2, 0}}});
    FillEveryHeaderField(src);
    struct Case {
        const char* name;
        double d, e, f;
        bool keepsAB;
    } cases[] = {
        {"the conversion that changes nothing", 0, 1, 1, true},
        {"a shift", 0.5, 1, 1, false},
        {"a slope", 0, 2, 1, false},
        {"a power", 0, 1, 1.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolOutcome r = ConvertLengths(src, ConversionModel::Power, c.d, c.e, c.f);
        ASSERT_TRUE(r.data) << r.message.toStdString();
        std::vector<SampleSubheader> expected = src.samples;
        if (!c.keepsAB)
            for (SampleSubheader& h : expected) {
                ClearHeaderField(h, 11);
                ClearHeaderField(h, 12);
            }
        EXPECT_EQ(r.data->samples, expected);
        EXPECT_EQ(r.notCarried, c.keepsAB ? QString()
                                          : QStringLiteral("The samples' a and b are not carried into "
                                                           "the new file."));
    }
    // The smallest midlength as the source holds it, and as d, e and f make it.
    EXPECT_EQ(ConvertLengths(src, ConversionModel::Power, 0, 1, 1).data->header.SmallestML, 12.05);
    EXPECT_EQ(ConvertLengths(MakeData(12, 1, {{1, 1, 2000, {1}}}), ConversionModel::Power, 0.05, 1, 1)
                  .data->header.SmallestML,
              12.05);
    // Without a or b in the source nothing is lost.
    LFQData bare = src;
    for (SampleSubheader& h : bare.samples) {
        ClearHeaderField(h, 11);
        ClearHeaderField(h, 12);
    }
    EXPECT_EQ(ConvertLengths(bare, ConversionModel::Power, 0, 2, 1).notCarried, QString());
}

TEST(ConvertEngine, ExactOldMidlengthsAndNonFiniteLengths)
{
    // S = 10.25: the first class converts from 10.25, not 10.3.
    const LFQData src = MakeData(10.25, 0.5, {{1, 1, 2000, {1, 1}}});
    const ToolOutcome r = ConvertLengths(src, ConversionModel::Power, 0, 1, 1);
    ASSERT_TRUE(r.data);
    EXPECT_EQ(Column(*r.data, 1), (std::vector<double>{1, 1}));
    const LFQData negative = MakeData(-1, 1, {{1, 1, 2000, {1, 1}}});
    EXPECT_FALSE(ConvertLengths(negative, ConversionModel::Power, 0, 1, 0.5).data);
}

// Converted lengths that fall exactly on a limit between new classes, in
// decimal: M_k - w/2 < T <= M_k + w/2 puts a length on the upper limit of
// class k into class k. Each old class c holds c fish; where each goes is
// worked out here in whole numbers (lengths in tenths, parameters in
// hundredths), so no rounding stands between the parameters and the class.
TEST(ConvertEngine, ALengthOnAClassLimitGoesIntoTheClassBelowTheLimit)
{
    struct Case {
        long long S10, w10; // smallest midlength and interval, in tenths
        int f;
        long long d100, e100; // in hundredths
    } cases[] = {{105, 10, 1, -200, 35}, {105, 10, 1, 0, 70},  {205, 5, 1, 200, 330}, {1005, 10, 1, 100, 290},
                 {55, 20, 1, -125, 310}, {105, 20, 2, -50, 95}, {55, 10, 2, 0, 205},  {205, 20, 2, 175, 55}};
    const int classes = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "S " << c.S10 / 10.0 << ", w " << c.w10 / 10.0 << ", d " << c.d100 / 100.0
                                        << ", e " << c.e100 / 100.0 << ", f " << c.f);
        // T x 100 x 10^f, exactly.
        const auto scaled = [&](long long x10) {
            long long power = 1, tens = 1;
            for (int i = 0; i < c.f; ++i) {
                power *= x10;
                tens *= 10;
            }
            return c.d100 * tens + c.e100 * power;
        };
        const long long wScaled = c.w10 * (c.f == 1 ? 100 : 1000), first = scaled(c.S10);
        std::vector<double> expected;
        int onLimits = 0;
        for (int old = 1; old <= classes; ++old) {
            // k = ceil((T - S') / w + 1/2)
            const long long num = 2 * (scaled(c.S10 + (old - 1) * c.w10) - first) + wScaled, den = 2 * wScaled;
            const long long k = num / den + (num % den > 0 ? 1 : 0);
            onLimits += num % den == 0;
            ASSERT_GE(k, 1);
            if (static_cast<long long>(expected.size()) < k)
                expected.resize(static_cast<std::size_t>(k), 0.0);
            expected[static_cast<std::size_t>(k - 1)] += old;
        }
        ASSERT_GT(onLimits, 0) << "no converted length on a limit";
        std::vector<double> counts(classes);
        for (int old = 1; old <= classes; ++old)
            counts[static_cast<std::size_t>(old - 1)] = old;
        const LFQData src = MakeData(c.S10 / 10.0, c.w10 / 10.0, {{1, 1, 2000, counts}});
        const ToolOutcome r = ConvertLengths(src, ConversionModel::Power, c.d100 / 100.0, c.e100 / 100.0, c.f);
        ASSERT_TRUE(r.data) << r.message.toStdString();
        EXPECT_EQ(Column(*r.data, 1), expected);
    }
}

// ---------------------------------------------------------------- raising

TEST(RaiseEngine, FiveMethods)
{
    LFQData src = MakeData(10, 1, {{1, 1, 2000, {2, 3, 5}}, {2, 1, 2000, {1, 1, 0}}}, QStringLiteral("R"));
    src.samples[0].TWt_Catch = 100;
    src.samples[0].Effort = 4;
    src.samples[0].Wt_Sample = 50;
    struct Case {
        RaiseMethod method;
        double constant;
        std::vector<double> out;
    } cases[] = {
        {RaiseMethod::CatchPerEffort, 0, {50, 75, 125}}, {RaiseMethod::CatchPerSampleWeight, 0, {4, 6, 10}},
        {RaiseMethod::Constant, 0, {0, 0, 0}},           {RaiseMethod::Constant, 1.5, {3, 4.5, 7.5}},
        {RaiseMethod::Proportion, 0, {0.2, 0.3, 0.5}},   {RaiseMethod::SquareRoot, 0, {0.632456, 0.948683, 1.581139}},
    };
    for (const Case& c : cases) {
        const ToolOutcome r = RaiseSamples(src, {true, false}, c.method, c.constant);
        ASSERT_TRUE(r.data) << r.message.toStdString();
        EXPECT_THAT(Column(*r.data, 1), Pointwise(DoubleNear(1e-6), c.out));
        EXPECT_THAT(Column(*r.data, 2), ElementsAre(1, 1, 0)); // not selected: unchanged
        EXPECT_EQ(r.data->samples, src.samples);
        EXPECT_EQ(r.data->header.Remarks, "R; Frequencies adjusted");
    }
}

TEST(RaiseEngine, SelectedSamplesWithoutTheirValuesAreRefused)
{
    // Sample 1 holds its catch, effort and weight; sample 2 none of them.
    LFQData src = MakeData(10, 1, {{1, 1, 2000, {2, 3}}, {2, 1, 2000, {0, 0}}});
    src.samples[0].TWt_Catch = 100;
    src.samples[0].Effort = 4;
    src.samples[0].Wt_Sample = 5;
    EXPECT_TRUE(RaiseSamples(src, {true, false}, RaiseMethod::Constant, 2).data);
    EXPECT_TRUE(RaiseSamples(src, {true, false}, RaiseMethod::CatchPerEffort, 0).data);
    struct Case {
        RaiseMethod method;
        std::vector<bool> selected;
        const char* fragment;
    } cases[] = {
        {RaiseMethod::CatchPerEffort, {true, true}, "fishing effort of sample 2 is set to 0"},
        {RaiseMethod::CatchPerSampleWeight, {true, true}, "weight of sample 2 is set to 0"},
        {RaiseMethod::Proportion, {false, true}, "sample 2"},
        {RaiseMethod::SquareRoot, {true, true}, "sample 2"},
    };
    for (const Case& c : cases) {
        const ToolOutcome r = RaiseSamples(src, c.selected, c.method, 0);
        EXPECT_FALSE(r.data);
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.fragment))) << r.message.toStdString();
    }
    // Zero header values of a sample that is not selected do not matter.
    EXPECT_TRUE(RaiseSamples(src, {false, false}, RaiseMethod::CatchPerEffort, 0).data);
}

// --------------------------------------------------------- sample weights

TEST(SampleWeightEngine, WorkedExample)
{
    const LFQData d = MakeData(10.5, 1, {{1, 1, 2000, {2, 2}}, {2, 1, 2000, {0, 0}}});
    QString message;
    const auto w = ComputeSampleWeights(d, 0.01f, 3.0f, &message);
    ASSERT_TRUE(w) << message.toStdString();
    EXPECT_NEAR(w->classWeight[0], 11.6025, 1e-4);
    EXPECT_NEAR(w->classWeight[1], 15.2375, 1e-4);
    EXPECT_FLOAT_EQ(w->sumF[0], 4);
    EXPECT_NEAR(w->sampleWeight[0], 53.68, 1e-3);
    EXPECT_FLOAT_EQ(w->sumF[1], 0);
    EXPECT_FLOAT_EQ(w->sampleWeight[1], 0);
}

TEST(SampleWeightEngine, RefusedCoefficients)
{
    const LFQData positive = MakeData(10.5, 1, {{1, 1, 2000, {1}}});
    const LFQData belowZero = MakeData(0, 1, {{1, 1, 2000, {1}}}); // lower limit -0.5
    QString message;
    EXPECT_FALSE(ComputeSampleWeights(positive, 0.01f, -1.0f, &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(ComputeSampleWeights(belowZero, 0.01f, 2.5f, &message));
    EXPECT_TRUE(ComputeSampleWeights(belowZero, 0.01f, 3.0f, &message)); // b + 1 whole
}
