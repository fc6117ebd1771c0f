// The File, Edit and Tables commands of the main window.
#include "shell/frmMain.h"

#include "common/DestinationFile.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/EditorRegistry.h"
#include "common/EditorWindow.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/SharedData.h"
#include "graphics/PrintDialogService.h"
#include "shell/DefectReport.h"
#include "shell/FileTypes.h"
#include "shell/MenuState.h"
#include "shell/PlaceholderWindows.h"
#include "storage/FilePaths.h"
#include "storage/WriteHooks.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>

#include <limits>
#include <memory>
#include <stdexcept>

namespace {
const QString kInvalidAction = QStringLiteral("Invalid Action");
const QString kFileError = QStringLiteral("File Error");

// The editor is made without a parent, so the caller owns it until placeEditor puts it into a
// child window. A type with no registered factory gets a PlaceholderEditor. A factory that returns
// null ends in an exception, so callers need no null test but must be ready to catch.
EditorWindow* createEditor(const QString& type)
{
    const EditorFactory factory = FindEditorFactory(type);
    EditorWindow* editor = factory ? factory() : new PlaceholderEditor(type);
    if (!editor)
        throw std::runtime_error("the editor of " + type.toStdString() + " files could not be created");
    return editor;
}
} // namespace

// ---------------------------------------------------------------------------
// File commands

void frmMain::refuseFileName(const QString& name)
{
    // suffix() gives what follows the last dot: "catch.old.txt" is reported as ".txt", and a name
    // without a dot as "none".
    const QString suffix = QFileInfo(name).suffix();
    // Both values go in through one arg() call, which replaces %1 and %2 in a single pass. With
    // two chained calls, a file name that itself contains "%2" would have the suffix put into it.
    ShowMessage(QStringLiteral("Tanvo II cannot use the file %1: its type (%2) is not one of the data file types.")
                    .arg(QDir::toNativeSeparators(name),
                         suffix.isEmpty() ? QStringLiteral("none") : QStringLiteral(".") + suffix),
                MsgButtons::OK, MsgIcon::Exclamation, kFileError);
}

// Puts an editor into a child window and brings that to the front. The editor belongs to the
// window afterwards, so a caller that wants to be rid of it hands the returned window to
// discardEditor. OpenFile is not called here: mnuFileOpen_Click does that once the window stands.
QMdiSubWindow* frmMain::placeEditor(EditorWindow* editor, const QString& path)
{
    editor->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = addChild(editor);
    editor->SetCaption(path);
    sub->show();
    keepInsideWorkArea(sub);
    activate(sub);
    // Typing goes into the window just made, never into the one before it.
    focusFirstControl(sub);
    return sub;
}

// Removes a window whose editor failed to load. It is deleted outright, not closed, so no close
// event runs and nothing can ask about saving or refuse. The editor goes with its window, and
// neither pointer may be used after this call.
void frmMain::discardEditor(QMdiSubWindow* sub, const QString& previousActiveFile)
{
    delete sub;
    // Cleared before the activation handler is called by hand, so that the handler does not start
    // from a window remembered from before the failed load.
    lastActivated_ = nullptr;
    if (QMdiSubWindow* current = mdiArea_->currentSubWindow()) {
        onSubWindowActivated(current);
    } else {
        // With no child window left there is no editor to take the active file from, so the path
        // the caller noted before the load is put back.
        SetActiveFilePath(previousActiveFile);
        SetMenuState(kNoActiveForm);
    }
}

