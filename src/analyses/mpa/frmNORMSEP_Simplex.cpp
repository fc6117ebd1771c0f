#include "analyses/mpa/frmNORMSEP_Simplex.h"

#include "analyses/mpa/SeparationReport.h"
#include "analyses/mpa/SeparationSave.h"
#include "analyses/mpa/SeparationWindowParts.h"
#include "numerics/NormalMixtureFit.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/GroupedFileButtons.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/SpreadGrid.h"
#include "core/LongTaskPool.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileHelpers.h"
#include "graphics/LFPlots.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TANVO_REGISTER_ANALYSIS_WINDOW("frmNORMSEP_Simplex", frmNORMSEP_Simplex)

namespace {
const QString kTitle = QStringLiteral("Decomposition of Composite Distributions using NORMSEP (Simplex algorithm)");
const int kCurveType = 21;
} // namespace

frmNORMSEP_Simplex::frmNORMSEP_Simplex(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmNORMSEP_Simplex"));
    setWindowTitle(kTitle);
    // Wide enough for its long caption in the frame's title bar, with the
    // frame's icon and buttons beside it.
    setMinimumWidth(fontMetrics().horizontalAdvance(kTitle) + 140);
    spec_ = BuildResultGridSpec(true, LengthScale{}); // no file read yet
    buildControls();
    ResetResultGrid(*spdNORMSEP, spec_);
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LFQ"))
        Initialize(path);
}

frmNORMSEP_Simplex::~frmNORMSEP_Simplex()
{
    if (watcher_) {
        cancel_->store(true);
        watcher_->waitForFinished();
        QApplication::restoreOverrideCursor();
    }
}

void frmNORMSEP_Simplex::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    const QString captions[6] = {QStringLiteral("..."),      QStringLiteral("&Compute"), QStringLiteral("&Save MSD"),
                                 QStringLiteral("&Print..."), QStringLiteral("&Close"),   QStringLiteral("&Redo")};
    for (int i = 0; i < 6; ++i) {
        cmdNORMSEP[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmdNORMSEP[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdNORMSEP_%1").arg(i));
        connect(cmdNORMSEP[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdNORMSEP_Click(i); });
    }
    tabs->addTab(BuildGeneralPage(txtGeneral, cmdNORMSEP[kOpen]), QStringLiteral("&General"));

    auto* plots = new QWidget;
    auto* plotsLayout = new QGridLayout(plots);
    plotsLayout->addWidget(new QLabel(QStringLiteral("Select Sample No."), plots), 0, 0);
    cmbNORMSEP = new QComboBox(plots);
    plotsLayout->addWidget(cmbNORMSEP, 0, 1);
    picNORMSEP = new PictureArea(plots);
    picNORMSEP->setMinimumSize(360, 260);
    picNORMSEP->setScale(0, 0, 100, 100);
    plotsLayout->addWidget(picNORMSEP, 1, 0, 1, 2);
    spdNORMSEP = new SpreadGrid(plots);
    // Enter moves down the column, as in a spreadsheet, so that the start
    // means are typed one under the other (a value typed into the last row
    // has opened a further row).
    spdNORMSEP->SetEnterMovesDown(true);
    plotsLayout->addWidget(spdNORMSEP, 2, 0, 1, 2);
    // A larger window gives the plot most of its height, the grid the rest.
    plotsLayout->setRowStretch(1, 2);
    plotsLayout->setRowStretch(2, 1);
    tabs->addTab(plots, QStringLiteral("P&lots"));
    tabs->setCurrentIndex(1);

    auto* buttons = new QHBoxLayout;
    barNORMSEP = new QProgressBar(this);
    barNORMSEP->setRange(0, 0); // the number of steps of a fit is not known beforehand
    barNORMSEP->setVisible(false);
    buttons->addWidget(barNORMSEP);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelCompute(); });
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    for (int i : {kCompute, kSave, kPrint, kRedo, kClose})
        buttons->addWidget(cmdNORMSEP[static_cast<std::size_t>(i)]);
    layout->addLayout(buttons);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    // The picture is drawn for the size it has; the first sample is drawn
    // before the window is shown at its own size. The picture's own replay
    // keeps labels and curves in place, but the length axis's tick marks are
    // as long as a hundredth of the width when drawn, turned into vertical
    // units: only a fresh drawing gives them that length at a new shape.
    picNORMSEP->installEventFilter(this);
    connect(cmbNORMSEP, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            LoadSample();
    });
    // A value typed into the last row opens a further row, so that any number
    // of components can be given.
    connect(spdNORMSEP->model(), &SpreadGridModel::cellChanged, this, [this](int col, int row) {
        SpreadGridModel& grid = *spdNORMSEP;
        // A computed mean typed in is a group the user gives, to be saved as typed.
        if (col == kMeanCol)
            noFitReason_.clear();
        if (row == grid.MaxRows() && grid.DataRowCnt() == row) {
            grid.SetMaxRows(row + 1);
            FormatResultGrid(*spdNORMSEP, spec_);
        }
    });
}

