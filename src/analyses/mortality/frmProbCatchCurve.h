#pragma once
// The mortalities dialog of the extrapolation: Z from the catch curve, M from
// Pauly's (1980) equation and the mean annual habitat temperature, both
// editable. Proceed stores Z, M and the temperature in CurrentZ, CurrentM and
// CurrentTemperature and extrapolates on the curve that opened the dialog
// (through extrapolate, which that window gives it); it works on that
// curve's Loo, K and Z, not on values other windows may have changed since.
#include <QWidget>

#include <array>
#include <functional>

class LeaveAfterPress;
class QLineEdit;
class QPushButton;

class frmProbCatchCurve : public QWidget {
    Q_OBJECT
public:
    // The curve's window is the dialog's parent; extrapolate(Z, M, temperature)
    // extrapolates on it.
    frmProbCatchCurve(QWidget* curve, float Loo, float K, float Z,
                      std::function<void(float Z, float M, float temperature)> extrapolate);

    std::array<QLineEdit*, 5> txtProb{};
    std::array<QPushButton*, 2> cmdProb{};

    void cmdProb_Click(int index);
    // Computes M when the temperature box is left; false when the temperature was refused.
    bool temperatureLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readBox(int index, float& value) const;
    std::function<void(float, float, float)> extrapolate_;
    float Loo_, K_;
    LeaveAfterPress* leaveAfterPress_ = nullptr;
};
