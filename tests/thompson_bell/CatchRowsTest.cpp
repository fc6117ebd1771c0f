// Each length group takes the catch of the pair's row whose "Length Group"
// names it (its lower limit, or its midlength as the scenario editor stores
// it): scenarios whose rows are in order, shuffled or fewer than the groups,
// projected against two fleets' cohort followed through the groups here;
// rows that repeat a group, leave one out below the last, or name no group,
// refused naming the pair, the group and the lengths.
#include "TBFixtures.h"

#include "WindowWaits.h"
#include "analyses/vpa_prediction/frmThompson.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kScenario = QStringLiteral("/d/fishery.sce");

// Sardine: 6 groups of 5 cm from 10 cm, Loo 45; enough recruits that every
// fleet's catch in every group stays above one fish.
SpeciesTableData Sardine()
{
    SpeciesTableData t = SmallSpecies();
    t.recruit = 1e7;
    return t;
}

// The rows of intended catches (group g's at [g - 1]), labelled by the
// groups' lower limits or midlengths, in the order given (groups from 1).
enum class Label { LowerLimit, Midlength };
std::vector<CatchRecord> Rows(const std::vector<double>& catches, Label label, std::vector<int> order = {})
{
    if (order.empty())
        for (int g = 1; g <= int(catches.size()); ++g)
            order.push_back(g);
    std::vector<CatchRecord> rows;
    for (int g : order)
        rows.push_back({10 + 5.0 * (g - 1) + (label == Label::Midlength ? 2.5 : 0), catches[std::size_t(g - 1)]});
    return rows;
}

// The two pairs' rows as the window reads them, through ProjectionCatches.
bool Project(const std::vector<CatchRecord>& trawl, const std::vector<CatchRecord>& seine, ThompsonBellResult& r,
             QString& message)
{
    ThompsonBellInput in;
    in.species = {Sardine()};
    in.fleets = {FleetEffort{}, FleetEffort{}};
    in.scenarioPath = kScenario;
    in.catches = {{ProjectionCatches(in.species[0], QStringLiteral("Trawl "), trawl, in.catchProblems),
                   ProjectionCatches(in.species[0], QStringLiteral("Seine "), seine, in.catchProblems)}};
    return ThompsonBell(in, r, &message);
}

// Both fleets' yields of one cohort at one f-factor, followed with Jones'
// (1984) length-cohort relation read forwards: the numbers N1 entering a
// group and N2 leaving it satisfy N1 = (N2 H + C) H, H = exp(M dt / 2), dt the
// years to grow through the group (von Bertalanffy), C = (F / Z) (N1 - N2).
// Each fleet's F in a group is its share of the group's catches times the
// F-array's; the numbers-time is (N1 - N2) / Z, in the last group N1 / Z.
struct FleetYields {
    std::vector<double> yield[2], biomass;
};
FleetYields FollowCohort(const std::vector<double> (&catches)[2], double factor)
{
    const SpeciesTableData t = Sardine();
    FleetYields out;
    double entering = t.recruit;
    for (int g = 1; g <= t.noGroups; ++g) {
        const double from = t.lowerLimit + (g - 1) * t.classSize, to = from + t.classSize;
        const double H = std::exp(t.M * std::log((t.Loo - from) / (t.Loo - to)) / t.K / 2);
        double F[2] = {0, 0};
        const double all = catches[0][std::size_t(g - 1)] + catches[1][std::size_t(g - 1)];
        for (int f = 0; f < 2; ++f)
            if (all > 0)
                F[f] = factor * catches[f][std::size_t(g - 1)] / all * t.F[std::size_t(g - 1)];
        const double Z = t.M + F[0] + F[1], E = (F[0] + F[1]) / Z;
        const double leaving = entering * (1 - E * H) / (H * H - E * H);
        const double numbersTime = g == t.noGroups ? entering / Z : (entering - leaving) / Z;
        const double weight = t.a * (std::pow(from, t.b) + std::pow(to, t.b)) / 2;
        for (int f = 0; f < 2; ++f)
            out.yield[f].push_back(F[f] * numbersTime * weight);
        out.biomass.push_back(numbersTime * weight);
        entering = leaving;
    }
    return out;
}

const std::vector<double> kTrawl = {100, 300, 500, 400, 200, 50};
const std::vector<double> kSeine = {400, 100, 100, 300, 600, 900};

