// The XY regression editor, and the three editors of XY, probabilities and
// value files reached through the main window as a user reaches them.
#include "OtherEditorFixture.h"

#include "common/EditorRegistry.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "editors/other/RegisterOtherEditors.h"
#include "editors/other/frmPRB.h"
#include "editors/other/frmVAL.h"
#include "editors/other/frmXYF.h"
#include "graphics/PrintDialogService.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

// Drives the XY, probabilities and value editors by typed input and checks the grid, the messages
// and the saved database. Two tests work on an XY editor directly, one goes through the main
// window's actions, and the last makes saving fail. Message boxes and dialogs are answered by
// scripted objects that live as long as their scope, so an answer or path is queued before the
// action that asks for it. Steps within a test build on each other: what one step types stays in
// the window for the next.
TEST_F(OtherEditorTest, AnXYFileNeedsItsThreeLabelsAndSavesEveryPointWithAY)
{
    ScopedScriptedResponder responder;
    frmXYF& w = newEditor<frmXYF>("XYF");
    const SpreadGrid& g = *w.grdData();
    EXPECT_EQ(w.fraXYF[1]->title(), "Values");
    EXPECT_EQ(g.Text(1, 0), "X");
    EXPECT_EQ(g.Text(2, 0), "Y");
    // The cells refuse 0, negatives and values past the maximum while typed.
    for (const char* refused : {"0", "-1", "100000000"})
        EXPECT_FALSE(typeCell(w, 1, 1, refused)) << refused;
    for (const char* accepted : {"0.001", "99999999.999"})
        EXPECT_TRUE(typeCell(w, 2, 1, accepted)) << accepted;

    // The required-field messages, in the order of the boxes.
    const QByteArray before = bytes(w.Caption());
    // The first pass leaves all three boxes blank, so the message names them together in the
    // plural; the second fills two, so it names the last alone. The file must keep its bytes each
    // time.
    struct Case {
        QStringList boxes;
        const char* message;
    } cases[] = {
        {{"", "", ""},
         "The fields Graph Title, X-axis label and Y-axis label are required. Please fill appropriate values."},
        {{"Growth", "Age", ""}, "The field Y-axis label is required. Please fill appropriate values."},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            typeInto(w.txtXYF[static_cast<std::size_t>(i)], c.boxes[i]);
        EXPECT_FALSE(w.SaveFile());
        EXPECT_EQ(responder->lastText(), c.message);
        EXPECT_EQ(bytes(w.Caption()), before);
        EXPECT_FALSE(w.IsSaved());
    }
    typeInto(w.txtXYF[2], "Length");

    // A row lacking X or Y: the save is refused at that cell, and print and export say which cell.
    typeRow(w, 1, {"1234567.891", "2"});
    // Rows 2 and 3 each lack one value. The save reports the first gap, row 2, column 'Y', and
    // stops there; the count of one message shows that row 3 is not reported as well.
    typeRow(w, 2, {"3", ""});
    typeRow(w, 3, {"", "4"});
    typeRow(w, 4, {"5", "6"});
    responder->clear();
    const QByteArray unsaved = bytes(w.Caption());
    EXPECT_FALSE(w.SaveFile());
    EXPECT_EQ(responder->lastText(), "The cell in row 2, column 'Y' is empty. Please correct the input.");
    EXPECT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(bytes(w.Caption()), unsaved);
    EXPECT_FALSE(w.IsSaved());
    EXPECT_EQ(g.ActiveCol(), 2);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_FALSE(w.GenerateOutput());
    EXPECT_EQ(responder->lastText(),
              "The report cannot be made: the cell in row 2, column 'Y' is empty. Please correct the input.");
    {
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(path("points.tab"));
        w.Export();
        EXPECT_FALSE(QFile::exists(path("points.tab")));
    }
    // An empty string in typeRow leaves that cell as it is. Row 2 keeps its X of 3 and gains Y
    // 3.5; row 3 gains X 4.5 and keeps its Y of 4, as the stored points below confirm.
    typeRow(w, 2, {"", "3.5"});
    typeRow(w, 3, {"4.5", ""});
    // Every point complete, an empty row after them: all four are saved in grid order.
    typeRow(w, 5, {});
    responder->clear();
    ASSERT_TRUE(w.SaveFile());
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    const auto points = rows(w.Caption(), "SELECT \"X\", \"Y\" FROM \"XYF_Measures\" ORDER BY rowid");
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1], (QVariantList{3.0, 3.5}));
    EXPECT_EQ(points[2], (QVariantList{4.5, 4.0}));
    EXPECT_EQ(rows(w.Caption(), "SELECT * FROM \"XYF\"")[0], (QVariantList{"Growth", "Age", "Length", ""}));
    frmXYF& back = openEditor<frmXYF>(w.Caption());
    // Values are held in single precision. Near 1.2 million a float moves in steps of 0.125, so
    // the typed 1234567.891 becomes 1234567.875, both in the file and in the reopened grid.
    EXPECT_EQ(rows(w.Caption(), "SELECT \"X\" FROM \"XYF_Measures\" ORDER BY rowid")[0][0].toDouble(), 1234567.875);
    EXPECT_EQ(ConvertTextToSingle(back.grdData()->Text(1, 1)), 1234567.875F);
    EXPECT_EQ(back.grdData()->MaxRows(), 4);
    EXPECT_EQ(back.txtXYF[2]->text(), "Length");

    w.rtxtXYF->setPlainText("Von Bertalanffy");
    ASSERT_TRUE(w.GenerateOutput());
    const SpreadGrid& out = *w.grdOutput();
    // The table's heading is in row 10 and the four points fill rows 11 to 14, numbered in column
    // 2, so the second point's Y of 3.5 is in row 12. The remarks close the report in row 18.
    EXPECT_EQ(out.MaxRows(), 18);
    EXPECT_EQ(out.Text(1, 2), "XY Data File");
    EXPECT_EQ(out.Text(1, 6), "X-axis Label:");
    EXPECT_EQ(out.Text(2, 7), "Length");
    EXPECT_EQ(out.Text(4, 10), "Y");
    EXPECT_EQ(out.Text(2, 14), "4");
    EXPECT_EQ(out.Text(4, 12).toDouble(), 3.5);
    EXPECT_EQ(out.Text(1, 18), "Remarks: Von Bertalanffy");

    // Enter in Y moves to the next row's X; Enter in X stays.
    w.show();
    w.grdData()->setFocus();
    w.grdData()->SetActiveCell(2, 2);
    QTest::keyClick(w.grdData(), Qt::Key_Return);
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 3);
    QTest::keyClick(w.grdData(), Qt::Key_Return);
    EXPECT_EQ(g.ActiveRow(), 3);
    // The header's Enter chain.
    QWidget* chain[] = {w.txtXYF[0], w.txtXYF[1], w.txtXYF[2], w.grdData()};
    // The array has one control more than the loop has passes: the last pass starts in the third
    // label and must end in the grid.
    for (int i = 0; i < 3; ++i) {
        pressKey(chain[i], Qt::Key_Return);
        EXPECT_EQ(w.focusWidget(), chain[i + 1]) << i;
    }
}

