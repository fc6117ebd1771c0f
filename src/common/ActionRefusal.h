#pragma once
// The one message of a command that has nothing to act on yet (a print
// before anything was computed, a plot before its parameters exist),
// titled "Invalid Action".
#include <QString>

void RefuseAction(const QString& text);

// "There is no result to print. Please compute it first."
void RefuseNothingToPrint();
