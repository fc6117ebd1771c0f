#pragma once
// Multi-species, multi-fleet yield-stock prediction after Thompson and Bell
// (1934), length-based after Jones (1984): each species' recruits pass
// through its length groups under natural mortality M and the fishing
// mortalities of the fleets that catch it; the fleets' efforts are scaled by
// f-factors 0.0, 0.1, ..., 4.0 (varying fleets) or held at a fixed f-factor.
// Plain functions over plain data: the window reads the files, these compute.
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"
#include "graphics/ReportBasis.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// One species table: header, fishing mortality and value per length group.
struct SpeciesTableData {
    QString name;
    QString path;         // for messages
    double lowerLimit = 0; // lower limit of group 1
    double classSize = 0;
    int noGroups = 0;
    double Ft = 0;        // terminal fishing mortality
    double Loo = 0;
    double K = 0;         // per year
    double M = 0;         // per year
    double a = 0, b = 0;  // weight = a * length^b
    double recruit = 0;
    std::vector<double> F;     // F-array, group order
    std::vector<double> value; // value per unit of weight, group order
    // The first [F-array] record (from 1) stored below the one before it, 0
    // when the records are stored in ascending order of length.
    std::size_t firstOutOfOrder = 0;
    double outOfOrderLength = 0, precedingLength = 0; // that record's length and the one before it
    // What keeps a group of the file from one record in each array
    // (SpeciesArraysByGroup); empty where the data were not read from a file.
    QStringList groupProblems{};
};

// The projection's view of a species table read from its file: header
// numbers, the F-array and the values by length group. Group g takes the F
// and the value of the records whose length is its lower limit
// (SpeciesArraysByGroup), whatever order they are stored in, as the species
// table editor shows and saves them.
SpeciesTableData ProjectionTable(const SpeciesTable& table, const QString& name, const QString& path);

// "The records of the species table <path> are not stored in ascending order
// of length (record n of [F-array], length x, follows length y). ..."; empty
// for a table stored in order.
QString SpeciesOrderNote(const SpeciesTableData& table);

// A fleet's effort: varying with the f-factor, or fixed at one.
struct FleetEffort {
    bool varying = true;
    double fixedFactor = 1;
    QString fixedText; // the entry as typed, shown in the item
};

struct SelectionValues {
    double L50 = 0, L75 = 0, R75 = 99998, R50 = 99999;
};

// A species-fleet pair whose catch rows do not give one row per length
// group (SortCatchesIntoGroups), with what is wrong.
struct PairCatchProblem {
    QString species, fleet;
    QStringList problems;
};

struct ThompsonBellInput {
    std::vector<SpeciesTableData> species;
    std::vector<FleetEffort> fleets;
    // catches[s][f]: the pair's catch of each length group, [g - 1] for group
    // g (0 for a group without a row), as ProjectionCatches takes them from
    // the pair's rows; empty when the pair has no rows.
    std::vector<std::vector<std::vector<double>>> catches;
    // When set, fishing mortality at length is the catch share times Ft times
    // the selection and deselection ogives instead of the F-array.
    std::optional<SelectionValues> selection;
    // The pairs whose rows ProjectionCatches could not sort into length
    // groups; empty where the catches were not read from a scenario.
    std::vector<PairCatchProblem> catchProblems{};
    QString scenarioPath{}; // for messages
};

// The catch of each length group of the species taken from the pair's rows
// (SortCatchesIntoGroups): group g's catch is that of the row whose "Length
// Group" is the group's lower limit or midlength, whatever order the rows are
// stored in; a group without a row after the last one with a row has 0.
// A pair whose rows do not give one row per group is added to problems.
std::vector<double> ProjectionCatches(const SpeciesTableData& species, const QString& fleet,
                                      const std::vector<CatchRecord>& rows, std::vector<PairCatchProblem>& problems);

inline constexpr int kFactorSteps = 41; // f-factor k/10, k = 0..40

struct ThompsonBellResult {
    int speciesCount = 0;
    int fleetCount = 0;
    int groupCount = 0;
    std::vector<char> caught; // [s * fleetCount + f]
    std::vector<float> yield, biomass, value; // [((s*F + f)*41 + k)*G + g]
    std::array<double, kFactorSteps + 1> totalYield{}, totalBiomass{}, totalValue{}; // entry 41 stays 0

    bool pairCaught(int s, int f) const { return caught[std::size_t(s) * fleetCount + f] != 0; }
    std::size_t index(int s, int f, int k, int g) const
    {
        return ((std::size_t(s) * fleetCount + f) * kFactorSteps + k) * groupCount + g;
    }
    float pairYield(int s, int f, int k, int g) const { return yield[index(s, f, k, g)]; }
    float pairBiomass(int s, int f, int k, int g) const { return biomass[index(s, f, k, g)]; }
    float pairValue(int s, int f, int k, int g) const { return value[index(s, f, k, g)]; }
};

