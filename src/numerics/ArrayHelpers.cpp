/*
 * Selects, rescales, converts, picks and reduces arrays and matrices that carry their own lower
 * bounds. Callers mostly name elements and matrix lines by position counted from 1, and small
 * helpers turn a position into an index, so the lower bound can differ between arguments.
 * Selections come out as position lists, which the pick, sum and scatter functions take as input.
 * In the matrix functions mode 1 works by rows and mode 2 by columns; another mode gives an empty
 * or zero result or changes nothing. No state is shared between calls: results are returned, or
 * written into an argument passed by reference.
 */
#include "numerics/ArrayHelpers.h"

#include "numerics/ScalarHelpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Element at position p (1-based) of an array.
template <class T>
const T& AtPosition(const Array1<T>& values, int position)
{
    // With lo() at 5, position 1 is index 5 and position 3 is index 7.
    return values.at(values.lo() + position - 1);
}

// Writable counterpart, for functions where the positions name the destination, such as
// ScatterByIndex and ExpandFreeParameters.
template <class T>
T& AtPosition(Array1<T>& values, int position)
{
    return values.at(values.lo() + position - 1);
}

// Unknown stands for operator text that was not recognised; it leads to an empty selection instead
// of an error.
enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Unknown };

// The text must match exactly: "==" or "< " with a trailing blank gives Unknown.
CompareOp ParseCompareOp(const std::string& op)
{
    if (op == "=") return CompareOp::Equal;
    if (op == "<>") return CompareOp::NotEqual;
    if (op == "<") return CompareOp::Less;
    if (op == ">") return CompareOp::Greater;
    if (op == "<=") return CompareOp::LessEqual;
    if (op == ">=") return CompareOp::GreaterEqual;
    return CompareOp::Unknown;
}

// Equality is exact, with no tolerance for rounding. A NaN on either side fails each test except
// NotEqual.
bool TestCompare(double element, CompareOp op, double value)
{
    switch (op) {
    case CompareOp::Equal: return element == value;
    case CompareOp::NotEqual: return element != value;
    case CompareOp::Less: return element < value;
    case CompareOp::Greater: return element > value;
    case CompareOp::LessEqual: return element <= value;
    case CompareOp::GreaterEqual: return element >= value;
    case CompareOp::Unknown: break;
    }
    return false;
}

// Walks the elements and reports, per element, whether it is selected.
template <class Values, class ToNumber, class Visit>
void ForEachSelection(const Values& values, double value, const std::string& opText, bool invert,
                      ToNumber toNumber, Visit visit)
{
    const CompareOp op = ParseCompareOp(opText);
    for (int i = values.lo(); i <= values.hi(); ++i) {
        bool selected = false;
        // The unknown operator is kept out of the inversion. TestCompare returns false for it, and
        // comparing that with invert = true would select the whole array.
        if (op != CompareOp::Unknown)
            selected = TestCompare(toNumber(values(i)), op, value) != invert;
        visit(i, selected);
    }
}

// Collects 1-based positions, not indices, so the result can go straight to the pick and scatter
// functions. For values {5, 2, 7} with "> 4" it returns {1, 3}, or {2} when inverted.
template <class Values, class ToNumber>
LongArray FindIndicesImpl(const Values& values, double value, const std::string& op, bool invert, ToNumber toNumber)
{
    std::vector<std::int32_t> found;
    found.reserve(static_cast<std::size_t>(values.size()));
    ForEachSelection(values, value, op, invert, toNumber, [&](int i, bool selected) {
        if (selected)
            found.push_back(i - values.lo() + 1);
    });
    // The list takes over the lower bound of the values. With nothing found the upper bound is lo
    // - 1, which makes an empty array.
    LongArray result(values.lo(), values.lo() + static_cast<int>(found.size()) - 1);
    std::copy(found.begin(), found.end(), result.begin());
    return result;
}

// Unlike FindIndicesImpl, this keeps the bounds of the input and marks each element with 1 or 0:
// {5, 2, 7} with "> 4" gives {1, 0, 1}.
template <class Values, class ToNumber>
LongArray BuildCompareMaskImpl(const Values& values, double value, const std::string& op, bool invert,
                               ToNumber toNumber)
{
    LongArray result(values.lo(), values.hi(), 0);
    // With an unknown operator every element stays 0, inverted or not.
    ForEachSelection(values, value, op, invert, toNumber, [&](int i, bool selected) { result(i) = selected ? 1 : 0; });
    return result;
}

