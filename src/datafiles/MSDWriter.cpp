#include "datafiles/MSDWriter.h"

#include "datafiles/Database.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/TemplateFileSave.h"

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
    h.MeasurementType = header.MeasurementType.isEmpty() ? QVariant() : QVariant(header.MeasurementType);
    h.Remarks = header.Remarks;
    return h;
}

namespace {
void writeHeader(Database& db, const MSDHeader& h)
{
    db.execute(QStringLiteral("DELETE FROM \"MSD\""));
    db.execute(QStringLiteral("INSERT INTO \"MSD\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {h.SpeciesName, h.OtherID, h.Unit, h.MeasurementType, h.Remarks});
}

void writeDate(Database& db, const MSDSampleDate& date, const std::vector<MSDGroup>& groups)
{
    db.execute(QStringLiteral("DELETE FROM \"MSD_Measures\" WHERE \"DateYear\" = ? AND \"DateMonth\" = ? AND "
                              "\"DateDay\" = ?"),
               {date.year, date.month, date.day});
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", "
                                                 "\"DateYear\", \"Length\", \"SD\", \"Population\") "
                                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    for (const MSDGroup& g : groups) {
        insert.reset();
        insert.bind(1, date.day).bind(2, date.month).bind(3, date.year);
        insert.bind(4, g.mean).bind(5, g.sd).bind(6, g.population);
        insert.run();
    }
}
} // namespace

bool WriteMSDSample(const QString& msdPath, const MSDHeader& header, MSDHeaderRule rule, const MSDSampleDate& date,
                    const std::vector<MSDGroup>& groups, QString* error)
{
    const bool existed = QFileInfo(msdPath).isFile();
    return SaveFileFromTemplate(
        msdPath, QStringLiteral("MSD"),
        [&](const QString& building, QString* writeError) {
            // An existing file is the base, so that every other record and
            // table of it is carried over unchanged.
            if (existed && !CopyFileReplacing(msdPath, building, writeError))
                return false;
            try {
                Database db(building);
                Transaction transaction(db);
                if (!existed || rule == MSDHeaderRule::Replace)
                    writeHeader(db, header);
                writeDate(db, date, groups);
                transaction.commit();
                return true;
            } catch (const DatabaseError& e) {
                if (writeError)
                    *writeError = e.message();
                return false;
            }
        },
        error);
}
