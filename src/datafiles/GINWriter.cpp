/*
 * Saves growth increments in two layers. WriteGINFile first checks the lengths, then has the file
 * built from its template under the condition that the sources are unchanged, and passes
 * WriteGINContents as the step that fills the tables. That step works on any open database and
 * leaves errors to its caller as exceptions.
 */
#include "datafiles/GINWriter.h"

#include "datafiles/RecordRanges.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <array>

void WriteGINContents(Database& db, const GINFileContents& contents)
{
    // Emptying the table first leaves exactly one header row, whatever the template or the edited
    // file held.
    db.execute(QStringLiteral("DELETE FROM \"GIN\""));
    db.execute(QStringLiteral("INSERT INTO \"GIN\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {contents.Speciesname, contents.Other_ID, contents.Unit_Of_Measurement, contents.Type_Of_Measurement,
                contents.Remarks});
    db.execute(QStringLiteral("DELETE FROM \"GIN_Measures\""));
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO \"GIN_Measures\" (\"Day1\", \"Month1\", \"Year1\", \"Length1\", \"Day2\", "
                       "\"Month2\", \"Year2\", \"Length2\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const GINRecord& r : contents.records) {
        insert.bind(1, static_cast<int>(r.Day1));
        insert.bind(2, static_cast<int>(r.Month1));
        insert.bind(3, static_cast<int>(r.Year1));
        insert.bind(4, r.Length1);
        insert.bind(5, static_cast<int>(r.Day2));
        insert.bind(6, static_cast<int>(r.Month2));
        insert.bind(7, static_cast<int>(r.Year2));
        insert.bind(8, r.Length2);
        insert.run();
        // The one prepared statement serves all records, so it must be reset before the next one
        // is bound and run.
        insert.reset();
    }
}

bool WriteGINFile(const QString& path, const GINFileContents& contents, const ComputedFrom& sources, QString* error)
{
    // A record whose length the reader would refuse (a linked mean below 0) is not written.
    const QString unwritable = FirstUnwritableValue(contents.records, [](const GINRecord& r) {
        // The lengths are narrowed to single precision for this check only; WriteGINContents
        // stores the full doubles.
        return std::array<RecordValue, 2>{{{"Length1", static_cast<float>(r.Length1), kRecordLengthRange},
                                           {"Length2", static_cast<float>(r.Length2), kRecordLengthRange}}};
    });
    if (RefusedToWrite(unwritable, error))
        return false;
    return WriteRestingOnSources(sources, [&] {
        return WriteFileFromTemplate(
            path, QStringLiteral("GIN"), [&contents](Database& db) { WriteGINContents(db, contents); }, error);
    });
}
