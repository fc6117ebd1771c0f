#include "common/OpenEditorWrites.h"

#include "common/EditorWindow.h"
#include "core/MessageService.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace {
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}
} // namespace

std::vector<EditorWindow*> EditorsOpenOn(const QString& path)
{
    std::vector<EditorWindow*> editors;
    if (path.trimmed().isEmpty())
        return editors;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* editor = dynamic_cast<EditorWindow*>(widget);
        if (editor && !editor->Caption().isEmpty() && sameFile(editor->Caption(), path))
            editors.push_back(editor);
    }
    return editors;
}

bool MayWriteIntoOpenFile(const QString& path)
{
    for (EditorWindow* editor : EditorsOpenOn(path)) {
        if (!editor->HasUnsavedChanges())
            continue;
        const MsgResult answer = ShowMessage(
            QStringLiteral("The file ") + editor->Caption() +
                QStringLiteral(" is open in an editor that has unsaved changes. Writing into the file reloads the "
                               "editor from it, and those changes are lost. Do you want to continue?"),
            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Open in an Editor"));
        if (answer != MsgResult::Yes)
            return false;
    }
    return true;
}

void ReloadEditorsOf(const QString& path)
{
    std::vector<QPointer<EditorWindow>> editors;
    for (EditorWindow* editor : EditorsOpenOn(path))
        editors.emplace_back(editor);
    for (const QPointer<EditorWindow>& editor : editors)
        if (editor)
            editor->ReloadFile();
}
