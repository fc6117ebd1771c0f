#pragma once
// A text box that shows a stored number with fewer digits than it holds (a
// recruitment of 0.004 shown as "0.00") keeps the stored number beside its
// text. Saving reads the stored number back while the box shows the text it
// was given: the user has not changed the value the box shows, even when a
// keystroke was typed and taken back (5 then Backspace, or Ctrl+Z) or the
// same text was typed over it. Only a different text, typed or set by the
// program, is the box's own value.
#include <QString>

#include <optional>

class QLineEdit;

// Shows `shown` in the box for the number `stored`.
void ShowStoredNumber(QLineEdit* box, double stored, const QString& shown);
// The number given to ShowStoredNumber while the box shows that text; none otherwise.
std::optional<double> KeptNumber(const QLineEdit* box);
