// Length-cohort analysis: the catch input from samples, the analysis on a
// synthetic steady state (it must give back the F that made the catches),
// the plus groups Loo calls for, refusals, and the species table it writes.
#include "TestEnvironment.h"

#include "analyses/vpa_prediction/LengthCohort.h"
#include "numerics/StockFormulas.h"

#include <cmath>

namespace {

LengthCohortData Samples(const std::vector<std::vector<double>>& freq, const std::vector<std::pair<int, int>>& dates)
{
    LengthCohortData d;
    const int s = static_cast<int>(freq.size()), n = static_cast<int>(freq[0].size());
    d.header.NumSamples = s;
    d.header.NumClasses = n;
    d.header.SmallestML = 11;
    d.header.ClassInterval = 2;
    d.frequencies.resize(1, s, 1, n, 0.0);
    for (int j = 1; j <= s; ++j) {
        d.header.Day.push_back(dates[j - 1].first);
        d.header.Month.push_back(dates[j - 1].second);
        d.header.Year.push_back(2001);
        for (int c = 1; c <= n; ++c)
            d.frequencies(j, c) = freq[j - 1][c - 1];
    }
    return d;
}

// A steady state: recruits enter class 1, grow by von Bertalanffy and die
// at M + F(i) with a logistic selection; Loo = 49 lies in class 20 of 25
// (classes of 2 from 10), so classes 19 .. 25 are plus groups, T = 19.
struct SteadyState {
    double L0 = 10, CI = 2, Loo = 49, K = 0.5, M = 0.3, Fmax = 0.8;
    int n = 25, T = 19;
    std::vector<double> F, N, C;
    SteadyState()
    {
        const DoubleArray dt = ComputeClassGrowthTimes(L0, CI, n, Loo, K);
        N.assign(n, 0);
        C.assign(n, 0);
        for (int i = 1; i <= n; ++i)
            F.push_back(Fmax / (1 + std::exp(-(L0 + (i - 0.5) * CI - 25) / 3)));
        N[0] = 1e6;
        for (int i = 1; i < T; ++i) {
            const double Z = M + F[i - 1];
            N[i] = N[i - 1] * std::exp(-Z * dt(i));
            C[i - 1] = F[i - 1] / Z * (N[i - 1] - N[i]);
        }
        // Everything from T on dies in the terminal group at M + Ft.
        C[T - 1] = N[T - 1] * F[T - 1] / (M + F[T - 1]);
    }
    LengthCohortInput input(int plusGroups) const
    {
        LengthCohortInput in;
        in.smallestMidLength = L0 + CI / 2;
        in.classInterval = CI;
        in.a = 0.01f;
        in.b = 3;
        in.M = static_cast<float>(M);
        in.Ft = static_cast<float>(F[T - 1]);
        in.Loo = static_cast<float>(Loo);
        in.K = static_cast<float>(K);
        in.terminalClass = n - plusGroups;
        for (double c : C)
            in.catches.push_back(static_cast<float>(c));
        return in;
    }
};

} // namespace

