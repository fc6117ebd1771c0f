#pragma once
// The knife-edge surface window: relative yield (Y'/R) or biomass (B'/R) per
// recruit of Beverton and Holt (1966) with knife-edge selection, as a surface
// over the exploitation ratio E and Lc/Loo for the M/K typed.
//
// An M/K that draws nothing (0, negative, no number) leaves the surface as it
// is while it is typed; the box left with it (Tab, Enter, a click on another
// control, Print among them) refuses it with a message and shows again the
// M/K of the surface on show, so that the box, the surface and the printout
// name the same M/K.
#include "analyses/ypr/YRSurfaceWindow.h"

class LeaveAfterPress;

class frmYRKnife : public YRSurfaceWindow {
    Q_OBJECT
public:
    static constexpr int kGridSize = 10;
    explicit frmYRKnife(QWidget* parent = nullptr);

    void PlotGraph() override;
    // The M/K box changed: a number above 0 redraws the surface.
    void txtYRKnife_Change();
    // The top of the curves window's Y'/R axis, set by "&2D Analysis".
    float yrAxisMax() const { return yrAxisMax_; }

protected:
    QWidget* createCurvesWindow() override;
    void activateCurves(QWidget* curves, float axisMax) override;
    std::unique_ptr<ReportWindow> buildReport() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open2D();
    // The M/K box left: false, after the message, when its text draws
    // nothing (the box then shows the M/K drawn).
    bool mkLeft();
    float yrAxisMax_ = 0.0f;
    LeaveAfterPress* leaveAfterPress_ = nullptr;
    bool checkingMK_ = false; // the refusal's message takes the focus from the box
};
