/*
 * Runs a virtual population analysis on catch-at-age records and shows it as a grid, a graph and a
 * printed report. Loading copies the shared table, sorted by age, into ages_ and catches_; Proceed
 * checks the three parameter boxes, computes into a local result and keeps it in result_ only on
 * success. Grid row i, ages_[i - 1] and result_.N[i - 1] belong to the same age group. Printing
 * depends on hasResults_ and resultsForLoadedFile_, the legend on hasGraph_. The controls have to
 * exist before a file is loaded, because loading writes into them and into sources_.
 */
#include "analyses/vpa_prediction/frmVPA1.h"

#include "analyses/vpa_prediction/VPAPlot.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/BoxOnShow.h"
#include "common/GridHelpers.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

TANVO_REGISTER_ANALYSIS_WINDOW("frmVPA1", frmVPA1)

namespace {
const QString kTitle = QStringLiteral("Age-Structured Virtual Population Analysis (VPA)");
}

// The order matters: Initialize fills the boxes, the grid and sources_, all made by buildControls.
// The last call is needed when no CAA file is active or its read fails, since Initialize then
// never sets the buttons.
frmVPA1::frmVPA1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVPA1"));
    setWindowTitle(QStringLiteral("Age-structured VPA..."));
    buildControls();
    if (const QString path = ActiveFileWithExtension(QStringLiteral("CAA")); !path.isEmpty())
        Initialize(path);
    updateButtons();
}

