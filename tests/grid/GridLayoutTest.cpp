// Sizing, fitting, deleting, sorting and reordering grids.
#include "common/GridLayout.h"
#include "common/SpreadGrid.h"

#include <gtest/gtest.h>

// Every column gets an uppercase letter in header row 0 and the same letter in lowercase in row 1,
// so header and data can be followed separately through the move.
TEST(GridLayout, ReorderGridColumnsAppliesThePermutation)
{
    struct Case {
        // Entry k names the old column that ends up at place k: {3, 1, 2} takes C, then A, then B.
        // Read the other way round, as the place each old column goes to, it would give "BCA". The
        // two three-step cycles tell these readings apart; the other cases come out the same under
        // both.
        std::vector<std::int32_t> permutation;
        QString expected;
    } cases[] = {{{3, 1, 2}, "CAB"}, {{1, 2, 3}, "ABC"}, {{2, 3, 1}, "BCA"}, {{3, 2, 1}, "CBA"}, {{2, 1, 3}, "BAC"}};
    for (const Case& c : cases) {
        SpreadGridModel g;
        g.SetMaxCols(3);
        g.SetMaxRows(1);
        for (int k = 1; k <= 3; ++k) {
            g.SetText(k, 0, QString(QChar('A' + k - 1)));
            g.SetText(k, 1, QString(QChar('a' + k - 1)));
        }
        Array1<std::int32_t> p(1, 3);
        std::copy(c.permutation.begin(), c.permutation.end(), p.begin());
        ReorderGridColumns(g, p);
        const QString result = g.Text(1, 0) + g.Text(2, 0) + g.Text(3, 0);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(g.Text(1, 1), c.expected.at(0).toLower()); // the data move with their header
    }
}

