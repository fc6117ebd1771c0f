/*
 * Projects yield, biomass and value of a scenario's species and fleets over the f-factors 0 to 4
 * in steps of 0.1, and shows the results as plots, tables and printed reports. A scenario that
 * reads completely fills the lists; Compute reads it again, checks it and calls runProjection,
 * whose ThompsonBellResult in result_ feeds the plots, tables and report sections. List rows,
 * selector entries, speciesPaths_, fleetNames_, efforts_ and the indexes of result_ share one
 * order, so a change to one must be made in the others. selection_ serves a single successful run,
 * set by Compute for a lone pair or by the selectivity dialog. Printing draws new pictures from
 * result_ rather than copying the screen's, unless nothing has been computed.
 */
#include "analyses/vpa_prediction/frmThompson.h"

#include "analyses/vpa_prediction/TBPlotScales.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/ReadOut.h"
#include "common/ReportGridOutput.h"
#include "common/ResultSources.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "common/TypedLists.h"
#include "common/WaitCursor.h"
#include "common/frmTip2.h"
#include "core/FileDialogService.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/ReportStamp.h"
#include "core/SettingsStore.h"
#include "datafiles/FileFault.h"
#include "datafiles/SPCFile.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/PrintDialogService.h"
#include "graphics/ReportWindow.h"
#include "storage/Database.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmThompson", frmThompson)

namespace {

// The scenario's path goes between the two halves. Their last sentence announces that the routine
// re-initializes, so runProjection reads the scenario again after showing them; change the text
// and that step together.
const QString kInvalidPathStart = QStringLiteral("The file paths are invalid. Please reconstruct the simulation scenario file. Open the ");
const QString kInvalidPathEnd = QStringLiteral(
    ", clear all species and fleet selected, establish the relationship again, and re-save the file. This routine "
    "will close and re-initialize.");
const QString kYellowStyle = QStringLiteral("background-color: rgb(255, 255, 192);");
// Red sits in the low byte and blue in the high one, the reverse of the usual RRGGBB notation:
// 0x0000FF is red here, not blue.
constexpr GraphColor kRed = 0x0000FF, kBlue = 0xFF0000, kMagenta = 0xFF00FF;
// The user scale of a printed pair plot: the screen's 0..100 with margins
// for the y numbers, the title and the legend.
constexpr float kPrintLeft = -16, kPrintTop = -10, kPrintBottom = 116;

QString Format1(double v)
{
    return QString::number(v, 'f', 1);
}

void Text(DrawingSurface& s, const QString& text, int angle, double x, double y)
{
    // y is rounded to a whole unit of the picture's scale while x keeps its fraction. In the
    // default rounding mode a half goes to the even neighbour, so y = 60.5 prints at 60. Callers
    // pass angle 0 for level text and 900 for the titles along the y axes.
    PrintRotatedText(s, text, std::int16_t(angle), 8, x, std::int32_t(std::nearbyint(y)));
}

// Steps of 0.1 or 0.5 brought back to one decimal.
double Tenth(double v)
{
    // The 0.01 lifts a value that summing left just under its step: 0.29999 gives 0.30999 * 10 =
    // 3.0999, floor 3, hence 0.3, where a bare floor would give 0.2. It cuts rather than rounds,
    // so 0.38 also gives 0.3; pass it values that lie near a tenth.
    return std::floor((v + 0.01) * 10) / 10;
}

QString SettingOr(const char* key, const QString& fallback)
{
    // A setting stored as an empty text counts as no setting, so the fallback is used for it too.
    const QString v = GetSetting(kRunTimeApp, kRunTimeSection, QLatin1String(key), QString());
    return v.isEmpty() ? fallback : v;
}

// Yield, biomass and value at the 41 f-factors.
using ResultColumns = std::array<std::vector<double>, 3>;

// A pair's sums over its length groups.
ResultColumns PairColumns(const ThompsonBellResult& r, int s, int f)
{
    ResultColumns columns;
    for (auto& c : columns)
        c.assign(kFactorSteps, 0.0);
    // k is the f-factor step and g the length group. The sums are made in double from zeroed
    // columns, so a result with no groups gives columns of zeros rather than empty ones, and
    // WriteResultTable can read kFactorSteps values from each.
    for (int k = 0; k < kFactorSteps; ++k)
        for (int g = 0; g < r.groupCount; ++g) {
            columns[0][std::size_t(k)] += r.pairYield(s, f, k, g);
            columns[1][std::size_t(k)] += r.pairBiomass(s, f, k, g);
            columns[2][std::size_t(k)] += r.pairValue(s, f, k, g);
        }
    return columns;
}

ResultColumns TotalColumns(const ThompsonBellResult& r)
{
    // Cuts the result's arrays to the steps that the tables show. The arrays must hold at least
    // kFactorSteps values, as the iterators are not checked. The order yield, biomass, value must
    // match the names in WriteResultTable.
    return {std::vector<double>(r.totalYield.begin(), r.totalYield.begin() + kFactorSteps),
            std::vector<double>(r.totalBiomass.begin(), r.totalBiomass.begin() + kFactorSteps),
            std::vector<double>(r.totalValue.begin(), r.totalValue.begin() + kFactorSteps)};
}

// A result table: the titles in row headerRow (each column over its power of
// ten), the 41 f-factors in the rows below.
void WriteResultTable(SpreadGridModel& m, const ResultColumns& columns, int headerRow)
{
    // With headerRow 0 the titles go into the grid's own header row and the values start in row 1.
    // With headerRow 1, for printing, the titles take up a data row and the values start in row 2,
    // which is why the row count grows by headerRow.
    const int first = headerRow + 1;
    m.SetMaxRows(headerRow + kFactorSteps);
    const QString names[3] = {QStringLiteral("Yield"), QStringLiteral("Biomass"), QStringLiteral("Value")};
    m.SetText(1, headerRow, QStringLiteral("f-factor"));
    for (int c = 0; c < 3; ++c) {
        const std::vector<double>& values = columns[std::size_t(c)];
        // The power of ten is chosen per column from all its values, then each value is divided by
        // it and written with three decimals. With e = 3 a value of 12345 shows as 12.345. The
        // title must be built from the same e, or the column would be read at the wrong size.
        const int e = TableExponent(values);
        QString title = TableHeader(names[c], e);
        // A printed table has no header row: its titles go on one line.
        if (headerRow > 0)
            title.replace(QStringLiteral(" \n"), QStringLiteral(" "));
        m.SetText(c + 2, headerRow, title);
        for (int k = 0; k < kFactorSteps; ++k)
            m.SetText(c + 2, first + k, QString::number(values[std::size_t(k)] / std::pow(10.0, e), 'f', 3));
    }
    for (int k = 0; k < kFactorSteps; ++k)
        m.SetText(1, first + k, Format1(k / 10.0));
}

// The table as printed: titles in row 1, every cell right-aligned.
std::shared_ptr<const SpreadGridModel> PrintedTable(const ResultColumns& columns)
{
    // A model of its own, apart from the screen's grids, so printing leaves those as they are. The
    // columns are set here because WriteResultTable sets the number of rows only, and the
    // alignment comes last because it needs that number.
    auto m = std::make_shared<SpreadGridModel>();
    m->SetMaxCols(4);
    WriteResultTable(*m, columns, 1);
    m->SetAlign(1, 1, 4, m->MaxRows(), CellAlign::Right);
    return m;
}

} // namespace

// ------------------------------------------------------------------ error window

