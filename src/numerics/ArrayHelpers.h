#pragma once
// Free procedures on vectors and matrices: counting, selection, element-wise
// arithmetic, series, conversions, picking and scattering by position, matrix
// lines and reductions.
//
// Conventions shared by all of them:
// - A position is a 1-based offset from an array's lower bound: position p
//   names the element at lo() + p - 1.
// - A line of a matrix: mode 1 is a row (first index), mode 2 a column
//   (second index); line n is the one at position n of that dimension.
// - A range (first, last) of positions: first <= 0 means the first element,
//   last <= 0 the last one, last < first the single element at first; the
//   range is clipped to the array.
// - A returned array keeps the lower bound of the (first) input unless stated.
//   An array without elements has size() == 0.
// - A position or line outside its array throws std::out_of_range.
#include "numerics/BoundedArray.h"
#include "numerics/Variant.h"

#include <cstdint>
#include <optional>
#include <string>

using LongArray = Array1<std::int32_t>;
using SingleArray = Array1<float>;
using DoubleArray = Array1<double>;
using StringArray = Array1<std::string>;
using DoubleMatrix = Array2<double>;
using SingleMatrix = Array2<float>;

// Resolves a range of positions (see above) to the indices [from, to] of an
// array with bounds lo..hi; from > to when the range holds no element.
struct IndexRange {
    int from;
    int to;
};
IndexRange ResolvePositionRange(int lo, int hi, int first, int last);

// 1. Counting
int CountVariantItems(const Variant& value);
int GetVariantLength(const VariantArray& values);
int CountNotEqualLong(const LongArray& values, std::int32_t value);
int CountNotEqualVariant(const VariantArray& values, const Variant& value);

// 2. Selection by comparison; op is one of "=", "<>", "<", ">", "<=", ">=".
LongArray FindIndices(const VariantArray& values, const Variant& value, const std::string& op, bool invert);
LongArray FindIndices(const DoubleArray& values, double value, const std::string& op, bool invert);
LongArray BuildCompareMask(const VariantArray& values, const Variant& value, const std::string& op, bool invert);
LongArray BuildCompareMask(const DoubleArray& values, double value, const std::string& op, bool invert);

// 3. Element-wise arithmetic (new arrays)
DoubleArray AddScalarDouble(const DoubleArray& values, double constant);
SingleArray ScaleSingleArray(const SingleArray& values, double factor, std::optional<float> missing = std::nullopt);
DoubleArray ScaleDoubleArray(const DoubleArray& values, double factor, std::optional<double> missing = std::nullopt);
DoubleArray MultiplyArrays(const DoubleArray& a, const DoubleArray& b);
DoubleArray ComputeReciprocals(const DoubleArray& values);
DoubleArray ApplyLowerBound(const VariantArray& values, const Variant& bound);
DoubleArray ApplyLowerBound(const DoubleArray& values, double bound);
DoubleArray ApplyLowerBound(const DoubleArray& values, const DoubleArray& bounds);

// 4. Filling and series (mode 1 arithmetic, mode 2 geometric)
void FillDouble(DoubleArray& values, double value);
void FillLong(LongArray& values, std::int32_t value);
SingleArray MakeSeriesSingle(float start, float step, int n, int lo, int mode);
DoubleArray MakeSeriesDouble(double start, double step, int n, int lo, int mode);
LongArray MakeSeriesLong(std::int32_t start, std::int32_t step, int n, int lo, int mode);

// 5. Conversions
LongArray ConvertVariantToLongArray(const VariantArray& values);
SingleArray ConvertVariantToSingleArray(const VariantArray& values);
DoubleArray ConvertVariantToDoubleArray(const VariantArray& values);
StringArray ConvertVariantToStringArray(const VariantArray& values);
// Each element of arrays holds an inner array; the matrix has lower bounds 0.
DoubleMatrix ConvertJaggedToMatrix(const VariantArray& arrays, int mode, double fill);

// 6. Picking and scattering by positions
DoubleArray PickDoubles(const DoubleArray& source, const LongArray& positions);
LongArray PickLongs(const LongArray& source, const LongArray& positions);
StringArray PickStrings(const StringArray& source, const LongArray& positions);
DoubleMatrix PickMatrixLines(const DoubleMatrix& source, const LongArray& positions, int mode);
double SumAtIndices(const DoubleArray& values, const LongArray& positions);
void ScatterByIndex(DoubleArray& target, const DoubleArray& source, const LongArray& positions);
void ScatterMatrix(DoubleMatrix& target, const DoubleMatrix& source, const LongArray& positions, int mode);
// flags: 0 for a parameter held fixed, positive for a free one.
DoubleArray ListFreeParameters(const DoubleArray& values, const LongArray& flags);
void ExpandFreeParameters(DoubleArray& values, const DoubleArray& freeValues, const LongArray& flags);

// 7. Matrix lines and reductions
DoubleArray ExtractVector(const DoubleMatrix& matrix, int line, int mode, std::optional<int> start = std::nullopt);
void SetMatrixLine(const DoubleArray& vector, DoubleMatrix& matrix, int line, int mode);
float FindMaxInMatrixLine(const SingleMatrix& matrix, int line, int mode, bool absolute);
DoubleArray SumMatrixLines(const DoubleMatrix& matrix, int mode, int first = 0, int last = 0);
DoubleArray ComputeColumnSums(const DoubleMatrix& matrix);
// a and b are indices in the matrix's own numbering, not positions.
void SwapMatrixLines(DoubleMatrix& matrix, int mode, int a, int b);
double SumDouble(const DoubleArray& values, int first = 0, int last = 0);
// -9999 when the range holds no element.
float ComputeMeanSingle(const SingleArray& values, int first = 0, int last = 0);
Variant SumVariant(const VariantArray& values, int first = 0, int last = 0);
double FindMinOfVariantArray(const VariantArray& values);
double FindMaxOfVariantArray(const VariantArray& values);
std::int32_t FindMaxAbsLong(const VariantArray& values);
