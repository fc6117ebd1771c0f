#pragma once
// The selection-ogive surface window: relative yield (Y'/R) or biomass (B'/R)
// per recruit with a logistic selection ogive (Pauly and Soriano 1986), as a
// surface over the exploitation ratio E and L50/Loo. The selection classes
// come from a probabilities-of-capture file (.prb), from which the window
// derives L-50, L-75 and a default Loo. Once that file changes on disk the
// window says so and Print refuses.
#include "analyses/ypr/YRSurfaceWindow.h"

class QTabWidget;
class SpreadGrid;

class frmYRSelection : public YRSurfaceWindow {
    Q_OBJECT
public:
    static constexpr int kGridSize = 20;
    static constexpr int kDesignRows = 500;
    explicit frmYRSelection(QWidget* parent = nullptr);

    void PlotGraph() override;
    // "Load Selection File".
    void cmdSelection_Click();
    // Leaving (or Enter in) an input box: a drawing when the inputs pass.
    void txtYRKnife_LostFocus(int index);
    void txtSelection_LostFocus(int index);

    // The selection classes loaded and the retention lengths typed.
    SelectionData selectionData() const;
    bool hasSelection() const { return loadedRows_ >= 2; }
    QString looText() const;
    QString l50Text() const;
    QString l75Text() const;
    // The probabilities-of-capture file the selection classes were loaded from.
    QString selectionFile() const { return selectionFile_; }
    float yrAxisMax() const { return yrAxisMax_; }
    // Checks the four inputs (messages for the first failure); empty boxes fail silently.
    bool ValidateInputs();

    QLabel* lblTitle1 = nullptr; // the species of the loaded file
    QLabel* Label1 = nullptr;    // the prompt shown while there is no surface
    QTabWidget* vaTabPro1 = nullptr;
    SpreadGrid* spdYR = nullptr;
    std::array<QLineEdit*, 2> txtSelection{};
    QPushButton* cmdSelection = nullptr;

protected:
    QWidget* createCurvesWindow() override;
    void activateCurves(QWidget* curves, float axisMax) override;
    std::unique_ptr<ReportWindow> buildReport() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open2D();
    void setUpGrid();
    int loadedRows_ = 0;
    QString selectionFile_;
    // What the surface shown was drawn with besides M/K (drawnMK), for its
    // report: a file loaded or a box typed since without a new drawing does
    // not describe it.
    struct Drawn {
        QString loo, file;
    } drawn_;
    float yrAxisMax_ = 0.0f;
};
