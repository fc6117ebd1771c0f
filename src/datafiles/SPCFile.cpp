/*
 * Reads, checks and writes a species table, a header row with two lists of length and value, and
 * matches the records of both lists to length groups. Reading and writing refuse numbers that are
 * not finite, while the range checks for input run off one static list of header fields. A
 * record's group follows from the header's lower limit and class size: SortIntoLengthGroups
 * assigns and sorts the records, ForEachLengthGroup walks the result, and SpeciesArraysByGroup
 * makes arrays and a list of problems of it. SpeciesTableGroups instead pairs the records of the
 * two lists by length, without group numbers.
 */
#include "datafiles/SPCFile.h"

#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "datafiles/RequiredFields.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The same bound, 32767, holds when a header is read and when it is written, so a group count that
// was written can be read back.
constexpr int kMaxGroups = std::numeric_limits<std::int16_t>::max();

// A finite number in the field of the row at place.
double numberAt(const Statement& row, int column, const QString& place)
{
    const double value = RequireNumber(row, column, place);
    // The group arithmetic divides and compares these numbers, so an infinity is stopped here,
    // where the place and the column can still be named.
    if (!std::isfinite(value))
        throw FileFault(OutOfRangeFault(place, row.columnName(column), value, std::numeric_limits<double>::lowest(),
                                        std::numeric_limits<double>::max()));
    return value;
}

double numberField(const Statement& row, const QString& field)
{
    return numberAt(row, RequireColumn(row, field), HeaderPlace());
}

// Null is accepted here and gives a null string, unlike in RequireText; only a missing column
// throws.
QString textField(const Statement& row, const QString& field)
{
    const int column = RequireColumn(row, field);
    return row.isNull(column) ? QString() : row.text(column);
}

std::vector<SpeciesTableRecord> readArray(Database& db, const QString& table, const QString& valueField)
{
    // rowid order is the order the records were added in.
    Statement st = db.prepare(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                                  .arg(QuoteIdentifier(QStringLiteral("Length Class")), QuoteIdentifier(valueField),
                                       QuoteIdentifier(table)));
    std::vector<SpeciesTableRecord> records;
    while (st.step()) {
        // The count before the row is added gives its number from 1, so a fault in the first row
        // names record 1 of the table.
        const QString place = RecordPlace(static_cast<long long>(records.size()) + 1, table);
        SpeciesTableRecord r;
        r.lengthClass = numberAt(st, 0, place);
        r.value = numberAt(st, 1, place);
        records.push_back(r);
    }
    return records;
}

// The number of groups is missing from this list because it is a whole number, which unwritable
// checks against its own bounds.
bool finite(const SpeciesTableHeader& h)
{
    for (double v : {h.lowerLimit, h.classSize, h.ft, h.m, h.loo, h.k, h.recruit, h.a, h.b})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Why the header cannot be written; empty when it can.
QString unwritable(const SpeciesTableHeader& h)
{
    // Only the group count and finiteness are tested. The limits in SpeciesHeaderFields are not
    // applied, so a class size of 0 passes here although InSpeciesRange refuses it.
    if (h.noGroups < 0 || h.noGroups > kMaxGroups)
        return QStringLiteral("The number of groups must lie between 0 and %1.").arg(kMaxGroups);
    if (!finite(h))
        return QStringLiteral("A header value is not a finite number.");
    return {};
}

// Replaces all rows of one array table. The records go in as they stand in the vector, and
// readArray gets them back by rowid, so stored order survives a round trip.
void insertArray(Database& db, const QString& table, const QString& valueField,
                 const std::vector<SpeciesTableRecord>& records)
{
    db.execute(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(table)));
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                      .arg(QuoteIdentifier(table), QuoteIdentifier(QStringLiteral("Length Class")),
                                           QuoteIdentifier(valueField)));
    for (const SpeciesTableRecord& r : records) {
        // The check comes row by row, after the old rows are deleted and earlier ones inserted; a
        // throw here leaves the table partly filled for the caller to discard.
        if (!std::isfinite(r.lengthClass) || !std::isfinite(r.value))
            throw DatabaseError(QStringLiteral("A value of [%1] is not a finite number.").arg(table));
        insert.bind(1, r.lengthClass);
        insert.bind(2, r.value);
        insert.run();
        insert.reset();
    }
}

} // namespace

