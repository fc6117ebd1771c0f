// The report of the length-at-age and catch-at-age editors (printed and
// exported), and the editors reached through the main window's menus.
#include "OtherEditorFixture.h"

#include "common/EditorRegistry.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "editors/other/RegisterOtherEditors.h"
#include "editors/other/frmGIN.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTextEdit>

// Drives the two age-table editors from typed cells to the finished report, then reaches editors
// through the main window's menu actions. Each report test fills a window, builds the output grid
// and compares its cells or the lines of the exported text, which follow the same layout. Titles
// stand in row 12, observations start in row 13, and the remarks come after one blank row. The
// last test works inside one main window, where every step acts on the editor the previous step
// left active, so its steps can't be reordered freely.
TEST_F(OtherEditorTest, LengthAtAgeReportHoldsTheHeaderEveryRowAndTheRemarks)
{
    ScopedScriptedResponder responder;
    frmLAA& w = newEditor<frmLAA>("LAA");
    typeInto(w.txtLAA[0], "Nemipterus");
    typeInto(w.txtLAA[1], "Station 4");
    w.dtLAA->setDate(QDate(1998, 3, 15));
    w.rtxtLAA->setPlainText("Otoliths");
    typeRow(w, 1, {"1", "10.5", "1"});
    typeRow(w, 2, {"2", "15", "0.5"});
    typeRow(w, 3, {"3.25", "18", "0"}); // a weight of 0
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 5);
    // Twelve rows down to the column titles, three observations, a blank row and the remarks: 12 +
    // 3 + 2 = 17.
    EXPECT_EQ(out.MaxRows(), 17);
    const std::pair<int, QString> column1[] = {
        {1, "Tanvo II: Orv-Tessik Stock Assessment Tools"},
        {2, "Length-at-Age Data"},
        {5, "Species name:"},
        {7, "Sampling date:"},
        {8, "Unit of length measurement:"},
        {10, "Unit of age measurement:"},
        {17, "Remarks: Otoliths"},
    };
    for (const auto& [row, text] : column1)
        EXPECT_EQ(out.Text(1, row), text) << row;
    EXPECT_TRUE(out.Text(1, 3).startsWith("Date generated: "));
    const QString values[] = {"Nemipterus", "Station 4", "15/03/1998", "cm", "Total length (TL)", "years"};
    // The header values stand in column 2 beside their labels, from row 5 (species name) to row 10
    // (unit of age).
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.Text(2, 5 + i), values[i]);
    EXPECT_EQ(out.Text(2, 12), "Obs.");
    EXPECT_EQ(out.Text(5, 12), "W.F.");
    EXPECT_EQ(out.Text(2, 15), "3");
    // Observation 3 is in row 12 + 3 = 15, and the grid's column 1 is the report's column 3. Text
    // gives the value as typed; the fixed decimals show up only in the exported lines below.
    EXPECT_EQ(out.Text(3, 15), "3.25");

    // Exported as tab-delimited text with the report's decimals.
    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("report"), path("report.tab"));
    ExpectTabDelimitedExportAsked(dialog);
    // Line n of the export is report row n + 1, so index 16 below needs 17 lines. The assertion
    // stops the test before an index could run past the end.
    ASSERT_GE(lines.size(), 17);
    EXPECT_EQ(lines[11], "\tObs.\tAge\tLength\tW.F.");
    EXPECT_EQ(lines[12], "\t1\t1.000\t10.500\t1.00");
    // A weight of 0 is a value and is written as 0.00; only an empty cell is left blank.
    EXPECT_EQ(lines[14], "\t3\t3.250\t18.000\t0.00");
    // Four tabs follow the remarks because each line carries all five columns, even the empty
    // ones.
    EXPECT_EQ(lines[16], "Remarks: Otoliths\t\t\t\t");

    // Printed to a PDF file under the editor's job name.
    ExpectPrintedAsPdf(w, path("report.pdf"), "Tanvo II: Length-at-Age");
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
}

TEST_F(OtherEditorTest, CatchAtAgeReportHasFiveHeaderRows)
{
    frmCAA& w = filledAgeTable<frmCAA>("CAA", "Sardinella", {{"1", "1500", "1"}, {"2", "700", "1"}});
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    // Two observations give 12 + 2 + 2 = 16 rows.
    EXPECT_EQ(out.MaxRows(), 16);
    EXPECT_EQ(out.Text(1, 2), "Catch-at-Age Data");
    EXPECT_EQ(out.Text(1, 8), "Unit of weight measurement:");
    EXPECT_EQ(out.Text(1, 9), "Unit of age measurement:");
    // Catch data has two unit lists where length data has three, so the header ends at row 9. Row
    // 10 stays blank and the titles keep their place in row 12.
    EXPECT_EQ(out.Text(1, 10), "");
    EXPECT_EQ(out.Text(2, 7), "10/07/2000");
    EXPECT_EQ(out.Text(2, 8), "numbers");
    EXPECT_EQ(out.Text(4, 12), "Catch");
    EXPECT_EQ(out.Text(4, 14), "700");
    EXPECT_EQ(out.Text(1, 16), "Remarks: ");
}