TEST(LengthCohort, SteadyStateGivesBackItsFishingMortality)
{
    const SteadyState s;
    EXPECT_EQ(RequiredPlusGroups(s.L0 + s.CI / 2, s.CI, s.n, s.Loo), s.n - s.T);
    const LengthCohortInput in = s.input(s.n - s.T);
    const LengthCohortResult r = ComputeLengthCohort(in);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.terminalClass, s.T);
    const DoubleArray dt = ComputeClassGrowthTimes(s.L0, s.CI, s.n, s.Loo, s.K);
    for (int i = 1; i <= s.T; ++i) {
        EXPECT_NEAR(r.F[i - 1], s.F[i - 1], 2e-3 * s.F[i - 1] + 1e-5) << "class " << i;
        EXPECT_NEAR(r.N[i - 1], s.N[i - 1], 2e-3 * s.N[i - 1]) << "class " << i;
        if (i < s.T) {
            // Each class meets the catch equation and the survival to the next.
            const double Z = s.M + r.F[i - 1];
            EXPECT_NEAR(r.F[i - 1] / Z * (r.N[i - 1] - r.N[i]), s.C[i - 1], 1e-3 * s.C[i - 1]) << i;
            EXPECT_NEAR(r.N[i] * std::exp(Z * dt(i)), r.N[i - 1], 1e-3 * r.N[i - 1]) << i;
        }
    }
    // Plus groups: F at Ft, no catch, no population, no biomass.
    for (int i = s.T + 1; i <= s.n; ++i) {
        EXPECT_FLOAT_EQ(r.F[i - 1], in.Ft);
        EXPECT_EQ(r.N[i - 1], 0.0f);
        EXPECT_EQ(r.B[i - 1], 0.0f);
    }
    // Biomass: deaths / Z times the mean weight over the class...
    const double L1 = s.L0;
    const double w1 = 0.01 / 4 * (std::pow(L1 + s.CI, 4) - std::pow(L1, 4)) / s.CI;
    EXPECT_NEAR(r.B[0], (r.N[0] - r.N[1]) / (s.M + r.F[0]) * w1, 1e-3 * r.B[0]);
    // ... and for the terminal class over L_T .. Loo.
    const double LT = s.L0 + (s.T - 1) * s.CI;
    const double wT = 0.01 / 4 * (std::pow(s.Loo, 4) - std::pow(LT, 4)) / (s.Loo - LT);
    EXPECT_NEAR(r.B[s.T - 1], r.N[s.T - 1] / (s.M + in.Ft) * wT, 1e-3 * r.B[s.T - 1]);
}

TEST(LengthCohort, TerminalClassPlusGroupsAndRefusals)
{
    // Loo inside class 18 of 25: 8 plus groups needed, T = 17.
    EXPECT_EQ(RequiredPlusGroups(11, 2, 25, 10 + 17 * 2 + 1), 8);
    EXPECT_EQ(RequiredPlusGroups(11, 2, 25, 10 + 25 * 2), 0);
    EXPECT_EQ(RequiredPlusGroups(11, 2, 25, 11), 25); // Loo in the first class: nothing left

    LengthCohortInput in;
    in.smallestMidLength = 11;
    in.classInterval = 2;
    in.a = 0.01f;
    in.b = 3;
    in.M = 0.3f;
    in.Ft = 0.5f;
    in.Loo = 100;
    in.K = 0.4f;
    in.catches = {100, 0, 80, 60, 50};
    // T = n: the terminal catch alone, biomass over one class width.
    in.terminalClass = 5;
    LengthCohortResult r = ComputeLengthCohort(in);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.N[4], 50 * 0.8 / 0.5, 1e-3);
    const double w = 0.01 / 4 * (std::pow(20.0, 4) - std::pow(18.0, 4)) / 2;
    EXPECT_NEAR(r.B[4], r.N[4] / 0.8 * w, 1e-2);
    // A zero-catch class: F = 0, N grows by natural deaths only.
    const double dt2 = ComputeClassGrowthTimes(10, 2, 5, 100, 0.4)(2);
    EXPECT_EQ(r.F[1], 0.0f);
    EXPECT_NEAR(r.N[1], r.N[2] * std::exp(0.3 * dt2), 1e-3 * r.N[1]);
    // Plus groups summed into the terminal class.
    in.terminalClass = 3;
    r = ComputeLengthCohort(in);
    ASSERT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(r.C[2], 190);

    for (int T : {0, -1, 6}) {
        in.terminalClass = T;
        r = ComputeLengthCohort(in);
        EXPECT_FALSE(r.ok) << T;
        EXPECT_FALSE(r.message.isEmpty()) << T;
    }
    in.terminalClass = 5;
    in.catches = {3e38f, 3e38f, 3e38f, 3e38f, 3e38f};
    EXPECT_FALSE(ComputeLengthCohort(in).ok);
}

