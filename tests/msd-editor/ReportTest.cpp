// The report of the means-and-s.d. editor (printed and exported), and the
// editor reached through the main window's menus.
#include "MsdEditorFixture.h"

#include "common/EditorRegistry.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "editors/lf/RegisterLfEditors.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

TEST_F(MsdEditorTest, ReportListsTheHeaderAndEveryComponentWithItsObservationNumber)
{
    frmMSD& w = filledEditor({{"20", "5", "1999", "12.3", "1.25"},
                              {"3", "1", "1999", "8.75", "0.5"},
                              {"3", "1", "1999", "5.5", "0.00001"},
                              {"4", "1", "1999", "7", ""}});
    typeInto(w.txtMSD[1], "Manila Bay");
    w.rtxtMSD->setPlainText("Landings");
    w.GenerateOutput();
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 7);
    EXPECT_EQ(out.MaxRows(), 18);
    EXPECT_EQ(out.Text(1, 1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(out.Text(1, 2), "Mean Lengths and Standard Deviation");
    EXPECT_TRUE(out.Text(1, 3).startsWith("Date generated: "));
    EXPECT_EQ((QStringList{out.Text(1, 5), out.Text(1, 6), out.Text(1, 7)}),
              (QStringList{"Species name:", "Other identifier:", "Unit of measurement:"}));
    EXPECT_EQ((QStringList{out.Text(2, 5), out.Text(2, 6), out.Text(2, 7)}),
              (QStringList{"Nemipterus", "Manila Bay", "cm"}));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(out.Text(2, r + 12), QString::number(r));
    EXPECT_EQ(out.Text(1, 18), "Remarks: Landings");
    EXPECT_TRUE(out.Text(2, 17).isEmpty());

    // Exported as tab-delimited text, the numbers as the report shows them.
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("report"), path("report.tab"));
    ASSERT_EQ(dialog->requests().size(), 1u);
    EXPECT_EQ(dialog->requests()[0].title, "Export...");
    ASSERT_GE(lines.size(), 18);
    const QString p = QLocale().decimalPoint();
    EXPECT_EQ(lines[11], "\tObs.\tDay\tMonth\tYear\tMean\ts.d.");
    EXPECT_EQ(lines[12], "\t1\t20\t5\t1999\t12" + p + "30\t1" + p + "25000");
    EXPECT_EQ(lines[14], "\t3\t3\t1\t1999\t5" + p + "50\t0" + p + "00001");
    EXPECT_EQ(lines[15], "\t4\t4\t1\t1999\t7" + p + "00\t");
    EXPECT_EQ(lines[17], "Remarks: Landings\t\t\t\t\t\t");

    // Cancelled, nothing is written; a report that cannot be written is reported.
    w.Export();
    dialog->queuePath(path("missing/folder/report.tab"));
    w.Export();
    EXPECT_EQ(responder->lastText(), "The report could not be written to " + path("missing/folder/report.tab") + ".");

    // Printed to a PDF file.
    EXPECT_GT(ExpectPrintedAsPdf(w, path("report.pdf"), "Tanvo II: Mean Lengths and Standard Deviation"), 500);
}

