#include "common/EditorWindow.h"

#include "common/OpenEditorWrites.h"

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent)
{
    InstallOpenEditorWriteHooks();
}
