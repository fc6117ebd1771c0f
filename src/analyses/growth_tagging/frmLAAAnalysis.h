#pragma once
// Analysis of length-at-age data: bounds and start values of Loo, K, C, WP
// and t0, the bounded von Bertalanffy fit (seasonal when C is free) run off
// the user-interface thread, the estimates with their standard errors,
// coefficients of variation and constraint marks, and length against age with
// the fitted curve. Once the file changes on disk the window says so and
// Print refuses. A file refused for too few records is read anew when the
// window is opened again from the menu (the user may have added records).
#include "analyses/growth_tagging/BackgroundFitWindow.h"
#include "analyses/growth_tagging/LengthAtAgeFit.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/ResultSources.h"
#include "graphics/PictureArea.h"


#include <array>

class PictureArea;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class frmLAAAnalysis : public BackgroundFitWindow, public ReopenableWindow {
    Q_OBJECT
public:
    explicit frmLAAAnalysis(QWidget* parent = nullptr);

    // Reads the file; on success replaces the data and the three file boxes
    // and runs the count test; otherwise shows why the file was refused (its
    // first fault, named with the file) and keeps what the window had.
    bool LoadLAA(const QString& path);
    // Opened again from the menu: a file the count test refused is read anew
    // (the active file, as when the window opens).
    void OpenedAgain() override;
    void cmdLAA_Click(int index);
    const LAAFile& data() const { return data_; }

    std::array<QLineEdit*, 38> txtLAA{};
    std::array<QPushButton*, 4> cmdLAA{};
    QPlainTextEdit* txtRemarks = nullptr;
    QProgressBar* pbarLAA = nullptr;
    PictureArea* picLAA = nullptr;
    QTabWidget* vaTabPro1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void startIteration();
    // data and origin: the file the fit ran on, as read when it started.
    void applyFit(const LAAFitOutcome& o, const ParameterBounds& b, bool converted, const LAAFile& data,
                  const ResultOrigin& origin);
    void drawGraph(bool converted, const LAAFile& data);
    // A bound as box `box` (3 .. 17) shows it: two decimals, those of the
    // file's lengths for Loo, the minimum of Loo never below the value.
    QString boundText(int box, float value) const;
    void printReport();
    void openFile();
    // Takes away the estimates, marks, remark, graph and report of the file read before.
    void dropResults();

    LAAFile data_;
    int reads_ = 0;              // files read (and results dropped) so far
    bool tooFewRecords_ = false; // the file read last failed the count test
    struct Printed {
        bool valid = false;
        std::array<QString, 18> texts; // file, species, other, then values, s.e., C.V.
        QString note;                  // the warning when the iteration cap ended the fit
        PictureArea::Snapshot picture;
        ResultOrigin origin; // the file it was computed from
    } printed_;
    ResultSources* sources_ = nullptr;
};
