#include "analyses/ypr/YRCurvesWindow.h"

#include "analyses/ypr/YRWindowParts.h"

#include "common/ActionRefusal.h"
#include "common/LeaveAfterPress.h"
#include "common/NoticeLine.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/LongTaskPool.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString kInputStyle = QStringLiteral("background-color: rgb(255, 255, 192);");
// Colours as 0xBBGGRR.
constexpr GraphColor kRed = kColorRed;
constexpr GraphColor kGreen = 0x00FF00;
constexpr GraphColor kYellow = kColorYellow;

// The width, in pixels, of the room between the B'/R and Y'/R axes on a
// picture of that width or more.
constexpr float kAxesRoomPixels = 600.0f;

// The room between the two axes, in user units of a picture of that width.
float AxesRoom(int pictureWidth)
{
    return 20.0f * std::min(1.0f, kAxesRoomPixels / std::max(1.0f, static_cast<float>(pictureWidth)));
}

float PlotX(double e)
{
    return static_cast<float>(40.0 + 55.0 * e);
}

float BiomassY(double b)
{
    return static_cast<float>(85.0 - 70.0 * b);
}

QString Format3(double v)
{
    return FormatNumber(v, QStringLiteral("#0.000"));
}

// The Y'/R and B'/R values one drawing takes, about: 11 curve points of
// each, 20 table rows of each, some 100 steps of the E-max search, some 45
// of E-10's, 3 at the reference points. A scan of the axis maximum before
// them counts its points on the same bar.
constexpr int kDrawingValues = 210;
} // namespace

// One computation on a worker: its stop flag and the values done so far.
struct YRCurvesWindow::Run {
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
};

