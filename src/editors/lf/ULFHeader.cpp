/*
 * Reads and writes the sample header that ungrouped and variable-class files share. Both writers
 * go through writeHeaderRow and differ only in the table they name, while ReadULFHeaderTable is
 * given its table by the caller. Clearing the table and inserting the new row are two steps, so
 * the caller's transaction has to hold them together.
 */
#include "editors/lf/ULFHeader.h"

#include "common/DbGridHelpers.h"
#include "datafiles/FileFault.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/RequiredFields.h"

namespace {
void writeHeaderRow(Database& db, const QString& table, const ULFHeader& header)
{
    ClearTable(db, table);
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO %1 (\"Speciesname\", \"Other_ID\", \"Sampling_Date\", \"Unit_Of_Measurement\", "
                       "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?, ?)")
            .arg(QuoteIdentifier(table)));
    insert.bind(1, header.SpeciesName);
    insert.bind(2, header.OtherID);
    // An invalid QDate has no day to convert to a serial, so the field is stored as Null.
    if (header.SamplingDate.isValid())
        insert.bind(3, DateToSerial(header.SamplingDate));
    else
        insert.bindNull(3);
    insert.bind(4, header.Unit);
    insert.bind(5, header.MeasurementType);
    insert.bind(6, header.Remarks);
    insert.run();
}

// A text field that may be Null, read as an empty text.
QString optionalText(const Statement& row, const char* field)
{
    // The column itself must exist; only its value may be Null.
    const int column = RequireColumn(row, QLatin1String(field));
    return row.isNull(column) ? QString() : row.text(column);
}
} // namespace

void WriteULFHeader(Database& db, const ULFHeader& header)
{
    writeHeaderRow(db, kUngroupedHeaderTable, header);
}

void WriteVLFHeader(Database& db, const ULFHeader& header)
{
    writeHeaderRow(db, kVariableHeaderTable, header);
}

ULFHeader ReadULFHeaderTable(Database& db, const QString& table)
{
    Statement row = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(table)));
    // Only the first row by rowid is read; further rows are ignored.
    if (!row.step())
        throw FileFault(NoHeaderRecordFault());
    const QString place = HeaderPlace();
    ULFHeader h;
    // The name comes from the open database, not from a field of the table.
    h.FileName = db.path();
    h.SpeciesName = RequireText(row, QStringLiteral("Speciesname"), place);
    h.OtherID = optionalText(row, "Other_ID");
    h.Unit = RequireText(row, QStringLiteral("Unit_Of_Measurement"), place);
    h.MeasurementType = RequireText(row, QStringLiteral("Type_Of_Measurement"), place);
    h.Remarks = optionalText(row, "Remarks");
    h.SamplingDate =
        RequireDate(row, QStringLiteral("Sampling_Date"), place, kFirstSamplingDate, kLastSamplingDate);
    return h;
}
