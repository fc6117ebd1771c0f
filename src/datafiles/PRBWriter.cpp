#include "datafiles/PRBWriter.h"

#include "datafiles/Database.h"
#include "datafiles/TemplateFileSave.h"

bool WritePRBFile(const QString& path, const PRBFileContents& contents, QString* error)
{
    return WriteFileFromTemplate(
        path, QStringLiteral("PRB"),
        [&contents](Database& db) {
            db.execute(QStringLiteral("DELETE FROM \"PRB\""));
            db.execute(QStringLiteral("INSERT INTO \"PRB\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                                      "\"Remarks\") VALUES (?, ?, ?, ?)"),
                       {contents.Speciesname, contents.Other_ID, contents.Unit_Of_Measurement, contents.Remarks});
            db.execute(QStringLiteral("DELETE FROM \"PRB_Measures\""));
            Statement insert =
                db.prepare(QStringLiteral("INSERT INTO \"PRB_Measures\" (\"Length\", \"Probability\") VALUES (?, ?)"));
            for (const PRBRecord& r : contents.records) {
                insert.bind(1, r.Length);
                insert.bind(2, static_cast<double>(r.Probability));
                insert.run();
                insert.reset();
            }
        },
        error);
}
