#pragma once
// Z from mean length by Ault and Ehrhardt (1991), which also uses the length
// of the largest fish; the Beverton and Holt window with the Lmax box.
#include "analyses/mortality/frmBHMort.h"

class frmAultErh : public frmBHMort {
    Q_OBJECT
public:
    explicit frmAultErh(QWidget* parent = nullptr) : frmBHMort(true, parent) {}
};
