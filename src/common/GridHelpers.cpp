/*
 * Reads numbers and text out of grid cells, writes columns and matrices back, and builds copies
 * and column arithmetic on top. The column transformations keep one order: check the sizes, read
 * the source into arrays, and only then clear and fill the target. A cell that is not a number
 * therefore ends them with false before the target has changed. Row 0 and column 0 hold labels and
 * data start at 1; the transformations do not write a result of 0, so its cell stays blank.
 */
#include "common/GridHelpers.h"

#include "common/NumericInput.h"

#include <algorithm>
#include <cmath>

namespace {
void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Reads rows 1 .. MaxRows of a column, empty cells 0; false on a non-number.
bool readWholeColumn(const SpreadGridModel& grid, int col, Array1<double>& out)
{
    bool ok = true;
    out = ReadGridColumn(grid, col, 1, -1, 0.0, &ok);
    return ok;
}

void clearColumn(SpreadGridModel& grid, int col) { grid.ClearRange(col, 1, col, grid.MaxRows(), true); }
} // namespace

// -------------------------------------------------------------- cell readers

std::int16_t GetCellInteger(const SpreadGridModel& grid, int col, int row, std::int16_t defaultValue, bool* ok)
{
    const QString text = grid.Text(col, row);
    // An empty cell is valid input and gives the default with ok true. Text that cannot be
    // converted gives the same default with ok false, so only ok tells the two apart.
    if (text.isEmpty()) {
        setOk(ok, true);
        return defaultValue;
    }
    bool good = false;
    const std::int16_t value = ConvertTextToInteger(text, &good);
    setOk(ok, good);
    return good ? value : defaultValue;
}

QString GetCellString(const SpreadGridModel& grid, int col, int row, const QString& defaultValue)
{
    const QString text = grid.Text(col, row);
    return text.isEmpty() ? defaultValue : text;
}

double GetCellDouble(const SpreadGridModel& grid, int col, int row, double defaultValue, bool* ok)
{
    const QString text = grid.Text(col, row);
    if (text.isEmpty()) {
        setOk(ok, true);
        return defaultValue;
    }
    bool good = false;
    const double value = ConvertTextToDouble(text, &good);
    setOk(ok, good);
    return good ? value : defaultValue;
}

float GetCellSingle(const SpreadGridModel& grid, int col, int row, float defaultValue, bool* ok)
{
    const QString text = grid.Text(col, row);
    if (text.isEmpty()) {
        setOk(ok, true);
        return defaultValue;
    }
    bool good = false;
    const float value = ConvertTextToSingle(text, &good);
    setOk(ok, good);
    return good ? value : defaultValue;
}

// ------------------------------------------------------------ column readers

Array1<double> ReadGridColumn(const SpreadGridModel& grid, int col, int firstRow, int lastRow, double defaultValue,
                              bool* ok)
{
    // The default end is the grid's full height, not its last data row, so trailing empty rows are
    // part of the result.
    if (lastRow == -1)
        lastRow = grid.MaxRows();
    // The array starts at 0 whatever the first row is: rows 3 to 5 land at 0 to 2.
    Array1<double> values(0, lastRow - firstRow, 0.0);
    bool allOk = true;
    for (int r = firstRow; r <= lastRow; ++r) {
        bool good = true;
        values(r - firstRow) = GetCellDouble(grid, col, r, defaultValue, &good);
        // Reading goes on after a bad cell, which holds the default, so the array is complete even
        // when ok comes back false.
        allOk = allOk && good;
    }
    setOk(ok, allOk);
    return values;
}

double SumGridColumn(const SpreadGridModel& grid, int col, bool* ok)
{
    double sum = 0;
    bool allOk = true;
    // Stops at the last data row, since empty cells below it would add only 0. A cell that is not
    // a number also adds 0 but clears ok.
    const int rows = grid.DataRowCnt();
    for (int r = 1; r <= rows; ++r) {
        bool good = true;
        sum += GetCellDouble(grid, col, r, 0.0, &good);
        allOk = allOk && good;
    }
    setOk(ok, allOk);
    return sum;
}