// Everything that can refuse the name comes before anything is created: the write check, the
// question for SPC, the file type and the template. Then the editor is made, the template is
// copied to the chosen name and the window is placed. Each early return therefore leaves neither a
// window nor a new file.
void frmMain::mnuFileNew_Click()
{
    RunGuarded(source("mnuFileNew_Click"), [this] {
        QString name = GetSaveFileName(QStringLiteral("New..."), QtFilter(NewDialogFilter()), ProgramFolder());
        if (name.isEmpty())
            return;
        // A bare name becomes a length frequency file: "catch" turns into "catch.lfq". A name such
        // as "catch.2020" already has a suffix and stays as typed. This must come before the type
        // is taken from the name.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".lfq");
        const QString type = FileTypeOfPath(name);
        // A name where no file can be written is refused before the question.
        if (RefuseWriteTargets({name}, kFileError))
            return;
        if (type == QLatin1String("SPC") &&
            ShowMessage(QStringLiteral("This file is usually created through the length-structured VPA routine and "
                                       "can be edited. Do you want to continue?"),
                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("WARNING!")) != MsgResult::Yes)
            return;
        if (!FindDataFileType(type)) {
            refuseFileName(name);
            return;
        }

        const QString templatePath = TemplateFilePath(type);
        if (!QFileInfo(templatePath).isFile()) {
            ShowMessage(QStringLiteral("The required file (") + templatePath + QStringLiteral(") to create ") + name +
                            QStringLiteral(" cannot be found. Please re-install Tanvo or contact Orv for assistance."),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Not Found!"));
            return;
        }
        // The editor first, so that a failing editor leaves no file behind.
        std::unique_ptr<EditorWindow> editor;
        // Caught here and not left to RunGuarded, so that the message can name the file the user
        // asked for.
        try {
            editor.reset(createEditor(type));
        } catch (...) {
            ShowMessage(QStringLiteral("The file ") + name + QStringLiteral(" could not be created. ") +
                            DescribeCurrentException(),
                        MsgButtons::OK, MsgIcon::Exclamation, kFileError);
            return;
        }
        QString error;
        // From here on a file may exist on disk. When the copy fails, the unique_ptr deletes the
        // editor, which has not been shown yet.
        if (!CopyTemplate(type, name, &error)) {
            // The user who has just kept the existing file (or an editor's
            // changes of it) is told nothing more.
            if (!IsDeclinedWrite(error))
                ShowMessage(error + QStringLiteral(" Please check and try again."), MsgButtons::OK,
                            MsgIcon::Exclamation, kFileError);
            return;
        }
        // Save As is switched off for the new file; mnuFileSave_Click and mnuFileOpen_Click switch
        // it on again.
        action(QStringLiteral("mnuFileSaveAs"))->setEnabled(false);
        // release() ends the unique_ptr's ownership just as the child window takes the editor
        // over; keeping both owners would delete it twice.
        placeEditor(editor.release(), name);
    });
}

// The window is placed first and the file is read into it afterwards, so a failed read has to take
// the window away again. Checks that need no window (type, existence) come before that.
void frmMain::mnuFileOpen_Click()
{
    RunGuarded(source("mnuFileOpen_Click"), [this] {
        const QString name = GetOpenFileName(QStringLiteral("Open..."), QtFilter(OpenDialogFilter()),
                                             lastOpenName_.isEmpty() ? ProgramFolder() : lastOpenName_);
        if (name.isEmpty())
            return;
        // Remembered before the checks, so the next Open dialog starts from this name even when
        // the file is refused below.
        lastOpenName_ = name;
        action(QStringLiteral("mnuFileSaveAs"))->setEnabled(true);
        const QString type = FileTypeOfPath(name);
        if (!FindDataFileType(type)) {
            refuseFileName(name);
            return;
        }
        // A file behind a folder that may not be opened is not missing: the
        // editor's read says what keeps it out of reach.
        if (!FileExistsOrOutOfReach(name)) {
            ShowMessage(QStringLiteral("The file ") + name +
                            QStringLiteral(" cannot be found. Please check and try again."),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Not Found!"));
            return;
        }
        // Noted before placeEditor brings the new window to the front; discardEditor needs the old
        // path if no other child is left.
        const QString previousActive = ActiveFilePath();
        EditorWindow* editor = nullptr;
        try {
            editor = createEditor(type);
        } catch (...) {
            ShowMessage(QStringLiteral("The file ") + name + QStringLiteral(" could not be opened. ") +
                            DescribeCurrentException(),
                        MsgButtons::OK, MsgIcon::Exclamation, kFileError);
            return;
        }
        QMdiSubWindow* sub = placeEditor(editor, name);
        QString failure;
        bool loaded = false;
        try {
            // A load can fail in two ways. An exception leaves its text in failure, which is shown
            // below; a plain false leaves failure empty, and then this command adds no message of
            // its own.
            loaded = editor->OpenFile();
        } catch (...) {
            failure = DescribeCurrentException();
        }
        if (loaded)
            return;
        // A window that could not load its file is not left open half-made.
        QApplication::restoreOverrideCursor();
        // The window goes before the message appears, so no half-loaded editor stands behind the
        // message box. The editor pointer is dangling after this line.
        discardEditor(sub, previousActive);
        if (!failure.isEmpty())
            ShowMessage(QStringLiteral("The file ") + name + QStringLiteral(" could not be opened. ") + failure,
                        MsgButtons::OK, MsgIcon::Exclamation, kFileError);
    });
}

void frmMain::mnuFileClose_Click()
{
    RunGuarded(source("mnuFileClose_Click"), [this] {
        // close() sends a close event, which can be refused, so the window may still be open
        // afterwards.
        if (QMdiSubWindow* sub = activeChild())
            sub->close();
    });
}

void frmMain::mnuFileSave_Click()
{
    RunGuarded(source("mnuFileSave_Click"), [this] {
        if (!activeChild())
            return;
        // Done for whatever child window is in front, before it is known to be an editor, and it
        // stays done when the save below fails.
        action(QStringLiteral("mnuFileSaveAs"))->setEnabled(true);
        EditorWindow* editor = activeEditor();
        if (!editor)
            return;
        try {
            editor->SaveFile();
        } catch (...) {
            ShowMessage(QStringLiteral("The file ") + editor->Caption() + QStringLiteral(" could not be saved. ") +
                            DescribeCurrentException(),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
        }
    });
}

void frmMain::mnuFileSaveAs_Click()
{
    RunGuarded(source("mnuFileSaveAs_Click"), [this] {
        EditorWindow* editor = activeEditor();
        if (!editor)
            return;
        // The caption holds the editor's path, so the type taken from it limits the dialog to the
        // filter that fits this editor's data.
        const QString type = FileTypeOfPath(editor->Caption());
        const QString name = GetSaveFileName(QStringLiteral("Save As"), QtFilter(SaveAsDialogFilter(type)));
        if (name.isEmpty())
            return;
        // Stays false when SaveFileAs throws, so a failed save leaves the active file path alone.
        // The path is also left alone when another window has come to the front during the save.
        bool saved = false;
        try {
            saved = editor->SaveFileAs(name);
        } catch (...) {
            ShowMessage(QStringLiteral("The file ") + name + QStringLiteral(" could not be saved. ") +
                            DescribeCurrentException(),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
        }
        // The editor's new caption is the active file from now on.
        if (saved && editor == activeEditor())
            SetActiveFilePath(editor->Caption());
    });
}

// The printer is created on first use and kept for the life of the main window, so what is chosen
// in Printer Setup still holds when Print is called later.
QPrinter& frmMain::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void frmMain::mnuFilePrintSetup_Click()
{
    RunGuarded(source("mnuFilePrintSetup_Click"),
               [this] { ChoosePrinter(printer(), PrinterDialogKind::Setup, QStringLiteral("Printer Setup")); });
}

void frmMain::mnuFilePrint_Click()
{
    RunGuarded(source("mnuFilePrint_Click"), [this] {
        QMdiSubWindow* sub = activeChild();
        if (!sub)
            return;
        // The content is tested for two unrelated interfaces. When it is an editor, the editor's
        // PrintFile is used, whatever the second cast gave; otherwise the window must be a
        // PrintableWindow. A child without content gives null for both and ends here too.
        auto* editor = dynamic_cast<EditorWindow*>(sub->widget());
        auto* printable = dynamic_cast<PrintableWindow*>(sub->widget());
        if (!editor && !printable)
            return; // a window without a report prints nothing
        // Asked before the printer dialog, so the user does not pick a printer for a window that
        // then has nothing to print. Editors are not asked.
        if (!editor && !printable->ReadyToPrint())
            return;
        if (!ChoosePrinter(printer(), PrinterDialogKind::Print, QStringLiteral("Print")))
            return;
        try {
            // Into a PDF file: through the export routine, whole or not at
            // all (a failed print replaces nothing). A failure is said by the
            // print routine, or by the window when it refuses to print.
            PrintOntoOutput(printer(), [&](QPrinter& onto) {
                // The printer passed in must be used here, not printer(), because PrintOntoOutput
                // decides where the pages go.
                return editor ? editor->PrintFile(onto) : printable->PrintFile(onto);
            });
        } catch (...) {
            ShowMessage(QStringLiteral("The report could not be printed. ") + DescribeCurrentException(),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Print Failed"));
        }
    });
}

void frmMain::mnuExport_Click()
{
    RunGuarded(source("mnuExport_Click"), [this] {
        // With no child window at all the command stays silent; the message below is for a window
        // in front that is no editor or whose caption names no existing file.
        if (mdiArea_->subWindowList().isEmpty())
            return;
        EditorWindow* editor = activeEditor();
        if (editor && NamesExistingFile(editor->Caption())) {
            editor->Export();
            return;
        }
        ShowMessage(QStringLiteral("No data file is loaded and active, or file cannot be located. Please check."),
                    MsgButtons::OK, MsgIcon::Exclamation, kInvalidAction);
    });
}

void frmMain::mnuFileExit_Click()
{
    RunGuarded(source("mnuFileExit_Click"), [this] { close(); });
}

// ---------------------------------------------------------------------------
// Edit and Tables commands

void frmMain::editFocus(EditCommand command)
{
    // The control with the keyboard focus cuts, copies or pastes, once: a grid
    // its selected block as tab-delimited text, a text box its own selection.
    // No key is sent, so that nothing can reach this command again.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    // The grid is tested first and returns at once, as it handles whole blocks of cells. The tests
    // below reduce the remaining controls to a line edit or a text edit.
    if (auto* grid = qobject_cast<SpreadGrid*>(target)) {
        switch (command) {
        case EditCommand::Cut: grid->ClipboardCut(); break;
        case EditCommand::Copy: grid->ClipboardCopy(); break;
        case EditCommand::Paste: grid->ClipboardPaste(); break;
        }
        return;
    }
    // Qt gives the focus to the combo or spin box, not to the line edit inside it, so the inner
    // one is looked up. A combo box that cannot be edited has none: target becomes null, each
    // later cast gives null too, and nothing happens.
    if (auto* combo = qobject_cast<QComboBox*>(target))
        target = combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(target))
        target = spin->findChild<QLineEdit*>();
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        switch (command) {
        case EditCommand::Cut:
            // QLineEdit::cut() deletes the selection even in a read-only field when called from
            // code, so the test is needed here. The text edits below check their own read-only
            // state.
            if (!line->isReadOnly())
                line->cut();
            break;
        case EditCommand::Copy: line->copy(); break;
        case EditCommand::Paste:
            if (!line->isReadOnly())
                line->paste();
            break;
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(target)) {
        switch (command) {
        case EditCommand::Cut: text->cut(); break;
        case EditCommand::Copy: text->copy(); break;
        case EditCommand::Paste: text->paste(); break;
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        switch (command) {
        case EditCommand::Cut: plain->cut(); break;
        case EditCommand::Copy: plain->copy(); break;
        case EditCommand::Paste: plain->paste(); break;
        }
    }
}

void frmMain::mnuEditCut_Click()
{
    RunGuarded(source("mnuEditCut_Click"), [this] { editFocus(EditCommand::Cut); });
}

void frmMain::mnuEditCopy_Click()
{
    RunGuarded(source("mnuEditCopy_Click"), [this] { editFocus(EditCommand::Copy); });
}

void frmMain::mnuEditPaste_Click()
{
    RunGuarded(source("mnuEditPaste_Click"), [this] { editFocus(EditCommand::Paste); });
}

// The index is the item's position in the Tables menu. Positions 2 and 5 have no command and fall
// through to default.
void frmMain::mnuTable_Click(int index)
{
    RunGuarded(source("mnuTable_Click"), [this, index] {
        // Handled before the editor test, so that without an editor the user gets the message of
        // mnuSampleHeader_Click instead of silence.
        if (index == 6) {
            // The same checks as Edit "Sample header": the dialog opens for the
            // sample chosen in this editor's grid, never a stale one.
            mnuSampleHeader_Click();
            return;
        }
        EditorWindow* editor = activeEditor();
        if (!editor)
            return;
        switch (index) {
        case 0:
            editor->InsertRow();
            break;
        case 1:
            editor->InsertCol();
            break;
        case 3:
            editor->DeleteRow();
            break;
        case 4: {
            // DeleteCol takes a 16-bit number. Without the range test, column 40000 would wrap to
            // -25536 and the call would name a different column; outside the range nothing is
            // deleted.
            const int column = editor->activeColumn();
            if (column >= std::numeric_limits<std::int16_t>::min() &&
                column <= std::numeric_limits<std::int16_t>::max())
                editor->DeleteCol(static_cast<std::int16_t>(column));
            break;
        }
        default:
            break;
        }
    });
}

// Opens the header of the sample under the grid cursor. Two conditions are checked in turn: an LFQ
// editor whose file exists must be in front, and a sample column must be selected. Each failure
// has its own message.
void frmMain::mnuSampleHeader_Click()
{
    RunGuarded(source("mnuSampleHeader_Click"), [this] {
        const QString refusal =
            QStringLiteral("This routine requires length frequency data loaded and active. Please check the input.");
        EditorWindow* editor = activeEditor();
        if (mdiArea_->subWindowList().isEmpty() || !editor || !NamesExistingFile(editor->Caption()) ||
            FileTypeOfPath(editor->Caption()) != QLatin1String("LFQ")) {
            ShowMessage(refusal, MsgButtons::OK, MsgIcon::Exclamation, kInvalidAction);
            return;
        }
        const int column = editor->activeColumn();
        // Samples are numbered from 1, so column 0 is no sample. The upper limit, 32767, keeps the
        // cast to 16 bits below from changing the number.
        if (column < 1 || column > std::numeric_limits<std::int16_t>::max()) {
            ShowMessage(QStringLiteral("Please select a sample (a column of the grid) first."), MsgButtons::OK,
                        MsgIcon::Exclamation, QStringLiteral("Invalid Selection"));
            return;
        }
        // AccessSubheader gets no argument, so the shared sample number must be set before the
        // call.
        CurrentSampleNo = static_cast<std::int16_t>(column);
        editor->AccessSubheader();
    });
}
