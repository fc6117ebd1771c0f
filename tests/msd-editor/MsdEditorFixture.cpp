#include "MsdEditorFixture.h"

#include "common/SpreadGrid.h"
#include "datafiles/SharedData.h"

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

frmMSD& MsdEditorTest::openEditor(const QString& file, bool expectLoaded)
{
    auto* w = new frmMSD;
    w->SetCaption(file);
    editors_.emplace_back(w);
    EXPECT_EQ(w->OpenFile(), expectLoaded);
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

QStringList MsdEditorTest::rowTexts(frmMSD& w, int row)
{
    QStringList texts;
    for (int c = 1; c <= 5; ++c)
        texts << w.grdData()->Text(c, row);
    return texts;
}
