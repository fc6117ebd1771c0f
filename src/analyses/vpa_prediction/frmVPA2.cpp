#include "analyses/vpa_prediction/frmVPA2.h"

#include "analyses/vpa_prediction/VPAPlot.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/WaitCursor.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SPCFile.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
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

frmVPA2::frmVPA2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVPA2"));
    setWindowTitle(QStringLiteral("Length-Structured VPA..."));
    buildControls();
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LFQ"))
        Initialize(path);
    updateButtons();
}

void frmVPA2::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(kTitle, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    vaTabPro1 = new QTabWidget(this);
    layout->addWidget(vaTabPro1);
    for (std::size_t i = 0; i < txtVPA2.size(); ++i) {
        txtVPA2[i] = new QLineEdit(this);
        txtVPA2[i]->setObjectName(QStringLiteral("txtVPA2_%1").arg(i));
        txtVPA2[i]->setReadOnly(true); // the loaded file's; another comes through "..."
    }
    for (std::size_t i = 0; i < txtParam.size(); ++i) {
        txtParam[i] = new QLineEdit(this);
        txtParam[i]->setObjectName(QStringLiteral("txtParam_%1").arg(i));
    }
    txtParam[0]->setText(QStringLiteral("0"));
    txtParam[1]->setText(QStringLiteral("0.0001"));
    txtParam[2]->setText(QStringLiteral("3.0"));
    txtParam[7]->setText(QStringLiteral("0"));
    const char* captions[6] = {"C&ompute", "&Close", "...", "?", "&Print", "&Save Results"};
    for (int i = 0; i < 6; ++i) {
        cmdVPA2[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdVPA2[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdVPA2_%1").arg(i));
        connect(cmdVPA2[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdVPA2_Click(i); });
    }

    // Page 0: the file, the samples and the options.
    auto* data = new QWidget;
    auto* dataLayout = new QGridLayout(data);
    auto* header = new QGroupBox(QStringLiteral("Header"), data);
    auto* headerLayout = new QGridLayout(header);
    const char* headerLabels[3] = {"Filename:", "Species name:", "Other identifiers:"};
    for (int i = 0; i < 3; ++i) {
        headerLayout->addWidget(new QLabel(QString::fromLatin1(headerLabels[i])), i, 0);
        headerLayout->addWidget(txtVPA2[static_cast<std::size_t>(i)], i, 1);
    }
    headerLayout->addWidget(cmdVPA2[kOpen], 0, 2);
    dataLayout->addWidget(header, 0, 0, 1, 2);
    auto* selection = new QGroupBox(QStringLiteral("Data Selection"), data);
    auto* selectionLayout = new QVBoxLayout(selection);
    selectionLayout->addWidget(new QLabel(QStringLiteral("Select or deselect samples to include in the analysis.")));
    lstVPA2 = new QListWidget(selection);
    lstVPA2->setObjectName(QStringLiteral("lstVPA2"));
    lstVPA2->setSelectionMode(QAbstractItemView::MultiSelection);
    selectionLayout->addWidget(lstVPA2);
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
    auto* transform = new QGroupBox(QStringLiteral("Data Transformation"), data);
    auto* transformLayout = new QVBoxLayout(transform);
    const char* options[3] = {"Raw data (no transformation)", "Percent of sample total",
                              "Square-root of sample total"};
    const char* hints[3] = {"(Use this when samples represent catch per effort)",
                            "(Use this when samples have very dissimilar sizes)",
                            "(Use this when samples have roughly similar sizes)"};
    for (int i = 0; i < 3; ++i) {
        optVPA2[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(options[i]), transform);
        transformLayout->addWidget(optVPA2[static_cast<std::size_t>(i)]);
        transformLayout->addWidget(new QLabel(QString::fromLatin1(hints[i])));
    }
    optVPA2[0]->setChecked(true);
    auto* weighting = new QHBoxLayout;
    chkVPA2 = new QCheckBox(QStringLiteral("Apply temporal weighting"), transform);
    weighting->addWidget(chkVPA2);
    weighting->addWidget(cmdVPA2[kHelp]);
    transformLayout->addLayout(weighting);
    dataLayout->addWidget(transform, 1, 1);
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
    auto* other = new QGroupBox(QStringLiteral("Other Parameters"), plotPage);
    auto* otherLayout = new QGridLayout(other);
    const char* labels[5] = {"M:", "Ft:", "Loo:", "K:", "+Groups:"};
    for (int i = 0; i < 5; ++i) {
        otherLayout->addWidget(new QLabel(QString::fromLatin1(labels[i])), i, 0);
        otherLayout->addWidget(txtParam[static_cast<std::size_t>(3 + i)], i, 1);
    }
    side->addWidget(other);
    const char* checks[2] = {"Display legend", "Modify terminal F from graph"};
    for (int i = 0; i < 2; ++i) {
        chkVPA[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(checks[i]), plotPage);
        side->addWidget(chkVPA[static_cast<std::size_t>(i)]);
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
    connect(picVPA2, &PictureArea::mouseDown, this, [this](int, int, float x, float y) {
        if (chkVPA[1]->isChecked())
            graphClicked(x, y);
    });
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
    txtParam[7]->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    for (const int i : {kCompute, kPrint, kSave, kClose})
        buttons->addWidget(cmdVPA2[static_cast<std::size_t>(i)]);
    layout->addLayout(buttons);
}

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

void frmVPA2::updateButtons()
{
    cmdVPA2[kCompute]->setEnabled(loaded_);
    cmdVPA2[kPrint]->setEnabled(hasResults_);
    cmdVPA2[kSave]->setEnabled(hasResults_);
}

void frmVPA2::layOutGrid(int rows)
{
    SpreadGridModel& model = *spdVPA2;
    spdVPA2->SetMaxRows(rows);
    if (rows == 0)
        return;
    model.ClearRange(1, 1, 5, rows, true);
    model.SetCellType(1, 1, 5, rows, CellType::Float);
    model.SetDecimals(1, 1, 1, rows, 1);
    model.SetDecimals(2, 1, 3, rows, 2);
    model.SetDecimals(4, 1, 4, rows, 4);
    model.SetDecimals(5, 1, 5, rows, 2);
    model.SetAlign(1, 1, 5, rows, CellAlign::Right);
}

void frmVPA2::Initialize(const QString& path)
{
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps its file and data
    data_ = CopyActiveLengthCohortData();
    path_ = path;
    loaded_ = true;
    hasResults_ = false; // results of another file are neither printed nor saved
    txtVPA2[0]->setText(path);
    txtVPA2[1]->setText(data_.header.SpeciesName);
    txtVPA2[2]->setText(data_.header.OtherID);
    lstVPA2->clear();
    for (int j = 0; j < data_.header.NumSamples; ++j) {
        const auto at = static_cast<std::size_t>(j);
        const auto part = [](const std::vector<std::int32_t>& v, std::size_t k) { return k < v.size() ? v[k] : 0; };
        auto* item = new QListWidgetItem(QStringLiteral("%1/%2/%3")
                                             .arg(part(data_.header.Day, at))
                                             .arg(part(data_.header.Month, at))
                                             .arg(part(data_.header.Year, at)),
                                         lstVPA2);
        item->setSelected(true);
    }
    txtParam[0]->setText(QStringLiteral("0"));
    txtParam[1]->setText(FormatNumber(0.0001, QStringLiteral("0.0000")));
    txtParam[2]->setText(FormatNumber(3, QStringLiteral("0.0")));
    for (int i = 3; i <= 6; ++i)
        txtParam[static_cast<std::size_t>(i)]->clear();
    txtParam[7]->setText(QStringLiteral("0"));
    picVPA2->setScale(0, 0, 100, 100);
    picVPA2->setBackColor(kColorWhite);
    picVPA2->clear();
    picTemp2 = QImage();
    plotXScale_ = plotYScale_ = 0;
    const int n = data_.header.NumClasses;
    layOutGrid(n);
    for (int i = 1; i <= n; ++i)
        spdVPA2->SetText(1, i, FormatNumber(data_.header.SmallestML + (i - 1) * data_.header.ClassInterval,
                                             QStringLiteral("0.0")));
    updateButtons();
}

void frmVPA2::cmdVPA2_Click(int index)
{
    switch (index) {
    case kCompute:
        compute();
        break;
    case kClose:
        close();
        break;
    case kOpen: {
        const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                             QStringLiteral("Grouped frequencies (*.lfq);;All Files (*.*)"),
                                             ProgramFolder());
        if (!name.isEmpty())
            Initialize(name);
        break;
    }
    case kHelp:
        ShowMessage(QStringLiteral("Temporal weighting will weight each sample by a factor proportional to the time "
                                   "separating it from the nearest other sample. This gives more emphasis to sample "
                                   "representing larger periods and less to samples collected at close intervals."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Help Message"));
        break;
    case kPrint:
        printReport();
        break;
    case kSave:
        saveResults();
        break;
    default:
        break;
    }
}

void frmVPA2::compute()
{
    if (!loaded_)
        return;
    if (!ValidateLengthCohortInputs(txtParam[0]->text(), txtParam[1]->text(), txtParam[2]->text(),
                                    txtParam[3]->text(), txtParam[4]->text(), txtParam[5]->text(),
                                    txtParam[6]->text(), txtParam[7]->text()))
        return;
    const int n = data_.header.NumClasses;
    const double Loo = ConvertTextToSingle(txtParam[5]->text());
    const int needed = RequiredPlusGroups(data_.header.SmallestML, data_.header.ClassInterval, n, Loo);
    if (needed > std::lround(ConvertTextToSingle(txtParam[7]->text()))) {
        txtParam[7]->setText(QString::number(needed));
        ShowMessage(QStringLiteral("The current value of Loo does not allow calculation of LCA with all length-groups "
                                   "as defined. The number of plus-groups was automatically adjusted to allow "
                                   "correct calculations."));
    }
    const auto plusGroups = static_cast<int>(std::nearbyint(ConvertTextToSingle(txtParam[7]->text())));
    PlotVPA2(n - plusGroups);
    updateButtons();
}

void frmVPA2::PlotVPA2(int terminalClass)
{
    CatchInputOptions options;
    for (int i = 0; i < 3; ++i)
        if (optVPA2[static_cast<std::size_t>(i)]->isChecked())
            options.rule = static_cast<CatchTransform>(i + 1);
    options.temporalWeighting = chkVPA2->isChecked();
    for (int i = 0; i < lstVPA2->count(); ++i)
        options.chosen.push_back(lstVPA2->item(i)->isSelected());
    options.catchExponent = ConvertTextToSingle(txtParam[0]->text());
    const CatchInputResult catches = ComputeLengthCatches(data_, options);
    if (!catches.ok) {
        ShowMessage(catches.message, MsgButtons::OK, MsgIcon::Exclamation, catches.title);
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
        ShowMessage(r.message, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    input_ = std::move(in);
    result_ = std::move(r);
    resultSpecies_ = data_.header.SpeciesName;
    hasResults_ = true;

    const int n = static_cast<int>(result_.N.size());
    layOutGrid(n);
    for (int i = 1; i <= n; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        spdVPA2->SetText(1, i, FormatNumber(result_.midLength[at], QStringLiteral("#0.0")));
        spdVPA2->SetText(2, i, FormatNumber(result_.C[at], QStringLiteral("0.00")));
        spdVPA2->SetText(3, i, FormatNumber(result_.N[at], QStringLiteral("0.00")));
        spdVPA2->SetText(4, i, FormatNumber(result_.F[at], QStringLiteral("0.0000")));
        spdVPA2->SetText(5, i, FormatNumber(result_.B[at] / 1e6, QStringLiteral("0.00")));
    }
    const VPAAgeGraphScale scale =
        DrawLengthCohortGraph(*picVPA2, result_.N, result_.F, result_.C, result_.midLength, result_.terminalClass);
    plotXScale_ = 75.0f / static_cast<float>(n);
    plotYScale_ = 77.0f / static_cast<float>(scale.fTop);
    picTemp2 = picVPA2->image().copy();
}

void frmVPA2::restoreGraph()
{
    if (picTemp2.isNull())
        return;
    picVPA2->clear();
    picVPA2->paintPicture(picTemp2, 0, 0, 100, 100);
}

void frmVPA2::PutLegend(float x, float y)
{
    if (picTemp2.isNull())
        return;
    DrawVPALegend(*picVPA2, x, y, LengthGraphTexts());
}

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

void frmVPA2::graphClicked(float x, float y)
{
    if (plotXScale_ == 0 || plotYScale_ == 0 || !hasResults_)
        return; // no graph yet: nothing to read a click against
    txtParam[4]->setText(FormatNumber((85 - y) / plotYScale_, QStringLiteral("0.000")));
    const int n = static_cast<int>(result_.N.size());
    const int p = std::max(0, static_cast<int>(n - (x - 20) / plotXScale_));
    txtParam[7]->setText(QString::number(p));
    compute();
}

QString frmVPA2::SpeciesTablePath(const QString& lengthFile)
{
    return lengthFile.chopped(std::min<qsizetype>(3, lengthFile.size())) + QStringLiteral("SPC");
}

void frmVPA2::saveResults()
{
    if (!hasResults_)
        return;
    const QString target = SpeciesTablePath(path_);
    if (QFileInfo::exists(target) &&
        ShowMessage(QStringLiteral("The file %1 already exists. Do you want to replace it?").arg(target),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Exists")) != MsgResult::Yes)
        return;
    QString error;
    bool saved = false;
    {
        WaitCursor wait;
        saved = WriteSpeciesTable(target, SpeciesTableFromLengthCohort(input_, result_, resultSpecies_), &error);
    }
    if (!saved) {
        ShowMessage(QStringLiteral("The SPECIES table, %1, could not be saved. %2").arg(target, error), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("File Not Saved"));
        return;
    }
    ShowMessage(QStringLiteral("The SPECIES table, %1, was successfully created.").arg(target), MsgButtons::OK,
                MsgIcon::Information, QStringLiteral("File Saved..."));
}

void frmVPA2::printReport()
{
    if (!hasResults_)
        return;
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutVPA1"));
    report->setHeaderLine(2, QStringLiteral("Length-Structured VPA"));
    report->setHeaderLine(3, QStringLiteral("Report Generated: ") +
                                 QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    report->addValue(QStringLiteral("Filename: "), path_);
    report->addValue(QStringLiteral("Species name:"), data_.header.SpeciesName);
    report->addValue(QStringLiteral("Other identifier:"), data_.header.OtherID);
    report->addValue(QStringLiteral("Number of samples:"), QString::number(data_.header.NumSamples));
    report->addValue(QStringLiteral("Unit of catch measurement:"), data_.header.Unit);
    report->addValue(QStringLiteral("Unit of age measurement:"), QString());
    OutputPlot(*picVPA2, std::move(report));
}

void frmVPA2::closeEvent(QCloseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}