void frmVPA1::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, kTitle, this);
    vaTabPro1 = new QTabWidget(this);
    layout->addWidget(vaTabPro1);
    // Box indices are fixed by use: 0 to 4 show the loaded file's path, species, identifier and
    // units, and 5, 6 and 7 hold M, Ft and the interval. The predicate i < 5 splits the two
    // groups, so a box added in between shifts the numbers used in loading, checking and
    // computing.
    MakeTextBoxes(txtVPA1, QStringLiteral("txtVPA1"), this, [](std::size_t i) { return i < 5; });
    MakeCommandButtons(cmdVPA1, {"&Proceed", "&Print...", "...", "&Close"}, QStringLiteral("cmdVPA1"), this,
                       [this](int i) { cmdVPA1_Click(i); });

    auto* data = new QWidget;
    auto* dataLayout = new QVBoxLayout(data);
    auto headerRows = FileHeaderRows(txtVPA1[0], txtVPA1[1], txtVPA1[2]);
    headerRows.emplace_back(QStringLiteral("Unit of catch measurement:"), txtVPA1[3]);
    headerRows.emplace_back(QStringLiteral("Unit of age measurement:"), txtVPA1[4]);
    dataLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Header"), headerRows, cmdVPA1[kOpen], data));
    auto* parameters = MakeCaptionedBoxes(QStringLiteral("Parameters"),
                                          CaptionedRows({"Natural mortality (M /yr):",
                                                         "Terminal fishing mortality (Ft /yr):",
                                                         "Time interval between age groups (in yr):"},
                                                        txtVPA1, 5),
                                          nullptr, data);
    for (int i = 0; i < 3; ++i) {
        // Enter moves on: M -> Ft -> interval -> Proceed (focus only).
        connect(txtVPA1[static_cast<std::size_t>(5 + i)], &QLineEdit::returnPressed, this, [this, i] {
            if (i < 2)
                txtVPA1[static_cast<std::size_t>(6 + i)]->setFocus();
            else
                cmdVPA1[kProceed]->setFocus();
        });
    }
    dataLayout->addWidget(parameters);
    dataLayout->addStretch();
    vaTabPro1->addTab(data, QStringLiteral("&Data"));

    auto* graphPage = new QWidget;
    auto* graphLayout = new QVBoxLayout(graphPage);
    chkVPA1 = new QCheckBox(
        QStringLiteral("Display legend   [NOTE: Click on the graph display to re-position the legend.]"), graphPage);
    graphLayout->addWidget(chkVPA1);
    picVPA1 = new PictureArea(graphPage);
    picVPA1->setObjectName(QStringLiteral("picVPA1"));
    picVPA1->setMinimumSize(480, 400);
    // Drawing and mouse positions share this 100 by 100 scale whatever the widget's pixel size, so
    // the legend's starting point (77, 2) lies near the upper right corner.
    picVPA1->setScale(0, 0, 100, 100);
    graphLayout->addWidget(picVPA1, 1);
    vaTabPro1->addTab(graphPage, QStringLiteral("&Graphic Results"));
    // Ticking and unticking both begin by bringing back the graph without a legend. That alone
    // removes the legend when the box is cleared, and it keeps a second one from being drawn over
    // the first.
    connect(chkVPA1, &QCheckBox::clicked, this, [this] {
        restoreGraph();
        if (chkVPA1->isChecked())
            PutLegend(77, 2);
    });
    // The legend moves by restoring the bare graph and drawing it again at the released position.
    // With the box unticked a click only restores, which changes nothing visible.
    connect(picVPA1, &PictureArea::mouseUp, this, [this](int, int, float x, float y) {
        restoreGraph();
        if (chkVPA1->isChecked())
            PutLegend(x, y);
    });

    auto* tablePage = new QWidget;
    auto* tableLayout = new QVBoxLayout(tablePage);
    spdVPA1 = new SpreadGrid(tablePage);
    spdVPA1->setObjectName(QStringLiteral("spdVPA1"));
    spdVPA1->SetMaxCols(4);
    spdVPA1->SetMaxRows(0);
    const char* headers[4] = {"Age", "Catch", "Population (N)", "Fishing mortality (F)"};
    const double widths[4] = {8, 12, 12, 15};
    for (int c = 1; c <= 4; ++c) {
        spdVPA1->SetText(c, 0, QString::fromLatin1(headers[c - 1]));
        spdVPA1->SetColWidth(c, widths[c - 1]);
    }
    tableLayout->addWidget(spdVPA1);
    vaTabPro1->addTab(tablePage, QStringLiteral("&Tabular Results"));

    AddButtonRow(*layout, {cmdVPA1[kProceed], cmdVPA1[kPrint], cmdVPA1[kClose]});
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    // Clearing hasGraph_ along with the picture matters: restoreGraph and PutLegend test it, so a
    // click on the empty picture cannot bring the old graph back or draw a legend with nothing
    // under it.
    sources_->setDropResults([this] {
        // The N and F of the file before, in the grid, the graph and the report, go.
        hasResults_ = resultsForLoadedFile_ = false;
        hasGraph_ = false;
        picVPA1->clear();
        updateButtons();
    });
}

// Proceed needs records and Print needs results that belong to the loaded file. Call this after a
// change to ages_ or to either flag, as nothing else in this class enables or disables these
// buttons.
void frmVPA1::updateButtons()
{
    cmdVPA1[kProceed]->setEnabled(!ages_.empty());
    cmdVPA1[kPrint]->setEnabled(hasResults_ && resultsForLoadedFile_);
}

