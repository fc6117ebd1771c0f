#pragma once
// The window shared by the editors of the record files (length at age, catch
// at age, growth increments, ...): a "Headers" frame with the file's header
// fields, a data frame with the observation grid grdData and the remarks box,
// and a hidden report grid grdOutput that is printed or exported.
//
// The frame does everything that is the same for every record file: the
// grid's cells and events, inserting and deleting rows, the saved flag,
// closing with unsaved changes, the all-or-nothing save from the template,
// Save As as a copy of the stored file, opening, printing and exporting. An
// editor adds its header boxes, its column layout and the reading, writing
// and reporting of its two tables.
#include "common/EditorWindow.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class Database;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTextEdit;
class SpreadGrid;
class SpreadGridModel;
class Statement;

// One data column of grdData.
struct DataColumnSpec {
    QString title;
    double width = 7; // characters
    int decimals = 2;
    double minimum = 0;
    double maximum = 0;
    bool rightAligned = true;
    QColor backColor; // invalid: the grid's own
};

// Rows of a record table pass through 16-bit numbers in the files' other
// programs, so a window holds at most this many.
inline constexpr int kMaxDataRows = 32767;

// Thrown by an editor's reading when the file does not hold what its type promises.
struct OpenFailure {};

class OtherDataEditor : public EditorWindow {
    Q_OBJECT
public:
    QString WindowTypeCode() const override { return typeCode_; }

    // ---- the editor-window contract
    // Copies the stored file to the path (given the type's extension), which
    // becomes the caption; unsaved edits stay pending for the new file.
    bool SaveFileAs(const QString& path) override;
    bool SaveFile() override;
    bool PrintFile(QPrinter& printer) override;
    void Export() override;
    bool OpenFile() override;
    void InsertRow() override;
    void InsertCol() override {}
    void DeleteRow() override;
    void DeleteCol(std::int16_t column) override { (void)column; }
    SpreadGrid* grdData() override { return grdData_; }
    int activeColumn() const override;

    // Fills the hidden report grid; false when a grid row cannot be reported
    // (the user has been told).
    bool GenerateOutput();
    // Called when the active cell leaves a cell; fills what the editor fills.
    virtual void CheckCellValues(int col, int row)
    {
        (void)col;
        (void)row;
    }

    bool IsSaved() const { return isSaved_; }
    SpreadGrid* grdOutput() const { return grdOutput_; }

    // ---- controls of the frame
    std::array<QGroupBox*, 2> fra{}; // "Headers" and the data frame
    QLabel* Label1 = nullptr;        // "Remarks"
    QTextEdit* rtxt = nullptr;

protected:
    OtherDataEditor(const QString& typeCode, QWidget* parent);

    // ---- building, called from the editor's constructor in this order
    // The header frame's layout: labels in column 0, boxes in column 1, a
    // second label and box of the same row in columns 2 and 3.
    QGridLayout* headerLayout() const { return headerLayout_; }
    // A header text box or list that marks the window unsaved when the user changes it.
    void watchHeaderBox(QWidget* box);
    // The data frame's caption, the grid's columns and corner title, and the
    // boxes that must not be blank on saving; then the window is complete.
    void finishFrame(const QString& dataCaption, const QString& cornerTitle, std::vector<DataColumnSpec> columns,
                     std::vector<QWidget*> requiredControls);
    // Enter in this column (0: none) moves to column 1 of the next row.
    void setEnterColumn(int col) { enterColumn_ = col; }
    // Enter in a header box moves to the next box of the chain, and from the
    // last one into the grid; Enter in alias acts as in aliasOf.
    void setHeaderEnterChain(std::vector<QWidget*> chain, QWidget* alias = nullptr, QWidget* aliasOf = nullptr);
    // A note shown above the grid.
    QLabel* addGridNote(const QString& text);

    // ---- the editor's file format
    // The header record and the measure records, written into the fresh
    // copy of the template (inside one transaction); throws DatabaseError.
    virtual void writeFile(Database& db) = 0;
    // Reads the file into the boxes and the grid; throws OpenFailure or DatabaseError.
    virtual void readFile(Database& db) = 0;
    // Checks before anything is written (after the required fields); false
    // when the save stops (the editor has told the user).
    virtual bool validateForSave() { return true; }
    // Fills the report grid, already cleared; false when a row cannot be
    // reported (the editor has told the user).
    virtual bool fillReport(SpreadGridModel& out) = 0;
    virtual QString printJobName() const = 0;

    // ---- helpers for the editors
    void markUnsaved() { isSaved_ = false; }
    bool isLoading() const { return loading_; }
    // Sets the grid's row count and gives every row the columns' formats.
    void setDataRows(int rows);
    // The shown text of a stored 32-bit number: the shortest text giving the same float.
    static QString singleText(double value);
    // A header text of the first record; OpenFailure when the field is missing or empty (Null).
    static QString requireText(const Statement& row, const char* field);
    static double requireNumber(const Statement& row, const char* field);
    // Chooses the list item equal to the text; OpenFailure when the list has none.
    static void selectListItem(QComboBox* list, const QString& text);
    // The standard part of every report: the three title lines, the header
    // labels and values from row 5, and the remarks in the last row.
    void writeReportHeader(SpreadGridModel& out, const QString& title, const std::vector<QString>& labels,
                           const std::vector<QString>& values) const;
    // "The cell in row r, column c is empty or not a number. ..." for a report.
    static void reportBadCell(int row, int col);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColumnFormats(int firstRow, int lastRow);
    void addRowAtEnd();
    // Enter in the grid: true when it moved the active cell.
    bool enterInGrid();

    QString typeCode_;
    SpreadGrid* grdData_ = nullptr;
    SpreadGrid* grdOutput_ = nullptr;
    QGridLayout* headerLayout_ = nullptr;
    std::vector<DataColumnSpec> columns_;
    std::vector<QWidget*> requiredControls_;
    std::vector<QWidget*> enterChain_;
    QWidget* enterAlias_ = nullptr;
    QWidget* enterAliasOf_ = nullptr;
    QLabel* gridNote_ = nullptr;
    int enterColumn_ = 0;
    bool isSaved_ = true;
    bool loading_ = false;
};
