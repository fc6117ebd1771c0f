/*
 * Runs the window that fits a seasonal growth curve to a length-frequency file in three ways: a
 * scan over K, a response surface over Loo and K, and an automatic search from seed values. A file
 * enters through Initialize and applyLoad, which set data_ and restructured_; each compute method
 * then reads its boxes, checks them, and hands copies of both to a background job through
 * runInBackground. The matching apply method shows the result and keeps it with the input it came
 * from, so that reports describe the run and not the boxes as they read later. All tabs share the
 * Current and Start members, and updateButtons derives what may be clicked from the open tab, the
 * run and the results held. Replacing or clearing the file drops all results through sources_.
 */
#include "analyses/growth_lf/frmELEFAN1.h"

#include "analyses/growth_lf/ElefanLoad.h"

#include "analyses/growth_lf/ElefanOutput.h"
#include "analyses/growth_lf/frmOutELEFAN1.h"
#include "common/AnalysisWindowFrame.h"
#include "common/FrequencyGrid.h"
#include "common/GridHelpers.h"
#include "common/GroupedFileButtons.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/SignificantDigits.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmELEFAN1", frmELEFAN1)

namespace {
// The first sheet is set on the whole window and reaches each edit box and list in it; the white
// and grey ones are set on single widgets, where they win over it. Clearing a widget's own sheet
// therefore brings the window's colour back.
const QString kInputStyle = QStringLiteral("QLineEdit, QComboBox { background-color: rgb(255, 255, 192); }");
const QString kWhiteStyle = QStringLiteral("background-color: white;");
const QString kGreyStyle = QStringLiteral("background-color: rgb(224, 224, 224);");

QString Format2(double value)
{
    return FormatNumber(value, QStringLiteral("0.00"));
}

QString Format3(double value)
{
    return FormatNumber(value, QStringLiteral("0.000"));
}

QLineEdit* MakeBox(QWidget* parent, bool readOnly = false)
{
    // Boxes are created without a layout. A read-only box becomes a right-aligned result field;
    // callers that show text in one set the alignment back afterwards.
    auto* box = new QLineEdit(parent);
    if (readOnly) {
        MakeReadOut(box);
        box->setAlignment(Qt::AlignRight);
    }
    return box;
}

QComboBox* MakeList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    // Reserves room for six characters, so a list that is still empty does not collapse to a
    // sliver before a file is loaded.
    list->setMinimumContentsLength(6);
    return list;
}

void ShowCheck(const ElefanCheck& check)
{
    ShowMessage(check.message.text, check.message.buttons, check.message.icon, check.message.title);
}
} // namespace

// ---- construction

frmELEFAN1::frmELEFAN1(QWidget* parent) : QWidget(parent)
{
    // The order matters: the controls must exist before their signals are connected, and the
    // search grid before InitializeAutoSearch lays out its columns. Connecting after building also
    // keeps the texts set during construction from reaching slots. An active file is loaded at
    // once only if its name ends in LFQ, in upper or lower case; otherwise the window opens empty
    // and updateButtons disables what needs data.
    setObjectName(QStringLiteral("frmELEFAN1"));
    buildControls();
    connectControls();
    updateCaption();
    InitializeAutoSearch();
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LFQ"))
        Initialize(path);
    updateButtons();
}

frmELEFAN1::~frmELEFAN1()
{
    // The callbacks of a run capture this window, so the run is cancelled before the members they
    // use are destroyed.
    run_.cancel();
}

