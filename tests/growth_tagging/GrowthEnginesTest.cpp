// The growth engines on small records built here: day numbers and growth
// rates, the Gulland and Holt estimate with its seasonal split, Munro's
// search, Fabens' sums and iteration, the length-at-age checks, weighting and
// fit, and Appeldoorn's seasonal fit.
#include "analyses/growth_tagging/Appeldoorn.h"
#include "analyses/growth_tagging/GrowthPlots.h"
#include "analyses/growth_tagging/GullandHolt.h"
#include "graphics/PictureArea.h"
#include "analyses/growth_tagging/LengthAtAgeFit.h"
#include "analyses/growth_tagging/MunroFabens.h"

#include "DrawnTickLabels.h"
#include "FishWithoutClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace {
// A record tagged at day d1 of month m1 (year 2000) with length L1 and
// recaptured after `days` days with length L2.
GinRecord Rec(float L1, float L2, float days, float day1 = 1, float month1 = 1, bool included = true)
{
    GinRecord r;
    r.day1 = day1, r.month1 = month1, r.year1 = 2000, r.length1 = L1;
    const double t2 = DayNumber(day1, month1, 2000) + days;
    r.year2 = static_cast<float>(std::floor(t2 / 365.0));
    r.month2 = 0;
    r.day2 = static_cast<float>(t2 - 365.0 * r.year2);
    r.length2 = L2;
    r.included = included;
    return r;
}

// Length after dt years on the curve through L1 (von Bertalanffy).
float Grow(float L1, double dtYears, double loo, double k)
{
    return static_cast<float>(loo - (loo - L1) * std::exp(-k * dtYears));
}

GinData Data(std::vector<GinRecord> recs)
{
    GinData d;
    d.unit = QStringLiteral("cm");
    d.records = std::move(recs);
    return d;
}

// Records whose growth rates lie exactly on K/365·(Loo − mean length).
GinData LinearRates(double loo, double k)
{
    std::vector<GinRecord> recs;
    const float starts[] = {10, 20, 30, 40, 50, 60};
    const float days[] = {100, 120, 150, 90, 200, 60};
    for (int i = 0; i < 6; ++i) {
        const double c = k * days[i] / 365.0;
        const double L2 = (starts[i] * (1 - c / 2) + c * loo) / (1 + c / 2);
        recs.push_back(Rec(starts[i], static_cast<float>(L2), days[i], 1, static_cast<float>(1 + 2 * i)));
    }
    return Data(recs);
}
} // namespace

TEST(GrowthIncrements, DayNumbersRatesAndUnusableRecords)
{
    EXPECT_DOUBLE_EQ(DayNumber(5, 3, 2), 365.0 * 2 + 59 + 5);
    EXPECT_DOUBLE_EQ(DayNumber(5, 0, 2), 365.0 * 2 + 5);
    EXPECT_EQ(WholeMonth(2.5f), 2); // halves to even
    EXPECT_EQ(WholeMonth(3.5f), 4);

    GinData d = Data({Rec(10, 20, 100), Rec(20, 10, 100), Rec(10, 20, 0), Rec(10, 20, -30)});
    const GrowthPoints p = ComputeGrowthPoints(d);
    EXPECT_FLOAT_EQ(p.rates(1), 0.1f);
    EXPECT_FLOAT_EQ(p.rates(2), 0.1f) << "a shrinking record gives the same positive rate";
    EXPECT_FLOAT_EQ(p.means(1), 15.0f);
    EXPECT_TRUE(p.usable[0] && p.usable[1]);
    EXPECT_FALSE(p.usable[2]) << "recapture on the tagging day";
    EXPECT_FALSE(p.usable[3]) << "recapture before tagging";
    EXPECT_EQ(p.rates(3), 0.0f);
    ASSERT_TRUE(DescribeRecordsWithoutInterval(d).has_value());
    EXPECT_TRUE(DescribeRecordsWithoutInterval(d)->startsWith(QStringLiteral("2 records")));

    GinData bad = d;
    bad.records[1].month2 = 13;
    ASSERT_TRUE(CheckGINMonths(bad).has_value());
    EXPECT_TRUE(CheckGINMonths(bad)->startsWith(QStringLiteral("Record 2 ")));
    EXPECT_FALSE(CheckGINMonths(d).has_value());
}

