/*
 * Plots log cumulative catch against log(Loo - L) for chosen samples of a length-frequency file
 * and turns the range of points the user clicks into Z with its confidence interval. Initialize
 * loads the file into data_; the Plot button checks Loo and K and settles the values for this run;
 * JonZalMethod computes points_ and draws them; two accepted clicks set first_ and last_, and
 * regress fits the line and fills the result boxes. A change to an input goes through
 * inputsChanged, which wipes plot, picks and results, so those on show belong to the inputs beside
 * them. printReport builds its page from the same boxes and members.
 */
#include "analyses/mortality/frmJonesZalinge.h"

#include "common/ActionRefusal.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/BoxOnShow.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/RegressionPage.h"
#include "common/ResultSources.h"
#include "common/SignificantDigits.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/frmOutPWPlot.h"
#include "numerics/DataUnit.h"
#include "storage/ReadStamp.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

TANVO_REGISTER_ANALYSIS_WINDOW("frmJonesZalinge", frmJonesZalinge)

namespace {
const GraphColor kDarkRed = 64;
const GraphColor kRed = 255;
} // namespace

// The controls come first because Initialize writes into the boxes, the sample list and sources_,
// which buildControls creates.
frmJonesZalinge::frmJonesZalinge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmJonesZalinge"));
    setWindowTitle(QStringLiteral("Jones & van Zalinge Plot..."));
    buildControls();
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
}