const std::vector<SpeciesHeaderField>& SpeciesHeaderFields()
{
    using H = SpeciesTableHeader;
    // Built once and never changed, so the pointers that FindSpeciesHeaderField and
    // SpeciesHeaderOutOfRange return stay valid. An entry holds the field's name in the file, its
    // label in messages, the header member and the two limits. "Species Name" and "NoGroups" have
    // no member and are therefore passed over by the range checks.
    static const std::vector<SpeciesHeaderField> fields = {
        {"Species Name", "Species Name"},
        {"Lower Limit", "Smallest Class Lower Limit", &H::lowerLimit, 0, 99999},
        {"Class Size", "Class size", &H::classSize, 0.001, 99999},
        {"NoGroups", "Number of length groups"},
        {"Ft", "Terminal Fishing Mortality (Ft)", &H::ft, 0, 10},
        {"M", "Natural Mortality (M)", &H::m, 0.001, 10},
        {"Loo", "Asymptotic length (Loo)", &H::loo, 0.001, 99999},
        {"K", "VBGF Growth Constant (K)", &H::k, 0.001, 10},
        {"Recruit", "Recruitment to the Fishery", &H::recruit, 0, 1e15},
        {"a", "'a' Coefficient", &H::a, 0, 1},
        {"b", "'b' Coefficient", &H::b, 0, 10},
    };
    return fields;
}

// The name must match exactly, including case. A field that is not listed gives null, as "Remarks"
// does although it is read and written with the header.
const SpeciesHeaderField* FindSpeciesHeaderField(const QString& field)
{
    for (const SpeciesHeaderField& f : SpeciesHeaderFields())
        if (field == QLatin1String(f.field))
            return &f;
    return nullptr;
}

// Both limits are allowed values: a class size of 0.001 passes and 0 does not. A field without a
// member passes whatever the value.
bool InSpeciesRange(const SpeciesHeaderField& field, double value)
{
    if (!field.member)
        return true;
    return std::isfinite(value) && value >= field.minimum && value <= field.maximum;
}

QString SpeciesFieldName(const SpeciesHeaderField& field)
{
    const QString label = QLatin1String(field.label);
    // A label such as 'a' Coefficient brings its own quotation marks, so it is not quoted a second
    // time.
    return label.startsWith(QLatin1Char('\'')) ? label : QLatin1Char('"') + label + QLatin1Char('"');
}

QString SpeciesRangeMessage(const SpeciesHeaderField& field)
{
    const auto number = [](double v) { return QString::number(v, 'g', 15); };
    return QStringLiteral("The %1 must be from %2 to %3. Please correct the input.")
        .arg(SpeciesFieldName(field), number(field.minimum), number(field.maximum));
}

// Returns the first offending field in the order of SpeciesHeaderFields, so several bad values are
// reported one at a time; null means that all are in range.
const SpeciesHeaderField* SpeciesHeaderOutOfRange(const SpeciesTableHeader& header)
{
    for (const SpeciesHeaderField& f : SpeciesHeaderFields())
        if (f.member && !InSpeciesRange(f, header.*f.member))
            return &f;
    return nullptr;
}

