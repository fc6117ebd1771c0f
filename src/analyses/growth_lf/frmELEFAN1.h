#pragma once
// The ELEFAN I window: fits the seasonal von Bertalanffy growth function to
// the samples of a grouped length-frequency file by the ELEFAN I score
// (Pauly and David 1981). It loads the file, fills default ranges, checks
// the inputs and runs the K-scan, the response surface or the automatic
// search off the user-interface thread, showing their results when they
// finish; Print outputs the K-scan or the surface, and "Plot VBGF Curve"
// hands the chosen parameters to the growth-curve plot through the settings.
// Results of a file that has changed on disk since it was read are marked so
// on the window and never printed.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanLoad.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "analyses/growth_lf/ElefanSurfaceTable.h"
#include "analyses/growth_lf/KScanTabParts.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/ResultSources.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PictureArea;
class frmOutELEFAN1;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class SpreadGrid;

class frmELEFAN1 : public QWidget, public PrintableWindow {
    Q_OBJECT
public:
    // Tabs of tabELEFAN1.
    enum Tab { kGeneralTab = 0, kKScanTab = 1, kSurfaceTab = 2, kSearchTab = 3 };
    // Buttons of cmdELEFAN1.
    enum Command { kCompute = 0, kPrint = 1, kClose = 2, kOpen = 3, kPlotVBGF = 4 };

    // Loads the active file when it is a grouped length-frequency file.
    explicit frmELEFAN1(QWidget* parent = nullptr);
    ~frmELEFAN1() override;

    // Loads a grouped length-frequency file. A file that cannot be read or
    // scored leaves the window open without data. A large file is read on a
    // worker (ElefanLoad.h), the bar showing the records read; the window
    // answers meanwhile, its commands waiting, and IsComputing() is true
    // until the file is taken.
    void Initialize(const QString& path);
    void ReadDefaultsELEFAN();
    void InitializeAutoSearch();

    bool ReadyToPrint() override;
    bool PrintFile(QPrinter& printer) override;
    // The report of the automatic search on show: the file it searched and its rows.
    std::unique_ptr<frmOutELEFAN1> SearchReport() const;

    // Button handlers, by index of cmdELEFAN1.
    void cmdELEFAN1_Click(int index);

    // True while a computation runs; WaitForComputation blocks until it has
    // finished and its result has been shown.
    bool IsComputing() const { return run_.running(); }
    void WaitForComputation() { run_.wait(); }
    bool HasData() const { return loaded_; }

    // Controls, named and indexed as the window's layout names them.
    QLabel* lblShepherd15 = nullptr;
    QTabWidget* tabELEFAN1 = nullptr;
    std::array<QPushButton*, 5> cmdELEFAN1{};
    std::array<QLineEdit*, 20> txtELEFAN1{};
    std::array<QLineEdit*, 5> txtLoo{};
    std::array<QLineEdit*, 4> txtK{};
    std::array<QLineEdit*, 5> txtC{};
    std::array<QLineEdit*, 5> txtWP{};
    QCheckBox* chkSP = nullptr;
    QCheckBox* chkELEFAN1 = nullptr;
    QComboBox* txtSS = nullptr;
    QComboBox* txtSL = nullptr;
    QComboBox* txtSS2 = nullptr;
    QComboBox* txtSL2 = nullptr;
    QComboBox* SSample = nullptr;
    QComboBox* SLength = nullptr;
    std::array<QRadioButton*, 2> optSearch{};
    PictureArea* picELEFAN1 = nullptr;
    QScrollBar* hscrELEFAN1 = nullptr;
    // The trend width chosen with hscrELEFAN1.
    QLabel* lblTrendWidth = nullptr;
    SpreadGrid* grdELEFAN1 = nullptr;
    SpreadGrid* grdOutELEFAN1 = nullptr;
    SpreadGrid* spdSearch = nullptr;
    QProgressBar* barSearch = nullptr;
    // Progress of the K-scan and the response surface.
    QProgressBar* barCompute = nullptr;

