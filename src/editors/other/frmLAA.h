#pragma once
// The editor of a length-at-age file: for one species and one sampling date,
// observations of age and length with a weighting factor. cmbLAA: length
// unit, type of measurement, age unit; lblLAA: 0 to 5.
#include "editors/other/AgeTableEditor.h"

class frmLAA : public AgeTableEditor {
    Q_OBJECT
public:
    explicit frmLAA(QWidget* parent = nullptr);

    TANVO_AGE_TABLE_CONTROLS(LAA)

protected:
    // Saves through the one writer of length-at-age files.
    void writeRecords(Database& db) override;
};
