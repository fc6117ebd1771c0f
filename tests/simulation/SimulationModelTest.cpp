// The simulation's random numbers, its derived quantities and its tallies.
#include "SimulationFixtures.h"

#include "analyses/simulation/SimulationModel.h"
#include "analyses/simulation/SimulationRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

namespace {
// Takes the column bounds from the array, so it serves tallies with a different number of columns
// alike. The counts are small whole numbers, which floats add without rounding, and the tests can
// compare the sum exactly.
float sumRow(const Array2<float>& a, int row)
{
    float sum = 0;
    for (int c = a.colLo(); c <= a.colHi(); ++c)
        sum += a(row, c);
    return sum;
}

// The smallest run, for scripted draws: F(max) 0 leaves only the stock pass, and equal recruitment
// gives every birth month the weight 1, so that a month is not turned down unless a case changes
// the weights.
SimulationInputs oneFish()
{
    SimulationInputs in = DefaultSimulationInputs();
    in.samples = 1;
    in.fishPerSample = 1;
    in.fmax = 0;
    in.recruitment.fill(1);
    return in;
}
} // namespace

// SplitMix64 seeded with the bits of 100.0f (0x42C80000): the top 24 bits of
// its first outputs 0xB17BC594226A1327, 0x69128755B6A353F1, ...
TEST(SimulationRandom, SeedHundredGivesTheDocumentedSequence)
{
    SplitMix64 random(100.0f);
    EXPECT_EQ(random.State(), 0x42C80000u);
    EXPECT_EQ(random.NextBits(), 0xB17BC594226A1327u);
    EXPECT_EQ(random.NextBits(), 0x69128755B6A353F1u);
    // Seeding again rewinds the sequence, so the two outputs already taken above do not shift the
    // six values expected next.
    random.Seed(100.0f);
    // 11631557 is 0xB17BC5, the top 24 bits of the first output. A float holds 24 significant
    // bits, so dividing by 2^24 = 16777216 is exact and the values can be compared for equality.
    const std::uint32_t top24[6] = {11631557, 6886023, 1640267, 5564230, 12881573, 1621888};
    for (std::uint32_t expected : top24)
        EXPECT_EQ(random.Next(), static_cast<float>(expected) / 16777216.0f);
    // Another seed, another sequence; the same seed again, the same one.
    SplitMix64 other(101.0f);
    random.Seed(100.0f);
    EXPECT_NE(other.Next(), random.Next());
    float lowest = 1, highest = 0;
    for (int i = 0; i < 200000; ++i) {
        const float u = random.Next();
        lowest = std::min(lowest, u);
        highest = std::max(highest, u);
    }
    // The range is half open: the largest value that 24 bits can give is 16777215 / 16777216,
    // still below 1.
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LT(highest, 1.0f);
}

// The sum of 48 uniforms has mean 24 and s.d. 2, so the deviate is (sum - 24) / 2. Twelve draws of
// 0.75 and 36 of 0.5 sum to 27 and give 1.5; a thirteenth 0.75 gives 1.625, which is outside the
// limits.
TEST(SimulationModel, DrawFromNormalUsesWholeAttemptsOf48DrawsWithinOneAndAHalf)
{
    auto repeat = [](int n, float u) { return std::vector<float>(static_cast<std::size_t>(n), u); };
    const struct {
        const char* name;
        std::vector<float> draws;
        float z;
        // The number of draws taken shows that a discarded attempt still uses all its 48 draws and
        // that the next one starts afresh: 96 for one discard.
        std::size_t used;
    } cases[] = {
        {"centred", repeat(48, 0.5f), 0.0f, 48},
        {"exactly 1.5 is kept", Join({repeat(12, 0.75f), repeat(36, 0.5f)}), 1.5f, 48},
        {"exactly -1.5 is kept", Join({repeat(12, 0.25f), repeat(36, 0.5f)}), -1.5f, 48},
        {"1.625 is discarded whole", Join({repeat(13, 0.75f), repeat(35, 0.5f), repeat(48, 0.5f)}), 0.0f, 96},
        {"far out is discarded", Join({repeat(48, 0.99f), repeat(48, 0.5f)}), 0.0f, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUniforms draws(c.draws);
        EXPECT_EQ(DrawFromNormal(draws), c.z);
        EXPECT_EQ(draws.Draws(), c.used);
    }

    // A standard normal truncated at +-1.5 has mean 0 and s.d. 0.743.
    SplitMix64 random(100.0f);
    // The seed is fixed, so these sums come out the same on each run and the tolerances below
    // cannot fail by chance.
    double sum = 0, sum2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double z = DrawFromNormal(random);
        ASSERT_LE(std::fabs(z), 1.5);
        sum += z;
        sum2 += z * z;
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.03);
    // The variance of the truncated normal is 1 - 3 * 0.1295 / 0.8664 = 0.5515, whose root is
    // 0.743. A plain normal would give 1.
    EXPECT_NEAR(std::sqrt(sum2 / n - mean * mean), 0.743, 0.03);
}

