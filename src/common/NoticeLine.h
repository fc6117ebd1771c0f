#pragma once
// The bold line a window shows above its results when they are not what it
// would compute now (a file changed since it was read, inputs that were not
// drawn), naming what they belong to. Every such line is made and shown here,
// so that one appearing takes its room from the window (GrowToShowControls)
// instead of pushing the window's controls over one another.
class QLabel;
class QString;
class QWidget;

// A hidden, bold, word-wrapped line with that object name; the caller puts it in a layout.
QLabel* MakeNoticeLine(QWidget* parent, const QString& objectName);
// Shows the line with that text, the window growing where it lacks the room.
void ShowNoticeLine(QLabel& line, const QString& text);
