#pragma once
// Reading numbers and texts out of grid cells, writing arrays and matrices
// into grid columns, copying cells between grids and transforming sample
// columns (scaling, multiplying by a vector, adding a constant, running
// averages). Coordinates are the grid's: rows and columns from 1, row 0 and
// column 0 the headers. A SpreadGrid passes for its model.
//
// A cell that holds text which is not a number in the user's format is never
// an exception: the readers give the default and clear the ok flag, the
// transformations return false and change nothing.
#include "common/SpreadGridModel.h"
#include "numerics/BoundedArray.h"

#include <QString>

#include <cstdint>
#include <vector>

// ---- cell readers: the default for an empty cell
std::int16_t GetCellInteger(const SpreadGridModel& grid, int col, int row, std::int16_t defaultValue,
                            bool* ok = nullptr);
QString GetCellString(const SpreadGridModel& grid, int col, int row, const QString& defaultValue);
double GetCellDouble(const SpreadGridModel& grid, int col, int row, double defaultValue, bool* ok = nullptr);
float GetCellSingle(const SpreadGridModel& grid, int col, int row, float defaultValue, bool* ok = nullptr);

// ---- column readers
// Rows first..last (-1: MaxRows) as values indexed 0 .. last - first; an empty cell gives the default.
Array1<double> ReadGridColumn(const SpreadGridModel& grid, int col, int firstRow, int lastRow, double defaultValue,
                              bool* ok = nullptr);
// Sum of rows 1 .. data row count, empty cells 0.
double SumGridColumn(const SpreadGridModel& grid, int col, bool* ok = nullptr);
// Rows 1 .. MaxRows of the column that hold text.
int CountFilledCells(const SpreadGridModel& grid, int col);
bool IsColumnEmpty(const SpreadGridModel& grid, int col);
// Row-0 texts of columns first .. MaxCols, indexed 0 .. MaxCols - first.
Array1<QString> GetColumnHeaders(const SpreadGridModel& grid, int firstCol);

// ---- writers
// Element lo + k goes to row firstRow + k, up to the array's end or MaxRows;
// elements equal to skipValue are not written (their cells keep their text).
void WriteColumnToGrid(const Array1<double>& values, SpreadGridModel& grid, int col, int firstRow, double skipValue);
// Raises MaxRows to hold the matrix from firstRow; matrix column matrixCols[k]
// (counted from 1 at the matrix's lower column bound) goes to grid column gridCols[k].
void WriteMatrixToGrid(const Array2<double>& matrix, SpreadGridModel& grid, const std::vector<int>& matrixCols,
                       const std::vector<int>& gridCols, int firstRow, double skipValue);
// start + i * step (mode 1) or start * step^i (mode 2) as 32-bit integers from
// firstRow, at most down to MaxRows.
void WriteSequenceToColumn(SpreadGridModel& grid, int col, double start, double step, int count, int mode,
                           int firstRow);

// ---- copies of cell texts
// The target takes the source's data size; headersOnly copies row 0 and column 0 only.
void CopyGrid(const SpreadGridModel& source, SpreadGridModel& target, bool headersOnly);
void CopyGridColumn(const SpreadGridModel& source, SpreadGridModel& target, int sourceCol, int targetCol);
void CopyGridColumnsTo(const SpreadGridModel& source, SpreadGridModel& target, const std::vector<int>& sourceCols,
                       const std::vector<int>& targetCols, int sourceFirstRow, int targetFirstRow);
void CopyColumnWithinGrid(SpreadGridModel& grid, int fromCol, int toCol);

// ---- column transformations: each clears its target columns (rows 1 ..
// MaxRows) and writes the results from row 1, leaving results of 0 empty.
// False, with the target unchanged, when a source cell is not a number or
// the arguments do not fit the grid.
// Column c times factors(lo + c - 1), c = 1 .. MaxCols.
bool ScaleGridColumns(const SpreadGridModel& source, SpreadGridModel& target, const Array1<double>& factors);
// Every column times the vector element by element; the vector has MaxRows elements.
bool MultiplyGridColumnsByVector(const SpreadGridModel& source, SpreadGridModel& target, const Array1<double>& vector);
// Source column sourceCols[k] plus the constant into target column targetCols[k].
bool AddToGridColumns(const SpreadGridModel& source, SpreadGridModel& target, double constant,
                      const std::vector<int>& sourceCols, const std::vector<int>& targetCols);
// Running averages of window n over every column; the target gets MaxRows -
// n + 1 rows and the smoothed midlengths in column 0.
bool SmoothGridColumns(const SpreadGridModel& source, SpreadGridModel& target, int n);

// first + (h + i) * w, i = 0 .. rows - n, with h = (n - 1) / 2 truncated.
Array1<double> ComputeSmoothedMidpoints(double first, double w, int rows, int n);
// Element i: the mean of a(i) .. a(i + n - 1); bounds lo .. hi - n + 1.
Array1<double> ComputeRunningAverage(const Array1<double>& a, int n);