TEST(GrowthIncrements, LengthsNotAbove0AreRefusedNamingTheRecord)
{
    struct Case {
        const char* what;
        std::vector<GinRecord> recs;
        const char* fault; // of the message; nullptr: accepted
    } cases[] = {
        {"all lengths positive", {Rec(10, 20, 100), Rec(0.01f, 0.02f, 100)}, nullptr},
        {"0 at tagging", {Rec(10, 20, 100), Rec(0, 20, 100)}, "in record 2 the field Length1 holds 0, not above 0"},
        {"negative at recapture", {Rec(10, 20, 100), Rec(5, 8, 90), Rec(3, -1, 80)},
         "in record 3 the field Length2 holds -1, not above 0"},
        {"every length negative: the first record is named", {Rec(-30, -20, 100), Rec(-25, -5, 200)},
         "in record 1 the field Length1 holds -30, not above 0"},
        {"an excluded record counts too", {Rec(10, 20, 100), Rec(-4, 20, 100, 1, 1, false)},
         "in record 2 the field Length1 holds -4, not above 0"},
        {"a record without interval counts too", {Rec(10, 20, 100), Rec(0, 0, 0)},
         "in record 2 the field Length1 holds 0, not above 0"},
    };
    for (const Case& c : cases) {
        GinData data = Data(c.recs);
        data.path = QStringLiteral("/data/tags.gin");
        const auto message = CheckGINLengths(data);
        if (!c.fault) {
            EXPECT_FALSE(message.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(message.has_value()) << c.what;
        EXPECT_EQ(*message, QStringLiteral("The file /data/tags.gin cannot be read: %1.").arg(QLatin1String(c.fault)))
            << c.what;
    }

    // Munro's search steps by a part of the largest tagged length: with every
    // length at or below 0 it stops at once with the same message, before any
    // trial Loo, instead of stepping by 0 for ever.
    std::vector<GinRecord> negative;
    for (float l1 : {-40.0f, -30.0f, -20.0f, -10.0f})
        negative.push_back(Rec(l1, l1 + 5, 200));
    const MunroResult m = ComputeMunro(Data(negative), false, 0);
    EXPECT_TRUE(m.stop.endsWith(QStringLiteral("in record 1 the field Length1 holds -40, not above 0.")))
        << m.stop.toStdString();
    EXPECT_EQ(m.steps, 0);
    EXPECT_FALSE(m.converged);
}

TEST(GullandHolt, RecoversLooAndKFromExactRates)
{
    struct Case {
        double loo, k;
    } cases[] = {{100, 0.5}, {80, 1.2}, {150, 0.2}};
    for (const Case& c : cases) {
        const GullandResult g = ComputeGullandHolt(LinearRates(c.loo, c.k), 0);
        ASSERT_TRUE(g.refusal.isEmpty());
        EXPECT_NEAR(g.loo, c.loo, c.loo * 1e-3);
        EXPECT_NEAR(g.k, c.k, c.k * 1e-3);
        EXPECT_TRUE(g.accepted);
        EXPECT_EQ(g.included, 6);
    }
    // A fixed Loo gives the line through it: b = -mean rate / (Loo - mean length).
    const GinData d = LinearRates(100, 0.5);
    const GullandResult f = ComputeGullandHolt(d, 100);
    EXPECT_TRUE(f.accepted);
    EXPECT_NEAR(f.k, 0.5, 0.01);
    EXPECT_FLOAT_EQ(f.stats(14), -1);
    EXPECT_EQ(RegressionPageTexts(f.stats, true), QStringList(15, QStringLiteral("n.a")));
    // A fixed Loo below the mean length gives b > 0 and the rejection.
    EXPECT_FALSE(ComputeGullandHolt(d, 20).accepted);
}

TEST(GullandHolt, ExcludedRecordsLeaveTheEstimateButNotTheScale)
{
    GinData d = LinearRates(100, 0.5);
    const GullandResult all = ComputeGullandHolt(d, 0);
    d.records[5].included = false;
    d.records[4].length2 += 5; // off the line, but excluded below
    d.records[4].included = false;
    const GullandResult part = ComputeGullandHolt(d, 0);
    EXPECT_EQ(part.included, 4);
    EXPECT_NEAR(part.loo, 100, 0.1) << "the estimate uses only included records";
    EXPECT_GT(part.yMax, all.yMax - 1e-6f) << "the axes still cover every record";
    EXPECT_EQ(part.residuals[4], 0.0f);
}

TEST(GullandHolt, RefusesWhatCannotBeEstimated)
{
    struct Case {
        const char* what;
        GinData data;
        float fixedLoo;
    } cases[] = {
        {"no included record", Data({Rec(10, 20, 100, 1, 1, false), Rec(20, 28, 100, 1, 1, false)}), 0},
        {"no included record, fixed Loo", Data({Rec(10, 20, 100, 1, 1, false)}), 100},
        {"only records without interval", Data({Rec(10, 20, 0), Rec(20, 28, -5)}), 0},
        {"one mean length", Data({Rec(10, 20, 100), Rec(10, 20, 200), Rec(12, 18, 50)}), 0},
        {"fixed Loo equal to the mean length", Data({Rec(10, 20, 100), Rec(20, 30, 100)}), 20},
    };
    for (const Case& c : cases) {
        const GullandResult g = ComputeGullandHolt(c.data, c.fixedLoo);
        EXPECT_FALSE(g.refusal.isEmpty()) << c.what;
        EXPECT_FALSE(g.accepted) << c.what;
        EXPECT_TRUE(std::isfinite(g.xMax) && g.xMax > g.xMin) << c.what;
        EXPECT_TRUE(std::isfinite(g.yMax) && g.yMax > g.yMin) << c.what;
    }
    // Zero growth everywhere: the rate axis is drawn as a unit range.
    const GullandResult flat = ComputeGullandHolt(Data({Rec(10, 10, 100), Rec(20, 20, 100), Rec(30, 30, 50)}), 0);
    EXPECT_FLOAT_EQ(flat.yMax - flat.yMin, 1.0f);
    EXPECT_FALSE(flat.accepted);
}

TEST(GullandHolt, AcceptanceTable)
{
    struct Case {
        double b;
        float loo, largestMean;
        double r;
        bool accepted;
    } cases[] = {
        {-0.001, 999.0f, 400, -0.9, true},  {-0.001, 999.5f, 400, -0.9, false}, {-0.001, 150, 50, -0.9, true},
        {-0.001, 150.01f, 50, -0.9, false}, {0.001, 50, 50, -0.9, false},       {0.0, 50, 50, -0.9, true},
        {-0.001, 50, 50, 0.0, false},       {-0.001, 50, 50, -1.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceptGullandEstimate(c.b, c.loo, c.largestMean, c.r), c.accepted)
            << "b " << c.b << " Loo " << c.loo << " r " << c.r;
}

TEST(GullandHolt, ARejectedEstimateSaysWhyInTheWordsOfItsCase)
{
    // Three identical records, 20 to 30 cm in a year: every mean length is 25.
    const GinData same = Data({Rec(20, 30, 365), Rec(20, 30, 365), Rec(20, 30, 365)});
    // Growth rates rising with length: the regression slope is positive.
    const GinData rising = Data({Rec(10, 12, 365), Rec(20, 24, 365), Rec(30, 36, 365)});
    struct Case {
        const char* what;
        const GinData* data;
        float fixedLoo;
        QString rejection; // empty: accepted
    } cases[] = {
        {"fixed Loo below the mean length", &same, 22,
         "The fixed Loo, 22.00, is below the mean length of the included records, 25.00, so the growth constant K "
         "would be negative. Enter a Loo above the mean length."},
        {"fixed Loo above 999", &same, 1500,
         "The fixed Loo, 1500.00, is above 999, the largest Loo the Gulland and Holt plot accepts. Enter a smaller "
         "Loo."},
        {"fixed Loo above three times the largest mean length", &same, 80,
         "The fixed Loo, 80.00, is more than three times the largest mean length, 25.00, the largest Loo the "
         "Gulland and Holt plot accepts. Enter a smaller Loo."},
        {"regression with a positive slope", &rising, 0, QString::fromLatin1(kGullandRejected)},
        {"fixed Loo above the mean length", &same, 30, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GullandResult g = ComputeGullandHolt(*c.data, c.fixedLoo);
        ASSERT_TRUE(g.refusal.isEmpty()) << g.refusal.toStdString();
        EXPECT_EQ(g.accepted, c.rejection.isEmpty());
        EXPECT_EQ(g.rejection, c.rejection);
    }
    // The refused line below the mean: rate 10/365 cm a day at 25 cm, 0 at
    // Loo 22, so K = -365 * (10/365) / 3 per year.
    EXPECT_NEAR(ComputeGullandHolt(same, 22).k, -10.0 / 3.0, 1e-5);
}

TEST(GullandHolt, WinterPointAmplitudeAndSplit)
{
    struct Day {
        int day, month;
    } days[] = {{340, 12}, {31, 2}, {30, 1}, {59, 3}, {1, 1}, {365, 12}, {333, 11}, {334, 12}};
    for (const Day& d : days)
        EXPECT_EQ(MonthOfDay(d.day), d.month) << d.day;

    struct Amp {
        double t;
        const char* start;
    } amps[] = {{0.04, "Seasonal growth oscillations are not significant"},
                {0.07, "Seasonal growth oscillations are not significant"},
                {0.1, "Seasonal growth oscillations are significant but small"},
                {0.5, "Seasonal growth oscillations are significant but small"},
                {0.51, "Seasonal growth oscillations are significant and strong"},
                {1.0, "Seasonal growth oscillations are significant and strong"},
                {1.01, "Seasonal growth oscillations are very significant (C > 1)."}};
    for (const Amp& a : amps)
        EXPECT_TRUE(SeasonalityText(a.t, 0.3f).startsWith(QLatin1String(a.start))) << a.t;
    EXPECT_EQ(SeasonalityText(0.3, 0.3f), QStringLiteral("Seasonal growth oscillations are significant but small (C<0.30)."));

    // Residuals high from day 100 to 150, low from 200 to 10: the record of
    // day 200 splits best (A the half-year after it, B the rest).
    const GullandSplit s = SplitResiduals({10, 100, 150, 200, 300}, {-0.2, 0.2, 0.2, 0.2, -0.2});
    EXPECT_EQ(s.splitDay, 200);
    EXPECT_NEAR(s.A, -0.2, 1e-12);
    EXPECT_NEAR(s.B, 0.2, 1e-12);
    EXPECT_EQ(s.winterDay, 291) << "A below 0: winter a quarter-year after the split";
    EXPECT_EQ(s.winterMonth, 10);
    EXPECT_EQ(s.oppositeMonth, MonthOfDay(109));
    EXPECT_NEAR(s.t, 3.1416 * 0.2 / 2, 1e-12);
    EXPECT_FLOAT_EQ(s.C, 0.3f);

    // B keeps its level from the new A: |B| = (|B| + |A_new|) / 2 = 0.15, not 0.2.
    const GullandSplit b = SplitResiduals({100, 300}, {0.3, -0.1});
    EXPECT_EQ(b.splitDay, 300);
    EXPECT_NEAR(b.A, 0.2, 1e-12);
    EXPECT_NEAR(b.B, -0.15, 1e-12);
    EXPECT_EQ(b.winterDay, 209);

    // Two splits with equal |A - B|: the earlier record is kept.
    const GullandSplit tie = SplitResiduals({50, 230}, {0.1, -0.1});
    EXPECT_EQ(tie.splitDay, 50);
}

namespace {
// The split search written plainly: every record against every record.
ResidualSplit QuadraticSplit(const std::vector<int>& days, const std::vector<double>& res)
{
    ResidualSplit best;
    for (std::size_t k = 0; k < days.size(); ++k) {
        double sumA = 0, sumB = 0;
        int nA = 0, nB = 0;
        for (std::size_t j = 0; j < days.size(); ++j) {
            const int after = ((days[j] - days[k]) % 365 + 365) % 365;
            if (after >= 1 && after <= 182)
                sumA += res[j], ++nA;
            else
                sumB += res[j], ++nB;
        }
        const double A = sumA / std::max(nA, 1), B = sumB / std::max(nB, 1);
        if (k == 0 || std::fabs(A - B) > std::fabs(best.A - best.B))
            best = {A, B, days[k], true};
    }
    return best;
}

// A small pseudo-random file: n mid-days drawn from `spread` days of the year
// (few days: many records share one) and residuals in eighths (sums exact, so
// equal splits tie exactly) or, when `eighths` is false, any double.
std::pair<std::vector<int>, std::vector<double>> RandomResiduals(unsigned seed, int n, int spread, bool eighths)
{
    std::uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    std::vector<int> days;
    std::vector<double> res;
    for (int i = 0; i < n; ++i) {
        days.push_back(static_cast<int>((next() >> 8) % static_cast<std::uint32_t>(spread)) * (365 / spread));
        const double u = static_cast<double>(next() >> 8) / 16777216.0;
        res.push_back(eighths ? std::floor(u * 8) / 8 - 0.5 : u - 0.5);
    }
    return {days, res};
}
} // namespace

TEST(GullandHolt, SplitSearchEqualsTheSearchOfEveryRecordAgainstEveryOther)
{
    struct Case {
        const char* what;
        std::vector<int> days;
        std::vector<double> res;
    } cases[] = {
        {"one record", {120}, {0.25}},
        {"high half-year", {10, 100, 150, 200, 300}, {-0.2, 0.2, 0.2, 0.2, -0.2}},
        {"two records", {50, 230}, {0.125, -0.125}},
        {"every residual 0", {5, 90, 200, 300}, {0, 0, 0, 0}},
        {"records on one day", {40, 40, 40, 220, 220}, {0.5, -0.25, 0.125, -0.5, 0.25}},
        {"a group 182 and 183 days on", {0, 182, 183, 364}, {0.5, 0.25, -0.25, -0.5}},
        // Splits at days 0 and 100 both give |A - B| = 0.75: the earlier record wins.
        {"tie between two days, day 0 first", {0, 100, 200}, {0, 0.5, -0.5}},
        {"tie between two days, day 100 first", {100, 0, 200}, {0.5, 0, -0.5}},
        {"days outside 0..364 count around the year", {-10, 355, 400, 35, 730}, {0.5, -0.5, 0.25, -0.25, 0.125}},
    };
    for (const Case& c : cases) {
        const ResidualSplit want = QuadraticSplit(c.days, c.res), got = BestResidualSplit(c.days, c.res);
        EXPECT_TRUE(got.found) << c.what;
        EXPECT_EQ(got.day, want.day) << c.what;
        EXPECT_EQ(got.A, want.A) << c.what;
        EXPECT_EQ(got.B, want.B) << c.what;
    }
    EXPECT_FALSE(BestResidualSplit({}, {}).found);

    // Random small files: residuals in eighths add up exactly in any order, so
    // the two searches agree to the bit, ties included; other residuals agree
    // to rounding.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const int n = 1 + static_cast<int>(seed % 25);
        const int spread = seed % 3 == 0 ? 4 : (seed % 3 == 1 ? 12 : 365);
        const bool eighths = seed <= 40;
        const auto [days, res] = RandomResiduals(seed, n, spread, eighths);
        const ResidualSplit want = QuadraticSplit(days, res), got = BestResidualSplit(days, res);
        EXPECT_EQ(got.day, want.day) << "seed " << seed;
        if (eighths) {
            EXPECT_EQ(got.A, want.A) << "seed " << seed;
            EXPECT_EQ(got.B, want.B) << "seed " << seed;
        } else {
            EXPECT_NEAR(got.A, want.A, 1e-12) << "seed " << seed;
            EXPECT_NEAR(got.B, want.B, 1e-12) << "seed " << seed;
        }
    }
}

TEST(GullandHolt, RegressionPageMapping)
{
    SingleArray stats(1, 17);
    for (int e = 1; e <= 17; ++e)
        stats(e) = static_cast<float>(e) / 100.0f;
    stats(1) = 12;
    const QStringList t = RegressionPageTexts(stats, false);
    ASSERT_EQ(t.size(), 15);
    // Three decimals (r and r² four), and four significant figures at least.
    const QStringList want = {"12",      "0.02000", "0.04000", "0.06000", "0.07000", "0.03000", "0.05000", "0.08000",
                              "0.09000", "0.1000",  "0.1200",  "0.1100",  "0.1300",  "0.1400",  "0.01960"};
    EXPECT_EQ(t, want);
}

namespace {
// Coefficient of variation of the per-record K at a trial Loo, from the
// records' lengths and days directly.
double CvOfK(const std::vector<GinRecord>& recs, double loo)
{
    std::vector<double> ks;
    for (const GinRecord& r : recs)
        ks.push_back(std::log((loo - r.length1) / (loo - r.length2)) / (DaysAtLiberty(r) / 365.0));
    double mean = 0;
    for (double v : ks)
        mean += v;
    mean /= static_cast<double>(ks.size());
    double ss = 0;
    for (double v : ks)
        ss += (v - mean) * (v - mean);
    return std::sqrt(ss / (static_cast<double>(ks.size()) - 1)) / mean;
}

// Munro's records on Loo 60, K 0.8 with a little scatter; scale 10 gives the same fish in mm.
std::vector<GinRecord> MunroRecords(float scale)
{
    std::vector<GinRecord> recs;
    const float l1[] = {12, 20, 25, 33, 40, 44, 50};
    const float days[] = {200, 150, 300, 120, 250, 180, 90};
    const float wobble[] = {0.3f, -0.2f, 0.1f, 0.25f, -0.15f, 0.05f, 0.1f};
    for (int i = 0; i < 7; ++i) {
        const float l2 = std::round((Grow(l1[i], days[i] / 365.0, 60, 0.8) + wobble[i]) * 10) / 10;
        recs.push_back(Rec(l1[i] * scale, l2 * scale, days[i]));
    }
    return recs;
}
} // namespace

TEST(Munro, LooMinimisesTheCoefficientOfVariationOfK)
{
    const std::vector<GinRecord> recs = MunroRecords(1);
    const MunroResult m = ComputeMunro(Data(recs), false, 0);
    ASSERT_TRUE(m.stop.isEmpty()) << m.stop.toStdString();
    double lmax = 0;
    for (const GinRecord& r : recs)
        lmax = std::max<double>({lmax, r.length1, r.length2});
    EXPECT_FLOAT_EQ(m.taggedLmax, static_cast<float>(lmax));

    // The smallest CV on a grid of 0.001 cm from Lmax to 10 Lmax, then 1e-6 cm around it.
    double best = lmax + 0.001, bestCv = CvOfK(recs, best);
    for (double loo = lmax + 0.001; loo < 10 * lmax; loo += 0.001)
        if (const double cv = CvOfK(recs, loo); cv < bestCv)
            best = loo, bestCv = cv;
    const double from = best - 0.001;
    for (double loo = from; loo < best + 0.001; loo += 1e-6)
        if (const double cv = CvOfK(recs, loo); cv < bestCv)
            best = loo, bestCv = cv;
    EXPECT_NEAR(m.loo, best, 1e-5 * best);
    EXPECT_GT(best, lmax + 0.01) << "the minimum lies inside the range, not at its end";
    double meanK = 0;
    for (const GinRecord& r : recs)
        meanK += std::log((best - r.length1) / (best - r.length2)) / (DaysAtLiberty(r) / 365.0);
    meanK /= static_cast<double>(recs.size());
    EXPECT_NEAR(m.k, meanK, 1e-4 * meanK);

    // The same fish measured in mm: Loo ten times as large, the same K.
    const MunroResult mm = ComputeMunro(Data(MunroRecords(10)), false, 0);
    ASSERT_TRUE(mm.stop.isEmpty());
    EXPECT_NEAR(mm.loo / m.loo, 10.0, 0.01);
    EXPECT_NEAR(mm.k, m.k, 1e-3 * m.k);
}

TEST(Munro, NoMinimumOfTheCoefficientOfVariationGivesNoEstimate)
{
    // Growth at a constant rate whatever the length: the K_i agree better and
    // better as Loo grows, so the CV has no minimum.
    std::vector<GinRecord> recs;
    for (float l1 : {10.0f, 20.0f, 30.0f, 40.0f})
        recs.push_back(Rec(l1, l1 + 5, 365));
    const MunroResult m = ComputeMunro(Data(recs), false, 0);
    EXPECT_EQ(m.stop, QString::fromLatin1(kMunroNoMinimum));
    EXPECT_FALSE(m.converged);
    EXPECT_LT(CvOfK(recs, 450), CvOfK(recs, 440)) << "the CV still falls at 10 Lmax";
}

TEST(Munro, FixedLooDeselectionAndGuards)
{
    GinData d = Data({Rec(10, 20, 100), Rec(20, 28, 100), Rec(30, 36, 150), Rec(40, 44, 200)});
    // A fixed Loo equal to the largest tagged length is refused; the search runs.
    const MunroResult eq = ComputeMunro(d, true, 44);
    EXPECT_EQ(eq.fixedNote, QString::fromLatin1(kMunroFixedBelowLmax));
    EXPECT_EQ(eq.looNote, QStringLiteral("The fixed value of Loo, 44.00, is not above the largest tagged length, "
                                         "44.00, so Munro's method estimated Loo."));
    EXPECT_GT(eq.loo, 44.0f);
    const MunroResult fixed = ComputeMunro(d, true, 80);
    EXPECT_TRUE(fixed.fixedNote.isEmpty());
    EXPECT_TRUE(fixed.looNote.isEmpty());
    EXPECT_FLOAT_EQ(fixed.loo, 80);
    EXPECT_NEAR(fixed.k, MunroKAt(d, 80).meanK, 1e-6);

    // Deselection messages, singular and plural.
    QString msg;
    GinData one = Data({Rec(10, 20, 100), Rec(20, 20, 100), Rec(30, 36, 150), Rec(40, 44, 200)});
    EXPECT_EQ(DeselectNonGrowing(one, msg), 1);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("A sample was deselected")));
    GinData two = Data({Rec(10, 20, 100), Rec(20, 20, 100), Rec(30, 26, 150), Rec(40, 44, 200), Rec(5, 9, 50),
                        Rec(15, 19, 60)});
    EXPECT_EQ(DeselectNonGrowing(two, msg), 2);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("A total of 2 were deselected")));
    EXPECT_FALSE(two.records[1].included);
    EXPECT_EQ(CountGrowingRecords(two), 4);

    // Two growing records out of three: too few.
    const GinData few = Data({Rec(10, 20, 100), Rec(20, 20, 100), Rec(30, 36, 150)});
    EXPECT_EQ(ComputeMunro(few, false, 0).stop, QString::fromLatin1(kTooFewSamples));

    // Every K_i equal: the variance term must not go below 0 and stop the search at once.
    std::vector<GinRecord> same;
    for (float l1 : {10.0f, 20.0f, 30.0f, 40.0f})
        same.push_back(Rec(l1, Grow(l1, 0.5, 50, 0.6), 182.5f));
    const MunroStep s = MunroKAt(Data(same), 50);
    EXPECT_TRUE(std::isfinite(s.se));
    EXPECT_GE(s.se, 0.0);
    const MunroResult exact = ComputeMunro(Data(same), false, 0);
    ASSERT_TRUE(exact.converged);
    EXPECT_NEAR(exact.loo, 50, 0.01) << "records on one curve: their K agree at its Loo";
    EXPECT_NEAR(exact.k, 0.6, 0.001);
}