int CountFilledCells(const SpreadGridModel& grid, int col)
{
    int count = 0;
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (!grid.IsCellEmpty(col, r))
            ++count;
    return count;
}

bool IsColumnEmpty(const SpreadGridModel& grid, int col)
{
    for (int r = 1; r <= grid.MaxRows(); ++r)
        if (!grid.IsCellEmpty(col, r))
            return false;
    return true;
}

Array1<QString> GetColumnHeaders(const SpreadGridModel& grid, int firstCol)
{
    // Index 0 holds the header of firstCol, so an index plus firstCol gives the grid column.
    Array1<QString> texts(0, grid.MaxCols() - firstCol);
    for (int c = firstCol; c <= grid.MaxCols(); ++c)
        texts(c - firstCol) = grid.Text(c, 0);
    return texts;
}

// ------------------------------------------------------------------- writers

void WriteColumnToGrid(const Array1<double>& values, SpreadGridModel& grid, int col, int firstRow, double skipValue)
{
    for (int i = values.lo(); i <= values.hi(); ++i) {
        // The array may start at any index: its lowest element goes to firstRow.
        const int row = firstRow + (i - values.lo());
        // The grid is not enlarged here; values past its last row are dropped, whereas
        // WriteMatrixToGrid adds the rows it needs.
        if (row > grid.MaxRows())
            break;
        // A skipped value leaves the cell's old content in place, which is why the transformations
        // clear the column before they call this.
        if (values(i) != skipValue)
            grid.SetNumber(col, row, values(i));
    }
}

void WriteMatrixToGrid(const Array2<double>& matrix, SpreadGridModel& grid, const std::vector<int>& matrixCols,
                       const std::vector<int>& gridCols, int firstRow, double skipValue)
{
    // The last row to be filled: 10 matrix rows from row 3 on need 12.
    const int needed = firstRow + matrix.rows() - 1;
    if (grid.MaxRows() < needed)
        grid.SetMaxRows(needed);
    const std::size_t pairs = std::min(matrixCols.size(), gridCols.size());
    for (std::size_t k = 0; k < pairs; ++k) {
        // Entries of matrixCols count from 1 whatever the matrix's own lower bound is. One outside
        // the matrix is passed over and its grid column stays untouched.
        const int mc = matrix.colLo() + matrixCols[k] - 1;
        if (mc < matrix.colLo() || mc > matrix.colHi())
            continue;
        for (int i = 0; i < matrix.rows(); ++i) {
            const double v = matrix(matrix.rowLo() + i, mc);
            if (v != skipValue)
                grid.SetNumber(gridCols[k], firstRow + i, v);
        }
    }
}

void WriteSequenceToColumn(SpreadGridModel& grid, int col, double start, double step, int count, int mode,
                           int firstRow)
{
    // Cut to the rows that exist from firstRow on; a count of zero or less writes nothing.
    count = std::min(count, grid.MaxRows() - firstRow + 1);
    // Start and step are rounded to whole numbers before use. In the default rounding mode halves
    // go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    const auto s = static_cast<std::int32_t>(std::nearbyint(start));
    const auto d = static_cast<std::int32_t>(std::nearbyint(step));
    double value = s;
    for (int i = 0; i < count; ++i) {
        // Mode 2 multiplies, any other mode adds: start 3 and step 2 give 3, 6, 12 or 3, 5, 7.
        const double term = mode == 2 ? s * std::pow(static_cast<double>(d), i) : s + static_cast<double>(i) * d;
        value = term;
        grid.SetNumber(col, firstRow + i, static_cast<double>(static_cast<std::int32_t>(value)));
    }
}

// -------------------------------------------------------------------- copies

void CopyGrid(const SpreadGridModel& source, SpreadGridModel& target, bool headersOnly)
{
    const int cols = source.DataColCnt();
    const int rows = source.DataRowCnt();
    target.BeginUpdate();
    target.SetMaxCols(cols);
    target.SetMaxRows(rows);
    if (headersOnly) {
        // Starts at column 0, so the corner cell is copied here and the row labels below can begin
        // at row 1.
        for (int c = 0; c <= cols; ++c)
            target.SetText(c, 0, source.Text(c, 0));
        for (int r = 1; r <= rows; ++r)
            target.SetText(0, r, source.Text(0, r));
    } else {
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c)
                target.SetText(c, r, source.Text(c, r));
    }
    target.EndUpdate();
}

