#pragma once
// Thompson and Bell multi-species, multi-fleet yield-stock prediction: loads
// a scenario, lets the user fix the effort of single fleets, checks the
// scenario, projects it (ThompsonBell) and shows the pair and totals tables
// and plots, prints the report or saves the plots as bitmaps. The results
// come from the scenario and the species tables it names, as they were read;
// once one of them changes on disk the window says so and Print refuses.
#include "analyses/vpa_prediction/ThompsonBell.h"
#include "common/AnalysisWindowRegistry.h"
#include "datafiles/ScenarioFile.h"
#include "graphics/ReportWithTable.h"
#include "storage/FileStamp.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class PictureArea;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class ResultSources;
class QTabWidget;
class QTextEdit;
class SpreadGrid;

// "File Access Error!": why a scenario could not be read, and the guide.
class frmErrorTB : public QDialog {
    Q_OBJECT
public:
    explicit frmErrorTB(QWidget* parent = nullptr);
    // The reader's own reason, shown above the list of causes.
    void setReason(const QString& reason);
    QLabel* lblReason = nullptr;
    std::array<QLabel*, 9> lblTip2{};
    QPushButton* OKButton = nullptr;
    QPushButton* cmdHelp = nullptr;
};

// "Simulate a change in selectivity...": simulated selection lengths for the
// next projection.
class frmSimSelect : public QDialog {
    Q_OBJECT
public:
    frmSimSelect(const QString& species, const QString& fleet, const std::optional<SelectionRecord>& onFile,
                 QWidget* parent = nullptr);
    std::array<QLineEdit*, 2> txtSelected{};
    std::array<QLineEdit*, 8> txtSelect{};
    class QCheckBox* chkSelection = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // The accepted values (after OK).
    SelectionValues values;

    void accept() override;
};

class frmThompson : public QWidget, public PrintableWindow {
    Q_OBJECT
public:
    explicit frmThompson(QWidget* parent = nullptr);

    // Loads the scenario at path; on failure shows the error window and keeps
    // what the window held. True when loaded.
    bool Initialize(const QString& path);

    std::array<QLineEdit*, 2> txtThompson{}; // path, title
    QTextEdit* txtRemarks = nullptr;          // txtThompson(2)
    std::array<QListWidget*, 2> lstThompson{}; // species, fleets
    std::array<QComboBox*, 4> cmbThompson{};
    std::array<PictureArea*, 4> picThompson{};
    std::array<SpreadGrid*, 2> spdThompson{};
    std::array<QPushButton*, 6> cmdThompson{};
    std::array<QGroupBox*, 5> fraThompson{};
    QTabWidget* tabThompson = nullptr;

    const std::optional<ThompsonBellResult>& results() const { return result_; }
    const std::vector<FleetEffort>& efforts() const { return efforts_; }
    QDialog* errorWindow() const { return errorWindow_; }
    frmSimSelect* selectivityDialog() const { return simSelect_; }

    void Compute();
    void SimulateSelectivity();
    void OpenOther();
    // The window's Print button: the report of the tab shown, printed on
    // the printer chosen or (General and Graphical Results) the plots saved
    // as bitmaps; the totals table at once on the default printer.
    void PrintFile();
    // File Print: the same report on the printer chosen there.
    bool ReadyToPrint() override;
    bool PrintFile(QPrinter& printer) override;
    void InitializeGraph();
    void InitializeTable();
    void PlotResults();
    void PlotCummulative();
    void PopulateTables();
    // The four plots as they are printed (or saved as bitmaps): yield,
    // biomass and value of the chosen pair, and the totals, each with its
    // axis numbers, titles and legend. Empty before a computation.
    std::vector<std::unique_ptr<PictureArea>> PrintPlots() const;
    // The printed report after its header: one section per species and
    // fleet, species by species, with the pair's three plots and table (or
    // the note that the fleet does not catch the species), then the totals
    // plot and table. None before a computation.
    int ReportSectionCount() const;
    ReportSection ReportSectionAt(int index) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The report of the tab shown, with the files its results come from.
    std::unique_ptr<ReportWindow> TabReport(int tab);
    // The report's head: the scenario's file and title, its species and
    // fleets and, once computed, what the results rest on.
    std::unique_ptr<ReportWindow> ReportHead(int pictureCount) const;
    void fleetChecked(QListWidgetItem* item);
    void comboClicked(int index);
    // Reads the species tables and catches and runs the projection; false
    // after its message.
    bool runProjection();
    // Reads the scenario again before a computation: its stamp, title and
    // remarks, or, when its species or fleets differ, all of it as a load
    // does. False after the load's error window.
    bool readCurrentScenario();
    // Reads the scenario at path with its stamp; false after the load's error window.
    bool readScenario(const QString& path, FileStamp& stamp, ScenarioContents& c);
    // Puts a scenario read whole into the window, replacing what it held.
    void showScenario(const QString& path, const FileStamp& stamp, const ScenarioContents& c);
    // Why a scenario could not be read, in the reader's words (naming the
    // file, RefusalOfRead). A file that is itself damaged or of another kind
    // also gets the error window with its causes; one that is only missing,
    // out of reach, unreadable to the program or beside a journal not its own
    // gets the reason alone, since the causes would have the user delete a
    // sound file.
    void showLoadError(const QString& reason, bool fileAtFault);
    // The pair plots and the totals plot on the given pictures; printed adds
    // the y numbers, titles and legends and the room they need.
    void drawPairPlots(const std::array<PictureArea*, 3>& pictures, bool printed, int species, int fleet) const;
    void drawTotals(PictureArea& picture, bool printed) const;
    void drawGroupLegend(PictureArea& picture, int groups, int species) const;
    // The empty axes of picture i, as before a computation.
    void drawEmptyPlot(int picture);
    // The plots of a pair (yield, biomass, value) and of the totals as printed.
    std::vector<std::unique_ptr<PictureArea>> printedPairPlots(int species, int fleet) const;
    std::unique_ptr<PictureArea> printedTotals() const;
    struct SpeciesRange {
        double lowerLimit = 0, classSize = 0;
    };
    SpeciesRange speciesRange(int species) const;

    QString scenarioPath_;
    FileStamp scenarioStamp_; // the scenario as its lists were read
    ResultSources* sources_ = nullptr;
    std::vector<QString> speciesPaths_;
    std::vector<QString> fleetNames_;
    std::vector<FleetEffort> efforts_;
    std::optional<ThompsonBellResult> result_;
    std::optional<SelectionValues> selection_; // the selection switch and values of the next run
    QString selectionOrigin_;                  // where selection_ came from, in words ("of the scenario")
    // What the results shown rest on, as the run had it: the fishing
    // mortality used (FishingMortalityUsed) and each fleet's effort.
    QString runMortality_;
    QStringList runFleets_;
    ReportBasis runBasis_; // the species tables and catches the run took (ProjectionBasis)
    bool loading_ = false;
    bool syncing_ = false;
    QPointer<QDialog> errorWindow_;
    QPointer<frmSimSelect> simSelect_;
};
