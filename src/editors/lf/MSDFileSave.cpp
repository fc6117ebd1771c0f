/*
 * Fills the tables MSD and MSD_Measures from one MSDFileContents. SaveMSDFileAtomically passes
 * WriteMSDContents to WriteFileFromTemplate as the fill step. WriteMSDContents deletes and inserts
 * in separate statements and commits nothing itself, so the caller's transaction must hold them
 * together.
 */
#include "editors/lf/MSDFileSave.h"

#include "datafiles/Database.h"
#include "datafiles/TemplateFileSave.h"

void WriteMSDContents(Database& db, const MSDFileContents& c)
{
    db.execute(QStringLiteral("DELETE FROM \"MSD\""));
    db.execute(QStringLiteral("INSERT INTO \"MSD\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {c.species, c.otherId, c.unit, c.measurementType, c.remarks});
    db.execute(QStringLiteral("DELETE FROM \"MSD_Measures\""));
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", "
                                                 "\"DateYear\", \"Length\", \"SD\", \"Population\") "
                                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    for (const MSDMeasureRow& r : c.rows) {
        // One prepared statement serves all rows; it is reset before each new round of binding,
        // and all six values are bound again.
        insert.reset();
        insert.bind(1, static_cast<std::int64_t>(r.day))
            .bind(2, static_cast<std::int64_t>(r.month))
            .bind(3, static_cast<std::int64_t>(r.year))
            .bind(4, static_cast<double>(r.length))
            .bind(5, static_cast<double>(r.sd));
        // An unset population is bound as Null explicitly, which keeps it distinct from a count of
        // 0.
        if (r.population)
            insert.bind(6, *r.population);
        else
            insert.bindNull(6);
        insert.run();
    }
}

bool SaveMSDFileAtomically(const QString& path, const MSDFileContents& contents, QString* error)
{
    return WriteFileFromTemplate(
        path, QStringLiteral("MSD"), [&contents](Database& db) { WriteMSDContents(db, contents); }, error);
}