TEST(GridLayout, SortSampleColumnsByDate)
{
    SpreadGridModel g;
    g.SetMaxCols(3);
    g.SetMaxRows(1);
    // The dates are day first, with three different separators: 5 March, 1 February and 20
    // January. Read month first, column 2 would be 2 January and the expected order would start
    // with it instead of column 3.
    g.SetText(1, 0, "5/3/1990");
    g.SetText(2, 0, "1-2-1990");
    g.SetText(3, 0, "20.1.1990");
    bool ok = false;
    const Array1<std::int32_t> order = SortSampleColumnsByDate(g, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::vector<std::int32_t>(order.begin(), order.end()), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_EQ(g.Text(1, 0), "20.1.1990");
    EXPECT_EQ(g.Text(3, 0), "5/3/1990");

    // One unreadable header is enough to refuse the whole sort, and ok, still true from the first
    // call, has to turn false.
    g.SetText(2, 0, "no date");
    SortSampleColumnsByDate(g, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(g.Text(2, 0), "no date"); // nothing moved
}

TEST(GridLayout, FitClearAndSortRows)
{
    SpreadGridModel g;
    g.SetMaxCols(10);
    g.SetMaxRows(50);
    g.SetText(4, 3, "x");
    g.SetText(2, 12, "y");
    // Text in column 0 labels a row and does not count as data. The last data row is therefore 12
    // and the last data column 4, so 50 - 12 = 38 rows and 10 - 4 = 6 columns go.
    g.SetText(0, 40, "header only");
    FitResult removed = FitGridToData(g, 0);
    EXPECT_EQ(removed.rowsRemoved, 38);
    EXPECT_EQ(removed.colsRemoved, 6);
    EXPECT_EQ(g.MaxRows(), 12);
    EXPECT_EQ(g.MaxCols(), 4);
    g.SetMaxCols(6);
    // With 1 as the second argument the empty columns 5 and 6 stay, unlike with 0. No rows go
    // because the grid already ends at data row 12.
    removed = FitGridToData(g, 1);
    EXPECT_EQ(removed.rowsRemoved, 0);
    EXPECT_EQ(g.MaxCols(), 6);
    removed = FitGridToData(g, 7);
    EXPECT_EQ(removed.colsRemoved, 0);
    EXPECT_EQ(g.MaxCols(), 6);

    g.SetText(1, 0, "head");
    ClearGridData(g);
    EXPECT_EQ(g.DataRowCnt(), 0);
    EXPECT_EQ(g.Text(1, 0), "head");

    SpreadGridModel s;
    s.SetMaxCols(2);
    s.SetMaxRows(3);
    s.SetCellType(1, 1, 1, 3, CellType::Float);
    const char* values[] = {"10", "9", "100"};
    for (int r = 1; r <= 3; ++r) {
        s.SetText(1, r, values[r - 1]);
        s.SetText(2, r, QString::number(r));
    }
    // Row 2 gets another type than its neighbours to show that formats stay in place while values
    // move: "10" sorts into row 2 and is then an Edit cell. The expected order 9, 10, 100 is
    // numeric; as text, "9" would come last.
    s.SetCellType(1, 2, 1, 2, CellType::Edit);
    SortGridRowsByColumn(s, 1);
    EXPECT_EQ(s.Text(1, 1), "9");
    EXPECT_EQ(s.Text(2, 1), "2");
    EXPECT_EQ(s.Text(1, 3), "100");
    // The column's cell types are those from before the sort.
    EXPECT_EQ(s.Format(1, 1).type, CellType::Float);
    EXPECT_EQ(s.Format(1, 2).type, CellType::Edit);
}

TEST(GridLayout, DeleteSelectedRowsStartsAtTheFirstSelectedRow)
{
    SpreadGrid grid;
    grid.SetMaxCols(1);
    grid.SetMaxRows(10);
    for (int r = 1; r <= 10; ++r)
        grid.SetText(1, r, QString::number(r));
    // The active cell inside the block, not on its first row.
    grid.SetActiveCell(1, 6);
    // Rows 5 to 7 are selected. Deleting three rows from active row 6 would take 6 to 8 and leave
    // "5" in row 5, where "8" is expected.
    grid.SetSelection(1, 5, 1, 7);
    DeleteSelectedRows(grid);
    EXPECT_EQ(grid.MaxRows(), 7);
    EXPECT_EQ(grid.Text(1, 4), "4");
    EXPECT_EQ(grid.Text(1, 5), "8");
    EXPECT_EQ(grid.Text(1, 7), "10");
}

TEST(GridLayout, DeleteEmptyColumnsOffersEachEmptyColumnOnce)
{
    auto makeGrid = [](SpreadGridModel& g) {
        g.SetMaxCols(5);
        g.SetMaxRows(3);
        for (int c : {1, 2, 4})
            g.SetText(c, 2, "1");
        for (int r = 1; r <= 3; ++r)
            g.SetText(0, r, QString::number(r));
    };
    {
        // The owner deletes: columns 3 and (former) 5, now 4.
        SpreadGridModel g;
        makeGrid(g);
        std::vector<int> asked;
        // DeleteCols shifts the later columns left but leaves MaxCols alone, so the callback
        // lowers it. Once column 3 is gone, the walk has to look at place 3 again and respect the
        // smaller count.
        const Array1<std::int32_t> offered = DeleteEmptyColumns(g, [&](int col) {
            asked.push_back(col);
            g.DeleteCols(col, 1);
            g.SetMaxCols(g.MaxCols() - 1);
        });
        EXPECT_EQ(asked, (std::vector<int>{3, 4}));
        EXPECT_EQ(offered.lo(), 0);
        EXPECT_EQ(offered.hi(), 5);
        // The result keeps the original bounds 0 to 5, with the offered columns packed from index
        // 0 and zeros behind them.
        EXPECT_EQ(std::vector<std::int32_t>(offered.begin(), offered.end()),
                  (std::vector<std::int32_t>{3, 4, 0, 0, 0, 0}));
        EXPECT_EQ(g.MaxCols(), 3);
    }
    {
        // The owner keeps every column: the walk moves on and ends.
        SpreadGridModel g;
        makeGrid(g);
        std::vector<int> asked;
        DeleteEmptyColumns(g, [&](int col) { asked.push_back(col); });
        EXPECT_EQ(asked, (std::vector<int>{3, 5}));
        EXPECT_EQ(g.MaxCols(), 5);
    }
}

TEST(GridLayout, ResultGridFromItsLayout)
{
    SpreadGrid grid;
    ResultGridSpec spec;
    spec.NumDataCols = 3;
    spec.NumDataRows = 4;
    spec.NumHeaderCols = 1;
    spec.NumHeaderRows = 1;
    spec.Headers = {"Group", "Mean", "S.D.", "N"};
    spec.ColWidths = {6, 8, 8, 10};
    ApplyGridDimensions(grid, spec);
    EXPECT_EQ(grid.MaxCols(), 3);
    EXPECT_EQ(grid.MaxRows(), 4);
    // With true the list starts at the row header column 0 and needs four texts; with false it
    // starts at column 1, so "Group" moves there.
    ASSERT_TRUE(SetGridColumnHeaders(grid, spec, true));
    EXPECT_EQ(grid.Text(0, 0), "Group");
    EXPECT_EQ(grid.Text(3, 0), "N");
    ASSERT_TRUE(SetGridColumnHeaders(grid, spec, false));
    EXPECT_EQ(grid.Text(1, 0), "Group");
    ASSERT_TRUE(SetGridColumnWidths(grid, spec, true));
    EXPECT_GT(grid.ColWidth(3), grid.ColWidth(1));
    spec.Headers.pop_back();
    EXPECT_FALSE(SetGridColumnHeaders(grid, spec, true)); // too short a list

    // The last block names column 9 although the grid has three columns, so a block beyond the
    // edge has to be harmless.
    FormatGridColumnBlocks(grid, {1, 3, 9}, {2, 0, 4});
    AlignGridColumnBlocks(grid, {2});
    EXPECT_EQ(grid.model()->Format(1, 4).decimals, 2);
    EXPECT_EQ(grid.model()->Format(3, 1).decimals, 0);
    EXPECT_EQ(grid.model()->Format(2, 2).align, CellAlign::Right);
    // The second 5 has index 3, yet 2 is expected: counted from element 2, the 7 is first and the
    // 5 second. A value that does not occur gives 0.
    EXPECT_EQ(FindLongFrom(Array1<std::int32_t>(1, {5, 7, 5, 9}), 5, 2), 2);
    EXPECT_EQ(FindLongFrom(Array1<std::int32_t>(1, {5, 7, 5, 9}), 4, 1), 0);
}
