#pragma once
// Pauly's (1980) empirical equation for natural mortality from Loo (or Woo),
// K and the mean habitat temperature. Stays on top of the other windows.
#include <QWidget>

#include <QString>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

class frmPaulyM : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kPrint = 1, kClose = 2 };
    explicit frmPaulyM(QWidget* parent = nullptr);

    void cmdPaulyM_Click(int index);
    // Prints the report at once on the default printer, without a dialog.
    void PrintResult();
    // The same on a given printer; false when it could not print.
    bool PrintResult(QPrinter& printer);

    std::array<QLineEdit*, 4> txtPaulyM{};
    std::array<QRadioButton*, 2> optPaulyM{};
    std::array<QPushButton*, 3> cmdPaulyM{};

private:
    void setMode(bool length);
    void compute();
    bool lengthMode() const;

    QLabel* sizeCaption_ = nullptr;
    QLabel* equation_ = nullptr;
    QLabel* legend_ = nullptr;
    QLabel* note_ = nullptr;
    // The inputs the M shown was computed with, as typed then: the report
    // prints them beside it, whatever the boxes hold now.
    struct Computed {
        bool length = true;
        std::array<QString, 3> inputs; // Loo or Woo, K, temperature
    };
    std::optional<Computed> computed_;
};