// The K_i, their mean, standard error and coefficient of variation against a
// two-pass computation from the days at liberty the records were built with, on sets
// with excluded records, records without an interval and lengths at or above
// the trial Loo; the search's Loo is a minimum of that coefficient of
// variation on a grid of neighbouring values, and its K their mean there.
TEST(Munro, KAndCoefficientOfVariationAgreeWithATwoPassComputation)
{
    struct Input {
        float L1, L2, days;
        bool included;
    };
    const auto direct = [](const std::vector<Input>& in, double loo, int& used) {
        std::vector<double> k;
        for (const Input& r : in)
            if (r.included && r.days > 0 && r.L1 < loo && r.L2 < loo)
                k.push_back(std::log((loo - r.L1) / (loo - r.L2)) / (r.days / 365.0));
        used = static_cast<int>(k.size());
        double mean = 0, ss = 0;
        for (double v : k)
            mean += v / static_cast<double>(k.size());
        for (double v : k)
            ss += (v - mean) * (v - mean);
        return std::pair{mean, k.size() > 1 ? std::sqrt(ss / static_cast<double>(k.size() - 1)) / mean : 0.0};
    };
    const std::vector<std::vector<Input>> sets{
        {{10, 20, 100, true}, {20, 27, 120, true}, {30, 36, 150, true}, {40, 44, 200, true}},
        {{10, 20, 100, true}, {20, 27, 120, false}, {30, 36, 0, true}, {40, 44, 200, true}, {12, 19, 90, true}},
        {{10, 21, 300, true}, {25, 31, 80, true}, {44, 49, 365, true}, {30, 35, 200, true}, {15, 18, 30, true}},
    };
    for (std::size_t c = 0; c < sets.size(); ++c) {
        SCOPED_TRACE(c);
        std::vector<GinRecord> records;
        for (const Input& r : sets[c])
            records.push_back(Rec(r.L1, r.L2, r.days, 1 + static_cast<float>(c), 3, r.included));
        const GinData d = Data(records);
        for (double loo : {45.0, 50.0, 70.0, 200.0}) { // 45: the largest record is left out
            int used = 0;
            const auto [mean, cv] = direct(sets[c], loo, used);
            const MunroStep s = MunroKAt(d, loo);
            ASSERT_EQ(s.used, used) << loo;
            EXPECT_NEAR(s.meanK, mean, 1e-6 * mean) << loo;
            EXPECT_NEAR(s.cv, cv, 1e-9) << loo;
            // The standard error of the mean, s.d. / √n, from the same deviations.
            const double se = cv * mean / std::sqrt(static_cast<double>(used));
            EXPECT_NEAR(s.se, se, 1e-9 * se) << loo;
        }
        const MunroResult m = ComputeMunro(d, false, 0);
        ASSERT_TRUE(m.converged);
        int used = 0;
        const double at = direct(sets[c], m.loo, used).second;
        // At the minimum the K_i agree most: the standard error still holds its digits.
        const MunroStep there = MunroKAt(d, m.loo);
        const double seThere = at * direct(sets[c], m.loo, used).first / std::sqrt(static_cast<double>(used));
        EXPECT_NEAR(there.se, seThere, 1e-9 * seThere);
        EXPECT_NEAR(m.k, direct(sets[c], m.loo, used).first, 1e-5);
        for (int j = -20; j <= 20; ++j)
            if (j != 0 && m.loo + j * 0.01 > m.taggedLmax) {
                EXPECT_LE(at, direct(sets[c], m.loo + j * 0.01, used).second + 1e-9) << j;
            }
    }
}

