// File New and Open for every data-file type, the commands sent to the editor
// in front, Export, the Tables pop-up, Sample header, Cut, Copy and Paste.
#include "ShellFixture.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "graphics/PrintDialogService.h"
#include "shell/FileTypes.h"
#include "shell/PlaceholderWindows.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// Checks how the shell's menu and toolbar commands reach files and editor windows. Factories
// registered for a test decide what the shell creates, mostly a RecordingEditor whose list of
// calls is compared, so an extra or missing call shows up as well as a wrong order. Dialogs with
// nothing queued count as cancelled, yet still record their request, and messages gather in the
// responder with their text and title. Files and templates are made on disk first, because the
// commands look for them there. The list below supplies a template for every type where a test
// needs them all.
const QStringList kTypes = {"LFQ", "ULF", "VLF", "LAA", "GIN", "CAA", "MSD", "PRB", "VAL", "XYF", "SPC", "FLT", "SCE"};

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file and
// an empty one do not compare as equal.
QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opening for writing empties an existing file first. The function must return void for
// ASSERT_TRUE to work in it, and a failure there ends this function, not the calling test.
void touch(const QString& file, const QByteArray& bytes = "old contents")
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST_F(ShellTest, NewOfEachTypeCopiesItsTemplateAndShowsAnEmptyEditor)
{
    makeTemplates(kTypes);
    frmMain& w = main();
    ScopedScriptedResponder responder;
    QString expectedFolder = programFolder(); // no folder used yet: the program's
    for (const QString& type : kTypes) {
        SCOPED_TRACE(type.toStdString());
        const QString file = path("new." + type.toLower());
        touch(file); // an existing file is replaced by the template
        // A new dialog object for each pass keeps its list of requests to those made in that pass,
        // which the size check below counts on.
        ScopedScriptedFileDialog dialog;
        dialog->queuePath(file);
        if (type == "SPC")
            responder->queueAnswer(MsgResult::Yes);
        trigger("mnuFileNew");
        EXPECT_EQ(contents(file), contents(QDir(programFolder()).filePath("Templates/Template." + type)));
        EditorWindow* editor = w.activeEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Caption(), file);
        EXPECT_EQ(editor->WindowTypeCode(), type);
        EXPECT_EQ(ActiveFilePath(), file);
        // Save As is off after New, while the test of Open expects it on.
        EXPECT_FALSE(w.action("mnuFileSaveAs")->isEnabled());
        // The editor not yet built says so.
        auto* placeholder = dynamic_cast<PlaceholderEditor*>(editor);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_TRUE(placeholder->message().contains(file));
        EXPECT_TRUE(placeholder->message().contains("cannot be edited"));

        ASSERT_EQ(dialog->requests().size(), 1u);
        EXPECT_EQ(dialog->requests()[0].kind, FileDialogRequest::Save);
        EXPECT_EQ(dialog->requests()[0].title, "New...");
        EXPECT_EQ(dialog->requests()[0].initialPath, expectedFolder);
        expectedFolder = dir_.path(); // from now on the folder used last
    }
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), kTypes.size());
    // Only the species table asked first.
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->messages()[0].text, "This file is usually created through the length-structured VPA routine "
                                             "and can be edited. Do you want to continue?");
    EXPECT_EQ(responder->messages()[0].title, "WARNING!");
    EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Question);
}

TEST_F(ShellTest, NewAndOpenDialogsListTheThirteenTypesThenAllFiles)
{
    frmMain& w = main();
    ScopedScriptedFileDialog dialog;
    trigger("mnuFileNew");
    trigger("mnuFileOpen");
    ASSERT_EQ(dialog->requests().size(), 2u);
    const QStringList newFilter = dialog->requests()[0].filter.split(";;");
    const QStringList openFilter = dialog->requests()[1].filter.split(";;");
    // Thirteen types and the closing All Files entry make 14. The wording can differ between the
    // two dialogs for the same type, as the grouped frequencies show, so each list is checked by
    // itself.
    ASSERT_EQ(newFilter.size(), 14);
    ASSERT_EQ(openFilter.size(), 14);
    EXPECT_EQ(newFilter[0], "Grouped length frequencies (*.lfq)");
    EXPECT_EQ(openFilter[0], "Grouped frequencies (*.lfq)");
    EXPECT_EQ(openFilter[1], "Ungrouped frequencies (*.ulf)");
    EXPECT_EQ(newFilter[12], "Multi-species/Multi-fleet Scenario (*.sce)");
    EXPECT_EQ(newFilter[13], "All Files (*.*)");
    EXPECT_EQ(dialog->requests()[1].kind, FileDialogRequest::Open);
    EXPECT_EQ(dialog->requests()[1].title, "Open...");
    EXPECT_EQ(dialog->requests()[1].initialPath, programFolder());
    // Cancelled, both stay silent and change nothing.
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    // Open proposes the name chosen last time.
    dialog->queuePath(path("notes.txt"));
    trigger("mnuFileOpen");
    trigger("mnuFileOpen");
    EXPECT_EQ(dialog->requests().back().initialPath, path("notes.txt"));
}

