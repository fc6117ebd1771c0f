/*
 * Builds small fishery scenarios on disk for tests, each made of species tables, a fleet file and
 * a scenario file that refers to them by path. The table and fleet files are written first, then a
 * template is copied and filled in with header, species, fleets and fleet-species pairs. Pairs
 * refer to species and fleets by name, so the names must match those listed just before. Failed
 * table or fleet writes are reported through EXPECT_TRUE, which does not stop the function, so a
 * path is returned even then.
 */
#include "ScenarioFiles.h"

#include "ScenarioParts.h"
#include "TestEnvironment.h"

#include "datafiles/FleetFile.h"
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
// 6 groups of 5 cm from 10 cm of the named species with the given Loo.
QString WriteSpeciesTableOf(const QString& file, const QString& name, double loo)
{
    SpeciesTable t;
    t.hasHeader = true;
    // The 10, 5 and 6 here must agree with the loop below, which gives lower limits 10, 15, ...
    // 35.
    t.header = {name, QStringLiteral("r"), 10, 5, 6, 0.8, 0.6, loo, 0.5, 100000, 0.01, 3};
    for (int g = 0; g < 6; ++g) {
        t.fArray.push_back({10.0 + 5 * g, 0.5});
        t.values.push_back({10.0 + 5 * g, 1});
    }
    EXPECT_TRUE(WriteSpeciesTable(file, t, ComputedFrom::NoFile()));
    return file;
}
} // namespace

QString WriteSardineTable(const QString& file)
{
    return WriteSpeciesTableOf(file, QStringLiteral("Sardine"), 45);
}

QString WriteOnePairScenario(const QString& folder)
{
    const QString species = WriteSardineTable(QDir(folder).filePath(QStringLiteral("sardine.spc")));
    const QString fleet = QDir(folder).filePath(QStringLiteral("trawl.flt"));
    EXPECT_TRUE(PutFleetFile(fleet, {QStringLiteral("Trawl"), QStringLiteral("r")}));
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("coast"));
    PutScenarioHeader(scenario, {QStringLiteral("Coast"), QStringLiteral("one fleet")});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), species}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), fleet}});
    std::vector<CatchRecord> catches;
    // Lengths are the middles of the table's groups: g = 0 gives 12.5 for 10 to 15 cm, g = 5 gives
    // 37.5.
    for (int g = 0; g < 6; ++g)
        catches.push_back({12.5 + 5 * g, 1.0 + g});
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40}, catches);
    return scenario;
}

QString WriteTwoSpeciesScenario(const QString& folder)
{
    const QDir dir(folder);
    const QString sardine = WriteSardineTable(dir.filePath(QStringLiteral("sardine.spc")));
    const QString anchovy =
        WriteSpeciesTableOf(dir.filePath(QStringLiteral("anchovy.spc")), QStringLiteral("Anchovy"), 50);
    const QString fleet = dir.filePath(QStringLiteral("trawl.flt"));
    EXPECT_TRUE(PutFleetFile(fleet, {QStringLiteral("Trawl"), QStringLiteral("r")}));
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), folder, QStringLiteral("two"));
    PutScenarioHeader(scenario, {QStringLiteral("Two"), QStringLiteral("two species")});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), sardine}, {QStringLiteral("Anchovy"), anchovy}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), fleet}});
    std::vector<CatchRecord> sardines, anchovies;
    for (int g = 0; g < 6; ++g) {
        sardines.push_back({12.5 + 5 * g, 1.0 + g});
        // Falls from 20 to 5 while the sardine catches rise from 1 to 6, so swapped species would
        // show.
        anchovies.push_back({12.5 + 5 * g, 20.0 - 3 * g});
    }
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40}, sardines);
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Anchovy"), {15, 20, 30, 40}, anchovies);
    return scenario;
}