TEST(LengthCohort, CatchInputFromSamples)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> freq;
        std::vector<std::pair<int, int>> dates;
        CatchTransform rule;
        bool weighting;
        std::vector<bool> chosen;
        double exponent;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"raw", {{1, 2, 3}, {4, 5, 6}}, {{1, 1}, {1, 2}}, CatchTransform::Raw, false, {true, true}, 0, {5, 7, 9}},
        {"chosen only", {{1, 2, 3}, {4, 5, 6}}, {{1, 1}, {1, 2}}, CatchTransform::Raw, false, {false, true}, 0,
         {4, 5, 6}},
        {"percent totals 100", {{1, 1, 2}, {10, 30, 60}}, {{1, 1}, {1, 2}}, CatchTransform::PercentOfTotal, false,
         {true, true}, 0, {35, 55, 110}},
        {"square root", {{4, 8, 4}}, {{1, 1}}, CatchTransform::SquareRootOfTotal, false, {true}, 0, {100, 200, 100}},
        {"all-zero sample stays 0", {{0, 0, 0}, {1, 1, 2}}, {{1, 1}, {1, 2}}, CatchTransform::PercentOfTotal, false,
         {true, true}, 0, {25, 25, 50}},
        {"15 March alone", {{1, 2, 0}}, {{15, 3}}, CatchTransform::Raw, true, {true}, 0,
         {std::sqrt(74.0), 2 * std::sqrt(74.0), 0}},
        {"same date", {{1, 2, 0}, {3, 4, 5}}, {{15, 3}, {15, 3}}, CatchTransform::Raw, true, {true, true}, 0,
         {0, 0, 0}},
        {"last sample wraps to the first a year on", {{1, 0, 0}, {0, 1, 0}}, {{10, 1}, {20, 12}}, CatchTransform::Raw,
         true, {false, true}, 0, {0, std::sqrt(375.0 - 354.0), 0}}, // 20 Dec is day 354, 10 Jan next year 375
        {"exponent 3", {{1, 2, 3}}, {{1, 1}}, CatchTransform::Raw, false, {true}, 3, {1000, 2000, 3000}},
    };
    for (const Case& c : cases) {
        CatchInputOptions o;
        o.rule = c.rule;
        o.temporalWeighting = c.weighting;
        o.chosen = c.chosen;
        o.catchExponent = c.exponent;
        const CatchInputResult r = ComputeLengthCatches(Samples(c.freq, c.dates), o);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
        ASSERT_EQ(r.catches.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(r.catches[i], c.expected[i], 1e-4 * c.expected[i] + 1e-5) << c.name << " class " << i + 1;
    }

    CatchInputOptions none;
    none.chosen = {false, false};
    const CatchInputResult refused = ComputeLengthCatches(Samples({{1}, {2}}, {{1, 1}, {1, 2}}), none);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "No data was selected. Please select at least one sample to include in the analysis "
                               "to continue.");
    EXPECT_EQ(refused.title, "Invalid Action");
    CatchInputOptions huge;
    huge.chosen = {true};
    huge.catchExponent = 99;
    EXPECT_FALSE(ComputeLengthCatches(Samples({{5}}, {{1, 1}}), huge).ok);
}

TEST(LengthCohort, SpeciesTableHoldsEveryClassByItsLowerLimit)
{
    const SteadyState s;
    const LengthCohortInput in = s.input(s.n - s.T);
    const LengthCohortResult r = ComputeLengthCohort(in);
    ASSERT_TRUE(r.ok);
    const SpeciesTable t = SpeciesTableFromLengthCohort(in, r, "Priacanthus");
    EXPECT_EQ(t.header.speciesName, "Priacanthus");
    EXPECT_EQ(t.header.remarks, "File generated from length-structured VPA.");
    EXPECT_EQ(t.header.noGroups, s.T);
    EXPECT_DOUBLE_EQ(t.header.lowerLimit, s.L0);
    EXPECT_FLOAT_EQ(static_cast<float>(t.header.recruit), r.N[0]);
    ASSERT_EQ(t.fArray.size(), static_cast<std::size_t>(s.n));
    ASSERT_EQ(t.values.size(), static_cast<std::size_t>(s.n));
    for (int g = 1; g <= s.n; ++g) {
        // The readers' mid-length of group g is the analysis's mid-length.
        EXPECT_DOUBLE_EQ(t.header.lowerLimit + (g - 1) * t.header.classSize + t.header.classSize / 2,
                         r.midLength[g - 1]);
        EXPECT_DOUBLE_EQ(t.fArray[g - 1].lengthClass, s.L0 + (g - 1) * s.CI);
        EXPECT_FLOAT_EQ(static_cast<float>(t.fArray[g - 1].value), r.F[g - 1]);
        EXPECT_EQ(t.values[g - 1].value, 1.0);
    }
    EXPECT_FLOAT_EQ(static_cast<float>(t.fArray.back().value), in.Ft);
}
