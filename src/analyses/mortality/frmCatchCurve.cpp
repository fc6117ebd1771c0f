/*
 * Runs the length-converted catch curve from file to report. The inputs are copied and computed on
 * a worker; applyOutcome() then stores the curve, and DrawPointsAndCurve() fits the line through
 * the default or the picked range. From a fitted line the user can go on to ExtrapolateProb(),
 * which builds the record for the probability window. A change of input leads to invalidate(),
 * which raises generation_, cancels a running computation and clears what is shown, so a late
 * result is recognised and dropped.
 */
#include "analyses/mortality/frmCatchCurve.h"

#include "analyses/mortality/CatchCurvePlot.h"
#include "analyses/mortality/frmProbCatchCurve.h"
#include "analyses/mortality/frmProbability.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/BoxOnShow.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/RegressionPage.h"
#include "common/ResultSources.h"
#include "common/WindowPlacement.h"
#include "core/LongTaskPool.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TANVO_REGISTER_ANALYSIS_WINDOW("frmCatchCurve", frmCatchCurve)

namespace {
const QString kComputeCaption = QStringLiteral("C&ompute Data Points");
// This caption and the next take turns on one button and also serve as its state: extrapolate()
// compares the button's text with kShowCaption to decide what a click does.
const QString kExtrapolateCaption = QStringLiteral("&Extrapolate Prob.");
const QString kShowCaption = QStringLiteral("&Show Prob.");
const QString kTitle = QStringLiteral("Length-Converted Catch Curve");

QString F(double v, const char* pattern)
{
    return FormatNumber(v, QString::fromLatin1(pattern));
}
} // namespace

// The controls must exist before they are connected and before invalidate() touches them. An LFQ
// file that is already active is loaded straight away.
frmCatchCurve::frmCatchCurve(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCatchCurve"));
    setWindowTitle(kTitle);
    buildControls();
    connectControls();
    invalidate();
    // invalidate() has just written a title with the still empty file name in brackets; this puts
    // the plain one back until a file is read.
    setWindowTitle(kTitle);
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
}

// The worker's progress calls address the progress bar, a child of this window, so the worker has
// to be finished before the children are destroyed. Cancelling first keeps the wait short.
frmCatchCurve::~frmCatchCurve()
{
    if (watcher_) {
        CancelComputation();
        watcher_->waitForFinished();
    }
}

