/*
 * Runs a K-scan at one Loo, or a table of scores over ranges of Loo and K, on a grouped
 * length-frequency file and shows, prints or hands on the result. Initialize reads the file into
 * data_, a compute method checks the typed limits and starts a background run, and the matching
 * apply method puts the outcome in the controls and in scan_ or surface_. Editing an input can
 * make a result stale, which scanPrintable_ records for the scan and an emptied surface_ for the
 * table. updateButtons derives what may be pressed from these members, so it has to follow each
 * change to them.
 */
#include "analyses/growth_lf/frmShepherd.h"
#include "analyses/growth_lf/ElefanOutput.h"

#include "common/ActionRefusal.h"
#include "common/GroupedFileButtons.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/SignificantDigits.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmShepherd", frmShepherd)

namespace {
const QString kYellowStyle = QStringLiteral("background-color: rgb(255, 255, 192);");

QString Format2(double v)
{
    return FormatNumber(v, QStringLiteral("0.00"));
}

QString Format3(double v)
{
    return FormatNumber(v, QStringLiteral("0.000"));
}
} // namespace

frmShepherd::frmShepherd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmShepherd"));
    setWindowTitle(QStringLiteral("Shepherd's Method..."));
    auto* layout = new QVBoxLayout(this);
    lblShepherd15 =
        new QLabel(QStringLiteral("Maximizing Non-Parametric Scoring of VBGF Fit Using Shepherd's Method"), this);
    QFont bold = lblShepherd15->font();
    bold.setBold(true);
    lblShepherd15->setFont(bold);
    layout->addWidget(lblShepherd15);

    // The position of a caption is the index that connectControls passes to cmdShepherd_Click, so
    // the order must match the command constants tested there.
    const QString captions[5] = {QStringLiteral("C&ompute"), QStringLiteral("&Print..."), QStringLiteral("&Close"),
                                 QStringLiteral("..."), QStringLiteral("Plot VBGF Curve")};
    for (int i = 0; i < 5; ++i) {
        cmdShepherd[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmdShepherd[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdShepherd_%1").arg(i));
    }
    // One array serves three groups: 0 to 5 describe the file (0 is its path), 6 to 10 hold the
    // maximum of the scan, and 11 to 15 the maximum on the trend line. The last two groups list
    // Loo, K, starting sample, starting length and score in the same order, five apart.
    for (std::size_t i = 0; i < txtShepherd.size(); ++i) {
        txtShepherd[i] = new QLineEdit(this);
        if (i != 0)
            MakeReadOut(txtShepherd[i]);
        if (i >= 6)
            txtShepherd[i]->setAlignment(Qt::AlignRight);
    }
    txtShepherd[0]->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 192);"));
    for (auto& box : txtLoo)
        box = new QLineEdit(this);
    for (std::size_t i = 0; i < txtK.size(); ++i)
        txtK[i] = new QLineEdit(this);

    // The pages take over buttons and boxes that already exist, so the tabs can be built only
    // after the loops above. Their order must match the tab constants compared with
    // currentIndex().
    tabShepherd = new QTabWidget(this);
    tabShepherd->addTab(buildGeneralTab(), QStringLiteral("&General"));
    tabShepherd->addTab(buildKScanTab(), QStringLiteral("&K Scan"));
    tabShepherd->addTab(buildSurfaceTab(), QStringLiteral("Response &Surface"));
    // A user starts with the file on the General tab.
    tabShepherd->setCurrentIndex(kGeneralTab);
    layout->addWidget(tabShepherd, 1);

    barCompute = new QProgressBar(this);
    barCompute->setVisible(false);
    layout->addWidget(barCompute);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdShepherd[kPlotVBGF]);
    buttons->addStretch();
    buttons->addWidget(cmdShepherd[kCompute]);
    buttons->addWidget(cmdShepherd[kPrint]);
    buttons->addWidget(cmdShepherd[kClose]);
    layout->addLayout(buttons);
    // Has to exist before a file is loaded, because Initialize and clearData call it without a
    // test.
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    // Connected only now that the pages have created the picture, the tick and the scroll bar, and
    // before loading, so that the path set by Initialize reaches the window title.
    connectControls();
    SetTopMost(this, true);
    const QString path = ActiveFilePath();
    // The last three letters decide, in either case: "catch.lfq" gives "LFQ" and is loaded, while
    // other endings leave the window empty.
    if (path.right(3).toUpper() == QLatin1String("LFQ"))
        Initialize(path);
    // Needed when nothing was loaded, since Initialize was then not there to set the buttons.
    updateButtons();
}

