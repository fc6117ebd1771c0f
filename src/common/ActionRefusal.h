#pragma once
// The one message of a command that has nothing to act on yet (a print
// before anything was computed, a plot before its parameters exist),
// titled "Invalid Action"; and the name that titles a window's refusals.
#include <QString>

class QWidget;

void RefuseAction(const QString& text);

// A window's name for the titles of its refusals: its caption without the
// file it names in brackets and without the closing dots ("ELEFAN I [a.lfq]..."
// gives "ELEFAN I").
QString WindowNameOf(const QWidget* window);

// "There is no result to print. Please compute it first."
void RefuseNothingToPrint();
