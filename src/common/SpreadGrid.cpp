/*
 * Shows a SpreadGridModel as a table and adds what the user does with it: typing, selecting,
 * copying, sizing columns and printing. Grid coordinates count from 1 while Qt's indexes and
 * sections count from 0, so code that crosses between them adds or takes off 1. A key that ends
 * typing goes from the cell editor to the delegate, which commits and closes the editor and then
 * hands a copy of the key to the grid's own key handling. Signals of the model drive the other
 * direction: changed texts and titles lead to fitColumns, which widens columns. The clipboard and
 * Delete work on the selected block on screen, while the format setters work on the separate Col,
 * Row, Col2, Row2 block.
 */
#include "common/SpreadGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>

#include "common/NumericInput.h"
#include "common/TextWidths.h"
#include "common/LeaveAfterPress.h"
#include "core/MessageService.h"

#include <utility>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// A value the grid does not take: said as every refusal of a cell is said.
void showRefusal(const QString& text)
{
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
}
} // namespace

// Editors of the grid's cells pass every typed character through the grid's
// KeyPress event first, so that windows can filter numeric input.
//
// A key that ends the typing of a cell and moves on (Enter, Tab, the up and
// down arrows) commits the typed value and closes the cell editor before the
// grid moves: the move may add a row, and a model change while an editor is
// open would destroy the editor with its value and the keyboard focus. The
// key then reaches the grid itself, with no editor open, exactly as if the
// cell had not been typed into.
class SpreadGridDelegate : public QStyledItemDelegate {
public:
    explicit SpreadGridDelegate(SpreadGrid* grid)
        : QStyledItemDelegate(grid), grid_(grid), leaveAfterPress_(new LeaveAfterPress(grid))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view adds the delegate as a second event filter once this returns, and Qt asks the
        // filter added last first. Enter, Tab and the like are therefore taken by eventFilter
        // below before the grid's filter sees them.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->installEventFilter(grid_);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // An editor class names the property that holds its value as its user property; one that
        // names none is read through "text".
        const QByteArray property = editor->metaObject()->userProperty().name();
        const QVariant value = editor->property(property.isEmpty() ? "text" : property.constData());
        // A false from setData counts as a refusal only where the cell can be edited. On a cell
        // that cannot, the typed value is dropped without a message.
        if (model->setData(index, value, Qt::EditRole) || !(model->flags(index) & Qt::ItemIsEditable))
            return;
        // Refused: the cell keeps its previous value and the user is told why.
        refusal_ = grid_->RefusalMessage(index.column() + 1, index.row() + 1);
        if (!committingKey_) {
            // Not from a key of ours (the focus left the cell): said once the
            // editor has gone, so that the message box cannot re-enter the
            // commit, and, when a mouse press took the focus, once that press
            // is done (the refusal then holds a button's click back).
            const auto tell = [grid = QPointer<SpreadGrid>(grid_), text = refusal_] {
                // The message may run after the grid has been closed, so the grid is held by a
                // QPointer and the text by its own copy, since refusal_ is cleared below.
                if (grid)
                    showRefusal(text);
                return false;
            };
            // When afterPress does not take the message over, a zero timer shows it on the next
            // pass of the event loop, with the commit finished.
            if (!leaveAfterPress_->afterPress(tell))
                QTimer::singleShot(0, grid_, tell);
            // Cleared so that a later key commit does not find this refusal and show it a second
            // time.
            refusal_.clear();
        }
    }

protected:
    // Takes over the keys named by endsTyping and leaves the others to Qt's delegate. The value is
    // committed, the editor closed, and then either a refusal is shown or the key goes on to the
    // grid.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress && endsTyping(static_cast<QKeyEvent*>(event))) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A copy made up front: the original event belongs to the editor, which is closed
            // before the key is used again.
            QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            // The commitData signal comes back into setModelData before the emit returns. This
            // flag makes it leave the refusal text in refusal_ for this function instead of
            // putting the message off.
            committingKey_ = true;
            refusal_.clear();
            QPointer<SpreadGrid> grid(grid_);
            emit commitData(editor);
            // The commit has to come first, because closing the editor drops the text typed into
            // it. NoHint keeps Qt from moving to another cell by itself; the forwarded key does
            // the moving.
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            committingKey_ = false;
            const QString refusal = std::exchange(refusal_, QString());
            if (!grid)
                return true;
            if (!refusal.isEmpty()) {
                // The value was not taken: the cell keeps its value and the cursor stays on it.
                showRefusal(refusal);
                // Returning before the key is forwarded is what keeps the cursor on the refused
                // cell.
                return true;
            }
            QApplication::sendEvent(grid_, &forwarded);
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    static bool endsTyping(const QKeyEvent* key)
    {
        // Shift is not excluded, because Shift+Tab arrives as Key_Backtab with Shift held. Left
        // and Right are missing from the list below, so they keep moving within the typed text.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
        }
    }

    SpreadGrid* grid_;
    LeaveAfterPress* leaveAfterPress_;
    // Carries the refusal from setModelData, which is const, to eventFilter within one key press;
    // hence mutable.
    mutable QString refusal_;
    bool committingKey_ = false;
};

