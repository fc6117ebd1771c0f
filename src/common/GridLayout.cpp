/*
 * Sizes, labels and reshapes spreadsheet grids in place, keeping no state of its own between
 * calls. ApplyGridDimensions has to run before the header and width setters, because these read
 * the header-column and column counts back from the grid and match them against the layout's
 * lists. Sorting sample columns by date turns the row-0 texts into a permutation and hands it to
 * the column reordering, which carries it out as pairwise swaps.
 */
#include "common/GridLayout.h"

#include "common/GridHelpers.h"
#include "common/SpreadGrid.h"
#include "datafiles/FileHelpers.h"

#include <algorithm>
#include <numeric>

namespace {
// Row-header columns are numbered upwards from here, the first -1000 and the second -999, which
// keeps them apart from column 0 and the data columns from 1.
constexpr int kHeaderBase = -1000;

// Walks the layout list: header columns first (when asked and the layout has
// any), then the data columns. false when the list is too short.
template <class T, class F>
bool applyList(const SpreadGrid& grid, const ResultGridSpec& layout, const std::vector<T>& list, bool withHeaderCols,
               F&& apply)
{
    const int m = static_cast<int>(list.size());
    const int h = grid.RowHeaderCols();
    const int data = std::min(grid.MaxCols(), m);
    const bool headers = withHeaderCols && layout.NumHeaderCols >= 1;
    const int headerCount = headers ? std::min(h, m) : 0;
    const int offset = headers ? h : 0;
    // Tested before the first apply, so a refused list leaves the grid as it was. With 2 header
    // columns and 5 data columns, 7 entries are needed: entries 0 and 1 go to columns -1000 and
    // -999, entries 2 to 6 to columns 1 to 5.
    if (offset + data > m)
        return false;
    for (int i = 0; i < headerCount; ++i)
        apply(kHeaderBase + i, list[static_cast<std::size_t>(i)]);
    for (int j = 0; j < data; ++j)
        apply(j + 1, list[static_cast<std::size_t>(offset + j)]);
    return true;
}
} // namespace

void ApplyGridDimensions(SpreadGrid& grid, const ResultGridSpec& layout)
{
    grid.SetColHeaderRows(layout.NumHeaderRows);
    grid.SetRowHeaderCols(layout.NumHeaderCols);
    grid.SetMaxCols(layout.NumDataCols);
    grid.SetMaxRows(layout.NumDataRows);
}

bool SetGridColumnHeaders(SpreadGrid& grid, const ResultGridSpec& layout, bool withHeaderCols)
{
    return applyList(grid, layout, layout.Headers, withHeaderCols,
                     [&grid](int col, const QString& text) { grid.SetText(col, 0, text); });
}

bool SetGridColumnWidths(SpreadGrid& grid, const ResultGridSpec& layout, bool withHeaderCols)
{
    return applyList(grid, layout, layout.ColWidths, withHeaderCols, [&grid](int col, double width) {
        // Several header columns are shown as one; its width is the first's.
        if (col == kHeaderBase)
            grid.SetColWidth(0, width);
        else if (col > 0)
            grid.SetColWidth(col, width);
    });
}

void FormatGridColumnBlocks(SpreadGridModel& grid, const std::vector<std::int32_t>& cols,
                            const std::vector<std::int32_t>& decimals)
{
    // The lists are read in pairs up to the shorter one, and a column number outside the grid is
    // passed over.
    const std::size_t n = std::min(cols.size(), decimals.size());
    for (std::size_t k = 0; k < n; ++k)
        if (cols[k] >= 1 && cols[k] <= grid.MaxCols())
            grid.SetDecimals(cols[k], 1, cols[k], grid.MaxRows(), decimals[k]);
}

void AlignGridColumnBlocks(SpreadGridModel& grid, const std::vector<std::int32_t>& cols)
{
    for (std::int32_t c : cols)
        if (c >= 1 && c <= grid.MaxCols())
            grid.SetAlign(c, 1, c, grid.MaxRows(), CellAlign::Right);
}

void ClearGridData(SpreadGridModel& grid)
{
    const int cols = grid.DataColCnt();
    const int rows = grid.DataRowCnt();
    // Without data the range would end before it starts, so nothing is cleared.
    if (cols > 0 && rows > 0)
        grid.ClearRange(1, 1, cols, rows, true);
}

FitResult FitGridToData(SpreadGridModel& grid, int mode)
{
    FitResult result;
    // An unknown mode leaves the grid alone and reports 0 rows and 0 columns removed.
    if (mode < 0 || mode > 2)
        return result;
    if (mode == 0 || mode == 1) {
        const int rows = grid.DataRowCnt();
        result.rowsRemoved = grid.MaxRows() - rows;
        grid.SetMaxRows(rows);
    }
    if (mode == 0 || mode == 2) {
        const int cols = grid.DataColCnt();
        result.colsRemoved = grid.MaxCols() - cols;
        grid.SetMaxCols(cols);
    }
    return result;
}

