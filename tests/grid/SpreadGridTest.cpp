// The spreadsheet grid: coordinates, sizes, structure operations, sorting,
// export, clipboard, selection, locking and printing.
#include "common/SpreadGrid.h"

#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "storage/WriteHooks.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {
class SpreadGridFileTest : public TempDirTest {};

// A grid of cols x rows whose cell (c, r) holds "c,r".
void fillLabels(SpreadGridModel& g, int cols, int rows)
{
    g.SetMaxCols(cols);
    g.SetMaxRows(rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            g.SetText(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
}
} // namespace

TEST(SpreadGridModel, HeadersDataCountsAndResizing)
{
    SpreadGridModel g;
    g.SetMaxCols(5);
    g.SetMaxRows(10);
    EXPECT_EQ(g.DataRowCnt(), 0);
    EXPECT_EQ(g.DataColCnt(), 0);
    g.SetText(0, 0, "ML");
    g.SetText(3, 0, "05/03/1998"); // header texts are not data
    g.SetText(0, 7, "12.5");
    EXPECT_EQ(g.DataRowCnt(), 0);
    g.SetText(4, 2, "x");
    g.SetText(2, 6, "y");
    EXPECT_EQ(g.DataRowCnt(), 6);
    EXPECT_EQ(g.DataColCnt(), 4);
    EXPECT_EQ(g.Text(3, 0), "05/03/1998");
    EXPECT_EQ(g.Text(-1000, 7), "12.5"); // header column 0 addressed as -1000
    EXPECT_EQ(g.Text(0, 7), "12.5");
    EXPECT_FALSE(g.IsCellEmpty(-1000, 7));
    EXPECT_TRUE(g.IsCellEmpty(-999, 7)); // a second header column the grid lacks
    // Cells outside the grid read empty and ignore writes.
    g.SetText(6, 1, "lost");
    EXPECT_EQ(g.Text(6, 1), "");
    EXPECT_TRUE(g.IsCellEmpty(6, 1));
    EXPECT_TRUE(g.IsCellEmpty(4, -1));
    // Qt model coordinates are grid coordinates minus one.
    EXPECT_EQ(g.rowCount(), 10);
    EXPECT_EQ(g.columnCount(), 5);
    EXPECT_EQ(g.data(g.index(1, 3), Qt::EditRole).toString(), "x");
    EXPECT_EQ(g.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "05/03/1998");

    // Shrinking drops cells beyond, growing brings them back empty.
    g.SetMaxRows(5);
    g.SetMaxCols(3);
    EXPECT_EQ(g.DataRowCnt(), 0);
    EXPECT_EQ(g.Text(3, 0), "05/03/1998");
    g.SetMaxRows(10);
    g.SetMaxCols(5);
    EXPECT_EQ(g.Text(2, 6), "");
    EXPECT_EQ(g.Text(4, 2), "");
}

TEST(SpreadGridModel, InsertAndDeleteKeepMaxRowsAndMaxCols)
{
    SpreadGridModel g;
    fillLabels(g, 3, 4);
    g.SetText(0, 2, "h2");
    g.InsertRows(2, 2);
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.Text(1, 1), "1,1");
    EXPECT_EQ(g.Text(1, 2), "");
    EXPECT_EQ(g.Text(1, 3), "");
    EXPECT_EQ(g.Text(1, 4), "1,2"); // rows 3 and 4 fell off the end
    EXPECT_EQ(g.Text(0, 4), "h2");  // the row header moved with its row

    // A second header column moves with its rows too.
    fillLabels(g, 3, 4);
    g.SetRowHeaderCols(2);
    g.SetText(-999, 3, "second");
    g.InsertRows(1, 1);
    EXPECT_EQ(g.Text(-999, 4), "second");
    EXPECT_FALSE(g.IsCellEmpty(-999, 4));
    g.DeleteRows(2, 2);
    EXPECT_EQ(g.Text(-999, 2), "second");
    g.DeleteRows(2, 1);
    EXPECT_EQ(g.Text(-999, 2), "");

    fillLabels(g, 3, 4);
    g.DeleteRows(2, 2);
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.Text(2, 2), "2,4");
    EXPECT_EQ(g.Text(2, 3), "");
    EXPECT_EQ(g.DataRowCnt(), 2);

    fillLabels(g, 4, 2);
    g.SetText(3, 0, "s3");
    g.DeleteCols(2, 1);
    EXPECT_EQ(g.MaxCols(), 4);
    EXPECT_EQ(g.Text(2, 1), "3,1");
    EXPECT_EQ(g.Text(2, 0), "s3");
    EXPECT_EQ(g.Text(4, 1), "");
    g.InsertCols(1, 1);
    EXPECT_EQ(g.Text(1, 1), "");
    EXPECT_EQ(g.Text(2, 1), "1,1");
    EXPECT_EQ(g.MaxCols(), 4);
}

