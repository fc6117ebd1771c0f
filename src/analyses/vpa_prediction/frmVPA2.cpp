/*
 * Runs a length-structured virtual population analysis on length-frequency samples, then plots it,
 * tabulates it, prints it and saves it as a species table. Loading copies the shared data into
 * data_; Compute validates the boxes, settles the number of plus groups and passes the terminal
 * class to PlotVPA2, which turns samples into catches and catches into N, F and biomass. The
 * inputs and options of a successful run are kept beside result_, so report and save do not depend
 * on later edits. hasResults_ governs printing and saving, while the plot scales let a click on
 * the graph set Ft and plus groups and compute again.
 */
#include "analyses/vpa_prediction/frmVPA2.h"

#include "analyses/vpa_prediction/VPAPlot.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/BoxOnShow.h"
#include "common/DestinationFile.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "common/WaitCursor.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SPCFile.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"
#include "storage/WriteHooks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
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

#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmVPA2", frmVPA2)

namespace {
const QString kTitle = QStringLiteral("Length-Structured Virtual Population Analysis (VPA)");
const QString kTip = QStringLiteral("Tip!");
} // namespace

// buildControls comes first because Initialize writes to the boxes, the list, the grid and
// sources_. The closing updateButtons covers a start without an LFQ file, which leaves Compute,
// Print and Save disabled.
frmVPA2::frmVPA2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVPA2"));
    setWindowTitle(QStringLiteral("Length-Structured VPA..."));
    buildControls();
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
    updateButtons();
}

