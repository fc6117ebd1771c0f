#include "analyses/ypr/frmYRSelection.h"

#include "analyses/ypr/SelectionFileLoad.h"
#include "analyses/ypr/frm2DYRSelection.h"
#include "analyses/ypr/frmOut3DYR.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/BoxOnShow.h"
#include "common/LeaveAfterPress.h"
#include "common/NumericInput.h"
#include "common/ProbabilitiesAboveOne.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/LongTaskPool.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/Surface3D.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <vector>

TANVO_REGISTER_ANALYSIS_WINDOW("frmYRSelection", frmYRSelection)

namespace {
const QString kInputStyle = QStringLiteral("background-color: rgb(255, 255, 192);");
const QString kYieldTitle = QStringLiteral("Relative Yield Per Recruit Analyses (Selection Ogive)");
const QString kBiomassTitle = QStringLiteral("Relative Biomass Per Recruit Analyses (Selection Ogive)");

void Refuse(const QString& text)
{
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
}

// Asks before the retention lengths are interpolated from a file whose
// probabilities of capture rise above 1 (table as PRBTable); true when the
// user goes on (or none does).
bool MayFormOgiveAboveOne(const QString& file, const Array2<float>& table)
{
    std::vector<ClassProbability> classes;
    for (int i = 1; i <= table.colHi() - 2; ++i)
        classes.push_back({table(1, i), table(2, i)});
    classes = ClassesAboveOne(classes);
    if (classes.empty())
        return true;
    const QString text =
        QStringLiteral("The selection file %1 gives a probability of capture above 1 for %2. L-50 and L-75 are "
                       "interpolated from the first classes above 0.5 and 0.75 as the file gives them, so the ogive "
                       "formed from such a file need not be the gear's. %3\n\nDo you want to use the file?")
            .arg(file, ClassesAboveOneText(classes), ProbabilitiesAboveOneNature());
    return ShowMessage(text, MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Probabilities Above 1")) ==
           MsgResult::Yes;
}
} // namespace

frmYRSelection::frmYRSelection(QWidget* parent) : SelectionSurfaceWindow(kGridSize, 2, parent)
{
    setObjectName(QStringLiteral("frmYRSelection"));
    setWindowTitle(QStringLiteral("Yield per Recruit Analyses using Selection Ogive..."));
    lblTitle->setText(kYieldTitle);
    lblTitle1 = new QLabel(QStringLiteral("(Undefined file)"), this);
    Label1 = new QLabel(QStringLiteral("Enter Loo and load a selection data to continue. "), this);
    Label1->setAlignment(Qt::AlignCenter);

    vaTabPro1 = new QTabWidget(this);
    auto* options = new QWidget(vaTabPro1);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(buildParameterFrame({QStringLiteral("M/K :"), QStringLiteral("Loo :"),
                                                  QStringLiteral("L50/Loo :"), QStringLiteral("E :"),
                                                  QStringLiteral("Y'/R :")}));
    optionsLayout->addWidget(buildOptionsFrame());
    optionsLayout->addStretch();
    vaTabPro1->addTab(options, QStringLiteral("&Options"));

    auto* selection = new QWidget(vaTabPro1);
    auto* selectionLayout = new QGridLayout(selection);
    spdYR = new SpreadGrid(selection);
    spdYR->setObjectName(QStringLiteral("spdYR"));
    setUpGrid();
    selectionLayout->addWidget(spdYR, 0, 0, 1, 2);
    const QString captions[2] = {QStringLiteral("L-50:"), QStringLiteral("L-75:")};
    for (int i = 0; i < 2; ++i) {
        txtSelection[static_cast<std::size_t>(i)] = new QLineEdit(selection);
        txtSelection[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtSelection_%1").arg(i));
        txtSelection[static_cast<std::size_t>(i)]->setStyleSheet(kInputStyle);
        selectionLayout->addWidget(new QLabel(captions[i], selection), 1 + i, 0);
        selectionLayout->addWidget(txtSelection[static_cast<std::size_t>(i)], 1 + i, 1);
    }
    cmdSelection = new QPushButton(QStringLiteral("Load Selection File"), selection);
    cmdSelection->setObjectName(QStringLiteral("cmdSelection"));
    selectionLayout->addWidget(cmdSelection, 3, 0, 1, 2);
    pbarLoad = new QProgressBar(selection);
    pbarLoad->setObjectName(QStringLiteral("pbarLoad"));
    pbarLoad->setRange(0, kSelectionLoadSteps);
    pbarLoad->setTextVisible(false);
    pbarLoad->hide();
    selectionLayout->addWidget(pbarLoad, 4, 0);
    cmdCancelLoad = new QPushButton(QStringLiteral("Cancel"), selection);
    cmdCancelLoad->setObjectName(QStringLiteral("cmdCancelLoad"));
    cmdCancelLoad->hide();
    selectionLayout->addWidget(cmdCancelLoad, 4, 1);
    loadTimer_ = new QTimer(this);
    loadTimer_->setInterval(50);
    vaTabPro1->addTab(selection, QStringLiteral("&Selection Data"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblTitle, 0, 1);
    layout->addWidget(lblTitle1, 1, 1);
    layout->addWidget(vaTabPro1, 0, 0, 3, 1);
    layout->addWidget(chtYRKnife, 2, 1);
    layout->addWidget(Label1, 2, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    auto* computing = new QHBoxLayout;
    pbarSurface = new QProgressBar(this);
    pbarSurface->setObjectName(QStringLiteral("pbarSurface"));
    pbarSurface->setRange(0, kGridSize * kGridSize);
    pbarSurface->setTextVisible(false);
    pbarSurface->hide();
    computing->addWidget(pbarSurface, 1);
    cmdCancelSurface = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancelSurface->setObjectName(QStringLiteral("cmdCancelSurface"));
    cmdCancelSurface->hide();
    computing->addWidget(cmdCancelSurface);
    layout->addLayout(computing, 3, 1);
    layout->addWidget(buildButtons(), 4, 0, 1, 2);
    connectCommon();
    connect(cmdYRKnife[k2DAnalysis], &QPushButton::clicked, this, &frmYRSelection::open2D);
    connect(cmdSelection, &QPushButton::clicked, this, &frmYRSelection::cmdSelection_Click);
    connect(cmdCancelLoad, &QPushButton::clicked, this, &frmYRSelection::CancelLoad);
    connect(cmdCancelSurface, &QPushButton::clicked, this, [this] {
        CancelSurface();
        enableCommands(); // no surface until the next drawing
    });
    // Cancel and Close give up what a box being left holds: a click on them
    // neither checks it nor starts a surface for it.
    leaveAfterPress_ = new LeaveAfterPress(this);
    leaveAfterPress_->discardOnClick(cmdCancelSurface);
    leaveAfterPress_->discardOnClick(cmdYRKnife[kClose]);
    connect(loadTimer_, &QTimer::timeout, this, [this] {
        if (loadProgress_)
            pbarLoad->setValue(loadProgress_->load());
        if (surfaceProgress_)
            pbarSurface->setValue(surfaceProgress_->load());
    });
    for (int i = 0; i < 2; ++i) {
        txtYRKnife[static_cast<std::size_t>(i)]->installEventFilter(this);
        txtSelection[static_cast<std::size_t>(i)]->installEventFilter(this);
    }

    txtYRKnife[0]->setText(FormatNumber(1.0, QStringLiteral("0.00")));
    // A surface belongs to the classes it was drawn from: a file loaded takes
    // it away (and a drawing under way) before the file's own is drawn, so
    // that a drawing the new inputs refuse leaves no surface of the file
    // before under this file's species and classes.
    sources_->setDropResults([this] { dropSurface(); });
    dropSurface();
}

void frmYRSelection::dropSurface()
{
    CancelSurface();
    chtYRKnife->hide();
    Label1->show();
    enableCommands();
    drawn_ = Drawn();
}

void frmYRSelection::enableCommands()
{
    const bool surface = !chtYRKnife->isHidden() || IsComputing();
    cmdYRKnife[k2DAnalysis]->setEnabled(surface);
    cmdYRKnife[kPrint]->setEnabled(surface);
}

frmYRSelection::~frmYRSelection()
{
    // The workers hold nothing of the window; they are stopped and waited for
    // so that none outlives the program's data.
    CancelLoad();
    CancelSurface();
    for (LoadWatcher* load : loads_)
        load->waitForFinished();
    for (SurfaceWatcher* surface : surfaces_)
        surface->waitForFinished();
}

void frmYRSelection::closeEvent(QCloseEvent* event)
{
    CancelLoad();
    CancelSurface();
    YRSurfaceWindow::closeEvent(event);
}

void frmYRSelection::setUpGrid()
{
    SpreadGrid& grid = *spdYR;
    grid.SetMaxCols(2);
    grid.SetMaxRows(kDesignRows);
    grid.SetText(1, 0, QStringLiteral("ML"));
    grid.SetText(2, 0, QStringLiteral("Selection"));
    grid.SetColWidth(1, 5);
    grid.SetColWidth(2, 8);
    SpreadGridModel& model = grid;
    model.SetCellType(1, 1, 2, kDesignRows, CellType::Float);
    model.SetDecimals(1, 1, 2, kDesignRows, 2);
    model.SetNumberRange(1, 1, 2, kDesignRows, 0.01, 99999999.99);
    model.SetAlign(1, 1, 2, kDesignRows, CellAlign::Right);
    model.SetDecimals(2, 1, 2, kDesignRows, 5);
    model.SetNumberRange(2, 1, 2, kDesignRows, 0.0, 1.0);
}

bool frmYRSelection::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box for another control checks it; focus taken by another
    // window (a message about a box) leaves the box as it is, or the message
    // would be asked again about the box it has just put the cursor in.
    const bool leave = event->type() == QEvent::FocusOut &&
                       static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
                       static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    bool enter = false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    // A refusal puts the cursor in the refused box, which takes it from the
    // box just entered: that box is not being left by the user, and checking
    // it would report the same refusal a second time.
    if ((leave || enter) && !checkingBox_) {
        // Left for another control: checked now, or once the press that took the focus is done.
        if (leave) {
            leaveAfterPress_->leave(*static_cast<QWidget*>(watched), *static_cast<QFocusEvent*>(event),
                                    [this, watched] { return checkBoxLeft(watched); });
            return YRSurfaceWindow::eventFilter(watched, event);
        }
        checkBoxLeft(watched);
        return true;
    }
    return YRSurfaceWindow::eventFilter(watched, event);
}

bool frmYRSelection::checkBoxLeft(QObject* box)
{
    if (checkingBox_)
        return true;
    const QScopedValueRollback<bool> checking(checkingBox_, true);
    for (int i = 0; i < 2; ++i) {
        if (box == txtYRKnife[static_cast<std::size_t>(i)])
            return txtYRKnife_LostFocus(i);
        if (box == txtSelection[static_cast<std::size_t>(i)])
            return txtSelection_LostFocus(i);
    }
    return true;
}

QString frmYRSelection::looText() const
{
    return txtYRKnife[1]->text();
}

QString frmYRSelection::l50Text() const
{
    return txtSelection[0]->text();
}

QString frmYRSelection::l75Text() const
{
    return txtSelection[1]->text();
}

SelectionData frmYRSelection::selectionData() const
{
    SelectionData d;
    d.rowCount = loadedRows_;
    if (loadedRows_ >= 2) {
        const auto length = [this](int row) {
            const auto k = static_cast<std::size_t>(row - 1);
            const QString text = spdYR->Text(1, row);
            return text == loadedLengthTexts_[k] ? loadedLengths_[k] : ConvertTextToSingle(text);
        };
        d.firstLength = length(1);
        d.classWidth = static_cast<float>(static_cast<double>(length(2)) - d.firstLength);
    }
    d.l50 = ConvertTextToSingle(txtSelection[0]->text());
    d.l75 = ConvertTextToSingle(txtSelection[1]->text());
    return d;
}

bool frmYRSelection::ValidateInputs()
{
    // The shared checks of the inputs refuse under the window's name.
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (looText().isEmpty() || mkText().isEmpty() || l50Text().isEmpty() || l75Text().isEmpty())
        return false;
    // Each refusal is read with its box on show, whichever tab the user is on.
    if (!ValidateSelectionInputs({txtYRKnife[1], txtYRKnife[0], txtSelection[0], txtSelection[1]}, WindowNameOf(this)))
        return false;
    // The logistic ogive needs L75 above L50 (its slope divides by the difference).
    if (ConvertTextToSingle(l75Text()) == ConvertTextToSingle(l50Text())) {
        const BoxShownOnMessage shown(*txtSelection[1]);
        ShowMessage(QStringLiteral("The 75% retention length must be larger than the 50% retention length. "
                                   "Please correct input."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    return true;
}

QStringList frmYRSelection::inputTexts() const
{
    return {mkText(), looText(), l50Text(), l75Text()};
}

bool frmYRSelection::txtYRKnife_LostFocus(int index)
{
    return index != 0 && index != 1 ? true : boxLeft();
}

bool frmYRSelection::txtSelection_LostFocus(int index)
{
    return index != 0 && index != 1 ? true : boxLeft();
}

bool frmYRSelection::boxLeft()
{
    // Inputs a drawing has just refused, left unchanged: already reported.
    if (!refusedByDrawing_.isEmpty() && inputTexts() == refusedByDrawing_)
        return false;
    // The inputs of the surface on show, or of the one under way: a box the
    // cursor only passed through draws nothing again (over many classes that
    // would take the surface away for a whole run of a worker).
    if (surfaceInputs() == (IsComputing() ? computingInputs_ : drawn_.inputs))
        return true;
    if (!ValidateInputs()) {
        followCurves(false);
        return false;
    }
    if (hasSelection())
        PlotGraph();
    return true;
}

void frmYRSelection::PlotGraph()
{
    // Every request gives up the surface under way, also one the inputs refuse.
    CancelSurface();
    // No surface before a selection file is loaded and while the inputs fail.
    if (!hasSelection())
        return;
    refusedByDrawing_.clear();
    if (!ValidateInputs()) {
        refusedByDrawing_ = inputTexts();
        followCurves(false);
        return;
    }
    const float mk = ConvertTextToSingle(mkText());
    CurrentLoo = ConvertTextToSingle(looText());
    const SelectionData data = selectionData();
    if (data.rowCount > kComputeHereClasses)
        startSurface(mk, data, quantity());
    else
        applySurface(SelectionSurface(mk, CurrentLoo, data, kGridSize, quantity()), looText(), selectionFile_);
    followCurves(true);
}

void frmYRSelection::followCurves(bool inputsPass)
{
    if (auto* curves = qobject_cast<frm2DYRSelection*>(curvesWindow()))
        curves->FollowSurface(inputsPass);
}

QStringList frmYRSelection::surfaceInputs() const
{
    return {mkText(), looText(), l50Text(), l75Text(), selectionFile_, QString::number(loadedRows_),
            QString::number(static_cast<int>(quantity()))};
}

void frmYRSelection::startSurface(float mk, const SelectionData& data, SurfaceQuantity quantity)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto progress = std::make_shared<std::atomic<int>>(0);
    surfaceCancel_ = cancel;
    surfaceProgress_ = progress;
    // The surface shown is no longer that of the inputs: it goes.
    chtYRKnife->hide();
    Label1->show();
    enableCommands();
    pbarSurface->setValue(0);
    pbarSurface->show();
    cmdCancelSurface->show();
    loadTimer_->start();
    auto* watcher = new SurfaceWatcher(this);
    surfaces_.push_back(watcher);
    const QStringList inputs = surfaceInputs();
    computingInputs_ = inputs;
    const QString loo = looText();
    const QString file = selectionFile_;
    connect(watcher, &SurfaceWatcher::finished, this, [this, watcher, cancel, inputs, loo, file] {
        surfaces_.erase(std::find(surfaces_.begin(), surfaces_.end(), watcher));
        watcher->deleteLater();
        if (cancel->load())
            return;
        surfaceCancel_.reset();
        surfaceProgress_.reset();
        computingInputs_.clear();
        stopBarTimerWhenIdle();
        pbarSurface->hide();
        cmdCancelSurface->hide();
        // A box typed in and not yet left changes the inputs without a new request.
        if (surfaceInputs() != inputs) {
            enableCommands();
            return;
        }
        applySurface(watcher->future().result(), loo, file);
    });
    // The worker holds copies of the inputs and the flags, nothing of the window.
    const float loo32 = CurrentLoo;
    watcher->setFuture(RunLongTask(cancel, [mk, loo32, data, quantity, cancel, progress] {
        return SelectionSurface(mk, loo32, data, kGridSize, quantity, SelectionRunControl{cancel.get(), progress.get(), {}});
    }));
}

void frmYRSelection::applySurface(const YRSurfaceGrid& grid, const QString& loo, const QString& file)
{
    CurrentL50 = grid.lastUsed.l50;
    if (grid.lastUsed.l75Set)
        CurrentL75 = grid.lastUsed.l75;
    showSurface(grid, kYieldTitle, kBiomassTitle, QStringLiteral("L50/Loo"));
    drawn_ = {loo, file, surfaceInputs()};
    Label1->hide();
    chtYRKnife->show();
    enableCommands();
    printWhenDrawn();
}

void frmYRSelection::CancelSurface()
{
    if (!surfaceCancel_)
        return;
    surfaceCancel_->store(true);
    surfaceCancel_.reset();
    surfaceProgress_.reset();
    computingInputs_.clear();
    forgetPrintWhenDrawn();
    stopBarTimerWhenIdle();
    pbarSurface->hide();
    cmdCancelSurface->hide();
}

void frmYRSelection::WaitForSurface()
{
    // Sleeps until an event comes (a worker's end is one), as the window's
    // own loop does: a wait that polls would take the core from the worker.
    while (!surfaces_.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

void frmYRSelection::cmdSelection_Click()
{
    const QString path = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Probabilities (*.prb);;All Files (*.*)"), ProgramFolder());
    if (path.isEmpty())
        return;
    // The file chosen last is the one loaded.
    CancelLoad();
    if (QFileInfo(path).size() > kLoadHereBytes)
        startLoad(path);
    else
        applyLoad(path, LoadSelectionFile(path));
}

void frmYRSelection::startLoad(const QString& path)
{
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto progress = std::make_shared<std::atomic<int>>(0);
    loadCancel_ = cancel;
    loadProgress_ = progress;
    pbarLoad->setValue(0);
    pbarLoad->show();
    cmdCancelLoad->show();
    loadTimer_->start();
    auto* watcher = new LoadWatcher(this);
    loads_.push_back(watcher);
    connect(watcher, &LoadWatcher::finished, this, [this, watcher, cancel, path] {
        loads_.erase(std::find(loads_.begin(), loads_.end(), watcher));
        watcher->deleteLater();
        // A load given up (Cancel, another load, the window closed) shows nothing.
        if (cancel->load())
            return;
        loadCancel_.reset();
        loadProgress_.reset();
        stopBarTimerWhenIdle();
        pbarLoad->hide();
        cmdCancelLoad->hide();
        applyLoad(path, watcher->future().takeResult());
    });
    // The worker holds the path, the flag, the progress and a copy of the
    // grid's font, nothing of the window.
    watcher->setFuture(RunLongTask(cancel, [path, cancel, progress, font = spdYR->font()] {
        return LoadSelectionFile(
            path, [progress](int step) { progress->store(step); }, cancel.get(), font);
    }));
}

void frmYRSelection::CancelLoad()
{
    if (!loadCancel_)
        return;
    loadCancel_->store(true);
    loadCancel_.reset();
    loadProgress_.reset();
    stopBarTimerWhenIdle();
    pbarLoad->hide();
    cmdCancelLoad->hide();
}

void frmYRSelection::stopBarTimerWhenIdle()
{
    if (!loadCancel_ && !surfaceCancel_)
        loadTimer_->stop();
}

void frmYRSelection::WaitForLoad()
{
    // Sleeps until an event comes (a worker's end is one), as the window's
    // own loop does: a wait that polls would take the core from the worker.
    while (!loads_.empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

void frmYRSelection::applyLoad(const QString& path, SelectionFileLoad&& load)
{
    // A file of classes the window takes, asked about before anything of it
    // is used: No leaves the window as it was.
    if (load.read.outcome == PRBFileRead::Outcome::Read && load.classesRise &&
        !MayFormOgiveAboveOne(QDir::toNativeSeparators(path), load.read.table))
        return;
    CommitPRB(path, std::move(load.read)); // shows the reader's refusal, naming the file and its fault
    if (ReadError)
        return;
    const QString file = QDir::toNativeSeparators(path);
    if (!load.classesRise) {
        // The reader has refused lengths that do not rise by one step: one class is left.
        Refuse(QStringLiteral("The selection file %1 must hold two length classes or more, in ascending order and "
                              "equally spaced: %2. Please check the file.")
                   .arg(file, load.grid.rows() < 2 ? QStringLiteral("it holds one")
                                                   : QStringLiteral("its lengths do not rise by one step")));
        return;
    }
    lblTitle1->setText(ActiveDataHeader.SpeciesName);
    // The grid takes the rows whole: its views follow once, and its columns'
    // widths follow those measured with the rows on the worker.
    const int n = load.grid.rows();
    SpreadGridModel& model = *spdYR;
    model.AdoptRows(std::move(load.grid));
    // The rows of the design keep their number format: theirs shows the
    // lengths with the decimals they were written with (the rows added show
    // the texts as they are).
    model.SetDecimals(1, 1, 1, std::min(n, kDesignRows), load.lengthDecimals);
    loadedRows_ = n;
    loadedLengths_ = {load.firstLength, load.secondLength};
    loadedLengthTexts_ = {spdYR->Text(1, 1), spdYR->Text(1, 2)};
    ++loadCount_;
    selectionFile_ = path;
    sources_->record(load.stamp); // drops the surface of the classes replaced
    // Lengths derived from the classes with the decimals of their LengthScale.
    const RetentionLengths& r = load.retention;
    const QString pattern = DerivedLengthPattern(r.classWidth, r.defaultLoo, UnitNamed(load.read.header.unit));
    if (looText().isEmpty()) {
        CurrentLoo = r.defaultLoo;
        txtYRKnife[1]->setText(FormatNumber(CurrentLoo, pattern));
    }
    const auto text = [&pattern](float length) {
        return std::isfinite(length) ? FormatNumber(length, pattern) : FaultNumber(length);
    };
    const QString l50 = text(r.l50), l75 = text(r.l75);
    if (r.l50Row == 0 || r.l75Row == 0) {
        txtSelection[0]->setText(l50);
        txtSelection[1]->setText(l75);
        Refuse(QStringLiteral("No length class of the selection file %1, before the last, has a retention probability "
                              "above %2. Please enter the retention lengths L-50 and L-75.")
                   .arg(file, r.l50Row == 0 ? QStringLiteral("0.5") : QStringLiteral("0.75")));
        followCurves(false);
        return;
    }
    // Interpolated back from a class whose probability does not rise from the
    // one before (the first two classes, or a probability far above 1), the
    // lengths are no number or not in order: the file's, not the user's, to mend.
    if (!std::isfinite(r.l50) || !std::isfinite(r.l75) || !(ConvertTextToSingle(l75) > ConvertTextToSingle(l50))) {
        txtSelection[0]->clear();
        txtSelection[1]->clear();
        Refuse(QStringLiteral("The retention lengths cannot be formed from the probabilities of the file %1: "
                              "interpolated back from record %2, L-50 is %3, and from record %4, L-75 is %5; both "
                              "must be numbers, L-75 larger than L-50. Please enter the retention lengths L-50 and "
                              "L-75.")
                   .arg(file, QString::number(r.l50Row), l50, QString::number(r.l75Row), l75));
        followCurves(false);
        return;
    }
    txtSelection[0]->setText(l50);
    txtSelection[1]->setText(l75);
    PlotGraph();
}

void frmYRSelection::open2D()
{
    if (!hasSelection() || !ValidateInputs())
        return;
    // Over many classes the scan of the axis maximum (a whole surface) is
    // left to the worker of the curves window's first drawing.
    if (selectionData().rowCount >= kComputeHereClasses) {
        showCurves(-1.0f);
        return;
    }
    yrAxisMax_ = SelectionAxisMax(ConvertTextToSingle(mkText()), CurrentLoo, selectionData());
    showCurves(yrAxisMax_);
}

QWidget* frmYRSelection::createCurvesWindow()
{
    return new frm2DYRSelection(this);
}

void frmYRSelection::activateCurves(QWidget* curves, float axisMax)
{
    if (auto* window = qobject_cast<frm2DYRSelection*>(curves))
        window->Form_Activate(axisMax);
}

std::unique_ptr<ReportWindow> frmYRSelection::buildReport() const
{
    auto report = std::make_unique<frmOut3DYR>();
    // The ogive the surface was drawn with: the retention lengths as the
    // boxes showed them (surfaceInputs: M/K, Loo, L-50, L-75, ...).
    const QString l50 = drawn_.inputs.size() > 3 ? drawn_.inputs[2] : QString();
    const QString l75 = drawn_.inputs.size() > 3 ? drawn_.inputs[3] : QString();
    report->SetReport(
        QStringLiteral("Relative Yield/Recruit Analysis (Selection Ogive)"), drawnMK(),
        {{QStringLiteral("Loo :"), drawn_.loo}, {QStringLiteral("L-50:"), l50}, {QStringLiteral("L-75:"), l75}},
        drawn_.file);
    return report;
}
