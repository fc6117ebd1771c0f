// Reading and checking the simulation's inputs before a run.
#include "SimulationFixtures.h"

#include "analyses/simulation/SimulationInputs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// The box texts that must read as DefaultSimulationInputs(). The two are kept in step by hand: a
// default changed in one has to be changed in the other, or the first test below fails.
SimulationTexts defaultTexts()
{
    SimulationTexts t;
    t.samples = "12";
    t.monthsBetween = "1";
    t.fishPerSample = "50";
    t.classInterval = "1";
    t.ageGroups = "3";
    t.seed = "100";
    // The cases below change these by position: Loo is 0, K is 2 with its CV at 3, and C is 4. In
    // the selection texts L50, L75, R75, R50 and F(max) stand at 0 to 4.
    t.population = {"30.00", "0.200", "1.50", "0.200", "0.00", "0.000", "0.00", "0.000"};
    t.selection = {"9.50", "12.00", "50.00", "51.00", "1.00"};
    const char* recruitment[12] = {"0", "0", "0", "1", "1", "2", "3", "1", "0", "0", "0", "0"};
    for (int m = 0; m < 12; ++m)
        t.recruitment[static_cast<std::size_t>(m)] = recruitment[m];
    t.strength = {"1.00", "1.00", "1.00", "1.00"};
    t.mortality = {"4.30", "3.60", "2.90", "2.20"};
    return t;
}

// Compares the floats exactly, so the text 0.200 has to read as the very float 0.2f. A field added
// to SimulationInputs must be added here too, or a difference in it goes unnoticed.
bool sameInputs(const SimulationInputs& a, const SimulationInputs& b)
{
    return a.samples == b.samples && a.monthsBetween == b.monthsBetween && a.fishPerSample == b.fishPerSample &&
           a.classInterval == b.classInterval && a.ageGroups == b.ageGroups && a.seed == b.seed && a.loo == b.loo &&
           a.cvLoo == b.cvLoo && a.k == b.k && a.cvK == b.cvK && a.c == b.c && a.cvC == b.cvC && a.wp == b.wp &&
           a.cvWP == b.cvWP && a.l50 == b.l50 && a.l75 == b.l75 && a.r75 == b.r75 && a.r50 == b.r50 &&
           a.fmax == b.fmax && a.recruitment == b.recruitment && a.strength == b.strength &&
           a.mortality == b.mortality;
}
} // namespace

TEST(SimulationInputs, TheDefaultsReadAsTheModelsInputs)
{
    SimulationInputs in;
    EXPECT_EQ(ReadSimulationInputs(defaultTexts(), in), QString());
    EXPECT_TRUE(sameInputs(in, DefaultSimulationInputs()));
}