TEST_F(ShellTest, NewOfASpeciesTableAnsweredNoOrOfNoTypeCreatesNothing)
{
    makeTemplates(kTypes);
    frmMain& w = main();
    // Switched on by hand, because a successful New leaves it off; finding it still on below shows
    // that the answer No stopped the command before that point.
    w.action("mnuFileSaveAs")->setEnabled(true);
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog dialog;
    dialog->queuePath(path("table.spc"));
    responder->queueAnswer(MsgResult::No);
    trigger("mnuFileNew");
    EXPECT_FALSE(QFile::exists(path("table.spc")));
    EXPECT_TRUE(w.action("mnuFileSaveAs")->isEnabled()); // nothing was made: Save As stays

    dialog->queuePath(path("notes.txt"));
    trigger("mnuFileNew");
    EXPECT_FALSE(QFile::exists(path("notes.txt")));
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    // A name typed without an extension takes the default, grouped length frequencies.
    dialog->queuePath(path("plain"));
    trigger("mnuFileNew");
    EXPECT_TRUE(QFile::exists(path("plain.lfq")));
    ASSERT_NE(w.activeEditor(), nullptr);
    EXPECT_EQ(w.activeEditor()->Caption(), path("plain.lfq"));
}

TEST_F(ShellTest, NewReportsAMissingTemplateAndAFileThatCannotBeWritten)
{
    // LFQ alone has a template. The first command therefore fails for want of Template.LAA, while
    // the second has its template and fails on the folder, so each message is tied to one cause.
    makeTemplates({"LFQ"});
    frmMain& w = main();
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog dialog;

    dialog->queuePath(path("ages.laa"));
    trigger("mnuFileNew");
    ASSERT_EQ(responder->messages().size(), 1u);
    const QString templatePath = QDir(programFolder()).filePath("Templates/Template.LAA");
    EXPECT_EQ(responder->lastText(), "The required file (" + templatePath + ") to create " + path("ages.laa") +
                                         " cannot be found. Please re-install Tanvo or contact Orv for assistance.");
    EXPECT_EQ(responder->messages()[0].title, "File Not Found!");
    EXPECT_FALSE(QFile::exists(path("ages.laa")));

    dialog->queuePath(path("no/such/folder/hake.lfq"));
    trigger("mnuFileNew");
    ASSERT_EQ(responder->messages().size(), 2u);
    EXPECT_EQ(responder->lastText(), "The file " + path("no/such/folder/hake.lfq") + " cannot be written: the folder " +
                                         path("no/such/folder") + " does not exist. Please check and try again.");
    EXPECT_EQ(responder->messages().back().title, "File Error");
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

TEST_F(ShellTest, NewWithAFailingEditorReportsItAndLeavesNoFile)
{
    makeTemplates({"CAA"});
    // The lambda states its return type because its body only throws; without it the type would be
    // deduced as void. The exception's text goes into the message with a full stop added, so it
    // reads as the last sentence.
    ScopedEditorFactory factory("CAA", []() -> EditorWindow* { throw std::runtime_error("no grid"); });
    frmMain& w = main();
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog dialog;
    dialog->queuePath(path("catch.caa"));
    trigger("mnuFileNew");
    EXPECT_EQ(responder->lastText(), "The file " + path("catch.caa") + " could not be created. no grid.");
    EXPECT_FALSE(QFile::exists(path("catch.caa")));
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

TEST_F(ShellTest, OpenCreatesAnEditorPerFileAndCallsItsOpenFile)
{
    // Declared before the factory, which holds a reference to it, so it outlives the factory. It
    // counts the editors made, and three opens must make three of them.
    std::vector<RecordingEditor*> created;
    ScopedEditorFactory factory("LFQ", [&created] {
        created.push_back(new RecordingEditor("LFQ"));
        return created.back();
    });
    frmMain& w = main();
    touch(path("A.LFQ"));
    touch(path("a.lfq"));
    // The extension in capitals must find the same factory as the one in small letters.
    RecordingEditor* first = openWith(path("A.LFQ"));
    RecordingEditor* second = openWith(path("a.lfq"));
    RecordingEditor* third = openWith(path("a.lfq")); // the same file twice is allowed
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(created.size(), 3u);
    EXPECT_EQ(second->Caption(), path("a.lfq"));
    EXPECT_EQ(second->calls, QStringList({"OpenFile"}));
    EXPECT_TRUE(w.action("mnuFileSaveAs")->isEnabled());
    EXPECT_EQ(ActiveFilePath(), path("a.lfq"));
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 3);
}

TEST_F(ShellTest, OpenThatFailsLeavesNoHalfMadeEditor)
{
    ScopedEditorFactory factory("MSD", [] {
        auto* editor = new RecordingEditor("MSD");
        editor->openResult = false; // the editor reported the bad file itself
        return editor;
    });
    frmMain& w = main();
    touch(path("bad.msd"));
    ScopedScriptedResponder responder;
    EXPECT_EQ(openWith(path("bad.msd")), nullptr);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    // On a false result the shell removes the window and adds no message of its own. An exception
    // is different: in the next step its text is put into a message.
    EXPECT_TRUE(responder->messages().empty());
    EXPECT_EQ(ActiveFilePath(), "No Active File");

    // An editor that throws while loading: reported by the shell.
    ScopedEditorFactory throwing("PRB", []() -> EditorWindow* { throw std::runtime_error("disk error"); });
    touch(path("p.prb"));
    openWith(path("p.prb"));
    EXPECT_EQ(responder->lastText(), "The file " + path("p.prb") + " could not be opened. disk error.");
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    // A file that is not there.
    openWith(path("gone.lfq"));
    EXPECT_EQ(responder->lastText(), "The file " + path("gone.lfq") + " cannot be found. Please check and try again.");
}

TEST_F(ShellTest, SaveSaveAsAndPrintReachTheEditorAndReportRealFailures)
{
    ScopedEditorFactory factory("VLF", [] { return new RecordingEditor("VLF"); });
    frmMain& w = main();
    touch(path("v.vlf"));
    RecordingEditor* editor = openWith(path("v.vlf"));
    ASSERT_NE(editor, nullptr);
    ScopedScriptedResponder responder;

    // Save As offers the editor's own entry, then grouped frequencies, then all files.
    ScopedScriptedFileDialog dialog;
    trigger("mnuFileSaveAs"); // cancelled: nothing written, nothing said
    ASSERT_EQ(dialog->requests().size(), 1u);
    EXPECT_EQ(dialog->requests()[0].title, "Save As");
    EXPECT_EQ(dialog->requests()[0].filter,
              "Variable grouping of frequencies (*.vlf);;Grouped frequencies (*.lfq);;All Files (*.*)");
    // The editor was opened as VLF but may be saved under an .lfq name, the second entry of the
    // filter; the active path follows the new name.
    dialog->queuePath(path("w.lfq"));
    trigger("mnuFileSaveAs");
    EXPECT_EQ(ActiveFilePath(), path("w.lfq"));

    ScopedScriptedPrintDialog printer;
    trigger("mnuFilePrint"); // cancelled
    printer->queueAnswer(true);
    trigger("mnuFilePrint");
    ASSERT_EQ(printer->requests().size(), 2u);
    EXPECT_EQ(printer->requests()[1].title, "Print");
    trigger("mnuFileSave");
    // The cancelled Save As and the cancelled print left no entry, so four calls remain: the open,
    // one Save As, one print and one save.
    EXPECT_EQ(editor->calls, QStringList({"OpenFile", "SaveFileAs " + path("w.lfq"), "PrintFile", "SaveFile"}));
    EXPECT_TRUE(responder->messages().empty());

    // From here the editor fails with this text. Save and Print each put their own message around
    // it, and the toolbar button must report the failure too.
    editor->failure = "disk full";
    trigger("mnuFileSave");
    EXPECT_EQ(responder->lastText(), "The file " + path("w.lfq") + " could not be saved. disk full.");
    EXPECT_EQ(responder->messages().back().title, "Save Failed");
    printer->queueAnswer(true);
    w.toolbarButton("Print")->trigger();
    EXPECT_EQ(responder->lastText(), "The report could not be printed. disk full.");
    EXPECT_EQ(responder->messages().size(), 2u);

    trigger("mnuFilePrintSetup");
    EXPECT_EQ(printer->requests().back().kind, PrinterDialogKind::Setup);
    EXPECT_EQ(printer->requests().back().title, "Printer Setup");
}

TEST_F(ShellTest, ExportNeedsAnActiveEditorWhoseFileExists)
{
    ScopedEditorFactory factory("GIN", [] { return new RecordingEditor("GIN"); });
    frmMain& w = main();
    ScopedScriptedResponder responder;
    trigger("mnuExport"); // no window at all: nothing
    EXPECT_TRUE(responder->messages().empty());

    touch(path("g.gin"));
    RecordingEditor* editor = openWith(path("g.gin"));
    ASSERT_NE(editor, nullptr);
    trigger("mnuExport");
    EXPECT_EQ(editor->calls.last(), "Export");

    // The analysis window takes the front while the GIN editor stays open behind it. Export must
    // look at the window in front, so it refuses and the editor's count of exports stays at one.
    w.RouteMenuItem("MMenu", 1); // an analysis window in front
    trigger("mnuExport");
    EXPECT_EQ(responder->lastText(), "No data file is loaded and active, or file cannot be located. Please check.");
    EXPECT_EQ(responder->messages().back().title, "Invalid Action");
    EXPECT_EQ(editor->calls.count("Export"), 1);
}

TEST_F(ShellTest, TablesCommandsReachTheEditorAndDeleteColumnGetsTheActiveColumn)
{
    ScopedEditorFactory factory("LFQ", [] { return new RecordingEditor("LFQ"); });
    main();
    // A right click in an editor's grid shows the pop-up.
    ShowTablesMenu(QPoint(10, 10));
    EXPECT_TRUE(main().TableMenu()->isVisible());
    main().TableMenu()->hide();
    touch(path("t.lfq"));
    RecordingEditor* editor = openWith(path("t.lfq"));
    ASSERT_NE(editor, nullptr);
    // Of the four commands only the delete of a column carries a number, taken from this field, so
    // 5 must come back as DeleteCol 5.
    editor->column = 5;
    for (const char* name : {"mnuInsertRow", "mnuInsertColumn", "mnuDeleteRow", "mnuDeleteColumn"})
        trigger(name);
    // Five entries are triggered but four calls are expected from them, so one of the first five
    // sends nothing to the editor. The calls must come in the same order as those of the menu
    // commands above.
    for (int i = 0; i < 5; ++i)
        main().TableMenu()->actions()[i]->trigger();
    EXPECT_EQ(editor->calls, QStringList({"OpenFile", "InsertRow", "InsertCol", "DeleteRow", "DeleteCol 5", "InsertRow",
                                          "InsertCol", "DeleteRow", "DeleteCol 5"}));
}

TEST_F(ShellTest, SampleHeaderSetsTheSampleFromTheActiveColumnAndRefusesOtherwise)
{
    ScopedEditorFactory lfq("LFQ", [] { return new RecordingEditor("LFQ"); });
    ScopedEditorFactory ulf("ULF", [] { return new RecordingEditor("ULF"); });
    frmMain& w = main();
    ScopedScriptedResponder responder;
    const QString refusal = "This routine requires length frequency data loaded and active. Please check the input.";

    trigger("mnuSampleHeader"); // no window
    EXPECT_EQ(responder->lastText(), refusal);

    touch(path("one.lfq"));
    touch(path("two.lfq"));
    touch(path("u.ulf"));
    RecordingEditor* one = openWith(path("one.lfq"));
    RecordingEditor* two = openWith(path("two.lfq"));
    ASSERT_TRUE(one && two);
    one->column = 2;
    two->column = 4;
    // The value 2 is also the column of the other editor, so a command that kept the old sample or
    // read the wrong editor would give 2 instead of the expected 4.
    CurrentSampleNo = 2; // left over from the other file

    // Both the Edit item and the Tables item act on this editor's column.
    QAction* editSubheader = w.TableMenu()->actions()[6];
    editSubheader->trigger();
    EXPECT_EQ(CurrentSampleNo, 4);
    EXPECT_EQ(two->calls.last(), "AccessSubheader");
    two->column = 3;
    trigger("mnuSampleHeader");
    EXPECT_EQ(CurrentSampleNo, 3);
    EXPECT_EQ(two->calls.count("AccessSubheader"), 2);
    EXPECT_FALSE(one->calls.contains("AccessSubheader"));

    // Column 0 is the header column, not a sample.
    const int before = responder->messages().size();
    two->column = 0;
    editSubheader->trigger();
    EXPECT_EQ(responder->messages().size(), before + 1);
    EXPECT_EQ(responder->messages().back().title, "Invalid Selection");
    EXPECT_EQ(two->calls.count("AccessSubheader"), 2);

    // Its file deleted from disc, or another type in front: the refusal.
    two->column = 1;
    QFile::remove(path("two.lfq"));
    trigger("mnuSampleHeader");
    EXPECT_EQ(responder->lastText(), refusal);
    openWith(path("u.ulf"));
    trigger("mnuSampleHeader");
    EXPECT_EQ(responder->lastText(), refusal);
    EXPECT_EQ(two->calls.count("AccessSubheader"), 2);
}

TEST_F(ShellTest, CutCopyAndPasteActOnceOnTheFocusedControl)
{
    ScopedEditorFactory factory("LAA", [] { return new RecordingEditor("LAA"); });
    frmMain& w = main();
    // A control gets the keyboard focus only in the active window, and the edit commands go to the
    // control that has it, so the test stops here if activation fails.
    ASSERT_TRUE(activateAndWait(&w));
    touch(path("l.laa"));
    RecordingEditor* editor = openWith(path("l.laa"));
    ASSERT_NE(editor, nullptr);
    editor->field->setText("abc");
    editor->field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor->field);
    editor->field->selectAll();
    trigger("mnuEditCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    // Placing the cursor at 3 also drops the selection. Pasting over selected text would replace
    // it and leave abc; a paste carried out twice would give abcabcabc.
    editor->field->setCursorPosition(3);
    trigger("mnuEditPaste");
    EXPECT_EQ(editor->field->text(), "abcabc");
    editor->field->setSelection(0, 3);
    w.toolbarButton("Cut")->trigger();
    EXPECT_EQ(editor->field->text(), "abc");
}

TEST_F(ShellTest, PrintReachesAnAnalysisWindowWithAReportAndSkipsOneWithout)
{
    // A window that is both a widget and printable. PrintFile uses the comma operator to count the
    // call and then return true; ready is what ReadyToPrint answers, and it is changed further
    // down to refuse.
    struct ReportWindow : QWidget, PrintableWindow {
        bool ReadyToPrint() override { return ready; }
        bool PrintFile(QPrinter&) override { return ++printed, true; }
        int printed = 0;
        bool ready = true;
    };
    ReportWindow* report = nullptr;
    ScopedAnalysisFactory factory("frmHoenig", [&report] { return report = new ReportWindow; });
    frmMain& w = main();
    ScopedScriptedPrintDialog printer;
    w.RouteMenuItem("MMenu", 0); // a window without a report: no dialog, nothing printed
    // This answer is not used by the print that follows, since no dialog is opened. It waits in
    // the queue and serves the next print, which queues none of its own.
    printer->queueAnswer(true);
    trigger("mnuFilePrint");
    EXPECT_TRUE(printer->requests().empty());
    w.RouteMenuItem("ZMenu", 3);
    ASSERT_NE(report, nullptr);
    trigger("mnuFilePrint");
    EXPECT_EQ(printer->requests().size(), 1u);
    EXPECT_EQ(report->printed, 1);
    // A window whose results may not be printed (their file changed) is asked
    // first: no printer is chosen and nothing printed.
    report->ready = false;
    // An accepting answer waits here too, so a dialog opened by mistake would lead to a second
    // print and both counts would change.
    printer->queueAnswer(true);
    trigger("mnuFilePrint");
    EXPECT_EQ(printer->requests().size(), 1u);
    EXPECT_EQ(report->printed, 1);
}
