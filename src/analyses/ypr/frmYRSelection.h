#pragma once
// The selection-ogive surface window: relative yield (Y'/R) or biomass (B'/R)
// per recruit with a logistic selection ogive (Pauly and Soriano 1986), as a
// surface over the exploitation ratio E and L50/Loo. The selection classes
// come from a probabilities-of-capture file (.prb), from which the window
// derives L-50, L-75 and a default Loo. Once that file changes on disk the
// window says so and Print refuses.
//
// A large file is loaded on a worker thread, with a progress bar and a Cancel
// button: the window goes on answering meanwhile, and shows nothing of the
// file until the whole load is done. A second load gives the first up;
// Cancel and closing the window stop it.
//
// The surface of a file of many classes is computed on a worker the same
// way, with its own bar and Cancel: a newer drawing gives the one under way
// up, and a surface is shown only when it is finished and the inputs are
// still those it was computed for.
#include "analyses/ypr/SelectionSurfaceWindow.h"

#include <QFutureWatcher>

#include <atomic>
#include <memory>
#include <vector>

class LeaveAfterPress;
class QProgressBar;
class QTabWidget;
class SpreadGrid;
struct SelectionFileLoad;

class frmYRSelection : public SelectionSurfaceWindow {
    Q_OBJECT
public:
    static constexpr int kGridSize = 20;
    static constexpr int kDesignRows = 500;
    // Files up to this size load on the window's thread: their load takes
    // a tenth of a second at most.
    static constexpr qint64 kLoadHereBytes = 256 * 1024;
    // Surfaces of up to this many classes are computed on the window's
    // thread: some 8 million class evaluations, a tenth of a second or less.
    static constexpr int kComputeHereClasses = 20000;
    explicit frmYRSelection(QWidget* parent = nullptr);
    ~frmYRSelection() override;

    void PlotGraph() override;
    // "Load Selection File".
    void cmdSelection_Click();
    // Leaving (or Enter in) an input box: a drawing when the inputs pass;
    // false when they were refused.
    bool txtYRKnife_LostFocus(int index);
    bool txtSelection_LostFocus(int index);

    // The selection classes loaded and the retention lengths typed.
    SelectionData selectionData() const override;
    bool hasSelection() const override { return loadedRows_ >= 2; }
    QString looText() const override;
    QString l50Text() const override;
    QString l75Text() const override;
    // The probabilities-of-capture file the selection classes were loaded from.
    QString selectionFile() const override { return selectionFile_; }
    // How many files were loaded: the same file loaded again is another load.
    int loadCount() const override { return loadCount_; }
    float yrAxisMax() const { return yrAxisMax_; }
    // Checks the four inputs (messages for the first failure); empty boxes fail silently.
    bool ValidateInputs();
    // True while a file loads on a worker.
    bool IsLoading() const { return loadCancel_ != nullptr; }
    // Lets events run until no load is under way and the workers of loads
    // given up have stopped (for tests and benchmarks).
    void WaitForLoad();
    // Stops the load under way; the window stays as it was before it.
    void CancelLoad();
    // True while a surface is computed on a worker.
    bool IsComputing() const { return surfaceCancel_ != nullptr; }
    // Lets events run until no surface is computed and the workers of those
    // given up have stopped (for tests).
    void WaitForSurface();
    // Stops the surface under way; no surface is shown until the next drawing.
    void CancelSurface();

    QLabel* lblTitle1 = nullptr; // the species of the loaded file
    QLabel* Label1 = nullptr;    // the prompt shown while there is no surface
    QTabWidget* vaTabPro1 = nullptr;
    SpreadGrid* spdYR = nullptr;
    std::array<QLineEdit*, 2> txtSelection{};
    QPushButton* cmdSelection = nullptr;
    QProgressBar* pbarLoad = nullptr; // shown while a file loads on a worker
    QPushButton* cmdCancelLoad = nullptr;
    QProgressBar* pbarSurface = nullptr; // shown while a surface is computed on a worker
    QPushButton* cmdCancelSurface = nullptr;

protected:
    bool surfaceUnderWay() const override { return IsComputing(); }
    QWidget* createCurvesWindow() override;
    void activateCurves(QWidget* curves, float axisMax) override;
    std::unique_ptr<ReportWindow> buildReport() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void open2D();
    void setUpGrid();
    // No surface on show (nor under way), and nothing to print or hand on.
    void dropSurface();
    // "2D Analysis" and Print while a surface is on show or under way: the
    // curves window reads the boxes, not the surface, and Print waits for the
    // surface under way. So a drawing that a box left by a click on either
    // starts takes nothing from the click.
    void enableCommands();
    void startLoad(const QString& path);
    // Shows a load's outcome: its message, or the classes, the retention lengths and the surface.
    void applyLoad(const QString& path, SelectionFileLoad&& load);
    // M/K, Loo, L-50 and L-75 as typed.
    QStringList inputTexts() const;
    // An input box left: a drawing when the inputs pass; false when they were refused.
    bool boxLeft();
    // Tells the curves window, when open, that the inputs or the file changed
    // and whether the surface is (being) drawn for them.
    void followCurves(bool inputsPass);
    // The inputs a drawing refused (and reported); empty after a drawing they passed.
    QStringList refusedByDrawing_;
    bool checkingBox_ = false; // a box left is being checked
    // The check of a box left; false when it was refused.
    bool checkBoxLeft(QObject* box);
    LeaveAfterPress* leaveAfterPress_ = nullptr;
    // What a surface is computed from, besides the check boxes.
    QStringList surfaceInputs() const;
    // The timer moves both bars: it stops once neither a load nor a surface is under way.
    void stopBarTimerWhenIdle();
    void startSurface(float mk, const SelectionData& data, SurfaceQuantity quantity);
    // Shows a finished surface and records what it was drawn with.
    void applySurface(const YRSurfaceGrid& grid, const QString& loo, const QString& file);
    using SurfaceWatcher = QFutureWatcher<YRSurfaceGrid>;
    std::vector<SurfaceWatcher*> surfaces_;
    std::shared_ptr<std::atomic<bool>> surfaceCancel_;
    std::shared_ptr<std::atomic<int>> surfaceProgress_;
    using LoadWatcher = QFutureWatcher<SelectionFileLoad>;
    // The loads whose workers have not finished; only the last may be current.
    std::vector<LoadWatcher*> loads_;
    // The current load's flag and progress (null while none is under way).
    std::shared_ptr<std::atomic<bool>> loadCancel_;
    std::shared_ptr<std::atomic<int>> loadProgress_;
    QTimer* loadTimer_ = nullptr; // moves the bars
    int loadedRows_ = 0;
    // The stored lengths of classes 1 and 2 of the file loaded, and the texts
    // the grid showed for them: the formulas take the stored lengths while
    // the grid shows those texts (two decimals make classes finer than a
    // hundredth alike), a length typed over one as typed.
    std::array<float, 2> loadedLengths_{};
    std::array<QString, 2> loadedLengthTexts_;
    int loadCount_ = 0;
    QString selectionFile_;
    // What the surface shown was drawn with besides M/K (drawnMK), for its
    // report: a file loaded or a box typed since without a new drawing does
    // not describe it. inputs: surfaceInputs() as they were.
    struct Drawn {
        QString loo, file;
        QStringList inputs;
    } drawn_;
    // surfaceInputs() of the surface under way (empty while none is).
    QStringList computingInputs_;
    float yrAxisMax_ = 0.0f;
};
