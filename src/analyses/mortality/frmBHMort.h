#pragma once
// Z from the mean length of the fish above a cut-off length: the Beverton and
// Holt (1956) estimator here, and with the largest length the Ault and
// Ehrhardt (1991) estimator in the derived window frmAultErh.
#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

class frmBHMort : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kClose = 1 };
    explicit frmBHMort(QWidget* parent = nullptr);

    void cmdBHMort_Click(int index);

    // 0 Loo, 1 K, 2 Lmean, 3 L', 4 the result, 5 Lmax (Ault and Ehrhardt only).
    std::array<QLineEdit*, 6> txtBHMort{};
    std::array<QPushButton*, 2> cmdBHMort{};

protected:
    explicit frmBHMort(bool withLmax, QWidget* parent);

private:
    void build();
    void compute();
    bool withLmax_ = false;
};