SpreadGrid::SpreadGrid(QWidget* parent) : QTableView(parent), model_(new SpreadGridModel(this))
{
    setModel(model_);
    setItemDelegate(new SpreadGridDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(model_, &SpreadGridModel::cellChanged, this, &SpreadGrid::Change);

    // The corner button shows the text of cell (0, 0) ("ML", "K\\Loo").
    corner_ = findChild<QAbstractButton*>();
    // QTableView has no accessor for its corner button, so it is looked up by type above. The
    // result can be null, which is why the users of corner_ check it.
    if (corner_)
        corner_->installEventFilter(this);
    // A column is made wide enough for the texts it is given, so that no value is cut short.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // A changed cell is measured alone, not its whole column. Rows start at 1 here, so
                // the titles in row 0 are left out; they come through headerDataChanged.
                fitColumns(topLeft.column() + 1, bottomRight.column() + 1, topLeft.row() + 1, bottomRight.row() + 1);
            });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        updateCorner();
        // After a reset nothing is known about the old texts, so the titles (row 0) and all rows
        // are measured again.
        fitColumns(1, MaxCols(), 0, MaxRows());
    });
    // Only the column headers share the columns' widths; row headers have their own.
    connect(model_, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                updateCorner();
                if (orientation == Qt::Horizontal)
                    fitColumns(first + 1, last + 1, 0, 0);
            });
}

QString SpreadGrid::CornerText() const { return corner_ ? corner_->text() : QString(); }

// Copies the text of cell (0, 0) to the corner button and, a little later, widens the row headers
// for it. Called on resets, header changes, column fits and each paint of the corner.
void SpreadGrid::updateCorner()
{
    if (!corner_)
        return;
    const QString text = model_->Text(0, 0);
    // This return also ends a loop: the corner's paint handler calls this method, and without it
    // each paint would ask for another through update().
    if (corner_->text() == text)
        return;
    corner_->setText(text);
    corner_->update();
    // The row headers (and with them the corner) as wide as the corner's text,
    // once the current layout pass is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read again here, since the text may have changed between the queuing of this call
            // and its run.
            const QString label = corner_->text();
            if (label.isEmpty())
                return;
            const int needed = horizontalHeader()->fontMetrics().horizontalAdvance(label) +
                               2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
            QHeaderView* rows = verticalHeader();
            // Like the columns, the row headers are only widened, so a shorter text later leaves
            // the width as it is.
            if (rows->width() >= needed)
                return;
            rows->setMinimumWidth(needed);
            // SetColWidth for column 0 fixes the width, which sets the maximum as well as the
            // minimum. The maximum has to rise too, or it would hold the header at the old width.
            rows->setMaximumWidth(std::max(rows->maximumWidth(), needed));
            // The table view places its headers and viewport from these bounds, and this makes it
            // do so now.
            updateGeometries();
        },
        Qt::QueuedConnection);
}