void frmVPA2::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, kTitle, this);
    vaTabPro1 = new QTabWidget(this);
    layout->addWidget(vaTabPro1);
    // The loaded file's; another comes through "...".
    MakeTextBoxes(txtVPA2, QStringLiteral("txtVPA2"), this, [](std::size_t) { return true; });
    // The index decides the meaning: 0 is the power of ten of the catches, 1 and 2 are a and b, 3
    // is M, 4 Ft, 5 Loo, 6 K and 7 the number of plus groups. The checks in compute, the Enter
    // chain and the captions starting at box 3 all count on this order.
    MakeTextBoxes(txtParam, QStringLiteral("txtParam"), this);
    txtParam[0]->setText(QStringLiteral("0"));
    txtParam[1]->setText(QStringLiteral("0.0001"));
    txtParam[2]->setText(QStringLiteral("3.0"));
    txtParam[7]->setText(QStringLiteral("0"));
    MakeCommandButtons(cmdVPA2, {"C&ompute", "&Close", "...", "?", "&Print", "&Save Results"},
                       QStringLiteral("cmdVPA2"), this, [this](int i) { cmdVPA2_Click(i); });

    // Page 0: the file, the samples and the options.
    auto* data = new QWidget;
    auto* dataLayout = new QGridLayout(data);
    dataLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Header"),
                                            FileHeaderRows(txtVPA2[0], txtVPA2[1], txtVPA2[2]), cmdVPA2[kOpen], data),
                          0, 0, 1, 2);
    auto* selection = MakeSampleListBox(QStringLiteral("Data Selection"),
                                        QStringLiteral("Select or deselect samples to include in the analysis."),
                                        lstVPA2, data);
    lstVPA2->setObjectName(QStringLiteral("lstVPA2"));
    // The cast is not checked at run time, so it holds only while MakeSampleListBox gives its box
    // a QVBoxLayout. With another layout type the two additions below would be undefined
    // behaviour.
    auto* selectionLayout = static_cast<QVBoxLayout*>(selection->layout());
    auto* warning = new QLabel(
        QStringLiteral("WARNING! The catches (in numbers) should represent the mean total annual catch."), selection);
    warning->setWordWrap(true);
    selectionLayout->addWidget(warning);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("The catches (in numbers) are in:")));
    unitRow->addWidget(new QLabel(QStringLiteral("1 x 10^")));
    unitRow->addWidget(txtParam[0]);
    selectionLayout->addLayout(unitRow);
    dataLayout->addWidget(selection, 1, 0, 2, 1);
    dataLayout->addWidget(MakeTransformationBox(optVPA2, chkVPA2, cmdVPA2[kHelp], data), 1, 1);
    auto* lengthWeight = new QGroupBox(data);
    auto* lwLayout = new QGridLayout(lengthWeight);
    lwLayout->addWidget(
        new QLabel(QStringLiteral("Enter the coefficients of the length-weight relationship (W = aL^b):")), 0, 0, 1, 4);
    lwLayout->addWidget(new QLabel(QStringLiteral("a:")), 1, 0);
    lwLayout->addWidget(txtParam[1], 1, 1);
    lwLayout->addWidget(new QLabel(QStringLiteral("b:")), 1, 2);
    lwLayout->addWidget(txtParam[2], 1, 3);
    dataLayout->addWidget(lengthWeight, 2, 1);
    vaTabPro1->addTab(data, QStringLiteral("&Data and Options"));

    // Page 1: the other parameters and the graph.
    auto* plotPage = new QWidget;
    auto* plotLayout = new QHBoxLayout(plotPage);
    auto* side = new QVBoxLayout;
    side->addWidget(MakeCaptionedBoxes(QStringLiteral("Other Parameters"),
                                       CaptionedRows({"M:", "Ft:", "Loo:", "K:", "+Groups:"}, txtParam, 3), nullptr,
                                       plotPage));
    const char* checks[2] = {"Display legend", "Modify terminal F from graph"};
    for (int i = 0; i < 2; ++i) {
        chkVPA[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(checks[i]), plotPage);
        side->addWidget(chkVPA[static_cast<std::size_t>(i)]);
        // The signal is clicked, not toggled, so setChecked in legendBoxClicked can clear the
        // other box without calling the handler again.
        connect(chkVPA[static_cast<std::size_t>(i)], &QCheckBox::clicked, this, [this, i] { legendBoxClicked(i); });
    }
    side->addStretch();
    plotLayout->addLayout(side);
    picVPA2 = new PictureArea(plotPage);
    picVPA2->setObjectName(QStringLiteral("picVPA2"));
    picVPA2->setMinimumSize(480, 400);
    picVPA2->setScale(0, 0, 100, 100);
    plotLayout->addWidget(picVPA2, 1);
    vaTabPro1->addTab(plotPage, QStringLiteral("Parameters && &VPA Plot"));
    // The press computes and the release, handled below, redraws. By the time the button comes up,
    // the base picture is already that of the new graph, provided the run succeeded.
    connect(picVPA2, &PictureArea::mouseDown, this, [this](int, int, float x, float y) {
        if (chkVPA[1]->isChecked())
            graphClicked(x, y);
    });
    // Restoring first removes the legend from its former place. With the legend box unticked the
    // release just leaves the bare graph.
    connect(picVPA2, &PictureArea::mouseUp, this, [this](int, int, float x, float y) {
        restoreGraph();
        if (chkVPA[0]->isChecked())
            PutLegend(x, y);
    });

    // Page 2: the results grid.
    auto* tablePage = new QWidget;
    auto* tableLayout = new QVBoxLayout(tablePage);
    spdVPA2 = new SpreadGrid(tablePage);
    spdVPA2->setObjectName(QStringLiteral("spdVPA2"));
    spdVPA2->SetMaxCols(5);
    spdVPA2->SetMaxRows(0);
    const char* headers[5] = {"Mid-Length", "Catch (in numbers)", "Population (N)", "Fishing mortality (F)",
                              "Steady-state Biomass (tonnes)"};
    const double widths[5] = {8, 13, 14, 8, 12};
    for (int c = 1; c <= 5; ++c) {
        spdVPA2->SetText(c, 0, QString::fromLatin1(headers[c - 1]));
        spdVPA2->SetColWidth(c, widths[c - 1]);
    }
    spdVPA2->SetRowHeight(0, 22);
    tableLayout->addWidget(spdVPA2);
    vaTabPro1->addTab(tablePage, QStringLiteral("&Tabular Results"));

    // Enter moves on from a to K, and from K to Compute (without pressing it).
    for (int i = 1; i <= 6; ++i)
        connect(txtParam[static_cast<std::size_t>(i)], &QLineEdit::returnPressed, this, [this, i] {
            if (i < 6)
                txtParam[static_cast<std::size_t>(i + 1)]->setFocus();
            else
                cmdVPA2[kCompute]->setFocus();
        });
    // The limit on plus groups is applied when this box loses the focus, so a number can be typed
    // in full before it is corrected.
    txtParam[7]->installEventFilter(this);

    AddButtonRow(*layout, {cmdVPA2[kCompute], cmdVPA2[kPrint], cmdVPA2[kSave], cmdVPA2[kClose]});
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
}

