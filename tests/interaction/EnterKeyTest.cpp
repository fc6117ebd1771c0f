// Enter in the grids of the record editors moves down, as in the grouped
// editor: a column typed value by value with Enter, and a record typed with
// Tab across and ended with Enter. The input grids of the simulation, whose
// rows are fixed, are typed down their columns the same way.
#include "InteractionFixture.h"

#include "analyses/simulation/frmSimulate.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {
std::pair<int, int> at(const SpreadGrid& grid)
{
    return {grid.ActiveCol(), grid.ActiveRow()};
}
} // namespace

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

TEST_F(InteractionTest, EnterMovesDownInTheSimulationGridsAndStaysOnTheirLastRow)
{
    main().action(QStringLiteral("SimulMenu"))->trigger();
    settle();
    auto* simulation = qobject_cast<frmSimulate*>(main().analysisWindow(QStringLiteral("frmSimulate")));
    ASSERT_NE(simulation, nullptr);
    struct Case {
        frmSimulate::Tab tab;
        frmSimulate::Grid grid;
        int col, firstRow;
        std::vector<const char*> values; // typed one under the other, each ended with Enter
    };
    const Case cases[] = {
        // Strength of the first three year classes, then the mortality column:
        // in the last column Enter goes down, not to the next row's first column.
        {frmSimulate::kYearClassTab, frmSimulate::kYearClassGrid, 2, 1, {"1", "0.45", "0.2"}},
        {frmSimulate::kYearClassTab, frmSimulate::kYearClassGrid, 3, 2, {"4", "3"}},
        // October to December: on the last row the cursor stays and the value is kept.
        {frmSimulate::kPopulationTab, frmSimulate::kRecruitmentGrid, 2, 10, {"2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRow);
        QTabBar* tabs = simulation->tabSimul->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(c.tab).center());
        settle();
        SpreadGrid* grid = simulation->spdSimul[c.grid];
        ASSERT_TRUE(grid->isVisible());
        clickCell(grid, c.col, c.firstRow);
        for (const char* value : c.values) {
            type(QString::fromLatin1(value));
            key(Qt::Key_Return);
        }
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(grid->Text(c.col, c.firstRow + static_cast<int>(i)).toDouble(), std::stod(c.values[i]))
                << "row " << c.firstRow + static_cast<int>(i);
        const int last = std::min(grid->MaxRows(), c.firstRow + static_cast<int>(c.values.size()));
        EXPECT_EQ(at(*grid), std::make_pair(c.col, last));
        EXPECT_TRUE(hasFocusInside(grid));
    }
}
