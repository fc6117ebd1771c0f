/*
 * Takes typed values out of a statement's current row. Each lookup by name goes through
 * RequireColumn, so a missing field throws before its value is looked at; a date is first read as
 * a number and then converted from its serial. StoredRecordRank stands apart: it asks the database
 * for a row's position.
 */
#include "datafiles/RequiredFields.h"

#include "datafiles/FileFault.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/LengthClasses.h"

int RequireColumn(const Statement& row, const QString& field)
{
    const int column = row.columnIndex(field);
    if (column < 0)
        throw DatabaseError(QStringLiteral("no field %1").arg(field), DatabaseError::Kind::Refused);
    return column;
}

QString RequireText(const Statement& row, const QString& field, const QString& place)
{
    const int column = RequireColumn(row, field);
    if (row.isNull(column))
        throw FileFault(NoValueFault(place, field));
    return row.text(column);
}

// Callers that know the column, such as a loop over many rows, spare the lookup by name; the fault
// takes the field's name from the statement.
double RequireNumber(const Statement& row, int column, const QString& place)
{
    double value = 0;
    if (!row.number(column, value))
        throw FileFault(NoNumberFault(place, row.columnName(column)));
    return value;
}

double RequireNumber(const Statement& row, const QString& field, const QString& place)
{
    return RequireNumber(row, RequireColumn(row, field), place);
}

QDate RequireDate(const Statement& row, const QString& field, const QString& place, const QDate& first,
                  const QDate& last)
{
    const double serial = RequireNumber(row, field, place);
    const QDate date = SerialToDate(serial);
    // Both limits belong to the range: a date equal to first or last passes.
    if (!date.isValid() || date < first || date > last) {
        const auto text = [](const QDate& d) { return StoredDateText(d.year(), d.month(), d.day()); };
        throw FileFault(FieldValueFault(place, field, serial,
                                        QStringLiteral("no date from %1 to %2 (day/month/year)")
                                            .arg(text(first), text(last))));
    }
    return date;
}

long long StoredRecordRank(Database& db, const QString& table, std::int64_t rowid)
{
    // Rows with the rowids 2, 5 and 9 rank 1, 2 and 3, so gaps in the rowids do not count.
    Statement rank =
        db.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid <= ?").arg(QuoteIdentifier(table)));
    rank.bind(1, rowid);
    std::int64_t k = 0;
    return rank.step() && rank.integer(0, k) ? k : 0;
}