void frmCatchCurve::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, kTitle, this);
    vaTabPro1 = new QTabWidget(this);
    layout->addWidget(vaTabPro1);
    // Positions matter throughout the class: 0 to 2 are the file's header, 3 to 7 Loo, K, C, WP
    // and to, 8 to 10 the first point, 11 to 13 the last point, 14 to 16 Z and its limits. The
    // condition picks out the result boxes, from 8 on.
    MakeTextBoxes(txtCatchCurve, QStringLiteral("txtCatchCurve"), this, [](std::size_t i) { return i >= 8; });
    // A second set of the five growth parameters for the data page. The computation reads boxes 3
    // to 7 of txtCatchCurve; eventFilter() copies these entries there.
    MakeTextBoxes(txtParam, QStringLiteral("txtParam"), this);
    // The captions stand in the order of the command numbers, because a button's position is what
    // cmdCatchCurve_Click() receives.
    MakeCommandButtons(cmdCatchCurve,
                       {QStringLiteral("&Print..."), QStringLiteral("&Close"), QStringLiteral("..."),
                        QStringLiteral("?"), kComputeCaption, QStringLiteral("Reset Selections"), kExtrapolateCaption},
                       QStringLiteral("cmdCatchCurve"), this, [this](int i) { cmdCatchCurve_Click(i); });

    // Page 0: data and options.
    auto* data = new QWidget;
    auto* dataLayout = new QGridLayout(data);
    dataLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Header"),
                                            FileHeaderRows(txtCatchCurve[0], txtCatchCurve[1], txtCatchCurve[2]),
                                            cmdCatchCurve[kOpen], data),
                          0, 0, 1, 2);
    dataLayout->addWidget(MakeSampleListBox(QStringLiteral("Data Selection"),
                                            QStringLiteral("Select/deselect data to include in the analysis."),
                                            lstCatchCurve, data),
                          1, 0, 2, 1);
    dataLayout->addWidget(MakeTransformationBox(optCatchCurve, chkCatchCurve, cmdCatchCurve[kHelp], data), 1, 1);
    auto* growth = new QGroupBox(QStringLiteral("Growth Parameters"), data);
    auto* growthLayout = new QGridLayout(growth);
    const char* growthLabels[5] = {"Loo:", "K:", "C:", "WP:", "to:"};
    // Loo and K go in the left pair of columns, the other three in the right pair: WP, at i = 3,
    // lands in row 1 with its label in column 2 and its box in column 3.
    for (int i = 0; i < 5; ++i) {
        const int column = i < 2 ? 0 : 2;
        const int row = i < 2 ? i : i - 2;
        growthLayout->addWidget(new QLabel(QString::fromLatin1(growthLabels[i])), row, column);
        growthLayout->addWidget(txtParam[static_cast<std::size_t>(i)], row, column + 1);
    }
    dataLayout->addWidget(growth, 2, 1);
    vaTabPro1->addTab(data, QStringLiteral("&Data and Options"));

    // Page 1: the curve.
    auto* curvePage = new QWidget;
    auto* curveLayout = new QHBoxLayout(curvePage);
    picCatchCurve = new PictureArea(curvePage);
    picCatchCurve->setObjectName(QStringLiteral("picCatchCurve"));
    picCatchCurve->setMinimumSize(480, 400);
    curveLayout->addWidget(picCatchCurve, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(MakeCaptionedBoxes(QStringLiteral("Growth Parameters"),
                                       CaptionedRows({"Loo :", "K:", "C:", "WP:", "to:"}, txtCatchCurve, 3), nullptr,
                                       curvePage));
    auto* points = new QGroupBox(QStringLiteral("Point Parameters"), curvePage);
    auto* pointsLayout = new QGridLayout(points);
    pointsLayout->addWidget(cmdCatchCurve[kReset], 0, 0, 1, 3);
    pointsLayout->addWidget(new QLabel(QStringLiteral("1st")), 1, 1);
    pointsLayout->addWidget(new QLabel(QStringLiteral("Last")), 1, 2);
    const QString rowLabels[3] = {QStringLiteral("Class no."), QStringLiteral("Y: ln(N/\u0394t)"),
                                  QStringLiteral("X: relative age")};
    // Adding r to 8 and to 11 pairs the two points: row 1 shows the Y values from boxes 9 and 12.
    for (int r = 0; r < 3; ++r) {
        pointsLayout->addWidget(new QLabel(rowLabels[r]), r + 2, 0);
        pointsLayout->addWidget(txtCatchCurve[static_cast<std::size_t>(8 + r)], r + 2, 1);
        pointsLayout->addWidget(txtCatchCurve[static_cast<std::size_t>(11 + r)], r + 2, 2);
    }
    side->addWidget(points);
    auto* zFrame = new QGroupBox(QStringLiteral("Z Estimate"), curvePage);
    auto* zLayout = new QGridLayout(zFrame);
    zLayout->addWidget(new QLabel(QStringLiteral("Z:")), 0, 0);
    zLayout->addWidget(txtCatchCurve[14], 0, 1);
    zLayout->addWidget(new QLabel(QStringLiteral("CI of Z:")), 1, 0);
    zLayout->addWidget(txtCatchCurve[15], 1, 1);
    zLayout->addWidget(txtCatchCurve[16], 1, 2);
    side->addWidget(zFrame);
    side->addStretch();
    curveLayout->addLayout(side);
    vaTabPro1->addTab(curvePage, QStringLiteral("C&atch Curve "));

    // Page 2: regression statistics.
    auto* stats = new QWidget;
    auto* statsLayout = new QVBoxLayout(stats);
    auto* results = new QGroupBox(QStringLiteral("Results"), stats);
    auto* resultsLayout = new QGridLayout(results);
    const char* statLabels[12] = {"Number of observations:",
                                  "Intercept (a):",
                                  "Standard deviation of the intercept:",
                                  "95% confidence interval of intercept:",
                                  "Slope (b):",
                                  "Standard deviation of slope:",
                                  "95% confidence interval of slope:",
                                  "Mean value of x's:",
                                  "Standard deviation of x's:",
                                  "Mean value of y's:",
                                  "Standard deviation of y's:",
                                  "Correlation coefficient; r:"};
    MakeTextBoxes(txtRegression, QStringLiteral("txtRegression"), stats, [](std::size_t) { return true; });
    // Counts boxes apart from rows, as the two confidence intervals (rows 3 and 6) take two boxes.
    // The twelve rows use boxes 0 to 13, which leaves 14 for r².
    int box = 0;
    for (int r = 0; r < 12; ++r) {
        resultsLayout->addWidget(new QLabel(QString::fromLatin1(statLabels[r])), r, 0);
        resultsLayout->addWidget(txtRegression[static_cast<std::size_t>(box++)], r, 1);
        if (r == 3 || r == 6)
            resultsLayout->addWidget(txtRegression[static_cast<std::size_t>(box++)], r, 2);
    }
    resultsLayout->addWidget(new QLabel(QStringLiteral("r\u00b2:")), 12, 0);
    resultsLayout->addWidget(txtRegression[14], 12, 1);
    statsLayout->addWidget(results);
    auto* note = new QLabel(QStringLiteral("This is the results of the regression analysis performed on the selected "
                                           "data points in the length-converted catch curve."),
                            stats);
    note->setWordWrap(true);
    statsLayout->addWidget(note);
    statsLayout->addStretch();
    vaTabPro1->addTab(stats, QStringLiteral("&Regression Statistics"));

    auto* running = new QHBoxLayout;
    pbarCompute = new QProgressBar(this);
    pbarCompute->setObjectName(QStringLiteral("pbarCompute"));
    // The worker reports its progress in thousandths, so the value goes to the bar unconverted.
    pbarCompute->setRange(0, 1000);
    pbarCompute->setTextVisible(false);
    pbarCompute->setVisible(false);
    running->addWidget(pbarCompute, 1);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelComputation(); });
    running->addWidget(cmdCancel);
    layout->addLayout(running);
    AddButtonRow(*layout, {cmdCatchCurve[kCompute], cmdCatchCurve[kExtrapolate], cmdCatchCurve[kPrint],
                           cmdCatchCurve[kClose]});
    cmdCatchCurve[kReset]->setEnabled(false);
    txtCatchCurve[8]->setEnabled(false);
    txtCatchCurve[11]->setEnabled(false);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
}