double VariantNumber(const Variant& v) { return v.toDouble(); }
double PlainNumber(double v) { return v; }

// Copies in the order of the positions, and a position may repeat: {10, 20, 30} picked at {3, 1,
// 1} gives {30, 10, 10}. The result starts at the lower bound of the source, whatever the bounds
// of the positions.
template <class T>
Array1<T> PickImpl(const Array1<T>& source, const LongArray& positions)
{
    Array1<T> result(source.lo(), source.lo() + positions.size() - 1);
    int k = source.lo();
    for (std::int32_t p : positions)
        result(k++) = AtPosition(source, p);
    return result;
}

// Index of line n (a position) in a dimension starting at lo with count lines.
int LineIndex(int lo, int count, int line)
{
    if (line < 1 || line > count)
        throw std::out_of_range("matrix line out of range");
    return lo + line - 1;
}

} // namespace

// Turns a 1-based span into indices for the summing functions. A first or last of zero or less
// means the beginning or the end. For bounds 0 to 9, (3, 5) gives indices 2 to 4 and (0, 0) gives
// 0 to 9.
IndexRange ResolvePositionRange(int lo, int hi, int first, int last)
{
    const int count = hi - lo + 1;
    int from = first <= 0 ? 1 : first;
    int to = last <= 0 ? count : last;
    // A reversed span shrinks to its first element: (5, 2) is treated as (5, 5).
    if (to < from)
        to = from;
    // Clip to the array: positions beyond its end hold no element.
    from = std::max(from, 1);
    // A span that starts past the end comes out with from greater than to. With bounds 0 to 9,
    // (12, 15) gives 11 to 9, so loops over it run zero times and callers can test for emptiness.
    to = std::min(to, count);
    return {lo + from - 1, lo + to - 1};
}

// ---- 1. Counting ------------------------------------------------------------

int CountVariantItems(const Variant& value)
{
    // A scalar counts as one item. ConvertJaggedToMatrix relies on this to treat a plain value as
    // a line of length 1.
    return value.isArray() ? value.array().size() : 1;
}

int GetVariantLength(const VariantArray& values) { return values.size(); }

int CountNotEqualLong(const LongArray& values, std::int32_t value)
{
    return static_cast<int>(std::count_if(values.begin(), values.end(), [&](std::int32_t v) { return v != value; }));
}

int CountNotEqualVariant(const VariantArray& values, const Variant& value)
{
    int count = 0;
    for (const Variant& v : values) {
        // A comparison with a null is unknown and counts as no difference.
        if (v.isNull() || value.isNull())
            continue;
        bool differs;
        if (v.isText() && value.isText())
            differs = v.toText() != value.toText();
        else
            differs = v.toDouble() != value.toDouble();
        if (differs)
            ++count;
    }
    return count;
}

// ---- 2. Selection -----------------------------------------------------------

LongArray FindIndices(const VariantArray& values, const Variant& value, const std::string& op, bool invert)
{
    // The comparison value is converted to a number once, and elements are converted as they are
    // visited, so the ordering is numeric even where variants hold text.
    return FindIndicesImpl(values, value.toDouble(), op, invert, VariantNumber);
}

LongArray FindIndices(const DoubleArray& values, double value, const std::string& op, bool invert)
{
    return FindIndicesImpl(values, value, op, invert, PlainNumber);
}

LongArray BuildCompareMask(const VariantArray& values, const Variant& value, const std::string& op, bool invert)
{
    return BuildCompareMaskImpl(values, value.toDouble(), op, invert, VariantNumber);
}

LongArray BuildCompareMask(const DoubleArray& values, double value, const std::string& op, bool invert)
{
    return BuildCompareMaskImpl(values, value, op, invert, PlainNumber);
}

// ---- 3. Element-wise arithmetic ---------------------------------------------

DoubleArray AddScalarDouble(const DoubleArray& values, double constant)
{
    DoubleArray result = values;
    for (double& v : result)
        v += constant;
    return result;
}