// Lowers a too large count to the limit and leaves the rest alone. With 12 classes the limit is
// 10: a typed 11 becomes 10, and 10.4 stays because it rounds to 10. Text that is not a number is
// left for Compute to judge. The event is passed on in either case, so the box still handles its
// loss of focus.
bool frmVPA2::eventFilter(QObject* watched, QEvent* event)
{
    // At most n - 2 plus groups: the analysis needs classes below the terminal one.
    if (watched == txtParam[7] && event->type() == QEvent::FocusOut && loaded_) {
        bool ok = false;
        const double typed = txtParam[7]->text().toDouble(&ok);
        const int most = data_.header.NumClasses - 2;
        if (ok && std::isfinite(typed) && std::nearbyint(typed) > most)
            txtParam[7]->setText(QString::number(most));
    }
    return QWidget::eventFilter(watched, event);
}

// Only the flag is cleared. result_ and the graph stay, because graphClicked still needs the
// number of classes and the scales of the graph on show.
void frmVPA2::dropResults()
{
    hasResults_ = false;
    updateButtons();
}

void frmVPA2::updateButtons()
{
    cmdVPA2[kCompute]->setEnabled(loaded_);
    cmdVPA2[kPrint]->setEnabled(hasResults_);
    cmdVPA2[kSave]->setEnabled(hasResults_);
}

// Clears and formats the body for the given number of classes. The decimals of the first column
// come from data_, so data_ has to hold the file before this is called. With no rows there is no
// range to format.
void frmVPA2::layOutGrid(int rows)
{
    SpreadGridModel& model = *spdVPA2;
    spdVPA2->SetMaxRows(rows);
    if (rows == 0)
        return;
    model.ClearRange(1, 1, 5, rows, true);
    model.SetCellType(1, 1, 5, rows, CellType::Float);
    // One decimal, or as many as tell the file's classes apart.
    model.SetDecimals(
        1, 1, 1, rows,
        MidlengthDecimals(data_.header.ClassInterval, data_.header.SmallestML, UnitNamed(data_.header.Unit), 1));
    model.SetDecimals(2, 1, 3, rows, 2);
    model.SetDecimals(4, 1, 4, rows, 4);
    model.SetDecimals(5, 1, 5, rows, 2);
    model.SetAlign(1, 1, 5, rows, CellAlign::Right);
}

