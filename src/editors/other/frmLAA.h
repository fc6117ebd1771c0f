#pragma once
// The editor of a length-at-age file: for one species and one sampling date,
// observations of age and length with a weighting factor.
#include "editors/other/AgeTableEditor.h"

class frmLAA : public AgeTableEditor {
    Q_OBJECT
public:
    explicit frmLAA(QWidget* parent = nullptr);

    // The controls under the window's own names.
    std::array<QGroupBox*, 3>& fraLAA = fra;
    std::vector<QLabel*>& lblLAA = lbl;          // 0 to 5
    std::array<QLineEdit*, 2>& txtLAA = txt;     // species name, other identifier
    QDateEdit*& dtLAA = dt;
    std::vector<QComboBox*>& cmbLAA = cmb;       // length unit, type of measurement, age unit
    QTextEdit*& rtxtLAA = rtxt;
};
