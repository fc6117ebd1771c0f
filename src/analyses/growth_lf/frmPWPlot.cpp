/*
 * Plots the points of a Powell-Wetherall analysis and fits a line from the point the user clicks.
 * PWMethod computes points_ and the scales and draws two pictures, one here and one in the pseudo_
 * window. Moving the pointer over either picture records the nearest point, and a click on either
 * marks it in both and fits from there to the last point. hasPlot_ guards the whole chain: a
 * change of input clears it through invalidate, and pointer, click and resize then do nothing
 * until the next plot. noEstimateReason_ carries a refused selection into the printed report.
 */
#include "analyses/growth_lf/frmPWPlot.h"

#include "analyses/growth_lf/PowellWetherallPlot.h"
#include "analyses/growth_lf/frmPseudoCatch.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/SignificantDigits.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/frmOutPWPlot.h"
#include "numerics/DataUnit.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmPWPlot", frmPWPlot)

namespace {
const QString kTitle = QStringLiteral("Powell - Wetherall Plot");
}

frmPWPlot::frmPWPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPWPlot"));
    setWindowTitle(kTitle);
    // Created before buildControls and invalidate because ClearGraphs, which invalidate calls,
    // draws on its picture as well.
    pseudo_ = new frmPseudoCatch(this);
    // Pointing at the pseudo-catch curve shows the point's values here, and
    // a click there selects the regression points.
    connect(pseudo_->picPCatch, &PictureArea::mouseMove, this,
            [this](int, int, float x, float y) { PointerMoved(x, y, true); });
    connect(pseudo_->picPCatch, &PictureArea::mouseDown, this, [this](int button, int, float, float) {
        if (button == 1)
            PlotClicked();
    });
    buildControls();
    // Installed after buildControls, which creates picPWPlot. The filter is how this class learns
    // that a picture, even the one in the other window, has been resized.
    for (PictureArea* picture : {picPWPlot, pseudo_->picPCatch})
        picture->installEventFilter(this);
    // Puts the buttons and both pictures in their empty state, which is what remains when there is
    // no active file to load.
    invalidate();
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
}

