#pragma once
// Read-outs: boxes that show a result, a file's header or a value handed
// over, which the user reads but cannot change. Every window shows them one
// way: read-only, on the window's grey rather than a writing background
// (the white of a box to type in, or the light yellow of a required input),
// and taking the focus when clicked, so that keys typed there reach no other
// box (a read-out that took no focus left it, and the keys typed next, in
// the box the user had been typing in).
class QColor;
class QLineEdit;

void MakeReadOut(QLineEdit* box);
// The same with its text in a colour of its own (a result the window marks).
void MakeReadOut(QLineEdit* box, const QColor& text);
// A box that is a read-out in some states of its window and an input in
// others (a parameter only one option uses). As an input it takes the keys
// again and the window's own look for inputs, which the caller then sets.
void SetReadOut(QLineEdit* box, bool readOut);
