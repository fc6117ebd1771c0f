#pragma once
// The editor of a variable-class length-frequency file (.vlf): one sample's
// frequencies in length classes of unequal width, one class per grid row
// (From, To, Frequency), under the sample's header.
//
// Entering classes: leaving an empty From fills it 0.01 above the To of the
// class before (0 on the first row); leaving an empty To fills the next whole
// number above From and an empty Frequency gets 1; Enter in the Frequency
// column starts the next class, and moving on past the last cell checks the
// class and appends the next one.
#include "editors/lf/LFSampleEditor.h"

#include <cstdint>

class QCheckBox;

// The address named when the window is to be saved as a grouped file.
QString ProjectWebAddress();
// Shown when the window is to be saved as a grouped file.
QString VLFSaveAsGroupedMessage();

class frmVLF : public LFSampleEditor {
    Q_OBJECT
public:
    explicit frmVLF(QWidget* parent = nullptr);

    // Fills the cell (col, row) that the user is leaving, when it is empty and
    // the fill rules give it a value.
    void CheckCellValues(std::int32_t& col, std::int32_t& row);

    // ---- controls, with the names of the window's design
    TANVO_SAMPLE_EDITOR_CONTROLS(VLF)
    QCheckBox* chkDecimal = nullptr; // "Display decimal position"

protected:
    void formatRows(int first, int last) override;
    bool prepareSave(const QString& path) override;
    void writeHeader(Database& db, const ULFHeader& header) const override;
    bool writeMeasures(Database& db, QString* error) const override;
    void fillReportData(SpreadGridModel& out, int rows) override;
    bool gridEnter() override;
    void advance() override;
    // The fill rules, then no move into the empty rows below the data.
    void leaveCell(int col, int row, int newCol, int newRow, bool* cancel) override;
    // A name ending in ".lfq" is refused; any other name is saved as a
    // variable-class file (".vlf" added when it has another ending).
    bool refuseSaveAsName(const QString& path) override;

private:
    // Writes a single-precision value into an empty cell; false when the cell was not empty.
    bool fillCell(int col, int row, float value);
};