TEST(CatchRows, EachGroupTakesTheCatchOfTheRowThatNamesIt)
{
    const struct {
        const char* name;
        std::vector<CatchRecord> trawl, seine;
        std::vector<double> intended[2]; // the catches by group the rows were written for
    } cases[] = {
        {"in group order, by midlength as the editor stores them",
         Rows(kTrawl, Label::Midlength),
         Rows(kSeine, Label::Midlength),
         {kTrawl, kSeine}},
        {"shuffled, by lower limit as older files store them",
         Rows(kTrawl, Label::LowerLimit, {4, 1, 6, 2, 5, 3}),
         Rows(kSeine, Label::Midlength, {6, 5, 4, 3, 2, 1}),
         {kTrawl, kSeine}},
        {"lengths off by less than a hundredth of the class size",
         [] {
             std::vector<CatchRecord> rows = Rows(kTrawl, Label::Midlength, {2, 1, 3, 4, 5, 6});
             for (CatchRecord& c : rows)
                 c.lengthGroup += 0.04;
             return rows;
         }(),
         Rows(kSeine, Label::LowerLimit),
         {kTrawl, kSeine}},
        {"fewer rows than groups: the groups after them take 0",
         Rows({100, 300, 500, 400}, Label::Midlength, {3, 1, 4, 2}),
         Rows(kSeine, Label::LowerLimit),
         {{100, 300, 500, 400, 0, 0}, kSeine}},
        {"rows past the groups projected are left out",
         Rows({100, 300, 500, 400, 200, 50, 7000}, Label::LowerLimit),
         Rows(kSeine, Label::LowerLimit),
         {kTrawl, kSeine}},
    };
    std::vector<ThompsonBellResult> results;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThompsonBellResult r;
        QString message;
        ASSERT_TRUE(Project(c.trawl, c.seine, r, message)) << message.toStdString();
        ASSERT_EQ(r.groupCount, 6);
        for (int k : {5, 10, 20}) {
            const FleetYields expected = FollowCohort(c.intended, k / 10.0);
            for (int f = 0; f < 2; ++f)
                for (int g = 0; g < 6; ++g) {
                    SCOPED_TRACE(testing::Message()
                                 << "f-factor " << k / 10.0 << ", fleet " << f << ", group " << g + 1);
                    const double y = expected.yield[f][std::size_t(g)], b = expected.biomass[std::size_t(g)];
                    EXPECT_NEAR(r.pairYield(0, f, k, g), y, 1e-5 * y);
                    EXPECT_NEAR(r.pairBiomass(0, f, k, g), b, 1e-5 * b);
                }
        }
        results.push_back(r);
    }
    // Shuffled rows give the answer of the rows in order, value for value.
    ASSERT_EQ(results.size(), std::size(cases));
    for (std::size_t i : {1u, 2u, 4u}) {
        EXPECT_EQ(results[i].yield, results[0].yield) << cases[i].name;
        EXPECT_EQ(results[i].value, results[0].value) << cases[i].name;
        EXPECT_EQ(results[i].totalBiomass, results[0].totalBiomass) << cases[i].name;
    }
}