TEST(SpreadGridModel, SortComparesNumberCellsAsNumbersAndKeepsHeaders)
{
    SpreadGridModel g;
    g.SetMaxCols(2);
    g.SetMaxRows(4);
    const char* keys[] = {"10", "9", "100", ""};
    for (int r = 1; r <= 4; ++r) {
        g.SetText(1, r, keys[r - 1]);
        g.SetText(2, r, QStringLiteral("row%1").arg(r));
        g.SetText(0, r, QStringLiteral("h%1").arg(r));
    }
    // As text, "10" < "100" < "9".
    g.Sort(1, 1, 2, 4, true, {1}, {SortOrder::Ascending});
    EXPECT_EQ(g.Text(1, 1), "10");
    EXPECT_EQ(g.Text(1, 3), "9");
    EXPECT_EQ(g.Text(1, 4), ""); // empty keys last
    g.SetCellType(1, -1, 1, -1, CellType::Number);
    g.Sort(1, 1, 2, 4, true, {1}, {SortOrder::Ascending});
    EXPECT_EQ(g.Text(1, 1), "9");
    EXPECT_EQ(g.Text(2, 1), "row2");
    EXPECT_EQ(g.Text(1, 2), "10");
    EXPECT_EQ(g.Text(1, 3), "100");
    EXPECT_EQ(g.Text(0, 1), "h1"); // row headers stay
    g.Sort(1, 1, 2, 4, true, {1}, {SortOrder::Descending});
    EXPECT_EQ(g.Text(1, 1), "100");
    EXPECT_EQ(g.Text(1, 4), "");
}

TEST(SpreadGridModel, NumbersFollowTheUserLocaleAndRoundTrip)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SpreadGridModel g;
    g.SetMaxCols(1);
    g.SetMaxRows(2);
    g.SetNumber(1, 1, 1234.5);
    g.SetNumber(1, 2, 0.1f); // a single keeps its exact double value
    EXPECT_EQ(g.Text(1, 1), "1234,5");
    EXPECT_EQ(ConvertTextToDouble(g.Text(1, 2)), double(0.1f));
    g.SetCellType(1, 1, 1, 2, CellType::Float);
    g.SetDecimals(1, 1, 1, 2, 2);
    EXPECT_EQ(g.DisplayText(1, 1), "1234,50");
    QLocale::setDefault(previous);
}