// Checks what is derived from the inputs before a fish is drawn. For the defaults t_min is -ln(1 -
// 4.5 / 30) / 1.5 = 0.1083. Classes of 0.25 over the same 49 units of length would number 196,
// hence the cap at 100.
TEST(SimulationModel, PreparationGivesClassesWeightsAndTheAgeWindow)
{
    const struct {
        const char* name;
        std::function<void(SimulationInputs&)> change;
        int classes;
        double tMax;
        double tMin = 0.1083; // -ln(1 - 4.5 / Loo) / K
    } cases[] = {
        {"defaults", [](SimulationInputs&) {}, 49, 3},
        {"Loo 80, CV 0.2: capped at 100", [](SimulationInputs& in) { in.loo = 80; }, 100, 3, 0.0386},
        {"low M, no fishing: the age window reaches the oldest group's end",
         [](SimulationInputs& in) {
             // Hardly a fish dies at this mortality, so the window is limited by the age groups
             // instead: group 3 runs from age 3 to age 4.
             in.mortality = {0.1f, 0.1f, 0.1f, 0.1f};
             in.fmax = 0;
         },
         49, 4},
        {"class interval 2", [](SimulationInputs& in) { in.classInterval = 2; }, 25, 3},
        {"class interval 0.25: capped", [](SimulationInputs& in) { in.classInterval = 0.25f; }, 100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationInputs in = DefaultSimulationInputs();
        c.change(in);
        const SimulationSetup s = PrepareSimulation(in);
        EXPECT_EQ(s.classCount, c.classes);
        EXPECT_EQ(s.capture.size(), static_cast<std::size_t>(c.classes));
        // L10 = L50 - 2 * (L75 - L50) = 9.5 - 2 * 2.5 = 4.5. The cases leave L50 and L75 as they
        // are, so one value serves them all.
        EXPECT_NEAR(s.l10, 4.5, 1e-9);
        EXPECT_NEAR(s.tMin, c.tMin, 5e-5);
        EXPECT_EQ(s.tMax, c.tMax);
    }

    // With fishing the same low M ends the age window earlier, at a month.
    SimulationInputs fished = DefaultSimulationInputs();
    // F(max) stays at its default of 1 here; that is the one difference from the low-mortality
    // case above.
    fished.mortality = {0.1f, 0.1f, 0.1f, 0.1f};
    const double tMax = PrepareSimulation(fished).tMax;
    EXPECT_LT(tMax, 4);
    // A twelfth is not exact in binary, so the whole number of months is tested with a tolerance
    // rather than for equality.
    EXPECT_NEAR(tMax * 12, std::round(tMax * 12), 1e-9);

    // Strengths 2, 1, 1 give the weights 1, 0.5, 0.5; the month weights are relative to the largest.
    SimulationInputs in = DefaultSimulationInputs();
    // The groups count from 0, so ageGroups = 2 means three groups and the lists below need three
    // entries each.
    in.ageGroups = 2;
    in.strength = {2, 1, 1};
    in.mortality = {4.3f, 3.6f, 2.9f};
    const SimulationSetup s = PrepareSimulation(in);
    EXPECT_EQ(s.ageWeight, (std::vector<float>{1, 0.5f, 0.5f}));
    // The month weights are indexed 1 to 12 but the recruitment list 0 to 11: entry 6 of the list,
    // the largest with 3, becomes weight 7, and entry 5 with 2 becomes weight 6, 2 / 3.
    EXPECT_EQ(s.monthWeight[7], 1.0f);
    EXPECT_EQ(s.monthWeight[6], 2.0f / 3.0f);
    EXPECT_EQ(s.monthWeight[1], 0.0f);
    // Capture is one half at L50 (the class of midlength 9.5), rises with length
    EXPECT_NEAR(s.capture[9], 0.5, 1e-6);
    // and falls again towards R75 = 50 and R50 = 51.
    for (std::size_t i = 1; i <= 30; ++i)
        EXPECT_GE(s.capture[i], s.capture[i - 1]);
    EXPECT_LT(s.capture[0], 0.02f);
    EXPECT_GT(s.capture[30], 0.999f);
    // The right-hand side is steep, with 1 cm between R75 and R50: midlength 40.5 is still caught
    // almost fully, while at 48.5 the fall has begun.
    EXPECT_LT(s.capture[48], s.capture[40]);
}

// One sample of one fish (or two), every draw scripted: which candidate is
// accepted, and how many draws it took.
TEST(SimulationModel, ScriptedCandidatesFollowTheOrderOfDraws)
{
    // Four groups, because ageGroups = 3 in the defaults counts groups 0 to 3.
    const float age3 = AgeDraw(3, 4), age1 = AgeDraw(1, 4), age0 = AgeDraw(0, 4);
    const struct {
        const char* name;
        std::function<void(SimulationInputs&)> change;
        std::vector<float> draws;
        // A full candidate takes 4 draws and each normal deviate 48. In the first case two
        // candidates and the two deviates for Loo and K make 8 + 96 = 104; the rejected candidate
        // costs no deviates, since its age is tested before them.
        std::size_t used;
        // The age is the group plus (12 - birth index) / 12. Group 0 with index 6 is 0.5 years old
        // and 30 * (1 - exp(-0.75)) = 15.83 long, hence class 15.
        int age, birth, lengthClass;
    } cases[] = {
        {"age group 3 only with birth month 12 (age 3.083 is beyond t_max, age 3 is not)", [](SimulationInputs&) {},
         Join({Candidate(age3, MonthDraw(11)), Candidate(age3, MonthDraw(12)), ZeroDeviates(2)}), 104, 3, 12, 29},
        {"CV_C 0 with C > 0: no draws for C and WP",
         [](SimulationInputs& in) {
             // The draws hang on CV_C, not on C itself: with CV_C at 0 the CV of WP is not used
             // either, and the count stays at 4 + 96 = 100.
             in.c = 0.5f;
             in.cvWP = 0.3f;
         },
         Join({Candidate(age0, MonthDraw(6)), ZeroDeviates(2)}), 100, 0, 6, 15},
        {"CV_C > 0 with C 0: a draw for C", [](SimulationInputs& in) { in.cvC = 0.2f; },
         Join({Candidate(age0, MonthDraw(6)), ZeroDeviates(3)}), 148, 0, 6, 15},
        {"CV_C and CV_WP > 0 with C 0: draws for C and WP",
         [](SimulationInputs& in) {
             // Four deviates, for Loo, K, C and WP: 4 + 4 * 48 = 196.
             in.cvC = 0.2f;
             in.cvWP = 0.3f;
         },
         Join({Candidate(age0, MonthDraw(6)), ZeroDeviates(4)}), 196, 0, 6, 15},
        {"u equal to the age and month weights is accepted",
         [](SimulationInputs& in) {
             // Age group 1 gets the weight 1 / 2 and month 6 also 1 / 2, so both acceptance draws
             // of 0.5 meet their weight exactly. The next case uses the nearest float above 0.5,
             // which is turned down after two draws.
             in.strength = {2, 1, 1, 1};
             in.recruitment.fill(2);
             in.recruitment[5] = 1;
         },
         Join({{age1, 0.5f, MonthDraw(6), 0.5f}, ZeroDeviates(2)}), 100, 1, 6, 26},
        {"u just above the age weight is rejected",
         [](SimulationInputs& in) { in.strength = {2, 1, 1, 1}; },
         Join({{age1, 0.50000006f}, Candidate(age0, MonthDraw(6)), ZeroDeviates(2)}), 102, 0, 6, 15},
        {"a month without weight is drawn again, keeping the age group",
         [](SimulationInputs& in) { in.recruitment[10] = 0; },
         Join({{age0, 0.0f, MonthDraw(11), 0.0f}, {MonthDraw(6), 0.0f}, ZeroDeviates(2)}), 102, 0, 6, 15},
        {"age equal to t_min (0) is accepted at length 0",
         [](SimulationInputs& in) {
             // L10 becomes 4 - 2 * (6 - 4) = 0, so t_min is 0 as well. Birth index 12 in group 0
             // gives an age of exactly 0, the lower edge of the window.
             in.l50 = 4;
             in.l75 = 6;
         },
         Join({Candidate(age0, MonthDraw(12)), ZeroDeviates(2)}), 100, 0, 12, 0},
        {"catch pass: one more draw per candidate, rejected above p",
         [](SimulationInputs& in) { in.fmax = 1; },
         Join({Candidate(age3, MonthDraw(12)), ZeroDeviates(2),                 // stock pass
               Candidate(age3, MonthDraw(12)), ZeroDeviates(2), {0.9999f},     // p(29) = 0.99985 < u
               Candidate(age3, MonthDraw(12)), ZeroDeviates(2), {0.0f}}),
         302, 3, 12, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationInputs in = oneFish();
        c.change(in);
        // Rules out a case that passes or fails merely because its inputs would be refused before
        // a run.
        ASSERT_EQ(CheckSimulationInputs(in), QString());
        // Seeding does not restart the script, so the catch pass goes on where the stock pass
        // ended. A script used up begins again from its start, which the count of draws below
        // would reveal.
        ScriptedUniforms draws(c.draws);
        const SimulationResult r = Simulate(in, draws);
        ASSERT_TRUE(r.completed());
        EXPECT_EQ(draws.Draws(), c.used);
        // The generator is seeded once at the start of each pass, and there is a catch pass only
        // when F(max) is above 0.
        EXPECT_EQ(draws.Seeds(), in.fmax > 0 ? 2 : 1);
        EXPECT_EQ(r.SimAgeCount(1, c.age), 1.0f);
        EXPECT_EQ(r.SimBirthCount(1, c.birth), 1.0f);
        EXPECT_EQ(r.SimLF(1, c.lengthClass), 1.0f);
        EXPECT_EQ(sumRow(r.SimLF, 1), 1.0f);
        // The mean of one fish is the midlength of its class, not its own length: 29.67 falls in
        // class 29 and counts as 29.5.
        EXPECT_EQ(r.SimAgeSumL(1, c.age), c.lengthClass + 0.5f);
        EXPECT_EQ(r.SimAgeSumL2(1, c.age), 0.0f) << "a single fish has no variance";
    }
}

// After a run SimAgeSumL holds the mean length and SimAgeSumL2 the variance with divisor n - 1,
// whatever their names suggest. The lengths are cut to whole classes first; uncut, the two fish
// here would average 19.12 instead of 19.
TEST(SimulationModel, AgeGroupMeanAndVarianceUseTheTruncatedLengths)
{
    // Two fish of age group 0: t = 0.5 (length 15.83) and t = 11/12 (length 22.41).
    SimulationInputs in = oneFish();
    in.fishPerSample = 2;
    ScriptedUniforms draws(Join({Candidate(AgeDraw(0, 4), MonthDraw(6)), ZeroDeviates(2),
                                 Candidate(AgeDraw(0, 4), MonthDraw(1)), ZeroDeviates(2)}));
    const SimulationResult r = Simulate(in, draws);
    ASSERT_TRUE(r.completed());
    EXPECT_EQ(r.SimAgeCount(1, 0), 2.0f);
    EXPECT_EQ(r.SimAgeSumL(1, 0), 19.0f);  // (15 + 22) / 2 + 0.5
    EXPECT_EQ(r.SimAgeSumL2(1, 0), 24.5f); // (15² + 22² - 37² / 2) / 1
    // Groups without fish stay at 0; their mean must not be divided by a count of 0.
    for (int a = 1; a <= 3; ++a) {
        EXPECT_EQ(r.SimAgeCount(1, a), 0.0f);
        EXPECT_EQ(r.SimAgeSumL(1, a), 0.0f);
        EXPECT_EQ(r.SimAgeSumL2(1, a), 0.0f);
    }
}

// Checks rules that hold whatever the inputs: each sample has its full number of fish in the
// length, age and birth tallies, and the birth weights turn with the month of the sample.
TEST(SimulationModel, TalliesHoldEveryFishOfEverySample)
{
    const struct {
        const char* name;
        std::function<void(SimulationInputs&)> change;
    } cases[] = {
        {"defaults (catch pass)", [](SimulationInputs&) {}},
        {"no fishing (stock pass only)", [](SimulationInputs& in) { in.fmax = 0; }},
        {"thirteen samples one month apart", [](SimulationInputs& in) { in.samples = 13; }},
        {"twelve months apart", [](SimulationInputs& in) { in.monthsBetween = 12; }},
        {"no months apart", [](SimulationInputs& in) { in.monthsBetween = 0; }},
        {"seasonal growth with variability everywhere",
         [](SimulationInputs& in) {
             in.c = 0.8f;
             in.cvC = 0.2f;
             in.wp = 0.3f;
             in.cvWP = 0.2f;
         }},
        {"fish longer than the last class (Loo 250, class interval 2)",
         [](SimulationInputs& in) {
             // Some fish outgrow the length classes here. They must be counted in the last class,
             // or the row sums would fall short of the sample size.
             in.loo = 250;
             in.classInterval = 2;
             in.fmax = 0;
         }},
        {"Loo 80 with CV 0.2 (100 classes)",
         [](SimulationInputs& in) {
             in.loo = 80;
             in.l50 = 30;
             in.l75 = 35;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationInputs in = DefaultSimulationInputs();
        c.change(in);
        ASSERT_EQ(CheckSimulationInputs(in), QString());
        SplitMix64 random;
        std::vector<int> passes;
        SimulationControl control;
        control.progress = [&passes](int pass, std::int64_t, std::int64_t) {
            // Notes a pass only when it differs from the one before, so {1, 2} proves that the
            // catch pass follows the stock pass and that neither comes back.
            if (passes.empty() || passes.back() != pass)
                passes.push_back(pass);
        };
        const SimulationResult r = Simulate(in, random, control);
        ASSERT_TRUE(r.completed());
        EXPECT_EQ(r.catchPass, in.fmax > 0);
        EXPECT_EQ(passes, in.fmax > 0 ? (std::vector<int>{1, 2}) : (std::vector<int>{1}));
        // The classes are numbered from 0, so the last column is one below their count.
        EXPECT_EQ(r.SimLF.colHi(), r.setup.classCount - 1);
        const float n = static_cast<float>(in.fishPerSample);
        for (int s = 1; s <= in.samples; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(sumRow(r.SimLF, s), n);
            EXPECT_EQ(sumRow(r.SimAgeCount, s), n);
            EXPECT_EQ(sumRow(r.SimBirthCount, s), n);
            const int o = r.monthOffset[static_cast<std::size_t>(s - 1)];
            // The offset in months from the first sample, kept within a year: sample 13 at one
            // month apart gives 12 % 12 = 0 and so repeats the weights of sample 1.
            EXPECT_EQ(o, ((s - 1) * in.monthsBetween) % 12);
            for (int j = 1; j <= 12; ++j) {
                // Moves the weights by the offset and keeps the index in 1 to 12: with an offset
                // of 6, index 1 takes the weight of month 7 and index 7 wraps to month 1.
                EXPECT_EQ(r.SimBirthProb(s, j), r.setup.monthWeight[static_cast<std::size_t>((o + j - 1) % 12 + 1)]);
                if (r.SimBirthProb(s, j) == 0) {
                    EXPECT_EQ(r.SimBirthCount(s, j), 0.0f) << "month " << j;
                }
            }
            // The oldest group fits the age window (t_max = 3) only with birth-month index 12.
            if (in.loo == 30 && r.SimBirthProb(s, 12) == 0) {
                EXPECT_EQ(r.SimAgeCount(s, 3), 0.0f);
            }
        }
        // Samples count from 1; row 0 exists in the arrays but must receive no fish.
        EXPECT_EQ(sumRow(r.SimLF, 0), 0.0f);
        if (in.samples == 13) {
            for (int j = 1; j <= 12; ++j)
                EXPECT_EQ(r.SimBirthProb(13, j), r.SimBirthProb(1, j));
        }
        if (in.loo == 250) {
            EXPECT_GT(r.SimLF(1, r.setup.classCount - 1), 0.0f);
        }
    }
}

// One generator serves all three runs without being reset here, so equal tallies also show that
// Simulate seeds it from the inputs and does not carry on from the earlier run.
TEST(SimulationModel, SameSeedSameTalliesAnotherSeedOthers)
{
    SimulationInputs in = DefaultSimulationInputs();
    SplitMix64 random;
    const SimulationResult first = Simulate(in, random);
    const SimulationResult second = Simulate(in, random);
    EXPECT_TRUE(first.SimLF == second.SimLF);
    EXPECT_TRUE(first.SimAgeCount == second.SimAgeCount);
    EXPECT_TRUE(first.SimAgeSumL2 == second.SimAgeSumL2);
    EXPECT_TRUE(first.SimBirthCount == second.SimBirthCount);
    in.seed = 101;
    const SimulationResult other = Simulate(in, random);
    EXPECT_FALSE(first.SimLF == other.SimLF);
}

TEST(SimulationModel, ProgressRestartsForTheCatchPassAndEndsAtTheTotal)
{
    for (const float fmax : {0.0f, 1.0f}) {
        SCOPED_TRACE(fmax);
        SimulationInputs in = DefaultSimulationInputs();
        in.fmax = fmax;
        std::vector<std::array<std::int64_t, 3>> calls;
        SimulationControl control;
        control.progress = [&calls](int pass, std::int64_t done, std::int64_t total) {
            calls.push_back({pass, done, total});
        };
        SplitMix64 random;
        ASSERT_TRUE(Simulate(in, random, control).completed());
        ASSERT_FALSE(calls.empty());
        // The total is 12 samples of 50 fish, 600 for each pass. The first call comes before a
        // fish is accepted, with 0 done.
        EXPECT_EQ(calls.front(), (std::array<std::int64_t, 3>{1, 0, 600}));
        EXPECT_EQ(calls.back(), (std::array<std::int64_t, 3>{fmax > 0 ? 2 : 1, 600, 600}));
        // At most 102 calls a pass for 600 fish: progress is reported in steps of about a
        // hundredth, not for each fish.
        EXPECT_LE(calls.size(), fmax > 0 ? 204u : 102u) << "coarse steps";
        if (fmax > 0) {
            // Finds the first call of pass 2, where the count has to start from 0 again instead of
            // running on from 600.
            const auto restart = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c[0] == 2; });
            ASSERT_NE(restart, calls.end());
            EXPECT_EQ((*restart)[1], 0);
        }
    }
}

TEST(SimulationModel, AConfigurationThatAcceptsNoFishStopsAtTheBound)
{
    // Age group 0 only; ages from L10 = 16 (t_min 0.51) need birth-month
    // index 5 or lower, and only months 6 to 12 recruit.
    SimulationInputs in = DefaultSimulationInputs();
    in.ageGroups = 0;
    in.strength = {1};
    in.mortality = {1};
    in.l50 = 20;
    in.l75 = 22;
    // Twelve months apart means an offset of 0 for each sample, so the later ones would be no more
    // workable than the first.
    in.monthsBetween = 12;
    in.recruitment = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    // The inputs pass the check, so it is left to the run itself to notice that no candidate can
    // be accepted. Without a bound it would draw for ever.
    ASSERT_EQ(CheckSimulationInputs(in), QString());
    SplitMix64 random;
    const SimulationResult r = Simulate(in, random);
    EXPECT_EQ(r.status, SimulationResult::Status::NoFishAccepted);
    EXPECT_EQ(r.stuckSample, 1);

    // The same with the first sample workable and the second not.
    // January recruits are 11/12 years old in sample 1; six months on, in
    // sample 2, they come as birth-month index 7, aged 5/12 < t_min.
    in.monthsBetween = 6;
    in.samples = 2;
    in.recruitment = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    SimulationControl control;
    // A bound given by the caller. It still leaves sample 1 room to finish, though only one of its
    // twelve birth months has any weight.
    control.rejectionLimit = 200000;
    const SimulationResult second = Simulate(in, random, control);
    EXPECT_EQ(second.status, SimulationResult::Status::NoFishAccepted);
    EXPECT_EQ(second.stuckSample, 2);
}

// The flag is up before the run starts, and with these inputs the run would otherwise complete.
// The control holds only a pointer to it, so the flag must outlive the run.
TEST(SimulationModel, ACancelledRunStops)
{
    std::atomic<bool> cancel{true};
    SimulationControl control;
    control.cancel = &cancel;
    SplitMix64 random;
    EXPECT_EQ(Simulate(DefaultSimulationInputs(), random, control).status, SimulationResult::Status::Cancelled);
}

// PopulationLF has to be a copy of the stock pass, since the catch pass tallies into SimLF as
// well. A second run with the same seed, stopped between the passes, supplies the stock tallies to
// compare with.
TEST(SimulationModel, ThePopulationKeepsTheStockPassWhenTheCatchPassFollows)
{
    for (const float fmax : {0.0f, 1.0f}) {
        SCOPED_TRACE(fmax);
        SimulationInputs in = DefaultSimulationInputs();
        in.fmax = fmax;
        SplitMix64 random;
        const SimulationResult full = Simulate(in, random);
        ASSERT_TRUE(full.completed());
        // The same run stopped as the catch pass begins holds the stock pass alone.
        std::atomic<bool> cancel{false};
        SimulationControl control;
        control.cancel = &cancel;
        // Pass 2 reports once with 0 done before it has fish, so the flag goes up at its very
        // beginning. Without fishing there is no pass 2 and the run completes.
        control.progress = [&cancel](int pass, std::int64_t, std::int64_t) {
            if (pass == 2)
                cancel = true;
        };
        const SimulationResult stock = Simulate(in, random, control);
        EXPECT_TRUE(full.PopulationLF == stock.SimLF);
        // Without fishing the population and the samples are the same tally; with it, selection by
        // the gear must make them differ.
        EXPECT_EQ(full.PopulationLF == full.SimLF, fmax == 0);
    }
}
