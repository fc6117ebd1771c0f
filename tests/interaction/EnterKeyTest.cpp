// Enter in the grids of the record editors moves down, as in the grouped
// editor: a column typed value by value with Enter, and a record typed with
// Tab across and ended with Enter.
#include "InteractionFixture.h"

#include <QTest>

#include <utility>
#include <vector>

TEST_F(InteractionTest, EnterMovesDownInTheLengthAtAgeCatchAtAgeAndGrowthIncrementGrids)
{
    struct Case {
        const char* file;
        int lastCol;           // the record's last column: Enter there starts the next record
        const char* columnValue; // a value every column takes
    };
    const Case cases[] = {{"ages.laa", 3, "2"}, {"catch.caa", 3, "2"}, {"tags.gin", 8, "10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EditorWindow* editor = newFile(QString::fromLatin1(c.file));
        ASSERT_NE(editor, nullptr);
        SpreadGrid* grid = gridOf(editor);
        ASSERT_NE(grid, nullptr);
        const QString value = QString::fromLatin1(c.columnValue);
        auto at = [grid] { return std::make_pair(grid->ActiveCol(), grid->ActiveRow()); };

        // Down the first column: each Enter goes to the row below, adding
        // rows at the end, and every value typed is kept.
        clickCell(grid, 1, 1);
        for (int row = 1; row <= 3; ++row) {
            ASSERT_EQ(at(), std::make_pair(1, row));
            type(value);
            key(Qt::Key_Return);
            EXPECT_EQ(grid->Text(1, row), value);
        }
        EXPECT_EQ(at(), std::make_pair(1, 4));

        // Enter on a cell of an existing row, typed into or not, goes down in its column.
        clickCell(grid, 2, 1);
        type(value);
        key(Qt::Key_Return);
        EXPECT_EQ(at(), std::make_pair(2, 2));
        EXPECT_EQ(grid->Text(2, 1), value);
        key(Qt::Key_Return);
        EXPECT_EQ(at(), std::make_pair(2, 3));

        // In the record's last column Enter starts the next record.
        clickCell(grid, c.lastCol, 2);
        type(value);
        key(Qt::Key_Return);
        EXPECT_EQ(at(), std::make_pair(1, 3));
        EXPECT_EQ(grid->Text(c.lastCol, 2), value);
    }
}