// Empty when Loo lies above the first group's upper limit. With a lower limit of 10 and a class
// size of 2 that limit is 12, so a Loo of 12 is refused and 12.5 accepted.
QString SpeciesLooProblem(const SpeciesTableHeader& h)
{
    // The same sum the projection forms for the upper limit of group 1.
    const double firstUpper = h.lowerLimit + h.classSize;
    if (firstUpper < h.loo)
        return {};
    const auto number = [](double v) { return QString::number(v, 'g', 7); };
    // The three lookups are dereferenced unchecked because their names stand in
    // SpeciesHeaderFields; renaming one there means changing it here too.
    return QStringLiteral("The \"%1\", %2, must be greater than the upper limit of the first length group, "
                          "\"%3\" + \"%4\" = %5 + %6 = %7: every length group would reach Loo. Please correct "
                          "the input.")
        .arg(QLatin1String(FindSpeciesHeaderField(QStringLiteral("Loo"))->label), number(h.loo),
             QLatin1String(FindSpeciesHeaderField(QStringLiteral("Lower Limit"))->label),
             QLatin1String(FindSpeciesHeaderField(QStringLiteral("Class Size"))->label), number(h.lowerLimit),
             number(h.classSize), number(firstUpper));
}

SpeciesTable ReadSpeciesTable(Database& db)
{
    SpeciesTable read;
    // Held until the function returns, so the header and both arrays are read within one
    // transaction.
    ReadTransaction snapshot(db);
    {
        // Only the first header row counts. Without one, hasHeader is not set and the arrays are
        // still read, which leaves it to SpeciesTableGap to report the missing header.
        Statement st = db.prepare(QStringLiteral("SELECT * FROM \"Header\" ORDER BY rowid LIMIT 1"));
        if (st.step()) {
            SpeciesTableHeader& h = read.header;
            h.speciesName = textField(st, QStringLiteral("Species Name"));
            h.remarks = textField(st, QStringLiteral("Remarks"));
            h.lowerLimit = numberField(st, QStringLiteral("Lower Limit"));
            h.classSize = numberField(st, QStringLiteral("Class Size"));
            const double stored = numberField(st, QStringLiteral("NoGroups"));
            // The stored count may have a fraction and is rounded before the bounds are tested:
            // 12.4 becomes 12, and 32767.4 still passes as 32767. The fault shows the number as
            // stored.
            const double groups = std::nearbyint(stored);
            if (groups < 0 || groups > kMaxGroups)
                throw FileFault(OutOfRangeFault(HeaderPlace(), QStringLiteral("NoGroups"), stored, 0, kMaxGroups));
            h.noGroups = static_cast<int>(groups);
            h.ft = numberField(st, QStringLiteral("Ft"));
            h.m = numberField(st, QStringLiteral("M"));
            h.loo = numberField(st, QStringLiteral("Loo"));
            h.k = numberField(st, QStringLiteral("K"));
            h.recruit = numberField(st, QStringLiteral("Recruit"));
            h.a = numberField(st, QStringLiteral("a"));
            h.b = numberField(st, QStringLiteral("b"));
            read.hasHeader = true;
        }
    }
    read.fArray = readArray(db, QStringLiteral("F-array"), QStringLiteral("F"));
    read.values = readArray(db, QStringLiteral("Value"), QStringLiteral("Value"));
    return read;
}

bool ReadSpeciesTable(const QString& path, SpeciesTable& table, QString* error)
{
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        // The assignment happens only after the whole read has succeeded, so a DatabaseError
        // leaves the caller's table as it was.
        table = ReadSpeciesTable(db);
    } catch (const DatabaseError& e) {
        if (error)
            *error = RefusalOfRead(path, QStringLiteral("SPC"), e, db);
        return false;
    }
    return true;
}

// Two lengths are the same when they differ by at most a hundredth of the class size, which
// absorbs rounding: with a class size of 2, 27.02 is about the furthest that still matches 27.
// Without a usable class size they must be equal.
bool SameSpeciesLength(double a, double b, double classSize)
{
    if (!(classSize > 0) || !std::isfinite(classSize))
        return a == b;
    return std::abs(a - b) <= classSize / 100;
}

