/*
 * Compares the tables and fields of an open data file with a fixed list for its type code and
 * words the first one lacking as a clause. One search over that list serves every caller: the
 * check handed to the journal settle during static initialisation, the full-sentence form, and the
 * lookup made after the engine has refused a statement. In that last case the clause takes the
 * place of the engine's error in the refusal, and where nothing is lacking the original error
 * stands.
 */
#include "datafiles/DataFileCheck.h"

#include "datafiles/FileFault.h"
#include "datafiles/FileTemplates.h"
#include "storage/JournalSettle.h"

#include <QStringList>

#include <map>
#include <vector>

namespace {

// The names are plain pointers that nothing here frees, so they must point at string literals.
// They are read as Latin-1.
struct RequiredTable {
    const char* table;
    std::vector<const char*> fields;
};

// The fields each type's readers and editor read, table by table; the
// header table first.
const std::map<QString, std::vector<RequiredTable>>& requiredStructure()
{
    // Built on the first call, so a check that runs during static initialisation still finds it
    // filled. Keys must be upper case, as the search converts the code before looking it up. A
    // type left out here passes unchecked, and the order of tables and fields decides which fault
    // is reported first.
    static const std::map<QString, std::vector<RequiredTable>> types = {
        {QStringLiteral("LFQ"),
         {{"Grouped_LF",
           {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Type_Of_Measurement", "Smallest_ML", "Class_Interval",
            "Remarks"}},
          {"GLF_Measures", {"SampleNo", "Midlength", "Frequency"}},
          {"Sample_LF", {"SampleNo", "Sampling_Day", "Sampling_Month", "Sampling_Year"}}}},
        {QStringLiteral("ULF"),
         {{"Ungrouped_LF",
           {"Speciesname", "Other_ID", "Sampling_Date", "Unit_Of_Measurement", "Type_Of_Measurement", "Remarks"}},
          {"ULF_Measures", {"Measure"}}}},
        {QStringLiteral("VLF"),
         {{"Variable_LF",
           {"Speciesname", "Other_ID", "Sampling_Date", "Unit_Of_Measurement", "Type_Of_Measurement", "Remarks"}},
          {"VLF_Measures", {"Length1", "Length2", "Frequency"}}}},
        {QStringLiteral("MSD"),
         {{"MSD", {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Remarks"}},
          {"MSD_Measures", {"DateDay", "DateMonth", "DateYear", "Length", "SD"}}}},
        {QStringLiteral("PRB"),
         {{"PRB", {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Remarks"}},
          {"PRB_Measures", {"Length", "Probability"}}}},
        {QStringLiteral("VAL"),
         {{"VAL", {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Currency", "Remarks"}},
          {"VAL_Measures", {"Length", "Value"}}}},
        {QStringLiteral("GIN"),
         {{"GIN", {"Speciesname", "Other_ID", "Unit_Of_Measurement", "Type_Of_Measurement", "Remarks"}},
          {"GIN_Measures", {"Day1", "Month1", "Year1", "Length1", "Day2", "Month2", "Year2", "Length2"}}}},
        {QStringLiteral("CAA"),
         {{"CAA",
           {"Speciesname", "Other_ID", "Sampling_Date", "Unit_Of_Weight_Measurement", "Unit_Of_Age_Measurement",
            "Remarks"}},
          {"CAA_Measures", {"Age", "Catch", "WF"}}}},
        {QStringLiteral("LAA"),
         {{"LAA",
           {"Speciesname", "Other_ID", "Sampling_Date", "Unit_Of_Length_Measurement", "Type_Of_Measurement",
            "Unit_Of_Age_Measurement", "Remarks"}},
          {"LAA_Measures", {"Age", "Length", "WF"}}}},
        {QStringLiteral("XYF"),
         {{"XYF", {"Graph_Title", "X_axis", "Y_axis", "Remarks"}}, {"XYF_Measures", {"X", "Y"}}}},
        {QStringLiteral("SPC"),
         {{"Header",
           {"Species Name", "Remarks", "Lower Limit", "Class Size", "NoGroups", "Ft", "M", "Loo", "K", "Recruit", "a",
            "b"}},
          {"F-array", {"Length Class", "F"}},
          {"Value", {"Length Class", "Value"}}}},
        {QStringLiteral("FLT"), {{"Header", {"Fleet Name", "Remarks"}}}},
        {QStringLiteral("SCE"),
         {{"Header", {"Title", "Remarks"}},
          {"Species", {"Species Name", "Filename"}},
          {"Fleet", {"Fleet Name", "Filename"}},
          {"Selection", {"Fleet", "Species", "L50", "L75", "R75", "R50"}},
          {"Catches", {"Fleet", "Species", "Length Group", "Catch"}}}},
    };
    return types;
}

// A copy of a data file with its journal applied is put in the file's place
// only when it holds what the readers of the file's type read.
[[maybe_unused]] const bool structureCheckInstalled =
    (InstallStructureCheck([](SettledDatabase& copy, const QString& dataFile) {
         return DataFileStructureProblem(copy, FileTypeOfPath(dataFile));
     }),
     true);
} // namespace

// Stops at the first lack. For an "SCE" file without "Catches", the tables "Header" to "Selection"
// pass, then the empty field list of "Catches" gives 'the table "Catches" is missing'.
QString DataFileStructureFault(SettledDatabase& db, const QString& typeCode)
{
    const auto type = requiredStructure().find(typeCode.toUpper());
    // An unknown code gives the same empty result as a complete file, so callers cannot tell the
    // two apart.
    if (type == requiredStructure().end())
        return {};
    for (const RequiredTable& required : type->second) {
        const QString table = QString::fromLatin1(required.table);
        // A table the file lacks has no fields either.
        const QStringList fields = db.fieldNames(table);
        // Must come before the field loop, or a missing table would be reported as lacking its
        // first field.
        if (fields.isEmpty())
            return QStringLiteral("the table \"%1\" is missing").arg(table);
        // Only absence counts: extra fields and their order in the file are ignored, and
        // "sampling_year" satisfies "Sampling_Year".
        for (const char* field : required.fields)
            if (!fields.contains(QString::fromLatin1(field), Qt::CaseInsensitive))
                return QStringLiteral("the table \"%1\" has no field \"%2\"").arg(table, QString::fromLatin1(field));
    }
    return {};
}

QString DataFileStructureProblem(SettledDatabase& db, const QString& typeCode)
{
    return FaultSentence(DataFileStructureFault(db, typeCode));
}

QString RefusalOfRead(const QString& path, const QString& typeCode, const DatabaseError& error, Database& db)
{
    const QString missing = MissingStructureFault(db, typeCode, error);
    // The two-argument call is the general overload, not a recursion; it words every failure that
    // no missing table or field explains.
    return missing.isEmpty() ? RefusalOfRead(path, error) : FileRefusalMessage(path, missing);
}

QString MissingStructureFault(SettledDatabase& db, const QString& typeCode, const DatabaseError& error)
{
    // A connection that never opened has no schema to search, so the caller keeps its own error.
    if (error.kind() != DatabaseError::Kind::Refused || !db.isOpen())
        return {};
    // Callers run this while handling the first error; a second one escaping from here would
    // replace it and lose the real reason.
    try {
        return DataFileStructureFault(db, typeCode);
    } catch (const DatabaseError&) {
        return {}; // the schema itself cannot be read: nothing more is known
    }
}
