#pragma once
// The linking-of-means window: the means of a means-and-s.d. file plotted
// against their sampling dates; the user links means of successive samples
// into series with the mouse (a click on a mean, then on later means; a
// double click closes the series). Save Links estimates Loo and K from the
// links and writes them as a growth-increment file and the linked means with
// their relative ages as a length-at-age file. Once the means-and-s.d. file
// changes on disk the window says so and Print refuses.
#include "analyses/mpa/Linking.h"

#include <QWidget>

#include <array>

class ComputedFrom;
class PictureArea;
class QLineEdit;
class QPushButton;
class ResultSources;

class frmLinking : public QWidget {
    Q_OBJECT
public:
    enum Command { kOpen = 0, kRedoAll = 1, kSaveLinks = 2, kPrint = 3, kClose = 4 };

    // Loads the active file when it is a means-and-s.d. file.
    explicit frmLinking(QWidget* parent = nullptr);

    // Reads the file and plots its means; a file that cannot be read leaves
    // the window as it was (the reader has said why).
    void Initialize(const QString& path);
    void cmdLinking_Click(int index);

    const LinkingSession& session() const { return session_; }
    const LinkPlot& plot() const { return plot_; }
    // Where the length axis stands: at 9, or further right where its labels
    // and title need the room.
    float lengthAxisX() const { return axisX_; }
    int PointUnderCursor() const { return pointUnderCursor_; }

    std::array<QLineEdit*, 3> txtLink{};
    std::array<QPushButton*, 5> cmdLinking{};
    PictureArea* picLinking = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void redraw();
    void drawMean(int index, bool linked);
    void onMouseMove(int button, float x, float y);
    void onClick(float x, float y);
    void saveLinks();
    // The files of the links, results computed from sources.
    bool saveIncrements(const GrowthFromLinks& growth, const ComputedFrom& sources);
    void saveAges(const GrowthFromLinks& growth, const ComputedFrom& sources);
    QString askFileName(const QString& filter, const QString& extension);
    void printReport();
    void openFile();

    LFQHeader header_;
    bool loaded_ = false;
    std::vector<LinkMean> means_;
    LinkingSession session_;
    LinkPlot plot_;
    float axisX_ = 9;
    int pointUnderCursor_ = 0;
    ResultSources* sources_ = nullptr;
};