void frmPWPlot::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, QStringLiteral("Powell - Wetherall Plot for the Estimation of Loo and Z/K"), this);
    vaTabPro1 = new QTabWidget(this);
    layout->addWidget(vaTabPro1);
    // The header shows the loaded file ("..." chooses another); results are read-only.
    MakeTextBoxes(txtPWPlot, QStringLiteral("txtPWPlot"), this, [](std::size_t i) { return i >= 3; });
    // A label's position is the index its button passes to cmdPWPlot_Click and also its place in
    // cmdPWPlot, so the order must match the k constants.
    MakeCommandButtons(cmdPWPlot, {"&Print...", "&Close", "...", "?", "P&lot Graph", "&Open Pseudo-catch curve"},
                       QStringLiteral("cmdPWPlot"), this, [this](int i) { cmdPWPlot_Click(i); });

    // Data tab.
    auto* data = new QWidget;
    auto* dataLayout = new QGridLayout(data);
    dataLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Header"),
                                            FileHeaderRows(txtPWPlot[0], txtPWPlot[1], txtPWPlot[2]),
                                            cmdPWPlot[kOpen], data),
                          0, 0, 1, 2);
    // Setting these boxes from code emits textChanged too, so loading a file also passes through
    // invalidate. For that reason Initialize fills data_ before it writes the boxes.
    for (int i = 0; i < 3; ++i)
        connect(txtPWPlot[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this] { invalidate(); });
    dataLayout->addWidget(MakeSampleListBox(QStringLiteral("Data Selection"),
                                            QStringLiteral("Select/deselect data to include in the analysis."),
                                            lstPWPlot, data),
                          1, 0);
    lstPWPlot->setObjectName(QStringLiteral("lstPWPlot"));
    // Connected only now because lstPWPlot is passed to MakeSampleListBox above and is used as a
    // made list from here on.
    connect(lstPWPlot, &QListWidget::itemSelectionChanged, this, [this] { invalidate(); });
    auto* transform = MakeTransformationBox(optPWPlot, chkPWPlot, cmdPWPlot[kHelp], data);
    // clicked comes only from the user, not from setChecked in code. Clicking the option already
    // chosen also discards the plot.
    for (QRadioButton* option : optPWPlot)
        connect(option, &QRadioButton::clicked, this, [this] { invalidate(); });
    connect(chkPWPlot, &QCheckBox::clicked, this, [this] { invalidate(); });
    static_cast<QVBoxLayout*>(transform->layout())->addStretch();
    dataLayout->addWidget(transform, 1, 1);
    vaTabPro1->addTab(data, QStringLiteral("&Data"));

    // Graph tab.
    auto* graph = new QWidget;
    auto* graphLayout = new QHBoxLayout(graph);
    picPWPlot = new PictureArea(graph);
    picPWPlot->setObjectName(QStringLiteral("picPWPlot"));
    picPWPlot->setMinimumSize(480, 400);
    graphLayout->addWidget(picPWPlot, 1);
    connect(picPWPlot, &PictureArea::mouseMove, this,
            [this](int, int, float x, float y) { PointerMoved(x, y, false); });
    connect(picPWPlot, &PictureArea::mouseDown, this, [this](int button, int, float, float) {
        if (button == 1)
            PlotClicked();
    });
    auto* side = new QVBoxLayout;
    auto* function = new QGroupBox(QStringLiteral("Function"), graph);
    auto* functionLayout = new QGridLayout(function);
    functionLayout->addWidget(txtPWPlot[5], 0, 0, 1, 2);
    functionLayout->addWidget(new QLabel(QStringLiteral("r:")), 1, 0);
    functionLayout->addWidget(txtPWPlot[6], 1, 1);
    side->addWidget(function);
    auto* estimates = new QGroupBox(QStringLiteral("Estimates"), graph);
    auto* estimatesLayout = new QGridLayout(estimates);
    estimatesLayout->addWidget(new QLabel(QStringLiteral("Loo :")), 0, 0);
    estimatesLayout->addWidget(txtPWPlot[3], 0, 1);
    estimatesLayout->addWidget(new QLabel(QStringLiteral("Z/K:")), 1, 0);
    estimatesLayout->addWidget(txtPWPlot[4], 1, 1);
    side->addWidget(estimates);
    auto* pointer = new QGroupBox(QStringLiteral("Pointer Parameters"), graph);
    auto* pointerLayout = new QGridLayout(pointer);
    pointerLayout->addWidget(new QLabel(QStringLiteral("Cutoff length (L'):")), 0, 0);
    pointerLayout->addWidget(txtPWPlot[7], 0, 1);
    pointerLayout->addWidget(new QLabel(QStringLiteral("Mean L-L':")), 1, 0);
    pointerLayout->addWidget(txtPWPlot[8], 1, 1);
    side->addWidget(pointer);
    side->addWidget(cmdPWPlot[kOpenPseudo]);
    auto* note = new QLabel(QStringLiteral("NOTE: Click the data point to select. Open the pseudo catch curve if help "
                                           "is required to select the first point."),
                            graph);
    note->setWordWrap(true);
    side->addWidget(note);
    side->addStretch();
    graphLayout->addLayout(side);
    vaTabPro1->addTab(graph, QStringLiteral("&Graph"));

    AddButtonRow(*layout, {cmdPWPlot[kPlot], cmdPWPlot[kPrint], cmdPWPlot[kClose]});
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
}

void frmPWPlot::Initialize(const QString& path)
{
    // Taken before the read, so that a change to the file during the read still differs from the
    // recorded stamp.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had, results included
    data_ = CopyActiveLFFile();
    sources_->record(stamp);
    txtPWPlot[0]->setText(path);
    txtPWPlot[1]->setText(data_->header.SpeciesName);
    txtPWPlot[2]->setText(data_->header.OtherID);
    FillSampleList(*lstPWPlot, SampleDateTexts(*data_));
    picPWPlot->setScale(0, 0, 100, 100);
    pseudo_->picPCatch->setScale(0, 0, 100, 100);
    // The curve at the left, this window beside it.
    pseudo_->adjustSize();
    pseudo_->move(10, 10);
    // Only a top-level window is moved; inside another widget the position would be relative to
    // that parent.
    if (isWindow())
        move(pseudo_->frameGeometry().width() + 20, 10);
    // Both calls are needed. invalidate leaves the fit and its boxes alone, and textChanged stays
    // silent when the same file is loaded again with the same header texts.
    clearResults();
    invalidate();
}