// Creates the controls, places them on three tabs and connects them. Other methods address
// txtJonZal by index: 0 to 2 are the file's path, species and other identifier, 3 and 4 Loo and K,
// 5 to 10 the read-outs of the two picked points, 11 to 13 Z and the limits of its interval.
// Changing this order means changing each of those methods.
void frmJonesZalinge::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, QStringLiteral("Jones & van Zalinge Plot for the Estimation of Z"), this);
    // The test is true from box 5 on, the boxes that the code fills and the user does not type in.
    MakeTextBoxes(txtJonZal, QStringLiteral("txtJonZal"), this, [](std::size_t i) { return i > 4; });
    MakeTextBoxes(txtRegression, QStringLiteral("txtRegression"), this, [](std::size_t) { return true; });
    tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    // A button's position in this list is the number handed to cmdJonZal_Click, so the captions
    // must stay in the order of the command constants.
    MakeCommandButtons(cmdJonZal, {"&Print...", "&Close", "...", "?", "P&lot Data"}, QStringLiteral("cmdJonZal"),
                       this, [this](int i) { cmdJonZal_Click(i); });

    // Data tab.
    auto* data = new QWidget(tabs);
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Header"),
                                            FileHeaderRows(txtJonZal[0], txtJonZal[1], txtJonZal[2]),
                                            cmdJonZal[kOpen], data));
    dataLayout->addWidget(MakeSampleListBox(QStringLiteral("Data Selection"),
                                            QStringLiteral("Select/deselect data to include in the analysis."),
                                            lstJonZal, data, PromptPlace::Below));
    dataLayout->addWidget(
        MakeTransformationBox(optJonZal, chkJonZal, cmdJonZal[kHelp], data, WeightingPlace::AboveRules));
    // Choosing another rule toggles two buttons, the one going off and the one coming on, so
    // inputsChanged can run twice; the second run finds everything already cleared.
    for (QRadioButton* option : optJonZal)
        connect(option, &QRadioButton::toggled, this, [this] { inputsChanged(); });
    tabs->addTab(data, QStringLiteral("&Data"));

    // Plot tab.
    auto* plot = new QWidget(tabs);
    auto* pLayout = new QGridLayout(plot);
    auto* growth = new QGroupBox(QStringLiteral("Growth Parameters"), plot);
    auto* gGrid = new QGridLayout(growth);
    gGrid->addWidget(new QLabel(QStringLiteral("Loo :"), growth), 0, 0);
    gGrid->addWidget(txtJonZal[3], 0, 1);
    gGrid->addWidget(new QLabel(QStringLiteral("K:"), growth), 1, 0);
    gGrid->addWidget(txtJonZal[4], 1, 1);
    for (int i : {3, 4})
        txtJonZal[static_cast<std::size_t>(i)]->setStyleSheet(QStringLiteral("background-color: #FFFFC0"));
    auto* note = new QLabel(QStringLiteral("Note: Use the length- converted catch curve if growth oscillates."), growth);
    note->setWordWrap(true);
    gGrid->addWidget(note, 2, 0, 1, 2);
    // How the last run departed from the Loo and K above, when it had to.
    lblRunNote = new QLabel(growth);
    lblRunNote->setObjectName(QStringLiteral("lblRunNote"));
    lblRunNote->setWordWrap(true);
    lblRunNote->setStyleSheet(QStringLiteral("color: red"));
    lblRunNote->setVisible(false);
    gGrid->addWidget(lblRunNote, 3, 0, 1, 2);
    pLayout->addWidget(growth, 0, 0);
    picJonZal = new PictureArea(plot);
    picJonZal->setObjectName(QStringLiteral("picJonZal"));
    picJonZal->setMinimumSize(440, 360);
    // Without tracking, Qt reports mouse moves only while a button is held, and the read-out of
    // the point under the cursor would not follow the pointer.
    picJonZal->setMouseTracking(true);
    // Drawing and mouse handling both work in this 100 by 100 space, whatever size the widget has.
    // The vertical coordinate grows downwards: the x axis lies at 85 and the y axis rises from
    // there to 15.
    picJonZal->setScale(0, 0, 100, 100);
    pLayout->addWidget(picJonZal, 0, 1, 3, 1);
    pLayout->setColumnStretch(1, 1); // the plot takes the room of a larger window
    auto* pointBox = new QGroupBox(QStringLiteral("Point Parameters"), plot);
    auto* ptGrid = new QGridLayout(pointBox);
    ptGrid->addWidget(new QLabel(QStringLiteral("1st"), pointBox), 0, 1);
    ptGrid->addWidget(new QLabel(QStringLiteral("Last"), pointBox), 0, 2);
    const char* rows[3] = {"Class no.", "Y value:", "X value:"};
    for (int r = 0; r < 3; ++r) {
        ptGrid->addWidget(new QLabel(QString::fromLatin1(rows[r]), pointBox), r + 1, 0);
        // Each row takes a pair of boxes, the odd index for the first point and the next one for
        // the last: 5 and 6 hold the class, 7 and 8 the Y value, 9 and 10 the X value. mouseMoved
        // counts on this layout.
        ptGrid->addWidget(txtJonZal[static_cast<std::size_t>(5 + 2 * r)], r + 1, 1);
        ptGrid->addWidget(txtJonZal[static_cast<std::size_t>(6 + 2 * r)], r + 1, 2);
    }
    pLayout->addWidget(pointBox, 1, 0);
    auto* zBox = new QGroupBox(QStringLiteral("Z Estimate"), plot);
    auto* zGrid = new QGridLayout(zBox);
    zGrid->addWidget(new QLabel(QStringLiteral("Z:"), zBox), 0, 0);
    zGrid->addWidget(txtJonZal[11], 0, 1);
    zGrid->addWidget(new QLabel(QStringLiteral("CI of Z:"), zBox), 1, 0);
    zGrid->addWidget(txtJonZal[12], 1, 1);
    zGrid->addWidget(txtJonZal[13], 1, 2);
    for (int i = 11; i <= 13; ++i)
        MakeReadOut(txtJonZal[static_cast<std::size_t>(i)], Qt::red);
    pLayout->addWidget(zBox, 2, 0);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter.
    tabs->addTab(plot, QStringLiteral("&Jones && van Zalinge Plot"));

    // Regression tab.
    auto* stats = new QWidget(tabs);
    auto* stLayout = new QVBoxLayout(stats);
    auto* results = new QGroupBox(QStringLiteral("Results"), stats);
    auto* rGrid = new QGridLayout(results);
    // The numbers are indices into txtRegression, and the same indices select the strings of the
    // regression page in regress, so a caption and its number must move together. A line with two
    // numbers gets two boxes side by side.
    const std::pair<const char*, std::vector<int>> lines[] = {
        {"Number of observations:", {0}},
        {"Intercept (a):", {1}},
        {"Standard deviation of the intercept:", {2}},
        {"95% confidence interval of intercept:", {3, 4}},
        {"Slope (b):", {5}},
        {"Standard deviation of slope:", {6}},
        {"95% confidence interval of slope:", {7, 8}},
        {"Mean value of x's:", {9}},
        {"Standard deviation of x's:", {10}},
        {"Mean value of y's:", {11}},
        {"Standard deviation of y's:", {12}},
        {"Correlation coefficient; r:", {13, 14}},
    };
    int row = 0;
    for (const auto& [label, boxes] : lines) {
        rGrid->addWidget(new QLabel(QString::fromLatin1(label), results), row, 0);
        int col = 1;
        for (int b : boxes)
            rGrid->addWidget(txtRegression[static_cast<std::size_t>(b)], row, col++);
        ++row;
    }
    stLayout->addWidget(results);
    auto* statsNote = new QLabel(QStringLiteral("This is the results of the regression analysis performed on the "
                                                "selected data points in the Jones and van Zalinge plot."),
                                 stats);
    statsNote->setWordWrap(true);
    stLayout->addWidget(statsNote);
    tabs->addTab(stats, QStringLiteral("&Regression Statistics"));

    AddButtonRow(*layout, {cmdJonZal[kPlot], cmdJonZal[kPrint], cmdJonZal[kClose]}, true);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    // This covers the file's header boxes as well as Loo and K, so text set by Initialize also
    // clears the old plot. The connections are made last, when the controls that inputsChanged
    // touches exist.
    for (int i = 0; i <= 4; ++i)
        connect(txtJonZal[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this] { inputsChanged(); });
    connect(txtJonZal[3], &QLineEdit::returnPressed, this, [this] { txtJonZal[4]->setFocus(); });
    connect(txtJonZal[4], &QLineEdit::returnPressed, this, [this] { cmdJonZal[kPlot]->setFocus(); });
    // By mouse or keyboard alike.
    connect(lstJonZal, &QListWidget::itemSelectionChanged, this, [this] { inputsChanged(); });
    connect(chkJonZal, &QCheckBox::toggled, this, [this] { inputsChanged(); });
    connect(picJonZal, &PictureArea::mouseMove, this, [this](int, int, float x, float y) { mouseMoved(x, y); });
    connect(picJonZal, &PictureArea::mouseDown, this, [this](int button, int, float x, float y) {
        if (button == 1)
            clicked(x, y);
    });
    // Gives the plot its scale and white ground before the first run.
    whiten();
}

