#pragma once
// Natural mortality from the age at massive maturation by Rikhter and
// Efanov (1976): M = 1.52/tm^0.72 - 0.16.
#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

class frmRikEfa : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kClose = 1 };
    explicit frmRikEfa(QWidget* parent = nullptr);
    void cmdRikEfa_Click(int index);

    std::array<QLineEdit*, 2> txtRikEfa{};
    std::array<QPushButton*, 2> cmdRikEfa{};

private:
    void compute();
};
