#pragma once
// What the two surface windows of the relative yield-per-recruit analysis
// share: the 3-D chart with its display options (isopleth, ceiling and floor
// contours, spin), the choice between the Y'/R and the B'/R surface, the
// readout of the grid point under the pointer, the spin timer, printing the
// chart on white with its report, and the curves window that "&2D Analysis"
// opens and that closes with this window. A surface computed from a data
// file (the selection ogive's) is refused for printing once that file has
// changed on disk, and the window says so.
#include "analyses/ypr/YRSurfaces.h"
#include "common/ResultSources.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class PictureArea;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class ReportWindow;
class Surface3D;

class YRSurfaceWindow : public QWidget {
    Q_OBJECT
public:
    enum Command { k2DAnalysis = 0, kPrint = 1, kClose = 2 };
    ~YRSurfaceWindow() override;

    // Redraws the whole surface from the current inputs and options.
    virtual void PlotGraph() = 0;
    // Fills the readout for one grid point (row and column from 1; below 1 shows "?").
    void UpdateFooter(int row, int column);
    // One spin step of the view.
    void Timer1_Timer();
    void cmdYRKnife_Click(int index);

    // The grid size N of the surface.
    int gridSize() const { return gridSize_; }
    // The M/K text, for the curves window.
    QString mkText() const;
    // The curves window while it is open.
    QWidget* curvesWindow() const { return curves_; }
    // The files the surface was computed from, as they were read (none for knife-edge selection).
    const std::vector<FileStamp>& sourceFiles() const { return sources_->stamps(); }

    // Controls, named as in the window's layout.
    QLabel* lblTitle = nullptr;
    Surface3D* chtYRKnife = nullptr;
    std::vector<QLineEdit*> txtYRKnife;
    std::array<QCheckBox*, 4> chkYRKnife{};
    std::array<QRadioButton*, 2> optYRKnife{};
    QLabel* valueLabel = nullptr; // "Y'/R :" or "B'/R :"
    QLabel* hintLabel = nullptr;
    std::array<QPushButton*, 3> cmdYRKnife{};
    PictureArea* pic3DYR = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    // inputs: the number of input boxes before the three readout boxes.
    YRSurfaceWindow(int gridSize, int inputs, QWidget* parent);

    // Builds the option and parameter frames; parameterRows are the caption
    // texts of the input and readout boxes, top to bottom.
    QGroupBox* buildOptionsFrame();
    QGroupBox* buildParameterFrame(const QStringList& captions);
    QWidget* buildButtons();
    void connectCommon();

    // Shows a computed grid with the current options and titles; the caller
    // has computed it for the quantity chosen from the M/K box as it is.
    void showSurface(const YRSurfaceGrid& grid, const QString& yieldTitle, const QString& biomassTitle,
                     const QString& yAxisTitle);
    SurfaceQuantity quantity() const;
    // The M/K text the surface shown was drawn with, for the report: the box
    // may hold another since (one that draws nothing, such as 0).
    const QString& drawnMK() const { return drawnMK_; }
    // True while the surface of the inputs shown is computed on a worker:
    // Print then prints it once it is shown (printWhenDrawn), unless it is
    // given up (forgetPrintWhenDrawn).
    virtual bool surfaceUnderWay() const { return false; }
    void printWhenDrawn();
    void forgetPrintWhenDrawn() { printWhenDrawn_ = false; }
    // "&2D Analysis": the curves window, created on first use, shown and activated.
    void showCurves(float axisMax);
    virtual QWidget* createCurvesWindow() = 0;
    virtual void activateCurves(QWidget* curves, float axisMax) = 0;
    virtual std::unique_ptr<ReportWindow> buildReport() const = 0;
    // Report title line 2 and the M/K parameter line (the M/K the surface shown was drawn with).
    std::unique_ptr<ReportWindow> baseReport(const QString& title) const;

    void closeEvent(QCloseEvent* event) override;

    ResultSources* sources_ = nullptr;

private:
    void onPointer(const QPoint& pixel);
    void print();

    int gridSize_;
    int inputs_;
    QPointer<QWidget> curves_;
    QString drawnMK_;
    bool printWhenDrawn_ = false; // Print was clicked while the surface was under way
};