void CopyGridColumn(const SpreadGridModel& source, SpreadGridModel& target, int sourceCol, int targetCol)
{
    // Target rows below the source's data are left alone: 5 source rows copied into a grid of 8
    // leave rows 6 to 8 as they were.
    const int rows = std::min(target.MaxRows(), source.DataRowCnt());
    for (int r = 1; r <= rows; ++r)
        target.SetText(targetCol, r, source.Text(sourceCol, r));
}

void CopyGridColumnsTo(const SpreadGridModel& source, SpreadGridModel& target, const std::vector<int>& sourceCols,
                       const std::vector<int>& targetCols, int sourceFirstRow, int targetFirstRow)
{
    const std::size_t pairs = std::min(sourceCols.size(), targetCols.size());
    // The smaller of what remains on either side: 10 source rows from row 4 leave 7, a target of 6
    // rows from row 1 takes 6, so 6 are copied. A start past the end gives zero or less, and
    // nothing is copied.
    const int rows =
        std::min(source.DataRowCnt() - sourceFirstRow + 1, target.MaxRows() - targetFirstRow + 1);
    for (std::size_t k = 0; k < pairs; ++k)
        for (int i = 0; i < rows; ++i)
            target.SetText(targetCols[k], targetFirstRow + i, source.Text(sourceCols[k], sourceFirstRow + i));
}

void CopyColumnWithinGrid(SpreadGridModel& grid, int fromCol, int toCol)
{
    // Empty cells are copied as well, so older text in toCol is overwritten down to the last data
    // row.
    const int rows = grid.DataRowCnt();
    for (int r = 1; r <= rows; ++r)
        grid.SetText(toCol, r, grid.Text(fromCol, r));
}

// ----------------------------------------------------------- transformations

bool ScaleGridColumns(const SpreadGridModel& source, SpreadGridModel& target, const Array1<double>& factors)
{
    const int cols = source.MaxCols();
    // Surplus factors are ignored; too few refuse the whole operation.
    if (factors.size() < cols)
        return false;
    // Results are held back until every column has been read. A bad cell in the last column thus
    // leaves the target as it was, and source and target may be the same grid.
    std::vector<Array1<double>> results(static_cast<std::size_t>(cols));
    for (int c = 1; c <= cols; ++c) {
        Array1<double> column;
        if (!readWholeColumn(source, c, column))
            return false;
        // Factors go by position: column 1 takes the lowest element, whatever its index.
        const double factor = factors(factors.lo() + c - 1);
        for (double& v : column)
            if (v != 0) // 0 is the missing value and stays 0
                v *= factor;
        results[static_cast<std::size_t>(c - 1)] = std::move(column);
    }
    for (int c = 1; c <= cols; ++c) {
        clearColumn(target, c);
        WriteColumnToGrid(results[static_cast<std::size_t>(c - 1)], target, c, 1, 0.0);
    }
    return true;
}

bool MultiplyGridColumnsByVector(const SpreadGridModel& source, SpreadGridModel& target, const Array1<double>& vector)
{
    const int cols = source.MaxCols();
    // The vector needs exactly one element per grid row, empty rows included, because each row is
    // multiplied by the element at its position.
    if (vector.size() != source.MaxRows())
        return false;
    std::vector<Array1<double>> results(static_cast<std::size_t>(cols));
    for (int c = 1; c <= cols; ++c) {
        Array1<double> column;
        if (!readWholeColumn(source, c, column))
            return false;
        for (int i = 0; i < column.size(); ++i)
            column(column.lo() + i) *= vector(vector.lo() + i);
        results[static_cast<std::size_t>(c - 1)] = std::move(column);
    }
    for (int c = 1; c <= cols; ++c) {
        clearColumn(target, c);
        WriteColumnToGrid(results[static_cast<std::size_t>(c - 1)], target, c, 1, 0.0);
    }
    return true;
}

