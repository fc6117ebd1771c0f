#include "common/OpenEditorWrites.h"

#include "common/ActingWindow.h"
#include "common/EditorWindow.h"
#include "common/ResultSources.h"
#include "core/MessageService.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/WriteHooks.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <functional>

namespace {
// Windows exist on the user-interface thread only; a write made elsewhere
// has no editor to ask or reload.
bool onWindowThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// True when the change may go ahead: no editor other than the writer holds
// unsaved changes of the file, or the user answered Yes to what the change
// does to them (the text after the file's name).
bool mayChangeOpenFile(const QString& path, const QObject* writer, const QString& consequence)
{
    if (!onWindowThread())
        return true;
    for (EditorWindow* editor : EditorsOpenOn(path)) {
        if (static_cast<const QObject*>(editor) == writer || !editor->HasUnsavedChanges())
            continue;
        // The question is asked with the ordinary pointer, whatever work is under way.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const MsgResult answer =
            ShowMessage(QStringLiteral("The file ") + editor->Caption() +
                            QStringLiteral(" is open in an editor that has unsaved changes. ") + consequence,
                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Open in an Editor"));
        QApplication::restoreOverrideCursor();
        if (answer != MsgResult::Yes)
            return false;
    }
    return true;
}

bool mayWriteIntoOpenFile(const QString& path, const QObject* writer)
{
    return mayChangeOpenFile(path, writer,
                             QStringLiteral("Writing into the file reloads the editor from it, and those changes "
                                            "are lost. Do you want to continue?"));
}

// The editor keeps what it shows (EditorWindow::FileLost), so nothing of
// its changes is lost; the user is told so before the file goes.
bool mayDeleteOpenFile(const QString& path, const QObject* writer)
{
    return mayChangeOpenFile(path, writer,
                             QStringLiteral("Deleting the file leaves that editor with what it shows, saved in no "
                                            "file until it is saved again. Do you want to delete the file?"));
}

// After a change of the file: the windows whose results came from it know at
// once, then every editor open on it but the writer is told (a window told
// may close, taking others along: each is held by a guarded pointer).
void tellEditorsOf(const QString& path, const QObject* writer, const std::function<void(EditorWindow&)>& tell)
{
    if (!onWindowThread())
        return;
    CheckResultSourcesOf(path);
    std::vector<QPointer<EditorWindow>> editors;
    for (EditorWindow* editor : EditorsOpenOn(path))
        if (editor != writer)
            editors.emplace_back(editor);
    for (const QPointer<EditorWindow>& editor : editors)
        if (editor)
            tell(*editor);
}

// After a write: every other editor shows the file as it is now.
void reloadEditorsOf(const QString& path, const QObject* writer)
{
    tellEditorsOf(path, writer, [](EditorWindow& editor) { editor.ReloadFile(); });
}

// After a deletion: every other editor says so and keeps what it shows.
void tellEditorsOfDeletion(const QString& path, const QObject* writer)
{
    TellEditorsFileLost(path, writer, QStringLiteral("was deleted"));
}

// An editor saving its own file writes back what it holds: no question of
// replacing the file (Save As to another file is asked about as any write).
bool writerHoldsFile(const QString& path, const QObject* writer)
{
    if (!writer || !onWindowThread())
        return false;
    for (EditorWindow* editor : EditorsOpenOn(path))
        if (static_cast<const QObject*>(editor) == writer)
            return true;
    return false;
}
} // namespace

std::vector<EditorWindow*> EditorsOpenOn(const QString& path)
{
    std::vector<EditorWindow*> editors;
    if (path.trimmed().isEmpty())
        return editors;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* editor = dynamic_cast<EditorWindow*>(widget);
        if (editor && !editor->Caption().isEmpty() && IsSameFile(editor->Caption(), path))
            editors.push_back(editor);
    }
    return editors;
}

void TellEditorsFileLost(const QString& path, const QObject* writer, const QString& happened)
{
    tellEditorsOf(path, writer, [&happened](EditorWindow& editor) { editor.FileLost(happened); });
}

void InstallOpenEditorWriteHooks()
{
    static const bool installed = [] {
        InstallDataFileWriteHooks(
            {mayWriteIntoOpenFile, reloadEditorsOf, writerHoldsFile, mayDeleteOpenFile, tellEditorsOfDeletion});
        return true;
    }();
    (void)installed;
    // A consent to replace a file serves the window it was given in.
    TrackActingWindow();
}
