#pragma once
// The spreadsheet grid of every data and result table: a QTableView over a
// SpreadGridModel, addressed with the program's grid coordinates (rows and
// columns from 1, row 0 the column headers, column 0 the row headers, -1 for
// all). Data operations are forwarded to the model; the widget adds the
// current cell and block (Col, Row, Col2, Row2, BlockMode), the active cell
// and the selected block, column widths and row heights, the clipboard,
// printing and the events the windows handle.
#include "common/SpreadGridModel.h"

#include <QStringList>
#include <QTableView>

#include <cstddef>
#include <functional>

class QPrinter;
class QPainter;

class SpreadGrid : public QTableView {
    Q_OBJECT
public:
    explicit SpreadGrid(QWidget* parent = nullptr);

    SpreadGridModel* model() const { return model_; }
    // The grid helpers take the model; a grid passes for its model.
    operator SpreadGridModel&() const { return *model_; }

    // ---- size and content (see SpreadGridModel)
    int MaxRows() const { return model_->MaxRows(); }
    int MaxCols() const { return model_->MaxCols(); }
    void SetMaxRows(int rows) { model_->SetMaxRows(rows); }
    void SetMaxCols(int cols) { model_->SetMaxCols(cols); }
    int DataRowCnt() const { return model_->DataRowCnt(); }
    int DataColCnt() const { return model_->DataColCnt(); }
    int ColHeaderRows() const { return model_->ColHeaderRows(); }
    int RowHeaderCols() const { return model_->RowHeaderCols(); }
    void SetColHeaderRows(int n);
    void SetRowHeaderCols(int n);
    QString Text(int col, int row) const { return model_->Text(col, row); }
    void SetText(int col, int row, const QString& text) { model_->SetText(col, row, text); }
    void SetNumber(int col, int row, double value) { model_->SetNumber(col, row, value); }
    bool IsCellEmpty(int col, int row) const { return model_->IsCellEmpty(col, row); }

    // ---- structure (MaxRows and MaxCols unchanged)
    void InsertRows(int row, int count) { model_->InsertRows(row, count); }
    void DeleteRows(int row, int count) { model_->DeleteRows(row, count); }
    void InsertCols(int col, int count) { model_->InsertCols(col, count); }
    void DeleteCols(int col, int count) { model_->DeleteCols(col, count); }
    void ClearRange(int col, int row, int col2, int row2, bool dataOnly) { model_->ClearRange(col, row, col2, row2, dataOnly); }
    void Sort(int col, int row, int col2, int row2, bool byRows, const std::vector<int>& keys,
              const std::vector<SortOrder>& orders)
    {
        model_->Sort(col, row, col2, row2, byRows, keys, orders);
    }
    void SwapColRange(int col, int col2, int dest) { model_->SwapColRange(col, col2, dest); }
    bool SaveTabFile(const QString& path, bool withHeaders = false, QString* error = nullptr) const
    {
        return model_->SaveTabFile(path, withHeaders, error);
    }

    // ---- the current cell and block
    int Col() const { return col_; }
    int Row() const { return row_; }
    int Col2() const { return col2_; }
    int Row2() const { return row2_; }
    void SetCol(int col) { col_ = col; }
    void SetRow(int row) { row_ = row; }
    void SetCol2(int col) { col2_ = col; }
    void SetRow2(int row) { row2_ = row; }
    bool BlockMode() const { return blockMode_; }
    void SetBlockMode(bool on) { blockMode_ = on; }
    // Text of the cell at Col, Row.
    QString Text() const { return model_->Text(col_, row_); }
    void SetText(const QString& text) { model_->SetText(col_, row_, text); }
    // Formats of the current block (BlockMode on) or cell (off).
    void SetCellType(CellType type);
    void SetTypeDecimalPlaces(int decimals);
    void SetTypeNumberRange(double minimum, double maximum);
    void SetTypeHAlign(CellAlign align);
    void SetBackColor(const QColor& color);
    void SetLock(bool locked);
    CellType CellTypeAt(int col, int row) const { return model_->Format(col, row).type; }
    void SetLockBackColor(const QColor& color) { model_->SetLockBackColor(color); }

