#pragma once
// The window parts that ELEFAN I and Shepherd's method share around their
// K-scan tabs: the scan plot with its hidden copy of the bare scan, the
// trend-line tick with its width bar, the tab's layout, the run of a scan or
// surface off the user-interface thread with progress and cancel, and the
// hand-over of growth parameters to the growth-curve plot. The scans
// themselves are computed in ElefanScan and ShepherdScan, which know no widget.
#include "analyses/growth_lf/ElefanRunControl.h"
#include "analyses/growth_lf/ElefanScan.h"
#include "common/ActionRefusal.h"
#include "core/LongTaskPool.h"

#include <QFuture>
#include <QMetaObject>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PictureArea;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class SpreadGrid;

// Adds a caption in column 0 and its field in column 1 of a row.
void AddCaptionRow(QGridLayout* grid, int row, const QString& caption, QWidget* field);

// ---- the grouped file

// The first six boxes of a window: the file's name, species, other
// identifiers, class size, largest class and unit.
template <std::size_t N>
std::array<QLineEdit*, 6> DataFileBoxes(const std::array<QLineEdit*, N>& boxes)
{
    static_assert(N >= 6);
    std::array<QLineEdit*, 6> first{};
    std::copy_n(boxes.begin(), 6, first.begin());
    return first;
}
// Lays out the General tab: the six boxes in a "Data" frame, as read-outs,
// with the button that opens another file beside the name.
void LayOutDataFileTab(QWidget* page, const std::array<QLineEdit*, 6>& boxes, QPushButton* open);
// Fills boxes 1 to 5 from the header of the file just read.
void ShowDataFileHeader(const std::array<QLineEdit*, 6>& boxes);
// The decimals of a Loo (or of a range or step of Loo) of the file just read:
// two in the unit its LengthScale counts its largest midlength in, so that
// they tell a computed Loo and the default range and step apart
// (ReadDefaultsELEFAN): five for fish of 0.1 to 1 m in metres.
int LooDecimalsOfActiveFile();

// ---- the plot

struct KScanPictures {
    PictureArea* shown = nullptr; // the plot on the tab, scaled 0..100 both ways
};
KScanPictures MakeKScanPictures(QWidget* page);

// Draws a finished scan of `rows` rows at its Loo, in the unit its file
// names, and keeps it as the picture's base for when the trend line goes.
void ShowKScan(const KScanPictures& pictures, float loo, UnitOfLength unit, const Array2<float>& table, int rows);
// Puts the bare scan back and draws the trend line over it; row i of the
// scan has the K ks[i - 1].
void ShowKScanTrend(const KScanPictures& pictures, const KScanTrendResult& trend, const std::vector<float>& ks);
// Puts the bare scan back, as when the trend line is unticked.
void ShowBareKScan(const KScanPictures& pictures);

// ---- the trend line

struct TrendLineControls {
    QCheckBox* tick = nullptr;  // "Apply trend line"
    QScrollBar* width = nullptr; // odd widths 3 to 15 of the running mean, in K values of the scan
    QLabel* label = nullptr;    // the width chosen
};
// Puts the tick on `row` of the grid and the width bar on the row below,
// both across `columns` columns; the bar is disabled until the tick is set.
TrendLineControls AddTrendLineControls(QGridLayout* grid, int row, int columns, QWidget* parent);
// The label follows the bar, and `redraw` runs while the tick is set. A drag
// that stops on an even width moves on to an odd one, since the running mean
// is centred on its row.
void ConnectTrendWidth(QObject* context, const TrendLineControls& controls, std::function<void()> redraw);
// Width 3 again, without a redraw: where a fresh tick starts.
void ResetTrendWidth(const TrendLineControls& controls);

// ---- the response surface

// Shows a surface of kSurfaceSize by kSurfaceSize scores: the Loo headings
// across (with looDecimals: LooDecimalsOfActiveFile), the K headings down
// (two decimals), "K\Loo" in the corner, each score with three
// decimals on the background colour (&HBBGGRR) that `colour` gives it.
void FillSurfaceGrid(SpreadGrid& grid, const Array1<float>& looHeading, const Array1<float>& kHeading,
                     const Array2<float>& scores, const std::function<std::uint32_t(float)>& colour, int looDecimals);
// Leaves a result grid without cells, rows or columns.
void EmptyResultGrid(SpreadGrid& grid);

// ---- the tab

// The input on the left, the plot in the middle taking the spare room and
// the values at the maximum on the right, both sides kept at the top.
void LayOutKScanTab(QWidget* page, QWidget* input, PictureArea* plot, QWidget* maximum);

// ---- the hand-over to the growth-curve plot

// Stores Loo, K, C, WP, the starting sample and the starting length where
// the growth-curve plot reads them.
void SaveGrowthParameters(const std::array<QString, 6>& values);
// Shows the growth-curve plot: through `show` where it is set (tests set it),
// else through the main window's route of Support > VBGF and L/F Plot.
void ShowGrowthCurvePlot(QWidget* window, const std::function<void()>& show);

// ---- the run off the user-interface thread

// Runs one computation at a time of a window on a worker thread, with a
// busy cursor and a progress bar, and hands its result back to the window on
// the user-interface thread. Cancelling waits for the thread, and a
// cancelled computation hands nothing back. The window must cancel (or wait)
// before it goes, so that the queued calls always find it.
class BackgroundRun {
public:
    explicit BackgroundRun(QWidget* window) : window_(window) {}
    ~BackgroundRun() { cancel(); }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    bool running() const { return running_; }

    // Shows `bar` from 0 and starts `work`. When it is done, the cursor comes
    // back, running() turns false and `done` gets the result; `done` hides
    // the bar when it likes.
    template <class Result>
    void start(QProgressBar* bar, std::function<Result(const ElefanRunControl&)> work,
               std::function<void(const Result&)> done);
    // Stops a running computation and waits for its thread; its bar goes.
    void cancel();
    // Blocks until the computation has finished and its result is handed back.
    void wait();

private:
    QWidget* window_;
    QProgressBar* bar_ = nullptr;
    bool running_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QFuture<void> future_;
};

template <class Result>
void BackgroundRun::start(QProgressBar* bar, std::function<Result(const ElefanRunControl&)> work,
                          std::function<void(const Result&)> done)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    running_ = true;
    bar_ = bar;
    window_->setCursor(Qt::BusyCursor);
    bar->setValue(0);
    bar->setVisible(true);
    future_ = RunLongTask(cancel, [this, cancel, bar, work = std::move(work), done = std::move(done)] {
        ElefanRunControl control;
        control.cancel = cancel.get();
        control.progress = [this, bar, cancel](int count, int total) {
            if (cancel->load())
                return;
            QMetaObject::invokeMethod(
                window_,
                [bar, count, total] {
                    bar->setMaximum(total);
                    bar->setValue(count);
                },
                Qt::QueuedConnection);
        };
        Result result = work(control);
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            window_,
            [this, cancel, done, result = std::move(result)] {
                if (cancel->load())
                    return;
                running_ = false;
                window_->unsetCursor();
                done(result);
            },
            Qt::QueuedConnection);
    });
}