void frmVPA2::Initialize(const QString& path)
{
    // The stamp is taken before the read and recorded after it, together with the new data. A
    // failed read returns before data_, path_ or the record is touched.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps its file and data
    // The reader fills data shared by the program. The window works from its own copy, so a later
    // read elsewhere cannot change the classes under results already computed.
    data_ = CopyActiveLengthCohortData();
    sources_->record(stamp);
    path_ = path;
    loaded_ = true;
    hasResults_ = false; // results of another file are neither printed nor saved
    txtVPA2[0]->setText(path);
    txtVPA2[1]->setText(data_.header.SpeciesName);
    txtVPA2[2]->setText(data_.header.OtherID);
    FillSampleList(*lstVPA2, SampleDateTexts(data_.header));
    txtParam[0]->setText(QStringLiteral("0"));
    txtParam[1]->setText(FormatNumber(0.0001, QStringLiteral("0.0000")));
    txtParam[2]->setText(FormatNumber(3, QStringLiteral("0.0")));
    // M, Ft, Loo and K are emptied rather than given defaults, so values typed for the former file
    // are not carried over to this one.
    for (int i = 3; i <= 6; ++i)
        txtParam[static_cast<std::size_t>(i)]->clear();
    txtParam[7]->setText(QStringLiteral("0"));
    picVPA2->setScale(0, 0, 100, 100);
    picVPA2->setBackColor(kColorWhite);
    picVPA2->clear();
    hasGraph_ = false;
    // Zero scales switch off graphClicked. result_ may still hold the run of the former file, so
    // its size alone would not show that the graph is gone.
    plotXScale_ = plotYScale_ = 0;
    const int n = data_.header.NumClasses;
    layOutGrid(n);
    // Midlengths follow from the first one and the interval. With a smallest midlength of 5.5 and
    // an interval of 1, row 3 gets 5.5 + 2 x 1 = 7.5. The other columns stay empty until Compute.
    for (int i = 1; i <= n; ++i)
        spdVPA2->SetText(1, i,
                         FormatNumber(data_.header.SmallestML + (i - 1) * data_.header.ClassInterval,
                                      ClassLabelPattern(data_.header.SmallestML, data_.header.ClassInterval,
                                                        UnitNamed(data_.header.Unit), 1)));
    updateButtons();
}