// Inputs that enter the computation are tied to invalidate(). The result boxes from 8 on are left
// out, since filling them would otherwise wipe the curve they describe.
void frmCatchCurve::connectControls()
{
    for (int i = 0; i <= 7; ++i) {
        QLineEdit* box = txtCatchCurve[static_cast<std::size_t>(i)];
        // textChanged also fires when the program sets the text, so loading a file or copying a
        // growth parameter drops the old curve just as typing does.
        connect(box, &QLineEdit::textChanged, this, [this] { invalidate(); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            if (i < 7)
                txtCatchCurve[static_cast<std::size_t>(i + 1)]->setFocus();
            else
                cmdCatchCurve[kCompute]->setFocus();
        });
        // C, WP and to are filled with 0 when left empty; Loo and K in this set are not.
        if (i >= 5)
            box->installEventFilter(this);
    }
    // Typing in these boxes does not invalidate at once. The entry takes effect when the box loses
    // the focus and eventFilter() copies it across.
    for (int i = 0; i < 5; ++i) {
        QLineEdit* box = txtParam[static_cast<std::size_t>(i)];
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            if (i < 4)
                txtParam[static_cast<std::size_t>(i + 1)]->setFocus();
            else
                cmdCatchCurve[kCompute]->setFocus();
        });
        box->installEventFilter(this);
    }
    connect(lstCatchCurve, &QListWidget::itemSelectionChanged, this, [this] { invalidate(); });
    // clicked comes from the user alone, so options set by the program do not pass through here.
    for (QRadioButton* option : optCatchCurve)
        connect(option, &QRadioButton::clicked, this, [this] { invalidate(); });
    connect(chkCatchCurve, &QCheckBox::clicked, this, [this] { invalidate(); });
    connect(picCatchCurve, &PictureArea::mouseMove, this,
            [this](int, int, float x, float y) { onMouseMove(x, y); });
    connect(picCatchCurve, &PictureArea::mouseDown, this,
            [this](int button, int, float x, float y) { onMouseDown(button, x, y); });
}

// Tidies the entries when a box loses the focus, then hands the event on, so the boxes behave as
// usual otherwise.
bool frmCatchCurve::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 5; ++i)
            if (watched == txtParam[static_cast<std::size_t>(i)]) {
                QLineEdit* box = txtParam[static_cast<std::size_t>(i)];
                if (box->text().isEmpty())
                    box->setText(QStringLiteral("0"));
                // Copying only a differing text means that tabbing through unchanged parameters
                // leaves the curve standing. Box i here belongs to box i + 3 there: K, at 1, goes
                // to 4.
                if (txtCatchCurve[static_cast<std::size_t>(i + 3)]->text() != box->text())
                    txtCatchCurve[static_cast<std::size_t>(i + 3)]->setText(box->text());
            }
        for (int i = 5; i <= 7; ++i)
            if (watched == txtCatchCurve[static_cast<std::size_t>(i)] &&
                txtCatchCurve[static_cast<std::size_t>(i)]->text().isEmpty())
                txtCatchCurve[static_cast<std::size_t>(i)]->setText(QStringLiteral("0"));
    }
    return QWidget::eventFilter(watched, event);
}

// Whitens the picture while there is no curve; a window hidden and shown again with a curve keeps
// its drawing.
void frmCatchCurve::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!hasCurve_) {
        picCatchCurve->setBackColor(kColorWhite);
        picCatchCurve->clear();
    }
}

void frmCatchCurve::closeEvent(QCloseEvent* event)
{
    // This only requests the stop. The finished handler still runs later if the window object
    // lives on after closing.
    CancelComputation();
    if (dialog_)
        dialog_->close();
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}