    // How the window shows the growth-curve plot; by default it asks the main
    // window to open frmVBGFPlot. Tests replace it.
    std::function<void()> showVBGFPlot;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QWidget* buildGeneralTab();
    QWidget* buildKScanTab();
    QWidget* buildSurfaceTab();
    QWidget* buildSearchTab();
    void connectControls();
    void updateCaption();
    void updateButtons();
    void clearData();
    // Takes away everything computed from the file read before: the K-scan
    // with its maximum and trend line, the surface and the search.
    void dropResults();
    // Shows the file that was read (or why it was not taken).
    void applyLoad(const QString& path, ElefanLoad&& load);

    void fillStartingLengths(QComboBox* samples, QComboBox* lengths);
    // A starting length (a class limit or midlength, half a class from the
    // next) as the lists, boxes and grids show it: two decimals, or as many
    // as tell those lengths apart (0.012, 0.0125 and 0.013 m, which two
    // decimals would all show, and the list hand on, as 0.01).
    QString startLengthText(float length) const;
    void ShowKScanSelection();
    void applyTrendLineTick(bool ticked);
    void clearKScanPlot();
    void clearTrendBoxes();
    void clearSurfaceGrid();
    void DisplayResults(const SearchRow& row);

    void computeKScan();
    void computeSurface();
    void computeSearch();
    void printResults();
    void plotVBGFCurve();
    void openFile();

    void applyKScan(const KScanResult& result, const KScanInput& input);
    void applySurface(const ResponseSurface& surface, const SurfaceInput& input);
    void applySearch(const SearchResult& result);
    // Ends every computation: progress hidden, the last search row marked,
    // and the note naming what was computed.
    void finishCompute(const QString& completed);

    // Reads a box as a number; a text that is not a number is refused with a
    // message naming the quantity.
    bool readBox(const QLineEdit* box, const QString& quantity, float& value) const;
    static float readList(const QComboBox* list);

    // Runs work off the user-interface thread; apply runs on it afterwards
    // unless the window was closed meanwhile, followed by the note
    // `completed`.
    template <class Result>
    void runInBackground(QProgressBar* bar, std::function<Result(const ElefanRunControl&)> work,
                         std::function<void(const Result&)> apply, const QString& completed);
    KScanPictures pictures() const { return {picELEFAN1}; }
    TrendLineControls trendControls() const { return {chkELEFAN1, hscrELEFAN1, lblTrendWidth}; }

    bool loaded_ = false;
    std::shared_ptr<const ElefanData> data_;
    std::shared_ptr<const ElefanRestructured> restructured_;

    // Last K-scan (its table feeds the trend line), surface and search.
    std::optional<KScanResult> scan_;
    KScanInput scanInput_; // the inputs scan_ was computed from
    bool scanPlotShown_ = false;
    // The K-scan's report: its parameters (of the trend line while it is
    // applied) and what they rest on.
    std::unique_ptr<frmOutELEFAN1> KScanReport(const std::array<QString, 6>& fileValues, const QString& date) const;
    std::optional<ResponseSurface> surface_;
    SurfaceInput surfaceInput_; // the inputs surface_ was computed from
    SurfaceReportInput surfaceReportInput(const std::array<QString, 6>& fileValues, const QString& date) const;
    int searchRows_ = 0;
    std::array<QString, 6> searchFile_; // the file block of the file the search ran on
    SearchInput searchInput_;           // the seeds, steps and starting point it ran with
    ResultOrigin searchOrigin_;         // and the file itself, as it was read

    // The file the data on show was read from.
    ResultSources* sources_ = nullptr;

    BackgroundRun run_{this};
    bool updatingDefaults_ = false;
    // The decimals of a Loo of the file read (LooDecimalsOfActiveFile), and
    // the step of Loo the search box was last given by default: a file of
    // another scale gives its own, unless the user typed one.
    int looDecimals_ = 2;
    QString looStepDefault_;
    QString looText(double value) const;
    // The heading and the boxes of the trend line's maximum.
    std::vector<QWidget*> trendColumn_;
};
