#pragma once
// The Jones and van Zalinge window: a grouped length-frequency file, the
// choice of samples, transformation and weighting, Loo and K; the plot of
// ln cumulative catch against ln(Loo - L), two picked points, and Z with its
// interval and the regression statistics. Works on the copy of the file
// taken when it was loaded; once the file changes on disk the window says so
// and Print refuses.
#include "analyses/mortality/JonesZalinge.h"
#include "graphics/ReportBasis.h"

#include <QWidget>

#include <array>
#include <memory>

class PictureArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class ResultSources;
class QRadioButton;
class QTabWidget;

class frmJonesZalinge : public QWidget {
    Q_OBJECT
public:
    enum Command { kPrint = 0, kClose = 1, kOpen = 2, kHelp = 3, kPlot = 4 };

    explicit frmJonesZalinge(QWidget* parent = nullptr);

    // Reads the file; an unreadable one leaves the window as it was.
    void Initialize(const QString& path);
    void cmdJonZal_Click(int index);
    // The run: points from the window's copy, the graph, picking on.
    void JonZalMethod();

    const JonZalPoints& points() const { return points_; }
    bool plotted() const { return plotted_; }
    int firstPicked() const { return first_; }
    int lastPicked() const { return last_; }

    std::array<QLineEdit*, 14> txtJonZal{};
    std::array<QLineEdit*, 15> txtRegression{};
    std::array<QRadioButton*, 3> optJonZal{};
    std::array<QPushButton*, 5> cmdJonZal{};
    QCheckBox* chkJonZal = nullptr;
    QListWidget* lstJonZal = nullptr;
    QTabWidget* tabs = nullptr;
    PictureArea* picJonZal = nullptr;
    QLabel* lblRunNote = nullptr;

private:
    void buildControls();
    void whiten();
    // Any change of the file, samples, rule, weighting, Loo or K: the graph
    // whitens and its points, the picks among them and the point readout, Z
    // and the regression statistics computed from them are forgotten, so that
    // nothing is picked until the plot is drawn again from the new choice.
    void inputsChanged();
    void forgetPoints();
    void drawGraph();
    void drawPoint(int j, bool picked);
    void mouseMoved(float x, float y);
    void clicked(float x, float y);
    void regress();
    void printReport();

    std::shared_ptr<const CatchCurveData> data_;
    QString path_;
    ResultSources* sources_ = nullptr;
    JonZalPoints points_;
    bool plotted_ = false; // the window's plot flag: points exist and may be picked
    ReportBasis runBasis_; // the samples, transformation and weighting of the points plotted
    int first_ = 0, last_ = 0, underCursor_ = 0;
    float K_ = 0;       // K of the run: Z = K b
    float runLoo_ = 0;  // Loo of the run
    int lastClass_ = 0; // classes of the run (0: all)
    QString runNote_;   // how the run departs from the boxes, if it does
};
