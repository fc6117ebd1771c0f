#pragma once
// Saving a grid into a table of a data file, emptying a table,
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

// ---- field values
// The value to store in a field of the declared type ("TEXT", "REAL",
// "INTEGER"): nothing for Null; an empty value is an empty text in a text
// field and 0 in any other; a text for a number field must read as a number
// in the user's format. ok false when it does not.
std::optional<QVariant> WriteFieldValue(const QString& declaredType, const QVariant& value, bool* ok = nullptr);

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

// ---- table helpers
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