// Each case starts from texts that read without complaint and changes just what it needs, so the
// message found can be put down to that change.
TEST(SimulationInputs, EveryUnusableInputIsRefusedWithItsMessage)
{
    using Change = std::function<void(SimulationTexts&)>;
    const struct {
        const char* name;
        Change change;
        const char* message; // a fragment of the message
    } cases[] = {
        {"no samples", [](SimulationTexts& t) { t.samples = "0"; }, "number of monthly samples"},
        {"empty samples box", [](SimulationTexts& t) { t.samples = ""; }, "number of monthly samples"},
        {"fractional samples", [](SimulationTexts& t) { t.samples = "2.5"; }, "number of monthly samples"},
        {"13 months apart", [](SimulationTexts& t) { t.monthsBetween = "13"; }, "months separating samples"},
        {"half a month apart", [](SimulationTexts& t) { t.monthsBetween = "0.5"; }, "months separating samples"},
        {"negative months", [](SimulationTexts& t) { t.monthsBetween = "-1"; }, "months separating samples"},
        {"no fish", [](SimulationTexts& t) { t.fishPerSample = "0"; }, "fishes per sample"},
        {"class interval 0", [](SimulationTexts& t) { t.classInterval = "0"; }, "class interval must be greater"},
        {"class interval text", [](SimulationTexts& t) { t.classInterval = "one"; }, "class interval"},
        {"100 age groups", [](SimulationTexts& t) { t.ageGroups = "100"; }, "number of age groups"},
        {"seed text", [](SimulationTexts& t) { t.seed = "x"; }, "seed number"},
        {"Loo 0", [](SimulationTexts& t) { t.population[0] = "0"; }, "asymptotic length (Loo) must"},
        {"K 0", [](SimulationTexts& t) { t.population[2] = ""; }, "growth constant (K) must"},
        {"C text", [](SimulationTexts& t) { t.population[4] = "abc"; }, "amplitude of oscillation"},
        {"negative CV", [](SimulationTexts& t) { t.population[3] = "-0.1"; }, "variabilities"},
        {"L50 0", [](SimulationTexts& t) { t.selection[0] = "0"; }, "(L50) must be greater"},
        {"L75 = L50", [](SimulationTexts& t) { t.selection[1] = "9.5"; }, "(L75) must differ"},
        {"R50 0", [](SimulationTexts& t) {
             t.selection[2] = "1";
             t.selection[3] = "0";
         }, "(R50) must not be 0"},
        {"R75 = R50", [](SimulationTexts& t) { t.selection[2] = "51"; }, "(R75) must differ"},
        {"negative F", [](SimulationTexts& t) { t.selection[4] = "-1"; }, "F(max) must not be negative"},
        {"F text", [](SimulationTexts& t) { t.selection[4] = "1..0"; }, "F(max)"},
        {"L10 at Loo", [](SimulationTexts& t) {
             // L10 lies twice the distance from L50 to L75 below L50, since ln 9 is twice ln 3 on
             // the logistic curve: 40 - 2 * (45 - 40) = 30, which equals Loo and is already too
             // long.
             t.selection[0] = "40";
             t.selection[1] = "45";
         }, "must be smaller than Loo"},
        {"L10 above Loo through a wide ogive", [](SimulationTexts& t) {
             // With L75 below L50 the distance turns negative and L10 lands above L50: 29 - 2 *
             // (28 - 29) = 31, over the Loo of 30.
             t.selection[0] = "29";
             t.selection[1] = "28";
         }, "must be smaller than Loo"},
        {"no recruitment", [](SimulationTexts& t) { t.recruitment.fill("0"); }, "relative recruitment greater than 0"},
        {"recruitment text", [](SimulationTexts& t) { t.recruitment[6] = "three"; }, "recruitment of month 7"},
        {"no strength", [](SimulationTexts& t) { t.strength = {"0", "0", "0", ""}; }, "strength greater than 0"},
        {"strength text", [](SimulationTexts& t) { t.strength[2] = "?"; }, "strength of age group 2"},
        {"mortality text", [](SimulationTexts& t) { t.mortality[3] = "?"; }, "natural mortality of age group 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationTexts texts = defaultTexts();
        c.change(texts);
        // Begins with a filled set and a seed that none of the texts holds, so a reader that
        // stored values before it found the fault would be seen.
        SimulationInputs in = DefaultSimulationInputs();
        in.seed = 7; // untouched by a refusal
        const QString message = ReadSimulationInputs(texts, in);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_EQ(in.seed, 7.0f);
    }
}

// The two parsers differ at 0 only: no age group beyond group 0 is a valid choice, whereas an area
// count has to be at least 1. Both stop at 99.
TEST(SimulationInputs, BoxesThatSizeTheGridsTakeWholeNumbersOnly)
{
    // The flags tell whether each parser takes the text; value counts only where a flag is true.
    const struct {
        const char* text;
        bool ages, areas;
        int value;
    } cases[] = {{"0", true, false, 0}, {"3", true, true, 3}, {"99", true, true, 99}, {"100", false, false, 0},
                 {"", false, false, 0}, {"2.5", false, false, 0}, {"-1", false, false, 0}, {"x", false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // None of the texts stands for -5, so finding it afterwards shows that a refused text left
        // the variable alone.
        int ages = -5, areas = -5;
        EXPECT_EQ(ParseAgeGroupCount(c.text, ages), c.ages);
        EXPECT_EQ(ParseAreaCount(c.text, areas), c.areas);
        EXPECT_EQ(ages, c.ages ? c.value : -5);
        EXPECT_EQ(areas, c.areas ? c.value : -5);
    }
}
