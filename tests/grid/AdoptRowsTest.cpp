// Rows built away from a grid and taken whole: the grid must end exactly as
// if its row count had been set and every cell written one by one, headers,
// formats, row-header texts and column widths included.
#include "common/SpreadGrid.h"

#include <QHeaderView>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// A grid of 3 columns and `rows` rows, as a window sets one up: titles,
// number formats on the first rows, row-header texts and a second header
// column.
void SetUpGrid(SpreadGrid& grid, int rows)
{
    grid.SetMaxCols(3);
    grid.SetMaxRows(rows);
    grid.SetText(0, 0, QStringLiteral("ML"));
    grid.SetText(1, 0, QStringLiteral("Length"));
    grid.SetText(2, 0, QStringLiteral("Selection"));
    grid.SetRowHeaderCols(2);
    SpreadGridModel& model = grid;
    const int formatted = std::min(rows, 4);
    model.SetCellType(1, 1, 3, formatted, CellType::Float);
    model.SetDecimals(2, 1, 2, formatted, 5);
    model.SetAlign(1, 1, 3, formatted, CellAlign::Right);
    model.SetLocked(3, 2, 3, 2, true);
    for (int r = 1; r <= rows; ++r) {
        grid.SetText(0, r, QStringLiteral("r%1").arg(r));
        grid.SetText(-999, r, QStringLiteral("h%1").arg(r)); // header column 1
        for (int c = 1; c <= 3; ++c)
            grid.SetText(c, r, QStringLiteral("old %1 %2").arg(c).arg(r));
    }
}

// The text of new cell (c, r); the last column is left empty in odd rows.
QString NewText(int c, int r)
{
    if (c == 3 && r % 2 == 1)
        return QString();
    return c == 1 ? QString::number(10 + 0.5 * r, 'f', 2) : QStringLiteral("0.%1").arg(r * 1237 % 100000, 5, 10, QChar('0'));
}

void ExpectSameCells(const SpreadGrid& a, const SpreadGrid& b, const char* name)
{
    ASSERT_EQ(a.MaxRows(), b.MaxRows()) << name;
    ASSERT_EQ(a.MaxCols(), b.MaxCols()) << name;
    const SpreadGridModel& ma = a;
    const SpreadGridModel& mb = b;
    for (int r = 0; r <= a.MaxRows(); ++r) {
        EXPECT_EQ(a.Text(-999, r), b.Text(-999, r)) << name << " header column 1, row " << r;
        for (int c = 0; c <= a.MaxCols(); ++c) {
            EXPECT_EQ(a.Text(c, r), b.Text(c, r)) << name << " cell " << c << "," << r;
            EXPECT_EQ(ma.DisplayText(c, r), mb.DisplayText(c, r)) << name << " cell " << c << "," << r;
            const CellFormat fa = ma.Format(c, r), fb = mb.Format(c, r);
            EXPECT_TRUE(fa.type == fb.type && fa.align == fb.align && fa.locked == fb.locked &&
                        fa.decimals == fb.decimals && fa.minimum == fb.minimum && fa.maximum == fb.maximum)
                << name << " format of " << c << "," << r;
        }
    }
    for (int c = 1; c <= a.MaxCols(); ++c)
        EXPECT_EQ(a.columnWidth(c - 1), b.columnWidth(c - 1)) << name << " column " << c;
}
} // namespace

TEST(SpreadGridModel, AdoptedRowsEqualRowsWrittenCellByCell)
{
    struct Case {
        const char* name;
        int before, after, cols;
    };
    const Case cases[] = {
        {"more rows", 3, 9, 3},
        {"fewer rows", 9, 3, 3},
        {"as many rows", 6, 6, 3},
        {"from none", 0, 5, 3},
        {"to none", 5, 0, 3},
        // Rows of fewer columns than the grid go in cell by cell.
        {"fewer columns", 4, 7, 2},
    };
    for (const Case& c : cases) {
        SpreadGrid written, adopted;
        SetUpGrid(written, c.before);
        SetUpGrid(adopted, c.before);

        SpreadGridModel& model = written;
        model.BeginUpdate();
        model.SetMaxRows(c.after);
        for (int r = 1; r <= c.after; ++r)
            for (int col = 1; col <= c.cols; ++col)
                model.SetText(col, r, NewText(col, r));
        model.EndUpdate();

        SpreadGridRows rows(c.after, c.cols);
        for (int r = 1; r <= c.after; ++r)
            for (int col = 1; col <= c.cols; ++col)
                rows.SetText(col, r, NewText(col, r));
        SpreadGridModel& target = adopted;
        QSignalSpy resets(&target, &QAbstractItemModel::modelReset);
        target.AdoptRows(std::move(rows));
        EXPECT_EQ(resets.count(), 1) << c.name;
        EXPECT_EQ(adopted.model()->rowCount(), c.after) << c.name;

        ExpectSameCells(written, adopted, c.name);
    }
}

