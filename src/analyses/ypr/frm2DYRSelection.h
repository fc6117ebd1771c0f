#pragma once
// The selection-ogive curves window: Y'/R and B'/R against E for one L50/Loo
// under the selection ogive of the selection-ogive surface window, with
// E-10, E-50 and E-max. It takes M/K and Loo from that window on every
// activation and computes with its selection classes and retention lengths.
#include "analyses/ypr/YRCurvesWindow.h"

#include <QPointer>

class frmYRSelection;

class frm2DYRSelection : public YRCurvesWindow {
    Q_OBJECT
public:
    explicit frm2DYRSelection(frmYRSelection* surface, QWidget* parent = nullptr);
    void Form_Activate(float axisMax) override;

protected:
    bool readInputs(Inputs& in) const override;
    double yieldAt(const Inputs& in, float e) const override;
    double biomassAt(const Inputs& in, float e) const override;
    float computeEmax(const Inputs& in) override;
    float computeE10(const Inputs& in, float emax) override;
    void afterDrawing(const Inputs& in, const SelectionUsed* used) override;
    std::optional<WorkerCurves> workerCurves(const Inputs& in) const override;
    void fillReportTexts(Out2DYRContent& content) const override;
    void boxLeft(int index) override;
    void enterPressed(int index) override;
    QStringList inputSignature() const override;

private:
    // L50/Loo of the surface window's retention length and Loo; 0.05 when it has none.
    float InitialRatio() const;
    bool ValidateInputs2D();
    SelectionData data() const;
    // The Y'/R axis maximum from the selection classes for the boxes' M/K and
    // Loo: taken here for a few classes, by the drawing's worker for many.
    void takeAxisFromData();
    // The scan of the Y'/R axis maximum the next drawing's worker takes: none,
    // the curves window's own, or the surface window's (the first drawing of
    // a window opened over many classes, for the surface window's Loo).
    enum class AxisScan { None, Curves, Surface };
    AxisScan axisScan_ = AxisScan::None;
    float surfaceLoo_ = 0.0f;
    QPointer<frmYRSelection> surface_;
    QString drawnFile_; // the selection file of the last drawing
};
