#pragma once
// The growth-curve plot over length frequencies: one histogram per sample of
// a grouped file at its date on a calendar axis, on a surface one view wide
// per year moved by a scroll bar (or all years on one view), raw or
// restructured bars, and on request the seasonal von Bertalanffy curves of
// the six parameters, one per year class. The parameters come from the
// settings that ELEFAN I and Shepherd's method write before showing it.
// Once the file changes on disk the window says so and Print refuses.
#include "analyses/growth_lf/VBGFPlotEngine.h"
#include "common/AnalysisWindowRegistry.h"
#include "graphics/PictureArea.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class PictureArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class ResultSources;

class frmVBGFPlot : public QWidget {
    Q_OBJECT
public:
    enum Command { kPrint = 0, kClose = 1, kFillColour = 2, kCurveColour = 3, kOpen = 4, kPlotVBGF = 5 };
    enum Check { kPlotCurve = 0, kSolid = 1, kRestructured = 2, kDisplayAll = 3 };

    explicit frmVBGFPlot(QWidget* parent = nullptr);

    // Loads a grouped file and draws its histograms; a file that cannot be
    // read or placed on the calendar leaves the window empty.
    void Initialize(const QString& path);
    void PlotHisto(bool fit);
    void PlotCurve();
    void cmdVBGFPlot_Click(int index);

    bool HasData() const { return data_ != nullptr; }
    const VBGFPlotGeometry& geometry() const { return geometry_; }
    const std::optional<VBGFCurvePoints>& points() const { return points_; }
    std::uint32_t fillColour() const { return colours_[0]; }
    std::uint32_t curveColour() const { return colours_[1]; }
    // The histograms as last drawn (at the size of that drawing), without
    // curves; a null image before any.
    QImage histogramPicture() const;

    QTabWidget* tabVBGFPlot = nullptr;
    std::array<QLineEdit*, 6> txtHeader{};
    std::array<QLineEdit*, 6> txtVBGFPlot{};
    std::array<QCheckBox*, 4> chkVBGFPlot{};
    std::array<QLabel*, 2> picColor{};
    std::array<QPushButton*, 6> cmdVBGFPlot{};
    QWidget* picVBGFPlot = nullptr;       // the view
    PictureArea* picVBGFPlot2 = nullptr;  // the surface inside it
    QScrollBar* hscrVBGFPlot = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDataPage();
    QWidget* buildGraphPage();
    void clearData();
    void setParameterBoxesEnabled(bool on);
    void showColours();
    void chooseColour(int which);
    void printReport();
    void openFile();
    void moveSurface();
    // The surface as high as the view and one view wide per view of the
    // plot (never wider than the largest surface); the picture draws itself
    // again at that size.
    void fitSurfaceToView();

    std::shared_ptr<const VBGFPlotData> data_;
    VBGFPlotGeometry geometry_;
    std::optional<VBGFCurvePoints> points_;
    std::array<std::uint32_t, 2> colours_{0x000000, 0xFF0000};
    // Kept as steps: a large file's histograms take a worker to draw.
    std::optional<PictureArea::Snapshot> histogram_;
    int views_ = 1; // views across the surface: the years, or 1 for all on one view
    ResultSources* sources_ = nullptr;
};