TEST(RelativeAgeAxes, AmaxAndYtop)
{
    struct A {
        double a;
        float amax;
    } as[] = {{2.5, 2.5f}, {3.5, 4.5f}, {2.4, 2.5f}, {2.6, 3.5f}};
    for (const A& a : as)
        EXPECT_FLOAT_EQ(RelativeAgeAxisEnd(a.a), a.amax) << a.a;
    struct Y {
        float loo;
        float top;
    } ys[] = {{50.3f, 52}, {47.0f, 52}, {51.5f, 56}};
    for (const Y& y : ys)
        EXPECT_FLOAT_EQ(LengthAxisTop(y.loo, 0), y.top) << y.loo;
}

TEST(Fabens, SumsWorkedByHandAndDerivativesAgreeWithDifferences)
{
    // e = 0.5 for one year and 0.25 for two at K = ln 2.
    FabenRecords r;
    r.L1 = {10, 20, 30}, r.L2 = {50, 60, 80}, r.dt = {1, 1, 2};
    const double K = std::log(2.0);
    EXPECT_NEAR(FabenLinf(r, K), 101.875 / 1.0625, 1e-9);
    EXPECT_NEAR(FabenFK(100, r, K), -312.5, 1e-9);
    EXPECT_NEAR(FabenDLInfDK(100, r, K), -72.5 / 1.0625, 1e-9);
    EXPECT_NEAR(FabenSSQ(100, r, K), 25 + 0 + 6.25, 1e-9);

    // Central differences: L' of Loo(K), F = -S'/2, and dF/dK with Loo fixed
    // and with Loo(K) moving along.
    const double h = 1e-5;
    const double loo = FabenLinf(r, K);
    EXPECT_NEAR(FabenDLInfDK(loo, r, K), (FabenLinf(r, K + h) - FabenLinf(r, K - h)) / (2 * h), 1e-5);
    EXPECT_NEAR(FabenFK(100, r, K), -(FabenSSQ(100, r, K + h) - FabenSSQ(100, r, K - h)) / (4 * h), 1e-5);
    const double fixedSlope = (FabenFK(100, r, K + h) - FabenFK(100, r, K - h)) / (2 * h);
    EXPECT_NEAR(FabenFKPrime(100, r, K, 0), fixedSlope, 1e-4 * std::fabs(fixedSlope));
    auto profileF = [&](double k) { return FabenFK(FabenLinf(r, k), r, k); };
    const double profileSlope = (profileF(K + h) - profileF(K - h)) / (2 * h);
    EXPECT_NEAR(FabenFKPrime(loo, r, K, FabenDLInfDK(loo, r, K)), profileSlope, 1e-4 * std::fabs(profileSlope));

    // No time at liberty: no denominator.
    FabenRecords none;
    none.L1 = {10}, none.L2 = {12}, none.dt = {0};
    EXPECT_EQ(FabenLinf(none, K), -9999);
}

