#pragma once
// The editor of a means-and-s.d. file: the file header in labelled boxes and
// one grid row per length component (day, month and year of its sample, mean
// length and standard deviation). Each row carries its own date, so the
// window has no date picker and no type of measurement. Nothing reaches the
// file before the save, which rewrites it whole. What component separation
// stored beyond the window's fields (the type of measurement, the number of
// fish of each component) is kept with the file and its rows.
#include "datafiles/MSDWriter.h"
#include "editors/frame/EditorFrame.h"

#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class frmMSD : public EditorFrame {
    Q_OBJECT
public:
    explicit frmMSD(QWidget* parent = nullptr);

    // Fills a date or mean cell the user left empty (see the .cpp).
    void CheckCellValues(std::int32_t& col, std::int32_t& row);

    // ---- controls, with the names and indexes of the window's design
    std::array<QGroupBox*, 3>& fraMSD = fra; // "Headers", "Frequencies"
    std::array<QLabel*, 3> lblMSD{};
    std::array<QLineEdit*, 2> txtMSD{}; // species name, other identifier
    std::array<QComboBox*, 1> cmbMSD{}; // unit of length measurement
    QTextEdit*& rtxtMSD = rtxt;

protected:
    std::function<void()> readFile(Database& db) override;
    // The checks of a save and the records to write; false when a check
    // failed (the user has been told) and nothing may be written.
    bool prepareSave(const QString& path) override;
    void writeRecords(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;
    // Enter in the grid: on along the row; after the mean (or the s.d.) to
    // the day of the next row, adding one at the end.
    bool gridEnter() override;
    // One row at the end, its day cell active.
    void advance() override;
    void leaveCell(int col, int row, int, int, bool*) override
    {
        std::int32_t c = col, r = row;
        CheckCellValues(c, r);
    }
    void rowsInserted(int at, int count) override;
    void rowsDeleted(int first, int last) override;
    // The columns' formats, the means and s.d.s with meanDecimals.
    void formatRows(int first, int last) override;
    // A mean typed: every mean is shown with the decimals the means now need.
    void cellChanged(int col, int row) override;

private:
    // The last grid row with a mean; 0 when none.
    int lastRowWithMean() const;
    // The decimals the means and their s.d.s are shown and printed with:
    // those of a length of the file's LengthScale (a means file has no
    // classes: LengthScaleOfLengths of its means, in the unit chosen), two
    // in whole units, three for a file of larvae with means below 1 cm
    // (whatever its largest mean), five for means in metres below one
    // metre. What a cell shows with fewer digits is still saved as it holds.
    int meanDecimals() const;
    // Shows the means and s.d.s of every row with meanDecimals.
    void showMeanDecimals();
    // The number of fish held for grid row r; rows inserted or deleted take
    // theirs with them.
    std::optional<double> populationAt(int row) const;

    // Population of grid row r at index r - 1 (as read from the file).
    std::vector<std::optional<double>> population_;
    // Type_Of_Measurement of the file's header; invalid when unset.
    QVariant measurementType_;
    // What the save being made writes.
    MSDFileContents pending_;
};