namespace {
// "0", "7", "2500": up to 15 digits without a leading zero, which a number
// cell without decimals shows exactly as stored.
bool IsPlainWholeNumber(const QString& text)
{
    const qsizetype n = text.size();
    // Examples that fail: "007" for its leading zero, "-5" for its sign in the loop below, "2.0"
    // for its point. Such texts are measured as DisplayText shows them instead.
    if (n == 0 || n > 15 || (n > 1 && text.at(0) == QLatin1Char('0')))
        return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

// Finds for each column the larger of its title's width and its widest text's width, and widens
// the column if that is more than it has. Bounds are in grid coordinates and row 0 stands for the
// titles; bounds outside the grid are cut to it, so a grid without columns returns early.
void SpreadGrid::fitColumns(int first, int last, int firstRow, int lastRow)
{
    first = std::max(first, 1);
    last = std::min(last, MaxCols());
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, MaxRows());
    if (first > last || firstRow > lastRow)
        return;
    updateCorner();
    // No cell's text is laid out on its own: widths are estimated from the
    // characters' advances (the digits of numbers all have one advance), the
    // shown text of a number cell with decimals is made once per stored text,
    // and only the widest text of each column is laid out whole.
    TextWidths body(font());
    // A column title is measured as the header draws it: bold (the title of
    // the column holding the current cell is), inside the header's margins.
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    TextWidths header(titleFont);
    const int titleMargin =
        2 * horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    // One table for each number of decimals from 0 to 15, because the same stored text is shown
    // differently by each: 12.5 may appear as 12.50 in one column and 12.500 in another. The
    // tables serve all columns of one call.
    std::array<QHash<QString, double>, 16> shownWidths; // number cells, by decimals
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    // Rows taken whole may come with their texts' widths, measured where they
    // were built in this grid's font: the blocks of rows without number cells
    // are not passed over here.
    const RowBlockWidths* measured = model_->AdoptedWidths();
    // Widths measured elsewhere hold only for the same font and the same grid size. If either
    // differs, they are put aside and the rows are measured here.
    if (measured && !(measured->font == font() && measured->rows == MaxRows() && measured->cols == MaxCols()))
        measured = nullptr;
    for (int c = first; c <= last; ++c) {
        int wanted = 0; // pixels
        if (firstRow == 0) {
            const QString text = model_->DisplayText(c, 0);
            if (!text.isEmpty())
                wanted = static_cast<int>(std::ceil(header.exact(text))) + titleMargin;
        }
        // The first row of the widest text, rows taken in order.
        double widest = 0;
        int widestRow = 0;
        const auto consider = [&widest, &widestRow](int r, double width) {
            // The strict comparison keeps the first of several equally wide rows, and a width of 0
            // never sets widestRow, which then stays 0 for a column without text.
            if (width > widest) {
                widest = width;
                widestRow = r;
            }
        };
        const auto measureRows = [&](int from, int to) {
            rowsMeasured_ += static_cast<std::size_t>(std::max(to - from + 1, 0));
            model_->ForEachText(c, from, to, [&](int r, const QString& text, const CellFormat& f) {
                double width = 0;
                if ((f.type == CellType::Float || f.type == CellType::Number) &&
                    !(f.decimals == 0 && IsPlainWholeNumber(text))) {
                    // The index is held to 0..15 so that it cannot leave the 16 tables, whatever
                    // the format says.
                    QHash<QString, double>& known =
                        shownWidths[static_cast<std::size_t>(std::clamp<int>(f.decimals, 0, 15))];
                    auto found = known.constFind(text);
                    // A column that repeats a value many times makes its shown text once and finds
                    // the width here afterwards.
                    if (found == known.cend())
                        found = known.insert(text, body.estimate(model_->DisplayText(c, r)));
                    width = *found;
                } else {
                    // Texts, and whole numbers shown as they are stored.
                    width = body.estimate(text);
                }
                consider(r, width);
            });
        };
        // Row 0 has been dealt with as the title, so texts are taken from row 1 on.
        const int from = std::max(firstRow, 1);
        if (!measured) {
            measureRows(from, lastRow);
        } else {
            constexpr int kBlock = RowBlockWidths::kBlockRows;
            // If a block held 100 rows, from = 250 would start at b = 2, rows 201 to 300. That
            // block begins before 250, so rows 250 to 300 would be measured directly, and the next
            // full block could use its stored width.
            for (int b = (from - 1) / kBlock; b * kBlock < lastRow; ++b) {
                const int blockFirst = b * kBlock + 1, blockLast = std::min(blockFirst + kBlock - 1, MaxRows());
                // A stored width is used only if the block lies wholly inside the wanted rows and
                // its texts are shown as stored. The rest goes through measureRows, cut to the
                // wanted rows.
                if (blockFirst >= from && blockLast <= lastRow && model_->TextsShownAsStored(c, blockFirst, blockLast)) {
                    const RowBlockWidths::Widest& block = measured->of(c, b);
                    if (block.row > 0)
                        consider(block.row, block.width);
                } else {
                    measureRows(std::max(blockFirst, from), std::min(blockLast, lastRow));
                }
            }
        }
        if (widestRow > 0) {
            // The estimate chose the row; the exact layout of that one text gives the width. The
            // larger of the two is kept, so the column is not made narrower than the estimate.
            const double text = std::max(widest, body.exact(model_->DisplayText(c, widestRow)));
            wanted = std::max(wanted, static_cast<int>(std::ceil(text)) + margin);
        }
        // Only ever widens, so a width set by the user or by SetColWidth stays when the texts fit
        // in it.
        if (wanted > columnWidth(c - 1))
            setColumnWidth(c - 1, wanted);
    }
}

void SpreadGrid::SetColHeaderRows(int n)
{
    model_->SetColHeaderRows(n);
    horizontalHeader()->setVisible(n > 0);
}

void SpreadGrid::SetRowHeaderCols(int n)
{
    model_->SetRowHeaderCols(n);
    verticalHeader()->setVisible(n > 0);
}

// ------------------------------------------------------------- block format

template <class F>
void SpreadGrid::formatCurrent(F&& change)
{
    // With BlockMode off, Col2 and Row2 are ignored and may hold old values. The selection on
    // screen plays no part here.
    if (blockMode_)
        model_->ChangeFormat(col_, row_, col2_, row2_, change);
    else
        model_->ChangeFormat(col_, row_, col_, row_, change);
}

void SpreadGrid::SetCellType(CellType type)
{
    formatCurrent([type](CellFormat& f) { f.type = type; });
}

void SpreadGrid::SetTypeDecimalPlaces(int decimals)
{
    // Limited before the value is narrowed to 8 bits: 300 becomes 15 instead of wrapping to 44.
    // fitColumns also counts on the range 0 to 15.
    formatCurrent([decimals](CellFormat& f) { f.decimals = static_cast<std::int8_t>(std::clamp(decimals, 0, 15)); });
}

void SpreadGrid::SetTypeNumberRange(double minimum, double maximum)
{
    formatCurrent([=](CellFormat& f) {
        // Besides bounding the input, these two values are quoted to the user by RefusalMessage.
        f.minimum = minimum;
        f.maximum = maximum;
    });
}

void SpreadGrid::SetTypeHAlign(CellAlign align)
{
    formatCurrent([align](CellFormat& f) { f.align = align; });
}

void SpreadGrid::SetBackColor(const QColor& color)
{
    formatCurrent([&color](CellFormat& f) {
        // An invalid colour takes the cell's own colour away. Its rgba() is still a number, so the
        // flag has to tell that there is none.
        f.hasBackColor = color.isValid();
        f.backColor = color.rgba();
    });
}

void SpreadGrid::SetLock(bool locked)
{
    formatCurrent([locked](CellFormat& f) { f.locked = locked; });
}

// ----------------------------------------------------------------- geometry

double SpreadGrid::charWidth() const { return std::max(1.0, fontMetrics().averageCharWidth() * 1.0); }

double SpreadGrid::ColWidth(int col) const
{
    // Column 0 is the row header widget, which is not a section of the table and so is asked
    // separately.
    const int pixels = col == 0 ? verticalHeader()->width() : columnWidth(col - 1);
    return pixels / charWidth();
}

void SpreadGrid::SetColWidth(int col, double width)
{
    // A width of 10 at 7 pixels a character gives 74 pixels. The 4 extra pixels are counted by
    // ColWidth, which then returns about 10.57 and not 10.
    const int pixels = static_cast<int>(std::lround(width * charWidth())) + 4;
    if (col == -1) {
        // The default size serves columns added later; the loop sets those that exist now.
        horizontalHeader()->setDefaultSectionSize(pixels);
        for (int c = 0; c < MaxCols(); ++c)
            setColumnWidth(c, pixels);
    } else if (col == 0) {
        verticalHeader()->setFixedWidth(pixels);
    } else if (col <= MaxCols()) {
        setColumnWidth(col - 1, pixels);
    }
}

double SpreadGrid::RowHeight(int row) const
{
    const int pixels = row == 0 ? horizontalHeader()->height() : rowHeight(row - 1);
    // A point is 1/72 inch: 20 pixels at 96 dots per inch are 15 points. SetRowHeight goes the
    // other way, 12 points giving 16 pixels.
    return pixels * 72.0 / std::max(1, logicalDpiY());
}

void SpreadGrid::SetRowHeight(int row, double height)
{
    const int pixels = static_cast<int>(std::lround(height * logicalDpiY() / 72.0));
    if (row == -1) {
        verticalHeader()->setDefaultSectionSize(pixels);
    } else if (row == 0) {
        horizontalHeader()->setFixedHeight(pixels);
    } else if (row <= MaxRows()) {
        setRowHeight(row - 1, pixels);
    }
}

// ---------------------------------------------------- active cell, selection

int SpreadGrid::ActiveCol() const
{
    const QModelIndex i = currentIndex();
    // Before any cell has been current, column 1 stands in, or 0 in a grid without columns.
    // ActiveRow does the same for rows.
    return i.isValid() ? i.column() + 1 : (MaxCols() > 0 ? 1 : 0);
}

int SpreadGrid::ActiveRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : (MaxRows() > 0 ? 1 : 0);
}

