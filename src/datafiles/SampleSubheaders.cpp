/*
 * Moves sample headers between the Sample_LF table and SampleSubheader records, one row per
 * record. Reading looks up the table's columns once, then turns each row into a record, with a
 * null flag for each field that the row leaves empty or the table lacks. Writing clears the table
 * and inserts the records again through one reused statement. Both directions rest on the order of
 * SubheaderFieldNames: the field at index i has null flag i, column slot i and bind position i +
 * 1, so a change to that list must be carried through all of them.
 */
#include "datafiles/SampleSubheaders.h"

#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "storage/Database.h"

#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {
// Reads a field into target unless it is Null or absent. A value that the
// record's field cannot hold (a year of 10^10 in a 32-bit integer, an
// infinite weight) is refused before any conversion, as a fault of the row
// at place.
template <class T>
bool readNumberField(const Statement& row, int column, T& target, const QString& place)
{
    // The test for -1 comes first so that isNull is never asked about a column the table lacks. On
    // false the target keeps the value it had.
    if (column < 0 || row.isNull(column))
        return false;
    double value = 0;
    if (!row.number(column, value))
        throw FileFault(NoNumberFault(place, row.columnName(column)));
    if constexpr (std::is_integral_v<T>) {
        constexpr double low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
        // Rounding comes before the range test, so a stored fraction is accepted: 2.6 becomes 3,
        // and in the default rounding mode a tie goes to the even number, 2.5 to 2.
        const double whole = std::nearbyint(value);
        // Written as a negated "within" so that NaN, for which both comparisons are false, is
        // refused as well.
        if (!(whole >= low && whole <= high))
            throw FileFault(OutOfRangeFault(place, row.columnName(column), value, low, high));
        value = whole;
    } else if (!std::isfinite(value)) {
        throw FileFault(OutOfRangeFault(place, row.columnName(column), value, std::numeric_limits<double>::lowest(),
                                        std::numeric_limits<double>::max()));
    }
    target = static_cast<T>(value);
    return true;
}

// Needs no place, since it raises no fault of its own. An empty text that is stored counts as
// present; only Null or a missing column gives false.
bool readTextField(const Statement& row, int column, QString& target)
{
    if (column < 0 || row.isNull(column))
        return false;
    target = row.text(column);
    return true;
}
} // namespace

const QStringList& SubheaderFieldNames()
{
    static const QStringList names{
        "SampleNo", "Sampling_Day", "Sampling_Month", "Sampling_Year", "Sex",        "Sampling_Time",
        "Area",     "Latitude",     "Longitude",      "Depth",         "Bottom_Type", "LW_a",
        "LW_b",     "Catch_Type",   "Wt_Sample",      "TWt_Species",   "TWt_Catch",  "Effort",
        "Vessel",   "Gear_Type",    "Mesh_Size",      "Gear_Characteristics",        "Remarks"};
    return names;
}

namespace {
// Where each of the 23 fields stands in a statement's columns (-1 when it
// has none): looked up once per statement, not once per row, since every
// lookup compares the statement's column names as texts.
using SubheaderColumns = std::array<int, 23>;

SubheaderColumns FindSubheaderColumns(const Statement& st)
{
    SubheaderColumns columns{};
    const QStringList& f = SubheaderFieldNames();
    // Slot i belongs to name i, so the array's size must equal the length of the name list.
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = st.columnIndex(f[static_cast<int>(i)]);
    return columns;
}

// Each flag is the inverse of what the field's read returned. Fields are read in table order, so a
// row with several bad numbers is reported by the first of them.
SampleSubheader ReadSubheaderAt(const Statement& row, const SubheaderColumns& columns, const QString& place)
{
    SampleSubheader s;
    auto col = [&](int i) { return columns[static_cast<std::size_t>(i)]; };
    s.setNull(0, !readNumberField(row, col(0), s.SampleNo, place));
    s.setNull(1, !readNumberField(row, col(1), s.Sampling_Day, place));
    s.setNull(2, !readNumberField(row, col(2), s.Sampling_Month, place));
    s.setNull(3, !readNumberField(row, col(3), s.Sampling_Year, place));
    s.setNull(4, !readTextField(row, col(4), s.Sex));
    s.setNull(5, !readTextField(row, col(5), s.Sampling_Time));
    s.setNull(6, !readTextField(row, col(6), s.Area));
    s.setNull(7, !readTextField(row, col(7), s.Latitude));
    s.setNull(8, !readTextField(row, col(8), s.Longitude));
    s.setNull(9, !readNumberField(row, col(9), s.Depth, place));
    s.setNull(10, !readTextField(row, col(10), s.Bottom_Type));
    s.setNull(11, !readNumberField(row, col(11), s.LW_a, place));
    s.setNull(12, !readNumberField(row, col(12), s.LW_b, place));
    s.setNull(13, !readTextField(row, col(13), s.Catch_Type));
    s.setNull(14, !readNumberField(row, col(14), s.Wt_Sample, place));
    s.setNull(15, !readNumberField(row, col(15), s.TWt_Species, place));
    s.setNull(16, !readNumberField(row, col(16), s.TWt_Catch, place));
    s.setNull(17, !readNumberField(row, col(17), s.Effort, place));
    s.setNull(18, !readTextField(row, col(18), s.Vessel));
    s.setNull(19, !readTextField(row, col(19), s.Gear_Type));
    s.setNull(20, !readNumberField(row, col(20), s.Mesh_Size, place));
    s.setNull(21, !readTextField(row, col(21), s.Gear_Characteristics));
    s.setNull(22, !readTextField(row, col(22), s.Remarks));
    return s;
}
} // namespace

