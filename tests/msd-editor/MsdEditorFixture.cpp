/*
 * Builds, drives and reads back frmMSD windows for the editor tests. newEditor and openEditor put
 * a window on a file and hand it to editors_, which keeps it until TearDown deletes it, so the
 * references they return end with the test. filledEditor goes on from newEditor, typing the
 * species and then the rows cell by cell. shown collects the texts of the same means from the
 * grid, the report and the exported file, in that order, so that tests can compare them.
 */
#include "MsdEditorFixture.h"

#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

void MsdEditorTest::TearDown()
{
    // A QPointer turns null when its window is destroyed elsewhere, and deleting null does
    // nothing, so a window already gone is not deleted twice.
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
        // r counts from 0 and grid rows from 1, so r = 1 needs row 2 and adds it when the grid
        // still ends at row 1.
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

MsdEditorTest::Shown MsdEditorTest::shown(frmMSD& w, const QString& name)
{
    const int n = w.grdData()->MaxRows();
    Shown s;
    for (int r = 1; r <= n; ++r) {
        s.grid << w.grdData()->model()->DisplayText(4, r);
        s.sd << w.grdData()->model()->DisplayText(5, r);
    }
    w.GenerateOutput();
    for (int r = 1; r <= n; ++r) {
        s.report << w.grdOutput()->model()->DisplayText(6, r + 12);
        s.reportSd << w.grdOutput()->model()->DisplayText(7, r + 12);
    }
    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path(name + "_report"), path(name + "_report.tab"));
    // Report row 13 holds the first component and is lines[12] here, as lines count from 0;
    // likewise section 5 is report column 6. The bound on lines.size() leaves the exported lists
    // short when the export has fewer lines.
    for (int r = 0; r < n && 12 + r < lines.size(); ++r) {
        s.exported << lines[12 + r].section(QLatin1Char('\t'), 5, 5);
        s.exportedSd << lines[12 + r].section(QLatin1Char('\t'), 6, 6);
    }
    return s;
}

QString MsdEditorTest::fileOfMeans(const QString& name, const char* unit, const std::vector<std::pair<double, double>>& rows)
{
    const QString file = CopyTemplateTo("MSD", dir_.path(), name);
    Database db(file);
    db.execute(QStringLiteral("INSERT INTO \"MSD\" VALUES ('Sardinella', 'Bay', '%1', NULL, '')").arg(unit));
    for (const auto& [mean, sd] : rows)
        db.execute(QStringLiteral("INSERT INTO \"MSD_Measures\" VALUES (15, 6, 1998, %1, %2, 100)")
                       .arg(mean, 0, 'g', 17)
                       .arg(sd, 0, 'g', 17));
    return file;
}