namespace {
// Sum of squares of L2 - (Loo - (Loo - L1) exp(-K dt)) from the records directly.
double FabensSumOfSquares(const std::vector<GinRecord>& recs, double loo, double k)
{
    double s = 0;
    for (const GinRecord& r : recs) {
        const double d = r.length2 - (loo - (loo - r.length1) * std::exp(-k * DaysAtLiberty(r) / 365.0));
        s += d * d;
    }
    return s;
}

// The least-squares (Loo, K): a grid over K that zooms in on its best point;
// at each K the best Loo is the least-squares slope through the origin of
// L2 - e L1 on 1 - e (or the fixed Loo).
std::pair<double, double> FabensGridOptimum(const std::vector<GinRecord>& recs, double fixedLoo)
{
    auto looFor = [&](double k) {
        if (fixedLoo > 0)
            return fixedLoo;
        double sxy = 0, sxx = 0;
        for (const GinRecord& r : recs) {
            const double e = std::exp(-k * DaysAtLiberty(r) / 365.0);
            sxy += (r.length2 - e * r.length1) * (1 - e), sxx += (1 - e) * (1 - e);
        }
        return sxy / sxx;
    };
    double lo = 0.01, hi = 5, bestK = lo;
    for (int zoom = 0; zoom < 12; ++zoom) {
        double bestS = std::numeric_limits<double>::infinity();
        const int n = 400;
        for (int j = 0; j <= n; ++j) {
            const double k = lo + (hi - lo) * j / n;
            if (const double s = FabensSumOfSquares(recs, looFor(k), k); s < bestS)
                bestS = s, bestK = k;
        }
        const double step = (hi - lo) / n;
        lo = std::max(1e-6, bestK - 2 * step), hi = bestK + 2 * step;
    }
    return {looFor(bestK), bestK};
}
} // namespace

TEST(Fabens, ReachesTheLeastSquaresOptimumFreeAndFixed)
{
    // Short times at liberty (days), one set on the curve Loo 100, K 0.4 and
    // one of 11 fish with scatter about Loo 80, K 0.6.
    std::vector<GinRecord> exact, noisy;
    const float l1[] = {10, 22, 35, 48, 60, 71, 15, 40};
    const float days[] = {400, 300, 500, 250, 365, 200, 700, 150};
    for (int i = 0; i < 8; ++i)
        exact.push_back(Rec(l1[i], Grow(l1[i], days[i] / 365.0, 100, 0.4), days[i], 1, static_cast<float>(1 + i)));
    const float n1[] = {21.5f, 25.0f, 30.2f, 34.8f, 40.1f, 45.0f, 49.6f, 55.3f, 60.0f, 64.7f, 70.1f};
    const float nd[] = {45, 83, 120, 62, 190, 240, 75, 310, 150, 98, 260};
    const float noise[] = {0.6f, -0.9f, 1.1f, -0.4f, 0.3f, -1.2f, 0.8f, -0.5f, 0.9f, -0.7f, 0.2f};
    for (int i = 0; i < 11; ++i)
        noisy.push_back(Rec(n1[i], Grow(n1[i], nd[i] / 365.0, 80, 0.6) + noise[i], nd[i], 1,
                            static_cast<float>(1 + i)));

    struct Case {
        const char* name;
        const std::vector<GinRecord>* recs;
        float fixed;
        double startLoo, startK; // 0: the Gulland and Holt start of the window
    } cases[] = {
        {"exact, free, Gulland and Holt start", &exact, 0, 0, 0},
        {"exact, free, distant start", &exact, 0, 300, 0.05},
        {"exact, fixed Loo 100", &exact, 100, 0, 0},
        {"exact, fixed Loo 120", &exact, 120, 0, 0},
        {"noisy, free, Gulland and Holt start", &noisy, 0, 0, 0},
        {"noisy, free, distant start", &noisy, 0, 250, 3},
        {"noisy, fixed Loo 90", &noisy, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GinData d = Data(*c.recs);
        const GullandResult g = ComputeGullandHolt(d, 0);
        double a = g.a, b = g.b;
        if (c.startLoo > 0)
            b = -c.startK / 365.0, a = -c.startLoo * b;
        const FabenResult f = ComputeFabens(d, c.fixed, g.xMax, a, b, g.r);
        ASSERT_TRUE(f.converged) << f.stop.toStdString();
        EXPECT_LT(f.passes, 400);
        const auto [loo, k] = FabensGridOptimum(*c.recs, c.fixed);
        EXPECT_NEAR(f.loo, loo, 1e-3 * loo);
        EXPECT_NEAR(f.k, k, 1e-3 * k);
        if (c.recs == &exact && c.fixed == 0) {
            EXPECT_NEAR(f.loo, 100, 0.1);
            EXPECT_NEAR(f.k, 0.4, 4e-4);
        }
    }

    // A fixed Loo not above the largest mean length is doubled.
    const GinData d = Data(exact);
    const GullandResult g = ComputeGullandHolt(d, 0);
    const FabenResult low = ComputeFabens(d, 30, g.xMax, g.a, g.b, g.r);
    EXPECT_FLOAT_EQ(low.startLoo, 2 * g.xMax);
    EXPECT_EQ(low.looNote, QStringLiteral("The fixed value of Loo, 30.00, is not above the largest mean length, %1, "
                                          "so Fabens' method used twice that length, %2, as Loo.")
                               .arg(static_cast<double>(g.xMax), 0, 'f', 2)
                               .arg(2.0 * g.xMax, 0, 'f', 2));
    EXPECT_TRUE(ComputeFabens(d, 120, g.xMax, g.a, g.b, g.r).looNote.isEmpty()) << "a Loo used as typed";
    EXPECT_TRUE(ComputeFabens(d, 0, g.xMax, g.a, g.b, g.r).looNote.isEmpty()) << "free Loo: only a start value";
    ASSERT_TRUE(low.converged);
    EXPECT_FLOAT_EQ(low.loo, 2 * g.xMax);
    const auto [unusedLoo, kAtDouble] = FabensGridOptimum(exact, 2 * g.xMax);
    EXPECT_NEAR(low.k, kAtDouble, 1e-3 * kAtDouble);
    // A zero slope gives no start values.
    EXPECT_FALSE(ComputeFabens(d, 0, g.xMax, 0.1, 0, -1).stop.isEmpty());
}

TEST(Fabens, NoOptimumStopsAfter400PassesAndHandsNothingOn)
{
    // Growth at one rate whatever the length: the fit improves without end as
    // K falls towards 0 and Loo grows, so there is no least-squares optimum.
    std::vector<GinRecord> recs;
    const float l1[] = {10, 20, 30, 40, 50};
    const float days[] = {200, 300, 150, 365, 250};
    for (int i = 0; i < 5; ++i)
        recs.push_back(Rec(l1[i], l1[i] + 0.02f * days[i], days[i], 1, static_cast<float>(1 + i)));
    const GinData d = Data(recs);
    const GullandResult g = ComputeGullandHolt(d, 0);
    const FabenResult f = ComputeFabens(d, 0, g.xMax, 0.02, -0.02 / 500, -1) /* start Loo 500 */;
    EXPECT_FALSE(f.converged);
    EXPECT_EQ(f.stop, QString::fromLatin1(kFabenNoConvergence));
    EXPECT_EQ(f.passes, 400);
    EXPECT_EQ(f.loo, 0.0f) << "nothing handed on";
}

TEST(Fabens, OneLengthAtTaggingAndOneTimeAtLibertyGiveNoEstimate)
{
    // For every K some Loo puts the curve through the mean recapture length,
    // so the sum of squares is the same for all K: whatever the start, no
    // estimate, where the iteration stopped at its start and called it one.
    struct Case {
        const char* what;
        std::vector<GinRecord> recs;
    } cases[] = {
        {"identical records", {Rec(20, 30, 200), Rec(20, 30, 200, 5, 3), Rec(20, 30, 200, 9, 7)}},
        {"one L1 and one time at liberty, recaptures differ",
         {Rec(20, 29, 200), Rec(20, 31, 200, 5, 3), Rec(20, 33, 200, 9, 7)}},
    };
    const std::pair<double, double> starts[] = {{478.8, 0.02}, {95.5, 0.125}, {40, 1.5}};
    for (const Case& c : cases) {
        const GinData d = Data(c.recs);
        ASSERT_TRUE(FabensFreeLooRefusal(d).has_value()) << c.what;
        for (const auto& [loo, k] : starts) {
            const double b = -k / 365.0;
            const FabenResult f = ComputeFabens(d, 0, 31, -loo * b, b, -1);
            EXPECT_FALSE(f.converged) << c.what << ", start " << loo;
            EXPECT_EQ(f.stop, QString::fromLatin1(kFabenNoEstimate)) << c.what << ", start " << loo;
        }
        // Through the Gulland and Holt start, which refuses identical records itself:
        // the reason given is that Fabens' method has no estimate.
        const FabenResult viaStart = ComputeFabens(d, 0, ComputeGullandHolt(d, 0));
        EXPECT_EQ(viaStart.stop, QString::fromLatin1(kFabenNoEstimate)) << c.what;
    }

    // A fixed Loo leaves one unknown, which identical records determine:
    // exp(-K dt) = (Loo - L2) / (Loo - L1).
    const GinData same = Data(cases[0].recs);
    const FabenResult fixed = ComputeFabens(same, 50, ComputeGullandHolt(same, 50));
    ASSERT_TRUE(fixed.converged) << fixed.stop.toStdString();
    EXPECT_FLOAT_EQ(fixed.loo, 50);
    EXPECT_NEAR(fixed.k, -std::log((50.0 - 30) / (50.0 - 20)) / (200 / 365.0), 1e-5);

    // A second length at tagging, or a second time at liberty, is enough.
    EXPECT_FALSE(FabensFreeLooRefusal(Data({Rec(20, 30, 200), Rec(25, 33, 200)})).has_value());
    EXPECT_FALSE(FabensFreeLooRefusal(Data({Rec(20, 30, 200), Rec(20, 34, 300)})).has_value());
    // Excluded records and records without interval take no part.
    EXPECT_TRUE(FabensFreeLooRefusal(Data({Rec(20, 30, 200), Rec(25, 33, 150, 1, 1, false), Rec(30, 35, 0)}))
                    .has_value());
}

TEST(Fabens, DivergingIterationStopsWithAMessage)
{
    // Decreasing growth rates with length but a start far off: the iteration must
    // end with either convergence or a message, never with a non-finite result.
    const GinData d = Data({Rec(10, 11, 1000), Rec(11, 80, 10), Rec(50, 50.5f, 3000), Rec(5, 90, 20)});
    const GullandResult g = ComputeGullandHolt(d, 0);
    const FabenResult f = ComputeFabens(d, 0, g.xMax, g.a, g.b, g.r);
    if (f.converged) {
        EXPECT_TRUE(std::isfinite(f.loo) && std::isfinite(f.k));
    } else {
        EXPECT_FALSE(f.stop.isEmpty());
    }
}

TEST(LengthAtAge, SortDefaultsAndChecks)
{
    std::vector<LAAObservation> rows = {{3, 50, 2}, {1, 20, 1}, {2, 35, 0.5f}, {4, 35, 3}, {5, 60, 1}};
    SortLAAByLength(rows);
    const float lengths[] = {20, 35, 35, 50, 60};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].length, lengths[i]);
    EXPECT_EQ(rows[0].age, 1);
    EXPECT_EQ(rows[0].weight, 1);
    EXPECT_EQ(rows[3].age, 3) << "age and weight travel with their length";
    EXPECT_EQ(rows[3].weight, 2);
    EXPECT_EQ(rows[1].age, 2) << "equal lengths keep their stored order";
    EXPECT_EQ(rows[2].age, 4);

    const ParameterBounds d = DefaultsLAA(rows);
    EXPECT_EQ(d.minimum[0], 20);
    EXPECT_EQ(d.start[0], 60);
    EXPECT_EQ(d.maximum[0], 120);
    EXPECT_EQ(d.minimum[1], 0.01f);
    EXPECT_EQ(d.maximum[1], 10);
    EXPECT_EQ(ChooseLAAModel(d), 1);
    const auto none = CheckLAAInputs(d, 20);
    for (bool b : none)
        EXPECT_FALSE(b);

    // Each check, in turn, with a value just past its boundary; the boundary itself passes.
    struct Case {
        int check; // 1..20
        int parameter, which; // which: 0 minimum, 1 start, 2 maximum
        float bad, boundary;
    } cases[] = {
        {1, 0, 1, 19.9f, 20},   {2, 0, 1, 120.1f, 120}, {3, 0, 0, 19.9f, 20},   {4, 0, 2, 100000, 99999},
        {5, 1, 1, 0.009f, 0.01f}, {6, 1, 1, 10.1f, 10}, {7, 1, 0, 0.009f, 0.01f}, {8, 1, 2, 10.1f, 10},
        {9, 2, 1, -0.1f, 0},    {10, 2, 1, 1.1f, 1},    {11, 2, 0, -0.1f, 0},   {12, 2, 2, 1.1f, 1},
        {13, 3, 1, -0.1f, 0},   {14, 3, 1, 1.1f, 1},    {15, 3, 0, -0.1f, 0},   {16, 3, 2, 1.1f, 1},
        {17, 4, 1, -10.1f, -10}, {18, 4, 1, 10.1f, 10},    {19, 4, 0, -10.1f, -10}, {20, 4, 2, 10.1f, 10},
    };
    for (const Case& c : cases) {
        ParameterBounds b = d;
        // Open the other bounds of the parameter so that only this check can fail.
        if (c.parameter >= 2) {
            b.minimum[static_cast<std::size_t>(c.parameter)] = c.parameter == 4 ? -10.0f : 0.0f;
            b.start[static_cast<std::size_t>(c.parameter)] = 0;
            b.maximum[static_cast<std::size_t>(c.parameter)] = c.parameter == 4 ? 10.0f : 1.0f;
        }
        if (c.check == 4)
            b.maximum[0] = 99999;
        if (c.check == 8 || c.check == 6)
            b.maximum[1] = 10;
        std::array<float, 5>* target = c.which == 0 ? &b.minimum : (c.which == 1 ? &b.start : &b.maximum);
        ParameterBounds ok = b;
        ((c.which == 0 ? ok.minimum : (c.which == 1 ? ok.start : ok.maximum)))[static_cast<std::size_t>(c.parameter)] =
            c.boundary;
        EXPECT_FALSE(CheckLAAInputs(ok, 20)[static_cast<std::size_t>(c.check - 1)]) << "boundary of check " << c.check;
        (*target)[static_cast<std::size_t>(c.parameter)] = c.bad;
        const auto r = CheckLAAInputs(b, 20);
        EXPECT_TRUE(r[static_cast<std::size_t>(c.check - 1)]) << "check " << c.check;
    }
}