bool AddToGridColumns(const SpreadGridModel& source, SpreadGridModel& target, double constant,
                      const std::vector<int>& sourceCols, const std::vector<int>& targetCols)
{
    const std::size_t pairs = std::min(sourceCols.size(), targetCols.size());
    std::vector<Array1<double>> results(pairs);
    for (std::size_t k = 0; k < pairs; ++k) {
        Array1<double> column;
        if (!readWholeColumn(source, sourceCols[k], column))
            return false;
        // Empty cells were read as 0 and take the constant too: adding 2 turns an empty cell into
        // 2, while a cell of -2 becomes 0 and is left blank.
        for (double& v : column)
            v += constant;
        results[k] = std::move(column);
    }
    // Writing starts only after the last source column is read, so a target column may also be a
    // source column. If a target is named twice, the later pair wins.
    for (std::size_t k = 0; k < pairs; ++k) {
        clearColumn(target, targetCols[k]);
        WriteColumnToGrid(results[k], target, targetCols[k], 1, 0.0);
    }
    return true;
}

Array1<double> ComputeSmoothedMidpoints(double first, double w, int rows, int n)
{
    // One midpoint for each full window of n rows, with h rows before the window's middle: 10 rows
    // and n = 3 give 8 midpoints, the first at first + w.
    const int count = rows - n + 1;
    const int h = (n - 1) / 2;
    Array1<double> mids(0, count - 1, 0.0);
    for (int i = 0; i < count; ++i)
        mids(i) = first + (h + i) * w;
    return mids;
}

Array1<double> ComputeRunningAverage(const Array1<double>& a, int n)
{
    // Element i averages a(i) to a(i + n - 1), so the result keeps the lower bound and is n - 1
    // shorter; the end is not padded. 2, 4, 6, 8 with n = 3 give 4 and 6. n must be at least 1, as
    // it is the divisor.
    Array1<double> result(a.lo(), a.hi() - n + 1, 0.0);
    for (int i = result.lo(); i <= result.hi(); ++i) {
        double sum = 0;
        for (int j = i; j <= i + n - 1; ++j)
            sum += a(j);
        result(i) = sum / n;
    }
    return result;
}

bool SmoothGridColumns(const SpreadGridModel& source, SpreadGridModel& target, int n)
{
    const int rows = source.MaxRows();
    // Two rows are the least, because the class width is taken from the first two labels.
    if (n < 1 || rows < 2 || n > rows)
        return false;
    bool ok1 = false, ok2 = false;
    const double m1 = ConvertTextToDouble(source.Text(0, 1), &ok1);
    const double m2 = ConvertTextToDouble(source.Text(0, 2), &ok2);
    // Empty labels are refused on their own, without relying on how the conversion treats empty
    // text.
    if (!ok1 || !ok2 || source.Text(0, 1).isEmpty() || source.Text(0, 2).isEmpty())
        return false;
    const int cols = source.MaxCols();
    std::vector<Array1<double>> results(static_cast<std::size_t>(cols));
    for (int c = 1; c <= cols; ++c) {
        Array1<double> column;
        if (!readWholeColumn(source, c, column))
            return false;
        // Empty cells enter the averages as 0, so they pull down the windows that cover them.
        results[static_cast<std::size_t>(c - 1)] = ComputeRunningAverage(column, n);
    }
    // The size, both labels and the averages have been taken from the source by now, so resizing
    // the target does no harm even if it is the same grid.
    target.BeginUpdate();
    target.SetMaxCols(cols);
    target.SetMaxRows(rows - n + 1);
    target.ClearRange(1, 1, cols, target.MaxRows(), true);
    // Labels 10 and 12 with 5 rows and n = 3 give midpoints 12, 14 and 16, one for each row of the
    // shortened target.
    const Array1<double> mids = ComputeSmoothedMidpoints(m1, m2 - m1, rows, n);
    for (int i = 0; i < mids.size(); ++i)
        target.SetNumber(0, i + 1, mids(i));
    for (int c = 1; c <= cols; ++c)
        WriteColumnToGrid(results[static_cast<std::size_t>(c - 1)], target, c, 1, 0.0);
    target.EndUpdate();
    return true;
}
