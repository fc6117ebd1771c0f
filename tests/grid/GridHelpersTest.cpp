// Cell readers, column writers, copies and column transformations.
#include "common/GridHelpers.h"
#include "common/NumericInput.h"

#include <gtest/gtest.h>

namespace {
void size(SpreadGridModel& g, int cols, int rows)
{
    g.SetMaxCols(cols);
    g.SetMaxRows(rows);
}
} // namespace

TEST(GridHelpers, CellReadersGiveTheDefaultForEmptyCellsAndFlagNonNumbers)
{
    SpreadGridModel g;
    g.SetMaxCols(2);
    g.SetMaxRows(4);
    g.SetText(1, 2, "0");
    g.SetText(1, 3, " ");
    g.SetNumber(1, 4, 2.5);
    bool ok = false;
    EXPECT_EQ(GetCellDouble(g, 1, 1, 0.0, &ok), 0.0);
    EXPECT_TRUE(ok);
    // Cell (1, 1) was never written, so the caller's default comes back. The "0" in row 2 is a
    // value, and gives 0 in spite of the default 7.
    EXPECT_EQ(GetCellDouble(g, 1, 1, 7.0), 7.0);
    EXPECT_EQ(GetCellDouble(g, 1, 2, 7.0, &ok), 0.0);
    EXPECT_TRUE(ok);
    // A blank is not an empty cell and is no number.
    EXPECT_EQ(GetCellDouble(g, 1, 3, -1.0, &ok), -1.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetCellSingle(g, 1, 4, 0.0f), 2.5f);
    EXPECT_EQ(GetCellInteger(g, 1, 4, 0), 2); // halves to even
    EXPECT_EQ(GetCellString(g, 2, 1, "none"), "none");
    // The blank in row 3 spoils the whole sum: the result is 0 with ok false, not the partial sum
    // 2.5.
    EXPECT_EQ(SumGridColumn(g, 1, &ok), 0.0);
    EXPECT_FALSE(ok);
}

TEST(GridHelpers, ColumnReadersAndWritersStopAtTheGrid)
{
    SpreadGridModel g;
    g.SetMaxCols(3);
    g.SetMaxRows(20);
    // A last row of -1 reads to the end of the grid. The result is indexed from 0, so grid rows 1
    // to 20 take up 0 to 19.
    const Array1<double> all = ReadGridColumn(g, 1, 1, -1, 0.0);
    EXPECT_EQ(all.lo(), 0);
    EXPECT_EQ(all.size(), 20);

    Array1<double> thirty(1, 30);
    for (int i = 1; i <= 30; ++i)
        thirty(i) = i;
    // The grid is not enlarged for a long column: elements 21 to 30 are dropped.
    WriteColumnToGrid(thirty, g, 2, 1, 0.0);
    EXPECT_EQ(g.MaxRows(), 20);
    EXPECT_EQ(g.Text(2, 20), "20");
    EXPECT_EQ(CountFilledCells(g, 2), 20);
    EXPECT_TRUE(IsColumnEmpty(g, 3));

    // Elements equal to the skip value are passed over.
    g.SetText(3, 2, "keep");
    WriteColumnToGrid(Array1<double>(1, {1.0, 0.0, 3.0}), g, 3, 1, 0.0);
    EXPECT_EQ(g.Text(3, 1), "1");
    EXPECT_EQ(g.Text(3, 2), "keep");
    EXPECT_EQ(g.Text(3, 3), "3");

    // The sixth argument chooses the series, 2 to multiply by the fourth and 1 to add it, and the
    // last is the first row written. So 2, 6, 18 land in rows 18 to 20.
    WriteSequenceToColumn(g, 1, 2, 3, 50, 2, 18); // 2, 6, 18 then cut at row 20
    EXPECT_EQ(g.Text(1, 18), "2");
    EXPECT_EQ(g.Text(1, 20), "18");
    WriteSequenceToColumn(g, 3, 5, 10, 20, 1, 11); // 5, 15, 25, ...
    EXPECT_EQ(g.Text(3, 13), "25");
    // The series ends where 32-bit integers end: 2, 2000, 2e6, 2e9, (2e12).
    g.ClearRange(1, 1, 1, 20, true);
    // The next term, 2e12, is above 2147483647, so row 5 stays empty instead of taking a wrapped
    // number.
    WriteSequenceToColumn(g, 1, 2, 1000, 10, 2, 1);
    EXPECT_EQ(g.Text(1, 4), "2000000000");
    EXPECT_EQ(g.Text(1, 5), "");

    Array2<double> m(0, 1, 0, 2, 0.0);
    m(0, 1) = 5;
    m(1, 1) = 6;
    m(1, 2) = 7;
    SpreadGridModel h;
    size(h, 3, 1);
    // Matrix columns are named from 1 though the matrix is indexed from 0: 2 and 3 mean m(r, 1)
    // and m(r, 2), sent to grid columns 1 and 3. Two matrix rows starting at row 4 make the grid
    // grow from 1 row to 5, and the zero in m(0, 2) is skipped.
    WriteMatrixToGrid(m, h, {2, 3}, {1, 3}, 4, 0.0);
    EXPECT_EQ(h.MaxRows(), 5);
    EXPECT_EQ(h.Text(1, 4), "5");
    EXPECT_EQ(h.Text(1, 5), "6");
    EXPECT_EQ(h.Text(3, 5), "7");
    EXPECT_EQ(h.Text(3, 4), "");
}

