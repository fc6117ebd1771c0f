#pragma once
// The knife-edge surface window: relative yield (Y'/R) or biomass (B'/R) per
// recruit of Beverton and Holt (1966) with knife-edge selection, as a surface
// over the exploitation ratio E and Lc/Loo for the M/K typed.
#include "analyses/ypr/YRSurfaceWindow.h"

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

private:
    void open2D();
    float yrAxisMax_ = 0.0f;
};