// The functions handed to the run hold a pointer to this window, so the run is cancelled before
// the members go.
frmShepherd::~frmShepherd()
{
    run_.cancel();
}

QWidget* frmShepherd::buildGeneralTab()
{
    auto* page = new QWidget;
    LayOutDataFileTab(page, DataFileBoxes(txtShepherd), cmdShepherd[kOpen]);
    return page;
}

QWidget* frmShepherd::buildKScanTab()
{
    auto* page = new QWidget;
    auto* input = new QGroupBox(QStringLiteral("Parameters for K-scan"), page);
    auto* inputGrid = new QGridLayout(input);
    auto* hint = new QLabel(QStringLiteral("Enter the asymptotic length (Loo) for the K-scan plot: "), input);
    hint->setWordWrap(true);
    inputGrid->addWidget(hint, 0, 0, 1, 2);
    AddCaptionRow(inputGrid, 1, QStringLiteral("Loo:"), txtLoo[2]);
    txtLoo[2]->setStyleSheet(kYellowStyle);

    const KScanPictures pictures = MakeKScanPictures(page);
    picShepherd = pictures.shown;

    auto* maximum = new QGroupBox(QStringLiteral("Parameters"), page);
    auto* maxGrid = new QGridLayout(maximum);
    maxGrid->addWidget(new QLabel(QStringLiteral("At Maximum Score")), 0, 0, 1, 2);
    const QString captions[5] = {QStringLiteral("Loo:"), QStringLiteral("K:"), QStringLiteral("Starting sample:"),
                                 QStringLiteral("Starting length:"), QStringLiteral("Score:")};
    // Row 0 holds the heading, so box 6 + i goes in row i + 1: the score, box 10, lands in row 5
    // and the trend-line controls begin at row 6.
    for (int i = 0; i < 5; ++i) {
        txtShepherd[static_cast<std::size_t>(6 + i)]->setParent(maximum);
        AddCaptionRow(maxGrid, i + 1, captions[i], txtShepherd[static_cast<std::size_t>(6 + i)]);
    }
    const TrendLineControls trend = AddTrendLineControls(maxGrid, 6, 2, maximum);
    chkShepherd = trend.tick;
    hscrShepherd = trend.width;
    lblTrendWidth = trend.label;

    // Kept for Print and the hand-over; never shown.
    Frame1 = new QGroupBox(QStringLiteral("Parameters at maximum score on trend line"), page);
    auto* trendGrid = new QGridLayout(Frame1);
    // These boxes live in a hidden group, yet their texts are read by printReport and
    // plotVBGFCurve while the trend line is ticked. Removing them as unseen would break both.
    for (int i = 0; i < 5; ++i) {
        txtShepherd[static_cast<std::size_t>(11 + i)]->setParent(Frame1);
        AddCaptionRow(trendGrid, i, captions[i], txtShepherd[static_cast<std::size_t>(11 + i)]);
        txtShepherd[static_cast<std::size_t>(11 + i)]->setEnabled(false);
    }
    Frame1->setVisible(false);

    LayOutKScanTab(page, input, picShepherd, maximum);
    return page;
}

