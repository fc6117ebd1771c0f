#pragma once
// Hoenig's (1983) models of Z from the maximum age: Model 1 from tmax alone,
// Model 2 from tmax, tc and the size N of the sample of large animals.
#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

class frmHoenig : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kClose = 1 };
    explicit frmHoenig(QWidget* parent = nullptr);
    void cmdHoenig_Click(int index);

    std::array<QLineEdit*, 6> txtHoenig{};
    std::array<QCheckBox*, 2> chkHoenig{};
    std::array<QPushButton*, 2> cmdHoenig{};

private:
    void compute();
    void modelsChanged();
};
