#pragma once
// Shift+click ranges for lists in which every plain click selects or
// deselects one row (multiple selection): a click with Shift held selects
// every row from the row clicked last to the row clicked now, in one change
// of the selection, as lists on the desktop do.
class QAbstractItemView;

void AllowShiftClickRanges(QAbstractItemView* view);
