#pragma once
// What the two curves windows share: Y'/R and B'/R against the exploitation
// ratio E for one length ratio (Lc/Loo or L50/Loo, chosen with a slider or
// typed), the reference points E-10, E-50 and E-max (Beverton and Holt 1966)
// with their lines and boxes, and the report with Y'/R and B'/R at ten values
// of E. Curves computed from a data file (the selection ogive's) are refused
// for printing once that file has changed on disk, and the window says so.
#include "analyses/ypr/SelectionSums.h"
#include "analyses/ypr/YRReferencePoints.h"
#include "analyses/ypr/frmOut2DYR.h"
#include "common/ResultSources.h"

#include <QFuture>
#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LeaveAfterPress;
class PictureArea;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;
// What a drawing under a selection ogive read from the surface window beyond
// the boxes of the curves window (see frm2DYRSelection).
struct SelectionSnapshot;

class YRCurvesWindow : public QWidget {
    Q_OBJECT
public:
    enum Command { kPrint = 0, kClose = 1 };
    enum Box { kE10Box = 2, kE50Box = 3, kEmaxBox = 4 };

    // The drawing: frame, axes, curves, the table of the searches, the
    // reference points and their lines.
    void PlotBase();
    // The slider moved: the ratio box shows its position, then the curves are drawn.
    void hsrl2DYRKnife_Change();
    void cmd2DYRKnife_Click(int index);
    // Takes the inputs from the surface window; axisMax below 0 keeps the Y'/R axis.
    virtual void Form_Activate(float axisMax) = 0;

    // The report of the current texts; empty (after a message) when they cannot be computed.
    std::unique_ptr<frmOut2DYR> BuildReport();

    float yrAxisMax() const { return yrAxisMax_; }
    // The Y'/R axis maximum the surface window computed; set before the
    // window is first shown so that its first drawing has the Y'/R scale.
    void setYRAxisMax(float axisMax) { yrAxisMax_ = axisMax; }
    const YRTable& table() const { return table_; }
    // How many times the curves were drawn.
    int drawCount() const { return drawCount_; }

    // Controls, named as in the window's layout.
    QLabel* lblYRKnife = nullptr;
    std::array<QLineEdit*, 6> txt2DYRKnife{};
    std::array<QLabel*, 7> lbl2DYRKnife{};
    QScrollBar* hsrl2DYRKnife = nullptr;
    PictureArea* pic2DYRKnife = nullptr;
    std::array<QPushButton*, 2> cmd2DYRKnife{};
    // Shown when the curves, the result boxes and the report belong to other
    // inputs than the boxes hold now (a box left with a value that cannot be
    // drawn, or data changed elsewhere); it names what they were drawn for.
    QLabel* lblNotCurrent = nullptr;
    // Shown while a worker computes the curves (a large selection ogive).
    QProgressBar* pbar2DYR = nullptr;
    QPushButton* cmdCancel2DYR = nullptr;

    ~YRCurvesWindow() override;
    // Whether a worker is computing the curves now.
    bool isComputing() const { return run_ != nullptr; }
    // Stops the worker; the picture and the result boxes keep the last drawing.
    void CancelComputation();
    // Cancel: the worker stops, and the input boxes and the slider go back
    // to what the curves and result boxes on show were drawn for.
    void cmdCancel2DYR_Click();

protected:
    struct Inputs {
        float ratio = 0, mk = 0, loo = 0;
        // The selection ogive the drawing is computed under (none for knife-edge selection).
        std::shared_ptr<const SelectionSnapshot> selection;
        // The texts of the boxes and what the drawing depends on, as they
        // stood when it was asked for (a drawing on a worker ends later).
        std::array<QString, 6> texts;
        QStringList signature;
    };
    // ratioBox: the index of the length-ratio box (0 or 5); inputBoxes the input indexes in tab order.
    YRCurvesWindow(int ratioBox, const std::vector<int>& inputBoxes, const QString& title, QWidget* parent);