TEST(SpreadGridModel, TypedInputRespectsCellTypeRangeAndLocking)
{
    SpreadGridModel g;
    g.SetMaxCols(3);
    g.SetMaxRows(2);
    g.SetCellType(1, -1, 1, -1, CellType::Number);
    g.SetNumberRange(1, -1, 1, -1, 0, 100);
    g.SetCellType(2, -1, 2, -1, CellType::Static);
    g.SetLocked(3, 2, 3, 2, true);
    int changes = 0;
    QObject::connect(&g, &SpreadGridModel::cellChanged, [&changes](int, int) { ++changes; });
    struct Case {
        int col, row;
        const char* typed;
        bool accepted;
    } cases[] = {{1, 1, "42", true},  {1, 1, "abc", false}, {1, 1, "101", false}, {1, 1, "-1", false},
                 {1, 2, "", true},    {2, 1, "text", false}, {3, 2, "x", false},   {3, 1, "free", true}};
    for (const Case& c : cases)
        EXPECT_EQ(g.setData(g.index(c.row - 1, c.col - 1), c.typed, Qt::EditRole), c.accepted) << c.typed;
    EXPECT_EQ(g.Text(1, 1), "42");
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(g.flags(g.index(1, 2)) & Qt::ItemIsEditable);
    // Locked cells show the lock colour, others their own back colour.
    g.SetBackColor(3, 1, 3, 1, QColor(Qt::yellow));
    EXPECT_EQ(g.data(g.index(0, 2), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_EQ(g.data(g.index(1, 2), Qt::BackgroundRole).value<QBrush>().color(), g.LockBackColor());
}

TEST_F(SpreadGridFileTest, SavesTabDelimitedText)
{
    SpreadGridModel g;
    g.SetMaxCols(4);
    g.SetMaxRows(6);
    g.SetText(1, 1, "a");
    g.SetText(3, 1, "c");
    g.SetText(2, 2, "b");
    g.SetText(1, 0, "head");
    const QString file = path("out.tab");
    ASSERT_TRUE(g.SaveTabFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "a\t\tc\r\n\tb\t\r\n");
    EXPECT_EQ(g.TabText(true), "\thead\t\t\r\n\ta\t\tc\r\n\t\tb\t\r\n");

    // The file is there now and no dialog asked about it: the user is asked,
    // and No leaves it as it was.
    ScopedScriptedResponder messages;
    g.SetText(1, 1, "changed");
    messages->queueAnswer(MsgResult::No);
    QString error;
    EXPECT_FALSE(g.SaveTabFile(file, false, &error));
    EXPECT_TRUE(IsDeclinedWrite(error)) << error.toStdString();
    EXPECT_EQ(messages->lastText(), "The file " + file + " already exists. Do you want to replace it?");
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "a\t\tc\r\n\tb\t\r\n");
    messages->queueAnswer(MsgResult::Yes);
    ASSERT_TRUE(g.SaveTabFile(file, false, &error)) << error.toStdString();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "changed\t\tc\r\n\tb\t\r\n");
}