frmErrorTB::frmErrorTB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrorTB"));
    setWindowTitle(QStringLiteral("File Access Error!"));
    const char* const texts[9] = {
        "The file is corrupted or has the wrong data format. The following is a list of possible causes and "
        "suggestions to overcome the problem (if possible):",
        "1. The data file was not created by Tanvo but by another software generating files with similar file "
        "extension (.SCE); like files created by other programs.",
        "SUGGESTION: Move all files not created by Tanvo to other folders to avoid this error.",
        "2. The file dependencies (SPC and FLT) were either deleted, moved or renamed. ",
        "SUGGESTION: Delete the SCE file and reconstruct the SCE file from the FILE menu to ensure that the file paths "
        "are properly registered.",
        "3. The file itself (SCE) is from another computer such that the file path of dependent files are not longer "
        "valid.",
        "SUGGESTION: Delete the SCE file and reconstruct the SCE file from the FILE menu to ensure that the file paths "
        "are properly registered and valid.",
        "SUGGESTION: Run a diagnostics of the storage media, delete the SCE file and reconstruct the SCE file from the "
        "FILE menu to ensure that all required parameters becomes accessible.",
        "4. The file is physically damaged for various reasons (e.g. disk is damaged, file is infected with an "
        "electronic virus destroying file structure).",
    };
    auto* layout = new QVBoxLayout(this);
    lblReason = new QLabel(this);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    lblReason->setWordWrap(true);
    lblReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblReason->hide();
    layout->addWidget(lblReason);
    // Text 8 is the fourth cause and text 7 the suggestion that belongs to it, so the last two
    // places are swapped to put the cause first. The white background goes by the index of the
    // text, not by its place: 2, 4, 6 and 7 are the suggestions.
    const int order[9] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
    for (int i = 0; i < 9; ++i) {
        lblTip2[i] = new QLabel(QString::fromLatin1(texts[i]), this);
        lblTip2[i]->setWordWrap(true);
        if (i == 2 || i == 4 || i == 6 || i == 7)
            lblTip2[i]->setStyleSheet(QStringLiteral("background-color: white;"));
    }
    for (int i : order)
        layout->addWidget(lblTip2[i]);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    cmdHelp = new QPushButton(QStringLiteral("Open Help on SCE Creation"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowScenarioGuide(this); });
    // 6210 / 15 = 414 pixels. With the width fixed, the wrapped labels can grow in height only, so
    // a long reason makes the window taller and not wider.
    setFixedWidth(6210 / 15);
}

void frmErrorTB::setReason(const QString& reason)
{
    // An empty reason hides the label again, so no blank gap is left above the list of causes.
    lblReason->setText(reason);
    lblReason->setVisible(!reason.isEmpty());
}

// ------------------------------------------------------------------ selectivity dialog

frmSimSelect::frmSimSelect(const QString& species, const QString& fleet, const std::optional<SelectionRecord>& onFile,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSimSelect"));
    setWindowTitle(QStringLiteral("Simulate a change in selectivity..."));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    const QString names[2] = {species, fleet};
    const char* captions[2] = {"Species:", "Fleet:"};
    for (int i = 0; i < 2; ++i) {
        txtSelected[i] = new QLineEdit(names[i], this);
        MakeReadOut(txtSelected[i]);
        top->addWidget(new QLabel(QLatin1String(captions[i]), this), i, 0);
        top->addWidget(txtSelected[i], i, 1);
    }
    layout->addLayout(top);
    auto* frame = new QGroupBox(QStringLiteral("Selection Parameters"), this);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("On File"), frame), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Simulate"), frame), 0, 2);
    // txtSelect holds two columns of four: 0 to 3 are the read-only values on file, 4 to 7 the
    // ones to simulate, so r and r + 4 are the same parameter. R75 comes before R50, which makes 6
    // and 7 the right-hand pair that the check box and the clearing below refer to.
    const char* rows[4] = {"L50:", "L75:", "R75:", "R50:"};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(QLatin1String(rows[r]), frame), r + 1, 0);
        txtSelect[r] = new QLineEdit(frame);
        MakeReadOut(txtSelect[r]);
        txtSelect[r + 4] = new QLineEdit(frame);
        txtSelect[r + 4]->setStyleSheet(kYellowStyle);
        grid->addWidget(txtSelect[r], r + 1, 1);
        grid->addWidget(txtSelect[r + 4], r + 1, 2);
    }
    layout->addWidget(frame);
    chkSelection = new QCheckBox(QStringLiteral("-check if deselection is negligible"), this);
    layout->addWidget(chkSelection);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &frmSimSelect::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Ticking the box disables and empties R75 and R50, and accept then passes them on as empty
    // texts. Unticking empties them as well: numbers that stood there before do not come back and
    // have to be typed again.
    connect(chkSelection, &QCheckBox::toggled, this, [this](bool on) {
        for (int i : {6, 7}) {
            txtSelect[i]->setEnabled(!on);
            txtSelect[i]->clear();
            txtSelect[i]->setStyleSheet(on ? QStringLiteral("background-color: rgb(224, 224, 224);") : kYellowStyle);
        }
    });

    auto fmt = [](double v) { return QString::number(v, 'f', 2); };
    QString onFileText[4];
    // All four texts are kept as fallbacks for the input boxes, even when the deselection is
    // negligible and the read-only R75 and R50 stay blank. The test on R75 further down takes such
    // values out of the input boxes again.
    if (onFile) {
        onFileText[0] = fmt(onFile->L50);
        onFileText[1] = fmt(onFile->L75);
        onFileText[2] = fmt(onFile->R75);
        onFileText[3] = fmt(onFile->R50);
        txtSelect[0]->setText(onFileText[0]);
        txtSelect[1]->setText(onFileText[1]);
        if (!onFile->negligibleDeselection()) {
            txtSelect[2]->setText(onFileText[2]);
            txtSelect[3]->setText(onFileText[3]);
        }
    }
    // Values saved by an earlier accepted simulation take precedence over those on file, whichever
    // pair they were entered for. The keys must be the ones SimulateSelectivity saves under, and
    // their order that of the rows: L50, L75, R75, R50.
    const char* keys[4] = {"TBL50", "TBL75", "TBR75", "TBR50"};
    for (int i = 0; i < 4; ++i)
        txtSelect[4 + i]->setText(SettingOr(keys[i], onFileText[i]));
    bool ok = false;
    const double r75 = txtSelect[6]->text().trimmed().toDouble(&ok);
    if (txtSelect[6]->text().trimmed().isEmpty() || (ok && (r75 == 0 || r75 == kNegligibleR75))) {
        txtSelect[6]->clear();
        txtSelect[7]->clear();
    }
}

void frmSimSelect::accept()
{
    // The OK button comes here instead of to QDialog::accept. A refused entry leaves the dialog
    // open with what was typed, and since finished is then not emitted, SimulateSelectivity takes
    // up values only after this check has passed.
    const QString error = CheckSimulatedSelection(txtSelect[4]->text(), txtSelect[5]->text(), txtSelect[6]->text(),
                                                  txtSelect[7]->text(), values);
    if (!error.isEmpty()) {
        ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input..."));
        return;
    }
    QDialog::accept();
}

// ------------------------------------------------------------------ window

