#pragma once
// The editor of a catch-at-age file: for one species, the catch of each age
// group with a weighting factor. The file's sampling date is kept but not
// shown; a new file carries 10 July 2000.
#include "editors/other/AgeTableEditor.h"

class frmCAA : public AgeTableEditor {
    Q_OBJECT
public:
    explicit frmCAA(QWidget* parent = nullptr);

    // The controls under the window's own names.
    std::array<QGroupBox*, 3>& fraCAA = fra;
    std::vector<QLabel*>& lblCAA = lbl;          // 0, 1, 3 and 4
    std::array<QLineEdit*, 2>& txtCAA = txt;     // species name, other identifier
    QDateEdit*& dtCAA = dt;                      // hidden
    std::vector<QComboBox*>& cmbCAA = cmb;       // catch unit, age unit
    QTextEdit*& rtxtCAA = rtxt;
};