TEST(CatchRows, RowsThatDoNotGiveOneRowPerGroupAreRefusedNamingThePairAndTheGroup)
{
    const auto without = [](std::vector<CatchRecord> rows, std::size_t at) {
        rows.erase(rows.begin() + std::ptrdiff_t(at));
        return rows;
    };
    const auto with = [](std::vector<CatchRecord> rows, CatchRecord extra) {
        rows.push_back(extra);
        return rows;
    };
    const std::vector<CatchRecord> trawl = Rows(kTrawl, Label::Midlength), seine = Rows(kSeine, Label::LowerLimit);
    const double none = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<CatchRecord> trawl, seine;
        const char* pair;
        const char* problem;
    } cases[] = {
        {"a group repeated, once by its midlength, once by its lower limit", with(trawl, {20, 7}), seine,
         "'Sardine' by the fleet 'Trawl'",
         "length group 3 (20 to 25) has 2 rows (length 22.5 with catch 500 and length 20 with catch 7)"},
        {"a group below the last one left out", trawl, without(seine, 1), "'Sardine' by the fleet 'Seine'",
         "length group 2 (15 to 20) has no row of length 15 or 17.5"},
        {"the first group left out (a table whose lower limit went down a class)", without(trawl, 0), seine,
         "'Sardine' by the fleet 'Trawl'", "length group 1 (10 to 15) has no row of length 10 or 12.5"},
        {"a length between a lower limit and a midlength", trawl, with(seine, {26, 3}),
         "'Sardine' by the fleet 'Seine'",
         "the row of length 26 (catch 3) is no length group's lower limit or midlength"},
        {"a length below the first group", with(trawl, {7.5, 2}), seine, "'Sardine' by the fleet 'Trawl'",
         "the row of length 7.5 (catch 2) is no length group's lower limit or midlength"},
        {"a row without a length", trawl, with(seine, {none, 4}), "'Sardine' by the fleet 'Seine'",
         "a row with catch 4 has no length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThompsonBellResult r;
        QString message;
        EXPECT_FALSE(Project(c.trawl, c.seine, r, message));
        EXPECT_EQ(message, QStringLiteral("The catches of the species ") + QLatin1String(c.pair) +
                               QStringLiteral(" in the scenario /d/fishery.sce cannot be projected: each length group "
                                              "takes the catch of the row whose \"Length Group\" is its lower limit "
                                              "or its midlength, but ") +
                               QLatin1String(c.problem) + QLatin1Char('.'));
    }

    // A table whose class size changed after the catches were typed (2 cm
    // groups from 11.2): every row named, the first ten and how many more.
    std::vector<CatchRecord> twoCm;
    for (int g = 0; g < 12; ++g)
        twoCm.push_back({11.2 + 2.0 * g, 1});
    ThompsonBellResult r;
    QString message;
    EXPECT_FALSE(Project(twoCm, seine, r, message));
    EXPECT_TRUE(message.contains(QStringLiteral("but the row of length 11.2 (catch 1) is no length group's lower "
                                                "limit or midlength; the row of length 13.2 (catch 1)")))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("the row of length 29.2 (catch 1) is no length group's lower limit or "
                                                "midlength; 2 more like these.")))
        << message.toStdString();
}

class CatchRowsWindow : public TempDirTest {};

TEST_F(CatchRowsWindow, ComputeRefusesAScenarioWhoseRowsRepeatAGroupAndProjectsItOnceMended)
{
    // Sardine caught by Trawl and Seine; Trawl's rows stored shuffled, one
    // group twice.
    const SpeciesTableData t = Sardine();
    const QString species = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), t);
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    PutScenarioHeader(scenario, {QStringLiteral("Coast"), QString()});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), species}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")},
                                  {QStringLiteral("Seine"), QStringLiteral("/f/seine.flt")}});
    std::vector<CatchRecord> trawl = Rows(kTrawl, Label::LowerLimit, {5, 2, 6, 1, 3, 4});
    trawl.push_back({27.5, 9});
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"),
                     {15, 20, kNegligibleR75, kNegligibleR50}, trawl);
    PutScenarioPair(scenario, QStringLiteral("Seine"), QStringLiteral("Sardine"), {12, 16, 30, 40},
                     Rows(kSeine, Label::Midlength));

    ScopedScriptedResponder messages;
    SetActiveFilePath(scenario);
    frmThompson w;
    w.show();
    ASSERT_TRUE(WaitExposed(&w));
    ASSERT_TRUE(ActivateWindow(&w));
    QTest::mouseClick(w.cmdThompson[0], Qt::LeftButton);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_EQ(
        messages->lastText(),
        QStringLiteral("The catches of the species 'Sardine' by the fleet 'Trawl' in the scenario ") + scenario +
            QStringLiteral(" cannot be projected: each length group takes the catch of the row whose \"Length "
                           "Group\" is its lower limit or its midlength, but length group 4 (25 to 30) has 2 rows "
                           "(length 25 with catch 400 and length 27.5 with catch 9)."));
    EXPECT_FALSE(w.results().has_value());

    // The repeated row gone: the shuffled rows give each group its own catch.
    trawl.pop_back();
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"),
                     {15, 20, kNegligibleR75, kNegligibleR50}, trawl);
    messages->clear();
    QTest::mouseClick(w.cmdThompson[0], Qt::LeftButton);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_TRUE(w.results().has_value());
    const FleetYields expected = FollowCohort({kTrawl, kSeine}, 1.0);
    for (int f = 0; f < 2; ++f)
        for (int g = 0; g < 6; ++g) {
            const double y = expected.yield[f][std::size_t(g)];
            EXPECT_NEAR(w.results()->pairYield(0, f, 10, g), y, 1e-5 * y) << f << " " << g;
        }
}

} // namespace