    // ---- geometry: widths in characters (column 0 the row headers, -1 all),
    // heights in points (row 0 the column headers, -1 all)
    double ColWidth(int col) const;
    void SetColWidth(int col, double width);
    double RowHeight(int row) const;
    void SetRowHeight(int row, double height);
    // Widens every column so that its title and its cells' texts show whole
    // (a width set in characters may fall short); never narrows one. The grid
    // does this by itself for the texts it is given afterwards.
    void FitColumnsToTexts() { fitColumns(1, MaxCols(), 0, MaxRows()); }
    // How many rows of a column the grid has passed over to fit it since it
    // was made, a column at a time (rows taken whole with their widths
    // measured, SpreadGridRows::MeasureWidths, are not passed over): for the
    // tests that such rows cost this thread no pass.
    std::size_t RowsMeasuredHere() const { return rowsMeasured_; }

    // ---- active cell and selected block
    int ActiveCol() const;
    int ActiveRow() const;
    void SetActiveCell(int col, int row);
    // True while a cell is being typed into.
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    // Bounds of the selected block; the active cell when nothing is selected.
    int SelBlockCol() const;
    int SelBlockCol2() const;
    int SelBlockRow() const;
    int SelBlockRow2() const;
    void SetSelection(int col, int row, int col2, int row2);

    // ---- Enter in a grid typed into value by value: the cursor goes down its
    // column, as in a spreadsheet, so that a column is typed value, Enter, value.
    struct EnterStep {
        int col = 1;
        int row = 1;
        bool nextRecord = false;   // from the record's last column to column 1 of the next row
        bool belowLastRow = false; // row is MaxRows() + 1: the caller adds a row there, or stays
    };
    // Where Enter leads from the active cell. recordEnd, when above 0, is the
    // last column of a record: a record typed across with Tab ends with Enter.
    EnterStep StepOnEnter(int recordEnd = 0) const;
    // Enter moves down in a grid of fixed rows; on the last row the cursor stays.
    void SetEnterMovesDown(bool on) { enterMovesDown_ = on; }

    // ---- clipboard: tab-delimited text of the selected block; pasting fills
    // from the active cell, stops at the grid's edge and skips locked cells
    void ClipboardCopy();
    void ClipboardCut();
    void ClipboardPaste();
    QString SelectionText() const;
    // Pastes tab-delimited text at (col, row); returns the number of cells written.
    int PasteText(int col, int row, const QString& text);

    // A column as messages name it: its title in quotes ('F-array'), with
    // its number when another column has the same title (8 ('Length')), its
    // number alone when it has none.
    QString ColumnName(int col) const;
    // Why a text typed into a cell was refused: the cell's accepted range.
    QString RefusalMessage(int col, int row) const;
    // Shows that message as typing shows it (exclamation icon, "Invalid Data").
    void ShowRefusal(int col, int row) const;
    // The text shown in the top-left corner: the text of cell (0, 0).
    QString CornerText() const;

    // ---- printing
    bool PrintBorder = true;
    bool PrintColHeaders = true;
    bool PrintGrid = true;
    bool PrintRowHeaders = true;
    QString PrintJobName;
    // Text printed above the table on every page; "/n" breaks it into lines.
    QString PrintHeader;
    static QStringList SplitPrintHeader(const QString& header);
    // Prints the data area on the printer; returns the number of pages.
    int PrintSheet(QPrinter& printer);
    // Draws the data area into a painter on pages of the given size (device
    // pixels); returns the number of pages. newPage starts each further page.
    int RenderSheet(QPainter& painter, const QRectF& page, const std::function<bool()>& newPage);

signals:
    // A cell's content was changed by the user (typing, pasting, cutting).
    void Change(int col, int row);
    void DblClick(int col, int row);
    // The current cell is about to move; setting *cancel keeps it in place.
    void LeaveCell(int col, int row, int newCol, int newRow, bool* cancel);
    // A typed character; setting *key to 0 swallows it.
    void KeyPress(int* key);
    void MouseUp(int button, int shift, int x, int y);
    // Tab or Enter in the last cell.
    void Advance();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SpreadGridDelegate;
    // Forwards a typed character to KeyPress; true when it was swallowed.
    bool filterKey(QKeyEvent* event);
    template <class F>
    void formatCurrent(F&& change);
    double charWidth() const;
    // Widens the columns first..last so that their texts show whole (never narrows).
    void fitColumns(int first, int last, int firstRow, int lastRow);
    void updateCorner();

    SpreadGridModel* model_;
    int col_ = 1, row_ = 1, col2_ = 1, row2_ = 1;
    bool blockMode_ = false;
    bool restoring_ = false;
    bool enterMovesDown_ = false;
    class QAbstractButton* corner_ = nullptr;
    std::size_t rowsMeasured_ = 0; // RowsMeasuredHere()
};