YRCurvesWindow::YRCurvesWindow(int ratioBox, const std::vector<int>& inputBoxes, const QString& title, QWidget* parent)
    : QWidget(parent), ratioBox_(ratioBox), inputBoxes_(inputBoxes)
{
    setWindowTitle(QStringLiteral("2D Y/R and B/R Plot..."));
    auto* layout = new QVBoxLayout(this);
    lblYRKnife = new QLabel(title, this);
    QFont titleFont = lblYRKnife->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    lblYRKnife->setFont(titleFont);
    layout->addWidget(lblYRKnife);
    lblNotCurrent = MakeNoticeLine(this, QStringLiteral("lblNotCurrent"));
    layout->addWidget(lblNotCurrent);
    sources_ = new ResultSources(this, ReloadSelectionUpdate());

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraYRKnife"));
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < 6; ++i) {
        const bool input = std::find(inputBoxes.begin(), inputBoxes.end(), i) != inputBoxes.end();
        if (!input && i == 5)
            continue;
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("txt2DYRKnife_%1").arg(i));
        if (input) {
            box->setStyleSheet(kInputStyle);
            box->installEventFilter(this);
        } else {
            MakeReadOut(box);
        }
        txt2DYRKnife[static_cast<std::size_t>(i)] = box;
        lbl2DYRKnife[static_cast<std::size_t>(i == 5 ? 6 : i)] = new QLabel(frame);
    }
    lbl2DYRKnife[5] = new QLabel(frame);
    lbl2DYRKnife[5]->setWordWrap(true);
    // Inputs on the left, results on the right.
    int row = 0;
    for (int i : inputBoxes) {
        grid->addWidget(lbl2DYRKnife[static_cast<std::size_t>(i == 5 ? 6 : i)], row, 0);
        grid->addWidget(txt2DYRKnife[static_cast<std::size_t>(i)], row, 1);
        ++row;
    }
    for (int i = 2; i <= 4; ++i) {
        grid->addWidget(lbl2DYRKnife[static_cast<std::size_t>(i)], i - 2, 2);
        grid->addWidget(txt2DYRKnife[static_cast<std::size_t>(i)], i - 2, 3);
    }
    grid->addWidget(lbl2DYRKnife[5], 3, 0, 1, 4);
    hsrl2DYRKnife = new QScrollBar(Qt::Horizontal, frame);
    hsrl2DYRKnife->setObjectName(QStringLiteral("hsrl2DYRKnife"));
    hsrl2DYRKnife->setRange(1, 999);
    hsrl2DYRKnife->setSingleStep(10);
    hsrl2DYRKnife->setPageStep(20);
    hsrl2DYRKnife->setValue(1);
    hsrl2DYRKnife->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(hsrl2DYRKnife, 4, 0, 1, 4);
    layout->addWidget(frame);

    pic2DYRKnife = new PictureArea(this);
    pic2DYRKnife->setObjectName(QStringLiteral("pic2DYRKnife"));
    pic2DYRKnife->setMinimumSize(480, 360);
    pic2DYRKnife->setFocusPolicy(Qt::StrongFocus);
    pic2DYRKnife->installEventFilter(this);
    layout->addWidget(pic2DYRKnife, 1);

    auto* buttons = new QHBoxLayout;
    pbar2DYR = new QProgressBar(this);
    pbar2DYR->setObjectName(QStringLiteral("pbar2DYR"));
    pbar2DYR->setTextVisible(true);
    pbar2DYR->hide();
    buttons->addWidget(pbar2DYR, 1);
    cmdCancel2DYR = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel2DYR->setObjectName(QStringLiteral("cmdCancel2DYR"));
    cmdCancel2DYR->hide();
    buttons->addWidget(cmdCancel2DYR);
    connect(cmdCancel2DYR, &QPushButton::clicked, this, &YRCurvesWindow::cmdCancel2DYR_Click);
    runTimer_ = new QTimer(this);
    runTimer_->setInterval(100);
    connect(runTimer_, &QTimer::timeout, this, [this] {
        if (run_)
            pbar2DYR->setValue(std::min(run_->done.load(), pbar2DYR->maximum()));
    });
    buttons->addStretch();
    const QString captions[2] = {QStringLiteral("&Print"), QStringLiteral("&Close")};
    for (int i = 0; i < 2; ++i) {
        cmd2DYRKnife[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmd2DYRKnife[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmd2DYRKnife_%1").arg(i));
        buttons->addWidget(cmd2DYRKnife[static_cast<std::size_t>(i)]);
        connect(cmd2DYRKnife[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmd2DYRKnife_Click(i); });
    }
    layout->addLayout(buttons);
    // Cancel and Close give up what a box being left holds: a click on them
    // neither checks it nor starts a drawing for it.
    leaveAfterPress_ = new LeaveAfterPress(this);
    leaveAfterPress_->discardOnClick(cmdCancel2DYR);
    leaveAfterPress_->discardOnClick(cmd2DYRKnife[kClose]);
    // The slider's value changes by the user and by code alike draw the curves.
    connect(hsrl2DYRKnife, &QScrollBar::valueChanged, this, &YRCurvesWindow::hsrl2DYRKnife_Change);
    // Tab order: the inputs, then the slider.
    QWidget* previous = nullptr;
    for (int i : inputBoxes) {
        if (previous)
            setTabOrder(previous, txt2DYRKnife[static_cast<std::size_t>(i)]);
        previous = txt2DYRKnife[static_cast<std::size_t>(i)];
    }
    setTabOrder(previous, hsrl2DYRKnife);
}

void YRCurvesWindow::hsrl2DYRKnife_Change()
{
    txt2DYRKnife[static_cast<std::size_t>(ratioBox_)]->setText(Format3(hsrl2DYRKnife->value() / 1000.0));
    PlotBase();
}

void YRCurvesWindow::drawAtRatio(float value)
{
    const int position = std::clamp(static_cast<int>(std::nearbyint(static_cast<double>(value) * 1000.0)), 1, 999);
    if (position != hsrl2DYRKnife->value())
        hsrl2DYRKnife->setValue(position); // runs the slider handler
    else
        hsrl2DYRKnife_Change();
}

QStringList YRCurvesWindow::inputSignature() const
{
    QStringList texts;
    for (QLineEdit* box : txt2DYRKnife)
        if (box && !box->isReadOnly())
            texts << box->text();
    return texts;
}

void YRCurvesWindow::setSliderFromValue(float value)
{
    const int position = std::clamp(static_cast<int>(std::nearbyint(static_cast<double>(value) * 1000.0)), 1, 999);
    if (position != hsrl2DYRKnife->value())
        hsrl2DYRKnife->setValue(position); // runs the slider handler
}

void YRCurvesWindow::refocusLater(QWidget* box)
{
    // The focus goes back to the box that failed; the box it passes through
    // on the way is not "left" (nothing is computed for a failed input).
    returning_ = box;
    QTimer::singleShot(0, box, [this, box] {
        box->setFocus(Qt::OtherFocusReason);
        returning_ = nullptr;
    });
}

bool YRCurvesWindow::leaveBox(int index)
{
    // A box left while the check of another shows its message: the message
    // took the focus, the user left nothing.
    if (leaving_)
        return true;
    const QScopedValueRollback<bool> leaving(leaving_, true);
    const bool passed = boxLeft(index);
    // A box left without a drawing (a value refused) leaves the curves of other inputs.
    showWhetherCurrent();
    return passed;
}

void YRCurvesWindow::moveFocus(QWidget* from, QWidget* to)
{
    const bool delivered = from && from->hasFocus();
    to->setFocus(Qt::OtherFocusReason);
    if (from && !delivered) {
        for (int i = 0; i < 6; ++i)
            if (txt2DYRKnife[static_cast<std::size_t>(i)] == from)
                leaveBox(i);
    }
}

bool YRCurvesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A picture taken to a width that moves the B'/R axis is drawn again for
    // the inputs it shows (its steps alone would put the axis at the old place).
    if (watched == pic2DYRKnife && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (showsCurrentDrawing() && AxesRoom(resize->oldSize().width()) != AxesRoom(resize->size().width()))
            PlotBase();
        return QWidget::eventFilter(watched, event);
    }
    for (int i = 0; i < 6; ++i) {
        if (watched != txt2DYRKnife[static_cast<std::size_t>(i)])
            continue;
        if (event->type() == QEvent::FocusOut) {
            const auto& focus = *static_cast<QFocusEvent*>(event);
            // A menu opened over the box leaves it where it is. A box left by
            // a press on another control of the window is checked once the
            // press is done, so that the press does what its control says.
            if (focus.reason() != Qt::PopupFocusReason && (!returning_ || watched == returning_))
                leaveAfterPress_->leave(*txt2DYRKnife[static_cast<std::size_t>(i)], focus, [this, i] { return leaveBox(i); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enterPressed(i);
                return true;
            }
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

YRCurvesWindow::~YRCurvesWindow()
{
    CancelComputation();
    // The worker reads nothing of the window; it is waited for so that no
    // computation outlives the window's picture of it.
    runFuture_.waitForFinished();
}

template <class Yield, class Biomass, class Emax, class E10>
void YRCurvesWindow::ComputeValues(CurveValues& v, const Yield& yield, const Biomass& biomass, const Emax& emax,
                                   const E10& e10)
{
    const bool yieldScale = v.axisMax > 0.0f && std::isfinite(v.axisMax);
    // Curves at E = 0, 0.1, ..., 1.0.
    int k = 0;
    for (float e = 0.0f; e <= 1.04f && k < static_cast<int>(v.e.size()); e += 0.1f, ++k) {
        const auto i = static_cast<std::size_t>(k);
        v.e[i] = e;
        v.biomass[i] = biomass(e);
        if (yieldScale)
            v.yield[i] = yield(e);
    }
    v.points = k;
    // The table of the searches, then the reference points.
    FillYRTable(v.table, yield, biomass);
    v.e50 = ComputeE50(v.table);
    v.emax = emax(v.table);
    v.e10 = e10(v.table, v.emax);
    if (yieldScale) {
        v.yieldE10 = yield(v.e10);
        v.yieldEmax = yield(v.emax);
    }
    v.biomassE50 = biomass(v.e50);
}

void YRCurvesWindow::drawFrame()
{
    PictureArea& pic = *pic2DYRKnife;
    pic.setScale(0, 0, 100, 100);
    // 1. Frame and axes.
    pic.drawStyle = 0;
    pic.drawWidth = 1;
    pic.drawBox(0, 0, 100, 100, kColorWhite, true);
    pic.foreColor = kColorBlack;
    pic.drawLine(40, 85, 95, 85);
    pic.drawLine(40, 85, 40, 15);
    // The B'/R axis stands a fixed width left of the Y'/R axis, room for the
    // Y'/R numbers and title: 20 units of a picture up to kAxesRoomPixels
    // wide, those pixels on a wider one (20 units of a maximised picture left
    // the axis some 260 pixels away from its curves).
    const float room = AxesRoom(pic.width());
    const float biomassAxis = 40.0f - room;
    pic.drawLine(biomassAxis, 85, biomassAxis, 15);
    // 2. Axis titles, each three quarters of that room left of its axis.
    PrintRotatedText(pic, QStringLiteral("Relative Yield/ Recruit (Y'/ R)"), 900, 8, 40.0f - 0.75f * room, 70);
    PrintRotatedText(pic, QStringLiteral("Relative Biomass/ Recruit (B'/ R)"), 900, 8, biomassAxis - 0.75f * room,
                     75);
    PrintRotatedText(pic, QStringLiteral("Exploitation ratio (E)"), 0, 8, 55, 92);
    // 3. Mapping; a Y'/R axis maximum not above 0 gives no Y'/R scale.
    const bool yieldScale = yrAxisMax_ > 0.0f && std::isfinite(yrAxisMax_);
    const auto yieldY = [this](double y) { return static_cast<float>(85.0 - (70.0 / yrAxisMax_) * y); };
    // 4. E ticks.
    for (float e = 0.0f; e <= 1.1f; e += 0.2f) {
        const float x = PlotX(e);
        pic.drawLine(x, 85, x, 83);
        PrintTickLabelBelow(pic, FormatNumber(e, QStringLiteral("0.0")), 8, x, 85);
    }
    // 5. B'/R ticks; 0.50 in red.
    for (float v = 0.0f; v <= 1.1f; v += 0.25f) {
        pic.foreColor = v == 0.5f ? kRed : kColorBlack;
        const float y = BiomassY(v);
        PrintTickLabelLeft(pic, FormatNumber(v, QStringLiteral("0.00")), 8, biomassAxis, y);
        pic.drawLine(biomassAxis, y, biomassAxis + 1, y);
    }
    pic.foreColor = kColorBlack;
    // 6. Y'/R ticks: at most six steps of 0.01, 0.02, 0.05, 0.1, ..., so
    // that each label of two decimals names its own tick (a sixth of the top
    // would label 0.0067 and 0.0133 both "0.01").
    if (yieldScale) {
        for (const float v : RoundTicksUpTo(yrAxisMax_, 2, 6)) {
            const float y = yieldY(v);
            PrintTickLabelLeft(pic, FormatNumber(v, QStringLiteral("0.00")), 8, 40, y);
            pic.drawLine(40, y, 41, y);
        }
    }
}

void YRCurvesWindow::PlotBase()
{
    // 7. Inputs.
    Inputs in;
    for (std::size_t i = 0; i < in.texts.size(); ++i)
        in.texts[i] = txt2DYRKnife[i] ? txt2DYRKnife[i]->text() : QString();
    in.signature = inputSignature();
    if (!readInputs(in)) {
        // Nothing to compute: a worker still busy with earlier inputs stops.
        // The last drawing stays whole (curves, result boxes, report), and
        // the window says which inputs it belongs to; before the first
        // drawing the frame is drawn without curves.
        CancelComputation();
        if (drawCount_ == 0) {
            drawFrame();
            pic2DYRKnife->update();
        }
        showWhetherCurrent();
        return;
    }
    if (std::optional<WorkerCurves> work = workerCurves(in)) {
        startWorker(in, std::move(*work));
        return;
    }
    CancelComputation();
    CurveValues v;
    v.axisMax = yrAxisMax_;
    ComputeValues(
        v, [&](float e) { return yieldAt(in, e); }, [&](float e) { return biomassAt(in, e); },
        [&](const YRTable& t) {
            table_ = t;
            return computeEmax(in);
        },
        [&](YRTable& t, float emax) {
            const float e10 = computeE10(in, emax);
            t = table_;
            return e10;
        });
    drawValues(in, v);
}

void YRCurvesWindow::drawValues(const Inputs& in, const CurveValues& v)
{
    yrAxisMax_ = v.axisMax;
    drawFrame();
    PictureArea& pic = *pic2DYRKnife;
    const bool yieldScale = yrAxisMax_ > 0.0f && std::isfinite(yrAxisMax_);
    const auto yieldY = [this](double y) { return static_cast<float>(85.0 - (70.0 / yrAxisMax_) * y); };
    // 8. Curves at E = 0, 0.1, ..., 1.0.
    pic.drawWidth = 2;
    float lastYx = 40, lastYy = 85, lastBx = 0, lastBy = 0;
    for (int k = 0; k < v.points; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float x = PlotX(v.e[i]);
        const float by = BiomassY(v.biomass[i]);
        if (yieldScale) {
            const float yy = yieldY(v.yield[i]);
            pic.drawLine(lastYx, lastYy, x, yy);
            lastYx = x;
            lastYy = yy;
        }
        if (k > 0)
            pic.drawLine(lastBx, lastBy, x, by);
        lastBx = x;
        lastBy = by;
    }
    // 9. The table of the searches; 10. the reference points.
    pic.drawWidth = 1;
    table_ = v.table;
    // 11. Reference lines, dashed.
    pic.drawStyle = 1;
    const auto referenceLines = [&](float e, float y, GraphColor color) {
        const float x = PlotX(e);
        pic.drawLine(40, y, x, y, color);
        pic.drawLine(x, y, x, 85, color);
    };
    if (yieldScale)
        referenceLines(v.e10, yieldY(v.yieldE10), kGreen);
    txt2DYRKnife[kE10Box]->setText(Format3(v.e10));
    referenceLines(v.e50, BiomassY(v.biomassE50), kRed);
    txt2DYRKnife[kE50Box]->setText(Format3(v.e50));
    if (yieldScale)
        referenceLines(v.emax, yieldY(v.yieldEmax), kYellow);
    txt2DYRKnife[kEmaxBox]->setText(Format3(v.emax));
    pic.drawStyle = 0;
    drawnInputs_ = in;
    // The inputs as they stood when the drawing was asked for; the results as drawn.
    drawnTexts_ = in.texts;
    for (int box : {kE10Box, kE50Box, kEmaxBox})
        drawnTexts_[static_cast<std::size_t>(box)] = txt2DYRKnife[static_cast<std::size_t>(box)]->text();
    ++drawCount_;
    afterDrawing(in, v.used ? &*v.used : nullptr);
    showWhetherCurrent();
    pic.update();
}

void YRCurvesWindow::showWhetherCurrent()
{
    if (drawCount_ > 0 && !isComputing() && !showsCurrentDrawing())
        ShowNoticeLine(*lblNotCurrent, notCurrentText());
    else
        lblNotCurrent->hide();
}

QString YRCurvesWindow::notCurrentText() const
{
    QStringList inputs;
    for (int i : inputBoxes_) {
        QString caption = lbl2DYRKnife[static_cast<std::size_t>(i == 5 ? 6 : i)]->text().trimmed();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        inputs << caption + QLatin1Char(' ') + drawnTexts_[static_cast<std::size_t>(i)];
    }
    const QString last = inputs.takeLast();
    const QString named = inputs.isEmpty() ? last : inputs.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("The curves and E values shown were drawn for %1, not for the values in the boxes now.")
        .arg(named);
}

void YRCurvesWindow::startWorker(const Inputs& in, WorkerCurves work)
{
    // The latest inputs win: a computation for earlier ones stops.
    CancelComputation();
    auto run = std::make_shared<Run>();
    run_ = run;
    pbar2DYR->setRange(0, kDrawingValues + (work.axisMax ? work.axisPoints : 0));
    pbar2DYR->setValue(0);
    pbar2DYR->show();
    cmdCancel2DYR->show();
    runTimer_->start();
    showWhetherCurrent(); // the bar says what is on the way
    auto result = std::make_shared<std::optional<CurveValues>>();
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, run, result, in] {
        watcher->deleteLater();
        if (run_ != run)
            return; // cancelled, or replaced by a later computation
        endRun();
        if (*result)
            drawValues(in, **result);
    });
    // The run's own stop flag is the task's cancel flag (it lives as long as the run).
    const std::shared_ptr<const std::atomic<bool>> cancel(run, &run->cancel);
    runFuture_ = RunLongTask(cancel, [run, result, work = std::move(work), axisNow = yrAxisMax_] {
        struct Stopped {};
        // Each value counts on the bar; a stop is seen between two values.
        const auto counted = [&run](const CurveFunction& f) {
            return CurveFunction([&run, &f](float e) {
                if (run->cancel.load(std::memory_order_relaxed))
                    throw Stopped{};
                const double value = f(e);
                run->done.fetch_add(1, std::memory_order_relaxed);
                return value;
            });
        };
        try {
            if (run->cancel.load())
                return;
            CurveValues v;
            v.axisMax = axisNow;
            if (work.axisMax) {
                // The scan stops at its next point once the run is cancelled
                // (Cancel, the window closed, later inputs), and is held with
                // the other long tasks point by point.
                SelectionRunControl control;
                control.cancel = &run->cancel;
                control.pointsDone = &run->done;
                control.afterPoint = [&run] { WaitWhileLongTasksHeld(&run->cancel); };
                v.axisMax = work.axisMax(control);
                if (run->cancel.load())
                    return;
            }
            const CurveFunction yield = counted(work.yield), biomass = counted(work.biomass);
            // The searches of E-max and E-10 on the curve itself, as the
            // selection-ogive searches take it.
            ComputeValues(
                v, yield, biomass, [&](const YRTable& t) { return ComputeEmax(t, yield); },
                [&](YRTable& t, float emax) { return ComputeE10(t, emax, yield); });
            if (work.used)
                v.used = work.used();
            if (!run->cancel.load())
                *result = v;
        } catch (const Stopped&) {
        }
    });
    watcher->setFuture(runFuture_);
}

void YRCurvesWindow::endRun()
{
    run_.reset();
    runTimer_->stop();
    pbar2DYR->hide();
    cmdCancel2DYR->hide();
}

void YRCurvesWindow::CancelComputation()
{
    if (!run_)
        return;
    run_->cancel.store(true);
    endRun();
}

void YRCurvesWindow::cmdCancel2DYR_Click()
{
    CancelComputation();
    if (drawCount_ > 0) {
        // The boxes and the slider had moved on to the inputs of the drawing
        // given up: they go back to those of the curves still on show.
        for (std::size_t i = 0; i < drawnTexts_.size(); ++i)
            if (txt2DYRKnife[i] && !txt2DYRKnife[i]->isReadOnly())
                txt2DYRKnife[i]->setText(drawnTexts_[i]);
        const QSignalBlocker quiet(hsrl2DYRKnife);
        hsrl2DYRKnife->setValue(std::clamp(
            static_cast<int>(std::nearbyint(static_cast<double>(drawnInputs_.ratio) * 1000.0)), 1, 999));
    }
    showWhetherCurrent();
}

std::unique_ptr<frmOut2DYR> YRCurvesWindow::BuildReport()
{
    // The report belongs to the last drawing: its parameters are the ones the
    // reference points in the result boxes were computed for, whatever the
    // boxes hold now. Before any drawing there is nothing to report.
    if (drawCount_ == 0) {
        RefuseNothingToPrint();
        return nullptr;
    }
    const Inputs& in = drawnInputs_;
    Out2DYRContent content;
    content.mkText = drawnTexts_[1];
    content.ratioText = drawnTexts_[static_cast<std::size_t>(ratioBox_)];
    content.emaxText = txt2DYRKnife[kEmaxBox]->text();
    content.e10Text = txt2DYRKnife[kE10Box]->text();
    content.e50Text = txt2DYRKnife[kE50Box]->text();
    fillReportTexts(content);
    for (int k = 0; k < 10; ++k) {
        const float e = Out2DYRRowE(k);
        content.yieldText[static_cast<std::size_t>(k)] = Format3(yieldAt(in, e));
        content.biomassText[static_cast<std::size_t>(k)] = Format3(biomassAt(in, e));
    }
    auto report = std::make_unique<frmOut2DYR>();
    report->SetReport(content);
    report->setSources(*sources_);
    return report;
}

void YRCurvesWindow::cmd2DYRKnife_Click(int index)
{
    if (index == kClose) {
        CloseWithFrame(this);
        return;
    }
    if (index != kPrint)
        return;
    std::unique_ptr<frmOut2DYR> report = BuildReport();
    if (report)
        OutputPlot(*pic2DYRKnife, std::move(report));
}
