/*
 * Loads one LAA data file into memory as float observations ordered by length. The header record
 * is read first, then the row count is checked against the limit, then each measurement is
 * converted and range-checked. Everything is gathered in a local LAAFile and moved to the caller
 * only at the end, so a failed read leaves the caller's object as it was. Problems inside the read
 * travel as exceptions, which are turned into a failure kind and a false result.
 */
#include "datafiles/LAAReader.h"

#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "datafiles/RecordRanges.h"
#include "storage/Database.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Stable, so equal lengths keep their incoming order: lengths 30, 10, 30 become 10, then the first
// 30, then the second.
void SortLAAByLength(std::vector<LAAObservation>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LAAObservation& a, const LAAObservation& b) { return a.length < b.length; });
}

namespace {
struct TooLarge {
    long long observations = 0;
};
} // namespace

bool ReadLAA(const QString& path, LAAFile& out, LAAReadFailure* failure)
{
    // The failure pointer may be null; the caller then learns only that the read failed.
    const auto fail = [failure](LAAReadFailure::Kind kind, const QString& message = {}, long long observations = 0) {
        if (failure)
            *failure = {kind, message, observations};
        return false;
    };
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        LAAFile file;
        file.path = path;
        Statement h = db.prepare(QStringLiteral("SELECT * FROM \"LAA\" LIMIT 1"));
        // The editor refuses a file without its header record, so does its reader.
        if (!h.step())
            throw FileFault(NoHeaderRecordFault());
        // A missing column or a NULL gives an empty string, so neither makes the file unreadable.
        auto field = [&](const char* name) {
            const int c = h.columnIndex(QString::fromLatin1(name));
            return c < 0 || h.isNull(c) ? QString() : h.text(c);
        };
        file.species = field("Speciesname");
        file.otherId = field("Other_ID");
        file.lengthUnit = field("Unit_Of_Length_Measurement");
        file.ageUnit = field("Unit_Of_Age_Measurement");
        // A file too large is refused before its rows are read.
        Statement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"LAA_Measures\""));
        // Stays 0 if the count yields nothing; the check inside the loop still enforces the limit.
        std::int64_t rows = 0;
        if (count.step() && count.integer(0, rows) && rows > kMaxLAAObservations)
            throw TooLarge{rows};
        file.rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, rows)));
        Statement s =
            db.prepare(QStringLiteral("SELECT \"Age\", \"Length\", \"WF\" FROM \"LAA_Measures\" ORDER BY rowid"));
        // Each value as the 32-bit number the analysis takes, within the range the program writes.
        const RecordRange ranges[3] = {kRecordAgeRange, kRecordLengthRange, kWeightingFactorRange};
        while (s.step()) {
            // Counted from 1 in rowid order: with four rows stored, a fault names record 5.
            const long long record = static_cast<long long>(file.rows.size()) + 1;
            float values[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c) {
                double stored = 0;
                if (!s.number(c, stored))
                    throw FileFault(NoNumberFault(RecordPlace(record), s.columnName(c)));
                // Narrowed before the range check, so the limits apply to the float that is kept,
                // while a fault reports the stored double.
                values[c] = static_cast<float>(stored);
                if (!ranges[c].holds(values[c]))
                    throw FileFault(RecordRangeFault(record, s.columnName(c), stored, ranges[c]));
            }
            file.rows.push_back({values[0], values[1], values[2]});
            if (file.rows.size() > static_cast<std::size_t>(kMaxLAAObservations)) // rows written while counted
                throw TooLarge{static_cast<long long>(file.rows.size())};
        }
        SortLAAByLength(file.rows);
        out = std::move(file);
        return true;
    } catch (const TooLarge& large) {
        return fail(LAAReadFailure::Kind::TooLarge, {}, large.observations);
    } catch (const MissingFileError& e) {
        return fail(LAAReadFailure::Kind::NotFound, e.message());
    } catch (const ForeignJournalError& e) {
        return fail(LAAReadFailure::Kind::Journal, e.message());
    } catch (const DatabaseError& e) {
        return fail(LAAReadFailure::Kind::Damaged, RefusalOfRead(path, QStringLiteral("LAA"), e, db));
    }
}
