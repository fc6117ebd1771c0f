#pragma once
// The scenario file (.sce) of the multi-species, multi-fleet Thompson and
// Bell yield-stock prediction: a title and remarks, the species (each naming
// a species table by path), the fleets (each naming a fleet file by path) and,
// per species-fleet pair, its selection lengths and its catches by length
// group. Every read and write of the file goes through here. Names are bound,
// never pasted into SQL, and pair records are matched on names compared
// without trailing blanks. Each save is one write transaction of the
// database engine in the file itself (ChangeFileInPlace): it changes the
// file completely or not at all, even when the program is killed on the way,
// and undoes no commit of another program; a Save As fills a new file that
// the save layer builds whole beside its target (WriteScenarioCopy).
// Failures throw DatabaseError, a failed save with the save layer's reason.
#include "datafiles/SPCFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;

// R75 and R50 of a pair whose deselection is negligible.
inline constexpr double kNegligibleR75 = 99998.0;
inline constexpr double kNegligibleR50 = 99999.0;

struct ScenarioEntry {
    QString name;
    QString path;
};

struct ScenarioHeader {
    QString title;
    QString remarks;
};

struct ScenarioContents {
    ScenarioHeader header;
    std::vector<ScenarioEntry> species;
    std::vector<ScenarioEntry> fleets;
};

struct SelectionRecord {
    double L50 = 0;
    double L75 = 0;
    double R75 = kNegligibleR75;
    double R50 = kNegligibleR50;
    bool negligibleDeselection() const { return R75 == kNegligibleR75; }
};

struct CatchRecord {
    double lengthGroup = 0; // NaN when the field is empty
    double catchValue = 0;
};

// A pair's catch rows sorted into the length groups of its species table: a
// row belongs to the group whose lower limit or midlength its "Length Group"
// is (SpeciesLengthGroup; the editor stores midlengths, files written before
// it showed them the lower limits), whatever order the rows are stored in.
struct PairCatchGroups {
    // [g - 1]: the catch of group g's row, for the groups from 1 to the last
    // one a row belongs to; 0 for a group with no row or with more than one.
    std::vector<double> catches;
    // [g - 1]: the row (from 1, in stored order) of group g; 0 for none or
    // more than one.
    std::vector<std::size_t> rows;
    // What keeps the rows from one row per group, one line each: a group
    // below the last one with a row that has no row, a group with two rows
    // or more, a row whose length names no group (or a group past the 32767
    // a species table holds) or that has none. Each names the group with
    // its limits, or the row, with the lengths and catches. Empty when the
    // table has no usable layout ("Class Size" not above 0), which is refused
    // on its own: the catches are then taken in stored order.
    QStringList problems;
    // The rows that belong to a group are stored in the order of their groups.
    bool inOrder = true;
};
PairCatchGroups SortCatchesIntoGroups(const SpeciesTableHeader& header, const std::vector<CatchRecord>& rows);
// 'each length group takes the catch of the row whose "Length Group" is its
// lower limit or its midlength': the rule messages about a pair's catch rows
// give before what breaks it.
QString CatchGroupRule();

// A list text: name + " (" + path + ")".
QString ScenarioListText(const ScenarioEntry& entry);
// The name of a list text (the text before the first " ("; the whole text
// when there is none) and its path (after the first "(" without the final ")").
QString ScenarioListName(const QString& listText);
QString ScenarioListPath(const QString& listText);

// Reads header, species and fleets. A scenario without a Header record is
// refused (FileFault, "it has no header record"), as are a Null title or
// remarks, Null names or paths (naming the record and the field) and, read
// by its path, a table or field the scenario lacks (naming them).
ScenarioContents ReadScenario(const QString& path);
ScenarioContents ReadScenario(Database& db);

// What one save of a scenario stores; a part left empty is not touched.
struct ScenarioChanges {
    std::optional<ScenarioHeader> header;
    std::optional<std::vector<ScenarioEntry>> species;
    std::optional<std::vector<ScenarioEntry>> fleets;
    // The pair the selection and catches belong to.
    QString fleet;
    QString pairSpecies;
    std::optional<SelectionRecord> selection;
    // With no selection given: the pair has none, and its selection records
    // are removed (a pair the window shows without one).
    bool noSelection = false;
    // The pair's catch rows in order; an empty list removes them all.
    std::optional<std::vector<CatchRecord>> catches;
};

// Stores the parts of changes that differ from what the file holds, all in
// one update; a part equal to the stored one is not written, and when none
// differs the file is not touched at all (its bytes stay, and results
// computed from it stay current). The parts that differ are worked out under
// the engine's write lock, inside the update: a part that another program
// changed while the save waited is written too, so that afterwards the file
// holds every part given. True when something was written. A
// header replaces the Header record (a blank title stored as "<No Title>",
// remarks as given, empty text and never Null when there are none); a
// species (fleet) list is rewritten in the given order, and the selection and
// catch records of an entry no longer in it go with it; a selection record or
// catches replace those of the pair, and noSelection removes its selection
// records.
bool SaveScenarioChanges(const QString& path, const ScenarioChanges& changes);

// For a Save As that builds the new file whole beside its target: writes
// into db (a fresh copy of the scenario template, inside its transaction)
// every record of the scenario at source as stored (read in one read
// transaction; the pairs no window shows among them), then changes over
// them as SaveScenarioChanges stores them. The new file holds what that save
// would leave in source; source is not touched. Throws DatabaseError.
void WriteScenarioCopy(Database& db, const QString& source, const ScenarioChanges& changes);

// The pair's selection record, none when it has none. A field that holds no
// number throws FileFault, naming the record of its table and the field.
std::optional<SelectionRecord> ReadScenarioSelection(const QString& path, const QString& fleet,
                                                     const QString& species);
// The pair's catches in stored order; refused as the selection is.
std::vector<CatchRecord> ReadScenarioCatches(const QString& path, const QString& fleet, const QString& species);

// Which species and fleets have any catch records, and which pairs have a
// selection record: the facts the completeness checks need, read in one go.
struct ScenarioPairFacts {
    std::vector<bool> speciesCaught;          // per species of the query
    std::vector<bool> fleetCatches;           // per fleet of the query
    std::vector<std::vector<bool>> pairCaught;    // [species][fleet]
    std::vector<std::vector<bool>> pairSelection; // [species][fleet]
};
ScenarioPairFacts ReadScenarioPairFacts(const QString& path, const QStringList& species, const QStringList& fleets);