void DeleteSelectedRows(SpreadGrid& grid)
{
    const int first = grid.SelBlockRow();
    const int last = grid.SelBlockRow2();
    if (first < 1 || last < first || first > grid.MaxRows())
        return;
    // The block may reach below the grid, so its end is cut off at MaxRows: rows 8 to 12 selected
    // in a grid of 10 give n = 3.
    const int n = std::min(last, grid.MaxRows()) - first + 1;
    grid.DeleteRows(first, n);
    grid.SetMaxRows(grid.MaxRows() - n);
}

void SortGridRowsByColumn(SpreadGridModel& grid, int col)
{
    const int rows = grid.DataRowCnt();
    if (rows < 2 || col < 1 || col > grid.MaxCols())
        return;
    // The sort needs the whole column typed as Number, so the types are kept by row position and
    // go back to the same positions, not along with the moved rows.
    std::vector<CellType> types(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r)
        types[static_cast<std::size_t>(r - 1)] = grid.Format(col, r).type;
    grid.SetCellType(col, 1, col, rows, CellType::Number);
    // The range spans all data columns so that each row moves as a whole; sorting the key column
    // alone would tear the rows apart.
    grid.Sort(1, 1, grid.MaxCols(), rows, true, {col}, {SortOrder::Ascending});
    for (int r = 1; r <= rows; ++r)
        grid.SetCellType(col, r, col, r, types[static_cast<std::size_t>(r - 1)]);
}

int FindLongFrom(const Array1<std::int32_t>& list, std::int32_t value, int start)
{
    for (int p = std::max(start, 1); p <= list.size(); ++p)
        if (list(list.lo() + p - 1) == value)
            return p - start + 1;
    return 0;
}

void ReorderGridColumns(SpreadGridModel& grid, const Array1<std::int32_t>& permutation)
{
    const int n = permutation.size();
    // loc(x) is the place where original column x stands now. It must follow each swap, since the
    // permutation names columns by their original numbers.
    Array1<std::int32_t> loc(1, n);
    std::iota(loc.begin(), loc.end(), 1);
    // Columns already in order (a file saved before) leave the grid and its views untouched.
    if (std::equal(loc.begin(), loc.end(), permutation.begin()))
        return;
    grid.BeginUpdate();
    // The last column needs no step: once n - 1 columns are in place, the remaining one is too.
    // For the permutation 3, 1, 2 the first step swaps places 1 and 3 (order 3, 2, 1), the second
    // swaps 2 and 3 (order 3, 1, 2).
    for (int k = 1; k <= n - 1; ++k) {
        const int wanted = permutation(permutation.lo() + k - 1);
        if (wanted == k)
            continue;
        const int from = loc(wanted);
        if (from != k)
            grid.SwapColRange(k, k, from);
        // The original column that sat at k now sits at from, and wanted sits at k.
        const int a = FindLongFrom(loc, k, 1);
        const int b = FindLongFrom(loc, from, 1);
        if (a > 0 && b > 0)
            std::swap(loc(a), loc(b));
    }
    grid.EndUpdate();
}

Array1<std::int32_t> SortSampleColumnsByDate(SpreadGridModel& grid, bool* ok)
{
    const Array1<QString> headers = GetColumnHeaders(grid, 1);
    bool datesOk = true;
    const Array1<QDate> dates = ParseHeaderDates(headers, 3, 2, 1, &datesOk);
    if (ok)
        *ok = datesOk;
    const int n = headers.size();
    Array1<std::int32_t> order(1, n);
    std::iota(order.begin(), order.end(), 1);
    // The caller gets the identity order here, which matches the unmoved columns.
    if (!datesOk)
        return order;
    // Stable, so samples with the same date keep their order in the grid.
    std::stable_sort(order.begin(), order.end(),
                     [&dates](std::int32_t a, std::int32_t b) { return dates(dates.lo() + a - 1) < dates(dates.lo() + b - 1); });
    ReorderGridColumns(grid, order);
    return order;
}

Array1<std::int32_t> DeleteEmptyColumns(SpreadGridModel& grid, const std::function<void(int col)>& deleteCol)
{
    const int startCols = grid.MaxCols();
    // Numbers are those valid at the moment of the offer. If columns 2 and 3 are empty and both
    // get deleted, the second has moved to place 2 by then, and the result starts 2, 2.
    Array1<std::int32_t> offered(0, startCols, 0);
    int k = 0;
    // Column 0 holds the row headers and is never offered.
    int c = 1;
    // MaxCols is read anew in each round because deleteCol may lower it.
    while (c <= startCols && c <= grid.MaxCols()) {
        if (IsColumnEmpty(grid, c)) {
            const int before = grid.MaxCols();
            deleteCol(c);
            if (k <= offered.hi())
                offered(k++) = c;
            if (grid.MaxCols() < before) {
                // The next column moved into place c: test it again.
                continue;
            }
        }
        ++c;
    }
    return offered;
}