bool frmNORMSEP_Simplex::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picNORMSEP && event->type() == QEvent::Resize) {
        // After the picture has taken its new size.
        QTimer::singleShot(0, this, [this] { redrawPlot(); });
    }
    return QWidget::eventFilter(watched, event);
}

ClassLayout frmNORMSEP_Simplex::layout() const
{
    return FileClassLayout(file_);
}

void frmNORMSEP_Simplex::Initialize(const QString& path)
{
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    file_ = CopyActiveLFQ(path);
    sources_->record(stamp);
    const LFQHeader& h = file_->header;
    FillGeneralBoxes(txtGeneral, path, h);
    spec_ = BuildResultGridSpec(true, file_->scale());
    ResetResultGrid(*spdNORMSEP, spec_);
    ListSamplesFromFirst(*cmbNORMSEP, h);
}

void frmNORMSEP_Simplex::LoadSample()
{
    if (!file_)
        return;
    ResetResultGrid(*spdNORMSEP, spec_);
    lastFit_.reset();
    noFitReason_.clear();
    picNORMSEP->clear();
    const int n = sampleNumber();
    analysis_.LoadSample(file_->sample(n));
    if (!SetupFrequencyGraph(histFrame_, analysis_.sample()))
        return;
    DrawHistogram(*picNORMSEP, histFrame_, analysis_.sample());
    QString error;
    const auto stored = ReadStoredGroups(file_->msdPath(), file_->date(n), &error);
    if (!stored) {
        ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    if (LoadStoredGroups(*spdNORMSEP, *stored, file_->lengthDecimals())) {
        FormatResultGrid(*spdNORMSEP, spec_);
        lastFit_ = TraceFit(*spdNORMSEP);
        plotComponents();
    }
}

void frmNORMSEP_Simplex::plotComponents()
{
    if (FitHistogramToComponents(*spdNORMSEP, histFrame_, analysis_.sample(), kCurveType, layout()))
        DrawHistogram(*picNORMSEP, histFrame_, analysis_.sample());
    PlotComponents(*picNORMSEP, *spdNORMSEP, histFrame_, kCurveType, true, layout());
}

void frmNORMSEP_Simplex::redrawPlot()
{
    if (watcher_ || analysis_.sample().NumClasses <= 0)
        return;
    picNORMSEP->clear();
    DrawHistogram(*picNORMSEP, histFrame_, analysis_.sample());
    if (!spdNORMSEP->Text(kMeanCol, 1).trimmed().isEmpty())
        plotComponents();
}

void frmNORMSEP_Simplex::Compute()
{
    if (!file_ || watcher_)
        return;
    analysis_.LoadSample(file_->sample(sampleNumber()));
    if (analysis_.sample().NumClasses > 0)
        DrawHistogram(*picNORMSEP, histFrame_, analysis_.sample());
    QString message;
    const std::optional<NormsepStart> start = GatherStartEstimates(*spdNORMSEP, &message, lastFit_ ? &*lastFit_ : nullptr);
    if (!start) {
        // Computed means of earlier start values stay no longer beside start values that give none.
        if (spdNORMSEP->DataRowCnt() > 0) {
            noFitReason_ = message;
            clearEarlierFit();
        }
        ShowMessage(message, MsgButtons::OK, MsgIcon::None, WindowNameOf(this));
        return;
    }
    // The fit runs on a worker thread; the window stays responsive and
    // offers Cancel until the result is shown.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    showRunning(true);
    watcher_ = new QFutureWatcher<MixtureFitResult>(this);
    connect(watcher_, &QFutureWatcher<MixtureFitResult>::finished, this, [this, cancel] {
        auto* watcher = watcher_;
        watcher_ = nullptr;
        const MixtureFitResult result = watcher->result();
        watcher->deleteLater();
        showRunning(false);
        if (!cancel->load())
            applyFit(result);
    });
    const SampleLF sample = analysis_.sample();
    watcher_->setFuture(
        RunLongTask(cancel, [s = *start, sample, cancel] { return RunNormsepFit(s, sample, cancel.get()); }));
}

void frmNORMSEP_Simplex::CancelCompute()
{
    if (watcher_ && cancel_)
        cancel_->store(true); // the fit stops at its next step; finished() then restores the window
}

void frmNORMSEP_Simplex::showRunning(bool running)
{
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    tabs->setEnabled(!running);
    // Close stays: closing stops the fit and waits for it.
    for (int i : {kCompute, kSave, kPrint, kRedo})
        cmdNORMSEP[static_cast<std::size_t>(i)]->setEnabled(!running);
    barNORMSEP->setVisible(running);
    cmdCancel->setVisible(running);
    cmdCancel->setEnabled(running);
    if (running)
        cmdCancel->setFocus();
}

void frmNORMSEP_Simplex::applyFit(const MixtureFitResult& result)
{
    analysis_.SetResult(result);
    if (!result.fitted) {
        QStringList reasons;
        for (const std::string& m : result.messages)
            reasons << QString::fromStdString(m);
        // Nothing of an earlier fit stays on show, to be saved or printed as
        // the result of the start values the grid holds now.
        noFitReason_ = reasons.isEmpty() ? QString::fromLatin1(kMixtureFitFailedMessage) : reasons.join(QLatin1Char(' '));
        clearEarlierFit();
        for (const QString& m : reasons)
            ShowMessage(m, MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return;
    }
    noFitReason_.clear();
    WriteNORMSEPResults(*spdNORMSEP, spec_, result.components);
    lastFit_ = TraceFit(*spdNORMSEP);
    plotComponents();
}

void frmNORMSEP_Simplex::clearEarlierFit()
{
    SpreadGridModel& grid = *spdNORMSEP;
    const int rows = grid.MaxRows();
    // The start means, s.d.s and numbers stay for the next Compute.
    for (int col : {kMeanCol, kSICol})
        grid.ClearRange(col, 1, col, rows, true);
    picNORMSEP->clear();
    if (analysis_.sample().NumClasses > 0)
        DrawHistogram(*picNORMSEP, histFrame_, analysis_.sample());
}

void frmNORMSEP_Simplex::WaitForComputation()
{
    while (watcher_)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

bool frmNORMSEP_Simplex::SaveMSD()
{
    if (!file_)
        return false;
    if (!noFitReason_.isEmpty()) {
        RefuseAction(QStringLiteral("There are no groups of this sample to save: the last Compute gave no fit. "
                                    "Please compute them first."));
        return false;
    }
    const std::vector<MSDGroup> groups = ReadGroupsFromGrid(*spdNORMSEP, true);
    // Read back, the file gives each group with the decimals of its lengths:
    // one without spread there would be a spike.
    if (const int flat = GroupWithoutSpread(groups, file_->lengthDecimals())) {
        RefuseAction(NoSpreadMessage(flat, file_->lengthDecimals(),
                                     QStringLiteral("Please compute the groups again or correct its standard "
                                                    "deviation.")));
        return false;
    }
    MSDHeader header = MakeMSDHeader(file_->header);
    header.MeasurementType = QVariant();
    header.Remarks = RemarksWithNote(header.Remarks, QStringLiteral("Data computed from length frequencies"));
    return SaveGroupsToMSD(*sources_, file_->msdPath(), header, MSDHeaderRule::KeepExisting,
                           file_->date(sampleNumber()), groups);
}

void frmNORMSEP_Simplex::cmdNORMSEP_Click(int index)
{
    switch (index) {
    case kOpen: {
        const QString name = AskGroupedFileName();
        if (!name.isEmpty())
            Initialize(name);
        break;
    }
    case kCompute:
        Compute();
        break;
    case kSave:
        if (SaveMSD())
            AnnounceSavedSample(*cmbNORMSEP, cmbNORMSEP->currentText(),
                                cmbNORMSEP->currentIndex() + 1 >= cmbNORMSEP->count());
        break;
    case kPrint:
        printReport();
        break;
    case kClose:
        close();
        break;
    case kRedo:
        ResetResultGrid(*spdNORMSEP, spec_);
        lastFit_.reset();
        noFitReason_.clear();
        picNORMSEP->clear();
        if (analysis_.sample().NumClasses > 0)
            DrawHistogram(*picNORMSEP, histFrame_, analysis_.sample());
        break;
    default:
        break;
    }
}

void frmNORMSEP_Simplex::printReport()
{
    auto report =
        MakeSeparationReport(QStringLiteral("frmOutNORMSEP_Simplex"),
                             QStringLiteral("Separation of Normal Distributions Using NORMSEP (Simplex algorithm)"),
                             file_, sampleNumber(), *spdNORMSEP, false, noFitReason_, true);
    report->setSources(*sources_);
    OutputPlot(*picNORMSEP, std::move(report));
}
