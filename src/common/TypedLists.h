#pragma once
// Lists the user may type into. Every such list is made through one of the
// two functions below, so that typing never adds an entry to a list and
// never leaves a window working on an entry other than the one it shows.
#include <QString>

class QComboBox;

// A list whose typed text is the value itself (an address to go to, a sex or
// bottom type stored as typed): its entries are ready texts to pick, and
// nothing typed is added to them.
void TakeTypedText(QComboBox& list);

// A list whose typed text names one of its entries (a species of the
// scenario). Enter, or leaving the list, chooses the entry the text names,
// as a pick from the list does (activated); a text that names none gives way
// to the entry chosen before (an empty text when none was). The entries stay
// those the window put there.
void ChooseTypedEntry(QComboBox& list);

// The text of the entry chosen in a list; empty when none is. Never a text
// being typed: the window works on the entry it chose.
QString ChosenEntryText(const QComboBox& list);
