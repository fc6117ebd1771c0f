#include "common/EditorWindow.h"

#include "common/OpenEditorWrites.h"
#include "core/MessageService.h"

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent)
{
    InstallOpenEditorWriteHooks();
}

void EditorWindow::FileDeleted()
{
    ShowMessage(QStringLiteral("The file %1 was deleted. This editor keeps what it shows; save it to write the file "
                               "again.")
                    .arg(Caption()),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("File Deleted"));
}
