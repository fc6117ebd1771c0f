/*
 * Saves components as records of the tables MSD and MSD_Measures, either for one sample date or
 * for a whole file. WriteMSDSample chooses between changing an existing file and building a new
 * one, and hands the same helpers to either route as a callback on the open database.
 * WriteMSDContents works on a database its caller has opened and refills both tables. The insert
 * binds its values by position, so its column list and the bind numbers in both writers have to
 * change together.
 */
#include "datafiles/MSDWriter.h"

#include "storage/Database.h"
#include "storage/FilePaths.h"
#include "storage/TemplateFileSave.h"

#include <QFileInfo>

QString MSDPathForLFQ(const QString& lfqPath)
{
    return ChangeExtension(lfqPath, QStringLiteral("MSD"));
}

MSDHeader MakeMSDHeader(const LFQHeader& header)
{
    MSDHeader h;
    h.FileName = MSDPathForLFQ(header.FileName);
    h.SpeciesName = header.SpeciesName;
    h.OtherID = header.OtherID;
    h.Unit = header.Unit;
    // An empty text becomes an invalid QVariant, the unset state of this field, not an empty
    // string.
    h.MeasurementType = header.MeasurementType.isEmpty() ? QVariant() : QVariant(header.MeasurementType);
    h.Remarks = header.Remarks;
    return h;
}

namespace {
void writeHeader(Database& db, const QString& species, const QString& otherId, const QString& unit,
                 const QVariant& measurementType, const QString& remarks)
{
    // No WHERE clause: the table is emptied first, so that the insert leaves exactly one header
    // record.
    db.execute(QStringLiteral("DELETE FROM \"MSD\""));
    db.execute(QStringLiteral("INSERT INTO \"MSD\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {species, otherId, unit, measurementType, remarks});
}

void writeHeader(Database& db, const MSDHeader& h)
{
    writeHeader(db, h.SpeciesName, h.OtherID, h.Unit, h.MeasurementType, h.Remarks);
}

Statement prepareMeasureInsert(Database& db)
{
    return db.prepare(QStringLiteral("INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", "
                                     "\"DateYear\", \"Length\", \"SD\", \"Population\") "
                                     "VALUES (?, ?, ?, ?, ?, ?)"));
}

// Deleting before inserting makes a second save of the same date replace the first one. With no
// groups the date ends up without records.
void writeDate(Database& db, const MSDSampleDate& date, const std::vector<MSDGroup>& groups)
{
    db.execute(QStringLiteral("DELETE FROM \"MSD_Measures\" WHERE \"DateYear\" = ? AND \"DateMonth\" = ? AND "
                              "\"DateDay\" = ?"),
               {date.year, date.month, date.day});
    Statement insert = prepareMeasureInsert(db);
    for (const MSDGroup& g : groups) {
        // One prepared statement serves all groups, so it is reset before the next values are
        // bound.
        insert.reset();
        insert.bind(1, date.day).bind(2, date.month).bind(3, date.year);
        insert.bind(4, g.mean).bind(5, g.sd).bind(6, g.population);
        insert.run();
    }
}
} // namespace

bool WriteMSDSample(const QString& msdPath, const MSDHeader& header, MSDHeaderRule rule, const MSDSampleDate& date,
                    const std::vector<MSDGroup>& groups, const ComputedFrom& sources, QString* error)
{
    return WriteRestingOnSources(sources, [&] {
        // An existing file is changed in place, so that every other record
        // and table of it is carried over unchanged (it is not replaced by a
        // new one); a new file is built from the template.
        if (QFileInfo(msdPath).isFile())
            return ChangeFileInPlace(
                msdPath,
                [&](Database& db) {
                    // The rule governs the header record alone; the records of the date are
                    // replaced under either rule.
                    if (rule == MSDHeaderRule::Replace)
                        writeHeader(db, header);
                    writeDate(db, date, groups);
                },
                error);
        return WriteFileFromTemplate(
            msdPath, QStringLiteral("MSD"),
            [&](Database& db) {
                writeHeader(db, header);
                writeDate(db, date, groups);
            },
            error);
    });
}

// Opens no transaction of its own: if a statement throws halfway, undoing the earlier ones is up
// to the caller.
void WriteMSDContents(Database& db, const MSDFileContents& c)
{
    writeHeader(db, c.species, c.otherId, c.unit, c.measurementType, c.remarks);
    // Unlike writeDate this clears every date, because the rows given are the whole table.
    db.execute(QStringLiteral("DELETE FROM \"MSD_Measures\""));
    Statement insert = prepareMeasureInsert(db);
    for (const MSDMeasureRow& r : c.rows) {
        insert.reset();
        insert.bind(1, static_cast<std::int64_t>(r.day))
            .bind(2, static_cast<std::int64_t>(r.month))
            .bind(3, static_cast<std::int64_t>(r.year))
            .bind(4, r.length)
            .bind(5, r.sd);
        // A population of 0 is a value and is stored as 0; only an unset one becomes null. Both
        // branches bind parameter 6, so a row never depends on what the row before it had bound
        // there.
        if (r.population)
            insert.bind(6, *r.population);
        else
            insert.bindNull(6);
        insert.run();
    }
}
