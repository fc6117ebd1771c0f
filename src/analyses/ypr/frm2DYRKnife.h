#pragma once
// The knife-edge curves window: Y'/R and B'/R against E for one Lc/Loo and
// one M/K, with E-10, E-50 and E-max. Opened by the knife-edge surface window,
// whose M/K it takes on every activation.
#include "analyses/ypr/YRCurvesWindow.h"

#include <QPointer>

class YRSurfaceWindow;

class frm2DYRKnife : public YRCurvesWindow {
    Q_OBJECT
public:
    explicit frm2DYRKnife(YRSurfaceWindow* surface, QWidget* parent = nullptr);
    void Form_Activate(float axisMax) override;

protected:
    bool readInputs(Inputs& in) const override;
    double yieldAt(const Inputs& in, float e) const override;
    double biomassAt(const Inputs& in, float e) const override;
    float computeEmax(const Inputs& in) override;
    float computeE10(const Inputs& in, float emax) override;
    void fillReportTexts(Out2DYRContent& content) const override;
    bool boxLeft(int index) override;
    void enterPressed(int index) override;

private:
    QPointer<YRSurfaceWindow> surface_;
};