TEST(SpreadGridModel, AdoptedRowsInsideAnUpdateWaitForItsEnd)
{
    SpreadGrid grid;
    SetUpGrid(grid, 2);
    SpreadGridModel& model = grid;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.BeginUpdate();
    SpreadGridRows rows(4, 3);
    rows.SetText(2, 4, QStringLiteral("0.25"));
    rows.SetText(4, 4, QStringLiteral("beyond the columns"));
    rows.SetText(1, 5, QStringLiteral("beyond the rows"));
    model.AdoptRows(std::move(rows));
    EXPECT_EQ(resets.count(), 0);
    model.EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(grid.MaxRows(), 4);
    EXPECT_EQ(grid.Text(2, 4), QStringLiteral("0.25"));
    EXPECT_EQ(grid.Text(1, 1), QString());
    EXPECT_EQ(grid.Text(0, 2), QStringLiteral("r2"));
    EXPECT_EQ(grid.Text(0, 3), QString());
}

TEST(SpreadGridModel, RowsMeasuredWhereBuiltFitTheColumnsAsAPassOverEveryRowWould)
{
    // Rows of several blocks, a unique widest text in a middle block, in the
    // last (partial) block and in a row of number cells, which the grid
    // measures itself as it shows them; column 1's many texts of one width
    // make the first of them the one laid out whole.
    constexpr int kRows = 3 * RowBlockWidths::kBlockRows + 100;
    const auto text = [](int c, int r) {
        if (c == 2 && r == 2 * RowBlockWidths::kBlockRows + 500)
            return QStringLiteral("a text wider than the others");
        if (c == 3 && r == kRows)
            return QStringLiteral("the last row's wide text");
        if (c == 1 && r == 3)
            return QStringLiteral("1234567.8912345678");
        return NewText(c, r);
    };
    struct Case {
        const char* name;
        int extraPoints;        // the font measured with: the grid's, or larger
        std::size_t passedOver; // rows the adopting grid measures itself
    };
    const Case cases[] = {
        // Only the block holding the number cells, in each column.
        {"in the grid's font", 0, 3 * RowBlockWidths::kBlockRows},
        {"in another font", 6, 3 * kRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid written, adopted;
        SetUpGrid(written, 4);
        SetUpGrid(adopted, 4);
        SpreadGridModel& model = written;
        model.BeginUpdate();
        model.SetMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r)
            for (int col = 1; col <= 3; ++col)
                model.SetText(col, r, text(col, r));
        model.EndUpdate();

        SpreadGridRows rows(kRows, 3);
        for (int r = 1; r <= kRows; ++r)
            for (int col = 1; col <= 3; ++col)
                rows.SetText(col, r, text(col, r));
        QFont font = adopted.font();
        font.setPointSizeF(font.pointSizeF() + c.extraPoints);
        rows.MeasureWidths(font);
        const std::size_t before = adopted.RowsMeasuredHere();
        SpreadGridModel& target = adopted;
        target.AdoptRows(std::move(rows));
        EXPECT_EQ(adopted.RowsMeasuredHere() - before, c.passedOver);
        EXPECT_EQ(target.AdoptedWidths(), nullptr) << "the widths outlive the adoption";
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(adopted.columnWidth(col - 1), written.columnWidth(col - 1)) << "column " << col;
        // The widest texts decided the widths.
        EXPECT_GT(written.columnWidth(1), written.columnWidth(0));
        EXPECT_GT(written.columnWidth(2), written.columnWidth(0));
    }
}