// Called whenever an input changes: the pictures no longer match the choices, so they are emptied
// and Plot is offered again if a file is loaded.
void frmPWPlot::invalidate()
{
    cmdPWPlot[kPlot]->setEnabled(data_.has_value());
    cmdPWPlot[kPrint]->setEnabled(data_.has_value());
    cmdPWPlot[kOpenPseudo]->setEnabled(false);
    ClearGraphs();
}

// Resetting hasPlot_ together with both point indexes keeps a click from selecting a point of a
// plot that is gone. points_ and the scales keep their old contents, so code that uses them for
// drawing must test hasPlot_ first.
void frmPWPlot::ClearGraphs()
{
    hasPlot_ = false;
    pointUnderCursor_ = 0;
    marked_ = 0;
    for (PictureArea* p : {picPWPlot, pseudo_->picPCatch}) {
        p->setScale(0, 0, 100, 100);
        p->setBackColor(kColorWhite);
        p->clear();
        // fillStyle is 0 just for the white box and goes back to 1 for whatever is drawn next.
        p->fillStyle = 0;
        p->drawBox(0, 0, 100, 100, kColorWhite, true);
        p->fillStyle = 1;
    }
}

void frmPWPlot::clearResults()
{
    fit_ = PWFit();
    noEstimateReason_.clear();
    // These are Loo, Z/K, the function and r. The pointer boxes 7 and 8 are left to PointerMoved.
    for (const int i : {3, 4, 5, 6})
        txtPWPlot[static_cast<std::size_t>(i)]->clear();
}

void frmPWPlot::closeEvent(QCloseEvent* event)
{
    // The curve is hidden, not deleted: ClearGraphs and redrawPlot go on using its picture.
    pseudo_->hide();
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}