void SpreadGrid::SetActiveCell(int col, int row)
{
    // A cell outside the grid is ignored and the active cell stays where it is.
    if (col < 1 || row < 1 || col > MaxCols() || row > MaxRows())
        return;
    // This passes through currentChanged, so a LeaveCell handler can still keep the cursor in the
    // old cell.
    setCurrentIndex(model_->index(row - 1, col - 1));
}

SpreadGrid::EnterStep SpreadGrid::StepOnEnter(int recordEnd) const
{
    // Only works out the target; the caller moves. With 10 rows and recordEnd 3, Enter at column
    // 3, row 10 gives column 1, row 11 with nextRecord and belowLastRow set, while at column 2,
    // row 4 it gives column 2, row 5.
    EnterStep step;
    // The upper bound is raised to at least 1 because std::clamp needs its lower bound not to
    // exceed its upper one.
    const int col = std::clamp(ActiveCol(), 1, std::max(1, MaxCols()));
    const int row = std::max(1, ActiveRow());
    step.nextRecord = recordEnd > 0 && col >= recordEnd;
    step.col = step.nextRecord ? 1 : col;
    step.row = row + 1;
    step.belowLastRow = step.row > MaxRows();
    return step;
}

namespace {
struct Block {
    int col = 0, row = 0, col2 = 0, row2 = 0;
};

// Returns the smallest block around all selected cells, both corners included.
Block selectedBlock(const SpreadGrid& grid, const QItemSelectionModel* selection)
{
    Block b;
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList{};
    if (indexes.isEmpty()) {
        b.col = b.col2 = grid.ActiveCol();
        b.row = b.row2 = grid.ActiveRow();
        return b;
    }
    // The minimums start at the largest int so that the first cell sets them; the maximums start
    // at 0, below any grid coordinate.
    b.col = b.row = std::numeric_limits<int>::max();
    for (const QModelIndex& i : indexes) {
        b.col = std::min(b.col, i.column() + 1);
        b.col2 = std::max(b.col2, i.column() + 1);
        b.row = std::min(b.row, i.row() + 1);
        b.row2 = std::max(b.row2, i.row() + 1);
    }
    return b;
}
} // namespace

