/*
 * Stores length-at-age records in the tables LAA and LAA_Measures. WriteLAAFile first tests the
 * records against the ranges of RecordRanges.h, then has the file built from the template, with
 * WriteLAAContents as the step that fills it. WriteLAAContents can also run alone on an open
 * database, and then tests no values itself.
 */
#include "datafiles/LAAWriter.h"

#include "datafiles/FileHelpers.h"
#include "datafiles/RecordRanges.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <array>

void WriteLAAContents(Database& db, const LAAFileContents& contents)
{
    // No transaction is opened here: if an insert throws, undoing the deletes is up to the caller.
    db.execute(QStringLiteral("DELETE FROM \"LAA\""));
    db.execute(QStringLiteral("INSERT INTO \"LAA\" (\"Speciesname\", \"Other_ID\", \"Sampling_Date\", "
                              "\"Unit_Of_Length_Measurement\", \"Type_Of_Measurement\", "
                              "\"Unit_Of_Age_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {contents.Speciesname, contents.Other_ID, DateToSerial(contents.Sampling_Date),
                contents.Unit_Of_Length_Measurement, contents.Type_Of_Measurement, contents.Unit_Of_Age_Measurement,
                contents.Remarks});
    db.execute(QStringLiteral("DELETE FROM \"LAA_Measures\""));
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO \"LAA_Measures\" (\"Age\", \"Length\", \"WF\") VALUES (?, ?, ?)"));
    for (const LAARecord& r : contents.records) {
        insert.bind(1, r.Age);
        insert.bind(2, r.Length);
        insert.bind(3, r.WF);
        insert.run();
        insert.reset();
    }
}

bool WriteLAAFile(const QString& path, const LAAFileContents& contents, const ComputedFrom& sources, QString* error)
{
    // A record the reader would refuse (a mean below 0 linked into a negative age) is not written.
    const QString unwritable = FirstUnwritableValue(contents.records, [](const LAARecord& r) {
        // Tested as 32-bit floats, the type LAAObservation holds, while WriteLAAContents binds the
        // full doubles.
        return std::array<RecordValue, 3>{{{"Age", static_cast<float>(r.Age), kRecordAgeRange},
                                           {"Length", static_cast<float>(r.Length), kRecordLengthRange},
                                           {"WF", static_cast<float>(r.WF), kWeightingFactorRange}}};
    });
    // Refusing here comes before the sources or the target are touched.
    if (RefusedToWrite(unwritable, error))
        return false;
    return WriteRestingOnSources(sources, [&] {
        return WriteFileFromTemplate(
            path, QStringLiteral("LAA"), [&contents](Database& db) { WriteLAAContents(db, contents); }, error);
    });
}