frmThompson::frmThompson(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmThompson"));
    setWindowTitle(QStringLiteral("Thompson and Bell Y-S Prediction..."));
    // 628 by 465 pixels: the design measures divided by 15, as for the buttons below.
    resize(9420 / 15, 6975 / 15);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Thompson and Bell Yield - Stock Prediction"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    title->setFont(bold);
    layout->addWidget(title);
    tabThompson = new QTabWidget(this);
    layout->addWidget(tabThompson, 1);

    // General
    auto* general = new QWidget;
    auto* g = new QGridLayout(general);
    fraThompson[3] = new QGroupBox(QStringLiteral("Scenario"), general);
    auto* sc = new QGridLayout(fraThompson[3]);
    // The scenario's name and title as read, which typing cannot change (nor what is printed under them).
    txtThompson[0] = new QLineEdit(fraThompson[3]);
    MakeReadOut(txtThompson[0]);
    txtThompson[1] = new QLineEdit(fraThompson[3]);
    MakeReadOut(txtThompson[1]);
    txtRemarks = new QTextEdit(fraThompson[3]);
    txtRemarks->setAcceptRichText(false);
    cmdThompson[2] = new QPushButton(QStringLiteral("..."), fraThompson[3]);
    sc->addWidget(new QLabel(QStringLiteral("Filename:")), 0, 0);
    sc->addWidget(txtThompson[0], 0, 1);
    sc->addWidget(cmdThompson[2], 0, 2);
    sc->addWidget(new QLabel(QStringLiteral("Title:")), 1, 0);
    sc->addWidget(txtThompson[1], 1, 1, 1, 2);
    sc->addWidget(new QLabel(QStringLiteral("Remarks:")), 2, 0);
    sc->addWidget(txtRemarks, 2, 1, 1, 2);
    g->addWidget(fraThompson[3], 0, 0, 1, 2);
    fraThompson[4] = new QGroupBox(QStringLiteral("Species List"), general);
    lstThompson[0] = new QListWidget(fraThompson[4]);
    (new QVBoxLayout(fraThompson[4]))->addWidget(lstThompson[0]);
    fraThompson[0] = new QGroupBox(QStringLiteral("Fleet List"), general);
    lstThompson[1] = new QListWidget(fraThompson[0]);
    (new QVBoxLayout(fraThompson[0]))->addWidget(lstThompson[1]);
    g->addWidget(fraThompson[4], 1, 0);
    g->addWidget(fraThompson[0], 1, 1);
    tabThompson->addTab(general, QStringLiteral("&General"));

    // Graphical Results
    auto* graphs = new QWidget;
    auto* gg = new QGridLayout(graphs);
    auto* selectors = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        cmbThompson[i] = new QComboBox(graphs);
        ChooseTypedEntry(*cmbThompson[i]);
        selectors->addWidget(new QLabel(i == 0 ? QStringLiteral("Species:") : QStringLiteral("Fleet:")));
        selectors->addWidget(cmbThompson[i], 1);
    }
    gg->addLayout(selectors, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        picThompson[i] = new PictureArea(graphs);
        picThompson[i]->setObjectName(QStringLiteral("picThompson%1").arg(i));
        picThompson[i]->setMinimumSize(200, i == 3 ? 300 : 90);
    }
    gg->addWidget(picThompson[0], 1, 0);
    gg->addWidget(picThompson[1], 2, 0);
    gg->addWidget(picThompson[2], 3, 0);
    gg->addWidget(picThompson[3], 1, 1, 3, 1);
    tabThompson->addTab(graphs, QStringLiteral("&Graphical Results"));

    // Tabular Results
    auto* tables = new QWidget;
    auto* tl = new QHBoxLayout(tables);
    fraThompson[1] = new QGroupBox(QStringLiteral("Selection"), tables);
    auto* sel = new QGridLayout(fraThompson[1]);
    for (int i = 2; i < 4; ++i) {
        cmbThompson[i] = new QComboBox(fraThompson[1]);
        ChooseTypedEntry(*cmbThompson[i]);
        sel->addWidget(new QLabel(i == 2 ? QStringLiteral("Species:") : QStringLiteral("Fleet:")), i - 2, 0);
        sel->addWidget(cmbThompson[i], i - 2, 1);
    }
    spdThompson[0] = new SpreadGrid(fraThompson[1]);
    sel->addWidget(spdThompson[0], 2, 0, 1, 2);
    fraThompson[2] = new QGroupBox(QStringLiteral("Cumulative"), tables);
    spdThompson[1] = new SpreadGrid(fraThompson[2]);
    (new QVBoxLayout(fraThompson[2]))->addWidget(spdThompson[1]);
    tl->addWidget(fraThompson[1]);
    tl->addWidget(fraThompson[2]);
    tabThompson->addTab(tables, QStringLiteral("&Tabular Results"));

    auto* buttons = new QHBoxLayout;
    // The buttons stand in the order of this table, not of their indexes: 5 comes before 4. Index
    // 2 is missing because the "..." button was already made inside the scenario group. The
    // connections below go by index, so moving a row here changes the place of a button but not
    // its action.
    const std::pair<int, const char*> row[5] = {
        {0, "C&ompute"}, {1, "&Simulate Selectivity"}, {3, "&Print"}, {5, "File Creation Help"}, {4, "&Close"}};
    for (const auto& [index, text] : row) {
        cmdThompson[index] = new QPushButton(QLatin1String(text), this);
        // At least the design width, and wide enough for the whole caption.
        cmdThompson[index]->setFixedHeight(390 / 15);
        cmdThompson[index]->setMinimumWidth(std::max(1635 / 15, cmdThompson[index]->sizeHint().width()));
        buttons->addWidget(cmdThompson[index]);
    }
    layout->addLayout(buttons);
    // Stays off until Compute has got through its checks once, because a simulated selectivity is
    // run on the scenario and species lists as they were last read.
    cmdThompson[1]->setEnabled(false);
    // Compute reads the scenario and its species tables again: it alone
    // brings the results up to date.
    sources_ = new ResultSources(this, QStringLiteral("The results shown belong to the files as they were. Please "
                                                      "press Compute to compute them again from the files as they "
                                                      "are now."));

    connect(cmdThompson[0], &QPushButton::clicked, this, &frmThompson::Compute);
    connect(cmdThompson[1], &QPushButton::clicked, this, &frmThompson::SimulateSelectivity);
    connect(cmdThompson[2], &QPushButton::clicked, this, &frmThompson::OpenOther);
    connect(cmdThompson[3], &QPushButton::clicked, this, qOverload<>(&frmThompson::PrintFile));
    connect(cmdThompson[4], &QPushButton::clicked, this, &QWidget::close);
    connect(cmdThompson[5], &QPushButton::clicked, this, [this] { ShowScenarioGuide(this); });
    connect(lstThompson[1], &QListWidget::itemChanged, this, &frmThompson::fleetChecked);
    for (int i = 0; i < 4; ++i) {
        // The selectors choose among the scenario's species and fleets
        // (ChooseTypedEntry): a name typed that is none of them is not added
        // to the choice (whose index would be no species or fleet of the
        // results) and gives way to the pair shown; a name of one chooses it
        // as it is typed, and Enter after it chooses it no second time.
        connect(cmbThompson[i], &QComboBox::activated, this, [this, i] { comboClicked(i); });
        // textEdited comes from typing only, not from a text set by the program, so
        // setCurrentIndex cannot bring control back here. The match is on the whole entry and on
        // case: half a name chooses nothing. comboClicked is called by hand because
        // setCurrentIndex does not emit activated.
        connect(cmbThompson[i]->lineEdit(), &QLineEdit::textEdited, this, [this, i](const QString& text) {
            const int at = cmbThompson[i]->findText(text);
            if (at >= 0) {
                cmbThompson[i]->setCurrentIndex(at);
                comboClicked(i);
            }
        });
    }

    // Load: the active file when it is a scenario.
    const QString active = ActiveFilePath();
    // The last three letters decide, in upper or lower case: "demo.sce" is taken up, any other
    // kind of active file leaves the window empty.
    if (active.right(3).toUpper() == QStringLiteral("SCE")) {
        Initialize(active);
        // If the read failed, scenarioPath_ is still empty and the box shows the file that was
        // tried. Compute goes by scenarioPath_ and not by the box, so it does nothing until a
        // scenario has been read.
        txtThompson[0]->setText(scenarioPath_.isEmpty() ? active : scenarioPath_);
    }
    InitializeGraph();
    InitializeTable();
}

void frmThompson::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

bool frmThompson::readScenario(const QString& path, FileStamp& stamp, ScenarioContents& c)
{
    // The stamp is taken once what lies beside the file is settled and before
    // the read: a change while reading is caught, the settle is not one.
    stamp = StampForRead(path);
    WaitCursor wait;
    try {
        // c is assigned only when ReadScenario returns, so after a failure the caller still has
        // its empty contents. The user has been told by then, and callers just stop on false
        // without a message of their own.
        c = ReadScenario(path);
    } catch (const DatabaseError& e) {
        // A file gone, a journal beside it, a file the program may not read
        // or one the system fails to read is not a damaged file: only a
        // damaged one gets the window of its causes.
        showLoadError(RefusalOfRead(path, e), FileAtFault(e));
        return false;
    }
    return true;
}

bool frmThompson::Initialize(const QString& path)
{
    ScenarioContents c;
    FileStamp stamp;
    // On false the window keeps the scenario, lists and results it had, since nothing is stored
    // before the read is complete.
    if (!readScenario(path, stamp, c))
        return false;
    showScenario(path, stamp, c);
    return true;
}

void frmThompson::showScenario(const QString& path, const FileStamp& stamp, const ScenarioContents& c)
{
    // Only a complete read replaces what the window holds, path included.
    loading_ = true;
    scenarioPath_ = path;
    scenarioStamp_ = stamp;
    // No results yet: nothing shown can be out of date. Compute records the
    // files of the results it makes.
    sources_->clear();
    txtThompson[0]->setText(path);
    txtThompson[1]->setText(c.header.title);
    txtRemarks->setPlainText(c.header.remarks);
    lstThompson[0]->clear();
    speciesPaths_.clear();
    for (const ScenarioEntry& s : c.species) {
        lstThompson[0]->addItem(s.name);
        speciesPaths_.push_back(s.path);
    }
    lstThompson[1]->clear();
    fleetNames_.clear();
    // One entry per fleet in list order, each starting as varying. fleetChecked changes entries by
    // row and runProjection hands the whole vector to the projection, so its length has to equal
    // the number of fleets.
    efforts_.assign(c.fleets.size(), FleetEffort{});
    for (const ScenarioEntry& f : c.fleets) {
        fleetNames_.push_back(f.name);
        auto* item = new QListWidgetItem(FleetItemText(f.name, FleetEffort{}), lstThompson[1]);
        // Setting the flags and the check state makes the list emit itemChanged. loading_ is still
        // true here, which keeps fleetChecked from answering with a message for each fleet while
        // the list is being filled.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    fraThompson[0]->setTitle(c.fleets.size() > 1 ? QStringLiteral("Fleet List (Check/uncheck to simulate effort change)")
                                                 : QStringLiteral("Fleet List"));
    for (int i : {0, 2}) {
        cmbThompson[i]->clear();
        for (const ScenarioEntry& s : c.species)
            cmbThompson[i]->addItem(s.name);
        cmbThompson[i]->setCurrentIndex(-1);
    }
    // The fleet selectors hold the items' texts, which carry the state of the fleet beside its
    // name; FleetItemName gets the name back. A later check or uncheck changes the text of the
    // list item, not of these entries, so compare names and not whole texts.
    for (int i : {1, 3}) {
        cmbThompson[i]->clear();
        for (int r = 0; r < lstThompson[1]->count(); ++r)
            cmbThompson[i]->addItem(lstThompson[1]->item(r)->text());
        cmbThompson[i]->setCurrentIndex(-1);
    }
    // The plots, tables and reports test result_ first, so clearing it keeps them from using
    // indexes of the former scenario on the new lists. The pictures themselves are not redrawn
    // here; callers do that with InitializeGraph and InitializeTable or by a new run.
    result_.reset();
    loading_ = false;
}

