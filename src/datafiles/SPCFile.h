#pragma once
// The species table file (.spc): for one species its length groups, its
// population parameters, the fishing mortality at length ([F-array]) and the
// value of a unit of yield at length ([Value]). Group g (from 1) spans
// "Lower Limit" + (g - 1) * "Class Size" to "Lower Limit" + g * "Class Size";
// the records of each array are labelled with their group's "Length Class".
//
// One reader of the whole file and one all-or-nothing writer, without
// widgets: the species table editor, the length-cohort analysis and the
// Thompson and Bell prediction share them.
#include "storage/ReadBasis.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class Database;

// The [Header] record. Numbers are kept as stored; a writer that stores
// single precision rounds before it fills this in.
struct SpeciesTableHeader {
    QString speciesName;
    QString remarks;
    double lowerLimit = 0; // lower limit of the smallest length group
    double classSize = 0;  // width of every length group
    int noGroups = 0;      // number of length groups, 0..32767
    double ft = 0;         // terminal fishing mortality (per year)
    double m = 0;          // natural mortality (per year)
    double loo = 0;        // von Bertalanffy asymptotic length
    double k = 0;          // von Bertalanffy growth constant (per year)
    double recruit = 0;    // number of recruits to the fishery
    double a = 0;          // length-weight relationship W = a * L^b
    double b = 0;
};

// One record of [F-array] ("Length Class", "F") or of [Value]
// ("Length Class", "Value").
struct SpeciesTableRecord {
    double lengthClass = 0;
    double value = 0;
};

struct SpeciesTable {
    bool hasHeader = false; // false for a file fresh from its template
    SpeciesTableHeader header;
    std::vector<SpeciesTableRecord> fArray; // in stored order
    std::vector<SpeciesTableRecord> values; // in stored order
};

// One field of the [Header] record as the species table editor shows it: its
// label and, for the numbers the projection computes with, the values a
// table may hold. Recruits beyond 1e15 or a length-weight exponent beyond 10
// (near 3 in fishes) make yields no 32-bit number holds; lengths are those of
// the program's other length boxes (at most 99999); K and M, per year, as
// the growth and mortality analyses take them. The editor refuses to save a
// value outside, and the projection to run on a table holding one.
struct SpeciesHeaderField {
    const char* field; // "Recruit"
    const char* label; // "Recruitment to the Fishery"
    // Null for the name and the number of groups, which have checks of their own.
    double SpeciesTableHeader::*member = nullptr;
    double minimum = 0;
    double maximum = 0;
};

// The fields in the order the editor shows them: Species Name, Lower Limit,
// Class Size, NoGroups, Ft, M, Loo, K, Recruit, a, b.
const std::vector<SpeciesHeaderField>& SpeciesHeaderFields();
// The field of that name; null when there is none.
const SpeciesHeaderField* FindSpeciesHeaderField(const QString& field);
// True when the value is finite and within the field's range (any value
// when the field has none).
bool InSpeciesRange(const SpeciesHeaderField& field, double value);
// The label as messages name it: in double quotes ("Natural Mortality (M)"),
// or as it is when it quotes itself ('b' Coefficient).
QString SpeciesFieldName(const SpeciesHeaderField& field);
// 'The "<label>" must be from <minimum> to <maximum>. Please correct the input.'
QString SpeciesRangeMessage(const SpeciesHeaderField& field);
// The first field whose value is outside its range; null when all are within.
const SpeciesHeaderField* SpeciesHeaderOutOfRange(const SpeciesTableHeader& header);
// The Thompson and Bell projection computes a length group only while its
// upper limit lies below Loo: a table whose first group already reaches Loo
// ("Lower Limit" + "Class Size" >= "Loo") projects nothing at all. Empty when
// the first group lies below Loo; else the message naming the three values.
// The editor refuses to save such a table, and the projection to run on one.
QString SpeciesLooProblem(const SpeciesTableHeader& header);

// Reads the first [Header] record (further ones are ignored) and both arrays
// in the order they were stored. A file without a header record reads with
// hasHeader false; empty arrays read as empty. False, with the message to
// show in error (naming the file and its first fault, RefusalOfRead) and
// table untouched, when the file cannot be read or lacks a table or field,
// holds a number field that is empty or not a finite number, or a
// "NoGroups" outside 0..32767. Shows no message.
bool ReadSpeciesTable(const QString& path, SpeciesTable& table, QString* error = nullptr);
// The same read of an open file; throws FileFault naming its first fault, or
// DatabaseError.
SpeciesTable ReadSpeciesTable(Database& db);

// What a table read from a file lacks to be used, as a clause of a refusal
// (FileFault.h): its header record, or the records of an array. Empty when
// it has them all.
QString SpeciesTableGap(const SpeciesTable& table);
// True when a table read from a file can be used (no SpeciesTableGap).
bool SpeciesTableComplete(const SpeciesTable& table);