// Elements equal to the missing marker stay as they are, so the marker survives scaling. The match
// is exact, and without a marker the whole array is scaled. The product is formed in double and
// rounded to float once.
SingleArray ScaleSingleArray(const SingleArray& values, double factor, std::optional<float> missing)
{
    SingleArray result = values;
    for (float& v : result)
        if (!missing || v != *missing)
            v = static_cast<float>(static_cast<double>(v) * factor);
    return result;
}

DoubleArray ScaleDoubleArray(const DoubleArray& values, double factor, std::optional<double> missing)
{
    DoubleArray result = values;
    for (double& v : result)
        if (!missing || v != *missing)
            v *= factor;
    return result;
}

// Pairs elements by position, so the two lower bounds may differ; the result has those of a.
// Arrays of different sizes give an empty array rather than an error, which callers need to check
// for.
DoubleArray MultiplyArrays(const DoubleArray& a, const DoubleArray& b)
{
    if (a.size() != b.size())
        return DoubleArray(a.lo(), a.lo() - 1);
    DoubleArray result = a;
    for (int k = 0; k < a.size(); ++k)
        result(a.lo() + k) = a(a.lo() + k) * b(b.lo() + k);
    return result;
}

// A zero element yields 0 instead of infinity: {4, 0, 0.5} becomes {0.25, 0, 2}.
DoubleArray ComputeReciprocals(const DoubleArray& values)
{
    DoubleArray result = values;
    for (double& v : result)
        v = v == 0.0 ? 0.0 : 1.0 / v;
    return result;
}

// Raises each element to at least the bound, which may be one value or an array. With bound 3, {1,
// 5} becomes {3, 5}.
DoubleArray ApplyLowerBound(const VariantArray& values, const Variant& bound)
{
    DoubleArray result(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i) {
        const double element = values(i).toDouble();
        // An array of bounds is matched by index, not by position, so it has to cover the index
        // range of the values.
        const double b = bound.isArray() ? bound.array().at(i).toDouble() : bound.toDouble();
        result(i) = b > element ? b : element;
    }
    return result;
}

DoubleArray ApplyLowerBound(const DoubleArray& values, double bound)
{
    DoubleArray result = values;
    for (double& v : result)
        if (bound > v)
            v = bound;
    return result;
}

// The bounds are looked up at the same index as the values, so both arrays need matching lower
// bounds, unlike the pairing by position in MultiplyArrays.
DoubleArray ApplyLowerBound(const DoubleArray& values, const DoubleArray& bounds)
{
    DoubleArray result = values;
    for (int i = values.lo(); i <= values.hi(); ++i)
        if (bounds.at(i) > result(i))
            result(i) = bounds(i);
    return result;
}

// ---- 4. Filling and series --------------------------------------------------

void FillDouble(DoubleArray& values, double value) { std::fill(values.begin(), values.end(), value); }

void FillLong(LongArray& values, std::int32_t value) { std::fill(values.begin(), values.end(), value); }

// Mode 1 adds the step and mode 2 multiplies by it: start 2, step 3, n 4 gives 2, 5, 8, 11 or 2,
// 6, 18, 54. Another mode leaves n zeros.
SingleArray MakeSeriesSingle(float start, float step, int n, int lo, int mode)
{
    // A negative n is taken as 0, which gives an empty array starting at lo.
    SingleArray result(lo, lo + std::max(n, 0) - 1, 0.0f);
    for (int i = 0; i < result.size(); ++i) {
        if (mode == 1)
            result(lo + i) = static_cast<float>(static_cast<double>(start) + i * static_cast<double>(step));
        else if (mode == 2)
            result(lo + i) = static_cast<float>(static_cast<double>(start) * std::pow(static_cast<double>(step), i));
    }
    return result;
}

// Each term is computed from the start rather than from the term before it, so rounding errors do
// not build up along the series.
DoubleArray MakeSeriesDouble(double start, double step, int n, int lo, int mode)
{
    DoubleArray result(lo, lo + std::max(n, 0) - 1, 0.0);
    for (int i = 0; i < result.size(); ++i) {
        if (mode == 1)
            result(lo + i) = start + i * step;
        else if (mode == 2)
            result(lo + i) = start * std::pow(step, i);
    }
    return result;
}