TEST(SpreadGrid, ColumnsFitTheirWidestShownTextWithoutMeasuringEveryCell)
{
    // Filled in one update, as files are loaded: each column must come out as
    // wide as its widest shown text (a header, or a value as its cell shows
    // it), whatever the number of characters says.
    const QString many = QString(36, QLatin1Char('i'));    // long but narrow
    const QString wide = QString(20, QLatin1Char('W'));    // shorter but wider
    const QString accented = QStringLiteral("Größenklasse über Ø 12,5 cm — Süd");
    const struct {
        QString header;
        std::vector<QString> cells;
        int decimals; // -1: text cells
    } columns[] = {
        {"Counts", {"1", "7", "1", "2222222222", "7", "7"}, 0},
        {"Means", {"7", "123456.5", "0.125"}, 2},  // shown as 7.00, 123456.50, 0.13
        {"Names", {many, wide, many}, -1},
        {"Remarks", {"a", accented, "b"}, -1},
        {"A header wider than any of its values", {"1", "2"}, 0},
    };
    SpreadGrid grid;
    SpreadGridModel& m = *grid.model();
    const int cols = static_cast<int>(std::size(columns));
    grid.SetColWidth(-1, 1);
    m.BeginUpdate();
    m.SetMaxCols(cols);
    m.SetMaxRows(200);
    for (int c = 1; c <= cols; ++c) {
        const auto& column = columns[c - 1];
        m.SetText(c, 0, column.header);
        if (column.decimals >= 0) {
            m.SetCellType(c, 1, c, 200, CellType::Number);
            m.SetDecimals(c, 1, c, 200, column.decimals);
        }
        // The same few texts over and over, as in a frequency table.
        for (int r = 1; r <= 200; ++r)
            m.SetText(c, r, column.cells[static_cast<std::size_t>(r) % column.cells.size()]);
    }
    m.EndUpdate();

    const QFontMetrics body = grid.fontMetrics();
    // Titles as the header draws the title of the current cell's column: bold.
    QFont bold = grid.horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics header(bold);
    for (int c = 1; c <= cols; ++c) {
        // Every cell laid out on its own, here in the test.
        int widest = header.horizontalAdvance(m.DisplayText(c, 0));
        for (int r = 1; r <= 200; ++r)
            widest = std::max(widest, body.horizontalAdvance(m.DisplayText(c, r)));
        EXPECT_GE(grid.columnWidth(c - 1), widest) << c;
        EXPECT_LE(grid.columnWidth(c - 1), widest + 30) << c << ": far wider than its widest text";
    }
    EXPECT_EQ(m.DisplayText(2, 1), "123456.50");

    // A later header or value widens only its own column.
    const int second = grid.columnWidth(1);
    m.SetText(1, 0, wide + wide);
    EXPECT_GE(grid.columnWidth(0), header.horizontalAdvance(wide + wide));
    m.SetText(3, 5, accented + accented);
    EXPECT_GE(grid.columnWidth(2), body.horizontalAdvance(accented + accented));
    EXPECT_EQ(grid.columnWidth(1), second);

    // A format given to a few rows widens the column as they now show it,
    // passing over those rows only (not the other rows of every column).
    const std::size_t passed = grid.RowsMeasuredHere();
    m.SetDecimals(2, 10, 2, 12, 9);
    EXPECT_EQ(m.DisplayText(2, 10), "123456.500000000");
    EXPECT_GE(grid.columnWidth(1), body.horizontalAdvance(m.DisplayText(2, 10)));
    EXPECT_EQ(grid.RowsMeasuredHere() - passed, 3u);
}

TEST(SpreadGrid, BlockSelectionClipboardAndBlockFormat)
{
    SpreadGrid grid;
    fillLabels(grid, 4, 5);
    grid.SetSelection(2, 3, 3, 4);
    EXPECT_EQ(grid.SelBlockCol(), 2);
    EXPECT_EQ(grid.SelBlockCol2(), 3);
    EXPECT_EQ(grid.SelBlockRow(), 3);
    EXPECT_EQ(grid.SelBlockRow2(), 4);
    grid.ClipboardCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "2,3\t3,3\n2,4\t3,4\n");

    grid.model()->SetLocked(3, 4, 3, 4, true);
    int changed = 0;
    QObject::connect(&grid, &SpreadGrid::Change, [&changed](int, int) { ++changed; });
    grid.ClipboardCut();
    EXPECT_EQ(grid.Text(2, 3), "");
    EXPECT_EQ(grid.Text(3, 4), "3,4"); // locked cells survive a cut
    EXPECT_EQ(changed, 3);

    // Paste from the active cell, clipped at the grid's edge.
    grid.SetActiveCell(3, 4);
    QApplication::clipboard()->setText("p\tq\tr\ns\tt\tu\nv\n");
    grid.ClipboardPaste();
    EXPECT_EQ(grid.Text(3, 4), "3,4"); // locked
    EXPECT_EQ(grid.Text(4, 4), "q");
    EXPECT_EQ(grid.Text(3, 5), "s");
    EXPECT_EQ(grid.Text(4, 5), "t");
    EXPECT_EQ(grid.MaxCols(), 4);
    EXPECT_EQ(grid.MaxRows(), 5);

    // Col/Row/Col2/Row2 with BlockMode format a block, without it one cell.
    grid.SetCol(1);
    grid.SetRow(1);
    grid.SetCol2(2);
    grid.SetRow2(2);
    grid.SetBlockMode(true);
    grid.SetCellType(CellType::Static);
    grid.SetBlockMode(false);
    grid.SetCol(4);
    grid.SetRow(1);
    grid.SetCellType(CellType::Float);
    EXPECT_EQ(grid.CellTypeAt(2, 2), CellType::Static);
    EXPECT_EQ(grid.CellTypeAt(3, 1), CellType::Edit);
    EXPECT_EQ(grid.CellTypeAt(4, 1), CellType::Float);
}