// Length group g (from 1) spans "Lower Limit" + (g - 1) * "Class Size" to
// "Lower Limit" + g * "Class Size"; its [F-array] and [Value] records are
// those whose "Length Class" is its lower limit. Two lengths are one when
// they differ by at most a hundredth of the class size, so that a length
// stored as a 64-bit number and the same length stored as a 32-bit number
// (22.3 beside 22.3f) are one length. Without a usable class size (not
// above 0) only equal lengths are one.
bool SameSpeciesLength(double a, double b, double classSize);
// What a length names its group by: the records of a species table by the
// group's lower limit; the catch rows of a scenario by its lower limit or
// by its midlength, lower limit + "Class Size" / 2 (the two lie half a class
// apart, so a length is never both).
enum class GroupLength { LowerLimit, LowerLimitOrMidlength };
// The group (from 1) the length names (SameSpeciesLength); 0 for none
// (below the smallest group, or between two of the lengths that name groups).
long long SpeciesLengthGroup(const SpeciesTableHeader& header, double length, GroupLength by = GroupLength::LowerLimit);
// "length group 3 (27 to 29)": a group with its limits, as messages name it.
QString SpeciesGroupName(const SpeciesTableHeader& header, long long group);
// A length (or another number of a table) as messages show it.
QString SpeciesNumberText(double value);

// The records of one or more arrays, each array given by its records'
// lengths, sorted into the length groups the lengths name.
struct LengthGroupRecord {
    long long group;    // from 1
    int array;          // the array's place in the lengths given
    std::size_t record; // from 0, in stored order
};
struct LengthGroupSort {
    // The records that name a group, by group, then array, then record.
    std::vector<LengthGroupRecord> held;
    // [array]: the records (from 0) whose length names no group.
    std::vector<std::vector<std::size_t>> stray;
};
LengthGroupSort SortIntoLengthGroups(const SpeciesTableHeader& header, const std::vector<std::vector<double>>& lengths,
                                     GroupLength by = GroupLength::LowerLimit);
// Calls visit(group, records) for each group from 1 up to `required` and
// each later group holding records, in ascending order, with the records of
// sorted.held that the group holds (none for a required group that holds none).
void ForEachLengthGroup(const LengthGroupSort& sorted, long long required,
                        const std::function<void(long long, std::span<const LengthGroupRecord>)>& visit);

// One row as the species table editor shows it: the [F-array] and [Value]
// records of one "Length Class". A length that only one array holds makes
// a row of its own, without the other record.
struct SpeciesTableGroup {
    double lengthClass = 0;
    double f = 0;                // 0 without an [F-array] record
    double value = 0;            // 0 without a [Value] record
    std::size_t fRecord = 0;     // the [F-array] record (from 1, in stored order); 0 for none
    std::size_t valueRecord = 0; // the [Value] record (from 1, in stored order); 0 for none
};

// The rows in ascending order of length, each [F-array] record with the
// [Value] record of the same "Length Class" (SameSpeciesLength; where a
// length occurs more than once in an array, its records pair in stored
// order), whatever order and number of records each array holds. The
// editor shows these rows and saves them. firstOutOfOrder, when given, is
// set to SpeciesFirstOutOfOrder.
std::vector<SpeciesTableGroup> SpeciesTableGroups(const SpeciesTable& table, std::size_t* firstOutOfOrder = nullptr);
// The number (from 1) of the first [F-array] record stored below the one
// before it; 0 when the records are stored in ascending order of length.
std::size_t SpeciesFirstOutOfOrder(const SpeciesTable& table);

// Each length group's F and value, as the Thompson and Bell projection
// takes them: those of the group's records (SpeciesLengthGroup), whatever
// order the records are stored in.
struct SpeciesGroupArrays {
    // [g - 1]: the F and the value of group g's records, 0 where an array
    // holds none; groups 1 up to the larger of "NoGroups" and the last group
    // holding a record (at most 32767, the most groups a projection takes).
    std::vector<double> f, value;
    // What keeps a group from having one record in each array, one line
    // each: a group up to "NoGroups" that an array holds no record for, a
    // group that an array holds two or more records for, or that one array
    // holds a record for and the other none, and the records whose length is
    // no group's lower limit. Each names the group with its limits and the
    // length, or the records with their lengths. Empty when the table has no
    // usable layout ("Class Size" not above 0), which is refused on its own.
    QStringList problems;
};
SpeciesGroupArrays SpeciesArraysByGroup(const SpeciesTable& table);
// The first ten problems joined with the separator, then "n more like these".
QString SpeciesProblemList(const QStringList& problems, const QString& separator);

// Replaces the header record and both arrays of an open file: the header
// record, then the [F-array] records, then the [Value] records, each in the
// order given. Throws DatabaseError, with the reason, for "NoGroups" outside
// 0..32767 or a number that is not finite. The editor saves through this
// inside its own all-or-nothing save.
void WriteSpeciesTableContents(Database& db, const SpeciesTable& table);

// Writes the whole file from the SPC template, as results computed from
// sources (a length-structured VPA's lengths; ReadBasis.h: one changed since
// it was read refuses the write). The file is replaced only when complete; a
// failure (template missing, folder write-protected, a value
// WriteSpeciesTableContents refuses) leaves any earlier file as it was and
// returns false with the reason.
bool WriteSpeciesTable(const QString& path, const SpeciesTable& table, const ComputedFrom& sources,
                       QString* error = nullptr);