TEST(GridHelpers, CopiesCarryTheirCells)
{
    SpreadGridModel source;
    size(source, 4, 6);
    source.SetText(0, 0, "ML");
    source.SetText(1, 0, "d1");
    source.SetText(2, 0, "d2");
    source.SetText(0, 1, "10.5");
    source.SetText(0, 2, "11.5");
    source.SetText(1, 1, "3");
    source.SetText(2, 2, "4");

    SpreadGridModel target;
    size(target, 5, 5);
    target.SetText(1, 1, "old");
    CopyGrid(source, target, true);
    // The target takes the filled extent of the source, 2 by 2, and not its set size of 4 by 6.
    EXPECT_EQ(target.MaxCols(), 2);
    EXPECT_EQ(target.MaxRows(), 2);
    EXPECT_EQ(target.Text(2, 0), "d2");
    EXPECT_EQ(target.Text(0, 2), "11.5");
    EXPECT_EQ(target.Text(1, 1), "old"); // headers only
    CopyGrid(source, target, false);
    EXPECT_EQ(target.Text(1, 1), "3");

    SpreadGridModel third;
    size(third, 3, 1);
    CopyGridColumn(source, third, 2, 3);
    EXPECT_EQ(third.Text(3, 1), "");
    // Columns pair up by position, so source column 1 goes to column 2. The "3" proves it, as
    // source column 2 is empty in row 1.
    CopyGridColumnsTo(source, third, {1, 2}, {2}, 1, 1);
    EXPECT_EQ(third.Text(2, 1), "3");
    CopyColumnWithinGrid(source, 2, 4);
    EXPECT_EQ(source.Text(4, 2), "4");
}

