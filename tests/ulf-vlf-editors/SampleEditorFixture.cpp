/*
 * Closes the windows a test opened and fills a grid by typing, so that each text passes the cell's
 * own checks, while execute changes a file with SQL behind the editor's back.
 */
#include "SampleEditorFixture.h"

#include "common/SpreadGrid.h"
#include "storage/Database.h"

void SampleEditorTest::TearDown()
{
    // A QPointer turns null once its window is destroyed elsewhere, and deleting null does
    // nothing.
    for (QPointer<EditorWindow>& e : editors_)
        delete e.data();
    editors_.clear();
}

void SampleEditorTest::typeRows(SpreadGrid& grid, const std::vector<QStringList>& rows)
{
    if (grid.MaxRows() < static_cast<int>(rows.size()))
        grid.SetMaxRows(static_cast<int>(rows.size()));
    // New rows take the formats of the first one.
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        const CellFormat first = grid.model()->Format(c, 1);
        grid.model()->ChangeFormat(c, 1, c, grid.MaxRows(), [&first](CellFormat& f) { f = first; });
    }
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) {
                // Grid columns and rows count from 1, the vectors from 0.
                EXPECT_TRUE(typeCell(grid, c + 1, static_cast<int>(r) + 1, rows[r][c])) << rows[r][c].toStdString();
            }
}

void SampleEditorTest::moveTo(SpreadGrid& grid, int col, int row)
{
    grid.SetActiveCell(col, row);
}

void SampleEditorTest::pressKey(SpreadGrid& grid, int key)
{
    PressKey(&grid, key);
}

void SampleEditorTest::execute(const QString& file, const QString& sql)
{
    Database db(file);
    db.execute(sql);
}