TEST_F(OtherEditorTest, SaveAsOfAnXYFileSavesThePendingEditsIntoTheCopy)
{
    ScopedScriptedResponder responder;
    frmXYF& w = newEditor<frmXYF>("XYF", "first");
    typeInto(w.txtXYF[0], "Growth");
    typeInto(w.txtXYF[1], "Age");
    typeInto(w.txtXYF[2], "Length");
    typeRow(w, 1, {"1", "10"});
    ASSERT_TRUE(w.SaveFile());
    const QString first = w.Caption();
    const QByteArray saved = bytes(first);

    // Changes Y from 10 to 12 and leaves X alone. The edit is not saved before Save As, so the
    // value 12 can reach the new file only from the window.
    typeRow(w, 1, {"", "12"});
    ASSERT_TRUE(w.SaveFileAs(path("second")));
    EXPECT_EQ(w.Caption(), path("second.xyf"));
    EXPECT_TRUE(w.IsSaved());
    EXPECT_EQ(rows(path("second.xyf"), "SELECT \"Y\" FROM \"XYF_Measures\"")[0][0].toDouble(), 12.0);
    // The file left behind must keep its bytes: the edit goes into the copy alone.
    EXPECT_EQ(bytes(first), saved);

    // With a required box blank: the message, and nothing else: no new file
    // (never the stored file without the edits), the caption stays, still unsaved.
    typeInto(w.txtXYF[1], "");
    EXPECT_FALSE(w.SaveFileAs(path("third.xyf")));
    EXPECT_EQ(responder->lastText(), "The field X-axis label is required. Please fill appropriate values.");
    EXPECT_EQ(w.Caption(), path("second.xyf"));
    EXPECT_FALSE(QFile::exists(path("third.xyf")));
    EXPECT_FALSE(w.IsSaved());

    // A file that cannot be made is reported and the caption stays.
    typeInto(w.txtXYF[1], "Age");
    responder->clear();
    EXPECT_FALSE(w.SaveFileAs(path("missing-folder/fourth.xyf")));
    EXPECT_EQ(w.Caption(), path("second.xyf"));
    EXPECT_EQ(responder->messages().size(), 1u);
}

