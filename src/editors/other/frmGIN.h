#pragma once
// The editor of a growth-increment file: tag-and-recapture observations of
// one species, each the date and length at tagging (columns 1 to 4, shaded
// yellow) and at recapture (columns 5 to 8). Before a save every row must be
// complete, both dates real calendar dates, the recapture later than the
// tagging and every value within its column's limits (years 1800 to 2100,
// lengths from the finest their digits write: 0.01 with the two decimals of
// fish of a centimetre and more, 0.00001 for fish of a few millimetres kept
// in metres); a fish that did not grow draws a warning only.
#include "editors/frame/EditorFrame.h"

class QLineEdit;

class frmGIN : public EditorFrame {
    Q_OBJECT
public:
    explicit frmGIN(QWidget* parent = nullptr);

    // Checks the grid before a save (trailing empty rows go first); false,
    // after its message, when the grid cannot be saved.
    bool ValidData();

    std::array<QLabel*, 5> lblGIN{}; // 4 is the note above the grid
    std::array<QLineEdit*, 2> txtGIN{};
    std::array<QComboBox*, 2> cmbGIN{}; // unit, type of measurement
    std::array<QGroupBox*, 3>& fraGIN = fra;
    QTextEdit*& rtxtGIN = rtxt;

protected:
    void writeRecords(Database& db) override;
    std::function<void()> readFile(Database& db) override;
    bool prepareSave(const QString&) override { return ValidData(); }
    bool fillReport(SpreadGridModel& out) override;
};