TEST(LengthAtAge, WeightsAndAgeUnits)
{
    LAAFile f;
    f.ageUnit = QStringLiteral("month");
    f.rows = {{6, 10, 0.5f}, {12, 20, 1.5f}, {24, 30, 1}};
    EXPECT_TRUE(HasWeights(f.rows));
    const WeightScaling s = ScaleWeights(f.rows);
    EXPECT_EQ(s.steps, 1);
    EXPECT_EQ(s.scaled, (std::vector<float>{5, 15, 10}));
    EXPECT_EQ(s.rows, 30);
    QString msg;
    for (bool weighted : {false, true}) {
        const auto m = BuildLAAMatrix(f, weighted, msg);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->n, weighted ? 30 : 3);
        // Ages are converted to years in both runs.
        EXPECT_FLOAT_EQ(m->data(1, 1), 0.5f);
        EXPECT_FLOAT_EQ(m->data(m->n, 1), 2.0f);
        EXPECT_FLOAT_EQ(m->data(m->n, 2), 30.0f);
    }
    EXPECT_FLOAT_EQ(AgeInYears(365, QStringLiteral("days")), 1.0f);
    EXPECT_FLOAT_EQ(AgeInYears(3, QStringLiteral("years")), 3.0f);

    // A weight of 0 removes its observation from the weighted matrix.
    f.rows = {{1, 10, 0}, {2, 20, 2}, {3, 30, 1}};
    const auto m0 = BuildLAAMatrix(f, true, msg);
    ASSERT_TRUE(m0.has_value());
    EXPECT_EQ(m0->n, 3);
    EXPECT_FLOAT_EQ(m0->data(1, 2), 20.0f);

    // Weights with two decimals, whose single-precision values are not
    // decimal: scaled by 100 to whole numbers.
    struct Case {
        std::vector<float> weights;
        int steps;
        std::vector<float> scaled;
    } cases[] = {
        {{0.01f, 1, 1}, 2, {1, 100, 100}},
        {{0.02f, 0.5f, 1}, 2, {2, 50, 100}},
        {{0.05f, 1, 3}, 2, {5, 100, 300}},
        {{0.07f, 0.13f, 2}, 2, {7, 13, 200}},
        {{0.001f, 1, 1}, 3, {1, 1000, 1000}},
    };
    for (const Case& c : cases) {
        f.rows = {{1, 10, c.weights[0]}, {2, 20, c.weights[1]}, {3, 30, c.weights[2]}};
        const WeightScaling w = ScaleWeights(f.rows);
        EXPECT_EQ(w.steps, c.steps) << c.weights[0];
        EXPECT_EQ(w.scaled, c.scaled) << c.weights[0];
        const auto m = BuildLAAMatrix(f, true, msg);
        ASSERT_TRUE(m.has_value()) << msg.toStdString();
        EXPECT_EQ(m->n, static_cast<int>(c.scaled[0] + c.scaled[1] + c.scaled[2]));
        EXPECT_FLOAT_EQ(m->data(1, 2), 10.0f);
        EXPECT_FLOAT_EQ(m->data(static_cast<int>(c.scaled[0]) + 1, 2), 20.0f);
    }

    // A third never becomes whole: refused with a message instead of expanding without end.
    f.rows = {{1, 10, 1.0f / 3.0f}, {2, 20, 1}};
    EXPECT_FALSE(BuildLAAMatrix(f, true, msg).has_value());
    EXPECT_FALSE(msg.isEmpty());
}