void frmThompson::showLoadError(const QString& reason, bool fileAtFault)
{
    if (!fileAtFault) {
        ShowMessage(reason, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Access Error!"));
        return;
    }
    // The window is modal but opened with show, which returns at once: the caller runs on while it
    // is up, so nothing after this call may rely on the user having closed it. It deletes itself
    // on closing.
    auto* error = new frmErrorTB(this);
    error->setReason(reason);
    error->setAttribute(Qt::WA_DeleteOnClose);
    error->setModal(true);
    errorWindow_ = error;
    error->show();
}

void frmThompson::fleetChecked(QListWidgetItem* item)
{
    if (loading_ || syncing_)
        return;
    const int row = lstThompson[1]->row(item);
    if (row < 0 || row >= int(efforts_.size()))
        return;
    const QString name = FleetItemName(item->text());
    // A new text makes the list emit itemChanged again, which would lead straight back into this
    // slot and ask or announce a second time. syncing_ stops that second call at the top.
    auto setText = [this, item](const QString& text) {
        syncing_ = true;
        item->setText(text);
        syncing_ = false;
    };
    if (item->checkState() == Qt::Checked) {
        ShowMessage(QStringLiteral("The ") + name + QStringLiteral(" is set to vary from f-factor = 1 to 4."));
        // efforts_ is read at the next run. Results already on the screen keep the efforts they
        // were made with, and the report names those from runFleets_.
        efforts_[std::size_t(row)] = FleetEffort{};
        setText(name + QStringLiteral("(vary f-factor)"));
        return;
    }
    // Asks until there is a usable factor or the user cancels. The break of the Invalid case
    // leaves the switch and not the loop, so the question comes again: 0 or 4.5 is refused, 0.5 or
    // 4 is taken.
    for (;;) {
        const QString answer = InputBox(QStringLiteral("Enter the f-factor for ") + item->text() +
                                            QStringLiteral(" to be fixed."),
                                        QStringLiteral("Fixed f-factor"));
        double factor = 0;
        switch (ParseFixedFactor(answer, factor)) {
        case FactorEntry::Cancel:
            // Set without syncing_ on purpose: the itemChanged it causes runs this slot again
            // through the Checked branch, which resets the effort and the text. Guarding this line
            // would leave the box ticked beside an effort and text that were not reset.
            item->setCheckState(Qt::Checked); // back to varying, with its message
            return;
        case FactorEntry::Accepted:
            efforts_[std::size_t(row)] = FleetEffort{false, factor, answer};
            setText(name + QStringLiteral("(fixed at f-factor=") + answer + QStringLiteral(")"));
            return;
        case FactorEntry::Invalid:
            ShowMessage(QStringLiteral("The f-factor can only be in the range from >0 to 4. Please try again."),
                        MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input..."));
            break;
        }
    }
}

bool frmThompson::readCurrentScenario()
{
    // The results carry the scenario's stamp as it is now.
    FileStamp stamp;
    ScenarioContents c;
    if (!readScenario(scenarioPath_, stamp, c))
        return false;
    // The lists count as the same only with equal names and species paths in equal order, since
    // everything else goes by index. Comparing the sizes first, and testing sameLists in both
    // loops, keeps the indexes inside the lists shown.
    bool sameLists = c.species.size() == speciesPaths_.size() && c.fleets.size() == fleetNames_.size();
    for (std::size_t s = 0; sameLists && s < c.species.size(); ++s)
        sameLists = c.species[s].name == lstThompson[0]->item(int(s))->text() && c.species[s].path == speciesPaths_[s];
    for (std::size_t f = 0; sameLists && f < c.fleets.size(); ++f)
        sameLists = c.fleets[f].name == fleetNames_[f];
    // Other species or fleets: the scenario is taken as "..." takes it, every fleet varying.
    if (!sameLists) {
        showScenario(scenarioPath_, stamp, c);
        return true;
    }
    // With the same lists the fleets' fixed f-factors are kept, and only the stamp, title and
    // remarks are taken from the file. Anything typed into the remarks box gives way to the
    // remarks on file.
    scenarioStamp_ = stamp;
    txtThompson[1]->setText(c.header.title);
    txtRemarks->setPlainText(c.header.remarks);
    return true;
}

void frmThompson::Compute()
{
    if (scenarioPath_.isEmpty())
        return;
    // Computing again works on the files as they are now.
    if (!readCurrentScenario())
        return;
    // A pair table without a field the projection reads is named before any check.
    const QString tablesProblem = CheckScenarioTables(scenarioPath_);
    if (!tablesProblem.isEmpty()) {
        ShowMessage(tablesProblem, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    QStringList species, fleets;
    for (int i = 0; i < lstThompson[0]->count(); ++i)
        species << lstThompson[0]->item(i)->text();
    for (int i = 0; i < lstThompson[1]->count(); ++i)
        fleets << FleetItemName(lstThompson[1]->item(i)->text());
    QString message;
    bool ok = true;
    {
        // The inner block ends the wait cursor before a message box opens, so the user does not
        // answer it under a busy pointer. runProjection uses its blocks in the same way.
        WaitCursor wait;
        ok = ValidateParams(scenarioPath_, species, fleets, message);
    }
    if (!ok) {
        // The findings end with a blank: one between them and the request.
        ShowMessage(message.trimmed() +
                        QStringLiteral(" Please correct the data by deleting entities or by providing "
                                       "data to the catches and selection parameters before proceeding."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data..."));
        return;
    }
    // Only a scenario of one species and one fleet gets its recorded selection handed to the run
    // from here. It is stored after the record has been found, read and checked, so a refusal
    // leaves selection_ untouched.
    if (species.size() == 1 && fleets.size() == 1) {
        std::optional<SelectionRecord> record;
        try {
            record = ReadScenarioSelection(scenarioPath_, fleets[0], species[0]);
        } catch (const DatabaseError& e) {
            // A field without a number (an empty R75 among them) is named
            // with its record, the pair and how the file records what an
            // empty box of the scenario editor means.
            QString told = RefusalOfRead(scenarioPath_, e);
            // Only a fault in the file's contents gets the pair's names and the hint on empty
            // boxes. Another database error, such as a file that cannot be opened, has nothing to
            // do with this record and keeps its plain text.
            if (dynamic_cast<const FileFault*>(&e))
                told = QStringLiteral("The selection of the species '%1' by the fleet '%2' cannot be read. ")
                           .arg(species[0].trimmed(), fleets[0].trimmed()) +
                       told + QLatin1Char(' ') + NegligibleDeselectionRecording();
            ShowMessage(told, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return;
        }
        if (!record) {
            ShowMessage(QStringLiteral("No records found. Please check the species files."), MsgButtons::OK,
                        MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return;
        }
        if (const QString problem = ScenarioSelectionProblem(scenarioPath_, species[0], fleets[0], *record);
            !problem.isEmpty()) {
            ShowMessage(problem, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return;
        }
        selection_ = ScenarioSelectionValues(*record);
        selectionOrigin_ = QStringLiteral("of the scenario");
    }
    runProjection();
    cmdThompson[1]->setEnabled(true);
}

bool frmThompson::runProjection()
{
    // The input and the result are built in local variables and moved into the window at the end.
    // A table that cannot be used or a projection that refuses therefore leaves the former results
    // standing. A missing species table is the exception: there the scenario is read again and the
    // results are dropped.
    ThompsonBellInput in;
    QString missingTable, unusable;
    // The scenario as its lists were read and each species table as it is read now.
    std::vector<FileStamp> stamps{scenarioStamp_};
    {
        WaitCursor wait;
        for (std::size_t s = 0; s < speciesPaths_.size() && missingTable.isEmpty() && unusable.isEmpty(); ++s) {
            SpeciesTable table;
            // The stamp is taken before the table is read, so a change made during the read still
            // shows as a difference later. The scenario's own stamp comes first in the list, then
            // one per species.
            stamps.push_back(StampForRead(speciesPaths_[s]));
            QString why;
            if (!QFileInfo::exists(speciesPaths_[s])) {
                missingTable = speciesPaths_[s];
                break;
            }
            // A read that fails gives its reason in why. A table that can be read but has no
            // header record may leave why empty, and then the message names the missing header.
            // Both stop the run, as the projection needs the header of every species.
            if (!ReadSpeciesTable(speciesPaths_[s], table, &why) || !table.hasHeader) {
                // The file is there and is damaged: its own fault, named with the file and the field.
                unusable = why.isEmpty() ? FileRefusalMessage(speciesPaths_[s], NoHeaderRecordFault()) : why;
                break;
            }
            in.species.push_back(ProjectionTable(table, lstThompson[0]->item(int(s))->text(), speciesPaths_[s]));
            std::vector<std::vector<double>> perFleet;
            try {
                for (int f = 0; f < lstThompson[1]->count(); ++f) {
                    const QString fleet = FleetItemName(lstThompson[1]->item(f)->text());
                    // Catches are collected as one row per species with one entry per fleet, both
                    // in list order, and the row is added only when all its fleets have been read.
                    // in.species and in.catches thus keep the same length when the loop runs to
                    // its end.
                    perFleet.push_back(ProjectionCatches(
                        in.species.back(), fleet, ReadScenarioCatches(scenarioPath_, fleet, in.species.back().name),
                        in.catchProblems));
                }
            } catch (const DatabaseError& e) {
                unusable = RefusalOfRead(scenarioPath_, e);
                // The fleet loop lies inside the try block, so this break leaves the species loop:
                // the first scenario record that cannot be read ends the collecting, and its
                // message is shown below.
                break;
            }
            in.catches.push_back(std::move(perFleet));
        }
    }
    if (!unusable.isEmpty()) {
        ShowMessage(unusable, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    if (!missingTable.isEmpty()) {
        // Name the species table that is not there, then what to do about
        // the scenario that points to it.
        ShowMessage(QStringLiteral("The species table ") + missingTable + QStringLiteral(" is missing or cannot be read. ") +
                        kInvalidPathStart + scenarioPath_ + kInvalidPathEnd,
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid File Path"));
        // As the message says: the scenario is read again.
        Initialize(scenarioPath_);
        InitializeGraph();
        InitializeTable();
        return false;
    }
    in.fleets = efforts_;
    in.selection = selection_;
    in.scenarioPath = scenarioPath_;
    ThompsonBellResult result;
    QString message, title;
    bool ok = false;
    {
        WaitCursor wait;
        ok = ThompsonBell(in, result, &message, &title);
    }
    if (!ok) {
        // The title tells the two kinds of refusal apart: wrong input gets an exclamation mark,
        // anything else the critical icon. Changing that title's text in the projection changes
        // the icon here.
        ShowMessage(message, MsgButtons::OK,
                    title == QStringLiteral("Invalid Input...") ? MsgIcon::Exclamation : MsgIcon::Critical, title);
        return false;
    }
    result_ = std::move(result);
    sources_->record(std::move(stamps));
    // These texts are fixed at the time of the run. Fleets checked or unchecked afterwards change
    // efforts_ but not what a report says about the results it prints. They are made from the
    // input, which still holds the selection that is cleared below.
    runMortality_ = FishingMortalityUsed(in, selectionOrigin_);
    runBasis_ = ProjectionBasis(in, fleetNames_);
    runFleets_.clear();
    for (std::size_t f = 0; f < fleetNames_.size() && f < in.fleets.size(); ++f)
        runFleets_ << FleetItemText(fleetNames_[f], in.fleets[f]);
    // Tables stored out of order are projected in order of length: said, so
    // that the user knows which files the editor would rewrite.
    QStringList notes;
    for (const SpeciesTableData& t : in.species)
        if (const QString note = SpeciesOrderNote(t); !note.isEmpty())
            notes << note;
    if (!notes.isEmpty())
        ShowMessage(notes.join(QStringLiteral("\n\n")), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Species Table Order"));
    // Used up: the next run does not inherit this selection unless Compute or the dialog sets one
    // again. The early returns above do not come past here.
    selection_.reset();
    if (cmbThompson[0]->count() > 0 && cmbThompson[1]->count() > 0) {
        // The first pair, named on both pages: the species and the fleet
        // boxes of the tables follow those of the plots.
        for (int i : {0, 1}) {
            cmbThompson[i]->setCurrentIndex(0);
            cmbThompson[i + 2]->setCurrentIndex(0);
        }
        comboClicked(0);
    }
    PlotCummulative();
    return true;
}

void frmThompson::comboClicked(int index)
{
    if (syncing_)
        return;
    syncing_ = true;
    // Selectors 0 and 1 belong to the plots, 2 and 3 to the tables; the partner is two places
    // away, so 3 goes with 1 and 0 with 2. Once the partner has followed, reading 0 and 1 gives
    // the chosen pair whichever page the user is on.
    const int partner = index < 2 ? index + 2 : index - 2;
    cmbThompson[partner]->setCurrentIndex(cmbThompson[index]->currentIndex());
    syncing_ = false;
    const int s = cmbThompson[0]->currentIndex();
    const int f = cmbThompson[1]->currentIndex();
    if (s < 0 || f < 0 || !result_)
        return;
    if (result_->pairCaught(s, f)) {
        PopulateTables();
        PlotResults();
        return;
    }
    // A pair without catch has no curves: its three plots are blanked and the columns 2 to 4 of
    // its table emptied, so the former pair's numbers do not stand under the new names. The
    // f-factor column and the totals stay, as they do not depend on the pair.
    for (int i = 0; i < 3; ++i)
        picThompson[i]->drawBox(0, 0, 100, 100, kColorWhite, true);
    spdThompson[0]->ClearRange(2, 1, 4, spdThompson[0]->model()->MaxRows(), true);
    ShowMessage(QStringLiteral("The species '") + lstThompson[0]->item(s)->text() +
                QStringLiteral("' is not caught by the fleet '") + FleetItemName(lstThompson[1]->item(f)->text()) +
                QStringLiteral("'."));
}

void frmThompson::InitializeTable()
{
    for (SpreadGrid* grid : spdThompson) {
        SpreadGridModel& m = *grid->model();
        m.SetMaxCols(4);
        m.SetMaxRows(kFactorSteps);
        // The rows and columns are set before the clearing, so that the range exists. Row 0 gets
        // plain titles here; WriteResultTable later replaces them with titles that carry the power
        // of ten.
        m.ClearRange(1, 1, 4, kFactorSteps, false);
        m.SetText(1, 0, QStringLiteral("f-factor"));
        m.SetText(2, 0, QStringLiteral("Yield"));
        m.SetText(3, 0, QStringLiteral("Biomass"));
        m.SetText(4, 0, QStringLiteral("Value"));
        grid->SetRowHeight(0, 20);
        grid->SetColWidth(1, 5);
    }
}

void frmThompson::PopulateTables()
{
    if (!result_)
        return;
    // The indexes go into the result as they are, so both selectors must have a choice;
    // comboClicked makes sure of that before calling. The totals are written again at each choice
    // of a pair, with the same values.
    WriteResultTable(*spdThompson[0]->model(),
                     PairColumns(*result_, cmbThompson[0]->currentIndex(), cmbThompson[1]->currentIndex()), 0);
    WriteResultTable(*spdThompson[1]->model(), TotalColumns(*result_), 0);
}

void frmThompson::InitializeGraph()
{
    for (int i = 0; i < 4; ++i)
        drawEmptyPlot(i);
}

void frmThompson::drawEmptyPlot(int i)
{
    PictureArea& p = *picThompson[std::size_t(i)];
    p.setScale(0, 0, 100, 100);
    p.drawBox(0, 0, 100, 100, kColorWhite, true);
    p.drawStyle = 0;
    // Pictures 0 to 2 have their baseline at y = 70 and the f-factors 0 to 4 on x = 10 to 95, that
    // is 85 / 4 = 21.25 units per f-factor: 2.0 stands at 52.5. drawPairPlots uses the same
    // numbers, so bars and ticks agree only while both are changed together.
    if (i < 3) {
        const char* names[3] = {"Yield", "Biomass", "Value"};
        const double nameY[3] = {50, 60, 50};
        p.drawLine(10, 70, 95, 70);
        p.drawLine(10, 10, 10, 70);
        p.drawLine(10, 10, 12, 10);
        Text(p, QLatin1String(names[i]), 900, 2, nameY[i]);
        Text(p, QStringLiteral("f-factor"), 0, 45, 83);
        for (double f = 0; f <= 4.0001; f += 0.5) {
            const double x = 10 + 21.25 * Tenth(f);
            p.drawLine(float(x), 65, float(x), 70);
            PrintTickLabelBelow(p, Format1(Tenth(f)), 8, float(x), 70);
        }
        return;
    }
    // The totals plot has three y axes side by side, for yield, biomass and value from left to
    // right. The f-factors share x = 36 to 95, that is 59 / 4 = 14.75 units each: 2.0 stands at
    // 65.5. drawTotals repeats this layout.
    for (float x : {12.f, 24.f, 36.f})
        p.drawLine(x, 5, x, 90);
    p.drawLine(36, 90, 95, 90);
    Text(p, QStringLiteral("f-factor"), 0, 62, 95);
    for (double f = 0; f <= 4.0001; f += 0.5) {
        const double x = 36 + 14.75 * Tenth(f);
        p.drawLine(float(x), 90, float(x), 88);
        PrintTickLabelBelow(p, Format1(Tenth(f)), 8, float(x), 90);
    }
}

void frmThompson::PlotResults()
{
    if (!result_)
        return;
    drawPairPlots({picThompson[0], picThompson[1], picThompson[2]}, false, cmbThompson[0]->currentIndex(),
                  cmbThompson[1]->currentIndex());
}

void frmThompson::drawPairPlots(const std::array<PictureArea*, 3>& pictures, bool printed, int s, int f) const
{
    // result_ is not tested here: callers must have results and a valid pair. The screen and the
    // printed plots share this code and differ in scale, titles, numbers and legend.
    const ThompsonBellResult& r = *result_;
    const int n = r.groupCount;
    const char* names[3] = {"Yield", "Biomass", "Value"};
    const double nameY[3] = {50, 60, 50};
    double largest[3] = {0, 0, 0};
    // A first pass finds the tallest stack of each measure over all f-factors. The scale has to be
    // known before the first bar is drawn, and it must come from the sums over the groups, not
    // from the largest single group.
    for (int k = 0; k < kFactorSteps; ++k) {
        double sums[3] = {0, 0, 0};
        for (int g = 0; g < n; ++g) {
            sums[0] += r.pairYield(s, f, k, g);
            sums[1] += r.pairBiomass(s, f, k, g);
            sums[2] += r.pairValue(s, f, k, g);
        }
        for (int i = 0; i < 3; ++i)
            largest[i] = std::max(largest[i], sums[i]);
    }
    for (int i = 0; i < 3; ++i) {
        PictureArea& p = *pictures[std::size_t(i)];
        if (printed) {
            // Room on the left for the y numbers and the axis title, above for
            // the chart's title and below for the legend.
            p.setScale(kPrintLeft, kPrintTop, 102, kPrintBottom);
            p.drawBox(kPrintLeft, kPrintTop, 102, kPrintBottom, kColorWhite, true);
        } else {
            p.setScale(0, 0, 100, 100);
            p.drawBox(0, 0, 100, 100, kColorWhite, true);
        }
        p.drawStyle = 0;
        p.foreColor = kColorBlack;
        if (printed) {
            Text(p, QLatin1String(names[i]) + QStringLiteral(" of ") + lstThompson[0]->item(s)->text() +
                        QStringLiteral(" by ") + fleetNames_[std::size_t(f)],
                 0, 10, kPrintTop + 1);
            const TotalsAxis axis = NamedAxis(QLatin1String(names[i]), largest[i]);
            Text(p, axis.title, 900, kPrintLeft + 1, nameY[i] + 10);
            // Numbers at round values up to the tallest bar, in units of
            // the title's power of ten with one decimal, more where the step
            // needs them, each at its height (the tallest reaches 10).
            const double unit = std::pow(10.0, axis.power);
            const RoundTicks ticks = RoundTicksWithin(0, largest[i] / unit, kMostTickIntervals, 1);
            const std::vector<TickLabel> labels =
                RoundTickLabels(ticks, [&](double v) { return static_cast<float>(70 - 60 * v * unit / largest[i]); });
            for (const TickLabel& t : labels)
                p.drawLine(5, t.at, 7, t.at);
            PrintTickLabelRowLeft(p, labels, ticks.step, 8, 5);
        } else {
            Text(p, QLatin1String(names[i]), 900, 2, nameY[i]);
        }
        Text(p, QStringLiteral("f-factor"), 0, 45, 83);
        // A picture whose largest sum is 0 shows its axes without bars.
        if (largest[i] <= 0)
            continue;
        // The tallest stack fills the 60 units between y = 70 and y = 10. With a largest sum of
        // 1200, h is 0.05 and a sum of 600 reaches 70 - 30 = 40, half way up.
        const double h = 60 / largest[i];
        for (int k = 0; k < kFactorSteps; ++k) {
            const double x = 10 + 21.25 * k / 10.0;
            double c = 0, previous = 70;
            // The groups are stacked upwards: c is the running sum, and each box reaches from the
            // former top to the new one. A group of 0 gives a box without height. Bars are 2 units
            // wide and 2.125 apart, so neighbours do not touch.
            for (int g = 0; g < n; ++g) {
                const float v = i == 0 ? r.pairYield(s, f, k, g) : i == 1 ? r.pairBiomass(s, f, k, g) : r.pairValue(s, f, k, g);
                c += v;
                const double top = 70 - c * h; // at its value's height, as the printed numbers are
                p.drawBox(float(x - 1), float(top), float(x + 1), float(previous), GroupColour(g + 1, n), true);
                previous = top;
            }
        }
    }
    // A second loop, so that the axes lie over the bars and pictures skipped above for having no
    // values still get theirs. The line at 31.25 = 10 + 21.25 marks f-factor 1 in another line
    // style, reset at once for the axes. The y axis stands at 7, clear of the first bar, which
    // covers 9 to 11.
    for (int i = 0; i < 3; ++i) {
        PictureArea& p = *pictures[std::size_t(i)];
        p.drawStyle = 1;
        p.drawLine(31.25f, 70, 31.25f, 10, kColorBlack);
        p.drawStyle = 0;
        p.drawLine(10, 70, 95, 70);
        p.drawLine(7, 10, 7, 70);
        p.drawLine(7, 10, 9, 10);
        p.drawLine(7, 70, 9, 70);
        for (double ff = 0; ff <= 4.0001; ff += 0.5) {
            const double x = 10 + 21.25 * Tenth(ff);
            p.drawLine(float(x), 65, float(x), 70);
            PrintTickLabelBelow(p, Format1(Tenth(ff)), 8, float(x), 70);
        }
        if (printed)
            drawGroupLegend(p, n, s);
    }
}

void frmThompson::drawGroupLegend(PictureArea& p, int n, int species) const
{
    // One swatch per run of length groups that share a colour, labelled
    // with the groups' lower and upper class limits.
    const SpeciesRange range = speciesRange(species);
    // limit(g) is the upper limit of group g, counted from 1, and limit(0) the lower end of the
    // first. For a lower limit of 10, a class size of 2 and a run of groups 1 to 3 the label is
    // limit(0) to limit(3), "10-16".
    const auto limit = [&](int g) { return range.lowerLimit + g * range.classSize; };
    Text(p, QStringLiteral("Length groups (class limits):"), 0, kPrintLeft + 1, 88);
    double x = kPrintLeft + 1;
    double y = 95;
    for (int first = 1; first <= n;) {
        int last = first;
        // The run grows while the next group has the same colour, so groups that cannot be told
        // apart in the bars share one entry. last never passes n, and first = last + 1 at the end
        // makes the loop advance by at least one group.
        while (last < n && GroupColour(last + 1, n) == GroupColour(first, n))
            ++last;
        // Entries are 15 units apart from x = -15, so seven fit in a row; the eighth would start
        // at 90 and goes to the next row. The rows start at y = 95, 103 and 111, and the third,
        // ending at 115, is the last that fits above kPrintBottom = 116.
        if (x > 88) {
            x = kPrintLeft + 1;
            y += 8;
        }
        p.drawBox(float(x), float(y), float(x + 3), float(y + 4), GroupColour(first, n), true);
        // The outline shows the edge of a swatch whose colour is close to the white of the paper.
        p.drawBox(float(x), float(y), float(x + 3), float(y + 4), kColorBlack, false);
        Text(p, QString::number(limit(first - 1), 'g', 6) + QStringLiteral("-") + QString::number(limit(last), 'g', 6), 0, x + 4,
             y);
        x += 15;
        first = last + 1;
    }
}

frmThompson::SpeciesRange frmThompson::speciesRange(int species) const
{
    SpeciesRange range;
    if (species < 0 || species >= int(speciesPaths_.size()))
        return range;
    SpeciesTable table;
    // The limits are read from the species table at the time of the call, once for each printed
    // picture, as the result is not asked for them. A wrong index, a failed read or a table
    // without header leaves the defaults of SpeciesRange, and no message is shown while drawing.
    if (ReadSpeciesTable(speciesPaths_[std::size_t(species)], table) && table.hasHeader) {
        range.lowerLimit = table.header.lowerLimit;
        range.classSize = table.header.classSize;
    }
    return range;
}

void frmThompson::PlotCummulative()
{
    if (!result_)
        return;
    drawTotals(*picThompson[3], false);
}

void frmThompson::drawTotals(PictureArea& p, bool printed) const
{
    const ThompsonBellResult& r = *result_;
    if (printed) {
        // Room above for the title and below for the legend, and to the
        // right of the last f-factor number.
        p.setScale(0, -8, 104, 112);
        p.drawBox(0, -8, 104, 112, kColorWhite, true);
        p.foreColor = kColorBlack;
        Text(p, QStringLiteral("Totals over all species and fleets"), 0, 36, -7);
    } else {
        p.setScale(0, 0, 100, 100);
        p.drawBox(0, 0, 100, 100, kColorWhite, true);
    }
    p.drawStyle = 0;
    for (float x : {12.f, 24.f, 36.f})
        p.drawLine(x, 5, x, 90);
    p.drawLine(36, 90, 95, 90);
    const std::vector<double> yield(r.totalYield.begin(), r.totalYield.end());
    const std::vector<double> value(r.totalValue.begin(), r.totalValue.end());
    const std::vector<double> biomass(r.totalBiomass.begin(), r.totalBiomass.end());
    const double valueMax = *std::max_element(value.begin(), value.end());
    // The value curve is drawn first and widest, the yield curve last: where
    // the value of a unit of yield is about 1 the two run together, and the
    // yield shows on top of a wider band of the value.
    const struct {
        TotalsAxis axis;
        const std::vector<double>* values;
        GraphColor colour;
        float axisX;
        double titleX;
        int circleAt;
        const char* name;
        int width; // pixels
    } curves[3] = {
        {YieldAxis(yield), &yield, kRed, 12, 2, FirstFall(std::vector<double>(yield.begin(), yield.begin() + kFactorSteps)), "Yield", 2},
        {NamedAxis(QStringLiteral("Value"), valueMax), &value, kBlue, 36, 26,
         FirstFall(std::vector<double>(value.begin(), value.begin() + kFactorSteps)), "Value", 4},
        {NamedAxis(QStringLiteral("Biomass"), biomass[0]), &biomass, kMagenta, 24, 14,
         FirstBelowHalfOfStep1(std::vector<double>(biomass.begin(), biomass.begin() + kFactorSteps)), "Biomass", 2},
    };
    for (const auto& c : curves) {
        p.foreColor = c.colour;
        Text(p, c.axis.title, 900, c.titleX, 60);
        p.foreColor = kColorBlack;
        const double unit = std::pow(10.0, c.axis.power);
        // Ticks come at every half of the axis unit, numbers at whole ones only. axis.y takes the
        // value itself, not the number printed, hence the unit: with a power of 3 the tick at 1.5
        // stands at the height of 1500.
        for (double t = 0; t <= c.axis.top + 0.0001; t += 0.5) {
            const double y = c.axis.y(Tenth(t) * unit);
            p.drawLine(c.axisX, float(y), c.axisX + 1, float(y));
        }
        for (int t = 0; t <= c.axis.top; ++t)
            PrintTickLabelLeft(p, Format1(t), 8, c.axisX, float(c.axis.y(t * unit)));
    }
    for (int which : {1, 2, 0}) {
        const auto& c = curves[which];
        double px = 0, py = 0;
        for (int j = 0; j < kFactorSteps; ++j) {
            const double x = 36 + 14.75 * j / 10.0;
            const double y = c.axis.y((*c.values)[std::size_t(j)]);
            // The first point has no predecessor and only sets the start of the next stroke. The
            // line width goes back to 1 after each stroke, so that the circle, and whatever is
            // drawn next, does not take on the curve's width.
            if (j > 0) {
                p.drawWidth = c.width;
                p.drawLine(float(px), float(py), float(x), float(y), c.colour);
                p.drawWidth = 1;
            }
            if (j == c.circleAt)
                p.drawCircle(float(x), float(y), 1, c.colour);
            px = x;
            py = y;
        }
    }
    Text(p, QStringLiteral("f-factor"), 0, 62, 95);
    for (double f = 0; f <= 4.0001; f += 0.5) {
        const double x = 36 + 14.75 * Tenth(f);
        p.drawLine(float(x), 90, float(x), 88);
        PrintTickLabelBelow(p, Format1(Tenth(f)), 8, float(x), 90);
    }
    p.drawStyle = 1;
    // 50.75 = 36 + 14.75, the place of f-factor 1, drawn from the top of the plot down to the
    // axis.
    p.drawLine(50.75f, 5, 50.75f, 90, kColorBlack);
    p.drawStyle = 0;
    if (printed) {
        // Legend: a stroke of each curve's colour beside its name.
        double x = 36;
        for (const auto& c : curves) {
            p.drawWidth = 2;
            p.drawLine(float(x), 104, float(x + 5), 104, c.colour);
            p.drawWidth = 1;
            Text(p, QLatin1String(c.name), 0, x + 6, 102);
            x += 20;
        }
    }
}

std::vector<std::unique_ptr<PictureArea>> frmThompson::printedPairPlots(int s, int f) const
{
    // The printed charts are drawn afresh at a fixed size with everything a
    // reader needs on paper: axis numbers and titles, the pair's names and a
    // legend. Their size does not depend on the window's.
    std::vector<std::unique_ptr<PictureArea>> plots;
    for (int i = 0; i < 3; ++i) {
        plots.push_back(std::make_unique<PictureArea>());
        plots.back()->resize(760, 400);
    }
    // result_ must be there. A pair without catch still gives three pictures, plain white ones, so
    // callers can count on the same number and order.
    if (result_->pairCaught(s, f))
        drawPairPlots({plots[0].get(), plots[1].get(), plots[2].get()}, true, s, f);
    else
        for (const auto& plot : plots)
            plot->drawBox(0, 0, 100, 100, kColorWhite, true);
    return plots;
}

std::unique_ptr<PictureArea> frmThompson::printedTotals() const
{
    auto plot = std::make_unique<PictureArea>();
    plot->resize(760, 760);
    drawTotals(*plot, true);
    return plot;
}

std::vector<std::unique_ptr<PictureArea>> frmThompson::PrintPlots() const
{
    std::vector<std::unique_ptr<PictureArea>> plots;
    const int s = cmbThompson[0]->currentIndex();
    const int f = cmbThompson[1]->currentIndex();
    // An empty list tells the caller that there is nothing to draw afresh. Otherwise there are
    // four pictures: yield, biomass and value of the pair shown, then the totals.
    if (!result_ || s < 0 || f < 0)
        return plots;
    plots = printedPairPlots(s, f);
    plots.push_back(printedTotals());
    return plots;
}

int frmThompson::ReportSectionCount() const
{
    // One section per pair, caught or not, and one for the totals: 2 species and 3 fleets give 7.
    // Without results there are none, which keeps ReportSectionAt from being called when it could
    // not read result_.
    return result_ ? result_->speciesCount * result_->fleetCount + 1 : 0;
}

ReportSection frmThompson::ReportSectionAt(int index) const
{
    const ThompsonBellResult& r = *result_;
    ReportSection section;
    if (index >= r.speciesCount * r.fleetCount) {
        section.heading = QStringLiteral("Totals over all species and fleets");
        section.pictures.push_back(printedTotals()->image());
        section.table = PrintedTable(TotalColumns(r));
        return section;
    }
    // The fleets run fastest. With 2 species and 3 fleets, index 4 is species 1 and fleet 1, both
    // counted from 0; index 6 equals the number of pairs and was taken as the totals above.
    const int s = index / r.fleetCount;
    const int f = index % r.fleetCount;
    const QString species = lstThompson[0]->item(s)->text();
    const QString& fleet = fleetNames_[std::size_t(f)];
    section.heading = QStringLiteral("Species: ") + species + QStringLiteral("    Fleet: ") + fleet;
    if (!r.pairCaught(s, f)) {
        section.lines << QStringLiteral("The species '") + species + QStringLiteral("' is not caught by the fleet '") +
                             fleet + QStringLiteral("'.");
        return section;
    }
    // The pictures live until the loop ends and their images are taken before that. Only the
    // images and the table stay in the section, so a long report does not keep picture widgets for
    // each pair.
    for (const auto& plot : printedPairPlots(s, f))
        section.pictures.push_back(plot->image());
    section.table = PrintedTable(PairColumns(r, s, f));
    return section;
}

void frmThompson::SimulateSelectivity()
{
    const int s = cmbThompson[0]->currentIndex();
    const int f = cmbThompson[1]->currentIndex();
    // The pair chosen, not a name being typed in a selector.
    const QString species = ChosenEntryText(*cmbThompson[0]);
    const QString fleet = FleetItemName(ChosenEntryText(*cmbThompson[1]));
    std::optional<SelectionRecord> onFile;
    if (s >= 0 && f >= 0) {
        // A record that cannot be read is treated like none: the dialog opens with an empty "On
        // File" column, and the user can still enter values to simulate.
        try {
            onFile = ReadScenarioSelection(scenarioPath_, fleet, species);
        } catch (const DatabaseError&) {
        }
    }
    auto* dialog = new frmSimSelect(species, fleet, onFile, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    simSelect_ = dialog;
    // The dialog is shown without waiting, so everything that follows its closing has to be in
    // this handler. Passing this as the context ends the connection with the window, so the
    // handler cannot run on a window already gone.
    connect(dialog, &QDialog::finished, this, [this, dialog](int code) {
        simSelect_ = nullptr;
        // Cancel and the close box clear the switch.
        if (code != QDialog::Accepted) {
            selection_.reset();
            return;
        }
        const SelectionValues v = dialog->values;
        // The settings keep two decimals while the run uses the values as entered: 12.348 is
        // projected as 12.348 but offered as 12.35 the next time. The runProjection below works
        // without Compute's checks, on the lists as last read, though it reads the species tables
        // and catches anew.
        auto fmt = [](double x) { return QString::number(x, 'f', 2); };
        SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBL50"), fmt(v.L50));
        SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBL75"), fmt(v.L75));
        SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBR75"), fmt(v.R75));
        SaveSetting(kRunTimeApp, kRunTimeSection, QStringLiteral("TBR50"), fmt(v.R50));
        selection_ = v;
        selectionOrigin_ = QStringLiteral("of Simulate Selectivity");
        // The projection shows the first pair as it ends (with its note when
        // the fleet does not catch the species): shown once.
        runProjection();
    });
    dialog->show();
}

void frmThompson::OpenOther()
{
    const QString path = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Multi-species/Multi-fleet Scenario (*.sce);;All Files (*.*)"),
                                         ProgramFolder());
    if (path.isEmpty())
        return;
    // A cancelled file choice or a failed read leaves the window as it was, plots and tables
    // included. Only a scenario that was read clears them, because the old drawings would no
    // longer belong to the lists.
    if (Initialize(path)) {
        InitializeGraph();
        InitializeTable();
    }
}

std::unique_ptr<ReportWindow> frmThompson::ReportHead(int pictureCount) const
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutTB"), pictureCount);
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Thompson and Bell Yield-Stock Prediction"));
    report->setHeaderLine(3, ReportGeneratedLine());
    report->addValue(QStringLiteral("Filename: "), txtThompson[0]->text());
    report->addValue(QStringLiteral("Title:"), txtThompson[1]->text());
    report->addValue(QStringLiteral("No. of species:"), QString::number(lstThompson[0]->count()));
    report->addValue(QStringLiteral("No. of fleets:"), QString::number(lstThompson[1]->count()));
    // runFleets_, runMortality_ and runBasis_ are not cleared when another scenario is read. This
    // test keeps the texts of an earlier run out of the report of a scenario not yet computed.
    if (!result_)
        return report;
    for (const QString& fleet : runFleets_)
        report->addValue(QStringLiteral("Fleet:"), fleet);
    report->addNote(runMortality_, QStringLiteral("Fishing mortality:"));
    report->addNote(QStringLiteral("Yield and biomass are weights in the unit of W = aL^b of the species tables, "
                                   "value is yield times the value of a unit of yield; each column is in units of "
                                   "the power of ten in its head."),
                    QStringLiteral("Units:"));
    // Every number the run took from the species tables and the scenario.
    report->addBasis(runBasis_);
    return report;
}

std::unique_ptr<ReportWindow> frmThompson::TabReport(int tab)
{
    if (tab == 0 || tab == 1) {
        auto report = ReportHead(4);
        // Printed: every species and fleet with its plots and table, then the totals.
        if (result_)
            report->setValuesPrinter([this, report = report.get()](QPrinter& printer) {
                return PrintReportWithSections(*report, printer, ReportSectionCount(),
                                               [this](int i) { return ReportSectionAt(i); });
            });
        return report;
    }
    if (tab == 2) {
        // The two tables of the page, the pair chosen there and the totals,
        // under the scenario and what they rest on.
        auto report = ReportHead(1);
        // With no sections the function below is not asked for any and so does not reach the empty
        // result_. The report then consists of its head alone.
        const int sections = result_ ? 2 : 0;
        report->setValuesPrinter([this, sections, report = report.get()](QPrinter& printer) {
            return PrintReportWithSections(*report, printer, sections, [this](int i) {
                const ThompsonBellResult& r = *result_;
                ReportSection section;
                if (i == 1) {
                    section.heading = QStringLiteral("Cumulative: totals over all species and fleets");
                    section.table = PrintedTable(TotalColumns(r));
                    return section;
                }
                // The pair is looked up when the section is printed, not when the report is made.
                // A selector without a choice, or with an index outside the results, gives an
                // empty section instead of a read past the end.
                const int s = cmbThompson[2]->currentIndex(), f = cmbThompson[3]->currentIndex();
                if (s < 0 || f < 0 || s >= r.speciesCount || f >= r.fleetCount)
                    return section;
                const QString species = lstThompson[0]->item(s)->text();
                const QString& fleet = fleetNames_[std::size_t(f)];
                section.heading = QStringLiteral("Species: ") + species + QStringLiteral("    Fleet: ") + fleet;
                if (!r.pairCaught(s, f))
                    section.lines << QStringLiteral("The species '") + species +
                                         QStringLiteral("' is not caught by the fleet '") + fleet +
                                         QStringLiteral("'.");
                else
                    section.table = PrintedTable(PairColumns(r, s, f));
                return section;
            });
        });
        return report;
    }
    // No page chosen, or one added without a report: both PrintFile functions test for null and
    // print nothing.
    return nullptr;
}

void frmThompson::PrintFile()
{
    const int tab = tabThompson->currentIndex();
    std::unique_ptr<ReportWindow> report = TabReport(tab);
    if (!report)
        return;
    if (tab == 2) {
        // The totals table prints at once.
        PrintReport(std::move(report), PrinterDialogKind::Direct);
        return;
    }
    // Saved as bitmaps: the four plots of the pair shown.
    const std::vector<std::unique_ptr<PictureArea>> printed = PrintPlots();
    // These are plain pointers into printed, which has to stay alive until the saving returns.
    // Without results the list is empty and the four pictures on the screen are used instead, in
    // the same order.
    std::vector<const PictureArea*> plots;
    for (const auto& plot : printed)
        plots.push_back(plot.get());
    if (plots.empty())
        plots = {picThompson[0], picThompson[1], picThompson[2], picThompson[3]};
    SavePlotsAsBitmaps(plots, std::move(report));
}

bool frmThompson::ReadyToPrint()
{
    return sources_->confirmCurrent();
}

bool frmThompson::PrintFile(QPrinter& printer)
{
    std::unique_ptr<ReportWindow> report = TabReport(tabThompson->currentIndex());
    if (!report)
        return false;
    // The tables page has such a function in any case, the other two only after a run. What
    // follows is therefore reached just from the first two pages without results, where the report
    // was made with room for four pictures, matching the loop.
    if (report->valuesPrinter())
        return report->PrintValues(printer);
    // Nothing computed yet: the scenario's lines and the four plots as they are.
    for (int i = 0; i < 4; ++i)
        report->picOut(i)->setPicture(picThompson[static_cast<std::size_t>(i)]->image());
    return report->PrintForm(printer);
}
