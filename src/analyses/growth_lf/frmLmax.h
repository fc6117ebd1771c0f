#pragma once
// The maximum-length window: on loading a grouped file it takes the largest
// length of every sample with fish, fits the extreme-value distribution and
// shows the observed and predicted extreme lengths with one standard error
// each side, the probability-paper plot and a grid of values. Works on the
// copy of the file taken when it was loaded; once the file changes on disk
// the window says so and Print refuses.
#include "analyses/growth_lf/ExtremeLengths.h"
#include "analyses/growth_lf/PowellWetherall.h"

#include <QWidget>

#include <array>
#include <optional>

class PictureArea;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ResultSources;
class SpreadGrid;

class frmLmax : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kPrint = 1, kClose = 2, kOpen = 3 };
    enum Tab { kGeneralTab = 0, kPlotTab = 1, kValuesTab = 2 };

    explicit frmLmax(QWidget* parent = nullptr);

    // Reads the file, copies it and computes; a file that cannot be read
    // leaves the window as it was.
    void Initialize(const QString& path);
    void cmdLmax_Click(int index);

    bool HasFile() const { return data_.has_value(); }
    const LmaxFit& fit() const { return fit_; }

    QLabel* lblLmaxHeader = nullptr;
    QLabel* lblLeftOut = nullptr;
    QTabWidget* tabLmax = nullptr;
    std::array<QLineEdit*, 8> txtLmax{};
    std::array<QPushButton*, 4> cmdLmax{};
    PictureArea* picLmax = nullptr;
    SpreadGrid* vaLmax = nullptr;

private:
    void buildControls();
    void Compute();
    void ShowLmaxTable();
    void printReport();
    // The decimals of the lengths shown and printed: two, or as many as tell
    // the classes of the file apart (0.0125 and 0.0135 m, not 0.01).
    int lengthDecimals() const;

    std::optional<LFFileCopy> data_;
    LmaxFit fit_;
    QString refusal_; // why the last computation gave no estimate; empty after one that did
    ResultSources* sources_ = nullptr;
};