LongArray MakeSeriesLong(std::int32_t start, std::int32_t step, int n, int lo, int mode)
{
    LongArray result(lo, lo + std::max(n, 0) - 1, 0);
    for (int i = 0; i < result.size(); ++i) {
        // The sum is formed in 64 bits because i * step can exceed 32 bits; the conversion back to
        // 32 bits is left to RoundToLong.
        if (mode == 1)
            result(lo + i) = RoundToLong(static_cast<double>(static_cast<std::int64_t>(start) +
                                                             static_cast<std::int64_t>(i) * step));
        else if (mode == 2)
            result(lo + i) = RoundToLong(static_cast<double>(start) * std::pow(static_cast<double>(step), i));
    }
    return result;
}

// ---- 5. Conversions ---------------------------------------------------------

LongArray ConvertVariantToLongArray(const VariantArray& values)
{
    // The conversions in this group keep the bounds of the input, so an index means the same
    // element before and after.
    LongArray result(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i)
        result(i) = RoundToLong(values(i).toDouble());
    return result;
}

SingleArray ConvertVariantToSingleArray(const VariantArray& values)
{
    SingleArray result(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i)
        result(i) = static_cast<float>(values(i).toDouble());
    return result;
}

DoubleArray ConvertVariantToDoubleArray(const VariantArray& values)
{
    DoubleArray result(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i)
        result(i) = values(i).toDouble();
    return result;
}

StringArray ConvertVariantToStringArray(const VariantArray& values)
{
    StringArray result(values.lo(), values.hi());
    for (int i = values.lo(); i <= values.hi(); ++i)
        result(i) = values(i).toText();
    return result;
}

// Each inner array becomes a row in mode 1 or a column in mode 2, and the matrix is 0-based
// whatever the bounds of the input. {{1, 2, 3}, 4} with fill 0 in mode 1 gives the rows 1 2 3 and
// 4 0 0.
DoubleMatrix ConvertJaggedToMatrix(const VariantArray& arrays, int mode, double fill)
{
    if (mode != 1 && mode != 2)
        return DoubleMatrix(0, -1, 0, -1);
    const int count = arrays.size();
    int longest = 0;
    // The longest inner array sets the other dimension; the matrix is created filled, so shorter
    // lines keep the fill value in their tail.
    for (const Variant& inner : arrays)
        longest = std::max(longest, CountVariantItems(inner));
    DoubleMatrix result;
    if (mode == 1)
        result.resize(0, count - 1, 0, longest - 1, fill);
    else
        result.resize(0, longest - 1, 0, count - 1, fill);
    for (int a = 0; a < count; ++a) {
        const Variant& inner = arrays(arrays.lo() + a);
        const int length = CountVariantItems(inner);
        for (int k = 0; k < length; ++k) {
            const double value = inner.isArray() ? inner.array()(inner.array().lo() + k).toDouble() : inner.toDouble();
            if (mode == 1)
                result(a, k) = value;
            else
                result(k, a) = value;
        }
    }
    return result;
}

// ---- 6. Picking and scattering ----------------------------------------------

DoubleArray PickDoubles(const DoubleArray& source, const LongArray& positions) { return PickImpl(source, positions); }

LongArray PickLongs(const LongArray& source, const LongArray& positions) { return PickImpl(source, positions); }

StringArray PickStrings(const StringArray& source, const LongArray& positions) { return PickImpl(source, positions); }

