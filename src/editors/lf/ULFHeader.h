#pragma once
// The header of the one-sample length-frequency files. Ungrouped files keep
// it in table Ungrouped_LF, variable-class files in table Variable_LF; both
// tables have the same six fields and one row.
#include "storage/Database.h"

#include <QDate>
#include <QString>

struct ULFHeader {
    QString FileName; // not used by the editors
    QString SpeciesName;
    QString OtherID;
    QDate SamplingDate;
    QString Unit;
    QString MeasurementType;
    QString Remarks;
};

// The dates a header can hold: 1 January 100 to 31 December 9999.
inline const QDate kFirstSamplingDate = QDate(100, 1, 1);
inline const QDate kLastSamplingDate = QDate(9999, 12, 31);

inline const QString kUngroupedHeaderTable = QStringLiteral("Ungrouped_LF");
inline const QString kVariableHeaderTable = QStringLiteral("Variable_LF");

// Replaces the row of Ungrouped_LF (Variable_LF) by the header: Speciesname,
// Other_ID, Sampling_Date (a day serial), Unit_Of_Measurement,
// Type_Of_Measurement and Remarks. Throws DatabaseError on failure.
void WriteULFHeader(Database& db, const ULFHeader& header);
void WriteVLFHeader(Database& db, const ULFHeader& header);

// The first row of a header table. Throws FileFault (FileFault.h) when the
// table has no row, a field is Null where a value is needed (the other
// identifier and the remarks may be Null: they read as empty texts) or the
// sampling date is none from kFirstSamplingDate to kLastSamplingDate;
// DatabaseError when a field is missing.
ULFHeader ReadULFHeaderTable(Database& db, const QString& table);