// Loads a file and makes it the basis of later runs. Nothing of the window is changed until the
// read has succeeded.
void frmJonesZalinge::Initialize(const QString& path)
{
    // Taken before the read: if the file changes while it is being read, the recorded stamp
    // belongs to the earlier state and the difference can still be noticed. A stamp taken
    // afterwards could hide the change.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps its file
    // The window holds its own constant data object, so a later read of another file elsewhere
    // does not alter the data behind this plot.
    data_ = std::make_shared<const CatchCurveData>(CopyActiveLFFile());
    sources_->record(stamp);
    path_ = path;
    txtJonZal[0]->setText(path);
    txtJonZal[1]->setText(data_->header.SpeciesName);
    txtJonZal[2]->setText(data_->header.OtherID);
    FillSampleList(*lstJonZal, SampleDateTexts(data_->day, data_->month, data_->year, data_->frequencies.rows()));
    inputsChanged(); // also when the same file is read again and no box changed
}

// Erases the picture and nothing else; the points and picks stay in memory until forgetPoints
// drops them.
void frmJonesZalinge::whiten()
{
    picJonZal->setScale(0, 0, 100, 100);
    picJonZal->drawBox(0, 0, 100, 100, kColorWhite, true);
}

// Returns the window to its state before a run while keeping the inputs. It clears text boxes from
// 5 up, none of which is connected back to it, so it does not trigger itself.
void frmJonesZalinge::inputsChanged()
{
    whiten();
    lblRunNote->clear();
    lblRunNote->setVisible(false);
    cmdJonZal[kPlot]->setText(QStringLiteral("P&lot Data"));
    forgetPoints();
}

// Resets the picking as well as the results. Class numbers start at 1, so 0 can mean none: with
// both first_ and last_ at 0 the next click picks the first point, with first_ set it picks the
// last, and with both set the choice is complete.
void frmJonesZalinge::forgetPoints()
{
    plotted_ = false;
    points_ = JonZalPoints();
    first_ = last_ = underCursor_ = 0;
    picJonZal->setCursor(Qt::ArrowCursor);
    for (int i = 5; i <= 13; ++i)
        txtJonZal[static_cast<std::size_t>(i)]->clear();
    for (QLineEdit* box : txtRegression)
        box->clear();
}

