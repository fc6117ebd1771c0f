#pragma once
// Bhattacharya's method window: separates one sample of a grouped
// length-frequency file into normal components, one group at a time. The user
// picks two points of a straight falling stretch of the ln-difference plot;
// the group's mean, s.d. and separation index are shown with its curve on the
// histogram; Continue subtracts it; Save MSD writes the sample's groups into
// the means-and-s.d. file beside the data file. Once the data file changes
// on disk the window says so and Print refuses.
#include "analyses/mpa/BhattacharyaAnalysis.h"
#include "analyses/mpa/ComponentGrid.h"
#include "graphics/GraphRecords.h"
#include "graphics/LFPlotSetup.h"

#include <QWidget>

#include <array>
#include <optional>

class PictureArea;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ResultSources;
class QTabWidget;
class SpreadGrid;

class frmBhattacJov : public QWidget {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kSaveOrContinue = 1, kPrint = 2, kClose = 3, kRedo = 4 };

    // Loads the active file when it is a grouped length-frequency file.
    explicit frmBhattacJov(QWidget* parent = nullptr);

    // Reads the file and copies it; a file that cannot be read leaves the
    // window as it was.
    void Initialize(const QString& path);
    void cmdBhattac_Click(int index);

    const BhattacharyaAnalysis& analysis() const { return analysis_; }
    int SelectedSample() const { return selectedSample_; }
    bool PickingEnabled() const { return picking_; }
    // Where point k (from 1) of the ln-difference plot lies in the picture's scale.
    QPointF PointPosition(int k) const;

    QTabWidget* tabs = nullptr;
    std::array<QLineEdit*, 6> txtGeneral{};
    std::array<QLineEdit*, 6> txtBhattac{};
    std::array<QPushButton*, 5> cmdBhattac{};
    QComboBox* cmbBhattac = nullptr;
    PictureArea* PicBhattacLog = nullptr;
    PictureArea* PicBhattacHist = nullptr;
    QLabel* lblPrevious = nullptr;
    SpreadGrid* spdBhattac = nullptr;

private:
    void buildControls();
    void LoadSample();
    void ReplotRemainder(bool withSum);
    void ShowGroupEstimate();
    void AddGroupRow(const BhattacharyaGroup& g);
    void SaveSampleToMSD();
    void printReport();
    void onMouseMove(float x, float y);
    void onMouseDown(float x, float y);
    ClassLayout layout() const;

    std::optional<LFQFileCopy> file_;
    ResultSources* sources_ = nullptr;
    BhattacharyaAnalysis analysis_;
    ResultGridSpec spec_;
    GraphFrame histFrame_, lnFrame_;
    Array1<float> mappedX_, mappedY_;
    int selectedSample_ = 0;
    bool picking_ = false;
    bool fromFile_ = false; // the shown groups were read from the means-and-s.d. file
};