// Each of these four goes through the whole selection again, which counts when a large block is
// selected and they are called in a loop.
int SpreadGrid::SelBlockCol() const { return selectedBlock(*this, selectionModel()).col; }
int SpreadGrid::SelBlockCol2() const { return selectedBlock(*this, selectionModel()).col2; }
int SpreadGrid::SelBlockRow() const { return selectedBlock(*this, selectionModel()).row; }
int SpreadGrid::SelBlockRow2() const { return selectedBlock(*this, selectionModel()).row2; }

void SpreadGrid::SetSelection(int col, int row, int col2, int row2)
{
    // With -1 the matching second bound is replaced, whatever was passed: (-1, 3, 0, 3) selects
    // the whole of row 3.
    if (col == -1) {
        col = 1;
        col2 = MaxCols();
    }
    if (row == -1) {
        row = 1;
        row2 = MaxRows();
    }
    // Bounds past the edge are cut to it, so col2 = 99 in a grid of 8 columns becomes 8.
    col = std::clamp(col, 1, std::max(1, MaxCols()));
    col2 = std::clamp(col2, 1, std::max(1, MaxCols()));
    row = std::clamp(row, 1, std::max(1, MaxRows()));
    row2 = std::clamp(row2, 1, std::max(1, MaxRows()));
    if (MaxCols() < 1 || MaxRows() < 1)
        return;
    const QItemSelection selection(model_->index(row - 1, col - 1), model_->index(row2 - 1, col2 - 1));
    // Selects without moving the current cell: LeaveCell is not asked, and ClipboardPaste still
    // fills from the active cell.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// ---------------------------------------------------------------- clipboard

QString SpreadGrid::ColumnName(int col) const
{
    const QString title = model_->Text(col, 0);
    // A title that another column shares ("Length" at tagging and at
    // recapture) comes with the column's number.
    bool shared = false;
    for (int c = 1; c <= model_->MaxCols() && !shared; ++c)
        shared = c != col && model_->Text(c, 0) == title;
    return title.isEmpty() ? QString::number(col)
           : shared        ? QStringLiteral("%1 ('%2')").arg(QString::number(col), title)
                           : QStringLiteral("'%1'").arg(title);
}

QString SpreadGrid::RefusalMessage(int col, int row) const
{
    const CellFormat f = model_->Format(col, row);
    const QString column = ColumnName(col);
    // Up to ten decimals with no trailing zeros, so that a bound such as 0.5 is not padded out.
    const auto bound = [](double x) { return FormatNumber(x, QStringLiteral("0.##########")); };
    return QStringLiteral("The input in column %1, row %2 is invalid. Please enter a number from %3 to %4.")
        .arg(column)
        .arg(row)
        .arg(bound(f.minimum), bound(f.maximum));
}

void SpreadGrid::ShowRefusal(int col, int row) const
{
    showRefusal(RefusalMessage(col, row));
}

QString SpreadGrid::SelectionText() const
{
    const Block b = selectedBlock(*this, selectionModel());
    QString out;
    for (int r = b.row; r <= b.row2; ++r) {
        for (int c = b.col; c <= b.col2; ++c) {
            if (c > b.col)
                out += QLatin1Char('\t');
            out += Text(c, r);
        }
        // Each row ends in a line break, the last one too: a block of two by two gives
        // "a\tb\nc\td\n". PasteText takes that last break off again.
        out += QLatin1Char('\n');
    }
    return out;
}

void SpreadGrid::ClipboardCopy() { QApplication::clipboard()->setText(SelectionText()); }

void SpreadGrid::ClipboardCut()
{
    // The copy has to come first, as the loop below empties the cells it reads. Locked cells are
    // copied but keep their text.
    ClipboardCopy();
    // The block is fixed before the first cell is emptied, so a Change handler that alters the
    // selection does not alter which cells are cut.
    const Block b = selectedBlock(*this, selectionModel());
    for (int r = b.row; r <= b.row2; ++r)
        for (int c = b.col; c <= b.col2; ++c)
            if (model_->IsEditable(c, r) && !Text(c, r).isEmpty()) {
                SetText(c, r, QString());
                emit Change(c, r);
            }
}

int SpreadGrid::PasteText(int col, int row, const QString& text)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Without this the break after the last row would count as one more row holding a single empty
    // item, and would empty a cell below the pasted block.
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    int written = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // "1\t2\n3\t4" pasted at column 2, row 5 fills columns 2 and 3 of rows 5 and 6. Rows and
        // columns beyond the grid are dropped; none are added.
        const int r = row + i;
        if (r > MaxRows())
            break;
        const QStringList items = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < items.size(); ++j) {
            const int c = col + j;
            if (c > MaxCols())
                break;
            // Goes through the model's setData as typing does. A cell that does not take its item
            // is left out of the count without a message, and the paste carries on with the next
            // one.
            if (model_->setData(model_->index(r - 1, c - 1), items[j], Qt::EditRole))
                ++written;
        }
    }
    return written;
}

