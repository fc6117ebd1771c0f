#pragma once
// The Powell-Wetherall plot window: the user chooses the samples, the
// transformation and temporal weighting, plots the points and the pseudo-catch
// curve, points at the first point of the straight part and clicks: the
// points from there to the last are fitted by weighted regression, giving
// Loo and Z/K. Works on the copy of the file taken when it was loaded; once
// the file changes on disk the window says so and Print refuses.
#include "analyses/growth_lf/PowellWetherall.h"
#include "graphics/ReportBasis.h"

#include <QWidget>

#include <array>
#include <optional>

class PictureArea;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ResultSources;
class frmPseudoCatch;

class frmPWPlot : public QWidget {
    Q_OBJECT
public:
    enum Command { kPrint = 0, kClose = 1, kOpen = 2, kHelp = 3, kPlot = 4, kOpenPseudo = 5 };

    // Loads the active file when it is a grouped length-frequency file.
    explicit frmPWPlot(QWidget* parent = nullptr);

    // Reads the file and copies it; a file that cannot be read leaves the
    // window as it was (empty, with plotting unavailable, when nothing was loaded).
    void Initialize(const QString& path);
    void cmdPWPlot_Click(int index);

    // Pointer over either plot (user units); a click on either plot.
    void PointerMoved(float x, float y, bool pseudoCatch);
    void PlotClicked();

    bool HasFile() const { return data_.has_value(); }
    bool HasPlot() const { return hasPlot_; }
    const PWPoints& points() const { return points_; }
    const PWScales& scales() const { return scales_; }
    const PWScales& pseudoScales() const { return pseudoScales_; }
    const PWFit& fit() const { return fit_; }
    int PointUnderCursor() const { return pointUnderCursor_; }
    frmPseudoCatch* pseudoCatch() const { return pseudo_; }

    QTabWidget* vaTabPro1 = nullptr;
    std::array<QLineEdit*, 9> txtPWPlot{};
    std::array<QPushButton*, 6> cmdPWPlot{};
    std::array<QRadioButton*, 3> optPWPlot{};
    QCheckBox* chkPWPlot = nullptr;
    QListWidget* lstPWPlot = nullptr;
    PictureArea* picPWPlot = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A plot taken to a new size is drawn again at that size, so that its
    // markers stay circled squares of their size in pixels.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void invalidate();
    void ClearGraphs();
    void PWMethod();
    void ComputeParameters();
    void clearResults();
    void printReport();
    // The cut-off lengths L' as the read-out and the printout show them: two
    // decimals, or as many as tell the classes apart (0.012 and 0.013 m).
    QString cutOffPattern() const;
    // One of the two plots drawn whole: frame, points, the marks of the
    // selection and the line of its fit.
    void redrawPlot(PictureArea* picture);

    std::optional<LFFileCopy> data_;
    PWPoints points_;
    PWScales scales_, pseudoScales_;
    PWFit fit_;
    // Why the selection shown has no Loo or Z/K (empty when it has them or none was made).
    QString noEstimateReason_;
    bool hasPlot_ = false;
    // What the points plotted rest on, in the words of the printout: the
    // samples used, the transformation and the temporal weighting.
    ReportBasis plotBasis_; // the samples, transformation and weighting of the plot shown
    int pointUnderCursor_ = 0;
    int marked_ = 0; // the first point of the selection marked (0: none)
    frmPseudoCatch* pseudo_ = nullptr;
    ResultSources* sources_ = nullptr;
};