    // The inputs of the boxes; false when they cannot be computed with.
    virtual bool readInputs(Inputs& in) const = 0;
    virtual double yieldAt(const Inputs& in, float e) const = 0;
    virtual double biomassAt(const Inputs& in, float e) const = 0;
    virtual float computeEmax(const Inputs& in) = 0;
    virtual float computeE10(const Inputs& in, float emax) = 0;
    // After a drawing; used holds the retention lengths a worker found for it.
    virtual void afterDrawing(const Inputs&, const SelectionUsed* /*used*/) {}
    // A drawing whose computation is long (a selection ogive of many classes)
    // is computed on a worker, with a bar and Cancel, from functions that hold
    // copies of what they read: Y'/R and B'/R (Y'/R also for the searches of
    // E-max and E-10), the retention lengths used, and, when set, the scan of
    // the Y'/R axis maximum to take before drawing, of axisPoints points,
    // which the control stops and follows. None for a drawing computed here.
    struct WorkerCurves {
        CurveFunction yield, biomass;
        std::function<SelectionUsed()> used;
        std::function<float(const SelectionRunControl&)> axisMax;
        int axisPoints = 0;
    };
    virtual std::optional<WorkerCurves> workerCurves(const Inputs&) const { return std::nullopt; }
    // The report's title and ratio label; the ratio, M/K and the three E
    // values of the last drawing are filled before.
    virtual void fillReportTexts(Out2DYRContent& content) const = 0;
    // A box was left (its index); false when its value was refused.
    virtual bool boxLeft(int index) = 0;
    virtual void enterPressed(int) {}
    // What a drawing depends on beyond the formulas: the texts of the input
    // boxes (and of the surface window's boxes the formulas read).
    virtual QStringList inputSignature() const;
    // True when the curves, the result boxes and the report belong to the
    // inputs shown now.
    bool showsCurrentDrawing() const { return drawCount_ > 0 && inputSignature() == drawnInputs_.signature; }
    // The inputs of the last drawing.
    const Inputs& drawnInputs() const { return drawnInputs_; }
    // The length ratio of the last drawing as its box showed it ("" before the first drawing).
    QString drawnRatioText() const { return drawnTexts_[static_cast<std::size_t>(ratioBox_)]; }
    // The text an input box showed at the last drawing.
    QString drawnText(int box) const { return drawnTexts_[static_cast<std::size_t>(box)]; }
    // Draws the curves for a length ratio: the slider moves to its position
    // (which draws), or the curves are drawn at the unchanged position.
    void drawAtRatio(float value);

    // Shows lblNotCurrent, with notCurrentText(), when a drawing is on show
    // that is not of the inputs shown now and none is being computed.
    void showWhetherCurrent();
    // What lblNotCurrent says: the inputs the drawing on show was made for.
    virtual QString notCurrentText() const;

    // A box left: boxLeft, then the notice as the drawing on show now stands;
    // false when the box was refused.
    bool leaveBox(int index);
    // Moves the focus; the box that held it is left even while the window is inactive.
    void moveFocus(QWidget* from, QWidget* to);
    // Sets the slider to the nearest position of a value (halves to even), within 1..999.
    void setSliderFromValue(float value);
    void refocusLater(QWidget* box);

    bool eventFilter(QObject* watched, QEvent* event) override;

    float yrAxisMax_ = 0.0f;
    YRTable table_;
    int ratioBox_;
    // The input boxes in tab order.
    std::vector<int> inputBoxes_;
    // The files the curves on show were computed from (none for knife-edge selection).
    ResultSources* sources_ = nullptr;

private:
    // What one drawing computes: the curve points, the table of the searches,
    // the reference points and the values at them.
    struct CurveValues {
        float axisMax = 0.0f;
        int points = 0;
        std::array<float, 11> e{};
        std::array<double, 11> yield{}, biomass{};
        YRTable table;
        float e50 = 0.0f, emax = 0.0f, e10 = 0.0f;
        double yieldE10 = 0.0, biomassE50 = 0.0, yieldEmax = 0.0;
        std::optional<SelectionUsed> used;
    };
    struct Run;
    template <class Yield, class Biomass, class Emax, class E10>
    static void ComputeValues(CurveValues& v, const Yield& yield, const Biomass& biomass, const Emax& emax,
                              const E10& e10);
    // Frame, axes and titles, for the Y'/R axis maximum yrAxisMax_.
    void drawFrame();
    void drawValues(const Inputs& in, const CurveValues& v);
    void startWorker(const Inputs& in, WorkerCurves work);
    void endRun();

    std::shared_ptr<Run> run_;
    QFuture<void> runFuture_;
    QTimer* runTimer_ = nullptr;
    int drawCount_ = 0;
    QWidget* returning_ = nullptr;
    // A box's leave is being handled (its message may be on show).
    bool leaving_ = false;
    LeaveAfterPress* leaveAfterPress_ = nullptr;
    // The inputs of the last drawing, for the report: its parameter lines
    // and table always belong to the E values in the result boxes.
    Inputs drawnInputs_;
    std::array<QString, 6> drawnTexts_{};
};
