// Species tables within every range of the species table editor whose
// projection no table can hold (weights of lengths near 1e5 to the power 10):
// the projection stops with a message naming the species, the window shows it
// once and keeps no results, and the scales of the tables and plots come out
// whole for any finite value.
#include "TBFixtures.h"
#include "WindowWaits.h"

#include "analyses/vpa_prediction/TBPlotScales.h"
#include "analyses/vpa_prediction/frmThompson.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"

#include <QApplication>

#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

struct Unrepresentable {
    const char* what;
    double recruit;
    double lowerLimit;
};
// a = 1, b = 10, Loo 99999: every value the editor saves.
const Unrepresentable kCases[] = {{"lengths from 90000", 100000, 90000}, {"Recruit 1e15, lengths from 10000", 1e15, 10000}};

SpeciesTableData Giant(const Unrepresentable& c)
{
    SpeciesTableData t = SmallSpecies(QStringLiteral("Giant"));
    t.recruit = c.recruit;
    t.lowerLimit = c.lowerLimit;
    t.Loo = 99999;
    t.a = 1;
    t.b = 10;
    return t;
}

TEST(UnrepresentableResults, ProjectionStopsWithAMessageNamingTheSpecies)
{
    for (const Unrepresentable& c : kCases) {
        SpeciesTableData huge = Giant(c);
        huge.path = QStringLiteral("/data/giant.spc");
        EXPECT_TRUE(CheckSpeciesTable(huge).isEmpty()) << c.what << ": " << CheckSpeciesTable(huge).toStdString();
        ThompsonBellInput in;
        in.species = {SmallSpecies(), huge};
        in.fleets = {FleetEffort{}};
        in.catches = {{{}}, {{}}};
        ThompsonBellResult r;
        r.speciesCount = -7; // a marker: a refusal leaves the result as it was
        QString message, title;
        EXPECT_FALSE(ThompsonBell(in, r, &message, &title)) << c.what;
        EXPECT_EQ(r.speciesCount, -7) << c.what;
        EXPECT_TRUE(message.contains(QStringLiteral("'Giant'"))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("/data/giant.spc"))) << c.what;
        EXPECT_EQ(title, "Invalid File...") << c.what;
    }
    // Large but representable recruits still project, every cell finite.
    SpeciesTableData large = SmallSpecies();
    large.recruit = 1e15;
    ThompsonBellInput in;
    in.species = {large};
    in.fleets = {FleetEffort{}};
    in.catches = {{{}}};
    ThompsonBellResult r;
    ASSERT_TRUE(ThompsonBell(in, r));
    for (int k = 0; k < kFactorSteps; ++k)
        ASSERT_TRUE(std::isfinite(r.totalYield[k]) && std::isfinite(r.totalBiomass[k])) << k;
    EXPECT_GT(r.totalYield[10], 1e15);
}

TEST(UnrepresentableResults, ScalesOfAnyFiniteValueAgreeWithItsDecimalExponent)
{
    // v = 1.5 x 10^j: the table divides by 10^(j - 2) (at most 1000 shown),
    // the totals axes by 10^j (one digit before the point).
    for (int j = 0; j <= 307; ++j) {
        const double v = 1.5 * std::pow(10.0, j);
        EXPECT_EQ(TableExponent({0, v}), std::max(0, j - 2)) << j;
        const TotalsAxis yield = YieldAxis({v});
        EXPECT_EQ(yield.power, j) << j;
        EXPECT_EQ(yield.top, 2) << j; // 1.5 rounds up to the next whole unit
        const TotalsAxis value = NamedAxis(QStringLiteral("Value"), v);
        EXPECT_EQ(value.power, j) << j;
        EXPECT_EQ(value.top, 2) << j;
    }
    // Exact powers of ten (every one up to 10^22 is a double): 1000 stays
    // whole in the table, 10 takes a power on the axis.
    for (int j = 0; j <= 22; ++j) {
        const double v = std::pow(10.0, j);
        EXPECT_EQ(TableExponent({v}), std::max(0, j - 3)) << j;
        EXPECT_EQ(YieldAxis({v}).power, j) << j;
    }
    EXPECT_EQ(TableExponent({std::numeric_limits<double>::max()}), 306);
    // Values that are not finite never reach the scales; should one come, it gives no scale without end.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TableExponent({inf, 5000}), 1);
    EXPECT_EQ(YieldAxis({std::nan(""), 95}).power, 1);
    EXPECT_EQ(NamedAxis(QStringLiteral("Biomass"), inf).power, 0);
}

class UnrepresentableWindow : public TempDirTest {};

TEST_F(UnrepresentableWindow, ComputeShowsOneMessageAndKeepsNoResults)
{
    for (const Unrepresentable& c : kCases) {
        const SpeciesTableData huge = Giant(c);
        const QString base = QStringLiteral("giant%1").arg(&c - kCases);
        const QString species = WriteSpeciesTable(dir_.path(), base, huge);
        const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), base);
        PutScenarioHeader(scenario, {QStringLiteral("Giants"), QStringLiteral("one fleet")});
        PutScenarioSpecies(scenario, {{QStringLiteral("Giant"), species}});
        PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), QStringLiteral("/f/trawl.flt")}});
        PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Giant"),
                         {15, 20, kNegligibleR75, kNegligibleR50}, {{10, 100}, {15, 300}, {20, 500}});

        ScopedScriptedResponder messages;
        SetActiveFilePath(scenario);
        frmThompson w;
        w.show();
        ASSERT_TRUE(WaitExposed(&w));
        QApplication::setActiveWindow(&w);
        messages->clear();
        QTest::mouseClick(w.cmdThompson[0], Qt::LeftButton);
        ASSERT_EQ(messages->messages().size(), 1u) << c.what << ": " << messages->lastText().toStdString();
        EXPECT_TRUE(messages->lastText().contains(QStringLiteral("'Giant'"))) << c.what;
        EXPECT_EQ(messages->messages()[0].title, "Invalid File...") << c.what;
        EXPECT_FALSE(w.results().has_value()) << c.what;
    }
}

} // namespace