// Gives the group number from 1, or 0 when the length fits no group or the header cannot define
// groups. With a lower limit of 23 and a class size of 2, length 27 is 2 steps up and gives group
// 3. Length 28 is no lower limit; unless only lower limits are asked for, it is tried as a
// midlength, 28 - 1 = 27, and gives group 3 too.
long long SpeciesLengthGroup(const SpeciesTableHeader& h, double length, GroupLength by)
{
    if (!(h.classSize > 0) || !std::isfinite(h.classSize) || !std::isfinite(h.lowerLimit) || !std::isfinite(length))
        return 0;
    // The group whose lower limit the length is.
    const auto lowerLimitOf = [&h](double l) -> long long {
        const double steps = std::nearbyint((l - h.lowerLimit) / h.classSize);
        // Far beyond any table's groups (and beyond what a whole number holds).
        if (!(steps >= 0) || steps > 1e15)
            return 0;
        // Rounding finds the nearest lower limit for any length, so the distance to it decides
        // whether the length really is that limit: 27.5 is nearest to 27 but is refused.
        if (!SameSpeciesLength(l, h.lowerLimit + steps * h.classSize, h.classSize))
            return 0;
        return static_cast<long long>(steps) + 1;
    };
    // The lower limit is tried first, so a length that fits as one is never taken for a midlength.
    const long long group = lowerLimitOf(length);
    if (group > 0 || by == GroupLength::LowerLimit)
        return group;
    return lowerLimitOf(length - h.classSize / 2);
}

QString SpeciesNumberText(double value)
{
    // Seven significant digits hide the noise of single precision: 27.1 stored as 27.1000004 is
    // shown as 27.1.
    return QString::number(value, 'g', 7);
}

QString SpeciesGroupName(const SpeciesTableHeader& h, long long group)
{
    // Groups count from 1, hence the subtraction: with a lower limit of 23 and a class size of 2,
    // group 3 starts at 23 + 2 * 2 = 27 and ends at 29.
    const double lower = h.lowerLimit + static_cast<double>(group - 1) * h.classSize;
    return QStringLiteral("length group %1 (%2 to %3)")
        .arg(group)
        .arg(SpeciesNumberText(lower), SpeciesNumberText(lower + h.classSize));
}

// Takes one list of lengths per array and puts each record either in held, with its group, or in
// its own array's list in stray. Record indexes count from 0 within their array; messages add 1.
LengthGroupSort SortIntoLengthGroups(const SpeciesTableHeader& h, const std::vector<std::vector<double>>& lengths,
                                     GroupLength by)
{
    LengthGroupSort sorted;
    sorted.stray.resize(lengths.size());
    for (std::size_t a = 0; a < lengths.size(); ++a)
        for (std::size_t r = 0; r < lengths[a].size(); ++r) {
            if (const long long g = SpeciesLengthGroup(h, lengths[a][r], by); g > 0)
                sorted.held.push_back({g, static_cast<int>(a), r});
            else
                sorted.stray[a].push_back(r);
        }
    // ForEachLengthGroup needs the records of a group side by side. Ordering by array and then by
    // record keeps stored order within a group, so the first record met for an array is the one
    // stored first.
    std::sort(sorted.held.begin(), sorted.held.end(), [](const LengthGroupRecord& x, const LengthGroupRecord& y) {
        return x.group != y.group ? x.group < y.group : x.array != y.array ? x.array < y.array : x.record < y.record;
    });
    return sorted;
}

// Visits the groups in ascending order: each one from 1 to required, with an empty span where it
// has no records, and beyond that only groups that hold some. With required 3 and records in
// groups 1, 1 and 5, it visits 1 with two records, 2 and 3 empty, then 5; group 4 is skipped.
void ForEachLengthGroup(const LengthGroupSort& sorted, long long required,
                        const std::function<void(long long, std::span<const LengthGroupRecord>)>& visit)
{
    const std::vector<LengthGroupRecord>& held = sorted.held;
    std::size_t k = 0;
    for (long long g = 1; g <= required || k < held.size();) {
        // Once the records are used up, the largest number stands in for the next group, so the
        // remaining required groups take the empty branch and held is not read past its end.
        const long long next = k < held.size() ? held[k].group : std::numeric_limits<long long>::max();
        if (g <= required && g < next) {
            visit(g, {});
            ++g;
            continue;
        }
        std::size_t end = k;
        while (end < held.size() && held[end].group == next)
            ++end;
        // The span points into sorted.held, so it is good only as long as that vector lives
        // unchanged.
        visit(next, std::span<const LengthGroupRecord>(held.data() + k, end - k));
        k = end;
        g = next + 1;
    }
}

