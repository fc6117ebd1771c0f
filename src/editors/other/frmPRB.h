#pragma once
// The editor of a probabilities-of-capture file: for one species, the
// probability that a fish of each length class is retained by the gear. The
// catch-curve correction, trawl-type selection and the selection-ogive yield
// per recruit read these files in stored order, taking the class interval
// from the first two rows; the midlength series keeps them ascending with a
// constant step, and a save is refused (naming the row) while an inserted
// row or a typed midlength breaks that. Probabilities above 1 written by
// gillnet selection are shown and saved unchanged: the cell limits bind
// typing only.
#include "editors/other/MidlengthSeriesEditor.h"

class frmPRB : public MidlengthSeriesEditor {
    Q_OBJECT
public:
    explicit frmPRB(QWidget* parent = nullptr);

    std::array<QLabel*, 3> lblPRB{};
    std::array<QLineEdit*, 2> txtPRB{};
    std::array<QComboBox*, 1> cmbPRB{};
    std::array<QGroupBox*, 3>& fraPRB = fra;
    QTextEdit*& rtxtPRB = rtxt;

protected:
    bool prepareSave(const QString& path) override;
    void writeRecords(Database& db) override;
    UnitOfLength lengthUnit() const override;
    std::function<void()> readFile(Database& db) override;
    bool fillReport(SpreadGridModel& out) override;

private:
    // The records the save in progress writes, read once from the grid by
    // prepareSave, which checks their spacing.
    std::vector<Measure> toSave_;
};
