#pragma once
// The growth performance index calculator: the user types any of Loo, Woo,
// K, phi' and phi; Compute fills in what can be derived and highlights it
// until the user edits a box.
#include <QWidget>

#include <array>

class QLineEdit;
class QPushButton;

class frmPhiPrime : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kClose = 1 };
    explicit frmPhiPrime(QWidget* parent = nullptr);

    void cmdPhiPrime_Click(int index);
    // Whether a box shows the highlight of a computed value.
    bool IsHighlighted(int box) const;

    std::array<QLineEdit*, 5> txtPhiPrime{};
    std::array<QPushButton*, 2> cmdPhiPrime{};

private:
    void ComputeParameters();
    void setHighlight(int box, bool on);
};
