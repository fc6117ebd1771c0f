#pragma once
// The length-structured VPA window: a grouped length-frequency file (copied
// at load), the samples that make up the catch, their transformation and
// temporal weighting, the catch unit, a, b, M, Ft, Loo, K and the plus
// groups. Compute runs a length-cohort analysis on the copy and shows
// mid-length, catch, N, F and biomass in the grid and as a graph; with
// "Modify terminal F from graph" a click sets Ft and the plus groups and
// computes again. Print and Save Results (a species table <file>.SPC) use
// the last completed computation. Once the file changes on disk the window
// says so and Print refuses.
#include "analyses/vpa_prediction/LengthCohort.h"

#include <QWidget>

#include <array>

class PictureArea;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class ResultSources;
class QRadioButton;
class QTabWidget;
class SpreadGrid;

class frmVPA2 : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kClose = 1, kOpen = 2, kHelp = 3, kPrint = 4, kSave = 5 };

    explicit frmVPA2(QWidget* parent = nullptr);

    // Reads the file and copies it; a file that cannot be read leaves the
    // window as it was.
    void Initialize(const QString& path);
    void cmdVPA2_Click(int index);
    void PutLegend(float x, float y);

    bool hasResults() const { return hasResults_; }
    const LengthCohortResult& result() const { return result_; }
    int terminalClass() const { return result_.terminalClass; }
    QString loadedPath() const { return path_; }
    // The species table Save Results writes for a loaded file.
    static QString SpeciesTablePath(const QString& lengthFile);

    QTabWidget* vaTabPro1 = nullptr;
    std::array<QLineEdit*, 3> txtVPA2{};
    std::array<QLineEdit*, 8> txtParam{};
    std::array<QPushButton*, 6> cmdVPA2{};
    std::array<QRadioButton*, 3> optVPA2{};
    std::array<QCheckBox*, 2> chkVPA{};
    QCheckBox* chkVPA2 = nullptr;
    QListWidget* lstVPA2 = nullptr;
    PictureArea* picVPA2 = nullptr;
    SpreadGrid* spdVPA2 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void compute();
    void PlotVPA2(int terminalClass);
    void layOutGrid(int rows);
    void restoreGraph();
    void legendBoxClicked(int index);
    void graphClicked(float x, float y);
    void saveResults();
    void printReport();
    void updateButtons();
    // After a Compute that gives no results: nothing earlier is printed or saved.
    void dropResults();

    QString path_;
    ResultSources* sources_ = nullptr;
    LengthCohortData data_;
    bool loaded_ = false;
    // The last completed computation on the loaded file.
    LengthCohortInput input_;
    CatchInputOptions options_; // the samples and catches the computation took
    LengthCohortResult result_;
    QString resultSpecies_;
    bool hasResults_ = false;
    float plotXScale_ = 0, plotYScale_ = 0;
    // The graph is drawn (and marked as the picture's base).
    bool hasGraph_ = false;
};