// Merges the two arrays into rows by ascending length. With a class size of 2, F-array lengths 10
// and 12 and Value lengths 12 and 14 give three rows: 10 from the first alone, 12 from both, 14
// from the second alone. A second record of the same length in one array only gets a row of its
// own, since each row uses up at most one record of each array.
std::vector<SpeciesTableGroup> SpeciesTableGroups(const SpeciesTable& table, std::size_t* firstOutOfOrder)
{
    // Each array's records (from 1) in ascending order of length, equal
    // lengths in stored order.
    const auto ascending = [](const std::vector<SpeciesTableRecord>& records) {
        std::vector<std::size_t> order(records.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Indexes are sorted instead of records because the rows must report the position at which
        // each record is stored.
        std::stable_sort(order.begin(), order.end(), [&records](std::size_t a, std::size_t b) {
            return records[a].lengthClass < records[b].lengthClass;
        });
        return order;
    };
    const double classSize = table.header.classSize;
    const std::vector<std::size_t> f = ascending(table.fArray);
    const std::vector<std::size_t> v = ascending(table.values);
    std::vector<SpeciesTableGroup> groups;
    groups.reserve(std::max(f.size(), v.size()));
    std::size_t i = 0, j = 0;
    while (i < f.size() || j < v.size()) {
        const SpeciesTableRecord* fr = i < f.size() ? &table.fArray[f[i]] : nullptr;
        const SpeciesTableRecord* vr = j < v.size() ? &table.values[v[j]] : nullptr;
        // Matching lengths are taken together even if they differ slightly; otherwise only the
        // shorter one is taken and the other waits for a later row.
        const bool same = fr && vr && SameSpeciesLength(fr->lengthClass, vr->lengthClass, classSize);
        const bool takeF = fr && (!vr || same || fr->lengthClass < vr->lengthClass);
        const bool takeV = vr && (!fr || same || vr->lengthClass < fr->lengthClass);
        SpeciesTableGroup g;
        // The Value record is put in first so that, when both are taken, the F-array length
        // overwrites its length.
        if (takeV) {
            g.lengthClass = vr->lengthClass;
            g.value = vr->value;
            g.valueRecord = v[j++] + 1;
        }
        if (takeF) { // the row shows the [F-array] record's length
            g.lengthClass = fr->lengthClass;
            g.f = fr->value;
            g.fRecord = f[i++] + 1;
        }
        groups.push_back(g);
    }
    if (firstOutOfOrder)
        *firstOutOfOrder = SpeciesFirstOutOfOrder(table);
    return groups;
}

// Looks only at the F-array. The result counts from 1, and 0 means ascending order, equal
// neighbours included: lengths 10, 12, 11 give 3.
std::size_t SpeciesFirstOutOfOrder(const SpeciesTable& table)
{
    for (std::size_t r = 1; r < table.fArray.size(); ++r)
        if (table.fArray[r].lengthClass < table.fArray[r - 1].lengthClass)
            return r + 1;
    return 0;
}

namespace {

// At most ten items, "and n more" after them.
QString listed(const QStringList& items)
{
    constexpr int kShown = 10;
    return items.size() <= kShown ? items.join(QStringLiteral(", "))
                                  : items.mid(0, kShown).join(QStringLiteral(", ")) +
                                        QStringLiteral(" and %1 more").arg(items.size() - kShown);
}

const char* const kArrayNames[2] = {"[F-array]", "[Value]"};

// "length group 3 (27 to 29) has no record of length 27", naming the arrays
// where they differ.
QString groupProblem(const SpeciesTableHeader& h, long long group, const int count[2])
{
    const QString head = SpeciesGroupName(h, group) + QStringLiteral(" has ");
    const QString length = SpeciesNumberText(h.lowerLimit + static_cast<double>(group - 1) * h.classSize);
    const auto records = [&length](int n) {
        return n == 0 ? QStringLiteral("no record of length %1").arg(length)
                      : QStringLiteral("%1 records of length %2").arg(n).arg(length);
    };
    // Equal counts, both 0 or both above 1, need no array named, as the statement holds for either
    // one.
    if (count[0] == count[1])
        return head + records(count[0]);
    // A count of 1 is the right one, so if one array has it, the other is at fault. When neither
    // has it and the counts differ, both are given below.
    for (int a = 0; a < 2; ++a)
        if (count[1 - a] == 1) // only this array is at fault
            return head + records(count[a]) + QStringLiteral(" in ") + QLatin1String(kArrayNames[a]);
    return head + QStringLiteral("%1 records of length %2 in [F-array] and %3 in [Value]")
                      .arg(count[0])
                      .arg(length)
                      .arg(count[1]);
}

} // namespace

// Places the values of both arrays by group, group 1 at index 0. A group without a record keeps 0,
// and one with several takes the first stored; both cases are added to problems, as are records
// that fit no group. Callers must look at problems to tell a stored 0 from a gap.
SpeciesGroupArrays SpeciesArraysByGroup(const SpeciesTable& table)
{
    const SpeciesTableHeader& h = table.header;
    SpeciesGroupArrays out;
    // Without a usable class size and lower limit there are no groups to name, so the result comes
    // back with no arrays filled and no problems listed.
    if (!(h.classSize > 0) || !std::isfinite(h.classSize) || !std::isfinite(h.lowerLimit))
        return out;
    const std::vector<SpeciesTableRecord>* arrays[2] = {&table.fArray, &table.values};
    std::vector<std::vector<double>> lengths(2);
    for (int a = 0; a < 2; ++a)
        for (const SpeciesTableRecord& r : *arrays[a])
            lengths[static_cast<std::size_t>(a)].push_back(r.lengthClass);
    const LengthGroupSort sorted = SortIntoLengthGroups(h, lengths);
    constexpr long long kMostGroups = std::numeric_limits<std::int16_t>::max();
    const long long lastHeld = sorted.held.empty() ? 0 : sorted.held.back().group;
    // The arrays reach to the header's count or to the last group holding a record, whichever is
    // further, but to no more than 32767, so one stray large length cannot make them huge.
    const long long groups = std::min(std::max<long long>(h.noGroups, lastHeld), kMostGroups);
    out.f.assign(static_cast<std::size_t>(groups), 0.0);
    out.value.assign(static_cast<std::size_t>(groups), 0.0);
    // The groups up to "NoGroups" and every later group holding a record.
    ForEachLengthGroup(sorted, h.noGroups, [&](long long group, std::span<const LengthGroupRecord> records) {
        int count[2] = {0, 0};
        // The count goes up even for a group beyond the arrays' end; its value is dropped, but its
        // problem is still reported.
        for (const LengthGroupRecord& r : records)
            if (count[r.array]++ == 0 && group <= groups)
                (r.array == 0 ? out.f : out.value)[static_cast<std::size_t>(group - 1)] =
                    (*arrays[r.array])[r.record].value;
        if (count[0] != 1 || count[1] != 1)
            out.problems << groupProblem(h, group, count);
    });
    QStringList strayRecords[2], strayLengths[2];
    for (int a = 0; a < 2; ++a)
        for (const std::size_t r : sorted.stray[static_cast<std::size_t>(a)]) {
            strayRecords[a] << QString::number(r + 1);
            strayLengths[a] << SpeciesNumberText((*arrays[a])[r].lengthClass);
        }
    // Rows of the editor stray alike in both arrays: named once.
    const bool alike = strayRecords[0] == strayRecords[1] && strayLengths[0] == strayLengths[1];
    // When the lists agree, one pass speaks for both arrays. If neither array strays, that pass
    // finds an empty list and adds nothing.
    for (int a = 0; a < (alike ? 1 : 2); ++a) {
        if (strayRecords[a].isEmpty())
            continue;
        const QString where = alike ? QStringLiteral("[F-array] and of [Value]") : QLatin1String(kArrayNames[a]);
        out.problems << (strayRecords[a].size() == 1
                             ? QStringLiteral("record %1 of %2 (length %3) is no length group's lower limit")
                                   .arg(strayRecords[a].front(), where, strayLengths[a].front())
                             : QStringLiteral("records %1 of %2 (lengths %3) are no length group's lower limits")
                                   .arg(listed(strayRecords[a]), where, listed(strayLengths[a])));
    }
    return out;
}

// Keeps a message short: of 12 problems it shows 10 and then "2 more like these".
QString SpeciesProblemList(const QStringList& problems, const QString& separator)
{
    constexpr int kShown = 10;
    if (problems.size() <= kShown)
        return problems.join(separator);
    return problems.mid(0, kShown).join(separator) + separator +
           QStringLiteral("%1 more like these").arg(problems.size() - kShown);
}

// Names the first thing lacking, in the order header, F-array, Value; an empty result means
// complete, which is what SpeciesTableComplete tests. It looks for presence only, not at whether
// the records fit the groups.
QString SpeciesTableGap(const SpeciesTable& table)
{
    if (!table.hasHeader)
        return NoHeaderRecordFault();
    if (table.fArray.empty())
        return NoRecordsFault(QStringLiteral("F-array"));
    if (table.values.empty())
        return NoRecordsFault(QStringLiteral("Value"));
    return {};
}

bool SpeciesTableComplete(const SpeciesTable& table)
{
    return SpeciesTableGap(table).isEmpty();
}

// Replaces the header and both arrays in an open database. It starts no transaction itself, and a
// bad array value throws after the header has been replaced, so the caller must see to it that a
// partial result is not kept.
void WriteSpeciesTableContents(Database& db, const SpeciesTable& table)
{
    const SpeciesTableHeader& h = table.header;
    if (const QString reason = unwritable(h); !reason.isEmpty())
        throw DatabaseError(reason);
    db.execute(QStringLiteral("DELETE FROM \"Header\""));
    // The values are bound by position and must stay in the order of the column list.
    db.execute(QStringLiteral("INSERT INTO \"Header\" (\"Species Name\", \"Remarks\", \"Lower Limit\", "
                              "\"Class Size\", \"NoGroups\", \"Ft\", \"M\", \"Loo\", \"K\", \"Recruit\", "
                              "\"a\", \"b\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {h.speciesName.isNull() ? QString(QLatin1String("")) : h.speciesName,
                h.remarks.isNull() ? QString(QLatin1String("")) : h.remarks, h.lowerLimit, h.classSize,
                static_cast<qlonglong>(h.noGroups), h.ft, h.m, h.loo, h.k, h.recruit, h.a, h.b});
    insertArray(db, QStringLiteral("F-array"), QStringLiteral("F"), table.fArray);
    insertArray(db, QStringLiteral("Value"), QStringLiteral("Value"), table.values);
}

// Only the header is checked up front. An array value that is not finite comes to light in
// insertArray, while the file is being built.
bool WriteSpeciesTable(const QString& path, const SpeciesTable& table, const ComputedFrom& sources, QString* error)
{
    // Refused before anything is built or locked.
    if (const QString reason = unwritable(table.header); !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    return WriteRestingOnSources(sources, [&] {
        return WriteFileFromTemplate(
            path, QStringLiteral("SPC"), [&table](Database& db) { WriteSpeciesTableContents(db, table); }, error);
    });
}
