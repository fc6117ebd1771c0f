#include "common/OpenEditorWrites.h"

#include "common/ActingWindow.h"
#include "core/MessageService.h"
#include "storage/FilePaths.h"
#include "storage/WriteHooks.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace {
// Windows exist on the user-interface thread only; a write made elsewhere
// has no editor to ask or reload.
bool onWindowThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The check of the windows whose results came from a changed file.
void (*resultsCheck)(const QString& path) = nullptr;

// The window an editor is, for comparing with a writer and guarding.
const QObject* windowOf(const FileHoldingWindow* editor)
{
    return dynamic_cast<const QObject*>(editor);
}

// Whether the editor reads the file that the write under way puts in place
// (of a type not known: taken to be the editor's own).
bool readsWrittenFile(const FileHoldingWindow& editor)
{
    const QString type = WrittenFileType();
    return type.isEmpty() || editor.heldFileType().compare(type, Qt::CaseInsensitive) == 0;
}

// What the file put in place by the writes under way lacks (ScopedReplaceLoss).
QString& replaceLoss()
{
    static QString loss;
    return loss;
}

// The question before a file that an editor shows is replaced; true on Yes.
bool askAboutShownFile(const QString& text)
{
    const QString loss = replaceLoss();
    // The question is asked with the ordinary pointer, whatever work is under way.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const MsgResult answer = ShowMessage(loss.isEmpty() ? text : text + QLatin1Char(' ') + loss, MsgButtons::YesNo,
                                         MsgIcon::Question, QStringLiteral("File Open in an Editor"));
    QApplication::restoreOverrideCursor();
    return answer == MsgResult::Yes;
}

// True when the change may go ahead: no editor other than the writer holds
// unsaved changes of the file (an editor that cannot read the new file
// keeps them: it was asked whether the file may be replaced), or the user
// answered Yes to what the change does to them (the text after the file's
// name).
bool mayChangeOpenFile(const QString& path, const QObject* writer, const QString& consequence,
                       bool keptByOtherTypes = false)
{
    if (!onWindowThread())
        return true;
    for (FileHoldingWindow* editor : EditorsOpenOn(path)) {
        if (windowOf(editor) == writer || !editor->HasUnsavedChanges() ||
            (keptByOtherTypes && !readsWrittenFile(*editor)))
            continue;
        if (!askAboutShownFile(QStringLiteral("The file ") + editor->heldFile() +
                               QStringLiteral(" is open in an editor that has unsaved changes. ") + consequence))
            return false;
    }
    return true;
}

bool mayWriteIntoOpenFile(const QString& path, const QObject* writer)
{
    return mayChangeOpenFile(path, writer,
                             QStringLiteral("Writing into the file reloads the editor from it, and those changes "
                                            "are lost. Do you want to continue?"),
                             true);
}

// Before new content replaces a file that an editor other than the writer
// shows: the editor is named, whoever agreed to replace the file before. An
// editor that cannot read the new file keeps what it shows, unsaved changes
// and all; one that can shows the new file (its unsaved changes are asked
// about by the write itself, as they are lost).
std::optional<bool> mayReplaceShownFile(const QString& path, const QObject* writer)
{
    if (!onWindowThread())
        return std::nullopt;
    bool shown = false, otherType = false, unsaved = false;
    for (FileHoldingWindow* editor : EditorsOpenOn(path)) {
        if (windowOf(editor) == writer)
            continue;
        shown = true;
        otherType = otherType || !readsWrittenFile(*editor);
        unsaved = unsaved || editor->HasUnsavedChanges();
    }
    if (otherType)
        return MayReplaceFileKeptInEditor(path, QStringLiteral("A file of another type"));
    if (!shown || unsaved)
        return std::nullopt;
    return askAboutShownFile(QStringLiteral("The file %1 is open in an editor. It will be replaced, and the editor "
                                            "will show the new file. Do you want to replace it?")
                                 .arg(path));
}

// The editor keeps what it shows (FileHoldingWindow::FileLost), so nothing of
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
void tellEditorsOf(const QString& path, const QObject* writer, const std::function<void(FileHoldingWindow&)>& tell)
{
    if (!onWindowThread())
        return;
    if (resultsCheck)
        resultsCheck(path);
    std::vector<std::pair<QPointer<const QObject>, FileHoldingWindow*>> editors;
    for (FileHoldingWindow* editor : EditorsOpenOn(path))
        if (windowOf(editor) != writer)
            editors.emplace_back(windowOf(editor), editor);
    for (const auto& [window, editor] : editors)
        if (window)
            tell(*editor);
}

// After a write: every other editor shows the file as it is now, or, when
// it cannot read the file, says so and keeps what it shows.
void reloadEditorsOf(const QString& path, const QObject* writer)
{
    tellEditorsOf(path, writer, [](FileHoldingWindow& editor) {
        if (readsWrittenFile(editor))
            editor.ReloadFile();
        else
            editor.FileLost(QStringLiteral("was replaced by a file of another type"));
    });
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
    for (FileHoldingWindow* editor : EditorsOpenOn(path))
        if (windowOf(editor) == writer)
            return true;
    return false;
}
} // namespace

std::vector<FileHoldingWindow*> EditorsOpenOn(const QString& path)
{
    std::vector<FileHoldingWindow*> editors;
    if (path.trimmed().isEmpty())
        return editors;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* editor = dynamic_cast<FileHoldingWindow*>(widget);
        if (editor && !editor->heldFile().isEmpty() && IsSameFile(editor->heldFile(), path))
            editors.push_back(editor);
    }
    return editors;
}

bool MayReplaceFileKeptInEditor(const QString& path, const QString& replacement)
{
    return askAboutShownFile(QStringLiteral("The file %1 is open in an editor. %2 replaces it, and the editor keeps "
                                            "what it shows, saved in no file until it is saved again. Do you want to "
                                            "replace the file?")
                                 .arg(path, replacement));
}

void TellEditorsFileLost(const QString& path, const QObject* writer, const QString& happened)
{
    tellEditorsOf(path, writer, [&happened](FileHoldingWindow& editor) { editor.FileLost(happened); });
}

ScopedReplaceLoss::ScopedReplaceLoss(QString loss) : previous_(std::exchange(replaceLoss(), std::move(loss))) {}

ScopedReplaceLoss::~ScopedReplaceLoss()
{
    replaceLoss() = previous_;
}

void InstallOpenEditorWriteHooks(void (*checkResults)(const QString& path))
{
    if (checkResults)
        resultsCheck = checkResults;
    static const bool installed = [] {
        InstallDataFileWriteHooks(
            {mayWriteIntoOpenFile, reloadEditorsOf, writerHoldsFile, mayDeleteOpenFile, tellEditorsOfDeletion,
             mayReplaceShownFile});
        return true;
    }();
    (void)installed;
    // A consent to replace a file serves the window it was given in.
    TrackActingWindow();
}
