#pragma once
// NORMSEP window: the user types start means (and, if wished, s.d.s and
// numbers) of the components of one sample into the results grid; Compute
// fits all of them at once off the user-interface thread and shows the fitted
// components in the grid and their curves and sum on the histogram; Save MSD
// writes them into the means-and-s.d. file beside the data file. Once the
// data file changes on disk the window says so and Print refuses.
#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/NormsepAnalysis.h"
#include "numerics/NormalMixtureFit.h"
#include "graphics/GraphRecords.h"
#include "graphics/LFPlotSetup.h"

#include <QComboBox>
#include <QFutureWatcher>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class PictureArea;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ResultSources;
class QTabWidget;
class SpreadGrid;

class frmNORMSEP_Simplex : public QWidget {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kCompute = 1, kSave = 2, kPrint = 3, kClose = 4, kRedo = 5 };

    explicit frmNORMSEP_Simplex(QWidget* parent = nullptr);
    ~frmNORMSEP_Simplex() override;

    // Reads the file and copies it; a file that cannot be read leaves the
    // window as it was.
    void Initialize(const QString& path);
    void cmdNORMSEP_Click(int index);
    // Writes the grid's components for the shown sample; true when saved.
    bool SaveMSD();

    bool IsComputing() const { return watcher_ != nullptr; }
    void WaitForComputation();
    const NormsepAnalysis& analysis() const { return analysis_; }

    QTabWidget* tabs = nullptr;
    std::array<QLineEdit*, 6> txtGeneral{};
    std::array<QPushButton*, 6> cmdNORMSEP{};
    QComboBox* cmbNORMSEP = nullptr;
    PictureArea* picNORMSEP = nullptr;
    SpreadGrid* spdNORMSEP = nullptr;
    // Shown while a fit runs: a busy bar and the button that stops the fit.
    QProgressBar* barNORMSEP = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void LoadSample();
    void Compute();
    // Stops a running fit; its result is dropped and the window is as before Compute.
    void CancelCompute();
    void showRunning(bool running);
    void applyFit(const MixtureFitResult& result);
    void plotComponents();
    // The histogram of the shown sample and, when the grid holds components,
    // their curves: the whole picture drawn again at its present size.
    void redrawPlot();
    void printReport();
    ClassLayout layout() const;
    // The grid as the last fit (or the stored groups) left it; none after the
    // grid was cleared.
    std::optional<NormsepFitTrace> lastFit_;
    // Why the last Compute of the shown sample gave no components (its fit
    // failed, or its start values were refused); empty after a
    // fit, a sample loaded, Redo, or a computed mean typed in. While set,
    // the grid holds start values only: Save refuses and the report prints
    // no group.
    QString noFitReason_;
    // After a failed fit: the computed means and separation indices of an
    // earlier fit go, and the histogram is drawn without its curves.
    void clearEarlierFit();
    int sampleNumber() const { return cmbNORMSEP ? cmbNORMSEP->currentIndex() + 1 : 0; }

    std::optional<LFQFileCopy> file_;
    ResultSources* sources_ = nullptr;
    NormsepAnalysis analysis_;
    ResultGridSpec spec_;
    GraphFrame histFrame_;
    QFutureWatcher<MixtureFitResult>* watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
};