// Reads a file and makes it the one analysed. Nothing of the window is changed until the read has
// succeeded.
void frmCatchCurve::Initialize(const QString& path)
{
    // Taken before reading, so the stamp cannot be newer than the data: a file changed in between
    // will differ from its stamp.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    // A private, constant copy of the shared file data. A worker still busy with the previous file
    // holds its own reference and is not disturbed by the replacement.
    data_ = std::make_shared<const CatchCurveData>(CopyActiveLFFile());
    sources_->record(stamp);
    txtCatchCurve[0]->setText(path);
    txtCatchCurve[1]->setText(data_->header.SpeciesName);
    txtCatchCurve[2]->setText(data_->header.OtherID);
    FillSampleList(*lstCatchCurve,
                   SampleDateTexts(data_->day, data_->month, data_->year, data_->frequencies.rows()));
    picCatchCurve->setScale(0, 0, 100, 100);
    // The points picked were classes of the file before.
    firstSelected_ = lastSelected_ = 0;
    // Needed although setText() above may already have led here: reopening the same file changes
    // no text, yet its contents may be new and the picks have been reset.
    invalidate();
}

// Returns the window to the state before a computation. The picked classes in firstSelected_ and
// lastSelected_ are kept and go into the next run; only their boxes are emptied.
void frmCatchCurve::invalidate()
{
    // A run remembers the number it was started with, so raising it marks a result still on its
    // way as outdated.
    ++generation_;
    CancelComputation(); // its result would be dropped: the inputs it was started with are gone
    hasCurve_ = false;
    picking_ = false;
    pointUnderCursor_ = 0;
    picCatchCurve->setBackColor(kColorWhite);
    picCatchCurve->clear();
    picCatchCurve->setCursor(Qt::ArrowCursor);
    cmdCatchCurve[kCompute]->setText(kComputeCaption);
    cmdCatchCurve[kCompute]->setEnabled(true);
    // Putting the first caption back also retires the old hand-over record, because extrapolate()
    // opens the probability window only under the other caption.
    cmdCatchCurve[kExtrapolate]->setText(kExtrapolateCaption);
    cmdCatchCurve[kExtrapolate]->setEnabled(false);
    setWindowTitle(QStringLiteral("Length-converted Catch Curve [%1]...").arg(txtCatchCurve[0]->text()));
    // The points picked, Z and the statistics belonged to the curve just
    // whitened.
    for (int i = 8; i <= 13; ++i)
        txtCatchCurve[static_cast<std::size_t>(i)]->clear();
    forgetRegression();
    extrapolation_.reset();
    if (dialog_)
        dialog_->close();
}

