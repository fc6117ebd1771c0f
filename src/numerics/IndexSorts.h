#pragma once
// The index sorts of arrays and matrix lines, with the line comparison
// behind them. The sorts never move the data: they return the order as an
// index list.
#include "numerics/ArrayHelpers.h"

#include <cstdint>

// Compares lines a and b (positions) of a matrix on the key positions, in
// order: -1 when a sorts first, 1 when b does, 0 when every key is equal
// (and for a mode other than 1 or 2).
int CompareMatrixRows(const DoubleMatrix& matrix, int a, int b, const LongArray& keys, int mode);
// Positions 1..n of the rows (mode 1) or columns (mode 2) in ascending key order.
LongArray IndexSortMatrixRows(const DoubleMatrix& matrix, const LongArray& keys, int mode);
// A new matrix holding the lines in the order of IndexSortMatrixRows.
DoubleMatrix SortMatrixRows(const DoubleMatrix& matrix, const LongArray& keys, int mode);
// Index list with the array's bounds holding its indices in ascending order of
// value (equal values keep their order); with outputFlag 1 the indices are
// turned into positions.
LongArray IndexSortDouble(const DoubleArray& values, std::int32_t outputFlag);
