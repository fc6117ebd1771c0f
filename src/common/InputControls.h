#pragma once
// Helpers of the input widgets: numeric text boxes, list boxes and sets of
// option buttons. The messages are those of the numeric validators.
#include <QString>

#include <vector>

class QLineEdit;
class QListWidget;
class QAbstractButton;

// ValidateNumberText on the box's text.
bool ValidateTextBoxNumber(const QLineEdit* box, float minimum, float maximum, const QString& message);
// Character test on the box's text; the message is shown only when the test
// fails and showMessage equals 1.
bool IsTextBoxNumeric(const QLineEdit* box, int showMessage, const QString& message);
// A numeric text is clamped to [minimum, maximum] and written back with the
// pattern (e.g. "0.000"), silently; a non-numeric text shows "Invalid
// number.", stays as it is and gives false.
bool ClampTextBoxNumber(QLineEdit* box, float minimum, float maximum, const QString& pattern);

void SelectAllListItems(QListWidget* list, bool selected);
// Index of the first checked option; 0 when none is checked.
int GetSelectedOptionIndex(const std::vector<QAbstractButton*>& options);
