#pragma once
// What the surface windows and the curves windows of the relative
// yield-per-recruit analysis both use.
#include <QString>

class QWidget;

// Closes a window, with its frame when it sits in the main window's workspace.
void CloseWithFrame(QWidget* window);

// How the windows of the selection ogive bring results of a changed file up to date.
QString ReloadSelectionUpdate();
