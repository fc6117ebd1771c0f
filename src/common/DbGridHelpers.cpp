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

// A field's value as a cell shows it.
QString cellTextOf(const QVariant& v, const QString& numberFormat = QString())
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (isNumericVariant(v))
        return numberFormat.isEmpty() ? NumberToText(v.toDouble()) : FormatNumber(v.toDouble(), numberFormat);
    return v.toString();
}

QString selectAll(const QString& table, const QStringList& sortFields = {})
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(QuoteIdentifier(table));
    QStringList order;
    for (const QString& f : sortFields)
        order << QuoteIdentifier(f);
    order << QStringLiteral("rowid");
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

bool saveRows(const SpreadGridModel& grid, Database& db, const QString& table, const std::vector<int>& cols,
              const QStringList& fields, bool clearFirst, int keyCol, double skipValue, QString* error)
{
    const std::size_t pairs = std::min(cols.size(), static_cast<std::size_t>(fields.size()));
    try {
        TransactionUnlessInOne transaction(db);
        if (clearFirst)
            ClearTable(db, table);
        const int rows = grid.DataRowCnt();
        if (rows > 0 && pairs > 0) {
            QStringList names, marks, types;
            for (std::size_t i = 0; i < pairs; ++i) {
                names << QuoteIdentifier(fields[static_cast<int>(i)]);
                marks << QStringLiteral("?");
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

// ------------------------------------------------------------ text builders

QString JoinVariantList(const QStringList& first, const QString& separator) { return first.join(separator); }

QStringList JoinVariantList(const QStringList& first, const QStringList& second, const QString& separator)
{
    QStringList out;
    if (first.isEmpty() || second.isEmpty())
        return out;
    const auto n = std::max(first.size(), second.size());
    for (qsizetype i = 0; i < n; ++i)
        out << first[i % first.size()] + separator + second[i % second.size()];
    return out;
}

QStringList BuildSqlCriteria(const QStringList& items, const QString& prefix, const QString& suffix)
{
    return JoinVariantList(JoinVariantList(QStringList{prefix}, items, QString()), QStringList{suffix}, QString());
}

// ------------------------------------------------------------- field values

std::optional<QVariant> WriteFieldValue(const QString& declaredType, const QVariant& value, bool* ok)
{
    if (ok)
        *ok = true;
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString type = declaredType.toUpper();
    const bool isText = type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("CHAR"));
    if (isText)
        return QVariant(isNumericVariant(value) ? NumberToText(value.toDouble()) : value.toString());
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
    if (type.contains(QLatin1String("INT")))
        return QVariant(static_cast<qlonglong>(std::nearbyint(number)));
    return QVariant(number);
}

QVariant ReadFieldValue(const QVariant& field, const QVariant& defaultValue)
{
    return (!field.isValid() || field.isNull()) ? defaultValue : field;
}

// ---------------------------------------------------------- grid <-> table

bool SaveGridToTableNumeric(const SpreadGridModel& grid, Database& db, const QString& table,
                            const std::vector<int>& cols, const QStringList& fields, int keyCol, bool clearFirst,
                            double skipValue, QString* error)
{
    return saveRows(grid, db, table, cols, fields, clearFirst, keyCol, skipValue, error);
}

bool LoadTableToGrid(SpreadGridModel& grid, const QString& path, const QString& table, const std::vector<int>& cols,
                     const QStringList& fields, bool replace, const QStringList& sortFields, QString* error)
{
    std::vector<QVariantList> records;
    QList<int> fieldIndex;
    try {
        Database db(path, Database::Mode::ReadOnly);
        Statement st = db.prepare(selectAll(table, sortFields));
        const std::size_t pairs = std::min(cols.size(), static_cast<std::size_t>(fields.size()));
        for (std::size_t i = 0; i < pairs; ++i) {
            const int index = st.columnIndex(fields[static_cast<int>(i)]);
            if (index < 0)
                throw DatabaseError(QStringLiteral("Item not found in this collection: %1").arg(fields[static_cast<int>(i)]));
            fieldIndex << index;
        }
        while (st.step()) {
            QVariantList row;
            for (int index : fieldIndex)
                row << st.value(index);
            records.push_back(std::move(row));
        }
    } catch (const DatabaseError& e) {
        setError(error, e.message());
        return false;
    }
    const int n = static_cast<int>(records.size());
    const int firstRow = replace ? 1 : grid.MaxRows() + 1;
    grid.BeginUpdate();
    grid.SetMaxRows(replace ? n : grid.MaxRows() + n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < fieldIndex.size(); ++k)
            if (cols[static_cast<std::size_t>(k)] <= grid.MaxCols())
                grid.SetText(cols[static_cast<std::size_t>(k)], firstRow + i,
                             cellTextOf(records[static_cast<std::size_t>(i)][k]));
    grid.EndUpdate();
    return true;
}

bool LoadTableToGridFiltered(SpreadGridModel& grid, const QString& path, const QString& table,
                             const QStringList& whereFields, const QVariantList& whereValues,
                             const QStringList& fields, const std::vector<int>& cols, const QString& numberFormat,
                             bool growRows, bool growCols, bool fromTop, QString* error)
{
    std::vector<QVariantList> records;
    try {
        Database db(path, Database::Mode::ReadOnly);
        QString sql = QStringLiteral("SELECT ");
        QStringList selected;
        for (const QString& f : fields)
            selected << QuoteIdentifier(f);
        sql += selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + QuoteIdentifier(table);
        if (!whereFields.isEmpty()) {
            QStringList terms;
            for (const QString& f : whereFields)
                terms << QuoteIdentifier(f) + QStringLiteral(" = ?");
            sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
        }
        sql += QStringLiteral(" ORDER BY rowid");
        records = db.rows(sql, whereValues.mid(0, whereFields.size()));
    } catch (const DatabaseError& e) {
        setError(error, e.message());
        return false;
    }
    if (records.empty())
        return false;
    std::vector<int> columns = cols;
    if (columns.empty())
        for (int i = 0; i < fields.size(); ++i)
            columns.push_back(i + 1);
    const int n = static_cast<int>(records.size());
    const int first = fromTop ? 1 : grid.DataRowCnt() + 1;
    int last = first + n - 1;
    grid.BeginUpdate();
    if (growRows) {
        grid.SetMaxRows(last);
    } else {
        last = std::min(last, grid.MaxRows());
        if (last < first) {
            grid.EndUpdate();
            return false;
        }
    }
    if (growCols && !columns.empty())
        grid.SetMaxCols(std::max(grid.MaxCols(), *std::max_element(columns.begin(), columns.end())));
    const std::size_t pairs = std::min(columns.size(), static_cast<std::size_t>(fields.size()));
    for (int r = first; r <= last; ++r) {
        const QVariantList& record = records[static_cast<std::size_t>(r - first)];
        for (std::size_t k = 0; k < pairs; ++k)
            if (columns[k] <= grid.MaxCols())
                grid.SetText(columns[k], r, cellTextOf(record[static_cast<int>(k)], numberFormat));
    }
    grid.EndUpdate();
    return true;
}

// ------------------------------------------------------------ table helpers

QVariant QueryMaxValue(const QString& path, const QString& table, const QString& field, QString* error)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
        return db.scalar(QStringLiteral("SELECT Max(%1) AS tblMax FROM %2").arg(QuoteIdentifier(field), QuoteIdentifier(table)));
    } catch (const DatabaseError& e) {
        setError(error, e.message());
        return QVariant();
    }
}

void ClearTable(Database& db, const QString& table) { db.execute(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(table))); }

// ------------------------------------------------------------ editor checks

QString RequiredFieldsMessage(const QStringList& names)
{
    if (names.size() == 1)
        return QStringLiteral("The field %1 is required. Please fill appropriate values.").arg(names.first());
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
        bool deleted = false;
        {
            // The window's own emptied grid is not a reason to ask it again.
            const WritesBy by(window);
            deleted = DeleteDataFile(path, &error);
        }
        if (deleted)
            ShowMessage(QStringLiteral("File %1 deleted.").arg(path));
        else if (IsDeclinedWrite(error))
            return true; // the user kept the file: the window stays as it was
        else
            ShowMessage(WithFinalPeriod(error), MsgButtons::OK, MsgIcon::Exclamation, QFileInfo(path).fileName());
        window->close();
        window->deleteLater();
    }
    return true;
}
