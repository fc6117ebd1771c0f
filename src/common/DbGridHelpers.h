#pragma once
// Moving data between grids and the tables of a data file, emptying a table,
// and the checks an editor runs before it saves.
//
// Values always travel as bound parameters; table and field names come from
// the fixed schema of the data files and are quoted. Every procedure that
// changes a file does so in one transaction and leaves the file as it was
// when it fails; it then returns false with the reason in *error.
#include "common/SpreadGridModel.h"
#include "storage/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QWidget;
class SpreadGrid;

// ---- text builders
// Joins a list with the separator; with a second list (or value), item i is
// first(j) + separator + second(k), the shorter list starting again at its
// beginning. Used for names, operators and display texts, never for values in SQL.
QString JoinVariantList(const QStringList& first, const QString& separator);
QStringList JoinVariantList(const QStringList& first, const QStringList& second, const QString& separator);
// prefix + item + suffix for every item ("[" and "]" bracket field names).
QStringList BuildSqlCriteria(const QStringList& items, const QString& prefix, const QString& suffix);

// ---- field values
// The value to store in a field of the declared type ("TEXT", "REAL",
// "INTEGER"): nothing for Null; an empty value is an empty text in a text
// field and 0 in any other; a text for a number field must read as a number
// in the user's format. ok false when it does not.
std::optional<QVariant> WriteFieldValue(const QString& declaredType, const QVariant& value, bool* ok = nullptr);
// The field's value, or the caller's default when it is Null.
QVariant ReadFieldValue(const QVariant& field, const QVariant& defaultValue);

// ---- grid <-> table
// The procedures that change a file take it open: the caller opened it
// inside one of the write routines of TemplateFileSave (on the copy they
// build), so that no write reaches a data file around them.
//
// Appends one record per grid row 1 .. data row count, passing over the rows
// whose key-column number equals skipValue; column cols[i] goes to field
// fields[i]. With clearFirst the table is emptied first, also when the grid
// holds no data.
bool SaveGridToTableNumeric(const SpreadGridModel& grid, Database& db, const QString& table,
                            const std::vector<int>& cols, const QStringList& fields, int keyCol, bool clearFirst,
                            double skipValue, QString* error = nullptr);
// Records (natural order, or sorted by sortFields) into rows 1 .. n (replace)
// or below the last row; MaxRows follows. Columns beyond MaxCols are passed over.
bool LoadTableToGrid(SpreadGridModel& grid, const QString& path, const QString& table, const std::vector<int>& cols,
                     const QStringList& fields, bool replace, const QStringList& sortFields = {},
                     QString* error = nullptr);
// Records of a table whose whereFields equal whereValues (all records when
// none are given) into the grid: fields[i] to cols[i] (1, 2, ... without
// cols), numbers formatted with numberFormat when it is not empty. fromTop:
// rows from 1, else below the data; growRows/growCols let the grid grow,
// else rows and fields beyond it are dropped. False when nothing was written.
bool LoadTableToGridFiltered(SpreadGridModel& grid, const QString& path, const QString& table,
                             const QStringList& whereFields, const QVariantList& whereValues,
                             const QStringList& fields, const std::vector<int>& cols, const QString& numberFormat,
                             bool growRows, bool growCols, bool fromTop, QString* error = nullptr);

// ---- table helpers
// The largest value of a field; Null for an empty table or on failure.
QVariant QueryMaxValue(const QString& path, const QString& table, const QString& field, QString* error = nullptr);
// Deletes every record of the table; throws DatabaseError.
void ClearTable(Database& db, const QString& table);

// ---- editor checks
// "The field X is required. ..." / "The fields X, Y and Z are required. ..."
QString RequiredFieldsMessage(const QStringList& names);
// True when every field (line edit, combo box, text edit) holds more than
// blanks; otherwise shows the message naming the fields by their tool tips.
bool CheckRequiredFields(const std::vector<QWidget*>& fields);
// An empty grid: asks whether to delete the window's file (its title is the
// path); on Yes deletes it through DeleteDataFile (as the window's own
// write), says so (or why not) and closes the window; a deletion the user
// then declined (DeleteDataFile's questions) leaves the window as it was.
// True when the grid holds no data, whatever the answer.
bool OfferDeleteEmptyFile(QWidget* window, const SpreadGridModel& grid);