void SpreadGrid::ClipboardPaste() { PasteText(ActiveCol(), ActiveRow(), QApplication::clipboard()->text()); }

// ------------------------------------------------------------------- events

bool SpreadGrid::filterKey(QKeyEvent* event)
{
    const QString text = event->text();
    // Keys without one printable character, such as Enter, Backspace or the arrows, are not
    // offered to KeyPress and go on as usual.
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    int key = text.at(0).unicode();
    emit KeyPress(&key);
    // Only 0 has an effect. A handler that writes another character code does not change what is
    // typed.
    return key == 0;
}

bool SpreadGrid::event(QEvent* event)
{
    // The grid's own Copy, Cut, Paste and Delete come before the window's
    // shortcuts of the same keys: each acts once, on this grid.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste) || (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier)) {
            // Accepting the override tells Qt to deliver the key as an ordinary key press, which
            // keyPressEvent then handles, instead of triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

bool SpreadGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Two kinds of objects are watched: the corner button, whose painting is replaced, and the
    // cell editors, whose typed characters are offered to KeyPress.
    if (watched == corner_ && event->type() == QEvent::Paint && corner_) {
        // The corner drawn as a header section with the text of cell (0, 0).
        updateCorner();
        QStylePainter painter(corner_);
        QStyleOptionHeader option;
        option.initFrom(corner_);
        option.rect = corner_->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = corner_->text();
        option.textAlignment = Qt::AlignCenter;
        option.state |= QStyle::State_Raised;
        painter.drawControl(QStyle::CE_Header, option);
        // Returning true keeps the button from painting itself over the text just drawn.
        return true;
    }
    // A swallowed character stops here and does not reach the editor.
    if (event->type() == QEvent::KeyPress && filterKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QTableView::eventFilter(watched, event);
}

void SpreadGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        ClipboardCopy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        ClipboardCut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        ClipboardPaste();
        return;
    }
    // While a cell is being typed into, Delete belongs to the text in the editor and must not
    // empty the selected cells.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        const Block b = selectedBlock(*this, selectionModel());
        for (int r = b.row; r <= b.row2; ++r)
            for (int c = b.col; c <= b.col2; ++c)
                if (model_->IsEditable(c, r) && !Text(c, r).isEmpty()) {
                    SetText(c, r, QString());
                    emit Change(c, r);
                }
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && enterMovesDown_ && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        MaxRows() > 0 && MaxCols() > 0) {
        const EnterStep step = StepOnEnter();
        // On the last row the Enter key falls through: in the last column it emits Advance below,
        // elsewhere it goes on to the table view.
        if (!step.belowLastRow) {
            SetActiveCell(step.col, step.row);
            return;
        }
    }
    // Tested before the table view gets the key, as its own Tab handling would move the cursor
    // away from the last cell.
    if ((event->key() == Qt::Key_Tab || enter) && ActiveCol() == MaxCols() && ActiveRow() == MaxRows()) {
        emit Advance();
        return;
    }
    // With no editor open, a typed character is offered to KeyPress before the table view can open
    // an editor with it; if swallowed, the cell stays closed.
    if (filterKey(event))
        return;
    QTableView::keyPressEvent(event);
}

void SpreadGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The table view goes first, so that handlers of MouseUp find the selection as the click left
    // it.
    QTableView::mouseReleaseEvent(event);
    const int button = event->button() == Qt::LeftButton    ? 1
                       : event->button() == Qt::RightButton ? 2
                       : event->button() == Qt::MiddleButton ? 4
                                                             : 0;
    // The modifiers are added up as bits: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    const QPoint p = event->position().toPoint();
    emit MouseUp(button, shift, p.x(), p.y());
}

void SpreadGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    // Sent before the table view handles the double click, which may open the cell's editor. A
    // double click outside the cells sends nothing.
    if (i.isValid())
        emit DblClick(i.column() + 1, i.row() + 1);
    QTableView::mouseDoubleClickEvent(event);
}

void SpreadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt calls this after the current cell has moved, so a veto means moving back. The first cell
    // to become current has no previous one and raises no question.
    if (!restoring_ && previous.isValid() && current.isValid() && current != previous) {
        bool cancel = false;
        emit LeaveCell(previous.column() + 1, previous.row() + 1, current.column() + 1, current.row() + 1, &cancel);
        if (cancel) {
            // Moving back calls this method again. The flag stops that inner call from asking
            // LeaveCell about the return trip, which a handler could refuse as well.
            restoring_ = true;
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
            restoring_ = false;
            return;
        }
    }
    QTableView::currentChanged(current, previous);
}

// ----------------------------------------------------------------- printing