TEST_F(OtherEditorTest, EmptyRowsAfterTheDataAreNotReportedAndAnEmptyCellIsBlank)
{
    ScopedScriptedResponder responder;
    frmLAA& w = newEditor<frmLAA>("LAA");
    // Row 1 is complete and row 2 lacks its length. A partly filled row must still be reported,
    // unlike the wholly empty rows after it.
    typeRow(w, 1, {"1", "10", "1"});
    typeRow(w, 2, {"2", "", "1"});
    // Enter in the last cell added two rows that stay empty.
    typeRow(w, 4, {});
    ASSERT_EQ(w.grdData()->MaxRows(), 4);
    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("report.tab"), path("report.tab"));
    ASSERT_GE(lines.size(), 16);
    EXPECT_EQ(lines[12], "\t1\t1.000\t10.000\t1.00");
    // The missing length leaves nothing between its two tabs, so the weight stays in its own
    // column.
    EXPECT_EQ(lines[13], "\t2\t2.000\t\t1.00");
    EXPECT_EQ(lines[15], "Remarks: \t\t\t\t");
    // Only two of the grid's four rows count: 12 + 2 + 2 = 16.
    EXPECT_EQ(w.grdOutput()->MaxRows(), 16);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("report.pdf"));
    EXPECT_TRUE(w.PrintFile(printer));
    EXPECT_TRUE(QFile::exists(path("report.pdf")));
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    // The window's rows stay as they were.
    EXPECT_EQ(w.grdData()->MaxRows(), 4);

    // Cancelling the export dialog writes nothing.
    QFile::remove(path("report.tab"));
    // The earlier export file was removed first, so a file found here could only come from this
    // call.
    w.Export();
    EXPECT_FALSE(QFile::exists(path("report.tab")));
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(OtherEditorTest, TheMainWindowCreatesOpensAndRoutesToTheEditors)
{
    // The registration is made outside the inner block, so it outlasts the main window and the
    // editors created there.
    ScopedEditorFactories editors({"LAA", "CAA", "GIN"}, RegisterOtherEditors);
    {
        ScopedScriptedResponder responder;
        frmMain main;
        main.show();
        // File New: an empty catch-at-age window on a copy of the template.
        TriggerChoosing(main.action("mnuFileNew"), path("new.caa"));
        // The cast gives null for an editor of another type, so the next assertion also checks
        // that the chosen .caa name led to the catch-at-age editor.
        auto* caa = dynamic_cast<frmCAA*>(main.activeEditor());
        ASSERT_NE(caa, nullptr);
        EXPECT_EQ(caa->Caption(), path("new.caa"));
        EXPECT_EQ(caa->grdData()->MaxRows(), 1);
        typeInto(caa->txtCAA[0], "Sardinella");
        typeRow(*caa, 1, {"1", "10", "1"});
        main.action("mnuFileSave")->trigger();
        EXPECT_TRUE(caa->IsSaved());

        // The growth-increment editor is reached the same way.
        TriggerChoosing(main.action("mnuFileNew"), path("new.gin"));
        auto* gin = dynamic_cast<frmGIN*>(main.activeEditor());
        ASSERT_NE(gin, nullptr);
        EXPECT_EQ(gin->Caption(), path("new.gin"));
        EXPECT_EQ(ActiveFilePath(), path("new.gin"));

        // File Open of a length-at-age file: the row commands only.
        frmLAA& source = filledAgeTable<frmLAA>("LAA", "Nemipterus", {{"1", "10", "1"}, {"2", "15", "1"}}, "source");
        // The source window belongs to the fixture, not to the main window. It must be saved
        // first, because File Open reads the two rows from disk.
        ASSERT_TRUE(source.SaveFile());
        TriggerChoosing(main.action("mnuFileOpen"), source.Caption());
        auto* laa = dynamic_cast<frmLAA*>(main.activeEditor());
        ASSERT_NE(laa, nullptr);
        EXPECT_EQ(laa->grdData()->MaxRows(), 2);
        EXPECT_EQ(ActiveFilePath(), source.Caption());
        EXPECT_EQ(EnabledCommands(main, kTableCommands), (QStringList{"mnuInsertRow", "mnuDeleteRow"}));
        main.action("mnuInsertRow")->trigger();
        // The row went into the window opened last, which shows that the command reaches the
        // active editor. The change also leaves that window unsaved, which the closing steps at
        // the end depend on.
        EXPECT_EQ(laa->grdData()->MaxRows(), 3);
        EXPECT_FALSE(laa->IsSaved());

        // A file made from the template and never saved opens as an empty window.
        QFile::copy(TemplatePath("LAA"), path("empty.laa"));
        TriggerChoosing(main.action("mnuFileOpen"), path("empty.laa"));
        // The four are the new catch-at-age and growth-increment windows, the opened length-at-age
        // file and this empty one.
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), 4);
        auto* empty = dynamic_cast<frmLAA*>(main.activeEditor());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->Caption(), path("empty.laa"));
        EXPECT_EQ(empty->grdData()->MaxRows(), 1);
        EXPECT_TRUE(empty->IsSaved());

        // A damaged file opens no window.
        QFile::copy(source.Caption(), path("damaged.laa"));
        // Removing the header record is the damage. The temporary Database is destroyed at the end
        // of this statement, before the file is opened through the menu.
        Database(path("damaged.laa")).execute("DELETE FROM \"LAA\"");
        TriggerChoosing(main.action("mnuFileOpen"), path("damaged.laa"));
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), 4);
        EXPECT_EQ(responder->lastText(), FileRefusalMessage(path("damaged.laa"), NoHeaderRecordFault()));

        // Closing with unsaved changes: Cancel keeps the unsaved window open.
        responder->queueAnswer(MsgResult::Cancel);
        EXPECT_FALSE(main.close());
        bool stillOpen = false;
        // Only pointers are compared, so the check stays valid even if the window had been
        // destroyed.
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            stillOpen = stillOpen || sub->widget() == laa;
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(responder->lastText(), "Do you want to save changes you made to " + source.Caption());
        // Answering No lets the main window close without saving the inserted row.
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(main.close());
    }
}
