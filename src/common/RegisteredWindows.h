#pragma once
// What the registries hold now: the windows a user can open, listed for the
// checks that walk every one of them (each has its help page).
#include <QStringList>

// The names of the analysis and tool windows registered, in alphabetical order.
QStringList RegisteredAnalysisWindows();
// The type codes that have an editor, in alphabetical order.
QStringList RegisteredEditorTypes();
