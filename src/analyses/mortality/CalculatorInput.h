#pragma once
// Reading the typed inputs of the calculator windows: an empty box is 0, and
// text that is not a number is refused with an "Invalid Input" message. A
// number beyond single precision reads as +/-infinity (0 below its range), for
// the range check every caller makes next to refuse as out of range.
#include <QString>

#include <initializer_list>
#include <optional>

class QWidget;

class QLineEdit;

std::optional<float> ReadNumberBox(const QLineEdit* box, const QString& what);
// Enter in each box moves the focus to the next widget of the chain.
void ChainEnterKeys(std::initializer_list<QWidget*> chain);
