#pragma once
// Small scenario, fleet and species-table files built in code from the templates
// (scenarios and fleet files through ScenarioParts.h).
#include "analyses/vpa_prediction/ThompsonBell.h"
#include "datafiles/ScenarioFile.h"
#include "storage/Database.h"

#include "ScenarioParts.h"
#include "TestEnvironment.h"

#include <QFile>

// A species table written straight into a copy of Template.SPC.
inline QString WriteSpeciesTable(const QString& folder, const QString& base, const SpeciesTableData& t)
{
    const QString path = CopyTemplateTo(QStringLiteral("SPC"), folder, base);
    Database db(path);
    db.execute(QStringLiteral("INSERT INTO \"Header\" (\"Species Name\", \"Remarks\", \"Lower Limit\", \"Class Size\", "
                              "\"NoGroups\", \"Ft\", \"M\", \"Loo\", \"K\", \"Recruit\", \"a\", \"b\") "
                              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
               {t.name, QStringLiteral("r"), t.lowerLimit, t.classSize, t.noGroups, t.Ft, t.M, t.Loo, t.K, t.recruit,
                t.a, t.b});
    for (std::size_t g = 0; g < t.F.size(); ++g)
        db.execute(QStringLiteral("INSERT INTO \"F-array\" (\"Length Class\", \"F\") VALUES (?, ?)"),
                   {t.lowerLimit + double(g) * t.classSize, t.F[g]});
    for (std::size_t g = 0; g < t.value.size(); ++g)
        db.execute(QStringLiteral("INSERT INTO \"Value\" (\"Length Class\", \"Value\") VALUES (?, ?)"),
                   {t.lowerLimit + double(g) * t.classSize, t.value[g]});
    return path;
}

// A small species: 6 groups of 5 cm from 10 cm, Loo 45.
inline SpeciesTableData SmallSpecies(const QString& name = QStringLiteral("Sardine"))
{
    SpeciesTableData t;
    t.name = name;
    t.lowerLimit = 10;
    t.classSize = 5;
    t.noGroups = 6;
    t.Ft = 0.8;
    t.Loo = 45;
    t.K = 0.5;
    t.M = 0.6;
    t.a = 0.01;
    t.b = 3;
    t.recruit = 100000;
    t.F = {0.1, 0.3, 0.6, 0.8, 0.8, 0.7};
    t.value = {1, 1.5, 2, 2.5, 3, 3};
    return t;
}

// A pair's catch rows: one per value, group by group, each labelled with its
// group's lower limit.
inline std::vector<CatchRecord> GroupCatches(const SpeciesTableData& t, const std::vector<double>& catches)
{
    std::vector<CatchRecord> rows;
    for (std::size_t g = 0; g < catches.size(); ++g)
        rows.push_back({t.lowerLimit + double(g) * t.classSize, catches[g]});
    return rows;
}