int SpreadGrid::RenderSheet(QPainter& painter, const QRectF& page, const std::function<bool()>& newPage)
{
    const int rows = DataRowCnt();
    const int cols = DataColCnt();
    // Measured on the painter's own device, as a printer's pixels are much finer than the screen's
    // and the grid's column widths would not fit.
    const QFontMetricsF fm(painter.font(), painter.device());
    const double lineHeight = fm.height() * 1.4;
    const double padding = fm.averageCharWidth() * 0.5;

    // Column widths from the widest text of each column.
    std::vector<double> widths(static_cast<std::size_t>(cols + 1), 0.0);
    // Indexes of widths are grid columns, with 0 for the row headers. Without row headers that
    // entry stays 0 and is not drawn.
    const int firstCol = PrintRowHeaders ? 0 : 1;
    const int firstRow = PrintColHeaders ? 0 : 1;
    for (int c = firstCol; c <= cols; ++c) {
        // A column is at least as wide as four digits, even when its texts are shorter or empty.
        double w = fm.horizontalAdvance(QStringLiteral("0000"));
        for (int r = firstRow; r <= rows; ++r)
            w = std::max(w, fm.horizontalAdvance(model_->DisplayText(c, r)));
        widths[static_cast<std::size_t>(c)] = w + 2 * padding;
    }

    const QStringList headerLines = SplitPrintHeader(PrintHeader);

    int pages = 0;
    int r = 1;
    int c0 = 1;
    // Pages run down the rows first, then across the column bands.
    while (c0 <= std::max(cols, 1)) {
        double x = 0;
        int c1 = c0;
        const double headerWidth = firstCol == 0 ? widths[0] : 0.0;
        x = headerWidth;
        // Adds columns to the band while they fit. On a page 500 wide with row headers of 50 and
        // columns of 200, columns 1 and 2 reach 450 and the third starts the next band. The first
        // column is taken even if wider than the page, as the outer loop would otherwise not move
        // on.
        while (c1 <= cols && (c1 == c0 || x + widths[static_cast<std::size_t>(c1)] <= page.width()))
            x += widths[static_cast<std::size_t>(c1++)];
        const int lastCol = std::max(c0, c1 - 1);
        r = 1;
        do {
            // The caller has the first page open already, so newPage is asked only from the second
            // on. If it fails, printing stops and the pages drawn so far are returned.
            if (pages > 0 && !newPage())
                return pages;
            ++pages;
            double y = page.top();
            for (const QString& line : headerLines) {
                painter.drawText(QRectF(page.left(), y, page.width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                                 line);
                y += lineHeight;
            }
            auto drawRow = [&](int row) {
                double cx = page.left();
                for (int c = firstCol; c <= lastCol; ++c) {
                    // Columns of earlier bands are skipped, but column 0 is not, so the row
                    // headers are repeated on every band.
                    if (c > 0 && c < c0)
                        continue;
                    const double w = widths[static_cast<std::size_t>(c)];
                    const QRectF cellRect(cx, y, w, lineHeight);
                    const CellFormat f = model_->Format(c, row);
                    // Under the default alignment numbers go right and other cells left. Row 0 is
                    // centred below whatever its format says.
                    const bool right = f.align == CellAlign::Right ||
                                       (f.align == CellAlign::Default &&
                                        (f.type == CellType::Float || f.type == CellType::Number));
                    const Qt::Alignment align =
                        (row == 0 ? Qt::AlignHCenter
                                  : (right ? Qt::AlignRight : f.align == CellAlign::Center ? Qt::AlignHCenter
                                                                                            : Qt::AlignLeft)) |
                        Qt::AlignVCenter;
                    painter.drawText(cellRect.adjusted(padding, 0, -padding, 0), align, model_->DisplayText(c, row));
                    if (PrintGrid)
                        painter.drawRect(cellRect);
                    cx += w;
                }
                y += lineHeight;
            };
            // Taken after the header lines, so that the border encloses the table and not the text
            // above it.
            const double top = y;
            if (firstRow == 0)
                drawRow(0);
            // At least one row a page, so that a page too small for its
            // header still moves on.
            const int firstOnPage = r;
            while (r <= rows && (y + lineHeight <= page.bottom() || r == firstOnPage)) {
                drawRow(r);
                ++r;
            }
            if (PrintBorder)
                painter.drawRect(QRectF(page.left(), top, x, y - top));
        } while (r <= rows);
        // The next band starts after the last column drawn, with its rows from the top again.
        c0 = lastCol + 1;
    }
    return pages;
}

QStringList SpreadGrid::SplitPrintHeader(const QString& header)
{
    if (header.isEmpty())
        return {};
    QStringList lines = header.split(QStringLiteral("/n"));
    // Spaces around the mark go, and empty lines stay: "Catch /n/n 2nd haul" gives "Catch", an
    // empty line and "2nd haul".
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

int SpreadGrid::PrintSheet(QPrinter& printer)
{
    // The document name has to be set before the painter begins, because that is when the print
    // job starts.
    if (!PrintJobName.isEmpty())
        printer.setDocName(PrintJobName);
    QPainter painter;
    // 0 pages tells the caller that the printer could not be opened.
    if (!painter.begin(&printer))
        return 0;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only the size of the printable area is passed on, placed at (0, 0), because the painter's
    // origin on a printer is the corner of that area by default.
    const int pages =
        RenderSheet(painter, QRectF(0, 0, page.width(), page.height()), [&printer] { return printer.newPage(); });
    painter.end();
    return pages;
}