QWidget* frmShepherd::buildSurfaceTab()
{
    auto* page = new QWidget;
    auto* params = new QGroupBox(QStringLiteral("Parameters for Response Surface"), page);
    auto* grid = new QGridLayout(params);
    auto* hint = new QLabel(QStringLiteral("Enter the lower and upper limit of Loo and K. To make a parameter constant, "
                                           "enter the same value for lower and upper limit."),
                            params);
    hint->setWordWrap(true);
    grid->addWidget(hint, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Parameters")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("From")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("To")), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Loo:")), 2, 0);
    grid->addWidget(txtLoo[0], 2, 1);
    grid->addWidget(txtLoo[1], 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("K:")), 3, 0);
    grid->addWidget(txtK[0], 3, 1);
    grid->addWidget(txtK[1], 3, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Scores: Shepherd's Method")));
    grdShepherd = new SpreadGrid(page);
    // The table has no columns or rows until applySurface fills it.
    grdShepherd->SetMaxCols(0);
    grdShepherd->SetMaxRows(0);
    right->addWidget(grdShepherd, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(params);
    left->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    return page;
}

void frmShepherd::connectControls()
{
    for (int i = 0; i < 5; ++i)
        connect(cmdShepherd[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdShepherd_Click(i); });
    // The score table belongs to the limits it was computed for, so a change to either Loo limit
    // discards it. Setting new defaults in code triggers this too, since textChanged also follows
    // setText.
    for (QLineEdit* box : {txtLoo[0], txtLoo[1]})
        connect(box, &QLineEdit::textChanged, this, [this] { clearSurfaceGrid(); });
    connect(txtLoo[2], &QLineEdit::textChanged, this, [this] {
        // The plot belongs to the Loo it was scanned at; the values at the
        // maximum stay those of the last scan until the next one. Unticking
        // the trend line puts the last scan's plot back.
        picShepherd->clear();
        picShepherd->update();
        clearTrendBoxes();
        chkShepherd->setChecked(false);
        hscrShepherd->setValue(3);
        // The scan on record no longer matches the box: nothing to print
        // until the next scan.
        scanPrintable_ = false;
        updateButtons();
    });
    connect(chkShepherd, &QCheckBox::toggled, this, [this](bool on) { applyTrendTick(on); });
    ConnectTrendWidth(this, trendControls(), [this] { computeTrendLine(); });
    connect(tabShepherd, &QTabWidget::currentChanged, this, [this] { updateButtons(); });
    connect(txtShepherd[0], &QLineEdit::textChanged, this,
            [this](const QString& path) { setWindowTitle(QStringLiteral("Shepherd's Method [") + path + QStringLiteral("]...")); });
}

// Sets every button from the state of the run, the data, the results and the tab in front. It only
// reads state, so it can be called at any time and as often as needed.
void frmShepherd::updateButtons()
{
    const bool idle = !run_.running();
    const int tab = tabShepherd->currentIndex();
    cmdShepherd[kCompute]->setEnabled(idle && data_ != nullptr);
    // Print depends on the tab: the K-scan needs a stored scan that still matches its Loo box, the
    // surface needs its stored table. The General tab has nothing to print.
    cmdShepherd[kPrint]->setEnabled(idle && ((tab == kKScanTab && scan_.has_value() && scanPrintable_) ||
                                             (tab == kSurfaceTab && surface_.has_value())));
    cmdShepherd[kPlotVBGF]->setEnabled(idle);
    cmdShepherd[kOpen]->setEnabled(idle);
    chkShepherd->setEnabled(idle);
    hscrShepherd->setEnabled(idle && chkShepherd->isChecked());
}

// ---- loading

void frmShepherd::Initialize(const QString& path)
{
    // A file cannot be exchanged during a run: the result would come back for data that is no
    // longer loaded.
    if (run_.running())
        return;
    txtShepherd[0]->setText(path);
    // Taken before the file is read. If the file changes during the read, the recorded stamp is
    // the older one and does not pass for the new contents.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError) {
        clearData();
        return;
    }
    // A new object replaces the old one instead of changing it, so whoever still holds the earlier
    // pointer keeps consistent data.
    data_ = std::make_shared<const ShepherdData>(CopyShepherdDataFromSharedModel());
    sources_->record(stamp);
    ShowDataFileHeader(DataFileBoxes(txtShepherd));
    looDecimals_ = LooDecimalsOfActiveFile();
    chkShepherd->setChecked(false);
    for (int i = 11; i <= 15; ++i)
        txtShepherd[static_cast<std::size_t>(i)]->setEnabled(false);
    // Must come after the header boxes and looDecimals_ are set: the defaults start from the
    // largest midlength shown in box 4 and are written with that number of decimals.
    ReadDefaultsShepherd();
    // A scan of the previous file is no scan of this one.
    clearScan();
    clearSurfaceGrid();
    updateButtons();
}

// The state after a failed read. Box 0 keeps the path that was tried, and with data_ empty Compute
// is disabled.
void frmShepherd::clearData()
{
    data_.reset();
    sources_->clear();
    for (int i = 1; i <= 5; ++i)
        txtShepherd[static_cast<std::size_t>(i)]->clear();
    clearScan();
    clearSurfaceGrid();
    updateButtons();
}

