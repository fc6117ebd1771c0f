#include "common/DestinationFile.h"

#include "common/EditorWindow.h"
#include "common/OpenEditorWrites.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/ReplaceConsent.h"
#include "datafiles/FileHelpers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString DestinationPath(const QString& typed, const QString& sourcePath, const QString& typeExtension)
{
    if (typed.isEmpty())
        return typed;
    QString path = typeExtension.isEmpty() ? typed : WithTypeExtension(typed, typeExtension);
    if (QFileInfo(path).isRelative()) {
        const QString folder =
            sourcePath.isEmpty() ? DialogStartingFolder(ProgramFolder()) : QFileInfo(sourcePath).absolutePath();
        path = QDir(folder).filePath(path);
    }
    return path;
}

bool MayReplaceFile(const QString& path) { return MayReplaceFiles({path}); }

bool MayReplaceFiles(const QStringList& paths)
{
    // A file open in an editor is asked about by name even when the save
    // dialog asked about it: the dialog could not say that an editor shows it.
    // (An editor with unsaved changes is asked by the write itself whether
    // they may be given up.)
    QStringList asked;
    for (const QString& path : paths) {
        if (asked.contains(path) || !QFileInfo::exists(path))
            continue;
        const std::vector<EditorWindow*> editors = EditorsOpenOn(path);
        if (editors.empty() || std::any_of(editors.begin(), editors.end(),
                                           [](const EditorWindow* e) { return e->HasUnsavedChanges(); }))
            continue;
        if (ShowMessage(QStringLiteral("The file %1 is open in an editor. It will be replaced, and the editor will "
                                       "show the new file. Do you want to replace it?")
                            .arg(path),
                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Open in an Editor")) != MsgResult::Yes)
            return false;
        asked << path;
    }
    QStringList unasked;
    for (const QString& path : paths)
        if (QFileInfo::exists(path) && !HasReplaceConsent(path) && !unasked.contains(path) && !asked.contains(path))
            unasked << path;
    for (const QString& path : asked)
        RecordReplaceConsent(path);
    if (unasked.isEmpty())
        return true;
    if (unasked.size() == 1) {
        if (!ConfirmReplaceFile(unasked.front()))
            return false;
    } else {
        const QString names = unasked.mid(0, unasked.size() - 1).join(QStringLiteral(", ")) +
                              QStringLiteral(" and ") + unasked.back();
        if (ShowMessage(QStringLiteral("The files %1 already exist. Do you want to replace them?").arg(names),
                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Exists")) != MsgResult::Yes)
            return false;
    }
    for (const QString& path : unasked)
        RecordReplaceConsent(path);
    return true;
}