// Copies whole rows or columns in the order of the positions, repeats included, and numbers them
// consecutively from the lower bound of the source. The other dimension keeps its bounds.
DoubleMatrix PickMatrixLines(const DoubleMatrix& source, const LongArray& positions, int mode)
{
    const int count = positions.size();
    if (mode == 1) {
        DoubleMatrix result(source.rowLo(), source.rowLo() + count - 1, source.colLo(), source.colHi());
        int r = source.rowLo();
        for (std::int32_t p : positions) {
            // A position outside the source throws here, before anything of that line is read.
            const int from = LineIndex(source.rowLo(), source.rows(), p);
            for (int c = source.colLo(); c <= source.colHi(); ++c)
                result(r, c) = source(from, c);
            ++r;
        }
        return result;
    }
    if (mode == 2) {
        DoubleMatrix result(source.rowLo(), source.rowHi(), source.colLo(), source.colLo() + count - 1);
        int c = source.colLo();
        for (std::int32_t p : positions) {
            const int from = LineIndex(source.colLo(), source.cols(), p);
            for (int r = source.rowLo(); r <= source.rowHi(); ++r)
                result(r, c) = source(r, from);
            ++c;
        }
        return result;
    }
    return DoubleMatrix(source.rowLo(), source.rowLo() - 1, source.colLo(), source.colLo() - 1);
}

// Adds an element once for each time its position is listed, so duplicates count repeatedly; an
// empty list gives 0.
double SumAtIndices(const DoubleArray& values, const LongArray& positions)
{
    double sum = 0.0;
    for (std::int32_t p : positions)
        sum += AtPosition(values, p);
    return sum;
}

// Writes source values to the listed positions and starts the source again when it runs out: {1,
// 2} sent to positions {4, 5, 6} writes 1, 2, 1. For a repeated position the last write stays.
void ScatterByIndex(DoubleArray& target, const DoubleArray& source, const LongArray& positions)
{
    // This test comes first, so an empty source is accepted when there is nothing to place.
    // Otherwise it has to be refused, as the modulo below would divide by zero.
    if (positions.empty())
        return;
    if (source.empty())
        throw std::out_of_range("ScatterByIndex: empty source");
    int k = 0;
    for (std::int32_t p : positions) {
        AtPosition(target, p) = source(source.lo() + k % source.size());
        ++k;
    }
}

// The matrix form of ScatterByIndex: position k receives source line k, and the source repeats in
// both directions. A 1 by 1 source therefore fills the listed lines with a single value.
void ScatterMatrix(DoubleMatrix& target, const DoubleMatrix& source, const LongArray& positions, int mode)
{
    if ((mode != 1 && mode != 2) || positions.empty())
        return;
    if (source.empty())
        throw std::out_of_range("ScatterMatrix: empty source");
    int k = 0;
    for (std::int32_t p : positions) {
        if (mode == 1) {
            // Positions are checked one at a time, so when a later one throws, the lines before it
            // have already been overwritten.
            const int row = LineIndex(target.rowLo(), target.rows(), p);
            const int sourceRow = source.rowLo() + k % source.rows();
            for (int c = 0; c < target.cols(); ++c)
                target(row, target.colLo() + c) = source(sourceRow, source.colLo() + c % source.cols());
        } else {
            const int col = LineIndex(target.colLo(), target.cols(), p);
            const int sourceCol = source.colLo() + k % source.cols();
            for (int r = 0; r < target.rows(); ++r)
                target(target.rowLo() + r, col) = source(source.rowLo() + r % source.rows(), sourceCol);
        }
        ++k;
    }
}

// Packs the values whose flag is positive into a short array: values {10, 20, 30} with flags {1,
// 0, 1} give {10, 30}. ExpandFreeParameters puts such an array back in place.
DoubleArray ListFreeParameters(const DoubleArray& values, const LongArray& flags)
{
    const int nonZero = CountNotEqualLong(flags, 0);
    // With no zero flag the values are returned whole with their own bounds, while the packed
    // result below starts at the lower bound of the flags. Empty flags also take this path.
    if (nonZero == flags.size())
        return values;
    DoubleArray result(flags.lo(), flags.lo() + nonZero - 1, 0.0);
    int slot = flags.lo();
    for (int i = flags.lo(); i <= flags.hi(); ++i)
        if (flags(i) > 0)
            result(slot++) = AtPosition(values, i - flags.lo() + 1);
    return result;
}

// Overwrites the values at nonzero flags and leaves the others. Values {10, 20, 30}, flags {1, 0,
// 1} and free values {7, 8} give {7, 20, 8}. Too few free values are reused from the beginning.
void ExpandFreeParameters(DoubleArray& values, const DoubleArray& freeValues, const LongArray& flags)
{
    int k = 0;
    for (int i = flags.lo(); i <= flags.hi(); ++i) {
        if (flags(i) == 0)
            continue;
        // Tested inside the loop, so an empty array of free values is an error just when some flag
        // asks for one.
        if (freeValues.empty())
            throw std::out_of_range("ExpandFreeParameters: no free values");
        AtPosition(values, i - flags.lo() + 1) = freeValues(freeValues.lo() + k % freeValues.size());
        ++k;
    }
}