namespace {
// One pass of the main window test. The type code gives the file's extension, the editor's object
// name and the names of the printed and exported files. After fill has typed its rows, the saved
// measures table must hold exactly the given number of records, and the reopened grid as many
// rows.
struct MainCase {
    const char* type;
    std::function<void(EditorFrame&)> fill; // header and rows typed by the user
    const char* table;                       // the measures table
    int records;
};
} // namespace

TEST_F(OtherEditorTest, TheMainWindowMakesOpensSavesPrintsAndExportsTheThreeEditors)
{
    // The factories are declared outside the inner block, so they outlive the main window and any
    // editor still open in it.
    ScopedEditorFactories editors({"PRB", "VAL", "XYF"}, RegisterOtherEditors);
    const MainCase cases[] = {
        {"PRB",
         [](EditorFrame& e) {
             auto& w = dynamic_cast<frmPRB&>(e);
             QTest::keyClicks(w.txtPRB[0], "Upeneus");
             QTest::keyClicks(w.txtPRB[1], "Trawl");
             typeRow(w, 1, {"10", "0.1"});
             typeRow(w, 2, {"12", "0.5"});
             // Only the second cell is typed here, and the row still counts as one of the three
             // records expected.
             typeRow(w, 3, {"", "1"});
         },
         "PRB_Measures", 3},
        {"VAL",
         [](EditorFrame& e) {
             auto& w = dynamic_cast<frmVAL&>(e);
             // The second box is passed over: the save below must succeed with it blank.
             QTest::keyClicks(w.txtVAL[0], "Upeneus");
             QTest::keyClicks(w.txtVAL[2], "USD");
             typeRow(w, 1, {"10", "1.5"});
             typeRow(w, 2, {"12", "2"});
         },
         "VAL_Measures", 2},
        {"XYF",
         [](EditorFrame& e) {
             auto& w = dynamic_cast<frmXYF&>(e);
             for (QLineEdit* box : w.txtXYF)
                 QTest::keyClicks(box, "Label");
             typeRow(w, 1, {"1", "2"});
         },
         "XYF_Measures", 1},
    };
    {
        ScopedScriptedResponder responder;
        frmMain main;
        main.show();
        for (const MainCase& c : cases) {
            SCOPED_TRACE(c.type);
            const QString file = path(QStringLiteral("new.") + QString(c.type).toLower());
            TriggerChoosing(main.action("mnuFileNew"), file);
            auto* editor = dynamic_cast<EditorFrame*>(main.activeEditor());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->objectName(), QStringLiteral("frm") + c.type);
            EXPECT_EQ(editor->Caption(), file);
            EXPECT_EQ(editor->grdData()->MaxRows(), 1);
            EXPECT_FALSE(main.action("mnuInsertColumn")->isEnabled());
            c.fill(*editor);
            // The toolbar's Save (the XY editor's menu Save is off, as for the other save-only files).
            QAction* save = main.findChild<QAction*>("tbMain.Save");
            ASSERT_NE(save, nullptr);
            EXPECT_TRUE(save->isEnabled());
            save->trigger();
            EXPECT_TRUE(editor->IsSaved()) << responder->lastText().toStdString();
            EXPECT_EQ(rows(file, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(c.table))[0][0].toInt(), c.records);

            // Print to PDF and Export to .tab through the main window.
            {
                // The scripted dialog lives for this one print. Its answer sends the report to a
                // PDF whose name carries the type code, so the three passes write three files.
                ScopedScriptedPrintDialog print;
                print->queuePrint(path(QStringLiteral("%1.pdf").arg(c.type)));
                main.action("mnuFilePrint")->trigger();
            }
            EXPECT_TRUE(QFile::exists(path(QStringLiteral("%1.pdf").arg(c.type))));
            TriggerChoosing(main.action("mnuExport"), path(QStringLiteral("%1.tab").arg(c.type)));
            EXPECT_TRUE(bytes(path(QStringLiteral("%1.tab").arg(c.type))).contains("Tanvo II: Orv-Tessik"));

            // An unsaved edit asks on closing; No closes without saving.
            const QByteArray saved = bytes(file);
            // The first cell stays and 0.2 is typed in the second, which is enough to make the
            // window unsaved, so that closing it asks.
            typeRow(*editor, 1, {"", "0.2"});
            responder->queueAnswer(MsgResult::No);
            main.mdiArea()->activeSubWindow()->close();
            EXPECT_EQ(responder->lastText(), "Do you want to save changes you made to " + file);
            EXPECT_EQ(bytes(file), saved);

            // Open shows the file as saved.
            TriggerChoosing(main.action("mnuFileOpen"), file);
            auto* reopened = dynamic_cast<EditorFrame*>(main.activeEditor());
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(reopened->grdData()->MaxRows(), c.records);
            EXPECT_TRUE(reopened->IsSaved());
            main.mdiArea()->activeSubWindow()->close();
        }
        // A damaged file is reported and opens no window.
        QFile::copy(path("new.prb"), path("damaged.prb"));
        Database(path("damaged.prb")).execute("DROP TABLE \"PRB_Measures\"");
        TriggerChoosing(main.action("mnuFileOpen"), path("damaged.prb"));
        EXPECT_EQ(responder->lastText(), FileRefusalMessage(path("damaged.prb"), "the table \"PRB_Measures\" is missing"));
        EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    }
}

