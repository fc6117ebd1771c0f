#pragma once
// The fields of a data file's rows as its readers and editors require them.
// A field the row lacks is the file's structure: a DatabaseError the engine
// would have refused a statement with (Kind::Refused), whose refusal names
// the table and the field (RefusalOfRead, MissingStructureFault). A value the
// field cannot hold is the file's fault: a FileFault naming the row's place
// (RecordPlace, HeaderPlace ...) and the field.
#include "storage/Database.h"

#include <QDate>
#include <QString>

#include <cstdint>

// The column of the field in the row.
int RequireColumn(const Statement& row, const QString& field);
// The text of the field; Null is no value.
QString RequireText(const Statement& row, const QString& field, const QString& place);
// The number of the field; Null or a text that is no number is refused.
double RequireNumber(const Statement& row, int column, const QString& place);
double RequireNumber(const Statement& row, const QString& field, const QString& place);
// The date of a field holding a day serial (DateToSerial), from first to
// last; a number that is no such date is refused, naming both.
QDate RequireDate(const Statement& row, const QString& field, const QString& place, const QDate& first,
                  const QDate& last);

// The place of the row with the given rowid among the records of table in
// stored order, as the file's editor shows them (from 1; 0 when it has none).
long long StoredRecordRank(Database& db, const QString& table, std::int64_t rowid);