// Means of fish below one metre kept in metres are shown in the grid and
// printed and exported with the digits of the same means in millimetres
// (0.01722 m as 17.22 mm, not 0.02; 0.24970 and 0.25010, not 0.250 for
// both), and saved as stored; a mean typed into a new file in metres is
// shown so too.
TEST_F(MsdEditorTest, MeansInMetresShowTheDigitsOfTheSameMeansInMillimetres)
{
    const double meansMm[3] = {17.22, 249.7, 250.1};
    struct Shown {
        QStringList grid, report, exported;
    };
    const auto show = [&](const char* unit, double perMm) {
        const QString file = CopyTemplateTo("MSD", dir_.path(), QString::fromLatin1(unit));
        {
            Database db(file);
            db.execute(QStringLiteral("INSERT INTO \"MSD\" VALUES ('Sardinella', 'Bay', '%1', NULL, '')").arg(unit));
            for (const double mean : meansMm)
                db.execute(QStringLiteral("INSERT INTO \"MSD_Measures\" VALUES (15, 6, 1998, %1, %2, 100)")
                               .arg(mean * perMm, 0, 'g', 17)
                               .arg(0.1 * mean * perMm, 0, 'g', 17));
        }
        const QString sql = QStringLiteral("SELECT \"Length\", \"SD\" FROM \"MSD_Measures\" ORDER BY rowid");
        const std::vector<QVariantList> stored = rows(file, sql);
        frmMSD& w = openEditor(file);
        Shown s;
        for (int r = 1; r <= 3; ++r)
            s.grid << w.grdData()->model()->DisplayText(4, r);
        w.GenerateOutput();
        for (int r = 1; r <= 3; ++r)
            s.report << w.grdOutput()->model()->DisplayText(6, r + 12);
        ScopedScriptedFileDialog dialog;
        const QStringList lines = ExportReport(w, dialog, path(unit), path(QStringLiteral("%1.tab").arg(unit)));
        for (int r = 0; r < 3 && 12 + r < lines.size(); ++r)
            s.exported << lines[12 + r].section(QLatin1Char('\t'), 5, 5);
        // Saved unchanged, every mean and s.d. as it was stored.
        EXPECT_TRUE(w.SaveFile());
        EXPECT_EQ(rows(file, sql), stored);
        return s;
    };
    const Shown mm = show("mm", 1);
    const Shown m = show("m", 0.001);
    const QString p = QLocale().decimalPoint();
    EXPECT_EQ(mm.grid, (QStringList{"17" + p + "22", "249" + p + "70", "250" + p + "10"}));
    EXPECT_EQ(m.grid, (QStringList{"0" + p + "01722", "0" + p + "24970", "0" + p + "25010"}));
    EXPECT_EQ(m.report, m.grid);
    EXPECT_EQ(m.exported, m.grid);
    EXPECT_EQ(mm.report, mm.grid);
    EXPECT_EQ(mm.exported, mm.grid);

    frmMSD& typed = filledEditor({{"1", "1", "2000", "0" + p + "01722", "0" + p + "0021"}}, "typed");
    EXPECT_EQ(typed.grdData()->model()->DisplayText(4, 1), "0" + p + "01722");
}

TEST_F(MsdEditorTest, PrintingAGridWithRowsWithoutAMeanLeavesTheWindowsRowsAlone)
{
    frmMSD& w = filledEditor({{"1", "1", "2000", "10"}, {"2", "1", "2000", "11"}, {"3", "1", "2000"}, {}, {}});
    w.GenerateOutput();
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxRows(), 19);
    EXPECT_EQ(out.Text(6, 13), "10");
    EXPECT_EQ(out.Text(6, 14), "11");
    EXPECT_TRUE(out.Text(2, 15).isEmpty());
    EXPECT_EQ(out.Text(1, 19), "Remarks: ");
    EXPECT_EQ(w.grdData()->MaxRows(), 5);
    EXPECT_EQ(w.grdData()->Text(1, 3), "3");

    // A component after a row without a mean is reported in its place.
    typeCell(w, 4, 5, "14");
    w.GenerateOutput();
    EXPECT_EQ(out.Text(2, 17), "5");
    EXPECT_EQ(out.Text(6, 17), "14");
    EXPECT_EQ(out.Text(2, 15), "3");
    EXPECT_EQ(out.Text(3, 15), "3");
    EXPECT_TRUE(out.Text(6, 15).isEmpty());
}

TEST_F(MsdEditorTest, TheMainWindowOpensSavesAsAndClosesTheEditor)
{
    frmMSD& first = filledEditor({{"1", "1", "2000", "10", "1"}}, "saved");
    ASSERT_TRUE(first.SaveFile());
    const QString file = first.Caption();
    ScopedEditorFactories editors({"MSD"}, RegisterLfEditors);
    {
        ScopedScriptedResponder responder;
        frmMain main;
        main.show();
        TriggerChoosing(main.action("mnuFileOpen"), file);
        auto* w = dynamic_cast<frmMSD*>(main.activeEditor());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->grdData()->Text(4, 1), "10");
        EXPECT_EQ(ActiveFilePath(), file);
        EXPECT_EQ(EnabledCommands(main, kTableCommands), (QStringList{"mnuInsertRow", "mnuDeleteRow"}));

        // Edit, Insert Row reaches the editor.
        main.action("mnuInsertRow")->trigger();
        EXPECT_EQ(w->grdData()->MaxRows(), 2);
        EXPECT_FALSE(w->IsSaved());

        // Save As: the window edits the new file, which becomes the active file.
        main.action("mnuFileSaveAs")->setEnabled(true);
        TriggerChoosing(main.action("mnuFileSaveAs"), path("renamed"));
        EXPECT_EQ(w->Caption(), path("renamed.msd"));
        EXPECT_EQ(ActiveFilePath(), path("renamed.msd"));
        EXPECT_TRUE(QFile::exists(path("renamed.msd")));

        // Closing the main window with unsaved changes: Cancel keeps both open.
        responder->queueAnswer(MsgResult::Cancel);
        EXPECT_FALSE(main.close());
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(main.close());
    }
}
