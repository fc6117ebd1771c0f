#pragma once
// The mortalities dialog of the extrapolation: Z from the catch curve, M from
// Pauly's (1980) equation and the mean annual habitat temperature, both
// editable. Proceed stores Z, M and the temperature in CurrentZ, CurrentM and
// CurrentTemperature and extrapolates on the curve that opened the dialog;
// it works on that curve's Loo, K and Z, not on values other windows may
// have changed since.
#include <QWidget>

#include <array>

class LeaveAfterPress;
class QLineEdit;
class QPushButton;
class frmCatchCurve;

class frmProbCatchCurve : public QWidget {
    Q_OBJECT
public:
    frmProbCatchCurve(frmCatchCurve* curve, float Loo, float K, float Z);

    std::array<QLineEdit*, 5> txtProb{};
    std::array<QPushButton*, 2> cmdProb{};

    void cmdProb_Click(int index);
    // Computes M when the temperature box is left; false when the temperature was refused.
    bool temperatureLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readBox(int index, float& value) const;
    frmCatchCurve* curve_;
    float Loo_, K_;
    LeaveAfterPress* leaveAfterPress_ = nullptr;
};