TEST(SpreadGrid, LeaveCellCanKeepTheCurrentCell)
{
    SpreadGrid grid;
    fillLabels(grid, 3, 3);
    grid.SetActiveCell(1, 1);
    bool refuse = true;
    QObject::connect(&grid, &SpreadGrid::LeaveCell,
                     [&refuse](int col, int row, int newCol, int newRow, bool* cancel) {
                         EXPECT_EQ(col, 1);
                         EXPECT_EQ(row, 1);
                         EXPECT_EQ(newCol, 2);
                         EXPECT_EQ(newRow, 3);
                         *cancel = refuse;
                     });
    grid.SetActiveCell(2, 3);
    EXPECT_EQ(grid.ActiveCol(), 1);
    EXPECT_EQ(grid.ActiveRow(), 1);
    refuse = false;
    grid.SetActiveCell(2, 3);
    EXPECT_EQ(grid.ActiveCol(), 2);
    EXPECT_EQ(grid.ActiveRow(), 3);
}

TEST_F(SpreadGridFileTest, PrintsItsDataOnPages)
{
    SpreadGrid grid;
    fillLabels(grid, 3, 200);
    grid.PrintJobName = "Tanvo II: Grouped Length Frequencies";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("grid.pdf"));
    const int pages = grid.PrintSheet(printer);
    EXPECT_GT(pages, 1); // 200 rows do not fit one page
    EXPECT_GT(QFile(path("grid.pdf")).size(), 1000);
}

TEST_F(SpreadGridFileTest, PrintHeaderLinesRepeatOnEveryPageAndATallHeaderStillEnds)
{
    EXPECT_EQ(SpreadGrid::SplitPrintHeader("Name /n (Title) /n"), QStringList({"Name", "(Title)", ""}));
    EXPECT_TRUE(SpreadGrid::SplitPrintHeader(QString()).isEmpty());

    SpreadGrid grid;
    fillLabels(grid, 2, 12);
    // A header taller than the page: every page still carries one row.
    QString header;
    for (int i = 0; i < 80; ++i)
        header += QStringLiteral("line %1 /n").arg(i);
    grid.PrintHeader = header;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("tall.pdf"));
    EXPECT_EQ(grid.PrintSheet(printer), 12);
}

TEST(SpreadGrid, KeyPressFiltersTypedCharactersAlsoInsideTheEditor)
{
    SpreadGrid grid;
    grid.SetMaxCols(2);
    grid.SetMaxRows(2);
    grid.show();
    grid.SetActiveCell(1, 1);
    // A numeric field: only digits pass.
    QObject::connect(&grid, &SpreadGrid::KeyPress, [](int* key) {
        if (*key < '0' || *key > '9')
            *key = 0;
    });
    auto type = [](QWidget* target, Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    };
    type(&grid, Qt::Key_A, "a");
    EXPECT_FALSE(grid.IsEditing()); // swallowed: no editing started
    type(&grid, Qt::Key_5, "5");
    ASSERT_TRUE(grid.IsEditing());
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    type(editor, Qt::Key_X, "x");
    type(editor, Qt::Key_7, "7");
    EXPECT_EQ(editor->text(), "57");
    type(editor, Qt::Key_Return, "\r");
    QApplication::processEvents(); // the item delegate commits on Return through the event loop
    EXPECT_EQ(grid.Text(1, 1), "57");
}