void frmPWPlot::cmdPWPlot_Click(int index)
{
    if (RunFrameCommand(index, {kPrint, kClose, kOpen, kHelp}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kPlot:
        if (data_) {
            PWMethod();
            cmdPWPlot[kPlot]->setEnabled(false);
            cmdPWPlot[kOpenPseudo]->setEnabled(true);
        }
        break;
    case kOpenPseudo:
        pseudo_->show();
        pseudo_->raise();
        break;
    default:
        break;
    }
}

// Needs data_ to be set, which the click handler checks. If the points cannot be computed it stops
// with the plot and the results already cleared and hasPlot_ false.
void frmPWPlot::PWMethod()
{
    cmdPWPlot[kPlot]->setEnabled(false);
    PWInput in;
    in.chosen = ChosenSamples(*lstPWPlot);
    in.rule = ChosenTransform(optPWPlot);
    in.temporalWeighting = chkPWPlot->isChecked();
    // A new plot forgets the fit and the pointed point of the last one.
    ClearGraphs();
    clearResults();
    const PWOutcome out = ComputePWPoints(*data_, in);
    if (out.status != PWOutcome::Status::Ok) {
        ShowMessage(out.stop.text, out.stop.buttons, out.stop.icon, out.stop.title);
        if (out.status == PWOutcome::Status::NothingChosen)
            lstPWPlot->setFocus();
        return;
    }
    points_ = out.points;
    // The choices are recorded now, while they match the points, so that the report describes the
    // plot as it was drawn.
    plotBasis_ = SampleChoiceBasis(*lstPWPlot, in.chosen, optPWPlot, in.rule, in.temporalWeighting);
    vaTabPro1->setCurrentIndex(1); // drawn at the size the plot is seen at
    scales_ = ComputePWScales(points_);
    // Takes scales_ as input, so it must follow the line above.
    pseudoScales_ = ComputePseudoCatchScales(points_, scales_);
    // Set only once points and scales are ready: switching the tab may resize the picture, and
    // eventFilter would then draw with the scales of the last plot. It must also come before
    // redrawPlot, which returns while it is false.
    hasPlot_ = true;
    redrawPlot(picPWPlot);
    redrawPlot(pseudo_->picPCatch);
}

void frmPWPlot::redrawPlot(PictureArea* picture)
{
    if (!hasPlot_)
        return;
    const bool pseudoCatch = picture != picPWPlot;
    if (pseudoCatch)
        DrawPseudoCatchCurve(*picture, points_, pseudoScales_, data_->header.Unit);
    else
        DrawPWPlot(*picture, points_, scales_, data_->header.Unit);
    // Saves the picture without marks, so that PlotClicked can go back to it and draw a new
    // selection without the old one showing through.
    picture->markBase();
    // marked_ is 0 until a point has been clicked. On a resize the marks are rebuilt from it, not
    // from the pointer, which may have moved on since.
    if (marked_ < 1)
        return;
    if (pseudoCatch) {
        DrawPseudoCatchMarks(*picture, points_, pseudoScales_, marked_);
    } else {
        DrawPWMarks(*picture, points_, scales_, marked_);
        DrawPWLine(*picture, points_, scales_, fit_);
    }
}

bool frmPWPlot::eventFilter(QObject* watched, QEvent* event)
{
    // A resized picture has to be drawn anew at its new size. The event then goes on to the base
    // class, so the picture still handles it itself.
    if (event->type() == QEvent::Resize && hasPlot_)
        for (PictureArea* picture : {picPWPlot, pseudo_->picPCatch})
            if (watched == picture)
                redrawPlot(picture);
    return QWidget::eventFilter(watched, event);
}

QString frmPWPlot::cutOffPattern() const
{
    // Lcut counts from 1, so it may be asked only when there is at least one point.
    return points_.P >= 1 ? ClassLabelPattern(points_.Lcut(1), points_.classInterval, points_.unit, 2)
                          : QStringLiteral("0.00");
}

void frmPWPlot::PointerMoved(float x, float y, bool pseudoCatch)
{
    if (!hasPlot_)
        return;
    // Each picture has its own scales, so the flag has to choose the scales and the picture
    // together. Points count from 1, and a result of 0 or less means none is near.
    const int i = FindPWPointNear(points_, pseudoCatch ? pseudoScales_ : scales_, x, y, pseudoCatch);
    PictureArea* picture = pseudoCatch ? pseudo_->picPCatch : picPWPlot;
    if (i > 0) {
        picture->setCursor(Qt::CrossCursor);
        txtPWPlot[7]->setText(FormatNumber(points_.Lcut(i), cutOffPattern()));
        // Mean L - L' is a length computed from the classes.
        txtPWPlot[8]->setText(FormatDecimals(
            points_.Y(i), LengthScaleOf(points_.classInterval, points_.Lcut(points_.P), points_.unit).decimals(2)));
        pointUnderCursor_ = i;
    } else {
        // pointUnderCursor_ is not reset here: a click beside the points selects the one pointed
        // at last.
        picture->setCursor(Qt::ArrowCursor);
        txtPWPlot[7]->setText(QStringLiteral("?"));
        txtPWPlot[8]->setText(QStringLiteral("?"));
    }
}

namespace {
const char* const kTooFewText = "ERROR! Please select 3 or more points.";
const char* const kPositiveSlopeText = "ERROR! The regression slope is positive, please reselect points.";
} // namespace

void frmPWPlot::PlotClicked()
{
    // Nothing to select before the pointer has rested on a point of this plot.
    if (!hasPlot_ || pointUnderCursor_ < 1 || pointUnderCursor_ > points_.P)
        return;
    // Both pictures are restored and marked, whichever was clicked, so the two windows show the
    // same selection.
    picPWPlot->restoreBase();
    pseudo_->picPCatch->restoreBase();
    marked_ = pointUnderCursor_;
    DrawPWMarks(*picPWPlot, points_, scales_, pointUnderCursor_);
    DrawPseudoCatchMarks(*pseudo_->picPCatch, points_, pseudoScales_, pointUnderCursor_);
    // The fit runs from the chosen point to the last. With 10 points, choosing point 8 leaves 10 -
    // 8 + 1 = 3 and is accepted; choosing point 9 leaves 2 and is refused.
    if (points_.P - pointUnderCursor_ + 1 >= 3) {
        ComputeParameters();
        return;
    }
    // The marks now shown have no line: the fit of the earlier selection goes
    // with its line, so that nothing shown or printed pairs it with these marks.
    clearResults();
    noEstimateReason_ = QString::fromLatin1(kTooFewText);
    ShowMessage(noEstimateReason_, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Selection"));
}

void frmPWPlot::ComputeParameters()
{
    fit_ = FitPowellWetherall(points_, pointUnderCursor_);
    // Drops the reason of an earlier refusal, which the report would otherwise print beside the
    // new estimates.
    noEstimateReason_.clear();
    txtPWPlot[5]->setText(fit_.functionText);
    txtPWPlot[6]->setText(fit_.rText);
    txtPWPlot[3]->setText(fit_.looText);
    txtPWPlot[4]->setText(fit_.zkText);
    // Mean L - L' should fall as L' nears Loo, so a rising line gives no estimate. The boxes keep
    // the fit's texts, but the line is not drawn here and the report prints "no estimate".
    if (fit_.status == PWFit::Status::PositiveSlope) {
        noEstimateReason_ = QString::fromLatin1(kPositiveSlopeText);
        ShowMessage(noEstimateReason_, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Selection"));
        return;
    }
    DrawPWLine(*picPWPlot, points_, scales_, fit_);
}

void frmPWPlot::printReport()
{
    if (!data_)
        return;
    PWReportValues v;
    v.heading = QStringLiteral("Powell - Wetherall's Plot");
    // The file's own name and identifiers, as read.
    v.fileName = txtPWPlot[0]->text();
    v.species = data_->header.SpeciesName;
    v.otherId = data_->header.OtherID;
    v.numSamples = QString::number(data_->header.NumSamples);
    v.unit = data_->header.Unit;
    v.loo = txtPWPlot[3]->text();
    v.zk = txtPWPlot[4]->text();
    v.function = txtPWPlot[5]->text();
    // The points the line was fitted to, as the lower limits L' of their classes.
    if (fit_.first >= 1 && fit_.last >= fit_.first && fit_.last <= points_.P)
        v.range = FormatNumber(points_.Lcut(fit_.first), cutOffPattern()) + QStringLiteral(" to ") +
                  FormatNumber(points_.Lcut(fit_.last), cutOffPattern());
    // Replaces whatever the Loo and Z/K boxes hold, since after a positive slope they were filled
    // from the rejected fit.
    if (!noEstimateReason_.isEmpty()) {
        // The points chosen are marked, but they give no Loo or Z/K.
        v.loo = v.zk = QStringLiteral("no estimate");
        v.note = noEstimateReason_;
    }
    // A cleared fit has no line to describe, so the regression lines are added only with a first
    // point and a text for r.
    if (fit_.first >= 1 && !fit_.rText.isEmpty()) {
        // The line is the regression weighted by the number of fish at or
        // above each L' (unweighted it gives another Loo and Z/K).
        v.basis.push_back({QStringLiteral("Regression:"),
                           QStringLiteral("weighted by the number of fish at or above L' (C(L'))"), true});
        v.basis.push_back({QStringLiteral("Correlation coefficient r:"), fit_.rText});
    }
    // Once the inputs have changed there is no plot, and the choices recorded for the old one are
    // left out.
    if (hasPlot_)
        v.basis.insert(v.basis.end(), plotBasis_.begin(), plotBasis_.end());
    auto report = MakeOutPWPlot(v);
    // Must come before the move below, after which report is empty.
    report->setSources(*sources_);
    OutputPlot(*picPWPlot, std::move(report));
}