void frmCatchCurve::cmdCatchCurve_Click(int index)
{
    // The commands that such windows have in common are dealt with there; a true result means the
    // click has been used up.
    if (RunFrameCommand(index, {kPrint, kClose, kOpen, kHelp}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kCompute:
        // invalidate() enables the button while a cancelled run may still be winding down. A
        // second start at that moment would overwrite watcher_ and cancel_ of the first.
        if (!computing_)
            CatchCurveMethod();
        break;
    case kReset:
        ShowMessage(QStringLiteral("Select only the first and last data points in the graph by clicking on the "
                                   "plotted data points."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Selecting Data Points"));
        ResetSelections();
        cmdCatchCurve[kExtrapolate]->setEnabled(false);
        break;
    case kExtrapolate:
        extrapolate();
        break;
    default:
        break;
    }
}

// Checks and copies the inputs on the window's thread, then starts the worker and returns. The
// outcome arrives through the watcher's finished signal.
void frmCatchCurve::CatchCurveMethod()
{
    forgetRegression(); // a new run: nothing of the last one stays on show, whatever this one's outcome
    const std::int32_t flags[5] = {1, 1, 0, 0, 0};
    const ScopedRefusalTitle named(WindowNameOf(this));
    // The boxes go in as Loo, K, to, WP, C, which is not the order of their indexes; the flags
    // above have to follow this order.
    if (!ValidateGrowthInputs(flags, {txtCatchCurve[3], txtCatchCurve[4], txtCatchCurve[7], txtCatchCurve[6],
                                      txtCatchCurve[5]})) {
        // Repeating the same refused inputs is pointless, so Compute stays off until an edit leads
        // to invalidate(), which enables it.
        cmdCatchCurve[kCompute]->setEnabled(false);
        cmdCatchCurve[kReset]->setEnabled(true);
        return;
    }
    // The worker gets values, not widgets, which may be used on the window's thread alone. The
    // same copy is later kept with the curve, so the report names the inputs actually used.
    CatchCurveInput in;
    in.Loo = ConvertTextToSingle(txtCatchCurve[3]->text());
    in.K = ConvertTextToSingle(txtCatchCurve[4]->text());
    in.C = ConvertTextToSingle(txtCatchCurve[5]->text());
    in.WP = ConvertTextToSingle(txtCatchCurve[6]->text());
    in.t0 = ConvertTextToSingle(txtCatchCurve[7]->text());
    // Shares the parameters with the rest of the program as soon as they have passed the check,
    // whether or not the computation succeeds.
    CurrentLoo = in.Loo;
    CurrentK = in.K;
    CurrentC = in.C;
    CurrentWP = in.WP;
    CurrentT0 = in.t0;
    in.rule = ChosenTransform(optCatchCurve);
    in.temporalWeighting = chkCatchCurve->isChecked();
    in.chosen = ChosenSamples(*lstCatchCurve);
    in.firstSelected = firstSelected_;
    in.lastSelected = lastSelected_;
    cmdCatchCurve[kCompute]->setEnabled(false);
    cmdCatchCurve[kReset]->setEnabled(true);

    // Without a file an empty data set stands in, as the worker dereferences the pointer
    // unconditionally.
    const auto data = data_ ? data_ : std::make_shared<const CatchCurveData>();
    computing_ = true;
    const int generation = generation_;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    showRunning(true);
    watcher_ = new QFutureWatcher<CatchCurveOutcome>(this);
    // Connected before the future is set, so that even a computation that ends at once is noticed.
    connect(watcher_, &QFutureWatcher<CatchCurveOutcome>::finished, this, [this, generation, cancel, in] {
        auto* watcher = watcher_;
        // The members are reset before the outcome is applied, so whatever applyOutcome() sets off
        // finds the window idle.
        watcher_ = nullptr;
        computing_ = false;
        cancel_.reset();
        showRunning(false);
        // Copied out before the watcher is handed over for deletion.
        const CatchCurveOutcome outcome = watcher->result();
        watcher->deleteLater();
        // The flag is checked as well as the status, because Cancel may be pressed after the
        // worker has completed but before this handler runs.
        const bool cancelled = cancel->load() || outcome.status == CatchCurveOutcome::Status::Cancelled;
        // A run started as generation 7 is applied only while the number is still 7. After an edit
        // has made it 8, neither branch applies, and invalidate() has already enabled Compute.
        if (generation == generation_ && !cancelled)
            applyOutcome(outcome, in);
        else if (generation == generation_)
            cmdCatchCurve[kCompute]->setEnabled(true); // the same inputs may be computed again
    });
    QPointer<QProgressBar> bar = pbarCompute;
    RunControl run;
    run.cancel = cancel.get();
    // Called on the worker's thread, where widgets must not be touched, so the new value is queued
    // to the bar's own thread. The guarded pointer is tested again there, as the bar may be gone
    // by then.
    run.progress = [bar, flag = run.cancel](int permille) {
        QMetaObject::invokeMethod(
            bar.data(),
            [bar, permille] {
                if (bar)
                    bar->setValue(permille);
            },
            Qt::QueuedConnection);
        WaitWhileLongTasksHeld(flag);
    };
    // The flag lives as long as the worker's copy of the shared pointer.
    watcher_->setFuture(RunLongTask(cancel, [data, in, run, cancel] { return ComputeCatchCurve(*data, in, run); }));
}

// Returns without waiting. computing_ stays true until the finished handler has run, and without a
// running computation the call does nothing.
void frmCatchCurve::CancelComputation()
{
    if (cancel_)
        cancel_->store(true); // the search stops at its next line; finished() then restores the window
}

void frmCatchCurve::showRunning(bool running)
{
    pbarCompute->setValue(0);
    pbarCompute->setVisible(running);
    cmdCancel->setVisible(running);
    cmdCancel->setEnabled(running);
    // Printing waits for the run to end, so a report cannot be made from a half-updated window.
    cmdCatchCurve[kPrint]->setEnabled(!running);
}

void frmCatchCurve::WaitForComputation()
{
    // Events have to be processed while waiting: computing_ is cleared by the finished handler,
    // which itself needs the event loop.
    ProcessEventsWhile([this] { return computing_; });
}

void frmCatchCurve::applyOutcome(const CatchCurveOutcome& outcome, const CatchCurveInput& input)
{
    // A failed run shows its notices in full. A successful one shows just those titled "Notice"
    // here; the others follow further down, and only if no default range was found.
    for (const MessageRecord& m : outcome.notices)
        if (outcome.status != CatchCurveOutcome::Status::Ok || m.title == QLatin1String("Notice"))
            ShowMessage(m.text, m.buttons, m.icon, m.title);
    // On failure no curve is stored, and Compute stays disabled until an input changes.
    if (outcome.status != CatchCurveOutcome::Status::Ok) {
        // A Loo below the smallest class is read with the Loo box on show.
        std::optional<BoxShownOnMessage> shown;
        // The optional keeps the box on show beyond this if, through the message below, and lets
        // go on return.
        if (outcome.status == CatchCurveOutcome::Status::LooBelowSmallest)
            shown.emplace(*txtCatchCurve[3]);
        ShowMessage(outcome.stop.text, outcome.stop.buttons, outcome.stop.icon, outcome.stop.title);
        return;
    }
    curve_ = outcome.curve;
    curveInput_ = input;
    hasCurve_ = true;
    extrapolation_.reset();
    drawCleanCurve();
    txtCatchCurve[8]->setEnabled(true);
    txtCatchCurve[11]->setEnabled(true);
    // The range found is kept as the current selection, exactly as if the user had picked it, and
    // is drawn at once.
    if (outcome.defaultRange) {
        firstSelected_ = outcome.regression.first;
        lastSelected_ = outcome.regression.last;
        DrawPointsAndCurve(firstSelected_, lastSelected_);
        return;
    }
    // No range qualifies: no line, no stale selection; the user picks by hand.
    for (const MessageRecord& m : outcome.notices)
        if (m.title != QLatin1String("Notice"))
            ShowMessage(m.text, m.buttons, m.icon, m.title);
    ResetSelections();
    cmdCatchCurve[kExtrapolate]->setEnabled(false);
}

// Marks the picture with the bare points as the base. Later selections go back to it with
// restoreBase() instead of drawing the frame and points again.
void frmCatchCurve::drawCleanCurve()
{
    DrawCatchCurveFrame(*picCatchCurve, curve_, curve_.scales, false);
    DrawCatchCurvePoints(*picCatchCurve, curve_);
    picCatchCurve->markBase();
}

// Fits and shows the line through classes first to last. The base is restored before the chosen
// points and the line are drawn, otherwise those of an earlier range would remain.
void frmCatchCurve::DrawPointsAndCurve(int first, int last)
{
    forgetRegression();
    regression_ = FitCatchRegression(curve_, first, last);
    picCatchCurve->restoreBase();
    ShowPointParameters(first, last);
    for (int c = first; c <= last; ++c)
        DrawChosenPoint(*picCatchCurve, curve_, c);
    // Without a fit the chosen points stay marked, but Z, the statistics and the Extrapolate
    // button are left as forgetRegression() and the callers set them.
    if (!regression_.fitted)
        return;
    DrawRegressionLine(*picCatchCurve, curve_, regression_.a(), regression_.b(), first, last);
    const auto& st = regression_.stats;
    // The report prints the text of these three boxes, so it shows Z with the same two decimals as
    // the window.
    txtCatchCurve[14]->setText(F(regression_.Z(), "0.00"));
    txtCatchCurve[15]->setText(F(regression_.ZLower(), "0.00"));
    txtCatchCurve[16]->setText(F(regression_.ZUpper(), "0.00"));
    const QStringList page = FormatRegressionPage(st);
    // The page must hold its 15 texts in the order of the boxes laid out in buildControls(), with
    // both limits of an interval side by side.
    for (int i = 0; i < 15; ++i)
        txtRegression[static_cast<std::size_t>(i)]->setText(page.at(i));
    cmdCatchCurve[kExtrapolate]->setEnabled(true);
}

// Clears the fit and its boxes together, so that no Z remains on show without a regression behind
// it.
void frmCatchCurve::forgetRegression()
{
    regression_ = CatchRegression();
    for (int i = 14; i <= 16; ++i)
        txtCatchCurve[static_cast<std::size_t>(i)]->clear();
    for (QLineEdit* box : txtRegression)
        box->clear();
}

// A class number of 0 means "not picked" and leaves its boxes alone: (12, 0) writes class 12, its
// Y and its age to boxes 8 to 10 and does not touch 11 to 13.
void frmCatchCurve::ShowPointParameters(int first, int last)
{
    const auto fill = [this](int box, int c) {
        txtCatchCurve[static_cast<std::size_t>(box)]->setText(QString::number(c));
        txtCatchCurve[static_cast<std::size_t>(box + 1)]->setText(F(curve_.CurveValue(c), "0.00"));
        txtCatchCurve[static_cast<std::size_t>(box + 2)]->setText(F(curve_.CurveAge(c), "0.00"));
    };
    if (first != 0)
        fill(8, first);
    if (last != 0)
        fill(11, last);
}

// Clears the range and starts picking. Disabling the Extrapolate button is left to the callers,
// which do so right after the call.
void frmCatchCurve::ResetSelections()
{
    firstSelected_ = lastSelected_ = 0;
    if (hasCurve_)
        picCatchCurve->restoreBase();
    for (int i = 8; i <= 13; ++i)
        txtCatchCurve[static_cast<std::size_t>(i)]->clear();
    // Z, its interval and the statistics were those of the range just cleared:
    // they are shown (and printed) again once a new range is picked.
    forgetRegression();
    // This is the one place that turns picking on, and firstSelected_ is 0 by now; onMouseDown()
    // relies on that to recognise the first click.
    picking_ = true;
    // A new range needs a new extrapolation.
    extrapolation_.reset();
    cmdCatchCurve[kExtrapolate]->setText(kExtrapolateCaption);
    if (dialog_)
        dialog_->close();
}

void frmCatchCurve::onMouseMove(float x, float y)
{
    // Outside picking, the point last found is kept as it is; onMouseDown() checks picking_ before
    // using it.
    if (!picking_ || !hasCurve_ || curve_.scales.xScale == 0)
        return;
    pointUnderCursor_ = FindCurvePointNear(curve_, x, y);
    picCatchCurve->setCursor(pointUnderCursor_ ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Takes two clicks, the ends of the range. The first is marked and shown; the second fits the line
// or, with too few points between them, starts the picking over.
void frmCatchCurve::onMouseDown(int button, float x, float y)
{
    if (button != 1)
        return;
    // Looks up the point at the click itself, since the last move event may have been somewhere
    // else.
    onMouseMove(x, y);
    if (!picking_) {
        ShowMessage(QStringLiteral("Please click the <Reset Selections> command button to reselect points to include "
                                   "in the analysis."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Action"));
        return;
    }
    if (pointUnderCursor_ == 0) {
        ShowMessage(QStringLiteral("Position the cursor to the desired point that should be selected and click the "
                                   "mouse."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("No Selection"));
        return;
    }
    const int point = pointUnderCursor_;
    picCatchCurve->setCursor(Qt::ArrowCursor);
    if (firstSelected_ == 0) {
        firstSelected_ = point;
        lastSelected_ = 0;
        DrawPickedPoint(*picCatchCurve, curve_, point);
        ShowPointParameters(firstSelected_, 0);
        return;
    }
    int first = 0, last = 0;
    // The ends may be clicked in either order: 15 and then 9 become first 9 and last 15.
    const bool enough = OrderPickedPoints(firstSelected_, point, first, last);
    firstSelected_ = first;
    lastSelected_ = last;
    ShowPointParameters(first, last);
    // Ends the picking, so further clicks just bring up the hint to reset. If the range is too
    // short, ResetSelections() below turns it on again.
    picking_ = false;
    if (enough) {
        DrawPointsAndCurve(first, last);
        return;
    }
    ShowMessage(QStringLiteral("More than 2 data points are required for this method. Selection will be reset."),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
    ResetSelections();
    cmdCatchCurve[kExtrapolate]->setEnabled(false);
}

// Depending on the state, a click opens the probability window for a finished extrapolation,
// explains why a seasonal curve has none, or asks for Z, M and the temperature.
void frmCatchCurve::extrapolate()
{
    if (!hasCurve_ || !regression_.fitted)
        return;
    if (cmdCatchCurve[kExtrapolate]->text() == kShowCaption && handOver_) {
        // The window is created once with this one as its parent and reused; ExtrapolateProb()
        // gives it later records through reload().
        if (!probability_) {
            probability_ = new frmProbability(handOver_, this);
            probability_->setWindowFlag(Qt::Window);
        }
        ShowCentredOn(*probability_, *this);
        return;
    }
    if (curve_.seasonal) {
        ShowMessage(QStringLiteral("Estimation of probability of capture not applicable. To estimate probabilities of "
                                   "capture redo analysis, with C = 0, but enter Z=%1 when this input is requested.")
                        .arg(txtCatchCurve[14]->text()),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Action"));
        return;
    }
    // A dialog still open is brought forward, not doubled. It received Loo, K and Z when it was
    // made, which is why invalidate() and ResetSelections() close it when these no longer hold.
    if (!dialog_) {
        // Pauly's equation takes Loo in cm: converted from the unit the file names.
        dialog_ =
            new frmProbCatchCurve(this, static_cast<float>(InCentimetres(curve_.Loo, curve_.unit)), curve_.K,
                                  regression_.Z(), [this](float Z, float M, float T) { ExtrapolateProb(Z, M, T); });
        dialog_->setWindowFlag(Qt::Window);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    ShowCentredOn(*dialog_, *this);
}

// Called back by the dialog with the values entered there. The curve and the fit are checked
// again, as either may have gone since the dialog was opened.
void frmCatchCurve::ExtrapolateProb(float Z, float M, float temperature)
{
    if (!hasCurve_ || !regression_.fitted)
        return;
    const int first = regression_.first, last = regression_.last;
    // The leading :: is needed to reach the free function; the plain name would find this method.
    extrapolation_ = ::ExtrapolateProb(curve_, regression_.a(), first, last, Z, M, temperature);
    // Must precede the hand-over record below, which is made from curve_ and would otherwise carry
    // the values of an earlier extrapolation.
    curve_.RegressionY = extrapolation_->RegressionY;
    DrawExtrapolation(*picCatchCurve, curve_, *extrapolation_, regression_.a(), Z, first, last);
    cmdCatchCurve[kExtrapolate]->setText(kShowCaption);
    // A fresh record for this extrapolation; a probability window already open keeps the previous
    // one until reload() passes it the new one.
    handOver_ = std::make_shared<SelectionHandOver>(
        MakeSelectionHandOver(curve_, *extrapolation_, txtCatchCurve[0]->text(), data_ ? data_->header : LFQHeader(),
                              first, last));
    handOver_->sources = sources_->stamps();
    // The probabilities rest on the curve and on the mortalities of the
    // dialog: Z and M as they were used, F = Z - M and the temperature
    // (transformed at 3.5 ºC or below) at which Pauly's M was worked out.
    handOver_->basis = CurveBasis();
    handOver_->basis.push_back({QStringLiteral("Total mortality Z used (/yr.):"), SingleToText(Z)});
    handOver_->basis.push_back({QStringLiteral("Natural mortality M used (/yr.):"), SingleToText(M)});
    handOver_->basis.push_back({QStringLiteral("Fishing mortality F = Z - M (/yr.):"),
                                F(static_cast<double>(Z) - M, "0.000")});
    handOver_->basis.push_back({QStringLiteral("Mean annual habitat temperature (\u00b0C):"),
                                SingleToText(temperature)});
    // Comes last, so that the window is given the record with its sources and basis lines
    // complete.
    if (probability_)
        probability_->reload(handOver_);
}

// Serves both the report of this window and the record handed to the probability window, so the
// two state the same basis. Without a curve the list is empty.
std::vector<ReportBasisLine> frmCatchCurve::CurveBasis() const
{
    std::vector<ReportBasisLine> lines;
    if (!hasCurve_)
        return lines;
    // What the curve rests on, as it was computed.
    const CatchCurveInput& in = curveInput_;
    lines = SampleChoiceBasis(*lstCatchCurve, in.chosen, optCatchCurve, in.rule, in.temporalWeighting);
    const QString unit = data_ ? data_->header.Unit : QString();
    lines.push_back({QStringLiteral("Loo (") + unit + QStringLiteral("):"), SingleToText(in.Loo)});
    lines.push_back({QStringLiteral("K (/yr.):"), SingleToText(in.K)});
    lines.push_back({QStringLiteral("C:"), SingleToText(in.C)});
    lines.push_back({QStringLiteral("WP:"), SingleToText(in.WP)});
    lines.push_back({QStringLiteral("t0 (yr.):"), SingleToText(in.t0)});
    // The points the line is fitted through, so that Z can be checked
    // from the page: class numbers, midlengths and relative ages.
    if (!regression_.fitted) {
        lines.push_back({QStringLiteral("Classes fitted:"), QStringLiteral("none")});
        return lines;
    }
    // Both ends count: classes 9 to 15 are 15 - 9 + 1 = 7 points.
    const int first = regression_.first, last = regression_.last;
    lines.push_back({QStringLiteral("Classes fitted:"),
                     QStringLiteral("%1 to %2 (%3 points)").arg(first).arg(last).arg(last - first + 1)});
    // With the decimals that tell the classes apart (0.0125 and 0.0135 m, not 0.01).
    const QString midlength = ClassLabelPattern(curve_.smallestML, curve_.classInterval, curve_.unit, 2);
    lines.push_back({QStringLiteral("Midlengths fitted (") + unit + QStringLiteral("):"),
                     FormatNumber(curve_.midLength(first), midlength) + QStringLiteral(" to ") +
                         FormatNumber(curve_.midLength(last), midlength)});
    lines.push_back({QStringLiteral("Relative ages fitted (yr.):"),
                     F(curve_.CurveAge(first), "0.00") + QStringLiteral(" to ") + F(curve_.CurveAge(last), "0.00")});
    return lines;
}

void frmCatchCurve::printReport()
{
    OutputPlot(*picCatchCurve, Report());
}

// Can be called in any state: without a file the header values are blank and the number of samples
// is 0, and without a curve the basis lines are missing.
std::unique_ptr<ReportWindow> frmCatchCurve::Report() const
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutCatchCurve"));
    report->setSources(*sources_);
    report->setHeaderLine(2, kTitle);
    report->setGeneratedToday();
    // The file's own name and identifiers, as read.
    report->addValue(QStringLiteral("Filename: "), txtCatchCurve[0]->text());
    report->addValue(QStringLiteral("Species name:"), data_ ? data_->header.SpeciesName : QString());
    report->addValue(QStringLiteral("Other identifier:"), data_ ? data_->header.OtherID : QString());
    report->addValue(QStringLiteral("Number of samples:"),
                     QString::number(data_ ? data_->header.NumSamples : 0));
    report->addValue(QStringLiteral("Unit of measurement:"), data_ ? data_->header.Unit : QString());
    report->addBasis(CurveBasis());
    // Without a regression (none computed, the search cancelled, no range
    // picked) the report says so rather than leave the line blank.
    const QString Z = txtCatchCurve[14]->text();
    report->addValue(QStringLiteral("Estimate of Z (/yr.):"), Z.isEmpty() ? QStringLiteral("no estimate") : Z);
    // The interval on one line with its caption: "0.13 to 2.43".
    const QString low = txtCatchCurve[15]->text(), high = txtCatchCurve[16]->text();
    // Both limits are written and cleared together with Z, so without a fit the value is left
    // blank rather than printed as a lone "to".
    report->addValue(QStringLiteral("95% confidence interval of Z:"),
                     low.isEmpty() && high.isEmpty() ? QString() : low + QStringLiteral(" to ") + high);
    return report;
}
