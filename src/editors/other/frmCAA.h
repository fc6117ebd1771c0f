#pragma once
// The editor of a catch-at-age file: for one species, the catch of each age
// group with a weighting factor. The file's sampling date is kept but not
// shown (dtCAA is hidden); a new file carries 10 July 2000. cmbCAA: catch
// unit, age unit; lblCAA: 0, 1, 3 and 4.
#include "editors/other/AgeTableEditor.h"

class frmCAA : public AgeTableEditor {
    Q_OBJECT
public:
    explicit frmCAA(QWidget* parent = nullptr);

    TANVO_AGE_TABLE_CONTROLS(CAA)
};