// The commands common to such windows are tried first, and a true answer means the click has been
// dealt with. What remains here is Plot, which goes from the plainest checks to the question about
// Loo and starts the run when all are passed.
void frmJonesZalinge::cmdJonZal_Click(int index)
{
    if (RunFrameCommand(index, {kPrint, kClose, kOpen, kHelp}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kPlot: {
        if (!data_) {
            ShowMessage(QStringLiteral("Please load a length-frequency file (*.lfq) first."), MsgButtons::OK,
                        MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
            return;
        }
        // A refused box is shown with its message, on the tab that holds it.
        const ScopedRefusalTitle named(WindowNameOf(this));
        // Each pass has its own guard object, so a refusal of Loo shows the Loo box and one of K
        // the K box. The first refusal ends the command, with an earlier plot left as it is.
        for (QLineEdit* box : {txtJonZal[3], txtJonZal[4]}) {
            const BoxShownOnMessage shown(*box);
            if (!(box == txtJonZal[3] ? ValidateLoo(box->text()) : ValidateK(box->text())))
                return;
        }
        const float Loo = ConvertTextToSingle(txtJonZal[3]->text());
        const float K = ConvertTextToSingle(txtJonZal[4]->text());
        CurrentLoo = Loo;
        CurrentK = K;
        const LFQHeader& h = data_->header;
        const float sml = static_cast<float>(h.SmallestML), ci = static_cast<float>(h.ClassInterval);
        // The midlength of class c is the smallest one plus (c - 1) intervals, so this compares
        // the fourth class with Loo; log(Loo - L) exists only for lengths below Loo. With a
        // smallest midlength of 5 and an interval of 2 the fourth is 11, so a Loo of 10.5 is
        // refused and one of 11 passes.
        if (sml + 3 * ci > Loo) {
            const BoxShownOnMessage shown(*txtJonZal[3]);
            ShowMessage(QStringLiteral("The Loo input is too small to generate data points of the plot. Please adjust "
                                       "input."),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input..."));
            return;
        }
        JonZalInput run;
        run.Loo = Loo;
        K_ = K;
        runNote_.clear();
        // Half an interval above the largest midlength is the upper edge of the last class. With a
        // largest midlength of 49 and an interval of 2 it is 50: a Loo of 48 brings up the
        // question, one of 50 does not.
        const float upperLimit = static_cast<float>(h.LargestML) + ci / 2;
        if (upperLimit > Loo) {
            const MsgResult answer = ShowMessage(
                QStringLiteral("The input for Loo is not large enough. Do you want to adjust the input using the phi "
                               "prime relation (ø'=log K + 2 log Loo) to adjust growth parameters for this run (but "
                               "not necessarily for description of growth)? Click 'No' to simply ignore classes "
                               "bigger than Loo (i.e. if consistency of growth parameters are required), or 'Cancel' "
                               "to quit the routine and adjust data manually before proceeding."),
                MsgButtons::YesNoCancel, MsgIcon::Question, QStringLiteral("WARNING!"));
            // Keeping ø' fixed keeps K x Loo² fixed, so K falls as Loo rises: going from 48 to 50
            // would take a K of 0.5 to 0.5 x (48/50)² = 0.461.
            if (answer == MsgResult::Yes) {
                // This run only: the boxes, and the growth parameters handed
                // to later windows, keep what the user typed.
                const JonZalGrowth raised = RaiseLooKeepingPhiPrime(Loo, K, upperLimit);
                // Both values must be taken together, since the points are computed with this Loo
                // and Z is later the slope times this K.
                run.Loo = raised.Loo;
                K_ = raised.K;
                runNote_ =
                    QStringLiteral("This run: Loo raised to %1 and K lowered to %2 (same ø').")
                        .arg(FormatDecimals(raised.Loo,
                                            LengthScaleOf(h.ClassInterval, h.LargestML, UnitNamed(h.Unit)).decimals(2)),
                             FormatNumber(raised.K, QStringLiteral("0.000")));
            } else if (answer == MsgResult::No) {
                // Loo and K stay as typed here, and the classes beyond Loo are left out through
                // the last class number.
                run.lastClass = ClassesWithinLoo(h.SmallestML, h.ClassInterval, h.NumClasses, Loo);
                runNote_ = ClassesWithinLooNote(run.lastClass, h.NumClasses);
            } else {
                // Back to the inputs, as they were, to adjust them.
                ShowBoxOnItsTab(*txtJonZal[3]);
                return;
            }
        }
        // JonZalMethod builds its own input and takes these two from the members, so they must be
        // set before the call.
        runLoo_ = run.Loo;
        lastClass_ = run.lastClass;
        JonZalMethod();
        break;
    }
    default:
        break;
    }
}

// Computes and draws the points for the samples, rule and weighting now chosen. It expects data_
// to be loaded and the values of the run to be set, which the Plot command sees to.
void frmJonesZalinge::JonZalMethod()
{
    cmdJonZal[kPlot]->setText(QStringLiteral("R&edo"));
    // The points of an earlier run are no longer pickable, whatever happens
    // next, and its Z and statistics are no longer on show (nor printed):
    // they return with a regression on this run's points.
    forgetPoints();
    // The note is set after the checks and the question about Loo, so it speaks of the run being
    // started; an empty one hides the label and leaves no gap.
    lblRunNote->setText(runNote_);
    lblRunNote->setVisible(!runNote_.isEmpty());
    JonZalInput in;
    in.chosen = ChosenSamples(*lstJonZal);
    in.rule = ChosenTransform(optJonZal);
    in.temporalWeighting = chkJonZal->isChecked();
    // A Loo of 0 or less stands for no value settled by a run, and the shared growth parameter is
    // used instead.
    in.Loo = runLoo_ > 0 ? runLoo_ : CurrentLoo;
    in.lastClass = lastClass_;
    JonZalPoints p = ComputeJonZalPoints(*data_, in);
    // On an error points_ stays empty and plotted_ false, as forgetPoints left them, so moves and
    // clicks on the white picture do nothing.
    if (!p.error.isEmpty()) {
        whiten();
        // No sample chosen: the list to choose them from is shown with the message.
        std::optional<BoxShownOnMessage> shown;
        // The title is what tells a missing sample choice from other errors, so it has to match
        // the text set by ComputeJonZalPoints. The guard sits in an optional declared outside this
        // test because it must still exist when the message is shown.
        if (p.errorTitle == QLatin1String("Invalid Action"))
            shown.emplace(*lstJonZal);
        ShowMessage(p.error, MsgButtons::OK, MsgIcon::Exclamation, p.errorTitle);
        return;
    }
    points_ = std::move(p);
    plotted_ = true;
    // Noted at the moment of the run, so that the printed page describes the choices behind these
    // points.
    runBasis_ = SampleChoiceBasis(*lstJonZal, in.chosen, optJonZal, in.rule, in.temporalWeighting);
    drawGraph();
}

// Draws the axes, ticks and unpicked points from points_. Ticks and points get their positions
// from the scale held in points_, so they agree; the fitted line is added later by regress.
void frmJonesZalinge::drawGraph()
{
    DrawingSurface& s = *picJonZal;
    whiten();
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.drawLine(20, 85, 95, 85, kColorBlack);
    s.drawLine(20, 85, 20, 15, kColorBlack);
    PrintRotatedText(s, QStringLiteral("Jones and van Zalinge Plot"), 0, 10, 25, 3);
    PrintRotatedText(s, QStringLiteral("log(Cum. Catch)"), 900, 8, 5, 55);
    PrintRotatedText(s, QStringLiteral("log(Loo - L)"), 0, 8, 55, 92);
    // The y axis starts at 0, while the x axis below runs from the smallest to the largest x of
    // the points.
    for (const float v : JonZalTicks(0, points_.Ymax)) {
        const float Y = points_.YAt(v);
        PrintTickLabelLeft(s, FormatNumber(v, QStringLiteral("0.0")), 8, 20, Y);
        s.drawLine(20, Y, 22, Y, kColorBlack);
    }
    for (const float v : JonZalTicks(points_.Xmin, points_.Xmax)) {
        const float X = points_.XAt(v);
        PrintTickLabelBelow(s, FormatNumber(v, QStringLiteral("0.0")), 8, X, 85);
        s.drawLine(X, 85, X, 83, kColorBlack);
    }
    // j is the class number, not a running count of points, so a class without a point leaves a
    // gap and the later ones keep their numbers.
    for (int j = 1; j <= points_.n; ++j)
        if (points_.hasPoint(j))
            drawPoint(j, false);
}

// Used both for the first drawing and to recolour a picked point: the new mark has the same place
// and size and covers the old one. The corners of the box lie about 0.99 from the centre, inside
// the circle of radius 1.1.
void frmJonesZalinge::drawPoint(int j, bool picked)
{
    DrawingSurface& s = *picJonZal;
    const float X = points_.X(j), Y = points_.Y(j);
    s.drawBox(X - 0.7f, Y - 0.7f, X + 0.7f, Y + 0.7f, picked ? kColorBlack : kColorYellow, true);
    s.fillStyle = 0;
    s.fillColor = picked ? kDarkRed : kColorYellow;
    s.drawCircle(X, Y, 1.1f, kColorBlack);
    // Set back after the circle, so the filled style does not carry over to what is drawn next.
    s.fillStyle = 1;
}

// Shows the point under the pointer in the boxes of the pick still to be made. Once both points
// are chosen it returns at once, which keeps their values on show.
void frmJonesZalinge::mouseMoved(float x, float y)
{
    if (!plotted_ || last_ != 0)
        return;
    underCursor_ = JonZalPointAt(points_, x, y);
    // Until a first point is picked the left column follows the pointer; after that the right one
    // does, and the left keeps the first point's class, Y and X.
    const int column = first_ == 0 ? 0 : 1;
    QLineEdit* cls = txtJonZal[static_cast<std::size_t>(5 + column)];
    QLineEdit* yBox = txtJonZal[static_cast<std::size_t>(7 + column)];
    QLineEdit* xBox = txtJonZal[static_cast<std::size_t>(9 + column)];
    if (underCursor_) {
        picJonZal->setCursor(Qt::CrossCursor);
        cls->setText(QString::number(underCursor_));
        // Lower-case y and x give the values on the axes, the logarithms; upper-case Y and X, used
        // in drawPoint, give positions in the picture.
        yBox->setText(FormatNumber(points_.y(underCursor_), QStringLiteral("0.00")));
        xBox->setText(FormatNumber(points_.x(underCursor_), QStringLiteral("0.00")));
    } else {
        picJonZal->setCursor(Qt::ArrowCursor);
        for (QLineEdit* box : {cls, yBox, xBox})
            box->setText(QStringLiteral("?"));
    }
}

// Takes one step of the picking. After both points are set, a further click fits the same range
// again and gives the same results, since mouseMoved then leaves underCursor_ at the last point
// picked.
void frmJonesZalinge::clicked(float x, float y)
{
    if (!plotted_)
        return;
    // Finds the point again at the place of the click, so the pick does not depend on a move event
    // having come just before.
    mouseMoved(x, y);
    if (underCursor_ == 0) {
        ShowMessage(QStringLiteral("Position the cursor to the desired point that should be selected and click the "
                                   "mouse."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("No Selection"));
        return;
    }
    picJonZal->setCursor(Qt::ArrowCursor);
    if (first_ == 0) {
        first_ = underCursor_;
        drawPoint(first_, true);
        return;
    }
    if (last_ == 0) {
        // A refusal keeps the first point, and the user can go on to click another last one.
        if (!JonZalRangeAccepted(first_, underCursor_)) {
            ShowMessage(QStringLiteral("ERROR! Please select 3 or more points."), MsgButtons::OK, MsgIcon::Exclamation,
                        QStringLiteral("Invalid Selection"));
            return;
        }
        last_ = underCursor_;
        // The points can be picked from either end: 9 then 5 marks the same classes 5 to 9 as 5
        // then 9.
        for (int j = std::min(first_, last_); j <= std::max(first_, last_); ++j)
            drawPoint(j, true);
    }
    regress();
}

// Fits the line through the chosen range, fills the statistics and Z boxes and draws the line over
// the points. first_ and last_ must both be set.
void frmJonesZalinge::regress()
{
    // K_ is the K of this run, lowered if Loo was raised, and not necessarily the one in the box.
    // Z is K times the slope: with K 0.461 and a slope of 3 it is 1.383.
    const JonZalFit f = FitJonZal(points_, first_, last_, K_);
    const auto R = [&](int k) { return f.stats(k); };
    const QStringList page = FormatRegressionPage(f.stats);
    for (int i = 0; i < 15; ++i)
        txtRegression[static_cast<std::size_t>(i)]->setText(page.at(i));
    txtJonZal[11]->setText(FormatNumber(f.Z, QStringLiteral("0.000")));
    txtJonZal[12]->setText(FormatNumber(f.ZLow, QStringLiteral("0.000")));
    txtJonZal[13]->setText(FormatNumber(f.ZHigh, QStringLiteral("0.000")));
    // Items 2 and 3 of the statistics are the intercept and the slope.
    const float a = R(2), b = R(3);
    // Gives the place in the picture of the fitted line at class j: the height comes from a + b x,
    // not from the point's own y, so both ends lie on the line.
    const auto at = [&](int j) {
        const float x = points_.x(j);
        return std::pair<float, float>(points_.XAt(x), points_.YAt(a + b * x));
    };
    const auto [x1, y1] = at(f.lineFrom);
    const auto [x2, y2] = at(f.lineTo);
    picJonZal->drawWidth = 1;
    picJonZal->drawLine(x1, y1, x2, y2, kRed);
}

// Gathers what is on show into a report and hands it over together with the picture. It also works
// with no file or no fit, in which case the parts concerned stay empty.
void frmJonesZalinge::printReport()
{
    PWReportValues v;
    v.heading = QStringLiteral("Jones and van Zalinge Plot");
    // The file's own name and identifiers, as read.
    v.fileName = path_;
    v.species = data_ ? data_->header.SpeciesName : QString();
    v.otherId = data_ ? data_->header.OtherID : QString();
    v.numSamples = data_ ? QString::number(data_->header.NumSamples) : QString();
    v.unit = data_ ? data_->header.Unit : QString();
    // The results of this plot: Z with its interval, and the Loo and K given.
    QString z = txtJonZal[11]->text();
    if (!txtJonZal[12]->text().isEmpty())
        z += QStringLiteral(" (95%: %1 to %2)").arg(txtJonZal[12]->text(), txtJonZal[13]->text());
    // The report's fields are used here for other quantities than their names say: loo carries Z,
    // zk the Loo typed and function the K typed. The captions set below follow the same order and
    // must change along with them.
    v.loo = z;
    v.zk = txtJonZal[3]->text();
    v.function = txtJonZal[4]->text();
    v.resultCaptions = {QStringLiteral("Estimate of Z:"), QStringLiteral("Loo (input):"), QStringLiteral("K (input):")};
    // The boxes keep the typed Loo and K, so the note is what tells the reader that the run used
    // others or left classes out.
    if (plotted_ && !lblRunNote->text().isEmpty())
        v.function += QStringLiteral("   ") + lblRunNote->text();
    // The points the line is fitted through, so that Z can be checked from the page.
    if (data_ && first_ > 0 && last_ > 0 && !txtJonZal[11]->text().isEmpty()) {
        const int from = std::min(first_, last_), to = std::max(first_, last_);
        // With the decimals that tell the classes apart (0.0125 and 0.0135 m, not 0.01).
        const QString pattern =
            ClassLabelPattern(data_->header.SmallestML, data_->header.ClassInterval, UnitNamed(data_->header.Unit), 2);
        // Class 1 has the smallest midlength, hence c - 1: with 5 and an interval of 2, class 4 is
        // at 11.
        const auto mid = [this, &pattern](int c) {
            return FormatNumber(data_->header.SmallestML + (c - 1) * data_->header.ClassInterval, pattern);
        };
        v.rangeCaption = QStringLiteral("Classes fitted:");
        // Both ends count, so classes 5 to 9 are 5 points.
        v.range = QStringLiteral("%1 to %2 (%3 points; midlengths %4 to %5 %6)")
                      .arg(from)
                      .arg(to)
                      .arg(to - from + 1)
                      .arg(mid(from), mid(to), data_->header.Unit);
    }
    if (plotted_) {
        // The line through the points picked and what the points rest on.
        if (!txtJonZal[11]->text().isEmpty()) {
            v.basis.push_back({QStringLiteral("Regression:"),
                               QStringLiteral("unweighted, of log(Cum. Catch) on log(Loo - L); Z = K x slope"),
                               true});
            v.basis.push_back({QStringLiteral("Correlation coefficient r:"), txtRegression[13]->text()});
        }
        // The sample choice comes after the regression lines, and is printed for a plot without a
        // fit too.
        v.basis.insert(v.basis.end(), runBasis_.begin(), runBasis_.end());
    }
    auto report = MakeOutPWPlot(v);
    // Set before the report is moved into OutputPlot, after which this method no longer owns it.
    report->setSources(*sources_);
    OutputPlot(*picJonZal, std::move(report));
}
