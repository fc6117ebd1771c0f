#pragma once
// The editor of a value-by-size file: for one species, the value of fish by
// length class in a named currency. It shares the midlength series of the
// probabilities editor, without filling empty rows 1 and 2.
#include "editors/other/MidlengthSeriesEditor.h"

class frmVAL : public MidlengthSeriesEditor {
    Q_OBJECT
public:
    explicit frmVAL(QWidget* parent = nullptr);

    std::array<QLabel*, 4> lblVAL{};
    std::array<QLineEdit*, 3> txtVAL{}; // species, other identifier, currency
    std::array<QComboBox*, 1> cmbVAL{};
    std::array<QGroupBox*, 3>& fraVAL = fra;
    QTextEdit*& rtxtVAL = rtxt;

protected:
    void writeRecords(Database& db) override;
    UnitOfLength lengthUnit() const override;
    std::function<void()> readFile(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;
};