void frmELEFAN1::buildControls()
{
    setStyleSheet(kInputStyle);
    auto* layout = new QVBoxLayout(this);
    lblShepherd15 = new QLabel(QStringLiteral("Non-Parametric Scoring of VBGF Fit Using ELEFAN I"), this);
    QFont titleFont = lblShepherd15->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblShepherd15->setFont(titleFont);
    layout->addWidget(lblShepherd15);

    // The captions must stand in the order of the button constants (kCompute, kPrint and so on),
    // because the loop index is also the number that cmdELEFAN1_Click receives.
    const QString captions[5] = {QStringLiteral("&Compute"), QStringLiteral("&Print..."), QStringLiteral("&Close"),
                                 QStringLiteral("..."), QStringLiteral("Plot VBGF Curve")};
    for (int i = 0; i < 5; ++i) {
        cmdELEFAN1[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmdELEFAN1[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdELEFAN1_%1").arg(i));
    }

    // The tabs must be built in this order. The General page creates all twenty txtELEFAN1 boxes,
    // of which the K-scan page takes over 6 to 19, and the K-scan page creates the Loo, K, C and
    // WP boxes that the surface and search pages lay out. The order of the tabs must also agree
    // with the tab constants used in updateButtons and the compute switch.
    tabELEFAN1 = new QTabWidget(this);
    tabELEFAN1->addTab(buildGeneralTab(), QStringLiteral("&General"));
    tabELEFAN1->addTab(buildKScanTab(), QStringLiteral("&K Scan"));
    tabELEFAN1->addTab(buildSurfaceTab(), QStringLiteral("Response &Surface"));
    tabELEFAN1->addTab(buildSearchTab(), QStringLiteral("&Automatic Search"));
    layout->addWidget(tabELEFAN1, 1);

    barCompute = new QProgressBar(this);
    barCompute->setVisible(false);
    layout->addWidget(barCompute);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdELEFAN1[kCompute]);
    buttons->addWidget(cmdELEFAN1[kPrint]);
    buttons->addWidget(cmdELEFAN1[kPlotVBGF]);
    buttons->addStretch();
    buttons->addWidget(cmdELEFAN1[kClose]);
    layout->addLayout(buttons);
    // The callback clears plots, grids and boxes, so it is installed only after all of them have
    // been built.
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    sources_->setDropResults([this] { dropResults(); });

    // Chosen before connectControls runs, so this change of tab does not call updateButtons yet.
    tabELEFAN1->setCurrentIndex(kSearchTab);
}

QWidget* frmELEFAN1::buildGeneralTab()
{
    auto* page = new QWidget;
    // Box 0 holds the file path and is the only editable one. Boxes 1 to 5 describe the file, 6 to
    // 12 hold the maximum of the K-scan and 13 to 19 that of its trend line; the rest of the class
    // relies on these ranges.
    for (int i = 0; i < 20; ++i)
        txtELEFAN1[static_cast<std::size_t>(i)] = MakeBox(page, i != 0);
    // These show descriptive values of the file, so the right alignment that MakeBox gives to
    // read-only boxes is undone.
    for (int i = 1; i < 6; ++i)
        txtELEFAN1[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignLeft);
    LayOutDataFileTab(page, DataFileBoxes(txtELEFAN1), cmdELEFAN1[kOpen]);
    return page;
}

QWidget* frmELEFAN1::buildKScanTab()
{
    auto* page = new QWidget;
    // These boxes serve three tabs, not just this one. For Loo, index 2 is the scan, 0 and 1 the
    // surface limits, 3 the seed and 4 the step; the layouts of the other tabs take their boxes
    // over from this page.
    for (std::size_t i = 0; i < txtLoo.size(); ++i)
        txtLoo[i] = MakeBox(page);
    for (std::size_t i = 0; i < txtK.size(); ++i)
        txtK[i] = MakeBox(page);
    for (std::size_t i = 0; i < txtC.size(); ++i)
        txtC[i] = MakeBox(page);
    for (std::size_t i = 0; i < txtWP.size(); ++i)
        txtWP[i] = MakeBox(page);

    auto* input = new QGroupBox(QStringLiteral("Enter Parameters for K-scan"), page);
    auto* inputGrid = new QGridLayout(input);
    AddCaptionRow(inputGrid, 0, QStringLiteral("Loo:"), txtLoo[2]);
    AddCaptionRow(inputGrid, 1, QStringLiteral("C:"), txtC[2]);
    AddCaptionRow(inputGrid, 2, QStringLiteral("WP:"), txtWP[2]);
    txtC[2]->setStyleSheet(kWhiteStyle);
    txtWP[2]->setStyleSheet(kWhiteStyle);
    chkSP = new QCheckBox(QStringLiteral("Fix the starting point"), input);
    inputGrid->addWidget(chkSP, 3, 0, 1, 2);
    txtSS = MakeList(input);
    txtSL = MakeList(input);
    AddCaptionRow(inputGrid, 4, QStringLiteral("Starting sample:"), txtSS);
    AddCaptionRow(inputGrid, 5, QStringLiteral("Starting length:"), txtSL);
    // Matches the unticked state of chkSP. The toggled handler in connectControls only acts on a
    // change, so the starting state has to be set by hand.
    for (QComboBox* list : {txtSS, txtSL}) {
        list->setEnabled(false);
        list->setStyleSheet(kGreyStyle);
    }

    const KScanPictures pictures = MakeKScanPictures(page);
    picELEFAN1 = pictures.shown;

    auto* maximum = new QGroupBox(QStringLiteral("Parameters at Maximum"), page);
    auto* maxGrid = new QGridLayout(maximum);
    const QString captions[7] = {QStringLiteral("Loo:"),
                                 QStringLiteral("K:"),
                                 QStringLiteral("C:"),
                                 QStringLiteral("WP:"),
                                 QStringLiteral("Starting sample:"),
                                 QStringLiteral("Starting length"),
                                 QStringLiteral("Score:")};
    // The maximum of the scan, and beside it, row by row, the maximum of the
    // trend line, shown while the trend line is applied. Its column keeps its
    // room when hidden, so the window opens large enough to show it.
    auto* trendHeading = new QLabel(QStringLiteral("Trend line"), maximum);
    maxGrid->addWidget(trendHeading, 0, 2);
    trendColumn_.push_back(trendHeading);
    // Row i + 1 pairs box 6 + i with box 13 + i, as row 0 holds the heading. For i = 1, K, these
    // are boxes 7 and 14 in row 2; for i = 6, the score, boxes 12 and 19 in row 7. KScanReport
    // switches between the two sets by the same offset of 7.
    for (int i = 0; i < 7; ++i) {
        QLineEdit* box = txtELEFAN1[static_cast<std::size_t>(6 + i)];
        box->setParent(maximum);
        AddCaptionRow(maxGrid, i + 1, captions[i], box);
        QLineEdit* trendBox = txtELEFAN1[static_cast<std::size_t>(13 + i)];
        trendBox->setParent(maximum);
        maxGrid->addWidget(trendBox, i + 1, 2);
        trendColumn_.push_back(trendBox);
    }
    for (QWidget* widget : trendColumn_) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
        widget->setVisible(false);
    }
    const TrendLineControls trend = AddTrendLineControls(maxGrid, 8, 3, maximum);
    chkELEFAN1 = trend.tick;
    hscrELEFAN1 = trend.width;
    lblTrendWidth = trend.label;

    LayOutKScanTab(page, input, picELEFAN1, maximum);
    return page;
}

