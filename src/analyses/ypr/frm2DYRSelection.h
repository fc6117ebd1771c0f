#pragma once
// The selection-ogive curves window: Y'/R and B'/R against E for one L50/Loo
// under the selection ogive of the selection-ogive surface window, with
// E-10, E-50 and E-max. It takes M/K and Loo from that window on every
// activation and computes with its selection classes and retention lengths.
// It follows that window: a file loaded there, or inputs changed there that
// it draws, are drawn here too; inputs it refuses leave the curves here as
// they were, and the notice line says that they belong to the selection data
// named.
#include "analyses/ypr/YRCurvesWindow.h"
#include "storage/FileStamp.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class SelectionSurfaceWindow;

// What a drawing read from the surface window besides the curves window's
// boxes: its selection classes and retention lengths, the file they came
// from (as it was read) and what tells that selection data from another.
struct SelectionSnapshot {
    SelectionData data;
    QString file;
    std::vector<FileStamp> stamps;
    QStringList key; // file, load, L-50 and L-75 as the surface window showed them
};

class frm2DYRSelection : public YRCurvesWindow {
    Q_OBJECT
public:
    explicit frm2DYRSelection(SelectionSurfaceWindow* surface, QWidget* parent = nullptr);
    void Form_Activate(float axisMax) override;
    // The surface window's inputs or file changed; inputsPass tells whether
    // it drew them. Drawn here too when they pass, as on activation.
    void FollowSurface(bool inputsPass);

    // The file of the curves shown.
    QLabel* lblSelectionFile = nullptr;

protected:
    bool readInputs(Inputs& in) const override;
    double yieldAt(const Inputs& in, float e) const override;
    double biomassAt(const Inputs& in, float e) const override;
    float computeEmax(const Inputs& in) override;
    float computeE10(const Inputs& in, float emax) override;
    void afterDrawing(const Inputs& in, const SelectionUsed* used) override;
    std::optional<WorkerCurves> workerCurves(const Inputs& in) const override;
    void fillReportTexts(Out2DYRContent& content) const override;
    bool boxLeft(int index) override;
    void enterPressed(int index) override;
    QStringList inputSignature() const override;
    // Names the selection file the curves were drawn from when the surface
    // window holds other selection data now.
    QString notCurrentText() const override;

private:
    // L50/Loo of the surface window's retention length and Loo; 0.05 when it has none.
    float InitialRatio() const;
    bool ValidateInputs2D();
    SelectionData data() const;
    // The surface window's selection data as it stands now.
    SelectionSnapshot snapshot() const;
    // The Y'/R axis maximum from the selection classes for the boxes' M/K and
    // Loo: taken here for a few classes, by the drawing's worker for many.
    void takeAxisFromData();
    // The scan of the Y'/R axis maximum the next drawing's worker takes: none,
    // the curves window's own, or the surface window's (the first drawing of
    // a window opened over many classes, for the surface window's Loo).
    enum class AxisScan { None, Curves, Surface };
    AxisScan axisScan_ = AxisScan::None;
    float surfaceLoo_ = 0.0f;
    // The inputs (inputSignature) a box left last refused; empty when it drew.
    QStringList refusedInputs_;
    QPointer<SelectionSurfaceWindow> surface_;
};
