#include "OtherEditorFixture.h"

#include "datafiles/Database.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

void OtherEditorTest::TearDown()
{
    for (QPointer<QWidget>& e : editors_)
        delete e.data();
    editors_.clear();
}

void OtherEditorTest::typeInto(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &erase);
    for (const QChar ch : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &key);
    }
}

bool OtherEditorTest::typeCell(EditorFrame& w, int col, int row, const QString& text)
{
    SpreadGridModel* m = w.grdData()->model();
    return m->setData(m->index(row - 1, col - 1), text, Qt::EditRole);
}

void OtherEditorTest::moveActiveCell(EditorFrame& w, int col, int row, int toCol, int toRow)
{
    w.grdData()->setCurrentIndex(QModelIndex());
    w.grdData()->SetActiveCell(col, row);
    w.grdData()->SetActiveCell(toCol, toRow);
}

void OtherEditorTest::pressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void OtherEditorTest::typeRow(EditorFrame& w, int row, const QStringList& texts)
{
    // Moving on from the last cell appends the rows.
    // Moving on from the last cell appends the rows; the cell left is not
    // checked here (no cell is current).
    while (row > w.grdData()->MaxRows()) {
        w.grdData()->setCurrentIndex(QModelIndex());
        emit w.grdData()->Advance();
    }
    w.grdData()->setCurrentIndex(QModelIndex());
    for (int c = 0; c < texts.size(); ++c)
        if (!texts[c].isEmpty()) {
            EXPECT_TRUE(typeCell(w, c + 1, row, texts[c])) << texts[c].toStdString();
        }
}

QByteArray OtherEditorTest::bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::vector<QVariantList> OtherEditorTest::rows(const QString& file, const QString& sql)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.rows(sql);
}