void frmVPA2::cmdVPA2_Click(int index)
{
    // Print, Close, Open and Help go to the shared handler, and its true return ends the matter
    // here. Only Compute and Save are left for the switch.
    if (RunFrameCommand(index, {kPrint, kClose, kOpen, kHelp}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kCompute:
        compute();
        break;
    case kSave:
        saveResults();
        break;
    default:
        break;
    }
}

// Used by the button and by graphClicked, so a click on the graph passes the same checks as typed
// values.
void frmVPA2::compute()
{
    if (!loaded_)
        return;
    // Whatever this Compute gives, the results of the earlier inputs are no
    // longer printed or saved as if they were the boxes'.
    dropResults();
    // Each box in turn, so that the one refused is shown with its message:
    // its tab comes to the front and the cursor goes into it.
    const ScopedRefusalTitle named(WindowNameOf(this));
    using Check = bool (*)(const QString&);
    const Check checks[7] = {ValidateCatchRepresentation, ValidateLWa, ValidateLWb, ValidateM,
                             ValidateFt,                  ValidateLoo, ValidateK};
    // The first seven boxes have a check of their own; the eighth has none, so the array is not
    // indexed at 7. Plus groups come last because their check takes the texts of all eight boxes.
    for (int i = 0; i <= 7; ++i) {
        const BoxShownOnMessage shown(*txtParam[static_cast<std::size_t>(i)]);
        const bool valid = i < 7 ? checks[i](txtParam[static_cast<std::size_t>(i)]->text())
                                 // the others passed: only the plus-group can be refused here
                                 : ValidateLengthCohortInputs(txtParam[0]->text(), txtParam[1]->text(),
                                                              txtParam[2]->text(), txtParam[3]->text(),
                                                              txtParam[4]->text(), txtParam[5]->text(),
                                                              txtParam[6]->text(), txtParam[7]->text());
        if (!valid)
            return;
    }
    const int n = data_.header.NumClasses;
    const double Loo = ConvertTextToSingle(txtParam[5]->text());
    // The classes that have to be merged depend on how far they reach compared with Loo, so this
    // is worked out only after Loo has been accepted.
    const int needed = RequiredPlusGroups(data_.header.SmallestML, data_.header.ClassInterval, n, Loo);
    // The typed count is taken to the nearest whole number (halves to even)
    // once, and that one number is checked against Loo and used: a 2.5 is 2,
    // and is raised when Loo needs 3.
    int plusGroups = static_cast<int>(std::nearbyint(ConvertTextToSingle(txtParam[7]->text())));
    if (needed > plusGroups) {
        plusGroups = needed;
        // The box is updated before the message, so the user sees the adjusted number while
        // reading why it changed.
        txtParam[7]->setText(QString::number(needed));
        ShowMessage(QStringLiteral("The current value of Loo does not allow calculation of LCA with all length-groups "
                                   "as defined. The number of plus-groups was automatically adjusted to allow "
                                   "correct calculations."));
    }
    // The plus groups are the classes at the upper end, so the terminal class is what remains: 20
    // classes with 3 plus groups give class 17, counted from 1.
    PlotVPA2(n - plusGroups);
    // Needed here because PlotVPA2 sets hasResults_ on success but leaves the buttons to its
    // caller.
    updateButtons();
}

// Expects boxes already checked by compute and a terminal class counted from 1. Both computing
// steps work on local objects; the members are replaced only after both have succeeded, so inputs,
// options and results always come from one run.
void frmVPA2::PlotVPA2(int terminalClass)
{
    CatchInputOptions options;
    options.rule = ChosenTransform(optVPA2);
    options.temporalWeighting = chkVPA2->isChecked();
    options.chosen = ChosenSamples(*lstVPA2);
    options.catchExponent = ConvertTextToSingle(txtParam[0]->text());
    const CatchInputResult catches = ComputeLengthCatches(data_, options);
    if (!catches.ok) {
        dropResults();
        ShowMessage(catches.message, MsgButtons::OK, MsgIcon::Exclamation, catches.title);
        // The title doubles as a signal: this one sends the cursor to the sample list. Rewording
        // it where the result is made would silently lose the focus change.
        if (catches.title == QLatin1String("Invalid Action"))
            lstVPA2->setFocus();
        return;
    }
    LengthCohortInput in;
    in.smallestMidLength = data_.header.SmallestML;
    in.classInterval = data_.header.ClassInterval;
    in.a = ConvertTextToSingle(txtParam[1]->text());
    in.b = ConvertTextToSingle(txtParam[2]->text());
    in.M = ConvertTextToSingle(txtParam[3]->text());
    in.Ft = ConvertTextToSingle(txtParam[4]->text());
    in.Loo = ConvertTextToSingle(txtParam[5]->text());
    in.K = ConvertTextToSingle(txtParam[6]->text());
    in.terminalClass = terminalClass;
    in.catches = catches.catches;
    LengthCohortResult r = ComputeLengthCohort(in);
    if (!r.ok) {
        dropResults();
        ShowMessage(r.message, MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return;
    }
    // Moved only now, after the last use of the local input. The report and the species table read
    // these members, not the boxes.
    input_ = std::move(in);
    options_ = options;
    result_ = std::move(r);
    resultSpecies_ = data_.header.SpeciesName;
    hasResults_ = true;

    // The row count is taken from the result and the grid is laid out again, so rows and result
    // stay in step.
    const int n = static_cast<int>(result_.N.size());
    layOutGrid(n);
    // One refresh of the views for the whole table, not one per cell.
    SpreadGridModel& model = *spdVPA2;
    model.BeginUpdate();
    const QString lengthPattern =
        ClassLabelPattern(data_.header.SmallestML, data_.header.ClassInterval, UnitNamed(data_.header.Unit), 1);
    for (int i = 1; i <= n; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        model.SetText(1, i, FormatNumber(result_.midLength[at], lengthPattern));
        model.SetText(2, i, FormatNumber(result_.C[at], QStringLiteral("0.00")));
        model.SetText(3, i, FormatNumber(result_.N[at], QStringLiteral("0.00")));
        model.SetText(4, i, FormatNumber(result_.F[at], QStringLiteral("0.0000")));
        // Biomass is divided by a million to suit the tonnes of the heading: 2 500 000 shows as
        // 2.50. The report divides in the same way, while result_.B keeps the undivided value.
        model.SetText(5, i, FormatNumber(result_.B[at] / 1e6, QStringLiteral("0.00")));
    }
    model.EndUpdate();
    const VPAAgeGraphScale scale =
        DrawLengthCohortGraph(*picVPA2, result_.N, result_.F, result_.C, result_.midLength, result_.classInterval,
                              UnitNamed(data_.header.Unit), result_.terminalClass);
    // Picture units per class and per unit of F, kept for reading clicks. With 15 classes a class
    // is 75 / 15 = 5 wide; with an F axis up to 2, one unit of F is 77 / 2 = 38.5 high. They have
    // to match the area the graph is drawn in, or clicks would give wrong values.
    plotXScale_ = 75.0f / static_cast<float>(n);
    plotYScale_ = 77.0f / static_cast<float>(scale.fTop);
    // The graph is the base the legend is drawn over: taken back at the
    // picture's present size, so that a resized window shows it whole.
    picVPA2->markBase();
    hasGraph_ = true;
}

void frmVPA2::restoreGraph()
{
    if (!hasGraph_)
        return;
    picVPA2->restoreBase();
}

void frmVPA2::PutLegend(float x, float y)
{
    if (!hasGraph_)
        return;
    DrawVPALegend(*picVPA2, x, y, LengthGraphTexts());
}

// Restoring comes before the test, so unticking a box also removes a legend on show. The two boxes
// exclude each other, because a click on the graph can either place the legend or set the terminal
// F. Both may be off.
void frmVPA2::legendBoxClicked(int index)
{
    restoreGraph();
    if (!chkVPA[static_cast<std::size_t>(index)]->isChecked())
        return;
    if (index == 0) {
        chkVPA[1]->setChecked(false);
        PutLegend(77, 2);
        ShowMessage(QStringLiteral("Click on the graphic display to reposition the legend."), MsgButtons::OK,
                    MsgIcon::Information, kTip);
    } else {
        chkVPA[0]->setChecked(false);
        ShowMessage(QStringLiteral("Click on the graphic display to modify the terminal F and/or create + groups."),
                    MsgButtons::OK, MsgIcon::Information, kTip);
    }
}

// Turns a click into Ft and plus groups, writes them into their boxes and computes. Going through
// the boxes keeps what is shown and what is computed the same.
void frmVPA2::graphClicked(float x, float y)
{
    // The graph on show is read even after a Compute that gave nothing (its
    // results are then neither printed nor saved): a click computes anew.
    if (plotXScale_ == 0 || plotYScale_ == 0 || result_.N.empty())
        return; // no graph yet: nothing to read a click against
    // F is measured upwards from the baseline at y = 85, while y grows downwards. With a scale of
    // 38.5, a click at y = 46.5 gives 38.5 / 38.5 = 1.000.
    txtParam[4]->setText(FormatNumber((85 - y) / plotYScale_, QStringLiteral("0.000")));
    const int n = static_cast<int>(result_.N.size());
    // Classes start at x = 20, and those to the right of the clicked one become plus groups. With
    // 15 classes of width 5, x = 72 gives 15 - 10.4 = 4.6, cut to 4, so class 11, the one clicked,
    // is terminal. Clicks beyond the last class give 0.
    const int p = std::max(0, static_cast<int>(n - (x - 20) / plotXScale_));
    txtParam[7]->setText(QString::number(p));
    compute();
}

// Swaps the last three characters, so "hake.LFQ" becomes "hake.SPC" in the same folder. This suits
// a three-letter extension, as the dot is kept from the original name. The minimum keeps a shorter
// name from being cut by more than its length.
QString frmVPA2::SpeciesTablePath(const QString& lengthFile)
{
    return lengthFile.chopped(std::min<qsizetype>(3, lengthFile.size())) + QStringLiteral("SPC");
}

// Both questions, about the sources and about replacing the target, come before the write, so a
// refusal leaves the disk as it was. The table is built from the stored input and result, not from
// the boxes.
void frmVPA2::saveResults()
{
    if (!hasResults_)
        return;
    const ResultsSave results(*sources_);
    if (!results.confirm())
        return;
    const QString target = SpeciesTablePath(path_);
    if (!MayReplaceFile(target))
        return;
    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        saved = WriteSpeciesTable(target, SpeciesTableFromLengthCohort(input_, result_, resultSpecies_),
                                  results.computedFrom(), &error);
    }
    if (!saved) {
        // When sources_ has already told the user about the refused save, the general message is
        // left out, so one failure does not give two messages.
        if (sources_->toldRefusedSave(error))
            return;
        ShowMessage(WithFinalPeriod(QStringLiteral("The SPECIES table, %1, could not be saved. %2").arg(target, error)),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Not Saved"));
        return;
    }
    ShowMessage(QStringLiteral("The SPECIES table, %1, was successfully created.").arg(target), MsgButtons::OK,
                MsgIcon::Information, QStringLiteral("File Saved..."));
}

// The header fields can be read from data_ because loading another file clears hasResults_. The
// options and parameters come from the copies made by the last successful run.
void frmVPA2::printReport()
{
    if (!hasResults_) {
        RefuseNothingToPrint();
        return;
    }
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutVPA1"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Length-Structured VPA"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), path_);
    report->addValue(QStringLiteral("Species name:"), data_.header.SpeciesName);
    report->addValue(QStringLiteral("Other identifier:"), data_.header.OtherID);
    report->addValue(QStringLiteral("Number of samples:"), QString::number(data_.header.NumSamples));
    report->addValue(QStringLiteral("Unit of length measurement:"), data_.header.Unit);
    // What the results rest on, as the computation took it (not the boxes,
    // which may have been edited since).
    report->addBasis(
        SampleChoiceBasis(*lstVPA2, options_.chosen, optVPA2, options_.rule, options_.temporalWeighting));
    report->addValue(QStringLiteral("Catches (numbers) in:"),
                     QStringLiteral("1 x 10^") + SingleToText(static_cast<float>(options_.catchExponent)));
    const QString unit = data_.header.Unit;
    report->addValue(QStringLiteral("a (W = aL^b):"), SingleToText(input_.a));
    report->addValue(QStringLiteral("b (W = aL^b):"), SingleToText(input_.b));
    report->addValue(QStringLiteral("M (/yr.):"), SingleToText(input_.M));
    report->addValue(QStringLiteral("Terminal F (Ft, /yr.):"), SingleToText(input_.Ft));
    report->addValue(QStringLiteral("Loo (") + unit + QStringLiteral("):"), SingleToText(input_.Loo));
    report->addValue(QStringLiteral("K (/yr.):"), SingleToText(input_.K));
    // The terminal class counts from 1 and the vector from 0, hence the test against both ends and
    // the - 1. A value outside the range leaves the line out of the report.
    const int terminal = result_.terminalClass;
    if (terminal >= 1 && terminal <= static_cast<int>(result_.midLength.size()))
        report->addValue(QStringLiteral("Terminal class (midlength):"),
                         FormatNumber(result_.midLength[static_cast<std::size_t>(terminal - 1)],
                                      ClassLabelPattern(data_.header.SmallestML, data_.header.ClassInterval,
                                                        UnitNamed(data_.header.Unit), 2)) +
                             QLatin1Char(' ') + unit);
    // The numbers of the plot, class by class, as the results table shows them.
    const QString lengthPattern =
        ClassLabelPattern(data_.header.SmallestML, data_.header.ClassInterval, UnitNamed(data_.header.Unit), 1);
    report->addRow(QStringLiteral("Mid-Length (") + unit + QStringLiteral(")"),
                   {QStringLiteral("Catch (numbers)"), QStringLiteral("Population (N)"), QStringLiteral("F (/yr.)"),
                    QStringLiteral("Biomass (tonnes)")});
    // One row per class, with the decimals and the tonnes conversion of the grid. A change to
    // either format has to be made in both places for the table and the report to agree.
    for (std::size_t i = 0; i < result_.midLength.size(); ++i)
        report->addRow(FormatNumber(result_.midLength[i], lengthPattern),
                       {FormatNumber(result_.C[i], QStringLiteral("0.00")),
                        FormatNumber(result_.N[i], QStringLiteral("0.00")),
                        FormatNumber(result_.F[i], QStringLiteral("0.0000")),
                        FormatNumber(result_.B[i] / 1e6, QStringLiteral("0.00"))});
    // Ownership of the report passes on here, so nothing may be added to it afterwards.
    OutputPlot(*picVPA2, std::move(report));
}

void frmVPA2::closeEvent(QCloseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}
