// The report of the grouped length-frequency editor (printed and exported),
// and the editor reached through the main window's menus.
#include "LfqEditorFixture.h"

#include "common/EditorRegistry.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/lf/frmLFQSub.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

TEST_F(LfqEditorTest, ReportHoldsTheHeaderTheDatesAndTheMatrix)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    // Without a class layout there is nothing to report: no file is written.
    {
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(path("none.tab"));
        w.Export();
        EXPECT_FALSE(QFile::exists(path("none.tab")));
    }
    typeLayout(w, "Sardinella", "10.5", "1");
    typeInto(w.txtLFQ[1], "Manila Bay");
    w.rtxtLFQ->setPlainText("Landings");
    addSample(w, "3/1/1999", {"3", "", "7"});
    addSample(w, "11/9/1998", {"1.5"});
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    EXPECT_EQ(out.MaxCols(), 4);
    EXPECT_EQ(out.MaxRows(), 24); // 10 class rows + 14
    EXPECT_EQ(out.Text(1, 1), "Tanvo 2: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(out.Text(1, 2), "Grouped Length Frequency Data");
    EXPECT_TRUE(out.Text(1, 3).startsWith("Date generated: "));
    EXPECT_EQ(out.Text(1, 9), "Smallest class midlength:");
    EXPECT_EQ(out.Text(2, 5), "Sardinella");
    EXPECT_EQ(out.Text(2, 6), "Manila Bay");
    EXPECT_EQ(out.Text(2, 7), "cm");
    EXPECT_EQ(out.Text(2, 10), "1");
    EXPECT_EQ(out.Text(2, 12), "ML");
    EXPECT_EQ(out.Text(3, 12), "03/01/1999");
    EXPECT_EQ(out.Text(4, 12), "11/09/1998");
    EXPECT_EQ(out.Text(2, 13), "10.5");
    EXPECT_EQ(out.Text(3, 15), "7");
    EXPECT_EQ(out.Text(3, 14), "");
    EXPECT_EQ(out.Text(4, 13), "1.5");
    EXPECT_EQ(out.Text(1, 24), "Remarks: Landings");

    // Exported as tab-delimited text, with the numbers as the report shows them.
    ScopedScriptedFileDialog dialog;
    const QStringList lines = ExportReport(w, dialog, path("report"), path("report.tab"));
    ASSERT_EQ(dialog->requests().size(), 1u);
    EXPECT_EQ(dialog->requests()[0].title, "Export...");
    ASSERT_GE(lines.size(), 24);
    EXPECT_EQ(lines[0], "Tanvo 2: Orv-Tessik Stock Assessment Tools\t\t\t");
    EXPECT_EQ(lines[11], "\tML\t03/01/1999\t11/09/1998");
    EXPECT_EQ(lines[12], "\t10.50\t3.00\t1.50");
    EXPECT_EQ(lines[13], "\t11.50\t\t");
    EXPECT_EQ(lines[23], "Remarks: Landings\t\t\t");

    // A report that cannot be written is reported.
    dialog->queuePath(path("missing/folder/report.tab"));
    w.Export();
    EXPECT_EQ(responder->lastText(), "The report could not be written to " + path("missing/folder/report.tab") + ".");

    // Printed to a PDF file.
    EXPECT_GT(ExpectPrintedAsPdf(w, path("report.pdf"), "Tanvo 2: Grouped Length Frequencies"), 500);
}

TEST_F(LfqEditorTest, TheMainWindowOpensSavesAndClosesTheEditor)
{
    const QString file = saveFile({"1/1/2000", "1/2/2000"}, {{"1"}, {"2"}});
    ScopedEditorFactories editors({"LFQ"}, RegisterLfEditors);
    {
        ScopedScriptedResponder responder;
        frmMain main;
        main.show();
        TriggerChoosing(main.action("mnuFileOpen"), file);
        auto* w = dynamic_cast<frmLFQ*>(main.activeEditor());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->grdData()->MaxCols(), 2);
        EXPECT_EQ(ActiveFilePath(), file);
        EXPECT_TRUE(main.action("mnuSampleHeader")->isEnabled());
        EXPECT_TRUE(main.action("mnuDeleteColumn")->isEnabled());

        // Edit, Sample header on the second sample.
        w->grdData()->SetActiveCell(2, 1);
        answers.push_back({"7", "2", "2000", [](frmLFQSub& d) { EXPECT_EQ(d.txtSampleNo->text(), "2"); }});
        main.action("mnuSampleHeader")->trigger();
        EXPECT_EQ(w->grdData()->Text(2, 0), "07/02/2000");
        EXPECT_FALSE(w->IsSaved());

        // Save As with a name without extension.
        main.action("mnuFileSaveAs")->setEnabled(true);
        TriggerChoosing(main.action("mnuFileSaveAs"), path("renamed"));
        EXPECT_EQ(w->Caption(), path("renamed.lfq"));
        EXPECT_EQ(ActiveFilePath(), path("renamed.lfq"));
        EXPECT_EQ(
            rows(path("renamed.lfq"), "SELECT \"Sampling_Day\" FROM \"Sample_LF\" ORDER BY \"SampleNo\"")[1][0].toInt(),
            7);

        // Closing the main window with unsaved changes: Cancel keeps both open.
        typeCell(*w, 1, 1, "5");
        responder->queueAnswer(MsgResult::Cancel);
        EXPECT_FALSE(main.close());
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
        responder->queueAnswer(MsgResult::No);
        EXPECT_TRUE(main.close());
        EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty() || !main.isVisible());
    }
}
