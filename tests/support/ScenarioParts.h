#pragma once
// Scenario and fleet files for tests. A scenario is built part by part
// through SaveScenarioChanges, the one save of the scenario editor, so that
// every fixture is a file the program itself writes (and a killed or refused
// part is a killed or refused save of the program); each call stores one
// part and throws DatabaseError as that save does. A fleet file is its
// template with the one Header record the fleet editor stores.
// Header only: the programs that use it link the data-file library.
#include "datafiles/FleetFile.h"
#include "datafiles/ScenarioFile.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QString>

#include <vector>

inline void PutScenarioHeader(const QString& path, const ScenarioHeader& header)
{
    ScenarioChanges c;
    c.header = header;
    SaveScenarioChanges(path, c);
}

// The species (fleet) list in the given order; the pairs of an entry no
// longer in it go with it.
inline void PutScenarioSpecies(const QString& path, const std::vector<ScenarioEntry>& species)
{
    ScenarioChanges c;
    c.species = species;
    SaveScenarioChanges(path, c);
}

inline void PutScenarioFleets(const QString& path, const std::vector<ScenarioEntry>& fleets)
{
    ScenarioChanges c;
    c.fleets = fleets;
    SaveScenarioChanges(path, c);
}

// The pair's selection record and catches together, or one of them alone.
inline void PutScenarioPair(const QString& path, const QString& fleet, const QString& species,
                            const SelectionRecord& selection, const std::vector<CatchRecord>& catches)
{
    ScenarioChanges c;
    c.fleet = fleet;
    c.pairSpecies = species;
    c.selection = selection;
    c.catches = catches;
    SaveScenarioChanges(path, c);
}

inline void PutScenarioSelection(const QString& path, const QString& fleet, const QString& species,
                                 const SelectionRecord& selection)
{
    ScenarioChanges c;
    c.fleet = fleet;
    c.pairSpecies = species;
    c.selection = selection;
    SaveScenarioChanges(path, c);
}

inline void PutScenarioCatches(const QString& path, const QString& fleet, const QString& species,
                               const std::vector<CatchRecord>& catches)
{
    ScenarioChanges c;
    c.fleet = fleet;
    c.pairSpecies = species;
    c.catches = catches;
    SaveScenarioChanges(path, c);
}

// A fleet file at path, built from its template; false, with the reason in
// error, when it could not be.
inline bool PutFleetFile(const QString& path, const FleetHeader& header, QString* error = nullptr)
{
    return WriteFileFromTemplate(
        path, QStringLiteral("FLT"),
        [&header](Database& db) {
            db.execute(QStringLiteral("INSERT INTO \"Header\" (\"Fleet Name\", \"Remarks\") VALUES (?, ?)"),
                       {header.fleetName, header.remarks});
        },
        error);
}
