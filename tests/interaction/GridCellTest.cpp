// A grid typed into directly: refused numbers, the corner label and columns
// wide enough for what they hold.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "ColumnTitles.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QImage>
#include <QTest>

namespace {
// A shown grid of three number columns with headers (ActivateWindow makes it the active window).
struct ShownGrid {
    ShownGrid()
    {
        grid.SetMaxCols(3);
        grid.SetMaxRows(4);
        grid.SetText(0, 0, QStringLiteral("ML"));
        grid.SetText(1, 0, QStringLiteral("Frequency"));
        grid.model()->ChangeFormat(1, 1, 1, 4, [](CellFormat& f) {
            f.type = CellType::Number;
            f.decimals = 0;
            f.minimum = 0;
            f.maximum = 99999;
        });
        grid.model()->ChangeFormat(2, 1, 3, 4, [](CellFormat& f) {
            f.type = CellType::Float;
            f.minimum = 0.01;
            f.maximum = 999;
        });
        grid.SetText(1, 1, QStringLiteral("7"));
        grid.SetText(2, 1, QStringLiteral("1.5"));
        grid.resize(500, 300);
        grid.show();
    }
    SpreadGrid grid;
};
} // namespace

TEST_F(InteractionTest, BadNumbersTypedIntoCellsAreRefusedWithAMessageAndThePreviousValueKept)
{
    struct Case {
        int col;
        const char* typed;
        int key;            // the key that ends the typing
        const char* kept;   // the cell's text afterwards
        bool refused;
    };
    const Case cases[] = {
        {1, "abc", Qt::Key_Return, "7", true},
        {1, "-5", Qt::Key_Tab, "7", true},
        {1, "100000", Qt::Key_Down, "7", true},
        {2, "0", Qt::Key_Return, "1.5", true},
        {2, "1-2", Qt::Key_Return, "1.5", true},
        {1, "12", Qt::Key_Return, "12", false},
        {2, "2.25", Qt::Key_Tab, "2.25", false},
    };
    ShownGrid shown;
    SpreadGrid& grid = shown.grid;
    ASSERT_TRUE(ActivateWindow(&grid));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        grid.SetText(1, 1, QStringLiteral("7"));
        grid.SetText(2, 1, QStringLiteral("1.5"));
        (*messages_)->clear();
        clickCell(&grid, c.col, 1);
        type(QString::fromLatin1(c.typed));
        key(c.key);
        settle();
        EXPECT_EQ(grid.Text(c.col, 1), QString::fromLatin1(c.kept));
        if (c.refused) {
            ASSERT_EQ((*messages_)->messages().size(), 1u);
            EXPECT_TRUE((*messages_)->lastText().contains("invalid")) << (*messages_)->lastText().toStdString();
            EXPECT_TRUE((*messages_)->lastText().contains(c.col == 1 ? "from 0 to 99999" : "from 0.01 to 999"))
                << (*messages_)->lastText().toStdString();
            // The cursor stays on the refused cell, for the value to be typed again.
            EXPECT_EQ(grid.ActiveCol(), c.col);
            EXPECT_EQ(grid.ActiveRow(), 1);
        } else {
            EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        }
        EXPECT_FALSE(grid.IsEditing());
        EXPECT_TRUE(grid.hasFocus());
    }

    // A refused value typed and left by a click elsewhere is also said, once.
    (*messages_)->clear();
    clickCell(&grid, 1, 2);
    type(QStringLiteral("x"));
    clickCell(&grid, 3, 3);
    settle();
    EXPECT_EQ(grid.Text(1, 2), "");
    EXPECT_EQ((*messages_)->messages().size(), 1u);
}

TEST_F(InteractionTest, TheCornerShowsTheTextOfCellZeroZero)
{
    ShownGrid shown;
    SpreadGrid& grid = shown.grid;
    ASSERT_TRUE(WaitExposed(&grid));
    auto* corner = grid.findChild<QAbstractButton*>();
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(corner->isVisible());
    settle();
    EXPECT_EQ(grid.CornerText(), "ML");
    // Its picture changes with its text.
    const QImage labelled = corner->grab().toImage();
    grid.SetText(0, 0, QString());
    grid.SetMaxRows(5); // any change of the grid's shape redraws the corner
    settle();
    EXPECT_EQ(grid.CornerText(), "");
    const QImage empty = corner->grab().toImage();
    EXPECT_NE(labelled, empty);
    // The row headers widen for a corner text wider than their numbers.
    grid.SetColWidth(0, 1);
    grid.SetText(0, 0, QStringLiteral("K\\Loo"));
    grid.SetMaxRows(6);
    settle();
    EXPECT_EQ(grid.CornerText(), "K\\Loo");
    EXPECT_GE(corner->width(), grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("K\\Loo")));
}

TEST_F(InteractionTest, ColumnsWidenForTheTextsTheyAreGiven)
{
    ShownGrid shown;
    SpreadGrid& grid = shown.grid;
    ASSERT_TRUE(ActivateWindow(&grid));
    for (int c = 1; c <= 3; ++c)
        grid.SetColWidth(c, 2);
    const struct {
        int col, row;
        QString text;
    } cases[] = {
        {2, 2, QStringLiteral("123456.75")},
        {3, 0, QStringLiteral("15/06/1998")}, // a date as a column title
        {1, 0, QStringLiteral("Duration (mo.)")},
    };
    for (const auto& c : cases) {
        grid.SetText(c.col, c.row, c.text);
        if (c.row == 0) {
            // The title whole, also in bold when the column holds the current cell.
            EXPECT_TRUE(ColumnTitleShowsWhole(grid, c.col)) << c.text.toStdString();
            clickCell(&grid, c.col, 1);
            EXPECT_TRUE(ColumnTitleShowsWhole(grid, c.col)) << c.text.toStdString();
        } else {
            EXPECT_GE(grid.columnWidth(c.col - 1),
                      grid.fontMetrics().horizontalAdvance(grid.model()->DisplayText(c.col, c.row)))
                << c.text.toStdString();
        }
    }
    // Never narrower than a width the window gave.
    grid.SetColWidth(1, 30);
    const int wide = grid.columnWidth(0);
    grid.SetText(1, 3, QStringLiteral("1"));
    EXPECT_EQ(grid.columnWidth(0), wide);
}
