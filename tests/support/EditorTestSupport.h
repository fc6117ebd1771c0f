#pragma once
// Shared pieces of the data-file editor tests: typing into boxes and cells as
// the user does, commands answered through the scripted file dialog, the
// report exported and printed, and the files read back.
#include "FileContents.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class EditorWindow;
using EditorFactory = std::function<EditorWindow*()>;
class QAction;
class QLineEdit;
class QWidget;
class ScopedScriptedFileDialog;
class ScriptedMessageResponder;
class SpreadGrid;

// ---- files
// The rows a query returns from a data file opened read-only.
std::vector<QVariantList> FileRows(const QString& file, const QString& sql);

// ---- typing
// Selects the box's text, erases it and types `text` key by key.
void TypeInto(QLineEdit* box, const QString& text);
// Types into a cell (grid coordinates, from 1) as an edit of the user;
// false when the grid refused the text.
bool TypeCell(SpreadGrid& grid, int col, int row, const QString& text);
void PressKey(QWidget* target, int key);

// ---- commands
// Triggers a command whose file dialog is answered with `path`.
void TriggerChoosing(QAction* command, const QString& path);
// The main window's row, column and sample-header commands.
inline const QStringList kTableCommands{"mnuInsertRow", "mnuDeleteRow", "mnuInsertColumn", "mnuDeleteColumn",
                                        "mnuSampleHeader"};
// The names of those of `names` whose commands (mainWindow.action(name)) are enabled.
template <class MainWindow> QStringList EnabledCommands(const MainWindow& mainWindow, const QStringList& names)
{
    QStringList enabled;
    for (const QString& name : names)
        if (mainWindow.action(name)->isEnabled())
            enabled << name;
    return enabled;
}
// Releases the right mouse button at `at` (viewport coordinates) of the grid
// and returns where the main window's Tables menu was asked to pop up (a null
// point when it was not).
QPoint RightClickTablesMenu(SpreadGrid& grid, const QPoint& at);

// Keeps the editor factories of the type codes and puts them back when it
// goes; `registerEditors` (e.g. RegisterLfEditors) installs the program's
// own for the time between.
class ScopedEditorFactories {
public:
    ScopedEditorFactories(std::initializer_list<const char*> types, const std::function<void()>& registerEditors);
    ~ScopedEditorFactories();
    ScopedEditorFactories(const ScopedEditorFactories&) = delete;
    ScopedEditorFactories& operator=(const ScopedEditorFactories&) = delete;

private:
    std::vector<std::pair<QString, EditorFactory>> previous_;
};

// ---- messages
// Exactly one message was shown, `text`, as a refused file's message is
// shown (titled "Invalid Data", with the exclamation icon), and no busy
// cursor is left behind.
void ExpectDamagedFileMessage(const ScriptedMessageResponder& responder, const QString& text);

// ---- the report
// Exports the window's report, the file dialog answered with `answer`, and
// returns the lines (split at CR LF) of `written`; none when it was not written.
QStringList ExportReport(EditorWindow& window, ScopedScriptedFileDialog& dialog, const QString& answer,
                         const QString& written);
// The export asked once for a tab-delimited file under the title "Export...".
void ExpectTabDelimitedExportAsked(ScopedScriptedFileDialog& dialog);
// Prints the window's report to the PDF file `file`; expects the print to
// succeed under the job name `docName` and the file to be a PDF. Returns the
// file's size.
qint64 ExpectPrintedAsPdf(EditorWindow& window, const QString& file, const QString& docName);
