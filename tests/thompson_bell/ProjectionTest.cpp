// The projection: a case worked by hand, fleets sharing one stock, the
// survivors chain, edge cases, and the refusals that keep earlier results.
#include "TBFixtures.h"

#include "datafiles/SPCFile.h"

#include <cmath>
#include <functional>

namespace {

// SmallSpecies with a seventh group (40 to 45 cm), below its Loo of 60.
SpeciesTableData SevenGroups(const QString& name)
{
    SpeciesTableData t = SmallSpecies(name);
    t.noGroups = 7;
    t.F.push_back(0.7);
    t.value.push_back(3);
    t.Loo = 60;
    return t;
}

ThompsonBellInput OneFleet(const SpeciesTableData& t, std::vector<double> catches)
{
    ThompsonBellInput in;
    in.species = {t};
    in.fleets = {FleetEffort{}};
    in.catches = {{std::move(catches)}};
    return in;
}

TEST(Projection, OneFleetMatchesHandWorkedGroups)
{
    // Two 10 cm groups from 10 cm, Loo 100, M/2K = 0.5, W = 0.001 L^3.
    SpeciesTableData t;
    t.name = QStringLiteral("Hand");
    t.lowerLimit = 10;
    t.classSize = 10;
    t.noGroups = 2;
    t.Loo = 100;
    t.K = 0.5;
    t.M = 0.5;
    t.a = 0.001;
    t.b = 3;
    t.recruit = 1000;
    t.F = {0.5, 1.0};
    t.value = {2, 3};
    ThompsonBellInput in = OneFleet(t, {});
    // A fleet without catch rows in a one-fleet scenario is still projected.
    ThompsonBellResult r;
    ASSERT_TRUE(ThompsonBell(in, r));
    ASSERT_TRUE(r.pairCaught(0, 0));

    const int k = 10; // f-factor 1.0
    const double H1 = std::sqrt(90.0 / 80.0), W1 = 0.0005 * (1000 + 8000), W2 = 0.0005 * (8000 + 27000);
    const double Z1 = 1.0, E1 = 0.5;
    const double N2 = 1000 * (1 / H1 - E1) / (H1 - E1);
    const double D1 = (1000 - N2) / Z1;
    const double D2 = N2 / 1.5; // last group: all survivors
    EXPECT_NEAR(r.pairBiomass(0, 0, k, 0), D1 * W1, 1e-3);
    EXPECT_NEAR(r.pairYield(0, 0, k, 0), 0.5 * D1 * W1, 1e-3);
    EXPECT_NEAR(r.pairValue(0, 0, k, 0), 0.5 * D1 * W1 * 2, 1e-3);
    EXPECT_NEAR(r.pairYield(0, 0, k, 1), 1.0 * D2 * W2, 1e-2);
    EXPECT_NEAR(r.totalYield[k], 0.5 * D1 * W1 + D2 * W2, 1e-2);
    EXPECT_NEAR(r.totalBiomass[k], D1 * W1 + D2 * W2, 1e-2);
    // f-factor 0: no yield, biomass from natural deaths only.
    EXPECT_EQ(r.totalYield[0], 0);
    const double N2m = 1000 / (H1 * H1); // E = 0
    EXPECT_NEAR(r.totalBiomass[0], (1000 - N2m) / 0.5 * W1 + N2m / 0.5 * W2, 1e-2);
    EXPECT_EQ(r.totalYield[41], 0);
}

TEST(Projection, FleetsSharingAStockSplitItsYieldWithoutChangingTotals)
{
    // Enough recruits that every fleet's catch stays at one fish or more.
    SpeciesTableData t = SmallSpecies();
    t.recruit = 1e8;
    const std::vector<double> catches = {100, 200, 300, 400, 500, 600};
    ThompsonBellResult one;
    ASSERT_TRUE(ThompsonBell(OneFleet(t, catches), one));

    for (double share : {0.5, 0.3, 0.9}) {
        ThompsonBellInput two;
        two.species = {t};
        two.fleets = {FleetEffort{}, FleetEffort{}};
        std::vector<double> a, b;
        for (double c : catches) {
            a.push_back(c * share);
            b.push_back(c * (1 - share));
        }
        two.catches = {{a, b}};
        ThompsonBellResult r;
        ASSERT_TRUE(ThompsonBell(two, r));
        for (int k = 0; k < kFactorSteps; ++k) {
            SCOPED_TRACE(testing::Message() << "share " << share << " step " << k);
            EXPECT_NEAR(r.totalBiomass[k], one.totalBiomass[k], 1e-4 * (1 + one.totalBiomass[k]));
            EXPECT_NEAR(r.totalYield[k], one.totalYield[k], 1e-4 * (1 + one.totalYield[k]));
            EXPECT_NEAR(r.totalValue[k], one.totalValue[k], 1e-4 * (1 + one.totalValue[k]));
            for (int g = 0; g < r.groupCount; ++g) {
                SCOPED_TRACE(g);
                const double y = one.pairYield(0, 0, k, g);
                EXPECT_NEAR(r.pairYield(0, 0, k, g), share * y, 1e-4 * (1 + y));
                EXPECT_NEAR(r.pairYield(0, 1, k, g), (1 - share) * y, 1e-4 * (1 + y));
                EXPECT_EQ(r.pairBiomass(0, 0, k, g), r.pairBiomass(0, 1, k, g));
            }
        }
    }
}

TEST(Projection, SurvivorsNeverTurnNegativeAtHighEffort)
{
    // Near Loo the exploitation ratio passes 1/H at high f-factors.
    ThompsonBellResult r;
    ASSERT_TRUE(ThompsonBell(OneFleet(SmallSpecies(), {}), r));
    for (int k = 0; k < kFactorSteps; ++k) {
        EXPECT_GE(r.totalBiomass[k], 0) << k;
        for (int g = 0; g < r.groupCount; ++g) {
            EXPECT_GE(r.pairBiomass(0, 0, k, g), 0) << k << " " << g;
            EXPECT_GE(r.pairYield(0, 0, k, g), 0) << k << " " << g;
        }
    }
    // At f-factor 4 the fifth group (30-35 cm) takes every fish entering it:
    // the sixth group gets none.
    EXPECT_EQ(r.pairBiomass(0, 0, 40, 5), 0);
}

struct EdgeCase {
    const char* name;
    std::function<void(ThompsonBellInput&)> setup;
    std::function<void(const ThompsonBellResult&)> check;
};

TEST(Projection, EdgeCases)
{
    const std::vector<EdgeCase> cases = {
        {"fixed fleet gives the same entries at every step",
         [](ThompsonBellInput& in) { in.fleets[0] = {false, 1.5, QStringLiteral("1.5")}; },
         [](const ThompsonBellResult& r) {
             EXPECT_GT(r.totalYield[0], 0);
             EXPECT_EQ(r.totalYield[0], r.totalYield[40]);
             EXPECT_EQ(r.pairBiomass(0, 0, 0, 2), r.pairBiomass(0, 0, 40, 2));
         }},
        {"groups reaching Loo stay empty",
         [](ThompsonBellInput& in) { in.species[0].Loo = 30; },
         [](const ThompsonBellResult& r) {
             EXPECT_GT(r.pairBiomass(0, 0, 10, 2), 0); // 20-25 cm
             for (int g = 3; g < 6; ++g)
                 EXPECT_EQ(r.pairBiomass(0, 0, 10, g), 0) << g;
         }},
        {"groups past a table's rows, up to another table's NoGroups, have F and value 0",
         [](ThompsonBellInput& in) {
             in.species[0].Loo = 60; // group 7 (40 to 45 cm) still lies below Loo
             in.catches[0][0].push_back(1);
             in.species.push_back(SevenGroups(QStringLiteral("Bigger")));
             in.catches.push_back({{1, 1, 1, 1, 1, 1, 1}});
         },
         [](const ThompsonBellResult& r) {
             EXPECT_GT(r.pairValue(0, 0, 10, 5), 0);
             EXPECT_GT(r.pairBiomass(0, 0, 10, 6), 0);
             EXPECT_EQ(r.pairYield(0, 0, 10, 6), 0);
             EXPECT_EQ(r.pairValue(0, 0, 10, 6), 0);
             EXPECT_GT(r.pairValue(1, 0, 10, 6), 0);
         }},
        {"catches below one fish count as none, biomass remains",
         [](ThompsonBellInput& in) { in.species[0].recruit = 5; },
         [](const ThompsonBellResult& r) {
             EXPECT_EQ(r.totalYield[10], 0);
             EXPECT_GT(r.totalBiomass[10], 0);
         }},
        {"a fleet without catch rows beside another is not projected",
         [](ThompsonBellInput& in) {
             in.fleets.push_back(FleetEffort{});
             in.catches[0] = {{10, 10, 10, 0, 10, 10}, {}};
         },
         [](const ThompsonBellResult& r) {
             EXPECT_FALSE(r.pairCaught(0, 1));
             EXPECT_EQ(r.pairBiomass(0, 1, 10, 0), 0);
             EXPECT_GT(r.pairYield(0, 0, 10, 0), 0);
             EXPECT_EQ(r.pairYield(0, 0, 10, 3), 0); // no catch in the group: F = 0
             EXPECT_GT(r.pairBiomass(0, 0, 10, 3), 0);
         }},
        {"one pair with selection: every row counts, groups past the rows get no F",
         [](ThompsonBellInput& in) {
             in.catches[0][0] = {0, 0, 0, 0};
             in.selection = SelectionValues{15, 20, kNegligibleR75, kNegligibleR50};
         },
         [](const ThompsonBellResult& r) {
             EXPECT_GT(r.pairYield(0, 0, 10, 3), 0);
             EXPECT_EQ(r.pairYield(0, 0, 10, 4), 0);
         }},
        {"selection with R50 = 0 leaves no fishing mortality",
         [](ThompsonBellInput& in) { in.selection = SelectionValues{15, 20, 30, 0}; },
         [](const ThompsonBellResult& r) {
             for (int k = 0; k < kFactorSteps; ++k)
                 EXPECT_EQ(r.totalYield[k], 0);
         }},
        {"records after NoGroups (a length-structured VPA's plus groups) are not projected",
         [](ThompsonBellInput& in) {
             in.species[0].F.insert(in.species[0].F.end(), {5, 5});
             in.species[0].value.insert(in.species[0].value.end(), {9, 9});
         },
         [](const ThompsonBellResult& r) {
             ThompsonBellResult plain;
             ASSERT_TRUE(ThompsonBell(OneFleet(SmallSpecies(), {1, 1, 1, 1, 1, 1}), plain));
             EXPECT_EQ(r.groupCount, 6);
             EXPECT_EQ(r.yield, plain.yield);
             EXPECT_EQ(r.totalValue, plain.totalValue);
         }},
        {"the larger NoGroups sets the group count; step 41 stays empty",
         [](ThompsonBellInput& in) {
             in.species.push_back(SevenGroups(QStringLiteral("Bigger")));
             in.catches.push_back({{}});
         },
         [](const ThompsonBellResult& r) {
             EXPECT_EQ(r.groupCount, 7);
             EXPECT_GT(r.pairBiomass(1, 0, 10, 6), 0);
             EXPECT_EQ(r.pairBiomass(0, 0, 10, 6), 0);
             EXPECT_EQ(r.totalBiomass[41], 0);
         }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ThompsonBellInput in = OneFleet(SmallSpecies(), {1, 1, 1, 1, 1, 1});
        c.setup(in);
        ThompsonBellResult r;
        ASSERT_TRUE(ThompsonBell(in, r));
        c.check(r);
    }
}

const QString kZeroCatches = QStringLiteral(
    "The catch indices of the species 'Sardine' are 0 for every fleet and length group, so no fleet would catch it. "
    "Please enter its catches or catch indices (1.0 where the fleets fish alike) in the scenario before proceeding.");

TEST(Projection, RefusalsNameTheProblemAndKeepEarlierResults)
{
    const struct {
        const char* name;
        std::function<void(ThompsonBellInput&)> setup;
        QString message;
        QString title;
    } cases[] = {
        {"class sizes differ",
         [](ThompsonBellInput& in) {
             SpeciesTableData s = SmallSpecies(QStringLiteral("Other"));
             s.classSize = 2;
             in.species.push_back(s);
             in.catches.push_back({{}});
         },
         QStringLiteral("ERROR! The class intervals are not the same for all the species files. Please correct the "
                        "files before proceeding."),
         QStringLiteral("Invalid File...")},
        {"K = 0", [](ThompsonBellInput& in) { in.species[0].K = 0; },
         QStringLiteral("The species table /d/sardine.spc cannot be projected. The \"VBGF Growth Constant (K)\" must be from 0.001 to 10. "
                        "Please correct the input."),
         QStringLiteral("Invalid File...")},
        {"M = 0", [](ThompsonBellInput& in) { in.species[0].M = 0; },
         QStringLiteral("The species table /d/sardine.spc cannot be projected. The \"Natural Mortality (M)\" must be from 0.001 to 10. "
                        "Please correct the input."),
         QStringLiteral("Invalid File...")},
        {"Class Size = 0", [](ThompsonBellInput& in) { in.species[0].classSize = 0; },
         QStringLiteral("The species table /d/sardine.spc cannot be projected. The \"Class size\" must be from 0.001 to 99999. "
                        "Please correct the input."),
         QStringLiteral("Invalid File...")},
        // NoGroups against the arrays: 0 groups, or more groups than records.
        {"NoGroups 0", [](ThompsonBellInput& in) { in.species[0].noGroups = 0; },
         QStringLiteral("The species table /d/sardine.spc cannot be projected: its field NoGroups is 0, so it has no "
                        "length group."),
         QStringLiteral("Invalid File...")},
        {"NoGroups above the F-array", [](ThompsonBellInput& in) { in.species[0].F.pop_back(); },
         QStringLiteral("The species table /d/sardine.spc cannot be projected: its field NoGroups is 6, but its table "
                        "F-array holds 5 records, one per length group."),
         QStringLiteral("Invalid File...")},
        {"NoGroups above the values, in a second table",
         [](ThompsonBellInput& in) {
             SpeciesTableData s = SevenGroups(QStringLiteral("Anchovy"));
             s.path = QStringLiteral("/d/anchovy.spc");
             s.value.pop_back();
             in.species.push_back(s);
             in.catches.push_back({{}});
         },
         QStringLiteral("The species table /d/anchovy.spc cannot be projected: its field NoGroups is 7, but its table "
                        "Value holds 6 records, one per length group."),
         QStringLiteral("Invalid File...")},
        {"selection L50 = 0", [](ThompsonBellInput& in) { in.selection = SelectionValues{0, 20, 30, 40}; },
         QStringLiteral("ERROR! Please correct the selection parameters encoded."), QStringLiteral("Invalid Input...")},
        // Catch indices only share F among fleets: all 0 would leave the
        // species uncaught at every f-factor, with no word.
        {"two fleets, every catch index 0",
         [](ThompsonBellInput& in) {
             in.fleets = {FleetEffort{}, FleetEffort{}};
             in.catches = {{{0, 0, 0, 0, 0, 0}, {0, 0, 0}}};
         },
         kZeroCatches, QStringLiteral("Invalid Input...")},
        {"one fleet, two species, every catch of one 0",
         [](ThompsonBellInput& in) {
             in.species.push_back(SmallSpecies(QStringLiteral("Anchovy")));
             in.catches = {{{1, 1, 1, 1, 1, 1}}, {{0, 0, 0, 0, 0, 0}}};
         },
         QString(kZeroCatches).replace(QStringLiteral("Sardine"), QStringLiteral("Anchovy")),
         QStringLiteral("Invalid Input...")},
    };
    ThompsonBellInput good = OneFleet(SmallSpecies(), {});
    good.species[0].path = QStringLiteral("/d/sardine.spc");
    ThompsonBellResult earlier;
    ASSERT_TRUE(ThompsonBell(good, earlier));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThompsonBellInput in = good;
        c.setup(in);
        ThompsonBellResult r = earlier;
        QString message, title;
        EXPECT_FALSE(ThompsonBell(in, r, &message, &title));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(r.yield, earlier.yield);
        EXPECT_EQ(r.totalBiomass, earlier.totalBiomass);
    }
}

TEST(Projection, SpeciesTablesOutsideTheEditorsRangesAreRefusedByName)
{
    // Values a hand-made species table may hold and the species table editor
    // does not save: each is refused, naming the file and the field, and the
    // earlier results stay.
    const struct {
        const char* label; // as the message quotes it, never twice
        std::function<void(SpeciesTableData&)> set;
    } cases[] = {
        {"\"Recruitment to the Fishery\"", [](SpeciesTableData& t) { t.recruit = -1e6; }},
        {"\"Recruitment to the Fishery\"", [](SpeciesTableData& t) { t.recruit = 2e15; }},
        {"'b' Coefficient", [](SpeciesTableData& t) { t.b = -3; }},
        {"'b' Coefficient", [](SpeciesTableData& t) { t.b = 11; }},
        {"'a' Coefficient", [](SpeciesTableData& t) { t.a = -0.01; }},
        {"\"Asymptotic length (Loo)\"", [](SpeciesTableData& t) { t.Loo = 1e38; }},
        {"\"Natural Mortality (M)\"", [](SpeciesTableData& t) { t.M = 1e30; }},
        {"\"Class size\"", [](SpeciesTableData& t) { t.classSize = 1e30; }},
        {"\"VBGF Growth Constant (K)\"", [](SpeciesTableData& t) { t.K = 1e-30; }},
        {"\"VBGF Growth Constant (K)\"", [](SpeciesTableData& t) { t.K = std::nan(""); }},
        {"\"Terminal Fishing Mortality (Ft)\"", [](SpeciesTableData& t) { t.Ft = -0.5; }},
        {"\"Smallest Class Lower Limit\"", [](SpeciesTableData& t) { t.lowerLimit = -5; }},
    };
    ThompsonBellInput good = OneFleet(SmallSpecies(), {});
    good.species[0].path = QStringLiteral("/d/sardine.spc");
    ThompsonBellResult earlier;
    ASSERT_TRUE(ThompsonBell(good, earlier));
    for (const auto& c : cases) {
        ThompsonBellInput in = good;
        c.set(in.species[0]);
        ThompsonBellResult r = earlier;
        QString message, title;
        EXPECT_FALSE(ThompsonBell(in, r, &message, &title)) << c.label;
        EXPECT_TRUE(message.startsWith(QStringLiteral("The species table /d/sardine.spc cannot be projected. ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("The %1 must be from ").arg(QLatin1String(c.label))))
            << c.label << ": " << message.toStdString();
        EXPECT_EQ(title, "Invalid File...");
        EXPECT_EQ(r.totalYield, earlier.totalYield) << c.label;
    }

    // The ends of every range pass, also as the 32-bit numbers a file holds.
    for (const SpeciesHeaderField& f : SpeciesHeaderFields()) {
        if (!f.member)
            continue;
        for (double end : {f.minimum, f.maximum}) {
            SpeciesTableHeader h{QStringLiteral("S"), QString(), 10, 5, 6, 0.8, 0.6, 45, 0.5, 100000, 0.01, 3};
            h.*f.member = double(float(end));
            EXPECT_EQ(SpeciesHeaderOutOfRange(h), nullptr) << f.field << " " << end;
        }
    }
}

TEST(Projection, ATableWhoseFirstGroupReachesLooIsRefusedWithItsValues)
{
    // Groups of 5 cm. A group is projected while its upper limit lies below
    // Loo; the table is refused exactly when none does, and otherwise the
    // first group holds fish at f-factor 0.
    const struct {
        double lowerLimit, loo;
    } cases[] = {{10, 45}, {10, 15.5}, {10, 15}, {10, 12}, {10, 10}, {10, 5}, {39.5, 45}, {40, 45}, {0, 5}, {0, 5.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lowerLimit) + " / Loo " + std::to_string(c.loo));
        ThompsonBellInput in = OneFleet(SmallSpecies(), {});
        SpeciesTableData& t = in.species[0];
        t.path = QStringLiteral("/d/sardine.spc");
        t.lowerLimit = c.lowerLimit;
        t.Loo = c.loo;
        bool anyBelow = false;
        for (int g = 1; g <= t.noGroups; ++g)
            anyBelow = anyBelow || c.lowerLimit + g * t.classSize < c.loo;
        ThompsonBellResult r;
        QString message, title;
        const bool ran = ThompsonBell(in, r, &message, &title);
        EXPECT_EQ(ran, anyBelow) << message.toStdString();
        if (ran) {
            EXPECT_GT(r.pairBiomass(0, 0, 0, 0), 0.f);
            continue;
        }
        const auto number = [](double v) { return QString::number(v); };
        EXPECT_EQ(message, QStringLiteral("The species table /d/sardine.spc cannot be projected. The \"Asymptotic "
                                          "length (Loo)\", %1, must be greater than the upper limit of the first "
                                          "length group, \"Smallest Class Lower Limit\" + \"Class size\" = %2 + 5 = "
                                          "%3: every length group would reach Loo. Please correct the input.")
                               .arg(number(c.loo), number(c.lowerLimit), number(c.lowerLimit + 5)));
        EXPECT_EQ(title, "Invalid File...");
    }
}

TEST(Projection, OneFleetWithSelectionOgiveWorkedByHand)
{
    // Four 10 cm groups from 10 cm, Loo 60, K 0.5, M 0.5 (M/2K = 0.5), W the
    // mean of 0.01 L^3 at the class limits: 45, 175, 455 and 945 g. Selection
    // L50 20, L75 25 (S1 = 20 ln 3 / 5, S2 = S1 / 20), deselection negligible;
    // one species with one fleet counts every catch row as 1, so F = Ft S(Lm).
    const SpeciesTableData t{.name = QStringLiteral("Worked"),
                             .path = QString(),
                             .lowerLimit = 10,
                             .classSize = 10,
                             .noGroups = 4,
                             .Ft = 1,
                             .Loo = 60,
                             .K = 0.5,
                             .M = 0.5,
                             .a = 0.01,
                             .b = 3,
                             .recruit = 1000,
                             .F = {9, 9, 9, 9}, // not used: the selection ogive replaces the F-array
                             .value = {1, 2, 3, 4}};
    // Four catch rows; with one species and one fleet each counts as 1.
    ThompsonBellInput in = OneFleet(t, {5, 0, 7, 2});
    in.selection = SelectionValues{20, 25, kNegligibleR75, kNegligibleR50};
    ThompsonBellResult r;
    ASSERT_TRUE(ThompsonBell(in, r));

    // f = 0: H^2 = (Loo - L1) / (Loo - L2), so N runs 1000, 800, 600, 400,
    // 200; D = (N - N2) / M = 400 in each of the first three groups and
    // N / M = 800 in the last. Biomass = 400 (45 + 175 + 455) + 800 * 945
    // = 1,026,000; no catch, no yield.
    EXPECT_EQ(r.totalYield[0], 0.0);
    EXPECT_NEAR(r.totalBiomass[0], 1026000.0, 0.01);
    EXPECT_EQ(r.totalValue[0], 0.0);

    // f = 1: S(15, 25, 35, 45) = 1/4, 3/4, 27/28, 243/244 = F; Z = 0.5 + F;
    // N2 = N (1/H - E) / (H - E) with E = F / Z, D = (N - N2) / Z (last
    // group N / Z), C = F D:
    //   group 1: N 1000,   N2 715.042, D 379.944, C  94.986, Y  4,274.37
    //   group 2: N 715.042, N2 342.923, D 297.696, C 223.272, Y 39,072.54
    //   group 3: N 342.923, N2  95.668, D 168.857, C 162.826, Y 74,085.88
    //   group 4: N  95.668,             D  63.953, C  63.691, Y 60,188.31
    // Yield 177,621.10; biomass D W summed 206,460.00; value Y times 1..4
    // summed 545,430.33.
    EXPECT_NEAR(r.totalYield[10], 177621.10, 0.05);
    EXPECT_NEAR(r.totalBiomass[10], 206460.00, 0.05);
    EXPECT_NEAR(r.totalValue[10], 545430.33, 0.05);
}

} // namespace
