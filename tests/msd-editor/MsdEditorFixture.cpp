#include "MsdEditorFixture.h"

#include "common/SpreadGrid.h"
#include "datafiles/Database.h"
#include "datafiles/SharedData.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

void MsdEditorTest::TearDown()
{
    for (QPointer<frmMSD>& e : editors_)
        delete e.data();
    editors_.clear();
    ResetSharedData();
}

frmMSD& MsdEditorTest::newEditor(const QString& baseName)
{
    const QString file = CopyTemplateTo(QStringLiteral("MSD"), dir_.path(), baseName);
    auto* w = new frmMSD;
    w->SetCaption(file);
    editors_.emplace_back(w);
    return *w;
}

frmMSD& MsdEditorTest::openEditor(const QString& file)
{
    auto* w = new frmMSD;
    w->SetCaption(file);
    editors_.emplace_back(w);
    EXPECT_TRUE(w->OpenFile());
    return *w;
}

frmMSD& MsdEditorTest::filledEditor(const std::vector<QStringList>& rows, const QString& baseName)
{
    frmMSD& w = newEditor(baseName);
    typeInto(w.txtMSD[0], QStringLiteral("Nemipterus"));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(r) + 1 > w.grdData()->MaxRows())
            addRow(w);
        for (int c = 0; c < rows[r].size() && c < 5; ++c)
            if (!rows[r][c].isEmpty()) {
                EXPECT_TRUE(typeCell(w, c + 1, static_cast<int>(r) + 1, rows[r][c])) << rows[r][c].toStdString();
            }
    }
    return w;
}

void MsdEditorTest::typeInto(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &erase);
    for (const QChar ch : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &k);
    }
}

bool MsdEditorTest::typeCell(frmMSD& w, int col, int row, const QString& text)
{
    SpreadGridModel* m = w.grdData()->model();
    return m->setData(m->index(row - 1, col - 1), text, Qt::EditRole);
}

void MsdEditorTest::addRow(frmMSD& w)
{
    SpreadGrid& g = *w.grdData();
    g.setCurrentIndex(QModelIndex());
    g.SetActiveCell(5, g.MaxRows());
    key(&g, Qt::Key_Tab);
    g.setCurrentIndex(QModelIndex());
}

void MsdEditorTest::leaveCell(frmMSD& w, int col, int row)
{
    SpreadGrid& g = *w.grdData();
    g.setCurrentIndex(QModelIndex());
    g.SetActiveCell(col, row);
    // Column 5 of the same row: a cell that fills nothing when it is left.
    g.SetActiveCell(col == 5 ? 4 : 5, row);
    g.setCurrentIndex(QModelIndex());
}

void MsdEditorTest::key(QWidget* target, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

QStringList MsdEditorTest::rowTexts(frmMSD& w, int row)
{
    QStringList texts;
    for (int c = 1; c <= 5; ++c)
        texts << w.grdData()->Text(c, row);
    return texts;
}

QByteArray MsdEditorTest::bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::vector<QVariantList> MsdEditorTest::rows(const QString& file, const QString& sql)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.rows(sql);
}
