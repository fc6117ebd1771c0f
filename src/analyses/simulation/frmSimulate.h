#pragma once
// The window of the length-frequency simulation: every input of the model on
// five pages with their defaults, the run off the user-interface thread with
// its progress, the age, birth-month and length-frequency summaries of the
// simulated samples, and saving the samples as a grouped length-frequency
// file. The migration inputs are shown but take no part in the model.
#include "analyses/simulation/SimulationModel.h"
#include "common/AnalysisWindowRegistry.h"

#include <QFuture>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class SpreadGrid;

class frmSimulate : public QWidget {
    Q_OBJECT
public:
    // Pages of tabSimul.
    enum Tab { kFileTab = 0, kPopulationTab = 1, kYearClassTab = 2, kDistributionTab = 3, kLengthTab = 4 };
    // Buttons of cmdSimulate.
    enum Command { kStart = 0, kSave = 1, kBrowseCatches = 2, kBrowsePopulation = 3, kAddRoute = 4, kClose = 5 };
    // Grids of spdSimul.
    enum Grid { kYearClassGrid = 0, kSelectionGrid = 1, kRecruitmentGrid = 2, kRouteGrid = 3, kBirthdayGrid = 4,
                kAgeGrid = 5, kLengthGrid = 6 };

    explicit frmSimulate(QWidget* parent = nullptr);
    ~frmSimulate() override;

    // Handlers, by index of their control array.
    void cmdSimulate_Click(int index);
    // The sample list (0): the summaries of the chosen sample; the area list (1): nothing.
    void cmbSimulate_Click(int index);
    void txtFile_Change(int index);
    void txtMigrate_Change(int index);
    void chkSimul_Click();

    // Reads and checks the inputs with the selection row `area` and starts
    // the run; a refused input is reported and nothing runs.
    void Simulate(int area);
    // Fill the result grids from the last finished run.
    void AgeDistSummary(int sample);
    void BirthDay(int sample);
    void LengthFreq();
    // Writes the last finished run: its catches (the last pass) to the file
    // named in txtFile(0) and its population (the stock pass) to txtFile(1).
    void SaveLF();

    bool IsRunning() const { return running_; }
    // Blocks until a run has ended and its result has been applied.
    void WaitForSimulation();
    // The last finished run, if any.
    const SimulationResult* LastResult() const { return result_ ? result_.get() : nullptr; }

    QLabel* lblTitle = nullptr;
    QTabWidget* tabSimul = nullptr;
    std::array<QLineEdit*, 8> txtFile{};
    std::array<QLineEdit*, 8> txtPop{};
    std::array<QLineEdit*, 3> txtMigrate{};
    std::array<SpreadGrid*, 7> spdSimul{};
    std::array<QComboBox*, 2> cmbSimulate{};
    std::array<QPushButton*, 6> cmdSimulate{};
    QCheckBox* chkSimul = nullptr;
    QProgressBar* pbarSimul = nullptr;
    QProgressBar* barSimulate = nullptr;
    // Shown while a run goes on: stops it and keeps the last finished run.
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildFilePage();
    QWidget* buildPopulationPage();
    QWidget* buildYearClassPage();
    QWidget* buildDistributionPage();
    QWidget* buildLengthPage();
    void connectControls();
    // The defaults, or the inputs kept from the last opening.
    void loadDefaults();
    void keepInputs() const;
    void setupRecruitmentGrid();
    void setupSelectionGrid();
    void setupYearClassGrid(int ageGroups);
    void setupResultGrids();
    void setSelectionRows(int rows);
    void enableMigration(bool on);
    void browse(QLineEdit* box);

    SimulationTexts readTexts(int area) const;
    void apply(const SimulationResult& result);
    void finishRun();
    void cancelRun();
    void CancelSimulation();

    // Set once the age-group box holds its default: from then on a change of
    // the box rebuilds the year-class grid.
    bool ready_ = false;
    // The output files the window proposed at load (txtFile(0) and (1)).
    std::array<QString, 2> proposedFiles_;
    bool running_ = false;
    std::shared_ptr<const SimulationResult> result_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QFuture<void> future_;
};