void frmVPA1::Initialize(const QString& path)
{
    // The stamp is taken before the read but recorded only after the read has succeeded, so a file
    // that cannot be read does not replace the source already on record.
    const FileStamp stamp = StampForRead(path);
    ReadCAA(path);
    if (ReadError)
        return; // the reader has said why; the window keeps its file
    sources_->record(stamp);
    const int n = CAATable.colHi();
    // The file's table is ordered oldest first; the analysis wants the oldest last.
    std::vector<int> order(static_cast<std::size_t>(n));
    // Sorts column numbers rather than the shared table itself, which stays untouched. The table's
    // columns count from 1, with age in row 1 and catch in row 2. For ages 5, 4, 3 the order 1, 2,
    // 3 becomes 3, 2, 1, so ages_ is 3, 4, 5 and each catch moves with its age. Equal ages keep
    // the file's order.
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) { return CAATable(1, a) < CAATable(1, b); });
    ages_.clear();
    catches_.clear();
    for (int k : order) {
        ages_.push_back(CAATable(1, k));
        catches_.push_back(CAATable(2, k));
    }
    path_ = path;
    species_ = ActiveDataHeader.SpeciesName;
    otherId_ = ActiveDataHeader.OtherID;
    catchUnit_ = ActiveDataHeader.Unit;
    ageUnit_ = ActiveDataHeader.MeasurementType;
    txtVPA1[0]->setText(path_);
    txtVPA1[1]->setText(species_);
    txtVPA1[2]->setText(otherId_);
    txtVPA1[3]->setText(catchUnit_);
    txtVPA1[4]->setText(ageUnit_);

    // Filled in one update: the grid and its columns' widths follow once,
    // not cell by cell.
    SpreadGridModel& model = *spdVPA1;
    model.BeginUpdate();
    model.SetMaxRows(n);
    model.SetCellType(1, 1, 4, n, CellType::Float);
    // The decimals set here match the patterns used for the texts: two places for age, catch and
    // N, three for F. Change both together.
    model.SetDecimals(1, 1, 3, n, 2);
    model.SetDecimals(4, 1, 4, n, 3);
    model.SetAlign(1, 1, 4, n, CellAlign::Right);
    for (int i = 1; i <= n; ++i) {
        model.SetText(1, i, FormatNumber(ages_[static_cast<std::size_t>(i - 1)], QStringLiteral("0.00")));
        model.SetText(2, i, FormatNumber(catches_[static_cast<std::size_t>(i - 1)], QStringLiteral("0.00")));
        // The records only: results come with Proceed.
        model.SetText(3, i, QString());
        model.SetText(4, i, QString());
    }
    model.EndUpdate();
    updateButtons();
}

void frmVPA1::cmdVPA1_Click(int index)
{
    switch (index) {
    case kProceed: {
        const ScopedRefusalTitle named(WindowNameOf(this));
        // Each box in turn; a refused one is shown with its message, on the
        // data tab, with the cursor in it, whatever tab is in front.
        const auto accepted = [this](int box, const auto& check) {
            const BoxShownOnMessage shown(*txtVPA1[static_cast<std::size_t>(box)]);
            return check(txtVPA1[static_cast<std::size_t>(box)]->text());
        };
        // The chain stops at the first refusal, so one message appears at a time and the later
        // boxes are not looked at. Nothing has been computed by then, and the earlier results
        // stay.
        if (!accepted(5, ValidateM) || !accepted(6, ValidateFt) || !accepted(7, [](const QString& text) {
                return ValidateNumberText(text, 0.01f, 1.0f,
                                          QStringLiteral("The time interval exceeds the limits (0.01 to 1) per "
                                                         "year. Please correct input."));
            }))
            return;
        PlotVPA1();
        break;
    }
    case kPrint:
        printReport();
        break;
    case kOpen:
        openFile();
        break;
    case kClose:
        close();
        break;
    default:
        break;
    }
}