// Selection ogive S(L) (0.5 at L50, 0.75 at L75) and deselection ogive D(L)
// (0.75 at R75, 0.5 at R50).
double SelectionOgive(double length, double L50, double L75);
double DeselectionOgive(double length, double R75, double R50);

// Empty when the species table can be projected, else a message naming the
// file and the field: every header number within the range the species table
// editor saves (SpeciesHeaderFields), the first length group below Loo
// (SpeciesLooProblem), NoGroups at least 1, each length group holding one
// record of its lower limit in each array (the groups past NoGroups none or
// one), and each array holding at least NoGroups records.
QString CheckSpeciesTable(const SpeciesTableData& table);

// Runs the projection. False with a message (and title) when it refuses: the
// class sizes differ, a species table fails CheckSpeciesTable, a pair's catch
// rows do not give one row per length group (catchProblems, the first pair
// named), the selection values cannot be used; result is then left as it was.
bool ThompsonBell(const ThompsonBellInput& input, ThompsonBellResult& result, QString* message = nullptr,
                  QString* title = nullptr);

// Which fishing mortality at length a run of the input uses, in words for
// its report: with selection values, Ft of each species table times the
// selection and deselection ogives of those values (origin says where they
// come from: "of the scenario", "of Simulate Selectivity"), shared among
// the fleets by their catches when there are several; otherwise the species
// tables' F-arrays, so shared. It names what is not used.
QString FishingMortalityUsed(const ThompsonBellInput& input, const QString& origin);

// What a run's numbers rest on, for its report: for each species its table
// (the file), the header values the projection takes (lower limit of group
// 1, class size, NoGroups, Ft, M, Loo, K, recruits, a and b of W = aL^b),
// then a row per length group with its limits, its F of the F-array, its
// value of a unit of yield and each fleet's catch ("-" for a pair without
// catch rows), headed by a row of the column names. fleetNames: the fleets'
// names in the order of input.catches. Numbers as stored: the shortest
// decimal of the stored value (of its single-precision value where the
// file holds one, as a length-structured VPA writes them).
ReportBasis ProjectionBasis(const ThompsonBellInput& input, const std::vector<QString>& fleetNames);

// Fleet list items: name + " (vary f-factor)" or name + " (fixed at f-factor=" + typed + ")".
QString FleetItemText(const QString& fleetName, const FleetEffort& effort);
// The name part of an item, the text before its first "(" (ending in the blank).
QString FleetItemName(const QString& itemText);

// A typed fixed f-factor: Accepted for a number with 0 < f <= 4, Cancel for
// an empty answer, Invalid otherwise (letters included).
enum class FactorEntry { Accepted, Cancel, Invalid };
FactorEntry ParseFixedFactor(const QString& text, double& factor);

// The completeness checks of Compute. species: names; fleetNames: the names
// as taken from the fleet items (with their trailing blank, which the
// findings leave out). The species and fleet findings apply only with two
// fleets or more. Returns true when all pass; message starts "Insufficient
// Data! " with one sentence per finding, each followed by a blank.
// A scenario that cannot be read passes and leaves message as it came: the
// projection reports that file itself.
bool ValidateParams(const QString& scenarioPath, const QStringList& species, const QStringList& fleetNames,
                    QString& message);

// Empty when the scenario holds every table and field its readers read
// (DataFileStructureProblem); else a message naming the file and the missing
// table or field, or why the file cannot be read.
QString CheckScenarioTables(const QString& scenarioPath);

// "The scenario file <path> cannot be used: " + reason.
QString ScenarioProblem(const QString& scenarioPath, const QString& reason);

// How a scenario records negligible deselection, said wherever a pair's
// selection is refused: "Negligible deselection is recorded as R75 = 99998
// and R50 = 99999."
QString NegligibleDeselectionRecording();

// Empty when the pair's [Selection] record can be projected, else why not,
// naming the scenario, the pair and the field, and how the file records
// negligible deselection: L50 above 0 (the ascending ogive divides by it),
// L75 above L50 and, unless R75 is 99998 (negligible deselection), R75 above
// L75 and R50 above R75, as the scenario editor saves them.
QString ScenarioSelectionProblem(const QString& scenarioPath, const QString& species, const QString& fleet,
                                 const SelectionRecord& record);
// The selection values of a pair's record: R75 99998 is negligible
// deselection whatever R50 holds (R50 taken as 99999), as the scenario editor
// and the selectivity dialog show it.
SelectionValues ScenarioSelectionValues(const SelectionRecord& record);

// The simulated selection values of the selectivity dialog. An empty R75
// means negligible deselection (99998, 99999). Empty when the values are
// usable (numbers with 0 < L50 < L75 < R75 < R50), else the error message.
QString CheckSimulatedSelection(const QString& L50, const QString& L75, const QString& R75, const QString& R50,
                                SelectionValues& out);
