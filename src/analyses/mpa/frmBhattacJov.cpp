/*
 * Separates the normal groups of a length-frequency sample by letting the user pick points on a
 * plot of ln differences. Initialize reads a file and fills the sample list, whose signal runs
 * LoadSample; that either shows groups stored earlier or plots points to pick. A click goes to
 * analysis_, which may hold a pending estimate; Continue accepts it, adds a grid row and replots,
 * and Save writes the grid's groups to the means-and-s.d. file. The caption of one button,
 * picking_ and fromFile_ record which of these stages the window is in.
 */
#include "analyses/mpa/frmBhattacJov.h"

#include "analyses/mpa/SeparationReport.h"
#include "analyses/mpa/SeparationSave.h"
#include "analyses/mpa/SeparationWindowParts.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/GroupedFileButtons.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"
#include "common/SignificantDigits.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileHelpers.h"
#include "graphics/LFPlots.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/PlotPrimitives.h"
#include "graphics/ReportWindow.h"
#include "numerics/Bhattacharya.h"
#include "storage/FilePaths.h"
#include "storage/ReadStamp.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmBhattacJov", frmBhattacJov)

namespace {
const QString kTitle = QStringLiteral("Decomposition of Composite Distributions using Bhattacharya's Method");
const QString kSaveCaption = QStringLiteral("&Save MSD");
// This caption is also a state: cmdBhattac_Click compares the button's text with it to tell
// accepting a group from saving. Changing the text elsewhere changes what the button does.
const QString kContinueCaption = QStringLiteral("&Continue");
const int kCurveType = 21;

QString F(double v, const char* pattern)
{
    return FormatNumber(v, QString::fromLatin1(pattern));
}
} // namespace

// The controls must exist before the grid is reset, and both must be done before Initialize fills
// them. The active file is opened at once only if its name ends in LFQ, in upper or lower case;
// otherwise the window starts empty.
frmBhattacJov::frmBhattacJov(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBhattacJov"));
    setWindowTitle(kTitle);
    spec_ = BuildResultGridSpec(false, LengthScale{}); // no file read yet
    buildControls();
    ResetResultGrid(*spdBhattac, spec_);
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LFQ"))
        Initialize(path);
}

