/*
 * Writes the rows of a grid into a database table and runs the checks an editor makes around a
 * save. A save is one transaction: the table is emptied if asked, one prepared insert is reused
 * for the rows, each value is converted by the declared type of its field, and the commit comes
 * last, so a refused value or a database error returns without reaching it. Saving reports failure
 * as false with a text in the optional error string, while the editor checks speak to the user
 * through messages.
 */
#include "common/DbGridHelpers.h"

#include "common/GridHelpers.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Judges by the stored type, not the content: a string "12" is not numeric here and is parsed as
// text by WriteFieldValue. Types not listed, such as bool, also take the text path.
bool isNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

bool saveRows(const SpreadGridModel& grid, Database& db, const QString& table, const std::vector<int>& cols,
              const QStringList& fields, bool clearFirst, int keyCol, double skipValue, QString* error)
{
    // Columns and fields pair up by position and the surplus of the longer list is ignored: 5
    // columns with 4 fields store 4 values per row.
    const std::size_t pairs = std::min(cols.size(), static_cast<std::size_t>(fields.size()));
    try {
        TransactionUnlessInOne transaction(db);
        if (clearFirst)
            ClearTable(db, table);
        const int rows = grid.DataRowCnt();
        // With no rows or no pairs nothing is inserted, yet the commit below still runs, so that
        // emptying the table takes effect.
        if (rows > 0 && pairs > 0) {
            QStringList names, marks, types;
            for (std::size_t i = 0; i < pairs; ++i) {
                names << QuoteIdentifier(fields[static_cast<int>(i)]);
                marks << QStringLiteral("?");
                // Looked up once per field, before the row loop, because the conversion of each
                // cell depends on it.
                types << db.fieldType(table, fields[static_cast<int>(i)]);
            }
            Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(QuoteIdentifier(table), names.join(QStringLiteral(", ")),
                                                   marks.join(QStringLiteral(", "))));
            for (int r = 1; r <= rows; ++r) {
                bool keyOk = true;
                const double key = GetCellDouble(grid, keyCol, r, 0.0, &keyOk);
                if (!keyOk) {
                    setError(error, QStringLiteral("Row %1 holds a text that is not a number.").arg(r));
                    return false;
                }
                // The key is tested before the other cells are converted, so a row passed over may
                // hold unreadable text elsewhere without failing the save. The comparison is
                // exact; a skipValue of NaN would equal no key and pass over no row.
                if (key == skipValue)
                    continue;
                for (std::size_t i = 0; i < pairs; ++i) {
                    bool ok = true;
                    const auto value = WriteFieldValue(types[static_cast<int>(i)], grid.Text(cols[i], r), &ok);
                    if (!ok) {
                        setError(error, QStringLiteral("Data type conversion error in row %1, field %2.")
                                            .arg(r)
                                            .arg(fields[static_cast<int>(i)]));
                        return false;
                    }
                    // Parameters count from 1, the pairs from 0. An absent value is bound as an
                    // invalid QVariant instead of being left out, so that no parameter depends on
                    // what the previous row put there.
                    insert.bind(static_cast<int>(i) + 1, value.value_or(QVariant()));
                }
                insert.run();
                insert.reset();
            }
        }
        transaction.commit();
        return true;
    } catch (const DatabaseError& e) {
        setError(error, e.message());
        return false;
    }
}
} // namespace

// ------------------------------------------------------------- field values

std::optional<QVariant> WriteFieldValue(const QString& declaredType, const QVariant& value, bool* ok)
{
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString type = declaredType.toUpper();
    // Matches parts of the upper-cased type, so "varchar(20)" counts as text. A type that contains
    // none of TEXT, CHAR or INT, an empty one included, ends up stored as a real number.
    const bool isText = type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"));
    if (isText)
        return QVariant(isNumericVariant(value) ? NumberToText(value.toDouble()) : value.toString());
    // Stays 0 when the value is an empty text, which is how an empty cell becomes 0 in a number
    // field, whereas a null one has already returned without a value.
    double number = 0;
    if (isNumericVariant(value)) {
        number = value.toDouble();
    } else {
        const QString text = value.toString();
        if (!text.isEmpty()) {
            bool good = false;
            number = ConvertTextToDouble(text, &good);
            if (!good) {
                if (ok)
                    *ok = false;
                return std::nullopt;
            }
        }
    }
    // nearbyint follows the current rounding mode, by default halves to the even neighbour: 2.5 is
    // stored as 2 and 3.5 as 4.
    if (type.contains(QLatin1String("INT")))
        return QVariant(static_cast<qlonglong>(std::nearbyint(number)));
    return QVariant(number);
}

// ---------------------------------------------------------- grid <-> table

bool SaveGridToTableNumeric(const SpreadGridModel& grid, Database& db, const QString& table,
                            const std::vector<int>& cols, const QStringList& fields, int keyCol, bool clearFirst,
                            double skipValue, QString* error)
{
    return saveRows(grid, db, table, cols, fields, clearFirst, keyCol, skipValue, error);
}

// ------------------------------------------------------------ table helpers

void ClearTable(Database& db, const QString& table) { db.execute(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(table))); }

// ------------------------------------------------------------ editor checks

QString RequiredFieldsMessage(const QStringList& names)
{
    if (names.size() == 1)
        return QStringLiteral("The field %1 is required. Please fill appropriate values.").arg(names.first());
    // Needs at least one name, since last() requires an element; CheckRequiredFields returns
    // before calling when nothing is missing. Three names A, B, C read "A, B and C".
    QString list = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
    return QStringLiteral("The fields %1 are required. Please fill appropriate values.").arg(list);
}

bool CheckRequiredFields(const std::vector<QWidget*>& fields)
{
    QStringList missing;
    for (QWidget* w : fields) {
        QString text;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            text = c->currentText();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            text = p->toPlainText();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            text = t->toPlainText();
        // A null pointer or a widget of another kind leaves the text empty and so counts as
        // missing; the null one contributes an empty name.
        if (text.trimmed().isEmpty())
            missing << (w ? w->toolTip() : QString());
    }
    if (missing.isEmpty())
        return true;
    ShowMessage(RequiredFieldsMessage(missing));
    return false;
}

bool OfferDeleteEmptyFile(QWidget* window, const SpreadGridModel& grid)
{
    if (grid.DataColCnt() != 0)
        return false;
    if (ShowMessage(QStringLiteral("The grid is empty. Do you wish to delete this file?"), MsgButtons::YesNo) ==
        MsgResult::Yes) {
        const QString path = window->windowTitle();
        QString error;
        // Declared outside the block below, which ends the WritesBy mark before the outcome is
        // reported and the window closed.
        bool deleted = false;
        {
            // The window's own emptied grid is not a reason to ask it again.
            const WritesBy by(window);
            deleted = DeleteDataFile(path, &error);
        }
        // Both a deletion and a failure other than a declined one go on to close the window.
        if (deleted)
            ShowMessage(QStringLiteral("File %1 deleted.").arg(path));
        else if (IsDeclinedWrite(error))
            return true; // the user kept the file: the window stays as it was
        else
            ShowMessage(WithFinalPeriod(error), MsgButtons::OK, MsgIcon::Exclamation, QFileInfo(path).fileName());
        window->close();
        // Deferred to the event loop, so the window still exists while the code that called this
        // function, possibly its own, finishes.
        window->deleteLater();
    }
    return true;
}
