#pragma once
// A text box that shows a stored number with fewer digits than it holds (a
// recruitment of 0.004 shown as "0.00") keeps the stored number beside its
// text. Saving reads the stored number back while the box still shows it
// untouched, so that a value the user did not edit is saved as it was
// stored, not as it is shown; once the user types into the box, or the
// program sets another text, the box stands for its text.
#include <QString>

#include <optional>

class QLineEdit;

// Shows `shown` in the box for the number `stored`.
void ShowStoredNumber(QLineEdit* box, double stored, const QString& shown);
// The number given to ShowStoredNumber while the box shows its text untouched; none otherwise.
std::optional<double> KeptNumber(const QLineEdit* box);