void frmShepherd::ReadDefaultsShepherd()
{
    const ElefanDefaults d =
        ReadDefaultsELEFAN(ConvertTextToSingle(txtShepherd[4]->text()), data_ ? data_->classInterval : kNoClasses,
                           data_ ? data_->unit : kUnnamedUnit);
    txtLoo[0]->setText(FormatDecimals(d.surfaceLooFrom, looDecimals_));
    txtLoo[1]->setText(FormatDecimals(d.surfaceLooTo, looDecimals_));
    txtLoo[2]->setText(FormatDecimals(d.scanLoo, looDecimals_));
    txtK[0]->setText(Format2(d.surfaceKFrom));
    txtK[1]->setText(Format2(d.surfaceKTo));
}

// Drops the scan with all that was derived from it. Unlike an edit of the Loo box, which leaves
// boxes 6 to 10 and scan_ in place, this leaves nothing for the trend line or the growth curve to
// use.
void frmShepherd::clearScan()
{
    scan_.reset();
    scanPrintable_ = false;
    picShepherd->clear();
    picShepherd->update();
    for (int i = 6; i <= 10; ++i)
        txtShepherd[static_cast<std::size_t>(i)]->clear();
    clearTrendBoxes();
    updateButtons();
}

void frmShepherd::clearTrendBoxes()
{
    for (int i = 11; i <= 15; ++i)
        txtShepherd[static_cast<std::size_t>(i)]->clear();
}

void frmShepherd::clearSurfaceGrid()
{
    EmptyResultGrid(*grdShepherd);
    // Runs on each keystroke in a Loo limit, so the buttons are worked out again only when a table
    // was really dropped.
    if (surface_) {
        surface_.reset();
        updateButtons();
    }
}

// ---- trend line

void frmShepherd::applyTrendTick(bool ticked)
{
    for (int i = 11; i <= 15; ++i)
        txtShepherd[static_cast<std::size_t>(i)]->setEnabled(ticked);
    hscrShepherd->setEnabled(ticked && !run_.running());
    if (ticked) {
        // The width is reset first because computeTrendLine reads it from the scroll bar.
        ResetTrendWidth(trendControls());
        computeTrendLine();
    } else if (scan_) {
        // With no scan there is no plot to restore, and the picture is left alone.
        ShowBareKScan(pictures());
    }
}

// Smooths the stored scan with the current width and shows the line and its maximum. The boxes are
// emptied first, so an early return or a skipped value leaves a blank and not a number from the
// previous width.
void frmShepherd::computeTrendLine()
{
    clearTrendBoxes();
    if (!scan_ || !data_)
        return; // nothing scanned: nothing to smooth
    const ShepherdTrend t = ComputeShepherdTrendLine(*data_, *scan_, hscrShepherd->value());
    ShowKScanTrend(pictures(), t.trend, ShepherdKScanValues());
    txtShepherd[11]->setText(ShortestSingleText(t.maximum.loo));
    txtShepherd[12]->setText(Format3(t.maximum.k));
    txtShepherd[13]->setText(QStringLiteral("1"));
    // At a K of zero no starting length is written, so box 14 stays blank while the other four are
    // filled.
    if (t.maximum.k > 0.0f)
        txtShepherd[14]->setText(ShortestSingleText(t.maximum.startLength));
    txtShepherd[15]->setText(Format3(t.maximum.score));
}

// ---- buttons

