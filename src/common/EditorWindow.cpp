/*
 * Has every editor install the write hooks as it is built, and tells the user when an editor's
 * file was replaced or deleted.
 */
#include "common/EditorWindow.h"

#include "core/MessageService.h"

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent)
{
    InstallOpenEditorWriteHooks();
}

void EditorWindow::FileLost(const QString& happened)
{
    ShowMessage(QStringLiteral("The file %1 %2. This editor keeps what it shows; save it to write the file again.")
                    .arg(Caption(), happened),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("File Replaced or Deleted"));
}