TEST_F(OtherEditorTest, AFailedSaveOfTheThreeEditorsLeavesTheOldFileAndTheWindowUnsaved)
{
    // An empty folder: taken as the program folder further down, it gives the save no template to
    // build its new file from.
    QTemporaryDir noTemplates;
    ScopedScriptedResponder responder;
    frmPRB& prb = newEditor<frmPRB>("PRB");
    typeInto(prb.txtPRB[0], "Upeneus");
    typeInto(prb.txtPRB[1], "Trawl");
    frmVAL& val = newEditor<frmVAL>("VAL");
    typeInto(val.txtVAL[0], "Upeneus");
    typeInto(val.txtVAL[2], "USD");
    frmXYF& xyf = newEditor<frmXYF>("XYF");
    for (QLineEdit* b : xyf.txtXYF)
        typeInto(b, "Label");
    EditorFrame* editors[] = {&prb, &val, &xyf};
    for (EditorFrame* w : editors) {
        SCOPED_TRACE(w->WindowTypeCode().toStdString());
        typeRow(*w, 1, {"10", "0.5"});
        ASSERT_TRUE(w->SaveFile()) << responder->lastText().toStdString();
        const QByteArray saved = bytes(w->Caption());
        typeRow(*w, 1, {"", "0.75"});
        SetProgramFolder(noTemplates.path()); // the new file cannot be built
        EXPECT_FALSE(w->SaveFile());
        // The folder is put back before the result is checked, and the next editor's first save
        // depends on it. The step between uses EXPECT, which lets the test go on; an ASSERT that
        // failed there would leave the test with the empty folder still set.
        SetProgramFolder(QString());
        EXPECT_TRUE(responder->lastText().startsWith("File Save Error. File not saved!"))
            << responder->lastText().toStdString();
        EXPECT_EQ(bytes(w->Caption()), saved);
        EXPECT_FALSE(w->IsSaved());
    }
}
