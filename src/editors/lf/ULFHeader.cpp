#include "editors/lf/ULFHeader.h"

#include "common/DbGridHelpers.h"
#include "datafiles/FileHelpers.h"

#include <cmath>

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
    if (header.SamplingDate.isValid())
        insert.bind(3, DateToSerial(header.SamplingDate));
    else
        insert.bindNull(3);
    insert.bind(4, header.Unit);
    insert.bind(5, header.MeasurementType);
    insert.bind(6, header.Remarks);
    insert.run();
}

// A text field; Null is refused unless it may read as empty.
bool readText(const Statement& row, const char* field, bool nullIsEmpty, QString& out)
{
    const int column = row.columnIndex(QLatin1String(field));
    if (column < 0)
        return false;
    if (row.isNull(column)) {
        out.clear();
        return nullIsEmpty;
    }
    out = row.text(column);
    return true;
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

bool ReadULFHeaderTable(Database& db, const QString& table, ULFHeader& header)
{
    Statement row = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteIdentifier(table)));
    if (!row.step())
        return false;
    ULFHeader h;
    h.FileName = db.path();
    if (!readText(row, "Speciesname", false, h.SpeciesName) || !readText(row, "Other_ID", true, h.OtherID) ||
        !readText(row, "Unit_Of_Measurement", false, h.Unit) ||
        !readText(row, "Type_Of_Measurement", false, h.MeasurementType) ||
        !readText(row, "Remarks", true, h.Remarks))
        return false;
    const int dateColumn = row.columnIndex(QStringLiteral("Sampling_Date"));
    double serial = 0;
    // Days since 30 December 1899; beyond about the year 9999 it is no date.
    if (dateColumn < 0 || !row.number(dateColumn, serial) || !(std::fabs(serial) < 3.0e6))
        return false;
    h.SamplingDate = SerialToDate(serial);
    if (!h.SamplingDate.isValid() || h.SamplingDate < kFirstSamplingDate || h.SamplingDate > kLastSamplingDate)
        return false;
    header = h;
    return true;
}
