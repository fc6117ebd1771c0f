#include "datafiles/LAAReader.h"

#include "datafiles/FileFault.h"
#include "storage/Database.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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
        if (h.step()) {
            auto field = [&](const char* name) {
                const int c = h.columnIndex(QString::fromLatin1(name));
                return c < 0 || h.isNull(c) ? QString() : h.text(c);
            };
            file.species = field("Speciesname");
            file.otherId = field("Other_ID");
            file.lengthUnit = field("Unit_Of_Length_Measurement");
            file.ageUnit = field("Unit_Of_Age_Measurement");
        }
        // A file too large is refused before its rows are read.
        Statement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"LAA_Measures\""));
        std::int64_t rows = 0;
        if (count.step() && count.integer(0, rows) && rows > kMaxLAAObservations)
            throw TooLarge{rows};
        file.rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, rows)));
        Statement s = db.prepare(QStringLiteral("SELECT \"Age\", \"Length\", \"WF\" FROM \"LAA_Measures\" ORDER BY rowid"));
        while (s.step()) {
            double values[3] = {0, 0, 0};
            for (int c = 0; c < 3; ++c)
                if (!s.number(c, values[c]))
                    throw FileFault(NoNumberFault(RecordPlace(static_cast<long long>(file.rows.size()) + 1),
                                                  s.columnName(c)));
            file.rows.push_back(
                {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])});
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
