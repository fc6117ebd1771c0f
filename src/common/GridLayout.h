#pragma once
// Shaping grids rather than reading their numbers: sizing a results grid
// from its layout, headers, widths, decimals and alignment, clearing or
// shrinking to the data, deleting the selected rows, sorting rows, putting
// columns into a given order (sample columns into date order) and removing
// empty columns through the owning editor.
#include "common/SpreadGridModel.h"
#include "numerics/BoundedArray.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class SpreadGrid;

// Layout of a results grid. Widths and header texts list the header columns
// first and then the data columns.
struct ResultGridSpec {
    std::int32_t NumDataCols = 0;
    std::int32_t NumDataRows = 0;
    std::vector<double> ColWidths;
    std::vector<std::int32_t> Decimals;
    std::vector<QString> Headers;
    std::int32_t NumHeaderCols = 1;
    std::int32_t NumHeaderRows = 1;
};

// Header rows, header columns, MaxCols and MaxRows from the layout.
void ApplyGridDimensions(SpreadGrid& grid, const ResultGridSpec& layout);
// Row-0 texts (and column widths) from the layout, header columns first when
// withHeaderCols; false when the layout lists too few entries (nothing is set then).
bool SetGridColumnHeaders(SpreadGrid& grid, const ResultGridSpec& layout, bool withHeaderCols);
bool SetGridColumnWidths(SpreadGrid& grid, const ResultGridSpec& layout, bool withHeaderCols);
// Decimals (or right alignment) of the listed columns, rows 1 .. MaxRows.
void FormatGridColumnBlocks(SpreadGridModel& grid, const std::vector<std::int32_t>& cols,
                            const std::vector<std::int32_t>& decimals);
void AlignGridColumnBlocks(SpreadGridModel& grid, const std::vector<std::int32_t>& cols);

// Clears the texts of the data area; formats and headers stay.
void ClearGridData(SpreadGridModel& grid);

struct FitResult {
    std::int32_t rowsRemoved = 0;
    std::int32_t colsRemoved = 0;
};
// Mode 0: rows and columns shrink to the data; 1: rows only; 2: columns only.
FitResult FitGridToData(SpreadGridModel& grid, int mode);

// Deletes the rows of the selected block, from its first row, and lowers
// MaxRows by their number.
void DeleteSelectedRows(SpreadGrid& grid);
// Sorts rows 1 .. data row count by the column, as numbers, ascending; the
// column's cell types are put back afterwards.
void SortGridRowsByColumn(SpreadGridModel& grid, int col);

// Position p >= start (counted from 1 at the list's lower bound) of the first
// element equal to value, returned as p - start + 1; 0 when none.
int FindLongFrom(const Array1<std::int32_t>& list, std::int32_t value, int start);
// Afterwards column k holds the column that started as permutation(lo + k - 1).
void ReorderGridColumns(SpreadGridModel& grid, const Array1<std::int32_t>& permutation);
// Orders the sample columns by the dates (day/month/year, separators "/-.")
// of their headers and returns the permutation applied (positions from 1).
// ok false, and nothing moved, when a header is not a date.
Array1<std::int32_t> SortSampleColumnsByDate(SpreadGridModel& grid, bool* ok = nullptr);

// Offers every empty column, from column 0, to the owner's deleteCol; the
// owner deletes it (lowering MaxCols) or keeps it. Returns the column numbers
// offered, indexed 0 .. MaxCols (unused entries 0). A kept column is passed
// over, so each empty column is offered once.
Array1<std::int32_t> DeleteEmptyColumns(SpreadGridModel& grid, const std::function<void(int col)>& deleteCol);
