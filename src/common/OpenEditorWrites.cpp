#include "common/OpenEditorWrites.h"

#include "common/EditorWindow.h"
#include "common/ResultSources.h"
#include "core/MessageService.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/WriteHooks.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

namespace {
// Windows exist on the user-interface thread only; a write made elsewhere
// has no editor to ask or reload.
bool onWindowThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// True when the write may go ahead: no editor other than the writer holds
// unsaved changes of the file, or the user agreed to give them up.
bool mayWriteIntoOpenFile(const QString& path, const QObject* writer)
{
    if (!onWindowThread())
        return true;
    for (EditorWindow* editor : EditorsOpenOn(path)) {
        if (static_cast<const QObject*>(editor) == writer || !editor->HasUnsavedChanges())
            continue;
        // The question is asked with the ordinary pointer, whatever work is under way.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const MsgResult answer = ShowMessage(
            QStringLiteral("The file ") + editor->Caption() +
                QStringLiteral(" is open in an editor that has unsaved changes. Writing into the file reloads the "
                               "editor from it, and those changes are lost. Do you want to continue?"),
            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Open in an Editor"));
        QApplication::restoreOverrideCursor();
        if (answer != MsgResult::Yes)
            return false;
    }
    return true;
}

// After a write: every editor open on the file but the writer shows it as it
// is now, and the windows whose results came from the file know at once.
void reloadEditorsOf(const QString& path, const QObject* writer)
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
            editor->ReloadFile();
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

void InstallOpenEditorWriteHooks()
{
    static const bool installed = [] {
        InstallDataFileWriteHooks({mayWriteIntoOpenFile, reloadEditorsOf, writerHoldsFile});
        return true;
    }();
    (void)installed;
}
