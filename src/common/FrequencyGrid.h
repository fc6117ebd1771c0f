#pragma once
// Frequency grids: one sample per column from column 1, one length class per
// row from row 1, the sample dates (dd/mm/yyyy) in row 0, the class
// midlengths in column 0 and "ML" in cell (0, 0).
#include "common/SpreadGridModel.h"
#include "numerics/DataUnit.h"

#include <cstdint>

class SpreadGrid;

// Empties and sizes the grid and formats it: whole-number cells from 0 to
// 100 000 000, right-aligned; column 0 right-aligned, row 0 centred.
void SetupFrequencyGrid(SpreadGrid& grid, std::int32_t columns, std::int32_t rows);
// Row r (1 .. MaxRows) of the column gets first + step * (r - 1) with one
// decimal, or as many as tell classes of that step apart in the file's unit
// (ClassLabelPattern).
void LabelClassRows(SpreadGridModel& grid, float first, float step, UnitOfLength unit, int col = 0);
// "#0.0" (least decimals), or with the decimals that show the classes from
// the first midlength by the step apart in the file's unit, as
// MidlengthDecimals gives them ("#0.0000" for classes of 0.001 m and "#0.00"
// for classes of 0.1 cm, as "#0.0" in millimetres).
QString ClassLabelPattern(double first, double step, UnitOfLength unit, int least);
// The same for lengths first + k * step on classes of classWidth (half
// classes, ticks several classes apart): StepDecimals.
QString StepLabelPattern(double first, double step, double classWidth, UnitOfLength unit, int least);
// A length on the classes' grid (the largest midlength, the first plus whole
// widths) as the shortest text of it rounded to the decimals that tell the
// classes apart: 0.0515, not the 0.051500000000000004 of the sum; 69 and
// 69.5 as ever.
QString ClassLengthText(double length, double width, double firstMidlength, UnitOfLength unit);
// The same length as the file's editor labels its class row (ClassLabelPattern
// with one decimal at least): 29.0 for the last of classes of 1 cm, where a
// data file's general tab shows its largest midlength.
QString ClassRowText(double length, double width, double firstMidlength, UnitOfLength unit);
// The class width as the classes name it (a difference of two midlengths,
// it needs no more decimals than they do): 0.001 for a width kept as the
// 0.0010000000474974513 of a 32-bit number; 2 and 0.25 as ever.
QString ClassIntervalText(double width, double firstMidlength, UnitOfLength unit);
// Header cell (col, 0) = FormatDate(year, month, day).
void SetSampleDateHeader(SpreadGridModel& grid, std::int32_t col, std::int32_t year, std::int32_t month,
                         std::int32_t day);
// Row check of the variable-class editor (lower limit in column 1, upper in
// 2, frequency in 3); row -1 is the last data row. A failing check shows its
// message and makes the offending cell active.
bool ValidateVLFGrid(SpreadGrid& grid, int row);