// ---- 7. Matrix lines and reductions -----------------------------------------

DoubleArray ExtractVector(const DoubleMatrix& matrix, int line, int mode, std::optional<int> start)
{
    // Copies one row or column, named by position. The start argument sets the lower bound of the
    // result and does not skip elements; without it the result keeps the bounds of the matrix
    // dimension it runs along.
    if (mode == 1) {
        const int row = LineIndex(matrix.rowLo(), matrix.rows(), line);
        const int lo = start.value_or(matrix.colLo());
        DoubleArray result(lo, lo + matrix.cols() - 1);
        for (int c = 0; c < matrix.cols(); ++c)
            result(lo + c) = matrix(row, matrix.colLo() + c);
        return result;
    }
    if (mode == 2) {
        const int col = LineIndex(matrix.colLo(), matrix.cols(), line);
        const int lo = start.value_or(matrix.rowLo());
        DoubleArray result(lo, lo + matrix.rows() - 1);
        for (int r = 0; r < matrix.rows(); ++r)
            result(lo + r) = matrix(matrix.rowLo() + r, col);
        return result;
    }
    return DoubleArray(start.value_or(0), start.value_or(0) - 1);
}

void SetMatrixLine(const DoubleArray& vector, DoubleMatrix& matrix, int line, int mode)
{
    if (mode == 1) {
        const int row = LineIndex(matrix.rowLo(), matrix.rows(), line);
        // The length is checked before the first write, so a vector that is too long leaves the
        // matrix unchanged. A shorter one replaces the beginning of the line and the rest keeps
        // its values.
        if (vector.size() > matrix.cols())
            throw std::out_of_range("SetMatrixLine: vector longer than the row");
        for (int k = 0; k < vector.size(); ++k)
            matrix(row, matrix.colLo() + k) = vector(vector.lo() + k);
    } else if (mode == 2) {
        const int col = LineIndex(matrix.colLo(), matrix.cols(), line);
        if (vector.size() > matrix.rows())
            throw std::out_of_range("SetMatrixLine: vector longer than the column");
        for (int k = 0; k < vector.size(); ++k)
            matrix(matrix.rowLo() + k, col) = vector(vector.lo() + k);
    }
}

float FindMaxInMatrixLine(const SingleMatrix& matrix, int line, int mode, bool absolute)
{
    // The mode is rejected before LineIndex is called, so with an invalid mode the line number
    // does not matter.
    if (mode != 1 && mode != 2)
        return 0.0f;
    const int count = mode == 1 ? matrix.cols() : matrix.rows();
    const int fixed = mode == 1 ? LineIndex(matrix.rowLo(), matrix.rows(), line)
                                : LineIndex(matrix.colLo(), matrix.cols(), line);
    float best = 0.0f;
    for (int k = 0; k < count; ++k) {
        float v = mode == 1 ? matrix(fixed, matrix.colLo() + k) : matrix(matrix.rowLo() + k, fixed);
        if (absolute)
            v = std::fabs(v);
        // The first element seeds the maximum, so a line of negative numbers gives its true
        // maximum: {-5, -2} gives -2, or 5 with absolute set. An empty line gives 0.
        if (k == 0 || v > best)
            best = v;
    }
    return best;
}