// Can be called without the button, so it tests for records itself. It does not check the ranges
// of the parameters: cmdVPA1_Click does that first, and another caller has to do the same.
void frmVPA1::PlotVPA1()
{
    if (ages_.empty()) {
        ShowMessage(QStringLiteral("There are no catch records to analyse. Please load a catch-at-age file first."),
                    MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return;
    }
    const double M = ConvertTextToSingle(txtVPA1[5]->text());
    const double Ft = ConvertTextToSingle(txtVPA1[6]->text());
    const double dt = ConvertTextToSingle(txtVPA1[7]->text());
    // The result is held in r until it is known to be good. Writing straight to result_ would let
    // a failed run damage the N and F that the grid and the report still show.
    VPAAgeResult r = ComputeAgeStructuredVPA(catches_, M, Ft, dt);
    if (!r.ok) {
        ShowMessage(r.message, MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return; // earlier results stay
    }
    result_ = std::move(r);
    // These are stored together with result_, so the report can name the parameters that produced
    // it even after the boxes have been edited.
    usedM_ = M;
    usedFt_ = Ft;
    usedDt_ = dt;
    hasResults_ = true;
    resultsForLoadedFile_ = true;
    const int n = static_cast<int>(ages_.size());
    std::vector<float> catches;
    // One refresh of the views for the whole column pair, not one per cell.
    SpreadGridModel& model = *spdVPA1;
    model.BeginUpdate();
    for (int i = 1; i <= n; ++i) {
        model.SetText(3, i, FormatNumber(result_.N[static_cast<std::size_t>(i - 1)], QStringLiteral("0.00")));
        model.SetText(4, i, FormatNumber(result_.F[static_cast<std::size_t>(i - 1)], QStringLiteral("0.000")));
        // The graph takes its catches in single precision, so a float copy is made here; catches_
        // keeps the full values for the next run.
        catches.push_back(static_cast<float>(catches_[static_cast<std::size_t>(i - 1)]));
    }
    model.EndUpdate();
    DrawVPAGraph(*picVPA1, result_.N, result_.F, catches, AgeGraphTexts());
    // The graph is the base the legend is drawn over: taken back at the
    // picture's present size, so that a resized window shows it whole.
    picVPA1->markBase();
    hasGraph_ = true;
    updateButtons();
}

// Leaves the picture without a legend, so callers draw one afterwards if the box is ticked.
void frmVPA1::restoreGraph()
{
    if (!hasGraph_)
        return; // nothing drawn yet: nothing to restore or to put a legend on
    picVPA1->restoreBase();
}

void frmVPA1::PutLegend(float x, float y)
{
    if (!hasGraph_)
        return;
    DrawVPALegend(*picVPA1, x, y, AgeGraphTexts());
}

void frmVPA1::openFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Catch-at-age (*.caa);;All Files (*.*)"), ProgramFolder());
    if (name.isEmpty())
        return;
    // Only a cancelled dialog is handled here. A chosen file that cannot be read is dealt with
    // inside Initialize, which returns before changing the window.
    Initialize(name);
}

void frmVPA1::printReport()
{
    // The same condition as in updateButtons, repeated so that a call that does not come from the
    // button is refused with a message too.
    if (!hasResults_ || !resultsForLoadedFile_) {
        RefuseNothingToPrint();
        return;
    }
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutVPA1"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Age-Structured VPA"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), path_);
    report->addValue(QStringLiteral("Species name:"), species_);
    report->addValue(QStringLiteral("Other identifier:"), otherId_);
    report->addValue(QStringLiteral("Number of ages:"), QString::number(ages_.size()));
    report->addValue(QStringLiteral("Unit of catch measurement:"), catchUnit_);
    report->addValue(QStringLiteral("Unit of age measurement:"), ageUnit_);
    // The parameters of the run, not the boxes' texts, which may have been
    // edited since Proceed.
    report->addValue(QStringLiteral("Natural mortality (M):"), SingleToText(static_cast<float>(usedM_)));
    report->addValue(QStringLiteral("Terminal fishing mortality (Ft):"), SingleToText(static_cast<float>(usedFt_)));
    report->addValue(QStringLiteral("Time interval (years):"), SingleToText(static_cast<float>(usedDt_)));
    report->addRow(QStringLiteral("Age"), {QStringLiteral("Catch"), QStringLiteral("Population (N)"),
                                           QStringLiteral("Fishing mortality (F)")});
    // The loop runs over ages_ but also indexes result_.N and result_.F, so it relies on the guard
    // above: the results must come from the records now loaded.
    for (std::size_t i = 0; i < ages_.size(); ++i)
        report->addRow(FormatNumber(ages_[i], QStringLiteral("0.00")),
                       {FormatNumber(catches_[i], QStringLiteral("0.00")), FormatNumber(result_.N[i], QStringLiteral("0.00")),
                        FormatNumber(result_.F[i], QStringLiteral("0.000"))});
    // The report is handed over with std::move and must not be used after this call.
    OutputPlot(*picVPA1, std::move(report));
}

void frmVPA1::closeEvent(QCloseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}