QWidget* frmELEFAN1::buildSurfaceTab()
{
    auto* page = new QWidget;
    auto* params = new QGroupBox(QStringLiteral("Parameters for Response Surface"), page);
    auto* grid = new QGridLayout(params);
    grid->addWidget(new QLabel(QStringLiteral("Parameters")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("From")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 0, 2);
    const std::pair<QString, std::pair<QLineEdit*, QLineEdit*>> rows[4] = {
        {QStringLiteral("Loo:"), {txtLoo[0], txtLoo[1]}},
        {QStringLiteral("K:"), {txtK[0], txtK[1]}},
        {QStringLiteral("C:"), {txtC[0], txtC[1]}},
        {QStringLiteral("WP:"), {txtWP[0], txtWP[1]}}};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(rows[i].first), i + 1, 0);
        grid->addWidget(rows[i].second.first, i + 1, 1);
        grid->addWidget(rows[i].second.second, i + 1, 2);
    }
    // Only Loo and K span a range on the surface. C and WP are read from their first boxes alone
    // in computeSurface, so their second boxes stay disabled.
    for (QLineEdit* box : {txtC[1], txtWP[1]}) {
        box->setEnabled(false);
        box->setStyleSheet(kGreyStyle);
    }
    auto* note = new QLabel(QStringLiteral("Enter the lower and upper limit of any two parameters. To make a parameter "
                                           "constant, enter the same value for lower and upper limit."));
    note->setWordWrap(true);
    grid->addWidget(note, 5, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Starting Point")), 6, 0, 1, 3);
    txtSS2 = MakeList(params);
    txtSL2 = MakeList(params);
    grid->addWidget(new QLabel(QStringLiteral("Starting sample:")), 7, 0);
    grid->addWidget(txtSS2, 7, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Starting length:")), 8, 0);
    grid->addWidget(txtSL2, 8, 1, 1, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Scores: ELEFAN I Method")));
    grdELEFAN1 = new SpreadGrid(page);
    grdELEFAN1->SetMaxCols(0);
    grdELEFAN1->SetMaxRows(0);
    right->addWidget(grdELEFAN1, 1);
    // Never put in a layout or shown: it is the working grid that the surface report is filled
    // into before it is printed.
    grdOutELEFAN1 = new SpreadGrid(page);
    grdOutELEFAN1->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(params);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    return page;
}

QWidget* frmELEFAN1::buildSearchTab()
{
    auto* page = new QWidget;
    auto* option = new QGroupBox(QStringLiteral("Search Option"), page);
    auto* optionGrid = new QGridLayout(option);
    optSearch[0] = new QRadioButton(QStringLiteral("Variable starting point"), option);
    optSearch[1] = new QRadioButton(QStringLiteral("Constant starting point"), option);
    optSearch[0]->setChecked(true);
    optionGrid->addWidget(optSearch[0], 0, 0, 1, 2);
    optionGrid->addWidget(optSearch[1], 1, 0, 1, 2);
    SSample = MakeList(option);
    SLength = MakeList(option);
    AddCaptionRow(optionGrid, 2, QStringLiteral("Starting sample:"), SSample);
    AddCaptionRow(optionGrid, 3, QStringLiteral("Starting length:"), SLength);
    SSample->setEnabled(false);
    SLength->setEnabled(false);

    auto* seeds = new QGroupBox(QStringLiteral("Seed values"), page);
    auto* seedGrid = new QGridLayout(seeds);
    seedGrid->addWidget(new QLabel(QStringLiteral("Parameters")), 0, 0);
    seedGrid->addWidget(new QLabel(QStringLiteral("Seed Value")), 0, 1);
    seedGrid->addWidget(new QLabel(QStringLiteral("Step size")), 0, 2);
    // The pairs are seed first, step second, but the indices do not run alike: for Loo the seed is
    // 3 and the step 4, while for C and WP the seed is 4 and the step 3. computeSearch reads them
    // by the same indices, so both places have to change together.
    const std::pair<QString, std::pair<QLineEdit*, QLineEdit*>> rows[4] = {
        {QStringLiteral("Loo:"), {txtLoo[3], txtLoo[4]}},
        {QStringLiteral("K:"), {txtK[2], txtK[3]}},
        {QStringLiteral("C:"), {txtC[4], txtC[3]}},
        {QStringLiteral("WP:"), {txtWP[4], txtWP[3]}}};
    for (int i = 0; i < 4; ++i) {
        seedGrid->addWidget(new QLabel(rows[i].first), i + 1, 0);
        seedGrid->addWidget(rows[i].second.first, i + 1, 1);
        seedGrid->addWidget(rows[i].second.second, i + 1, 2);
    }
    // Steps offered before a file is loaded. ReadDefaultsELEFAN takes this text of the Loo step as
    // the first default to compare with, so that it can tell it from a step the user typed.
    txtLoo[4]->setText(QStringLiteral("0.10"));
    txtK[3]->setText(QStringLiteral("0.10"));
    txtC[3]->setText(QStringLiteral("0.00"));
    txtWP[3]->setText(QStringLiteral("0.00"));
    for (QLineEdit* box : {txtC[0], txtC[1], txtC[2], txtC[4], txtWP[0], txtWP[1], txtWP[2], txtWP[4]})
        box->setText(QStringLiteral("0.00"));

    auto* results = new QGroupBox(QStringLiteral("Search Results"), page);
    auto* resultLayout = new QVBoxLayout(results);
    barSearch = new QProgressBar(results);
    // One unit per search pass. applySearch sets the bar to its maximum at the end, so it reads as
    // full even if fewer passes were needed.
    barSearch->setRange(0, kSearchPasses);
    barSearch->setVisible(false);
    spdSearch = new SpreadGrid(results);
    resultLayout->addWidget(barSearch);
    resultLayout->addWidget(spdSearch, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(option);
    left->addWidget(seeds);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addWidget(results, 1);
    return page;
}

void frmELEFAN1::connectControls()
{
    for (int i = 0; i < 5; ++i)
        connect(cmdELEFAN1[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdELEFAN1_Click(i); });
    // The surface belongs to the values it was computed with, so an edit of one of these boxes
    // discards it and with it the right to print. The second C and WP boxes are left out because
    // they are disabled and not read.
    for (QLineEdit* box : {txtLoo[0], txtLoo[1], txtK[0], txtK[1], txtC[0], txtWP[0]})
        connect(box, &QLineEdit::textChanged, this, [this] { clearSurfaceGrid(); });
    connect(txtLoo[2], &QLineEdit::textChanged, this, [this] {
        // The plot goes first because clearKScanPlot lowers scanPlotShown_. Unticking the trend
        // line runs applyTrendLineTick, which would otherwise draw the bare scan again on the
        // picture just cleared. The boxes of the scan's own maximum, 6 to 12, keep their values.
        clearKScanPlot();
        clearTrendBoxes();
        chkELEFAN1->setChecked(false);
    });
    for (QLineEdit* box : txtELEFAN1)
        connect(box, &QLineEdit::textChanged, this, [this] { updateCaption(); });
    connect(chkSP, &QCheckBox::toggled, this, [this](bool on) {
        for (QComboBox* list : {txtSS, txtSL}) {
            list->setEnabled(on);
            // An empty sheet lets the window's input colour show through again, so an enabled list
            // looks like the other inputs.
            list->setStyleSheet(on ? QString() : kGreyStyle);
        }
    });
    connect(chkELEFAN1, &QCheckBox::toggled, this, [this](bool on) { applyTrendLineTick(on); });
    ConnectTrendWidth(this, trendControls(), [this] { ShowKScanSelection(); });
    // The two radio buttons exclude each other, so watching the second covers both directions:
    // choosing the first one toggles it off and disables the lists.
    connect(optSearch[1], &QRadioButton::toggled, this, [this](bool on) {
        SSample->setEnabled(on);
        SLength->setEnabled(on);
    });
    // Each sample list drives the length list of its own tab, since the possible starting lengths
    // depend on the sample. The pointers are copied into the lambda by name because structured
    // bindings cannot be captured directly before C++20, and because the loop variables are gone
    // when the signal fires.
    const std::pair<QComboBox*, QComboBox*> partners[3] = {{SSample, SLength}, {txtSS, txtSL}, {txtSS2, txtSL2}};
    for (const auto& [samples, lengths] : partners)
        connect(samples, &QComboBox::currentIndexChanged, this,
                [this, samples = samples, lengths = lengths] { fillStartingLengths(samples, lengths); });
    connect(tabELEFAN1, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
}

void frmELEFAN1::updateCaption()
{
    setWindowTitle(QStringLiteral("ELEFAN I [") + txtELEFAN1[0]->text() + QStringLiteral("]..."));
}

void frmELEFAN1::updateButtons()
{
    // Has to be called after a change to the tab, the run, loaded_, scanPlotShown_, surface_ or
    // the rows of the search grid, as none of them updates the buttons by itself. Close is not
    // touched, so the window can be closed during a run.
    const int tab = tabELEFAN1->currentIndex();
    const bool idle = !run_.running();
    cmdELEFAN1[kCompute]->setEnabled(idle && loaded_ && tab != kGeneralTab);
    // Printing asks for a result on show, plotting only for parameters to hand on. After an edit
    // of the scan's Loo the plot is gone and Print is off, yet box 6 still holds the last maximum
    // and the curve can be plotted.
    cmdELEFAN1[kPrint]->setEnabled(idle && ((tab == kKScanTab && scanPlotShown_) ||
                                            (tab == kSurfaceTab && surface_.has_value()) ||
                                            (tab == kSearchTab && spdSearch->MaxRows() >= 1)));
    bool plot = false;
    if (tab == kKScanTab)
        plot = !txtELEFAN1[6]->text().isEmpty();
    else if (tab == kSurfaceTab)
        plot = true;
    else if (tab == kSearchTab)
        plot = spdSearch->MaxRows() >= 1;
    cmdELEFAN1[kPlotVBGF]->setEnabled(idle && plot);
    cmdELEFAN1[kOpen]->setEnabled(idle);
    // Disabling the tabs during a run keeps the inputs and the trend line from changing under a
    // job whose result is still to be applied.
    tabELEFAN1->setEnabled(idle);
}

// ---- loading

void frmELEFAN1::Initialize(const QString& path)
{
    // One run at a time: a load during a computation would replace the data that its result is
    // about to be shown with.
    if (run_.running())
        return;
    // Until the file is taken the window shows the one it holds, name and
    // all; the read's outcome replaces the lot (applyLoad).
    if (QFileInfo(path).size() <= ElefanInlineLoadBytes()) {
        // A small file is read here and applied before Initialize returns. QFileInfo gives size 0
        // for a file that does not exist, so that case also takes this path and its failure is
        // reported by applyLoad.
        applyLoad(path, LoadElefanFile(path));
        return;
    }
    // A large file is read on a worker, the bar showing the records read;
    // the window answers meanwhile and closing it stops the read.
    run_.start<std::shared_ptr<ElefanLoad>>(
        barCompute,
        [path](const ElefanRunControl& control) { return std::make_shared<ElefanLoad>(LoadElefanFile(path, control)); },
        [this, path](const std::shared_ptr<ElefanLoad>& load) {
            // Started through run_ directly and not through runInBackground, which would end with
            // a completion note and mark the search row. The load travels in a shared pointer
            // because the callback gets a const reference: the pointer is const but what it points
            // to is not, so the contents can still be moved out.
            barCompute->setVisible(false);
            applyLoad(path, std::move(*load));
            updateButtons();
        });
    updateButtons();
}

void frmELEFAN1::applyLoad(const QString& path, ElefanLoad&& load)
{
    // The path is set first and clearData leaves box 0 alone, so after a refusal the box and the
    // caption still name the file that was refused.
    txtELEFAN1[0]->setText(path);
    CommitLFQ(path, std::move(load.read)); // shows why a file is not taken
    if (ReadError) {
        clearData();
        return;
    }
    // These steps build on each other. ReadDefaultsELEFAN reads the largest length from box 4,
    // which the header display must have filled, and writes Loo through looText, which needs the
    // decimals of the new file.
    ShowDataFileHeader(DataFileBoxes(txtELEFAN1));
    looDecimals_ = LooDecimalsOfActiveFile();
    chkELEFAN1->setChecked(false);
    ReadDefaultsELEFAN();
    // A file can be read correctly and still be unfit for this analysis. The header and defaults
    // shown above are then wiped again by clearData after the reason has been given.
    if (!load.check.ok) {
        ShowCheck(load.check);
        clearData();
        return;
    }
    data_ = std::move(load.data);
    restructured_ = std::move(load.restructured);
    loaded_ = true;
    sources_->record(load.stamp); // drops every result of the file before

    // Filling a sample list can move its current index and so fill its partner with lengths. The
    // length lists are therefore emptied afterwards, which leaves them blank until the user picks
    // a sample.
    for (QComboBox* list : {txtSS, txtSS2, SSample})
        FillSampleNumbers(*list, data_->numSamples);
    for (QComboBox* list : {txtSL, txtSL2, SLength})
        list->clear();
    updateButtons();
}

void frmELEFAN1::clearData()
{
    sources_->clear(); // and with it every result shown
    loaded_ = false;
    data_.reset();
    restructured_.reset();
    // Box 0 keeps the path. In the parameter boxes the Loo limits, scan value and seed and the K
    // limits and seed go, as they derive from the file, while the step sizes stay as the user left
    // them.
    for (int i = 1; i <= 5; ++i)
        txtELEFAN1[static_cast<std::size_t>(i)]->clear();
    for (QLineEdit* box : {txtLoo[0], txtLoo[1], txtLoo[2], txtLoo[3], txtK[0], txtK[1], txtK[2]})
        box->clear();
    for (QComboBox* list : {txtSS, txtSL, txtSS2, txtSL2, SSample, SLength}) {
        // Clearing a sample list would otherwise signal a change of index and run
        // fillStartingLengths on the partner list, which this loop clears itself.
        const QSignalBlocker block(list);
        list->clear();
    }
    updateButtons();
}

void frmELEFAN1::dropResults()
{
    // The scan and its plot go before the tick is removed, since applyTrendLineTick redraws the
    // bare scan as long as scanPlotShown_ is true. The final updateButtons is needed because
    // emptying the result boxes and the search grid after clearKScanPlot changes what may be
    // plotted or printed.
    scan_.reset();
    clearKScanPlot();
    for (int i = 6; i <= 19; ++i)
        txtELEFAN1[static_cast<std::size_t>(i)]->clear();
    chkELEFAN1->setChecked(false);
    clearSurfaceGrid();
    InitializeAutoSearch();
    searchFile_ = {};
    searchOrigin_ = ResultOrigin();
    updateButtons();
}

void frmELEFAN1::ReadDefaultsELEFAN()
{
    // The call below is qualified with :: because this method has the same name and would hide the
    // free function. Setting the boxes also fires their textChanged slots, so new limits or a new
    // scan Loo clear the surface or the plot as if typed.
    const float lmax = ConvertTextToSingle(txtELEFAN1[4]->text());
    const ElefanDefaults d =
        ::ReadDefaultsELEFAN(lmax, ActiveDataHeader.ClassInterval, UnitNamed(ActiveDataHeader.Unit));
    txtLoo[0]->setText(looText(d.surfaceLooFrom));
    txtLoo[1]->setText(looText(d.surfaceLooTo));
    txtLoo[2]->setText(looText(d.scanLoo));
    txtLoo[3]->setText(looText(d.scanLoo));
    // The step of Loo follows the scale of the file (0.10 in whole units,
    // 0.00010 for fish in metres, as 0.10 in millimetres) while it is the default of
    // the file before; a step the user typed stays.
    const QString step = looText(d.stepLoo);
    // Empty only before the first file, when the box still holds the text set in buildSearchTab.
    // Say that is 0.10 and the file asks for 0.00010: the box equals the old default and is
    // replaced. If the user then types 0.05, the next file finds 0.05 against 0.00010 and leaves
    // it. The stored default moves on in both cases, so a typed step that happens to equal it
    // counts as the default.
    if (looStepDefault_.isEmpty())
        looStepDefault_ = txtLoo[4]->text();
    if (txtLoo[4]->text() == looStepDefault_ && step != looStepDefault_)
        txtLoo[4]->setText(step);
    looStepDefault_ = step;
    txtK[0]->setText(Format2(d.surfaceKFrom));
    txtK[1]->setText(Format2(d.surfaceKTo));
    txtK[2]->setText(Format2(d.seedK));
    for (QLineEdit* box : {txtC[0], txtC[1], txtC[2], txtC[4], txtWP[0], txtWP[1], txtWP[2], txtWP[4]})
        box->setText(QStringLiteral("0.00"));
    txtC[1]->setEnabled(false);
    txtWP[1]->setEnabled(false);
}

QString frmELEFAN1::looText(double value) const
{
    // Loo is written with the decimals of the loaded file, not a fixed two, so that small units do
    // not round it away.
    return FormatDecimals(value, looDecimals_);
}

QString frmELEFAN1::startLengthText(float length) const
{
    // The pattern follows the class width and unit of the file, with two plain decimals when no
    // file is loaded. The texts in the length lists are parsed back by readList, so the decimals
    // given here are also the precision the computation receives.
    return FormatNumber(length, data_ ? StepLabelPattern(data_->smallestML, data_->classInterval / 2.0,
                                                         data_->classInterval, data_->unit, 2)
                                      : QStringLiteral("0.00"));
}

void frmELEFAN1::fillStartingLengths(QComboBox* samples, QComboBox* lengths)
{
    lengths->clear();
    if (!data_ || samples->currentIndex() < 0)
        return;
    // The number comes back from the list's text as a float and is rounded to the nearest whole
    // sample number before the lengths are looked up.
    const int s = static_cast<int>(std::nearbyint(ConvertTextToSingle(samples->currentText())));
    for (const float length : StartingLengths(*data_, s))
        lengths->addItem(startLengthText(length));
    // A list selects its first item by itself when items are added to it while empty. Resetting to
    // -1 leaves the length unchosen, which readList reports as 0, until the user picks one.
    lengths->setCurrentIndex(-1);
}

// ---- the result grids and the K-scan plot

void frmELEFAN1::InitializeAutoSearch()
{
    // Row 0 and column 0 carry the headings, so results start at row 1. Having no rows is how the
    // rest of the class recognises that there is no search result.
    SpreadGrid& grid = *spdSearch;
    grid.ClearRange(-1, -1, -1, -1, false);
    grid.SetMaxCols(7);
    grid.SetMaxRows(0);
    const QString headings[8] = {QStringLiteral("Base"), QStringLiteral("Loo"), QStringLiteral("K"),
                                 QStringLiteral("C"),    QStringLiteral("WP"),  QStringLiteral("SS"),
                                 QStringLiteral("SL"),   QStringLiteral("Rn")};
    for (int c = 0; c <= 7; ++c)
        grid.SetText(c, 0, headings[c]);
    grid.SetRowHeight(0, 14);
    grid.SetColWidth(5, 6);
    searchRows_ = 0;
}

void frmELEFAN1::DisplayResults(const SearchRow& row)
{
    SpreadGrid& grid = *spdSearch;
    // Appends below the last row, so the grid must have been reset before a new search. Columns 1
    // to 6 are Loo, K, C, WP, sample and length, the order in which plotVBGFCurve hands them on,
    // and column 7 is the score. The plot and the report read these cells back, so the decimals
    // written here are what they get.
    const int r = grid.MaxRows() + 1;
    grid.SetMaxRows(r);
    grid.SetText(0, r, QString::number(r));
    const float values[5] = {row.loo, row.k, row.c, row.wp, row.startSample};
    for (int c = 1; c <= 5; ++c)
        grid.SetText(c, r, c == 1 ? looText(values[0]) : Format2(values[c - 1]));
    grid.SetText(6, r, startLengthText(row.startLength));
    grid.SetText(7, r, Format3(row.score));
    grid.SetRow(r);
    searchRows_ = r;
}

void frmELEFAN1::clearKScanPlot()
{
    // Only the picture and its flag are reset. The scan stays in scan_, but with the flag down
    // neither the trend line nor Print will use it.
    picELEFAN1->clear();
    picELEFAN1->update();
    scanPlotShown_ = false;
    updateButtons();
}

void frmELEFAN1::clearTrendBoxes()
{
    for (int i = 13; i <= 19; ++i)
        txtELEFAN1[static_cast<std::size_t>(i)]->clear();
}

void frmELEFAN1::clearSurfaceGrid()
{
    EmptyResultGrid(*grdELEFAN1);
    surface_.reset();
    updateButtons();
}

void frmELEFAN1::applyTrendLineTick(bool ticked)
{
    // The result boxes stay enabled (read-only, like the boxes of the
    // scan's maximum): they are shown or hidden, never greyed out.
    for (QWidget* widget : trendColumn_)
        widget->setVisible(ticked);
    // Ticking starts from the reset width and computes the trend line at once; without a scan on
    // show ShowKScanSelection just empties its boxes. Unticking redraws the scan without the line,
    // but only if a scan is on show.
    if (ticked) {
        hscrELEFAN1->setEnabled(true);
        ResetTrendWidth(trendControls());
        for (int i = 13; i <= 16; ++i)
            txtELEFAN1[static_cast<std::size_t>(i)]->clear();
        ShowKScanSelection();
    } else {
        if (scanPlotShown_)
            ShowBareKScan(pictures());
        hscrELEFAN1->setEnabled(false);
    }
}

void frmELEFAN1::ShowKScanSelection()
{
    // The trend line belongs to the scan on show; without one there is nothing to smooth.
    if (!scan_ || !scanPlotShown_) {
        clearTrendBoxes();
        return;
    }
    const ElefanMaximum& scanMax = scan_->maximum;
    // Works on the stored table of the scan alone, so it needs no background job and can follow
    // the scroll bar. A scan varies only K, which is why Loo, C and WP are passed in from the
    // scan's maximum.
    const KScanTrendResult trend =
        ComputeKScanTrend(scan_->table, hscrELEFAN1->value(), scanMax.loo, scanMax.c, scanMax.wp);
    ShowKScanTrend(pictures(), trend, KScanValues());
    const ElefanMaximum& m = trend.maximum;
    // From here on the shared values are those of the trend line's maximum and no longer those of
    // the scan itself.
    CurrentLoo = m.loo;
    CurrentK = m.k;
    StartSample = m.startSample;
    StartLength = m.startLength;
    txtELEFAN1[13]->setText(looText(m.loo));
    txtELEFAN1[14]->setText(Format3(m.k));
    txtELEFAN1[15]->setText(Format3(m.c));
    txtELEFAN1[16]->setText(Format3(m.wp));
    txtELEFAN1[17]->setText(FormatNumber(m.startSample, QStringLiteral("0")));
    txtELEFAN1[18]->setText(startLengthText(m.startLength));
    txtELEFAN1[19]->setText(Format3(m.score));
}

// ---- buttons

void frmELEFAN1::cmdELEFAN1_Click(int index)
{
    switch (index) {
    case kCompute:
        if (run_.running())
            return;
        // Repeats what updateButtons already enforces, because the compute methods dereference
        // data_ and need a loaded file.
        if (!loaded_) {
            RefuseAction(QStringLiteral("Please open a grouped length-frequency file before computing."));
            return;
        }
        switch (tabELEFAN1->currentIndex()) {
        case kKScanTab:
            computeKScan();
            break;
        case kSurfaceTab:
            computeSurface();
            break;
        case kSearchTab:
            computeSearch();
            break;
        default:
            break; // nothing to compute on the General tab
        }
        break;
    case kPrint:
        printResults();
        break;
    case kClose:
        close();
        break;
    case kOpen:
        openFile();
        break;
    case kPlotVBGF:
        plotVBGFCurve();
        break;
    default:
        break;
    }
}

bool frmELEFAN1::readBox(const QLineEdit* box, const QString& quantity, float& value) const
{
    bool ok = true;
    // The box is overwritten into value even when the text is refused, so callers must not use it
    // after false. Infinite values and NaN are refused along with text that is no number. Callers
    // chain their reads with ||, which stops at the first bad box and so gives one message, not
    // several.
    value = ConvertTextToSingle(box->text(), &ok);
    if (!ok || !std::isfinite(value)) {
        ShowMessage(QStringLiteral("The input for ") + quantity + QStringLiteral(" is invalid. Please check input."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input"));
        return false;
    }
    return true;
}

float frmELEFAN1::readList(const QComboBox* list)
{
    // 0 stands for no choice made, and is passed on to the input checks as it is.
    return list->currentIndex() < 0 ? 0.0f : ConvertTextToSingle(list->currentText());
}

void frmELEFAN1::computeKScan()
{
    StartSample = readList(txtSS);
    StartLength = readList(txtSL);
    KScanInput input;
    if (!readBox(txtLoo[2], QStringLiteral("the asymptotic length (Loo)"), input.loo) ||
        !readBox(txtC[2], QStringLiteral("the amplitude of oscillation (C)"), input.c) ||
        !readBox(txtWP[2], QStringLiteral("the winter point (WP)"), input.wp))
        return;
    input.fixStart = chkSP->isChecked();
    input.startSample = StartSample;
    input.startLength = StartLength;
    const ElefanCheck check = CheckKScanInput(input);
    if (!check.ok) {
        ShowCheck(check);
        return;
    }
    // The old picture is painted over in white before the job starts and the flag goes down with
    // it, so a scan that is cancelled leaves nothing that could be printed. scan_ and the result
    // boxes keep the previous scan until applyKScan replaces them.
    picELEFAN1->setScale(0, 0, 100, 100);
    picELEFAN1->drawBox(0, 0, 100, 100, kColorWhite, true);
    scanPlotShown_ = false;
    // The job works on its own copies of these members and of the input, so the worker does not
    // reach into the window while the GUI thread uses it.
    auto data = data_;
    auto restructured = restructured_;
    runInBackground<KScanResult>(
        barCompute,
        [data, restructured, input](const ElefanRunControl& control) {
            return ComputeELEFANKScan(*data, *restructured, input, control);
        },
        [this, input](const KScanResult& result) { applyKScan(result, input); }, QStringLiteral("K-scan completed."));
}

void frmELEFAN1::applyKScan(const KScanResult& result, const KScanInput& input)
{
    ShowKScan(pictures(), input.loo, data_ ? data_->unit : kUnnamedUnit, result.table, kKScanRows);
    // Both scan_ and the flag must be set before the end of this method, as ShowKScanSelection
    // tests them. The input is kept as it was when the job started, because the report states from
    // it whether the starting point was fixed.
    scan_ = result;
    scanInput_ = input;
    scanPlotShown_ = true;
    const ElefanMaximum& m = result.maximum;
    CurrentLoo = m.loo;
    CurrentK = m.k;
    CurrentC = m.c;
    CurrentWP = m.wp;
    StartSample = m.startSample;
    StartLength = m.startLength;
    txtELEFAN1[6]->setText(looText(m.loo));
    txtELEFAN1[7]->setText(Format3(m.k));
    txtELEFAN1[8]->setText(Format3(m.c));
    txtELEFAN1[9]->setText(Format3(m.wp));
    txtELEFAN1[10]->setText(FormatNumber(m.startSample, QStringLiteral("0")));
    txtELEFAN1[11]->setText(startLengthText(m.startLength));
    txtELEFAN1[12]->setText(Format3(m.score));
    // The trend line follows the new scan; without it its old maximum would be handed on.
    if (chkELEFAN1->isChecked())
        ShowKScanSelection();
    else
        clearTrendBoxes();
}

void frmELEFAN1::computeSurface()
{
    // Taken from the lists of this tab; the K-scan and the search have their own. With nothing
    // chosen both are 0.
    StartSample = readList(txtSS2);
    StartLength = readList(txtSL2);
    SurfaceInput input;
    if (!readBox(txtLoo[0], QStringLiteral("the asymptotic length (Loo)"), input.looFrom) ||
        !readBox(txtLoo[1], QStringLiteral("the asymptotic length (Loo)"), input.looTo) ||
        !readBox(txtK[0], QStringLiteral("the VBGF growth constant (K)"), input.kFrom) ||
        !readBox(txtK[1], QStringLiteral("the VBGF growth constant (K)"), input.kTo) ||
        !readBox(txtC[0], QStringLiteral("the amplitude of oscillation (C)"), input.c) ||
        !readBox(txtWP[0], QStringLiteral("the winter point (WP)"), input.wp))
        return;
    input.startSample = StartSample;
    input.startLength = StartLength;
    const ElefanCheck check = CheckResponseSurfaceInput(input);
    if (!check.ok) {
        ShowCheck(check);
        return;
    }
    // Copied for the worker as in the K-scan.
    auto data = data_;
    auto restructured = restructured_;
    runInBackground<ResponseSurface>(
        barCompute,
        [data, restructured, input](const ElefanRunControl& control) {
            return ComputeELEFANResponseSurface(*data, *restructured, input, control);
        },
        [this, input](const ResponseSurface& surface) { applySurface(surface, input); },
        QStringLiteral("Response surface completed."));
}

void frmELEFAN1::applySurface(const ResponseSurface& surface, const SurfaceInput& input)
{
    // Each cell is coloured by where its score lies between the smallest and largest score of this
    // surface, so colours cannot be compared between two surfaces.
    FillSurfaceGrid(
        *grdELEFAN1, surface.looHeading, surface.kHeading, surface.score,
        [&surface](float score) { return SurfaceCellColour(score, surface.min, surface.max); }, looDecimals_);
    surface_ = surface;
    surfaceInput_ = input;
    // Loo and K are taken at index kSurfaceSize of each axis and not looked up from the scores, so
    // they do not mark a best fit. C, WP and the starting point are constant over the surface and
    // come from the input.
    CurrentLoo = surface.loo(kSurfaceSize);
    CurrentK = surface.k(kSurfaceSize);
    CurrentC = input.c;
    CurrentWP = input.wp;
    StartSample = input.startSample;
    StartLength = input.startLength;
}

void frmELEFAN1::computeSearch()
{
    // DisplayResults appends, so the old rows must go before a run. This happens ahead of the
    // checks, so a refused input also leaves the grid empty.
    InitializeAutoSearch();
    SearchInput input;
    if (!readBox(txtLoo[3], QStringLiteral("the seed of Loo"), input.seedLoo) ||
        !readBox(txtK[2], QStringLiteral("the seed of K"), input.seedK) ||
        !readBox(txtC[4], QStringLiteral("the seed of C"), input.seedC) ||
        !readBox(txtWP[4], QStringLiteral("the seed of WP"), input.seedWP) ||
        !readBox(txtLoo[4], QStringLiteral("the step of Loo"), input.stepLoo) ||
        !readBox(txtK[3], QStringLiteral("the step of K"), input.stepK) ||
        !readBox(txtC[3], QStringLiteral("the step of C"), input.stepC) ||
        !readBox(txtWP[3], QStringLiteral("the step of WP"), input.stepWP))
        return;
    input.constantStart = optSearch[1]->isChecked();
    input.startSample = readList(SSample);
    input.startLength = readList(SLength);
    const ElefanCheck check = CheckSearchInput(input, *data_);
    if (!check.ok) {
        ShowCheck(check);
        return;
    }
    // Together with the origin and the input this fixes what the search report will say. The seed
    // and step boxes can be edited afterwards without clearing the grid, so the report could not
    // rely on them.
    for (std::size_t i = 0; i < searchFile_.size(); ++i)
        searchFile_[i] = txtELEFAN1[i]->text();
    searchOrigin_ = sources_->origin();
    searchInput_ = input;
    auto data = data_;
    auto restructured = restructured_;
    runInBackground<SearchResult>(
        barSearch,
        [data, restructured, input](const ElefanRunControl& control) {
            return RunAutomaticSearch(*data, *restructured, input, control);
        },
        [this](const SearchResult& result) { applySearch(result); }, QStringLiteral("Search completed."));
}

void frmELEFAN1::applySearch(const SearchResult& result)
{
    // The rows are shown together once the search has ended. The last one is taken as its outcome,
    // here as well as in plotVBGFCurve and in the marking done by finishCompute.
    for (const SearchRow& row : result.rows)
        DisplayResults(row);
    if (!result.rows.empty()) {
        const SearchRow& last = result.rows.back();
        CurrentLoo = last.loo;
        CurrentK = last.k;
        CurrentC = last.c;
        CurrentWP = last.wp;
        StartSample = last.startSample;
        StartLength = last.startLength;
    }
    barSearch->setValue(barSearch->maximum());
}

// Ends every computation that ran: progress hidden, the last result row of
// the search marked, and the note that says which work is done.
void frmELEFAN1::finishCompute(const QString& completed)
{
    barSearch->setVisible(false);
    barCompute->setVisible(false);
    // This also runs after a K-scan or a surface; if the grid then holds an earlier search, the
    // same last row is simply marked again.
    const int last = spdSearch->MaxRows();
    if (last >= 1)
        spdSearch->model()->SetBackColor(0, last, -1, last, QColor(255, 255, 0));
    ShowMessage(completed, MsgButtons::OK, MsgIcon::Information, QStringLiteral("NOTE!"));
}

template <class Result>
void frmELEFAN1::runInBackground(QProgressBar* bar, std::function<Result(const ElefanRunControl&)> work,
                                 std::function<void(const Result&)> apply, const QString& completed)
{
    // The result is applied first, then the buttons are refreshed, and the completion note comes
    // last, so the window behind the note already shows the finished state. Callers have to name
    // Result, because it cannot be deduced from a lambda passed as a std::function.
    run_.start<Result>(bar, std::move(work), [this, apply = std::move(apply), completed](const Result& result) {
        apply(result);
        updateButtons();
        finishCompute(completed);
    });
    // Called right after the start so that the tabs and buttons are disabled while the job runs.
    updateButtons();
}

void frmELEFAN1::closeEvent(QCloseEvent* event)
{
    // Stops a job still at work, a file being read included, so closing does not have to wait for
    // its result.
    run_.cancel();
    QWidget::closeEvent(event);
}

// ---- output

void frmELEFAN1::printResults()
{
    if (run_.running())
        return;
    const int tab = tabELEFAN1->currentIndex();
    // The search has a report of its own and is handled first; the code below serves only the
    // K-scan and the surface.
    if (tab == kSearchTab && spdSearch->MaxRows() >= 1) {
        OutputSearchReport(SearchReport());
        return;
    }
    const bool ready = (tab == kKScanTab && scanPlotShown_) || (tab == kSurfaceTab && surface_.has_value());
    if (!ready) {
        RefuseAction(QStringLiteral("There is no result to print on this tab. Please compute it first."));
        return;
    }
    std::array<QString, 6> fileValues;
    for (std::size_t i = 0; i < 6; ++i)
        fileValues[i] = txtELEFAN1[i]->text();
    const QString date = ReportDateTime(QDateTime::currentDateTime());
    // Both the K-scan report and the surface input are prepared whichever of the two tabs is open,
    // and the tab index is passed along with them.
    auto report = KScanReport(fileValues, date);

    OutputELEFANResults(*picELEFAN1, std::move(report), tab, *grdOutELEFAN1, surfaceReportInput(fileValues, date));
}

std::unique_ptr<frmOutELEFAN1> frmELEFAN1::KScanReport(const std::array<QString, 6>& fileValues,
                                                       const QString& date) const
{
    const bool trend = chkELEFAN1->isChecked();
    // The printed parameters follow the tick: for K this is box 14 with the trend line and box 7
    // without it.
    const std::size_t first = trend ? 13 : 6;
    std::array<QString, 7> parameterValues;
    for (std::size_t i = 0; i < 7; ++i)
        parameterValues[i] = txtELEFAN1[first + i]->text();
    // What the values rest on: the K scanned (Loo, C and WP are those
    // printed), whether the starting point was fixed, and whether they are
    // the scan's own maximum or that of its trend line.
    const std::vector<float> ks = KScanValues();
    ReportBasis basis;
    if (!ks.empty())
        basis.push_back({QStringLiteral("K scanned (/yr.):"), Format2(ks.front()) + QStringLiteral(" to ") +
                                                                  Format2(ks.back()) +
                                                                  QStringLiteral(" (%1 values)").arg(ks.size())});
    basis.push_back({QStringLiteral("Starting point:"),
                     scanInput_.fixStart ? QStringLiteral("fixed") : QStringLiteral("best for each K")});
    basis.push_back(
        {QStringLiteral("Maximum of:"), trend ? QStringLiteral("the trend line (width %1)").arg(lblTrendWidth->text())
                                              : QStringLiteral("the K-scan")});
    auto report = std::make_unique<frmOutELEFAN1>();
    report->SetReport(date, fileValues, parameterValues, basis);
    // The report gets the window's current sources; a search report gets the origin stored when
    // the search began.
    report->setSources(*sources_);
    return report;
}

SurfaceReportInput frmELEFAN1::surfaceReportInput(const std::array<QString, 6>& fileValues, const QString& date) const
{
    SurfaceReportInput surface;
    for (const QString& text : fileValues)
        surface.fileTexts << text;
    surface.date = date;
    surface.looDecimals = looDecimals_;
    if (surface_) {
        // The values the surface was computed with, not the boxes' texts,
        // which may have changed since.
        surface.cText = SingleToText(surfaceInput_.c);
        surface.wpText = SingleToText(surfaceInput_.wp);
        surface.startSampleText = SingleToText(surfaceInput_.startSample);
        surface.startLengthText = SingleToText(surfaceInput_.startLength);
        // Points into surface_ and does not copy it, so the returned input may only be used while
        // the surface stays as it is. An edit of a limit or a new file resets it.
        surface.surface = &*surface_;
    } else {
        // Without a surface, as when the K-scan is printed, the texts come from the boxes and no
        // surface is attached.
        surface.cText = txtC[0]->text();
        surface.wpText = txtWP[0]->text();
    }
    return surface;
}

std::unique_ptr<frmOutELEFAN1> frmELEFAN1::SearchReport() const
{
    std::vector<std::array<QString, 7>> rows;
    for (int r = 1; r <= spdSearch->MaxRows(); ++r) {
        std::array<QString, 7> row;
        // Grid column c goes to row[c - 1], so row[4] below is column 5, the starting sample: a
        // cell reading 3.00 is printed as 3.
        for (int c = 1; c <= 7; ++c)
            row[static_cast<std::size_t>(c - 1)] = spdSearch->Text(c, r);
        // The grid shows the starting sample with two decimals; the report
        // gives it as the sample number it is.
        row[4] = FormatNumber(GetCellSingle(*spdSearch, 5, r, 0.0f), QStringLiteral("0"));
        rows.push_back(row);
    }
    // What the search started from, as it ran.
    const SearchInput& in = searchInput_;
    const auto four = [](float loo, float k, float c, float wp) {
        return QStringList{SingleToText(loo), SingleToText(k), SingleToText(c), SingleToText(wp)}.join(
            QStringLiteral(" / "));
    };
    const ReportBasis basis{
        {QStringLiteral("Seeds (Loo / K / C / WP):"), four(in.seedLoo, in.seedK, in.seedC, in.seedWP)},
        {QStringLiteral("Steps (Loo / K / C / WP):"), four(in.stepLoo, in.stepK, in.stepC, in.stepWP)},
        {QStringLiteral("Starting point:"), in.constantStart
                                                ? QStringLiteral("constant: sample %1, length %2")
                                                      .arg(SingleToText(in.startSample), SingleToText(in.startLength))
                                                : QStringLiteral("variable")}};
    auto report = std::make_unique<frmOutELEFAN1>();
    report->SetSearchReport(ReportDateTime(QDateTime::currentDateTime()), searchFile_, rows, basis);
    report->setSources(searchOrigin_);
    return report;
}

bool frmELEFAN1::ReadyToPrint()
{
    // A search is confirmed against the origin recorded when it started, the other results against
    // the file now loaded.
    if (tabELEFAN1->currentIndex() == kSearchTab && spdSearch->MaxRows() >= 1)
        return searchOrigin_.confirm();
    return sources_->confirmCurrent();
}

bool frmELEFAN1::PrintFile(QPrinter& printer)
{
    // Chooses the result by the same conditions as printResults, but sends it straight to the
    // given printer. False means that nothing was printed.
    const int tab = tabELEFAN1->currentIndex();
    if (tab == kSearchTab && spdSearch->MaxRows() >= 1)
        return SearchReport()->PrintForm(printer);
    std::array<QString, 6> fileValues;
    for (std::size_t i = 0; i < 6; ++i)
        fileValues[i] = txtELEFAN1[i]->text();
    const QString date = ReportDateTime(QDateTime::currentDateTime());
    if (tab == kKScanTab && scanPlotShown_) {
        const std::unique_ptr<frmOutELEFAN1> report = KScanReport(fileValues, date);
        // A new report has no plot of its own, so the picture now on the K-scan tab, with the
        // trend line if that is drawn, is copied into it before printing.
        report->picOut(0)->setPicture(picELEFAN1->image());
        return report->PrintForm(printer);
    }
    if (tab == kSurfaceTab && surface_) {
        if (!sources_->confirmCurrent())
            return false;
        const std::vector<QStringList> cells = BuildSurfaceReportCells(surfaceReportInput(fileValues, date));
        FillSurfaceReportGrid(*grdOutELEFAN1, cells);
        return PrintSurfaceReport(printer, cells);
    }
    return false;
}

void frmELEFAN1::plotVBGFCurve()
{
    if (run_.running())
        return;
    // Opens the plot only. Where the tab has parameters to offer they are stored first with
    // SaveGrowthParameters.
    const auto show = [this] { ShowGrowthCurvePlot(this, showVBGFPlot); };
    switch (tabELEFAN1->currentIndex()) {
    case kKScanTab: {
        if (txtELEFAN1[6]->text().isEmpty()) {
            RefuseAction(QStringLiteral("There are no growth parameters to plot yet. Please compute the K-scan first."));
            return;
        }
        std::array<QString, 6> values;
        // Boxes 6 to 11 are Loo, K, C, WP, starting sample and starting length; the score in box
        // 12 is left out. They hold the maximum of the scan itself, also while the trend line is
        // ticked.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = txtELEFAN1[6 + i]->text();
        SaveGrowthParameters(values);
        show();
        break;
    }
    case kSurfaceTab:
        // This tab stores no parameters before opening the plot, hence the question: the user has
        // to type them in there.
        if (ShowMessage(QStringLiteral("Please note that the 'Response Surface' routine cannot determine the "
                                       "parameters to plot. However, you may encode the parameters manually. Do you "
                                       "want to continue?"),
                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("WARNING!")) == MsgResult::Yes)
            show();
        break;
    case kSearchTab: {
        const int r = spdSearch->MaxRows();
        if (r < 1) {
            RefuseAction(QStringLiteral("There are no growth parameters to plot yet. Please run the search first."));
            return;
        }
        std::array<QString, 6> values;
        // Takes the last row, the outcome of the search, and leaves out the score in column 7.
        // Column c becomes values[c - 1], the same order as the boxes of the K-scan.
        for (int c = 1; c <= 6; ++c)
            values[static_cast<std::size_t>(c - 1)] = ShortestSingleText(GetCellSingle(*spdSearch, c, r, 0.0f));
        SaveGrowthParameters(values);
        show();
        break;
    }
    default:
        break;
    }
}

void frmELEFAN1::openFile()
{
    if (run_.running())
        return;
    const QString name = AskGroupedFileName();
    // An empty name means that no file was chosen; the loaded file and its results stay as they
    // are.
    if (name.isEmpty())
        return;
    Initialize(name);
}