// Mode 1 gives one sum per row over columns first to last, mode 2 one sum per column over rows
// first to last. The span follows ResolvePositionRange; an empty span leaves the sums at 0.
DoubleArray SumMatrixLines(const DoubleMatrix& matrix, int mode, int first, int last)
{
    if (mode == 1) {
        DoubleArray result(matrix.rowLo(), matrix.rowHi(), 0.0);
        const IndexRange range = ResolvePositionRange(matrix.colLo(), matrix.colHi(), first, last);
        for (int r = matrix.rowLo(); r <= matrix.rowHi(); ++r)
            for (int c = range.from; c <= range.to; ++c)
                result(r) += matrix(r, c);
        return result;
    }
    if (mode == 2) {
        DoubleArray result(matrix.colLo(), matrix.colHi(), 0.0);
        const IndexRange range = ResolvePositionRange(matrix.rowLo(), matrix.rowHi(), first, last);
        for (int c = matrix.colLo(); c <= matrix.colHi(); ++c)
            for (int r = range.from; r <= range.to; ++r)
                result(c) += matrix(r, c);
        return result;
    }
    return DoubleArray(matrix.rowLo(), matrix.rowLo() - 1);
}

// Gives the same totals as SumMatrixLines in mode 2 over the full range, but walks the matrix row
// by row.
DoubleArray ComputeColumnSums(const DoubleMatrix& matrix)
{
    DoubleArray result(matrix.colLo(), matrix.colHi(), 0.0);
    for (int r = matrix.rowLo(); r <= matrix.rowHi(); ++r)
        for (int c = matrix.colLo(); c <= matrix.colHi(); ++c)
            result(c) += matrix(r, c);
    return result;
}

// Here a and b are indices within the bounds of the matrix, not positions from 1 as in
// SetMatrixLine. For a matrix starting at 0 the first two rows are 0 and 1.
void SwapMatrixLines(DoubleMatrix& matrix, int mode, int a, int b)
{
    if (mode == 1) {
        for (int c = matrix.colLo(); c <= matrix.colHi(); ++c)
            std::swap(matrix.at(a, c), matrix.at(b, c));
    } else if (mode == 2) {
        for (int r = matrix.rowLo(); r <= matrix.rowHi(); ++r)
            std::swap(matrix.at(r, a), matrix.at(r, b));
    }
}

double SumDouble(const DoubleArray& values, int first, int last)
{
    const IndexRange range = ResolvePositionRange(values.lo(), values.hi(), first, last);
    double sum = 0.0;
    for (int i = range.from; i <= range.to; ++i)
        sum += values(i);
    return sum;
}

// The sum is accumulated in single precision and only the division is done in double, so switching
// to a double sum could change the last digits.
float ComputeMeanSingle(const SingleArray& values, int first, int last)
{
    const IndexRange range = ResolvePositionRange(values.lo(), values.hi(), first, last);
    // An empty span returns -9999 instead of dividing by zero, so callers have to test for that
    // value.
    if (range.from > range.to)
        return -9999.0f;
    float sum = 0.0f;
    for (int i = range.from; i <= range.to; ++i)
        sum += values(i);
    return static_cast<float>(static_cast<double>(sum) / (range.to - range.from + 1));
}

// Starts from the integer 0 and folds with AddVariants, which decides the type of the running sum;
// an empty span returns that 0.
Variant SumVariant(const VariantArray& values, int first, int last)
{
    const IndexRange range = ResolvePositionRange(values.lo(), values.hi(), first, last);
    Variant sum(0);
    for (int i = range.from; i <= range.to; ++i)
        sum = AddVariants(sum, values(i));
    return sum;
}

// An empty array gives 0, which cannot be told apart from a real minimum of 0. Otherwise the first
// element seeds the search.
double FindMinOfVariantArray(const VariantArray& values)
{
    if (values.empty())
        return 0.0;
    double best = values(values.lo()).toDouble();
    for (int i = values.lo() + 1; i <= values.hi(); ++i) {
        const double v = values(i).toDouble();
        if (v < best)
            best = v;
    }
    return best;
}

double FindMaxOfVariantArray(const VariantArray& values)
{
    if (values.empty())
        return 0.0;
    double best = values(values.lo()).toDouble();
    for (int i = values.lo() + 1; i <= values.hi(); ++i) {
        const double v = values(i).toDouble();
        if (v > best)
            best = v;
    }
    return best;
}

// Starting from 0 works because magnitudes are not negative. Rounding comes last, on the largest
// magnitude: {-3.2, 2} rounds 3.2.
std::int32_t FindMaxAbsLong(const VariantArray& values)
{
    double best = 0.0;
    for (const Variant& v : values)
        best = std::max(best, std::fabs(v.toDouble()));
    return RoundToLong(best);
}
