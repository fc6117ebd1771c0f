#include "datafiles/PRBWriter.h"

#include "datafiles/RecordRanges.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <QDir>

#include <array>

namespace {
// Why the records cannot be written: a length or probability that the
// readers would refuse (a ratio that overflowed, a class of a grouped file
// below 0); empty when they can.
QString unwritable(const PRBFileContents& contents)
{
    return FirstUnwritableValue(contents.records, [](const PRBRecord& r) {
        // As the readers take them: 32-bit numbers.
        return std::array<RecordValue, 2>{{{"Length", static_cast<float>(r.Length), kRecordLengthRange},
                                           {"Probability", r.Probability, kProbabilityRange}}};
    });
}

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

bool WritePRBFile(const QString& path, const PRBFileContents& contents, const ComputedFrom& sources, QString* error)
{
    if (RefusedToWrite(unwritable(contents), error))
        return false;
    return WriteRestingOnSources(sources, [&] {
        return WriteFileFromTemplate(
            path, QStringLiteral("PRB"), [&contents](Database& db) { writePRB(db, contents); }, error);
    });
}

bool WritePRBFiles(const std::vector<PRBFileToWrite>& files, const ComputedFrom& sources, QString* error)
{
    for (const PRBFileToWrite& f : files)
        if (const QString reason = unwritable(f.contents); !reason.isEmpty()) {
            RefusedToWrite(QDir::toNativeSeparators(f.path) + QLatin1String(": ") + reason, error);
            return false;
        }
    std::vector<TemplateFilePart> parts;
    for (const PRBFileToWrite& f : files)
        parts.emplace_back(f.path, QStringLiteral("PRB"),
                           WriterInOneTransaction([&contents = f.contents](Database& db) { writePRB(db, contents); }));
    // Written all, or none (WriteNone: a file the user keeps stops the save).
    return WriteRestingOnSources(sources,
                                 [&] { return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, error); });
}