void frmShepherd::cmdShepherd_Click(int index)
{
    switch (index) {
    case kCompute:
        // The button is disabled during a run, but this method can also be reached by a direct
        // call.
        if (run_.running())
            return;
        if (!data_) {
            RefuseAction(QStringLiteral("Please open a grouped length-frequency file before computing."));
            return;
        }
        // The tab in front chooses the computation.
        if (tabShepherd->currentIndex() == kSurfaceTab)
            computeSurface();
        else if (tabShepherd->currentIndex() == kKScanTab)
            computeKScan();
        break;
    case kPrint:
        printReport();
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

void frmShepherd::computeKScan()
{
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (!ValidateLoo(txtLoo[2]->text()))
        return;
    // The number is read here, in the window's thread, and passed by value, so the background work
    // touches no control.
    const float loo = ConvertTextToSingle(txtLoo[2]->text());
    // The copied pointer shares ownership: the data lives as long as the work that uses it, even
    // if the window lets go of its own.
    auto data = data_;
    runInBackground<ShepherdKScanResult>(
        [data, loo](const ElefanRunControl& control) { return ComputeShepherdKScan(*data, loo, control); },
        [this](const ShepherdKScanResult& scan) { applyKScan(scan); });
}

// Three outcomes: a cancelled run changes nothing and the previous scan stays, a failed check
// clears the scan and shows its message, and a good one replaces plot, stored scan and boxes.
void frmShepherd::applyKScan(const ShepherdKScanResult& scan)
{
    if (scan.cancelled)
        return;
    if (!scan.check.ok) {
        clearScan();
        ShowMessage(scan.check.message.text, scan.check.message.buttons, scan.check.message.icon,
                    scan.check.message.title);
        return;
    }
    ShowKScan(pictures(), scan.maximum.loo, data_ ? data_->unit : kUnnamedUnit, scan.table, kShepherdScanRows);
    scan_ = scan;
    // The scan and the picture agree again, so Print is allowed until the Loo box is next edited.
    scanPrintable_ = true;
    const ShepherdMaximum& m = scan.maximum;
    txtShepherd[6]->setText(ShortestSingleText(m.loo));
    txtShepherd[7]->setText(Format3(m.k));
    txtShepherd[8]->setText(QStringLiteral("1"));
    txtShepherd[9]->setText(ShortestSingleText(m.startLength));
    txtShepherd[10]->setText(Format3(m.score));
    // The trend line follows the new scan, else its boxes would describe another.
    if (chkShepherd->isChecked())
        computeTrendLine();
    else
        clearTrendBoxes();
}

// Takes the two Loo limits and the two K limits. The validator sees the raw texts, so the
// conversions below work on input it has already accepted.
void frmShepherd::computeSurface()
{
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (!ValidateShepherdInputs(txtLoo[0]->text(), txtLoo[1]->text(), txtK[0]->text(), txtK[1]->text()))
        return;
    const float l1 = ConvertTextToSingle(txtLoo[0]->text());
    const float l2 = ConvertTextToSingle(txtLoo[1]->text());
    const float k1 = ConvertTextToSingle(txtK[0]->text());
    const float k2 = ConvertTextToSingle(txtK[1]->text());
    auto data = data_;
    runInBackground<ShepherdSurface>(
        [data, l1, l2, k1, k2](const ElefanRunControl& control) {
            return ComputeShepherdResponseSurface(*data, l1, l2, k1, k2, control);
        },
        [this](const ShepherdSurface& surface) { applySurface(surface); });
}

// The old table goes first, whatever the outcome: unlike a cancelled scan, a cancelled surface
// leaves an empty grid.
void frmShepherd::applySurface(const ShepherdSurface& s)
{
    clearSurfaceGrid();
    if (s.cancelled)
        return;
    if (!s.check.ok) {
        ShowMessage(s.check.message.text, s.check.message.buttons, s.check.message.icon, s.check.message.title);
        return;
    }
    FillSurfaceGrid(*grdShepherd, s.looHeading, s.kHeading, s.value, ShepherdBandColour, looDecimals_);
    // Only the scores, the axis values and the headings are kept, which is what outputSurface
    // needs to print later without computing again.
    ResponseSurface table;
    table.score = s.value;
    table.loo = s.loo;
    table.k = s.k;
    table.looHeading = s.looHeading;
    table.kHeading = s.kHeading;
    surface_ = std::move(table);
}

// Shared by both computations: work runs apart from the window and must not use its controls,
// while apply receives the result and may. Result is the type that work returns.
template <class Result>
void frmShepherd::runInBackground(std::function<Result(const ElefanRunControl&)> work,
                                  std::function<void(const Result&)> apply)
{
    run_.start<Result>(barCompute, std::move(work), [this, apply = std::move(apply)](const Result& result) {
        barCompute->setVisible(false);
        apply(result);
        // Comes after apply, which may just have stored the result that enables Print;
        // applySurface relies on this call when it sets surface_.
        updateButtons();
    });
    // Called straight after the start so that the buttons are disabled while the run lasts.
    updateButtons();
}

void frmShepherd::closeEvent(QCloseEvent* event)
{
    // A run has no use once the window closes, so it is told to stop before the base class handles
    // the event.
    run_.cancel();
    QWidget::closeEvent(event);
}

// ---- output

void frmShepherd::outputSurface()
{
    if (!surface_)
        return;
    SurfaceReportInput input;
    input.method = QStringLiteral("Shepherd's Method");
    input.growthStart = false;
    for (int i = 0; i < 6; ++i)
        input.fileTexts << txtShepherd[static_cast<std::size_t>(i)]->text();
    input.date = ReportDateTime(QDateTime::currentDateTime());
    // A pointer to the member, not a copy, so surface_ must stay unchanged until
    // OutputSurfaceTable returns.
    input.surface = &*surface_;
    input.looDecimals = looDecimals_;
    OutputSurfaceTable(input, sources_->origin());
}

// Prints what the tab in front shows. The scan report takes its values from the boxes, so the
// paper carries the same rounding as the screen.
void frmShepherd::printReport()
{
    if (run_.running())
        return;
    if (tabShepherd->currentIndex() == kSurfaceTab) {
        outputSurface();
        return;
    }
    if (tabShepherd->currentIndex() != kKScanTab)
        return;
    if (!scan_ || !scanPrintable_) {
        RefuseAction(QStringLiteral("There is no K-scan to print. Please compute it first."));
        return;
    }
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutShepherd"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Shepherd's Method"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("File ----------------"), QString());
    const QString fileCaptions[6] = {QStringLiteral("Filename: "),         QStringLiteral("Species name:"),
                                     QStringLiteral("Other identifier:"),  QStringLiteral("Class size:"),
                                     QStringLiteral("Largest midlength:"), QStringLiteral("Unit of measurement:")};
    for (int i = 0; i < 6; ++i)
        report->addValue(fileCaptions[i], txtShepherd[static_cast<std::size_t>(i)]->text());
    // Chooses the group of boxes: with the trend line ticked the score is read from box 11 + 4 =
    // 15, otherwise from 6 + 4 = 10.
    const std::size_t first = chkShepherd->isChecked() ? 11 : 6;
    report->addValue(QStringLiteral("Parameters at Maximum ----------------"), QString());
    report->addValue(QStringLiteral("Asymptotic length (Loo):"), txtShepherd[first]->text());
    report->addValue(QStringLiteral("VBGF constant (K):"), txtShepherd[first + 1]->text());
    report->addValue(QStringLiteral("Starting sample (SS):"), QStringLiteral("1"));
    report->addValue(QStringLiteral("Starting length (SL):"), txtShepherd[first + 3]->text());
    report->addValue(QStringLiteral("Score:"), txtShepherd[first + 4]->text());
    report->addValue(QStringLiteral("Plot  ---------------"), QString());
    // Ownership of the report passes to OutputGraph, so it must not be used here afterwards.
    OutputGraph(*picShepherd, std::move(report), tabShepherd->currentIndex());
}

void frmShepherd::plotVBGFCurve()
{
    if (run_.running())
        return;
    const std::size_t first = chkShepherd->isChecked() ? 11 : 6;
    // An empty Loo box counts as no result. After an edit of the scan's Loo, the values of the
    // last scan remain in boxes 6 to 10, so the curve can still be drawn although Print is
    // refused.
    if (!scan_ || txtShepherd[first]->text().isEmpty()) {
        RefuseAction(QStringLiteral("There are no growth parameters to plot yet. Please compute the K-scan first."));
        return;
    }
    // The displayed texts are handed over, not the stored numbers: a K of 0.4567 is saved as
    // 0.457. Saving comes first so that the plot opened next can find the new values.
    SaveGrowthParameters({txtShepherd[first]->text(), txtShepherd[first + 1]->text(), QStringLiteral("0.00"),
                          QStringLiteral("0.00"), txtShepherd[first + 2]->text(), txtShepherd[first + 3]->text()});
    ShowGrowthCurvePlot(this, showVBGFPlot);
}

void frmShepherd::openFile()
{
    if (run_.running())
        return;
    const QString name = AskGroupedFileName();
    // No name means the choice was abandoned, and the file already loaded stays with its results.
    if (name.isEmpty())
        return;
    txtShepherd[0]->setText(name);
    Initialize(name);
}