TEST(GridHelpers, TransformationsClearTheirTargetFirst)
{
    SpreadGridModel source;
    size(source, 2, 3);
    source.SetText(1, 1, "2");
    source.SetText(1, 2, "0");
    source.SetText(2, 3, "5");
    // The target holds numbers from an earlier run where the new results are 0.
    SpreadGridModel target;
    size(target, 2, 3);
    target.SetText(1, 2, "99");
    target.SetText(2, 1, "99");
    // One factor per column: 2 * 10 = 20 and 5 * 3 = 15. Results of 0 are left as empty cells, so
    // without the clearing the old 99s would pass for results.
    ASSERT_TRUE(ScaleGridColumns(source, target, Array1<double>(1, {10.0, 3.0})));
    EXPECT_EQ(target.Text(1, 1), "20");
    EXPECT_EQ(target.Text(1, 2), "");
    EXPECT_EQ(target.Text(2, 1), "");
    EXPECT_EQ(target.Text(2, 3), "15");

    target.SetText(1, 3, "99");
    // Here the factors go by row: 2 * 0.5 = 1 in row 1 and 5 * 2 = 10 in row 3. Two factors for
    // three rows are refused below.
    ASSERT_TRUE(MultiplyGridColumnsByVector(source, target, Array1<double>(1, {0.5, 1.0, 2.0})));
    EXPECT_EQ(target.Text(1, 1), "1");
    EXPECT_EQ(target.Text(1, 3), "");
    EXPECT_EQ(target.Text(2, 3), "10");
    EXPECT_FALSE(MultiplyGridColumnsByVector(source, target, Array1<double>(1, {1.0, 2.0})));

    // Source column 1 plus -2 goes to target column 2: 2 gives 0, shown as empty, 0 gives -2, and
    // the empty third cell counts as 0 and gives -2 as well.
    ASSERT_TRUE(AddToGridColumns(source, target, -2, {1}, {2}));
    EXPECT_EQ(target.Text(2, 1), "");
    EXPECT_EQ(target.Text(2, 2), "-2");
    EXPECT_EQ(target.Text(2, 3), "-2");

    // A source cell that is no number changes nothing.
    source.SetText(2, 2, "x");
    target.SetText(1, 1, "before");
    // The bad cell is in column 2, yet column 1 of the target is untouched too: a failure must
    // show before the target is cleared.
    EXPECT_FALSE(ScaleGridColumns(source, target, Array1<double>(1, {1.0, 1.0})));
    EXPECT_EQ(target.Text(1, 1), "before");
}

TEST(GridHelpers, RunningAverageSmoothing)
{
    // A window of 3 over four values gives 4 - 3 + 1 = 2 averages: (1 + 2 + 6) / 3 = 3 and (2 + 6
    // + 3) / 3 = 11/3.
    const Array1<double> avg = ComputeRunningAverage(Array1<double>(1, {1.0, 2.0, 6.0, 3.0}), 3);
    EXPECT_EQ(avg.lo(), 1);
    EXPECT_EQ(avg.hi(), 2);
    EXPECT_DOUBLE_EQ(avg(1), 3.0);
    EXPECT_DOUBLE_EQ(avg(2), 11.0 / 3.0);
    EXPECT_DOUBLE_EQ(ComputeSmoothedMidpoints(10, 2, 40, 4)(0), 12.0);

    SpreadGridModel source;
    size(source, 2, 40);
    for (int r = 1; r <= 40; ++r) {
        source.SetNumber(0, r, 10 + 2 * (r - 1));
        source.SetNumber(1, r, r);
    }
    // The only number in column 2. Its empty cells count as 0, so the last window gives (0 + 0 +
    // 3) / 3 = 1 and the others 0.
    source.SetNumber(2, 40, 3);
    SpreadGridModel target;
    size(target, 2, 40);
    target.SetText(2, 1, "99");
    ASSERT_TRUE(SmoothGridColumns(source, target, 3));
    // 40 rows less the two lost to a window of 3. The first result belongs to the midpoint 12, the
    // middle of 10, 12 and 14, and the last averages 38, 39 and 40.
    EXPECT_EQ(target.MaxRows(), 38);
    EXPECT_EQ(target.MaxCols(), 2);
    EXPECT_EQ(ConvertTextToDouble(target.Text(0, 1)), 12.0); // m1 + w
    EXPECT_EQ(ConvertTextToDouble(target.Text(1, 1)), 2.0);
    EXPECT_EQ(ConvertTextToDouble(target.Text(1, 38)), 39.0);
    EXPECT_EQ(target.Text(2, 1), ""); // a zero result leaves the cell empty, even over an old value
    EXPECT_EQ(ConvertTextToDouble(target.Text(2, 38)), 1.0);

    // An empty midpoint makes the smoothing fail, unlike an empty data cell, which counts as 0.
    source.SetText(0, 2, "");
    EXPECT_FALSE(SmoothGridColumns(source, target, 3));
}
