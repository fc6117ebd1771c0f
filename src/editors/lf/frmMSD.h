#pragma once
// The editor of a means-and-s.d. file: the file header in labelled boxes and
// one grid row per length component (day, month and year of its sample, mean
// length and standard deviation). Each row carries its own date, so the
// window has no date picker and no type of measurement. Nothing reaches the
// file before the save, which rewrites it whole. What component separation
// stored beyond the window's fields (the type of measurement, the number of
// fish of each component) is kept with the file and its rows.
#include "common/EditorWindow.h"

#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class SpreadGrid;
struct MSDFileContents;

class frmMSD : public EditorWindow {
    Q_OBJECT
public:
    explicit frmMSD(QWidget* parent = nullptr);

    QString WindowTypeCode() const override { return QStringLiteral("MSD"); }

    // ---- the editor-window contract
    // Copies the file as last saved to the new name (given the extension
    // ".msd" when it has another), which becomes the caption; the window's
    // unsaved changes stay pending for the next save.
    bool SaveFileAs(const QString& path) override;
    bool SaveFile() override;
    bool PrintFile(QPrinter& printer) override;
    void Export() override;
    bool OpenFile() override;
    void InsertRow() override;
    void DeleteRow() override;
    SpreadGrid* grdData() override { return grdData_; }
    int activeColumn() const override;

    // Fills a date or mean cell the user left empty (see the .cpp).
    void CheckCellValues(std::int32_t& col, std::int32_t& row);
    // Fills the hidden report grid from the window.
    void GenerateOutput();

    bool IsSaved() const { return isSaved_; }
    SpreadGrid* grdOutput() const { return grdOutput_; }

    // ---- controls, with the names and indexes of the window's design
    std::array<QGroupBox*, 2> fraMSD{}; // "Headers", "Frequencies"
    std::array<QLabel*, 3> lblMSD{};
    std::array<QLineEdit*, 2> txtMSD{}; // species name, other identifier
    std::array<QComboBox*, 1> cmbMSD{}; // unit of length measurement
    QLabel* Label1 = nullptr;
    QTextEdit* rtxtMSD = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setupGrid();
    // Cell formats of the five data columns, rows first .. last.
    void formatRows(int first, int last);
    void setRowCount(int rows);
    void markUnsaved() { isSaved_ = false; }
    // One row at the end, its day cell active.
    void addRowAtEnd();
    // Enter in the grid: on along the row; after the mean (or the s.d.) to
    // the day of the next row, adding one at the end.
    void enterInGrid();
    // The checks of a save and the records to write; false when a check
    // failed (the user has been told) and nothing may be written.
    bool collectRows(MSDFileContents& contents, std::vector<int>& emptyRows);
    // The last grid row with a mean; 0 when none.
    int lastRowWithMean() const;
    // The number of fish held for grid row r; rows inserted or deleted take
    // theirs with them.
    std::optional<double> populationAt(int row) const;

    SpreadGrid* grdData_ = nullptr;
    SpreadGrid* grdOutput_ = nullptr;
    std::vector<QWidget*> requiredControls_;
    // Population of grid row r at index r - 1 (as read from the file).
    std::vector<std::optional<double>> population_;
    // Type_Of_Measurement of the file's header; invalid when unset.
    QVariant measurementType_;
    bool isSaved_ = true;
    bool loading_ = false;
};
