#include "datafiles/PRBWriter.h"

#include "storage/Database.h"
#include "storage/TemplateFileSave.h"


namespace {
void writePRB(Database& db, const PRBFileContents& contents)
{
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
}
} // namespace

bool WritePRBFile(const QString& path, const PRBFileContents& contents, QString* error)
{
    return WriteFileFromTemplate(
        path, QStringLiteral("PRB"), [&contents](Database& db) { writePRB(db, contents); }, error);
}

bool WritePRBFiles(const std::vector<PRBFileToWrite>& files, QString* error)
{
    std::vector<TemplateFilePart> parts;
    for (const PRBFileToWrite& f : files)
        parts.emplace_back(f.path, QStringLiteral("PRB"),
                           WriterInOneTransaction([&contents = f.contents](Database& db) { writePRB(db, contents); }));
    // Written all, or none (WriteNone: a file the user keeps stops the save).
    return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, error);
}
