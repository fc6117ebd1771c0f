#pragma once
// The frame shared by the Gulland and Holt, Munro and Fabens windows: the
// file header, three tabs (a point-picking graph, the other graph and the
// regression page), the fixed-Loo option and the read-out of the point under
// the pointer. Each window works on its own copy of the file's records, so an
// exclusion made here stays here; every change recomputes at once. A file of
// more records than a moment's work is computed on a worker thread, with a
// progress bar and Cancel; the controls that would start another computation
// or act on its results wait until it ends. Once the file changes on disk the
// window says so and Print refuses.
#include "analyses/growth_tagging/BackgroundFitWindow.h"
#include "analyses/growth_tagging/GrowthIncrementRun.h"
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "analyses/growth_tagging/GrowthPlots.h"
#include "analyses/growth_tagging/GullandHolt.h"
#include "analyses/growth_tagging/frmOutGulland.h"
#include "common/ResultSources.h"
#include "graphics/PictureArea.h"


#include <array>
#include <optional>
#include <vector>

class PictureArea;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

class GrowthIncrementFrame : public BackgroundFitWindow {
    Q_OBJECT
public:
    using Method = GrowthMethod;
    enum Role { kCompute, kClose, kOpen, kPrint };

    // Loads the active file when it is a growth-increment file.
    GrowthIncrementFrame(Method method, QWidget* parent = nullptr);

    // Reads the file; on success copies header and records and computes. A
    // file larger than InlineLoadBytes() is read on a worker with the bar
    // and Cancel, IsComputing() true until it is taken.
    void Initialize(const QString& path);
    // The computation routine: recomputes both graphs, boxes and regression
    // page, on a worker when the file has more than InlineRecordLimit()
    // records (a computation still running is stopped first).
    void Recompute();
    // Records up to which a computation runs at once on the user-interface
    // thread: even Munro's longest search over that many takes a fraction of
    // a second. Tests lower it to run small files on the worker.
    static int& InlineRecordLimit();
    // Bytes on the disk up to which a file is read at once on the
    // user-interface thread (a small fraction of a second). Tests lower it.
    static qint64& InlineLoadBytes();
    // The button of the window's own index (the order differs by window).
    void cmdClick(int index);
    QPushButton* button(Role role) const { return buttons_[role]; }

    const GinData& data() const { return data_; }
    bool loaded() const { return loaded_; }
    int PointUnderCursor() const { return pointUnderCursor_; }
    // The point-picking picture and its tab.
    PictureArea* pickPicture() const;
    int pickTab() const;
    float pointX(int record) const { return points_.picker.x(record); }
    float pointY(int record) const { return points_.picker.y(record); }

    QTabWidget* vaTabPro1 = nullptr;
    std::array<QLineEdit*, 8> txt{};
    std::array<QLineEdit*, 15> txtRegression{};
    std::array<QPushButton*, 4> cmd{};
    std::array<PictureArea*, 2> pic{};
    QCheckBox* chkFixed = nullptr;
    QLabel* lblSeasonality = nullptr;
    // Shown while a computation runs on the worker.
    QProgressBar* pbarCompute = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void build();
    void onFixedToggled();
    void onComputeFixed();
    void onPick(float x, float y);
    void onMove(float x, float y);
    void onOtherPicture();
    void openFile();
    // Takes the file read (or says why it was not taken) and computes.
    void take(const QString& path, const FileStamp& stamp, GINFileRead&& read);
    void printReport();
    // The checks and inputs of a computation, read on the user-interface
    // thread; nothing when a check ended it (having said why).
    std::optional<GrowthRunInput> prepare();
    std::optional<GrowthRunInput> prepareFabens();
    // The outcome shown: graphs, boxes, messages and what Print reports.
    void apply(const GrowthRunOutcome& outcome);
    void applyGulland(const GullandResult& g);
    void applyMunro(const GrowthRunOutcome& o);
    void applyFabens(const GrowthRunOutcome& o);
    void startRun(const GrowthRunInput& input);
    // Stops a running computation and waits for it; its outcome is dropped.
    void abandonRun();
    void setComputing(bool computing);
    // After Cancel: no estimate shown or printable, the points left to click.
    void showCancelled();
    bool checkAndDeselect();
    void drawGullandEquivalent(const GullandResult& g);
    // The regression page of the Gulland and Holt result; empty when it was refused.
    void showRegression(const GullandResult& g);
    void clearRegression();
    // Keeps what Print reports of this computation: its estimate (nothing when
    // there is none), the note that goes with it and the printed picture.
    void remember(std::optional<float> loo, std::optional<float> k, const QString& note = QString());
    // A computation that ends without an estimate: no Loo and K shown or
    // printed, the relative-age graph reduced to its axes, and the reason in
    // the report; showNoEstimate also shows it as the message.
    void dropEstimate(const QString& reason);
    void showNoEstimate(const QString& reason, const QString& title);
    // The records' points on the point-picking graph, without a line: what
    // a computation that stops before its estimate leaves to click on.
    void drawPointsOnly();

    Method method_;
    GinData data_;
    bool loaded_ = false;
    // The points of the records on the point-picking graph as last drawn
    // (none until a graph of the loaded file is drawn).
    GullandPoints points_;
    int pointUnderCursor_ = 0;
    std::array<QPushButton*, 4> buttons_{};

    // The last computation, which Print reports with its file.
    bool printable_ = false;
    GullandReportValues printed_;
    PictureArea::Snapshot printedPicture_;
    ResultOrigin printedOrigin_; // the file printed_ was computed from
    ResultSources* sources_ = nullptr;
};