void frmBhattacJov::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    const QString captions[5] = {QStringLiteral("..."), kSaveCaption, QStringLiteral("&Print..."),
                                 QStringLiteral("&Close"), QStringLiteral("&Redo")};
    // The loop index is the button's place in cmdBhattac and also the number its click passes on,
    // so the captions must stand in the order of the button constants.
    for (int i = 0; i < 5; ++i) {
        cmdBhattac[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmdBhattac[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdBhattac_%1").arg(i));
        connect(cmdBhattac[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdBhattac_Click(i); });
    }

    // General page.
    tabs->addTab(BuildGeneralPage(txtGeneral, cmdBhattac[kOpen]), QStringLiteral("&General"));

    // Plots page.
    auto* plots = new QWidget;
    auto* plotsLayout = new QGridLayout(plots);
    PicBhattacLog = new PictureArea(plots);
    PicBhattacHist = new PictureArea(plots);
    for (PictureArea* p : {PicBhattacLog, PicBhattacHist}) {
        p->setMinimumSize(320, 240);
        p->setScale(0, 0, 100, 100);
    }
    lblPrevious = new QLabel(
        QStringLiteral("NOTE: This sample was previous analyzed. The computed mean and standard deviation are given "
                       "in the 'Summary of Results' tab. Click 'Redo' to re-analyze this sample."),
        plots);
    lblPrevious->setWordWrap(true);
    lblPrevious->hide();
    plotsLayout->addWidget(PicBhattacLog, 0, 0);
    // The note shares the grid cell of the ln-difference plot. LoadSample and Redo show one and
    // hide the other, so the two must be switched together.
    plotsLayout->addWidget(lblPrevious, 0, 0);
    plotsLayout->addWidget(PicBhattacHist, 0, 1);
    // The two plots share the room of a larger window.
    plotsLayout->setColumnStretch(0, 1);
    plotsLayout->setColumnStretch(1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Select Sample No."), plots));
    cmbBhattac = new QComboBox(plots);
    side->addWidget(cmbBhattac);
    auto* pointer = new QGroupBox(QStringLiteral("Pointer"), plots);
    auto* pointerLayout = new QGridLayout(pointer);
    auto* stats = new QGroupBox(QStringLiteral("Group Statistics"), plots);
    auto* statsLayout = new QGridLayout(stats);
    const char* boxLabels[6] = {"X: ", "Y: ", "Mean: ", "Standard deviation: ", "r\u00b2 : ", "S.I.: "};
    for (int i = 0; i < 6; ++i) {
        auto* box = new QLineEdit(plots);
        MakeReadOut(box);
        txtBhattac[static_cast<std::size_t>(i)] = box;
        QGridLayout* into = i < 2 ? pointerLayout : statsLayout;
        // The first two boxes go to the pointer group, the other four to the statistics, where the
        // rows start again at 0: box 2, the mean, lands in row 0.
        const int row = i < 2 ? i : i - 2;
        into->addWidget(new QLabel(QString::fromUtf8(boxLabels[i]), plots), row, 0);
        into->addWidget(box, row, 1);
    }
    side->addWidget(pointer);
    side->addWidget(stats);
    side->addStretch();
    plotsLayout->addLayout(side, 0, 2);
    tabs->addTab(plots, QStringLiteral("P&lots"));

    // Summary page.
    auto* summary = new QWidget;
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(new QLabel(QStringLiteral("NOTE: The following are the results saved to file."), summary));
    spdBhattac = new SpreadGrid(summary);
    summaryLayout->addWidget(spdBhattac);
    tabs->addTab(summary, QStringLiteral("&Summary of Results"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The buttons stand in a different order from their numbers, so the place on screen says
    // nothing about the index.
    for (int i : {kSaveOrContinue, kPrint, kRedo, kClose})
        buttons->addWidget(cmdBhattac[static_cast<std::size_t>(i)]);
    layout->addLayout(buttons);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    // An index of -1 means that no sample is selected and must not start a load. List entries
    // count from 0 and samples from 1, so entry 0 loads sample 1.
    connect(cmbBhattac, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        selectedSample_ = index + 1;
        LoadSample();
    });
    connect(PicBhattacLog, &PictureArea::mouseMove, this, [this](int, int, float x, float y) { onMouseMove(x, y); });
    connect(PicBhattacLog, &PictureArea::mouseDown, this, [this](int button, int, float x, float y) {
        if (button == 1)
            onMouseDown(x, y);
    });
}

// Hides QWidget::layout() within this class: a call to layout() here gives the length classes of
// the file, not the widget's layout.
ClassLayout frmBhattacJov::layout() const
{
    return FileClassLayout(file_);
}

void frmBhattacJov::Initialize(const QString& path)
{
    // The stamp is taken before the read, so a change to the file during reading cannot pass as
    // the state the results were computed from. It is recorded only once the read has succeeded.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    // From here on the window works on its own copy, not on the shared model that the reader fills
    // and that another read can replace.
    file_ = CopyActiveLFQ(path);
    sources_->record(stamp);
    const LFQHeader& h = file_->header;
    FillGeneralBoxes(txtGeneral, path, h);
    spec_ = BuildResultGridSpec(false, file_->scale());
    ResetResultGrid(*spdBhattac, spec_);

    const QString msd = file_->msdPath();
    // The question comes before a sample is loaded or saved, so the copy holds the earlier
    // estimates untouched. Answering No, or leaving the file dialog without a name, goes on
    // without a copy; a failed copy is reported and the file still opens.
    if (FileExists(msd) &&
        ShowMessage(QStringLiteral("A corresponding mean and s.d. file exist implying that this file may have been "
                                   "previously processed. New estimates will overwrite stored values. Do you want to "
                                   "save previous estimates on another file before proceeding?"),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("WARNING!")) == MsgResult::Yes) {
        const QString name = GetSaveFileName(
            QStringLiteral("Save..."), QStringLiteral("Means and s.d. file (*.msd);;All Files (*.*)"), ProgramFolder());
        if (!name.isEmpty()) {
            QString error;
            const WritesFileType type(QStringLiteral("MSD"));
            if (CopyFileReplacing(msd, name, &error))
                ShowMessage(QStringLiteral("A duplicate data file was saved to ") + name, MsgButtons::OK,
                            MsgIcon::Information, QStringLiteral("Saved Data"));
            else if (!IsDeclinedWrite(error))
                ShowMessage(WithFinalPeriod(QStringLiteral("The duplicate could not be saved: ") + error),
                            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
        }
    }

    // This must come last: selecting the first sample signals at once and runs LoadSample, which
    // needs file_, the result grid's layout and the recorded source to be those of the new file.
    ListSamplesFromFirst(*cmbBhattac, h);
}

// Clears what belonged to the sample before, then chooses one of two states. Stored groups are
// shown with their curves and the note, and nothing can be picked until Redo; without them the ln
// differences are plotted and picking starts.
void frmBhattacJov::LoadSample()
{
    if (!file_)
        return;
    ResetResultGrid(*spdBhattac, spec_);
    // The pointer and the group statistics belong to the sample left.
    for (QLineEdit* box : txtBhattac)
        box->clear();
    cmdBhattac[kSaveOrContinue]->setText(kSaveCaption);
    cmdBhattac[kSaveOrContinue]->setEnabled(true);
    cmdBhattac[kPrint]->setEnabled(true);
    fromFile_ = false;
    const SampleLF sample = file_->sample(selectedSample_);
    analysis_.LoadSample(sample, file_->lengthDecimals());
    PicBhattacHist->clear();
    PicBhattacLog->clear();
    // Switched off before the early returns below, because mappedX_ and mappedY_ still hold the
    // points of the sample before. Only a fresh plot switches it on again.
    picking_ = false;
    if (!SetupFrequencyGraph(histFrame_, sample))
        return; // the sample holds no fish; the graph setup has said so
    DrawHistogram(*PicBhattacHist, histFrame_, sample);

    QString error;
    // A failed read gives no value and is reported, after which the sample is treated as one
    // without stored groups and can be analyzed anew.
    const auto stored = ReadStoredGroups(file_->msdPath(), file_->date(selectedSample_), &error);
    if (!stored)
        ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    if (stored && LoadStoredGroups(*spdBhattac, *stored, file_->lengthDecimals())) {
        fromFile_ = true;
        analysis_.SetStoredGroups(*stored);
        // If the fit of the frame to the curves reports true, the histogram is drawn again first,
        // since the curves are laid over it in the same frame.
        if (FitHistogramToComponents(*spdBhattac, histFrame_, sample, kCurveType, layout()))
            DrawHistogram(*PicBhattacHist, histFrame_, sample);
        PlotComponents(*PicBhattacHist, *spdBhattac, histFrame_, kCurveType, true, layout());
        PicBhattacLog->hide();
        lblPrevious->show();
        return;
    }
    lblPrevious->hide();
    PicBhattacLog->show();
    // A difference needs two neighbouring classes. With none to show, the window stays on this
    // sample with picking off.
    if (!analysis_.HasPoints()) {
        ShowMessage(QStringLiteral("This sample has fish in fewer than two length classes, so there is no "
                                   "ln-difference point to select."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Action"));
        return;
    }
    PlotLnDn(*PicBhattacLog, analysis_.boundaries(), analysis_.logDifferences(), lnFrame_, mappedX_, mappedY_);
    picking_ = true;
}

// Gives the plotted place of point k, counted from 1. The mapped arrays may start at another
// index, so k is shifted by their lower bound: with lo() = 0, point 3 is element 2. A k outside
// the plotted points gives (0, 0).
QPointF frmBhattacJov::PointPosition(int k) const
{
    if (k < 1 || k > mappedX_.size())
        return {};
    return {mappedX_(mappedX_.lo() + k - 1), mappedY_(mappedY_.lo() + k - 1)};
}

void frmBhattacJov::onMouseMove(float x, float y)
{
    // With picking off, k is 0 and the plot behaves as if no point were near. Points count from 1
    // but the analysis arrays are read from 0, hence the k - 1 below.
    const int k = picking_ ? FindPointNear(x, y, mappedX_, mappedY_, 1.0f, 1.0f) : 0;
    if (k > 0) {
        PicBhattacLog->setCursor(Qt::CrossCursor);
        // The limit between two classes, with the decimals that tell the limits
        // apart (0.013 and 0.014 m, not 0.01 for both).
        const SampleLF& sample = analysis_.sample();
        txtBhattac[0]->setText(
            FormatNumber(analysis_.boundaries()(k - 1),
                         ClassLabelPattern(sample.LowerLimit, sample.ClassInterval, UnitNamed(sample.Unit), 2)));
        txtBhattac[1]->setText(F(analysis_.logDifferences()(k - 1), "0.00"));
    } else {
        PicBhattacLog->unsetCursor();
        txtBhattac[0]->setText(QStringLiteral("n.a"));
        txtBhattac[1]->setText(QStringLiteral("n.a"));
    }
}

// Hands the clicked point to analysis_, which decides whether it starts a pair, completes one or
// is refused. The outcomes that return leave the plot as it is or have just marked it; those that
// break found a pair unusable and go on to the redraw at the end.
void frmBhattacJov::onMouseDown(float x, float y)
{
    if (!picking_)
        return;
    const int k = FindPointNear(x, y, mappedX_, mappedY_, 1.0f, 1.0f);
    // Read before Pick, which may change its first point; drawing a completed pair needs the one
    // chosen earlier.
    const int firstBefore = analysis_.first();
    const PickOutcome outcome = analysis_.Pick(k);
    std::int32_t first = firstBefore, second = 0;
    switch (outcome) {
    case PickOutcome::NoPoint:
        return;
    case PickOutcome::NotRightOfFirst:
        ShowMessage(QStringLiteral("Second point should be right of the first selected point."), MsgButtons::OK,
                    MsgIcon::Information, QStringLiteral("Invalid Action"));
        return;
    case PickOutcome::FirstPoint:
        // A first of 0 tells the drawing that k opens a new pair; for a completed pair it is the
        // earlier point instead.
        first = 0;
        SelectRegressionPoints(*PicBhattacLog, lnFrame_, OpenMarkerStyle, analysis_.boundaries(),
                               analysis_.logDifferences(), mappedX_, mappedY_, first, second, k);
        return;
    case PickOutcome::Estimated:
        SelectRegressionPoints(*PicBhattacLog, lnFrame_, OpenMarkerStyle, analysis_.boundaries(),
                               analysis_.logDifferences(), mappedX_, mappedY_, first, second, k);
        ShowGroupEstimate();
        return;
    case PickOutcome::NonNegativeSlope:
        WarnNonNegativeSlope();
        break;
    case PickOutcome::NoSpread:
        // The group being estimated is not yet among the accepted ones, so its number is one more:
        // with two groups kept, the message speaks of group 3.
        ShowMessage(NoSpreadMessage(static_cast<int>(analysis_.groups().size()) + 1, analysis_.lengthDecimals(),
                                    QStringLiteral("Please reselect points.")),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        break;
    case PickOutcome::NoNumber:
        ShowMessage(QStringLiteral("The number of fish of this group cannot be estimated from the selected points. "
                                   "Please reselect points."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        break;
    }
    // Reached only after a refused pair: the points are drawn again so that a new pair can be
    // chosen. Picking stays on.
    DrawLnDnPoints(*PicBhattacLog, lnFrame_, analysis_.boundaries(), analysis_.logDifferences());
}

// Shows the pending estimate without keeping it. It must follow a Pick that returned Estimated,
// since pending() is read without a test. The curve is drawn over the histogram, but the grid gets
// its row only when Continue accepts the group.
void frmBhattacJov::ShowGroupEstimate()
{
    const BhattacharyaEstimate& e = *analysis_.pending();
    if (e.overlaps())
        ShowMessage(QStringLiteral("WARNING! The separation index (SI=") + SeparationIndexText(*e.separation) +
                        QStringLiteral(") is less than 2, indicating substantial overlap between classes."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("WARNING: SI < 2"));
    // As the group is kept and saved: two decimals, or those of classes
    // finer than a quarter.
    txtBhattac[2]->setText(FormatDecimals(e.mean, analysis_.lengthDecimals()));
    txtBhattac[3]->setText(FormatDecimals(e.sd, analysis_.lengthDecimals()));
    txtBhattac[4]->setText(F(e.r2, "0.000"));
    txtBhattac[5]->setText(e.separation ? SeparationIndexText(*e.separation) : QStringLiteral("n.a"));
    DrawNormalCurve(*PicBhattacHist, histFrame_, PenStyle{}, e.mean, e.sd, e.number, 100,
                    analysis_.sample().ClassInterval);
    // Turns the next click on this button into accepting the group instead of saving.
    cmdBhattac[kSaveOrContinue]->setText(kContinueCaption);
}

// Appends below the last row with data. When the grid is full it grows by one row and is formatted
// again, so that the new row gets the same columns and decimals as the others.
void frmBhattacJov::AddGroupRow(const BhattacharyaGroup& g)
{
    SpreadGridModel& grid = *spdBhattac;
    const int row = grid.DataRowCnt() + 1;
    if (row > grid.MaxRows()) {
        grid.SetMaxRows(row);
        FormatResultGrid(*spdBhattac, spec_);
    }
    grid.SetNumber(kMeanCol, row, g.mean);
    grid.SetNumber(kSDCol, row, g.sd);
    grid.SetNumber(kPopulationCol, row, g.number);
    // The first group has no neighbour to be compared with, and kNoEstimate marks an index that
    // could not be computed. Both are stored as text, which the report's number test turns into
    // n.a. as well.
    if (row < 2 || !g.separation || *g.separation == kNoEstimate)
        grid.SetText(kSICol, row, QStringLiteral("n.a"));
    else
        grid.SetNumber(kSICol, row, *g.separation);
}

// Draws in layers: the histogram of the sample as analysis_ now holds it, then the ln differences
// if there are points, then the curves of the grid's groups on top. withSum is passed on to the
// curve plotting.
void frmBhattacJov::ReplotRemainder(bool withSum)
{
    if (!file_ || analysis_.sample().NumClasses == 0)
        return;
    DrawHistogram(*PicBhattacHist, histFrame_, analysis_.sample());
    if (analysis_.HasPoints()) {
        PlotLnDn(*PicBhattacLog, analysis_.boundaries(), analysis_.logDifferences(), lnFrame_, mappedX_, mappedY_);
        picking_ = true;
    }
    if (spdBhattac->DataRowCnt() > 0)
        PlotComponents(*PicBhattacHist, *spdBhattac, histFrame_, kCurveType, withSum, layout());
}

void frmBhattacJov::cmdBhattac_Click(int index)
{
    switch (index) {
    case kOpen: {
        const QString name = AskGroupedFileName();
        if (!name.isEmpty())
            Initialize(name);
        break;
    }
    case kSaveOrContinue:
        if (cmdBhattac[kSaveOrContinue]->text() == kContinueCaption) {
            cmdBhattac[kSaveOrContinue]->setText(kSaveCaption);
            cmdBhattac[kPrint]->setEnabled(true);
            // Accept moves the pending estimate to the end of groups(), where the next line takes
            // it. If it refuses, the grid and plots stay as they were.
            if (!analysis_.Accept())
                break;
            AddGroupRow(analysis_.groups().back());
            // Once nothing is left to separate, the curves are plotted with their sum.
            ReplotRemainder(analysis_.NothingRemains());
        } else {
            SaveSampleToMSD();
        }
        break;
    case kPrint:
        printReport();
        break;
    case kClose:
        close();
        break;
    case kRedo:
        // Only groups read from the file are cleared from the grid here; rows added by Continue
        // stay. The flag is passed to analysis_.Redo before it is reset, since both steps depend
        // on where the groups came from.
        if (fromFile_)
            ResetResultGrid(*spdBhattac, spec_);
        analysis_.Redo(fromFile_);
        fromFile_ = false;
        lblPrevious->hide();
        PicBhattacLog->show();
        cmdBhattac[kSaveOrContinue]->setText(kSaveCaption);
        cmdBhattac[kSaveOrContinue]->setEnabled(true);
        cmdBhattac[kPrint]->setEnabled(true);
        ReplotRemainder(false);
        break;
    default:
        break;
    }
}

void frmBhattacJov::SaveSampleToMSD()
{
    if (!file_) {
        RefuseAction(QStringLiteral("There are no groups to save. Please open a grouped length-frequency file and "
                                    "separate the groups of a sample first."));
        return;
    }
    // Kept in a local because the announcement can move the list to the next sample, which changes
    // selectedSample_ and empties the grid. The groups are therefore read and written first, and
    // the announcement is made only if the save succeeded.
    const int n = selectedSample_;
    if (!SaveGroupsToMSD(*sources_, file_->msdPath(), MakeMSDHeader(file_->header), MSDHeaderRule::Replace, file_->date(n),
                         ReadGroupsFromGrid(*spdBhattac, false)))
        return;
    AnnounceSavedSample(*cmbBhattac, QString::number(n), n >= file_->samples());
}

void frmBhattacJov::printReport()
{
    // Before a file is read there is neither a sample nor a group to print.
    if (!file_) {
        RefuseNothingToPrint();
        return;
    }
    // The last argument limits the group lines to means above 0. No start means are given, so the
    // s.d. prints with as many decimals as the mean.
    auto report = MakeSeparationReport(QStringLiteral("frmOutBhattac"),
                                       QStringLiteral("Separation of Normal Distributions Using Bhattacharya's Method"),
                                       file_, selectedSample_, *spdBhattac, true);
    // The sources must be set before the report is moved into OutputPlot; afterwards this pointer
    // is empty.
    report->setSources(*sources_);
    OutputPlot(*PicBhattacHist, std::move(report));
}