void WriteSubheaderFields(Statement& insert, const SampleSubheader& s)
{
    // Every position is bound on each call, so nothing of the previous record remains in a reused
    // statement. The loop below then overrides the flagged fields with Null: Sex, index 4, is
    // position 5.
    insert.bind(1, s.SampleNo)
        .bind(2, s.Sampling_Day)
        .bind(3, s.Sampling_Month)
        .bind(4, s.Sampling_Year)
        .bind(5, s.Sex)
        .bind(6, s.Sampling_Time)
        .bind(7, s.Area)
        .bind(8, s.Latitude)
        .bind(9, s.Longitude)
        .bind(10, s.Depth)
        .bind(11, s.Bottom_Type)
        .bind(12, s.LW_a)
        .bind(13, s.LW_b)
        .bind(14, s.Catch_Type)
        .bind(15, s.Wt_Sample)
        .bind(16, s.TWt_Species)
        .bind(17, s.TWt_Catch)
        .bind(18, s.Effort)
        .bind(19, s.Vessel)
        .bind(20, s.Gear_Type)
        .bind(21, s.Mesh_Size)
        .bind(22, s.Gear_Characteristics)
        .bind(23, s.Remarks);
    // A field stored empty stays empty. The sample number and the date are
    // always written: every writer sets them from the sample's column.
    for (int field = 4; field < SubheaderFieldNames().size(); ++field)
        if (s.isNull(field))
            insert.bindNull(field + 1);
}

std::vector<SampleSubheader> ReadSubheaders(Database& db)
{
    std::vector<SampleSubheader> result;
    // Rows that share a SampleNo follow in rowid order, which keeps the ranks used in fault
    // messages stable.
    Statement st = db.prepare(QStringLiteral("SELECT * FROM \"Sample_LF\" ORDER BY \"SampleNo\", rowid"));
    const SubheaderColumns columns = FindSubheaderColumns(st);
    // The rank counts from 1 in the sorted order: with two records already in the result, the row
    // being read is sample 3.
    while (st.step())
        result.push_back(ReadSubheaderAt(st, columns, SamplePlace(static_cast<long long>(result.size()) + 1)));
    return result;
}

std::vector<SampleSubheader> ReadSubheaders(const QString& path)
{
    return ReadDataFile(path, QStringLiteral("LFQ"), [](Database& db) { return ReadSubheaders(db); });
}

void WriteSubheaders(Database& db, const std::vector<SampleSubheader>& subheaders)
{
    // From here until the last insert the table is incomplete, so only the caller's transaction
    // can bring the old rows back after a failure. An empty vector leaves the table empty.
    db.execute(QStringLiteral("DELETE FROM \"Sample_LF\""));
    QStringList quoted;
    QStringList marks;
    for (const QString& name : SubheaderFieldNames()) {
        quoted << QuoteIdentifier(name);
        marks << QStringLiteral("?");
    }
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"Sample_LF\" (%1) VALUES (%2)")
                                      .arg(quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const SampleSubheader& s : subheaders) {
        WriteSubheaderFields(insert, s);
        // SQLite takes new bindings only on a statement that has been reset, hence the reset
        // before the next record.
        insert.run();
        insert.reset();
    }
}