TEST(LengthAtAge, FitsSevenExactPointsAndFormatsResults)
{
    LAAFile f;
    f.ageUnit = QStringLiteral("years");
    for (int a = 1; a <= 7; ++a)
        f.rows.push_back({static_cast<float>(a), static_cast<float>(LAACurve(a, 80, 0.35f, 0, 0, 0)), 1});
    QString msg;
    const auto m = BuildLAAMatrix(f, false, msg);
    ASSERT_TRUE(m.has_value());
    const ParameterBounds b = DefaultsLAA(f.rows);
    int calls = 0;
    const LAAFitOutcome o = FitLAA(*m, b, [&](int it) { calls += it >= 1 && it <= 1000 ? 1 : 0; });
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.converged);
    EXPECT_GT(calls, 0);
    EXPECT_NEAR(o.estimates[0], 80, 0.05);
    EXPECT_NEAR(o.estimates[1], 0.35, 0.001);
    for (int j = 2; j < 5; ++j) {
        const ResultTexts t =
            FormatResult(o.estimates[static_cast<std::size_t>(j)], o.standardErrors[static_cast<std::size_t>(j)], 0, 0,
                         o.marks[static_cast<std::size_t>(j)], 2);
        EXPECT_EQ(t.mark, QStringLiteral("***"));
        EXPECT_EQ(t.se, QStringLiteral("n.a."));
        EXPECT_EQ(t.cv, QStringLiteral("n.a."));
    }

    // Six rows (one more than the parameters) are fitted; the adjusted statistic is not available.
    LAAFile six = f;
    six.rows.pop_back();
    const auto m6 = BuildLAAMatrix(six, false, msg);
    const LAAFitOutcome o6 = FitLAA(*m6, DefaultsLAA(six.rows), {});
    EXPECT_TRUE(o6.ok);
    EXPECT_NEAR(o6.estimates[0], 80, 0.05);
    EXPECT_FALSE(o6.adjustedAvailable);
    EXPECT_TRUE(o.adjustedAvailable);

    // Bounds that pin K: at its maximum "**", at its minimum "*".
    ParameterBounds high = b;
    high.maximum[1] = 0.2f, high.start[1] = 0.15f, high.minimum[1] = 0.01f;
    EXPECT_EQ(FitLAA(*m, high, {}).marks[1], QStringLiteral("**"));
    ParameterBounds low = b;
    low.minimum[1] = 0.6f, low.start[1] = 0.8f;
    EXPECT_EQ(FitLAA(*m, low, {}).marks[1], QStringLiteral("*"));

    // Model choice by C's row.
    ParameterBounds seasonal = b;
    seasonal.start[2] = 0.5f, seasonal.maximum[2] = 1;
    EXPECT_EQ(ChooseLAAModel(seasonal), 2);

    // The length axis ends at Loo + 1 above the largest length, else at the rounded largest length + 1.
    struct Axis {
        float largest, loo, end;
    } axes[] = {{62.4f, 80, 81}, {62.4f, 60, 63}, {62.5f, 60, 63}, {63.5f, 60, 65}, {62.4f, 62.4f, 63.4f}};
    for (const Axis& a : axes)
        EXPECT_FLOAT_EQ(LAALengthAxisEnd(a.largest, a.loo, DataUnit{}), a.end) << a.largest << " " << a.loo;

    const ResultTexts zero = FormatResult(0, 0.3f, 0, 1, QStringLiteral("*"), 2);
    EXPECT_EQ(zero.se, QStringLiteral("n.a."));
    EXPECT_EQ(zero.mark, QStringLiteral("*"));
    const ResultTexts plain = FormatResult(2, 0.5f, 0, 10, QString(), 2);
    EXPECT_EQ(plain.value, QStringLiteral("2.00"));
    EXPECT_EQ(plain.se, QStringLiteral("0.5000"));
    EXPECT_EQ(plain.cv, QStringLiteral("0.2500"));
}

TEST(Appeldoorn, DefaultsChecksAndSeasonalRecovery)
{
    const AppeldoornBounds d = DefaultsAppeldoorn(40);
    EXPECT_EQ(d.minimum[0], 40);
    EXPECT_FLOAT_EQ(d.start[0], 44);
    EXPECT_EQ(d.maximum[0], 80);
    EXPECT_FLOAT_EQ(d.minimum[1], 0.1f);

    struct Check {
        std::array<float, 4> mn, st, mx;
        const char* message;
    } checks[] = {
        {{39.99f, 0.1f, 0, 0}, {44, 1, 0, 0}, {80, 10, 0, 0},
         "The minimum constraint for the Loo value cannot be less than the largest tagged length."},
        {{40, 0.1f, 0, 0}, {40, 1, 0, 0}, {40, 10, 0, 0}, ""},
        {{40, 0.1f, 0, 0}, {81, 1, 0, 0}, {80, 10, 0, 0}, "Please check the constraints for the Loo value."},
        {{40, 2, 1, 0}, {44, 1, 0, 0}, {80, 10, 0, 0}, "Please check the constraints for the K value."},
        {{40, 0.1f, 1, 0}, {44, 1, 1, 0.5f}, {80, 10, 0.5f, 0}, "Please check the constraints for the C value."},
        {{40, 0.1f, 0, 0.5f}, {44, 1, 0, 0.5f}, {80, 10, 0, 0.4f}, "Please check the constraints for the WP value."},
    };
    for (const Check& c : checks) {
        AppeldoornBounds b;
        b.minimum = c.mn, b.start = c.st, b.maximum = c.mx;
        EXPECT_EQ(CheckAppeldoornInputs(b, 40), QString::fromLatin1(c.message));
    }

    // Seasonal increments on Loo 100, K 0.5, C 0.5, WP 0.3, tagged through the year.
    GinData data;
    const float l1[] = {10, 20, 30, 40, 50, 60, 15, 25, 35, 45, 55, 65};
    for (int i = 0; i < 12; ++i) {
        GinRecord r;
        r.day1 = 1, r.month1 = static_cast<float>(1 + i), r.year1 = 1, r.length1 = l1[i];
        r.day2 = 15, r.month2 = static_cast<float>(1 + (i * 5 + 3) % 12), r.year2 = 2 + i % 2;
        const double t1 = TaggingDay(r) / 365.0, t2 = RecaptureDay(r) / 365.0;
        r.length2 = static_cast<float>(l1[i] + AppeldoornIncrement(t1, t2, l1[i], 100, 0.5f, 0.5f, 0.3f));
        data.records.push_back(r);
    }
    // An excluded record and one without interval take no part.
    GinRecord out = data.records[0];
    out.included = false, out.length2 = out.length1 + 30;
    data.records.push_back(out);
    GinRecord same = data.records[1];
    same.day2 = same.day1, same.month2 = same.month1, same.year2 = same.year1;
    data.records.push_back(same);
    const AppeldoornMatrix m = BuildAppeldoornMatrix(data);
    EXPECT_EQ(m.n, 12);
    AppeldoornBounds b;
    b.minimum = {LargestRecaptureLength(data), 0.1f, 0, 0};
    b.start = {90, 0.8f, 0.3f, 0.5f};
    b.maximum = {200, 10, 1, 1};
    const AppeldoornOutcome o = FitAppeldoorn(m, b, {});
    ASSERT_TRUE(o.ok);
    EXPECT_NEAR(o.estimates[0], 100, 0.5);
    EXPECT_NEAR(o.estimates[1], 0.5, 0.01);
    EXPECT_NEAR(o.estimates[2], 0.5, 0.02);
    EXPECT_NEAR(o.estimates[3], 0.3, 0.01);
}

