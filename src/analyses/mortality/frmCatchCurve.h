#pragma once
// The length-converted catch curve window: the user chooses samples, the
// transformation and temporal weighting of the frequencies and the growth
// parameters; Compute builds the curve off the user-interface thread (with a
// progress bar and Cancel; closing the window or changing an input stops it), draws
// it with the default regression range, Z with its 95 % interval and the
// statistics. Reset Selections lets the user pick the first and last points
// with the mouse. For non-seasonal growth the probabilities of capture of the
// left limb are extrapolated through the mortalities dialog and shown in the
// probability window, which takes the file's stamp along. Once the file
// changes on disk both windows say so and refuse to print.
#include "analyses/mortality/CaptureProbabilities.h"
#include "analyses/mortality/CatchCurve.h"
#include "analyses/mortality/frmProbCatchCurve.h"
#include "analyses/mortality/frmProbability.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class PictureArea;
class ReportWindow;
class ResultSources;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmCatchCurve : public QWidget {
    Q_OBJECT
public:
    enum Command { kPrint = 0, kClose = 1, kOpen = 2, kHelp = 3, kCompute = 4, kReset = 5, kExtrapolate = 6 };

    // Loads the active file when it is a grouped length-frequency file.
    explicit frmCatchCurve(QWidget* parent = nullptr);
    ~frmCatchCurve() override;

    // Reads the file and copies its header, dates and frequencies; a file that
    // cannot be read leaves the window as it was.
    void Initialize(const QString& path);
    void cmdCatchCurve_Click(int index);

    // Called by the mortalities dialog on Proceed.
    void ExtrapolateProb(float Z, float M, float temperature);

    // The report that Print prints: the file, what the curve rests on (the
    // samples, the transformation and weighting, Loo, K, C, WP and t0) and,
    // once fitted, the classes fitted and Z with its interval.
    std::unique_ptr<ReportWindow> Report() const;

    bool IsComputing() const { return computing_; }
    void WaitForComputation();
    // Stops a computation under way; nothing of it is shown.
    void CancelComputation();

    // What the window holds now.
    const CatchCurve& curve() const { return curve_; }
    const CatchRegression& regression() const { return regression_; }
    int FirstSelectedPoint() const { return firstSelected_; }
    int LastSelectedPoint() const { return lastSelected_; }
    bool PickingEnabled() const { return picking_; }
    int PointUnderCursor() const { return pointUnderCursor_; }
    std::shared_ptr<const SelectionHandOver> handOver() const { return handOver_; }
    frmProbCatchCurve* mortalityDialog() const { return dialog_; }
    frmProbability* probabilityWindow() const { return probability_; }

    QTabWidget* vaTabPro1 = nullptr;
    std::array<QLineEdit*, 17> txtCatchCurve{};
    std::array<QLineEdit*, 5> txtParam{};
    std::array<QLineEdit*, 15> txtRegression{};
    std::array<QPushButton*, 7> cmdCatchCurve{};
    std::array<QRadioButton*, 3> optCatchCurve{};
    QCheckBox* chkCatchCurve = nullptr;
    QListWidget* lstCatchCurve = nullptr;
    PictureArea* picCatchCurve = nullptr;
    // Shown while a computation runs: its progress and the button that stops it.
    QProgressBar* pbarCompute = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void invalidate();          // back to ready to compute
    void CatchCurveMethod();
    void showRunning(bool running);
    void applyOutcome(const CatchCurveOutcome& outcome, const CatchCurveInput& input);
    void drawCleanCurve();
    void DrawPointsAndCurve(int first, int last);
    void ShowPointParameters(int first, int last);
    void ResetSelections();
    // Z, its interval, the statistics and the fit they came from.
    void forgetRegression();
    void onMouseMove(float x, float y);
    void onMouseDown(int button, float x, float y);
    void printReport();
    void extrapolate();

    std::shared_ptr<const CatchCurveData> data_;
    CatchCurve curve_;
    CatchCurveInput curveInput_; // what the curve shown was computed from
    CatchRegression regression_;
    int firstSelected_ = 0, lastSelected_ = 0;
    bool picking_ = false;
    int pointUnderCursor_ = 0;
    bool hasCurve_ = false;
    std::optional<Extrapolation> extrapolation_;
    std::shared_ptr<SelectionHandOver> handOver_;
    QPointer<frmProbCatchCurve> dialog_;
    QPointer<frmProbability> probability_;
    bool computing_ = false;
    int generation_ = 0;
    ResultSources* sources_ = nullptr;
    QFutureWatcher<CatchCurveOutcome>* watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_; // of the computation under way
};
