#pragma once
// The window of Shepherd's method (Shepherd 1987): loads a grouped
// length-frequency file, proposes ranges from its largest midlength, checks
// the inputs and runs the K-scan (with its optional trend line) or the
// response surface off the user-interface thread on the copy of the file
// made when it was loaded. Print outputs the K-scan plot with its report;
// "Plot VBGF Curve" hands the best curve to the growth-curve plot through
// the settings. Results of a file that has changed on disk since it was read
// are marked so on the window and never printed.
#include "analyses/growth_lf/KScanTabParts.h"
#include "analyses/growth_lf/ShepherdScan.h"
#include "common/AnalysisWindowRegistry.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class PictureArea;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTabWidget;
class ResultSources;
class SpreadGrid;

class frmShepherd : public QWidget {
    Q_OBJECT
public:
    enum Tab { kGeneralTab = 0, kKScanTab = 1, kSurfaceTab = 2 };
    enum Command { kCompute = 0, kPrint = 1, kClose = 2, kOpen = 3, kPlotVBGF = 4 };

    explicit frmShepherd(QWidget* parent = nullptr);
    ~frmShepherd() override;

    // Loads a grouped file; one that cannot be read leaves the window open and empty.
    void Initialize(const QString& path);
    void ReadDefaultsShepherd();
    void cmdShepherd_Click(int index);

    bool HasData() const { return data_ != nullptr; }
    bool IsComputing() const { return run_.running(); }
    // Blocks until a running computation has finished and its result is shown.
    void WaitForComputation() { run_.wait(); }

    QLabel* lblShepherd15 = nullptr;
    QTabWidget* tabShepherd = nullptr;
    std::array<QPushButton*, 5> cmdShepherd{};
    std::array<QLineEdit*, 16> txtShepherd{};
    std::array<QLineEdit*, 3> txtLoo{};
    std::array<QLineEdit*, 2> txtK{};
    QCheckBox* chkShepherd = nullptr;
    QScrollBar* hscrShepherd = nullptr;
    QLabel* lblTrendWidth = nullptr;
    PictureArea* picShepherd = nullptr;
    SpreadGrid* grdShepherd = nullptr;
    QGroupBox* Frame1 = nullptr; // the trend line's maximum, never shown
    QProgressBar* barCompute = nullptr;

    // How the growth-curve plot is shown; by default through the main
    // window's route of Support > VBGF and L/F Plot. Tests replace it.
    std::function<void()> showVBGFPlot;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildKScanTab();
    QWidget* buildSurfaceTab();
    void connectControls();
    void updateButtons();
    void clearData();
    void clearScan();
    void clearTrendBoxes();
    void clearSurfaceGrid();
    void applyTrendTick(bool ticked);
    void computeTrendLine();
    void computeKScan();
    void computeSurface();
    void applyKScan(const ShepherdKScanResult& scan);
    void applySurface(const ShepherdSurface& surface);
    void printReport();
    void plotVBGFCurve();
    void openFile();

    template <class Result>
    void runInBackground(std::function<Result(const ElefanRunControl&)> work, std::function<void(const Result&)> apply);
    KScanPictures pictures() const { return {picShepherd}; }
    TrendLineControls trendControls() const { return {chkShepherd, hscrShepherd, lblTrendWidth}; }

    std::shared_ptr<const ShepherdData> data_;
    std::optional<ShepherdKScanResult> scan_; // the scan on show
    bool scanPrintable_ = false;              // its plot is on show for the K-scan Loo in the box
    // The surface on show as a table of scores (each over the largest), for
    // Print on the surface tab.
    std::optional<ResponseSurface> surface_;
    void outputSurface();
    BackgroundRun run_{this};
    ResultSources* sources_ = nullptr;
    int looDecimals_ = 2; // of a Loo of the file read (LooDecimalsOfActiveFile)
};
