#pragma once
// Gillnet selection: two samples of a grouped length-frequency file caught by
// nets of two mesh sizes give the modal lengths and the selection curves of
// both nets, drawn over their catches; Save writes the summed curve and each
// net's curve as probabilities-of-capture files. Works on the copy of the
// file taken when it was loaded; once the file changes on disk the window
// says so and Print refuses. A Compute refused for its inputs takes the
// results of the inputs before away.
#include "analyses/mortality/CatchCurve.h"
#include "analyses/mortality/Gillnet.h"

#include "datafiles/PRBWriter.h"

#include <QWidget>

#include <array>
#include <memory>

class PictureArea;
class QComboBox;
class QLineEdit;
class QPushButton;
class ResultSources;
class QRadioButton;
class QTabWidget;

class frmGillNet : public QWidget {
    Q_OBJECT
public:
    enum Command { kCompute = 0, kPrint = 1, kSave = 2, kOpen = 3, kClose = 4 };

    explicit frmGillNet(QWidget* parent = nullptr);

    // Reads the file; an unreadable one leaves the window as it was.
    void Initialize(const QString& path);
    void cmdGillnet_Click(int index);
    // The contents of one probability file: which 0 the summed curve, 1 the
    // smaller mesh's, 2 the bigger mesh's.
    PRBFileContents PRBContents(int which) const;

    bool fitted() const { return fitted_; }
    const GillnetFit& fit() const { return fit_; }
    const Array1<float>& selectionA() const { return GillnetSelectionA; }
    const Array1<float>& selectionB() const { return GillnetSelectionB; }

    std::array<QLineEdit*, 12> txtGillnet{};
    std::array<QComboBox*, 2> cmbGillnet{};
    std::array<QRadioButton*, 2> optGillnet{};
    std::array<PictureArea*, 2> picGillnet{};
    std::array<QPushButton*, 5> cmdGillnet{};
    QTabWidget* tabs = nullptr;

private:
    void buildControls();
    bool computeChecked(GillnetModel model);
    void PlotGillnet(GillnetModel model);
    // A modal length L(A) or L(B) with two decimals, or as many as tell the
    // file's classes apart (0.0213 m, not 0.02).
    QString modalLengthText(double length) const;
    void whitenPlots();
    // Takes away the fit, its lengths and plots: those of the file read
    // before, or of the inputs before a Compute that was refused.
    void dropResults();
    void printReport();
    void save();

    std::shared_ptr<const CatchCurveData> data_;
    QString path_;
    ResultSources* sources_ = nullptr;
    GillnetFit fit_;
    Array1<float> GillnetSelectionA, GillnetSelectionB;
    bool fitted_ = false; // a fit of the file now loaded
    GillnetModel model_ = GillnetModel::Normal;
    int sampleA_ = 0, sampleB_ = 0; // the samples of the two nets in the fit

};