TEST(RelativeAgeAxes, RecordsAboveLooAndZeroKAreNotDrawn)
{
    PictureArea pic;
    pic.resize(400, 300);
    auto plain = [](float loo, float k) { return [=](double a) { return loo * (1 - std::exp(-k * a)); }; };
    struct Case {
        const char* what;
        GinData data;
        float loo, k;
        bool drawn;
        int above;
    } cases[] = {
        {"two below, one above", Data({Rec(10, 20, 100), Rec(30, 40, 200), Rec(60, 62, 50)}), 50, 0.5f, true, 1},
        {"every included record above Loo, an excluded one below",
         Data({Rec(60, 62, 100), Rec(55, 58, 100), Rec(10, 20, 100, 1, 1, false)}), 50, 0.5f, false, 2},
        {"K of 0", Data({Rec(10, 20, 100), Rec(30, 40, 200)}), 50, 0.0f, false, 0},
    };
    for (const Case& c : cases) {
        const RelativeAgeDrawing d = DrawRelativeAgePlot(pic, c.data, c.loo, c.k, plain(c.loo, c.k));
        EXPECT_EQ(d.drawn, c.drawn) << c.what;
        EXPECT_EQ(d.aboveLoo, c.above) << c.what;
    }
}

// The Gulland and Holt graph (Munro's and Fabens' windows draw it too) of
// stocks of lengths to 0.7 m, 70 cm and 700 mm, slow and fast growing, and
// the relative-age graph of each: every axis is ticked at round values, each
// label the value of its tick. Quarters of the axes' ranges labelled with
// their first decimal named other values (0.0175 as 0.018; ages to 2.5
// years, whose quarters are 0.625 and 1.875, as 0.6 and 1.8).
TEST(GrowthPlots, EveryAxisIsLabelledWithTheRoundValuesOfItsTicks)
{
    const struct {
        const char* unit;
        double perCm;
        double loo, k;
    } stocks[] = {{"cm", 1, 75, 0.4}, {"mm", 10, 75, 0.9}, {"m", 0.01, 75, 0.25}, {"cm", 1, 180, 0.15}};
    for (const auto& stock : stocks) {
        SCOPED_TRACE(testing::Message() << "Loo " << stock.loo << " cm, K " << stock.k << ", in " << stock.unit);
        GinData data = LinearRates(stock.loo, stock.k);
        data.unit = QString::fromLatin1(stock.unit);
        for (GinRecord& r : data.records) {
            r.length1 = static_cast<float>(r.length1 * stock.perCm);
            r.length2 = static_cast<float>(r.length2 * stock.perCm);
        }
        const GullandResult g = ComputeGullandHolt(data, 0);
        PictureArea pic;
        pic.resize(420, 300);
        GullandPoints points;
        DrawGullandPlot(pic, data, g, g.accepted, points);
        ExpectLabelsNameRoundTicks(TickLabelsBelow(pic, 85),
                                   [&](double v) { return (v - g.xMin) * (65 / (g.xMax - g.xMin)) + 20; });
        ExpectLabelsNameRoundTicks(TickLabelsLeft(pic, 20),
                                   [&](double v) { return 85 - (v - g.yMin) * (70 / (g.yMax - g.yMin)); });

        const double loo = stock.loo * stock.perCm;
        const auto curve = [&](double a) { return loo * (1 - std::exp(-stock.k * a)); };
        const RelativeAgeDrawing drawn =
            DrawRelativeAgePlot(pic, data, static_cast<float>(loo), static_cast<float>(stock.k), curve);
        ASSERT_GT(drawn.drawnIncluded, 0);
        const std::vector<DrawnTickLabel> ages = TickLabelsBelow(pic, 85);
        ASSERT_GE(ages.size(), 2u);
        // The axis runs from 0 at x 20 to its end at x 95.
        const double perYear = (ages.back().x - ages.front().x) /
                               (ConvertTextToDouble(ages.back().text) - ConvertTextToDouble(ages.front().text));
        ExpectLabelsNameRoundTicks(ages, [&](double a) { return 20 + a * perYear; });
        EXPECT_EQ(ages.front().text.toStdString(), "0.0");
        EXPECT_FLOAT_EQ(ages.front().x, 20);
        // The lengths: the quarters of a top of four whole units' multiple
        // above Loo, 0 at 85 and the top at 15, each at its value's height
        // (at heights rounded to whole units of the picture, 21 stood where
        // 21.2 belongs).
        const std::vector<DrawnTickLabel> lengths = TickLabelsLeft(pic, 20);
        ASSERT_EQ(lengths.size(), 5u);
        const double top = ConvertTextToDouble(lengths.back().text);
        const double inUnits = std::string(stock.unit) == "m" ? 1000 : 1; // fish below 1 m count in mm
        EXPECT_EQ(std::fmod(std::nearbyint(top * inUnits), 4.0), 0) << "a top of " << top;
        EXPECT_GT(top, loo);
        for (int i = 0; i <= 4; ++i) {
            const DrawnTickLabel& label = lengths[static_cast<std::size_t>(i)];
            EXPECT_NEAR(ConvertTextToDouble(label.text), top * i / 4, 1e-9 * top) << label.text.toStdString();
            EXPECT_NEAR(label.x, 85 - 70.0 * i / 4, 1e-3) << label.text.toStdString() << " is not its tick's value";
        }
    }
}

// The seasonal residuals of the Gulland and Holt plot, up to 3, 12 and 60 %
// of the rate fitted, in cm and m: the deviation axis ticks round whole per
// cent (or finer) within the symmetric range of the residuals, each label
// the value at its tick's place. Its labels were the ends of the range cut
// to whole per cent (12 and -13 for +-12.34 %).
TEST(GrowthPlots, TheResidualAxisIsLabelledWithTheValuesOfItsTicks)
{
    const double weights[] = {1, -0.8, 0.5, -0.3, 0.9, -1};
    for (const char* unit : {"cm", "m"})
        for (const double amplitude : {0.03, 0.1234, 0.6}) {
            SCOPED_TRACE(testing::Message() << "residuals up to " << amplitude << " in " << unit);
            const double perCm = std::string(unit) == "m" ? 0.01 : 1;
            GinData data = LinearRates(75, 0.4);
            data.unit = QString::fromLatin1(unit);
            for (std::size_t i = 0; i < data.records.size(); ++i) {
                GinRecord& r = data.records[i];
                const double grown = (r.length2 - r.length1) * (1 + amplitude * weights[i]);
                r.length1 = static_cast<float>(r.length1 * perCm);
                r.length2 = static_cast<float>(r.length1 + grown * perCm);
            }
            const GullandResult g = ComputeGullandHolt(data, 0);
            ASSERT_TRUE(g.split.formed);
            PictureArea pic;
            pic.resize(720, 300);
            DrawResidualPlot(pic, data, g);
            // The symmetric range of the residuals of the records in the fit.
            double largest = 0;
            for (const float r : g.residuals)
                largest = std::max(largest, std::abs(static_cast<double>(r)));
            ExpectLabelsNameRoundTicks(
                TickLabelsLeft(pic, 407), [&](double v) { return 195 - 150 * (v / 100 + largest) / (2 * largest); },
                StepsFrom::Zero);
            ExpectTickLabelsLeftApart(pic, 407);
        }
}

// The digits of lengths without classes follow the file, not one fish: a cm
// or m file with lengths below one unit shows what the same lengths in
// millimetres show, a decimal more (three more in metres), also where one
// fish has grown past one unit; a mm file, and one naming no unit, by its
// largest length (0.91 to 2.31 mm: two decimals, the 0.01 mm of 0.091 cm).
TEST(LengthDigits, OneFishPastOneUnitChangesNoOtherDigits)
{
    for (const FishWithoutClasses& fish : FishSetsWithoutClasses()) {
        double mmShown = 0;
        for (std::size_t u = 0; u < kFileUnits.size(); ++u) {
            const FileUnit& unit = kFileUnits[u];
            SCOPED_TRACE(FishTrace(fish, unit));
            const std::array<float, 4> lengths = LengthsIn(fish, unit);
            std::vector<GinRecord> recs;
            LAAFile laa;
            laa.lengthUnit = QString::fromLatin1(unit.name);
            for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
                recs.push_back(Rec(lengths[i], lengths[i + 1], 30));
            for (std::size_t i = 0; i < lengths.size(); ++i)
                laa.rows.push_back({float(i + 1), lengths[i], 1});
            GinData gin = Data(recs);
            gin.unit = QString::fromLatin1(unit.name);
            const int decimals = GinLengthDecimals(gin, 2);
            EXPECT_EQ(decimals, fish.decimals[u]);
            EXPECT_EQ(LAALengthDecimals(laa), fish.decimals[u]);
            if (u == 0)
                mmShown = ShownMm(decimals, unit);
            else if (TakenAsMillimetres(fish, unit)) {
                EXPECT_NEAR(ShownMm(decimals, unit), mmShown, 1e-9 * mmShown);
            }
        }
    }
}
