#pragma once
// The age-structured VPA window: a catch-at-age file's records (copied at
// load, ordered by ascending age), M, Ft and the interval between groups;
// Proceed fills the result grid with N and F per group and draws the
// stacked-bar graph with a movable legend; Print outputs the report
// frmOutVPA1 with the graph. Once the file changes on disk the window says so
// and Print refuses.
#include "analyses/vpa_prediction/VPAAgeStructured.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <vector>

class PictureArea;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ResultSources;
class QTabWidget;
class SpreadGrid;

class frmVPA1 : public QWidget {
    Q_OBJECT
public:
    enum Command { kProceed = 0, kPrint = 1, kOpen = 2, kClose = 3 };

    // Loads the active file when it is a catch-at-age file.
    explicit frmVPA1(QWidget* parent = nullptr);

    // Reads the file and copies its header and records; a file that cannot be
    // read leaves the window (and its file box) as it was.
    void Initialize(const QString& path);
    // Computes from the loaded records and the typed parameters.
    void PlotVPA1();
    void PutLegend(float x, float y);
    void cmdVPA1_Click(int index);

    bool hasResults() const { return hasResults_; }
    const VPAAgeResult& result() const { return result_; }
    const QImage& graphWithoutLegend() const { return picTemp2; }

    QTabWidget* vaTabPro1 = nullptr;
    std::array<QLineEdit*, 8> txtVPA1{};
    std::array<QPushButton*, 4> cmdVPA1{};
    QCheckBox* chkVPA1 = nullptr;
    PictureArea* picVPA1 = nullptr;
    SpreadGrid* spdVPA1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void restoreGraph();
    void openFile();
    void printReport();
    void updateButtons();

    // The parameters of the last Proceed, for the report.
    double usedM_ = 0, usedFt_ = 0, usedDt_ = 0;
    // The loaded file, copied at load.
    QString path_;
    ResultSources* sources_ = nullptr;
    QString species_, otherId_, catchUnit_, ageUnit_;
    std::vector<double> ages_, catches_;
    // The last computation, on the file loaded then.
    VPAAgeResult result_;
    bool hasResults_ = false;
    bool resultsForLoadedFile_ = false;
    QImage picTemp2;
};
