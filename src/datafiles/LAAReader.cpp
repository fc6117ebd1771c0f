#include "datafiles/LAAReader.h"

#include "datafiles/Database.h"

#include <utility>

void SortLAAByLength(std::vector<LAAObservation>& rows)
{
    const std::size_t n = rows.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (rows[i].length > rows[j].length)
                std::swap(rows[i], rows[j]);
}

bool ReadLAA(const QString& path, LAAFile& out, QString* error)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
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
        Statement s = db.prepare(QStringLiteral("SELECT \"Age\", \"Length\", \"WF\" FROM \"LAA_Measures\" ORDER BY rowid"));
        while (s.step()) {
            double age = 0, length = 0, weight = 0;
            if (!s.number(0, age) || !s.number(1, length) || !s.number(2, weight))
                throw DatabaseError(QStringLiteral("A row of the measures table holds no number."));
            file.rows.push_back({static_cast<float>(age), static_cast<float>(length), static_cast<float>(weight)});
            if (file.rows.size() > 32767)
                throw DatabaseError(QStringLiteral("The file holds more than 32767 observations."));
        }
        SortLAAByLength(file.rows);
        out = std::move(file);
        return true;
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}
