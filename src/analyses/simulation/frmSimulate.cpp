#include "analyses/simulation/frmSimulate.h"

#include "analyses/simulation/SimulationSummaries.h"
#include "common/DestinationFile.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/WaitCursor.h"
#include "core/FileDialogService.h"
#include "core/LongTaskPool.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "storage/WriteHooks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

TANVO_REGISTER_ANALYSIS_WINDOW("frmSimulate", frmSimulate)

namespace {
const QString kInputStyle = QStringLiteral("QLineEdit { background-color: rgb(255, 255, 192); }");

QLineEdit* MakeBox(QWidget* parent, int width = 70)
{
    auto* box = new QLineEdit(parent);
    box->setMaximumWidth(width);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QString Format2(double value)
{
    return FormatNumber(value, QStringLiteral("0.00"));
}

// Mortality of age group r - 1 in the default year-class table: 5 - 0.7 r, at least 1.
double DefaultMortality(int r)
{
    return std::max(1.0, 5.0 - 0.7 * r);
}

// Widens the columns of a grid so that every text shows whole (the widths set
// in characters fall short for month names and titles); with showAll, the
// grid also asks for the width that shows all its columns.
void FitToTexts(SpreadGrid& g, bool showAll)
{
    g.FitColumnsToTexts();
    if (!showAll)
        return;
    const QHeaderView* rows = g.verticalHeader();
    int width = rows->isHidden() ? 0 : std::max(rows->minimumWidth(), rows->sizeHint().width());
    for (int c = 1; c <= g.MaxCols(); ++c)
        width += g.columnWidth(c - 1);
    g.setMinimumWidth(width + 2 * g.frameWidth() + g.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
}

// The inputs are kept in the settings store from one opening to the next:
// the boxes as typed, the grid columns as lists.
const QString kSettingsSection = QStringLiteral("Simulation");
const QLatin1Char kListSeparator(';');

QString Kept(const QString& key, const QString& otherwise)
{
    return GetSetting(kRunTimeApp, kSettingsSection, key, otherwise);
}

QStringList KeptList(const QString& key, qsizetype count)
{
    const QString text = GetSetting(kRunTimeApp, kSettingsSection, key);
    const QStringList list = text.split(kListSeparator);
    return !text.isEmpty() && list.size() == count ? list : QStringList();
}

void Keep(const QString& key, const QString& value)
{
    SaveSetting(kRunTimeApp, kSettingsSection, key, value);
}

// Column c of rows 1 .. last, joined.
QString ColumnText(const SpreadGrid& grid, int c, int last)
{
    QStringList values;
    for (int r = 1; r <= last; ++r)
        values << grid.Text(c, r);
    return values.join(kListSeparator);
}

// Where the output files go unless the user chose others: the folder used
// last, else the folder of the active file, else the program's Data folder.
QString DefaultOutputFolder()
{
    const QString program = ProgramFolder();
    const QString folder = DialogStartingFolder(program);
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::cleanPath(program))
        return QDir(program).filePath(QStringLiteral("Data"));
    return folder;
}
} // namespace

// ---- construction

frmSimulate::frmSimulate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSimulate"));
    setWindowTitle(QStringLiteral("Simulation of L/F Data..."));
    setStyleSheet(kInputStyle);
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(QStringLiteral("Monte-Carlo Simulation of Length Frequency Data"), this);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    lblTitle->setFont(titleFont);
    layout->addWidget(lblTitle);

    const QString captions[6] = {QStringLiteral("&Start Simulation"), QStringLiteral("S&ave L/F"),
                                 QStringLiteral("..."),               QStringLiteral("..."),
                                 QStringLiteral("&Add Route"),        QStringLiteral("&Close")};
    for (int i = 0; i < 6; ++i) {
        cmdSimulate[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmdSimulate[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdSimulate_%1").arg(i));
    }
    for (std::size_t i = 0; i < txtFile.size(); ++i)
        txtFile[i] = MakeBox(this, i < 2 ? QWIDGETSIZE_MAX : 70);
    txtFile[0]->setAlignment(Qt::AlignLeft);
    txtFile[1]->setAlignment(Qt::AlignLeft);
    for (std::size_t i = 0; i < txtPop.size(); ++i)
        txtPop[i] = MakeBox(this);
    for (std::size_t i = 0; i < txtMigrate.size(); ++i)
        txtMigrate[i] = MakeBox(this, 50);
    for (std::size_t i = 0; i < spdSimul.size(); ++i) {
        spdSimul[i] = new SpreadGrid(this);
        spdSimul[i]->setObjectName(QStringLiteral("spdSimul_%1").arg(i));
    }
    // The input grids are typed down their columns, as every data grid.
    for (Grid input : {kYearClassGrid, kSelectionGrid, kRecruitmentGrid, kRouteGrid})
        spdSimul[input]->SetEnterMovesDown(true);
    for (std::size_t i = 0; i < cmbSimulate.size(); ++i) {
        cmbSimulate[i] = new QComboBox(this);
        cmbSimulate[i]->setMinimumContentsLength(12);
    }
    chkSimul = new QCheckBox(QStringLiteral("Simulate migratory route"), this);

    tabSimul = new QTabWidget(this);
    tabSimul->addTab(buildFilePage(), QStringLiteral("&File Parameters"));
    tabSimul->addTab(buildPopulationPage(), QStringLiteral("P&opulation"));
    tabSimul->addTab(buildYearClassPage(), QStringLiteral("&Year Classes"));
    tabSimul->addTab(buildDistributionPage(), QStringLiteral("&Distributions"));
    tabSimul->addTab(buildLengthPage(), QStringLiteral("&Length Frequencies"));
    layout->addWidget(tabSimul, 1);

    pbarSimul = new QProgressBar(this);
    pbarSimul->setVisible(false);
    barSimulate = new QProgressBar(this);
    barSimulate->setVisible(false);
    barSimulate->setFormat(QStringLiteral("Pass %v of %m"));
    layout->addWidget(pbarSimul);
    layout->addWidget(barSimulate);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSimulate[kStart]);
    buttons->addWidget(cmdSimulate[kSave]);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelSimulation(); });
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdSimulate[kClose]);
    layout->addLayout(buttons);

    connectControls();
    loadDefaults();
    cmdSimulate[kSave]->setEnabled(false);
    tabSimul->setCurrentIndex(kFileTab);
}

frmSimulate::~frmSimulate()
{
    cancelRun();
}

QWidget* frmSimulate::buildFilePage()
{
    auto* page = new QWidget;
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Filename to save the simulated population:")), 0, 0);
    files->addWidget(txtFile[1], 1, 0);
    files->addWidget(cmdSimulate[kBrowsePopulation], 1, 1);
    files->addWidget(new QLabel(QStringLiteral("Filename to save the simulated catches:")), 2, 0);
    files->addWidget(txtFile[0], 3, 0);
    files->addWidget(cmdSimulate[kBrowseCatches], 3, 1);

    auto* frame = new QGroupBox(page);
    auto* grid = new QGridLayout(frame);
    const QString captions[6] = {QStringLiteral("Number of monthly samples:"),
                                 QStringLiteral("Number of months separating samples:"),
                                 QStringLiteral("Number of fishes per sample:"), QStringLiteral("Class interval:"),
                                 QStringLiteral("Number of age groups:"), QStringLiteral("Seed number for randomization:")};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(captions[i]), i, 0);
        grid->addWidget(txtFile[static_cast<std::size_t>(i + 2)], i, 1);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(files);
    layout->addWidget(frame);
    layout->addStretch();
    return page;
}

QWidget* frmSimulate::buildPopulationPage()
{
    auto* page = new QWidget;
    auto* growth = new QGroupBox(QStringLiteral("Growth"), page);
    auto* g = new QGridLayout(growth);
    g->addWidget(new QLabel(QStringLiteral("Mean Value")), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Variability\n(s.d./mean)")), 0, 2);
    const QString captions[4] = {QStringLiteral("Asymptotic length (Loo):"), QStringLiteral("VBGF growth constant (K):"),
                                 QStringLiteral("Amplitude of oscillation (C):"), QStringLiteral("'Winter Point' (WP):")};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(captions[i]), i + 1, 0);
        g->addWidget(txtPop[static_cast<std::size_t>(2 * i)], i + 1, 1);
        g->addWidget(txtPop[static_cast<std::size_t>(2 * i + 1)], i + 1, 2);
    }

    auto* recruitment = new QGroupBox(QStringLiteral("Recruitment"), page);
    (new QVBoxLayout(recruitment))->addWidget(spdSimul[kRecruitmentGrid]);

    auto* selection = new QGroupBox(QStringLiteral("Selection and Fmax"), page);
    auto* s = new QVBoxLayout(selection);
    auto* note = new QLabel(QStringLiteral("Enter the selection parameters and Fmax, i.e. maximum F the cohort will be "
                                           "exposed in its life."));
    note->setWordWrap(true);
    s->addWidget(note);
    s->addWidget(spdSimul[kSelectionGrid]);

    // Migration inputs: shown, but the model does not use them.
    auto* header = new QGroupBox(QStringLiteral("Header"), page);
    auto* h = new QHBoxLayout(header);
    h->addWidget(chkSimul);
    h->addWidget(new QLabel(QStringLiteral("[ Enter number of migration areas:")));
    h->addWidget(txtMigrate[0]);
    h->addWidget(new QLabel(QStringLiteral("]")));
    h->addStretch();
    auto* initial = new QGroupBox(QStringLiteral("Initial Stage"), page);
    auto* i = new QGridLayout(initial);
    i->addWidget(new QLabel(QStringLiteral("50% length at migration:")), 0, 0);
    i->addWidget(txtMigrate[1], 0, 1);
    i->addWidget(new QLabel(QStringLiteral("75% length at migration:")), 1, 0);
    i->addWidget(txtMigrate[2], 1, 1);
    auto* route = new QGroupBox(QStringLiteral("Migratory Route"), page);
    auto* r = new QVBoxLayout(route);
    r->addWidget(spdSimul[kRouteGrid]);
    r->addWidget(cmdSimulate[kAddRoute], 0, Qt::AlignRight);

    auto* layout = new QGridLayout(page);
    layout->addWidget(growth, 0, 0);
    layout->addWidget(recruitment, 0, 1, 2, 1);
    layout->addWidget(selection, 1, 0);
    layout->addWidget(header, 2, 0, 1, 2);
    // The route grid as wide as its columns with their titles, beside the initial stage.
    auto* migration = new QHBoxLayout;
    migration->addWidget(initial);
    migration->addWidget(route, 1);
    layout->addLayout(migration, 3, 0, 1, 2);
    return page;
}

QWidget* frmSimulate::buildYearClassPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Year Class Characteristics:")));
    const QString notes[2] = {
        QStringLiteral("As a default, each year class is assumed to have the same relative strength (set equal to "
                       "1.0). Change the relative strength as may be necessary for the simulation."),
        QStringLiteral("The inputs for the natural mortality are not relative values but are assumed absolute values "
                       "for each year class expressed annually.")};
    for (const QString& text : notes) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addWidget(spdSimul[kYearClassGrid], 1);
    return page;
}

QWidget* frmSimulate::buildDistributionPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("Select sample to display:")));
    pick->addWidget(cmbSimulate[0]);
    pick->addStretch();
    layout->addLayout(pick, 0, 0, 1, 2);
    auto* birthday = new QGroupBox(QStringLiteral("'Birthday'"), page);
    (new QVBoxLayout(birthday))->addWidget(spdSimul[kBirthdayGrid]);
    auto* age = new QGroupBox(QStringLiteral("Age"), page);
    (new QVBoxLayout(age))->addWidget(spdSimul[kAgeGrid]);
    layout->addWidget(birthday, 1, 0);
    layout->addWidget(age, 1, 1);
    return page;
}

QWidget* frmSimulate::buildLengthPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("Select area to display:")));
    pick->addWidget(cmbSimulate[1]);
    pick->addStretch();
    layout->addLayout(pick);
    layout->addWidget(spdSimul[kLengthGrid], 1);
    return page;
}

void frmSimulate::connectControls()
{
    for (int i = 0; i < static_cast<int>(cmdSimulate.size()); ++i)
        connect(cmdSimulate[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdSimulate_Click(i); });
    for (int i = 0; i < static_cast<int>(cmbSimulate.size()); ++i)
        connect(cmbSimulate[static_cast<std::size_t>(i)], &QComboBox::activated, this, [this, i] { cmbSimulate_Click(i); });
    for (int i = 0; i < static_cast<int>(txtFile.size()); ++i)
        connect(txtFile[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { txtFile_Change(i); });
    connect(chkSimul, &QCheckBox::clicked, this, [this] { chkSimul_Click(); });
}

// ---- defaults

void frmSimulate::loadDefaults()
{
    const QDir output(DefaultOutputFolder());
    const QDir data(QDir(ProgramFolder()).filePath(QStringLiteral("Data")));
    const QString names[2] = {QStringLiteral("Simull01.LFQ"), QStringLiteral("Simull02.LFQ")};
    for (std::size_t i = 0; i < proposedFiles_.size(); ++i) {
        proposedFiles_[i] = QDir::toNativeSeparators(output.filePath(names[i]));
        // A kept name that is the Data folder's default was a proposal too
        // (kept so by earlier versions), not a name the user gave.
        const QString kept = Kept(QStringLiteral("File%1").arg(i), QString());
        const bool own = !kept.isEmpty() && kept != QDir::toNativeSeparators(data.filePath(names[i]));
        txtFile[i]->setText(own ? kept : proposedFiles_[i]);
    }
    const char* const fileDefaults[5] = {"12", "1", "50", "1", "3"};
    for (int i = 0; i < 5; ++i)
        txtFile[static_cast<std::size_t>(i + 2)]->setText(
            Kept(QStringLiteral("File%1").arg(i + 2), QString::fromLatin1(fileDefaults[i])));
    ready_ = true;
    txtFile[7]->setText(Kept(QStringLiteral("File7"), QStringLiteral("100")));
    const char* const populationDefaults[8] = {"30.00", "0.200", "1.50", "0.200", "0.00", "0.000", "0.00", "0.000"};
    for (std::size_t i = 0; i < txtPop.size(); ++i)
        txtPop[i]->setText(Kept(QStringLiteral("Pop%1").arg(i), QString::fromLatin1(populationDefaults[i])));

    setupRecruitmentGrid();
    const QStringList recruitment = KeptList(QStringLiteral("Recruitment"), 12);
    for (int m = 1; m <= recruitment.size(); ++m)
        spdSimul[kRecruitmentGrid]->SetText(2, m, recruitment[m - 1]);
    setupSelectionGrid();
    const QStringList selection = KeptList(QStringLiteral("Selection"), 5);
    for (int c = 2; c - 2 < selection.size(); ++c)
        spdSimul[kSelectionGrid]->SetText(c, 1, selection[c - 2]);
    int ageGroups = 3;
    ParseAgeGroupCount(txtFile[6]->text(), ageGroups);
    setupYearClassGrid(ageGroups);
    const QStringList strength = KeptList(QStringLiteral("Strength"), ageGroups + 1);
    const QStringList mortality = KeptList(QStringLiteral("Mortality"), ageGroups + 1);
    for (int r = 1; r <= strength.size(); ++r)
        spdSimul[kYearClassGrid]->SetText(2, r, strength[r - 1]);
    for (int r = 1; r <= mortality.size(); ++r)
        spdSimul[kYearClassGrid]->SetText(3, r, mortality[r - 1]);

    txtMigrate[0]->setText(QStringLiteral("3"));
    txtMigrate[1]->setText(QStringLiteral("9.00"));
    txtMigrate[2]->setText(QStringLiteral("11.50"));
    for (int i = 0; i < static_cast<int>(txtMigrate.size()); ++i)
        connect(txtMigrate[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this,
                [this, i] { txtMigrate_Change(i); });
    setSelectionRows(1);
    enableMigration(false);
    setupResultGrids();
}

void frmSimulate::keepInputs() const
{
    // An output file name is kept only when the user gave it: a name the
    // window proposed is proposed afresh next time, where the user then works.
    for (std::size_t i = 0; i < proposedFiles_.size(); ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (txtFile[i]->text() == proposedFiles_[i])
            DeleteSetting(kRunTimeApp, kSettingsSection, key);
        else
            Keep(key, txtFile[i]->text());
    }
    for (std::size_t i = proposedFiles_.size(); i < txtFile.size(); ++i)
        Keep(QStringLiteral("File%1").arg(i), txtFile[i]->text());
    for (std::size_t i = 0; i < txtPop.size(); ++i)
        Keep(QStringLiteral("Pop%1").arg(i), txtPop[i]->text());
    Keep(QStringLiteral("Recruitment"), ColumnText(*spdSimul[kRecruitmentGrid], 2, 12));
    QStringList selection;
    for (int c = 2; c <= 6; ++c)
        selection << spdSimul[kSelectionGrid]->Text(c, 1);
    Keep(QStringLiteral("Selection"), selection.join(kListSeparator));
    const SpreadGrid& years = *spdSimul[kYearClassGrid];
    Keep(QStringLiteral("Strength"), ColumnText(years, 2, years.MaxRows()));
    Keep(QStringLiteral("Mortality"), ColumnText(years, 3, years.MaxRows()));
}

void frmSimulate::setupRecruitmentGrid()
{
    SpreadGrid& g = *spdSimul[kRecruitmentGrid];
    g.SetMaxCols(2);
    g.SetMaxRows(12);
    g.SetRowHeaderCols(0);
    g.SetText(1, 0, QStringLiteral("Month"));
    g.SetText(2, 0, QStringLiteral("Rel. Recruitment"));
    g.model()->SetCellType(1, 1, 1, 12, CellType::Static);
    g.model()->SetCellType(2, 1, 2, 12, CellType::Float);
    g.model()->SetDecimals(2, 1, 2, 12, 2);
    const double recruitment[12] = {0, 0, 0, 1, 1, 2, 3, 1, 0, 0, 0, 0};
    for (int m = 1; m <= 12; ++m) {
        g.SetText(1, m, SimulationMonthName(m));
        g.SetNumber(2, m, recruitment[m - 1]);
    }
    // Wide enough for the month names and the header.
    g.SetColWidth(1, 11);
    g.SetColWidth(2, 16);
    FitToTexts(g, true);
}

void frmSimulate::setupSelectionGrid()
{
    SpreadGrid& g = *spdSimul[kSelectionGrid];
    g.SetMaxCols(6);
    g.SetMaxRows(1);
    const char* const headers[6] = {"Area", "L50", "L75", "R75", "R50", "F(max)"};
    for (int c = 1; c <= 6; ++c)
        g.SetText(c, 0, QString::fromLatin1(headers[c - 1]));
    g.model()->SetAlign(1, -1, 1, -1, CellAlign::Center);
    g.model()->SetCellType(2, -1, 6, -1, CellType::Float);
    g.model()->SetDecimals(2, -1, 6, -1, 2);
    g.SetText(1, 1, QStringLiteral("1"));
    const char* const values[5] = {"9.50", "12.00", "50.00", "51.00", "1.00"};
    for (int c = 2; c <= 6; ++c)
        g.SetText(c, 1, QString::fromLatin1(values[c - 2]));
    g.SetColWidth(1, 5);
    for (int c = 2; c <= 6; ++c)
        g.SetColWidth(c, 11);
    FitToTexts(g, true);
}

void frmSimulate::setupYearClassGrid(int ageGroups)
{
    SpreadGrid& g = *spdSimul[kYearClassGrid];
    const int rows = ageGroups + 1;
    g.model()->BeginUpdate();
    g.SetMaxCols(3);
    g.SetMaxRows(rows);
    g.SetRowHeaderCols(0);
    g.SetText(1, 0, QStringLiteral("Age"));
    g.SetText(2, 0, QStringLiteral("Strength"));
    g.SetText(3, 0, QStringLiteral("Mortality"));
    g.model()->SetCellType(1, 1, 3, rows, CellType::Float);
    g.model()->SetDecimals(1, 1, 1, rows, 0);
    g.model()->SetDecimals(2, 1, 3, rows, 2);
    for (int r = 1; r <= rows; ++r) {
        g.SetText(1, r, FormatNumber(r - 1, QStringLiteral("0")));
        g.SetText(2, r, Format2(1));
        g.SetText(3, r, Format2(DefaultMortality(r)));
    }
    g.model()->EndUpdate();
    g.SetColWidth(1, 8);
    g.SetColWidth(2, 12);
    g.SetColWidth(3, 12);
    FitToTexts(g, true);
}

void frmSimulate::setupResultGrids()
{
    SpreadGrid& route = *spdSimul[kRouteGrid];
    route.SetMaxCols(6);
    route.SetMaxRows(1);
    const char* const routeHeaders[7] = {"Route", "From", "To", "Duration (mo.)", "Cum. Stay (mo.)", "Age Group",
                                         "Mean Length"};
    const double routeWidths[7] = {7, 10, 10, 10, 10, 8, 10};
    for (int c = 0; c <= 6; ++c) {
        route.SetText(c, 0, QString::fromLatin1(routeHeaders[c]));
        route.SetColWidth(c, routeWidths[c]);
    }
    route.SetRowHeight(0, 14);
    FitToTexts(route, true);

    SpreadGrid& age = *spdSimul[kAgeGrid];
    age.SetMaxCols(4);
    age.SetMaxRows(1);
    const char* const ageHeaders[4] = {"Age", "Freq.", "Mean L", "s.d. of L"};
    const double ageWidths[4] = {10, 12, 12, 12};
    for (int c = 1; c <= 4; ++c) {
        age.SetText(c, 0, QString::fromLatin1(ageHeaders[c - 1]));
        age.SetColWidth(c, ageWidths[c - 1]);
    }
    FitToTexts(age, true);

    cmbSimulate[0]->clear();
    cmbSimulate[0]->setPlaceholderText(QStringLiteral("<Not computed>"));
    cmbSimulate[0]->setCurrentIndex(-1);

    SpreadGrid& birthday = *spdSimul[kBirthdayGrid];
    birthday.SetMaxCols(4);
    birthday.SetMaxRows(12);
    const char* const birthdayHeaders[4] = {"Month", "Simulated", "Rel. Simul.", "True Dist."};
    for (int c = 1; c <= 4; ++c) {
        birthday.SetText(c, 0, QString::fromLatin1(birthdayHeaders[c - 1]));
        birthday.SetColWidth(c, 12);
    }
    for (int m = 1; m <= 12; ++m)
        birthday.SetText(1, m, SimulationMonthName(m));
    FitToTexts(birthday, true);

    cmbSimulate[1]->clear();
    cmbSimulate[1]->setPlaceholderText(QStringLiteral("<n.a.>"));
    cmbSimulate[1]->setCurrentIndex(-1);

    SpreadGrid& lf = *spdSimul[kLengthGrid];
    lf.SetMaxCols(0);
    lf.SetMaxRows(0);
    lf.SetText(0, 0, QStringLiteral("ML\\Date"));
    lf.SetColWidth(0, 12);
    lf.SetRowHeight(0, 14);
}

// ---- handlers

void frmSimulate::cmdSimulate_Click(int index)
{
    switch (index) {
    case kStart:
        Simulate(1);
        break;
    case kSave:
        SaveLF();
        break;
    case kBrowseCatches:
        browse(txtFile[0]);
        break;
    case kBrowsePopulation:
        browse(txtFile[1]);
        break;
    case kAddRoute:
        break;
    case kClose:
        close();
        break;
    default:
        break;
    }
}

void frmSimulate::browse(QLineEdit* box)
{
    const QString path = GetSaveFileName(QStringLiteral("Save..."),
                                         QStringLiteral("Grouped frequencies (*.lfq);;All Files (*.*)"), ProgramFolder());
    if (!path.isEmpty())
        box->setText(QDir::toNativeSeparators(path));
}

void frmSimulate::cmbSimulate_Click(int index)
{
    if (index != 0)
        return;
    const int sample = cmbSimulate[0]->currentIndex() + 1;
    AgeDistSummary(sample);
    BirthDay(sample);
}

void frmSimulate::txtFile_Change(int index)
{
    if (index != 6 || !ready_)
        return;
    int ageGroups = 0;
    if (!ParseAgeGroupCount(txtFile[6]->text(), ageGroups))
        return;
    setupYearClassGrid(ageGroups);
    ShowMessage(QStringLiteral("Please re-check the inputs for the parameters in the Year Classes tab."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Input Change"));
}

void frmSimulate::txtMigrate_Change(int)
{
    int areas = 0;
    if (ParseAreaCount(txtMigrate[0]->text(), areas))
        setSelectionRows(areas);
}

void frmSimulate::chkSimul_Click()
{
    ShowMessage(QStringLiteral("Please re-check inputs for the population selection and Fmax parameters."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Re-check Inputs..."));
    const bool on = chkSimul->isChecked();
    enableMigration(on);
    int areas = 1;
    if (!on)
        setSelectionRows(1);
    else if (ParseAreaCount(txtMigrate[0]->text(), areas))
        setSelectionRows(areas);
}

void frmSimulate::enableMigration(bool on)
{
    for (QLineEdit* box : txtMigrate)
        box->setEnabled(on);
    spdSimul[kRouteGrid]->setEnabled(on);
    cmdSimulate[kAddRoute]->setEnabled(on);
}

void frmSimulate::setSelectionRows(int rows)
{
    SpreadGrid& g = *spdSimul[kSelectionGrid];
    g.SetMaxRows(rows);
    g.model()->SetAlign(1, 1, 1, rows, CellAlign::Center);
    g.model()->SetCellType(2, 1, 6, rows, CellType::Float);
    g.model()->SetDecimals(2, 1, 6, rows, 2);
}

void frmSimulate::closeEvent(QCloseEvent* event)
{
    cancelRun();
    keepInputs();
    unsetCursor();
    QWidget::closeEvent(event);
}

// ---- the run

SimulationTexts frmSimulate::readTexts(int area) const
{
    SimulationTexts t;
    t.samples = txtFile[2]->text();
    t.monthsBetween = txtFile[3]->text();
    t.fishPerSample = txtFile[4]->text();
    t.classInterval = txtFile[5]->text();
    t.ageGroups = txtFile[6]->text();
    t.seed = txtFile[7]->text();
    for (std::size_t i = 0; i < 8; ++i)
        t.population[i] = txtPop[i]->text();
    const SpreadGrid& selection = *spdSimul[kSelectionGrid];
    for (int c = 2; c <= 6; ++c)
        t.selection[static_cast<std::size_t>(c - 2)] = selection.Text(c, area);
    const SpreadGrid& recruitment = *spdSimul[kRecruitmentGrid];
    for (int m = 1; m <= 12; ++m)
        t.recruitment[static_cast<std::size_t>(m - 1)] = recruitment.Text(2, m);
    const SpreadGrid& years = *spdSimul[kYearClassGrid];
    for (int r = 1; r <= years.MaxRows(); ++r) {
        t.strength.push_back(years.Text(2, r));
        t.mortality.push_back(years.Text(3, r));
    }
    return t;
}

void frmSimulate::Simulate(int area)
{
    if (running_)
        return;
    SimulationInputs inputs;
    const QString problem = ReadSimulationInputs(readTexts(area), inputs);
    if (!problem.isEmpty()) {
        ShowMessage(problem, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input"));
        return;
    }
    keepInputs();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    cancel_ = cancel;
    running_ = true;
    cmdSimulate[kStart]->setEnabled(false);
    cmdSimulate[kSave]->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const int passes = inputs.fmax > 0 ? 2 : 1;
    barSimulate->setRange(0, passes);
    barSimulate->setValue(0);
    barSimulate->setVisible(true);
    // Percent of the fish of the current pass.
    pbarSimul->setRange(0, 100);
    pbarSimul->setValue(0);
    pbarSimul->setVisible(true);
    cmdCancel->setVisible(true);
    cmdCancel->setFocus();

    future_ = RunLongTask(cancel, [this, cancel, inputs] {
        SimulationControl control;
        control.cancel = cancel.get();
        // The window waits for this thread before it goes, so the queued
        // calls always find it; once cancelled they do nothing.
        control.progress = [this, cancel](int pass, std::int64_t done, std::int64_t total) {
            if (cancel->load())
                return;
            const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
            QMetaObject::invokeMethod(
                this,
                [this, cancel, pass, percent] {
                    if (cancel->load())
                        return;
                    barSimulate->setValue(pass - 1);
                    pbarSimul->setValue(percent);
                },
                Qt::QueuedConnection);
        };
        SplitMix64 random;
        auto result = std::make_shared<SimulationResult>(::Simulate(inputs, random, control));
        if (cancel->load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, cancel, result] {
                if (cancel->load())
                    return;
                finishRun();
                apply(*result);
                if (result->completed())
                    result_ = result;
                cmdSimulate[kSave]->setEnabled(result_ != nullptr);
                if (result->completed()) {
                    ShowMessage(QStringLiteral("Simulation was successfully completed."), MsgButtons::OK,
                                MsgIcon::Information, QStringLiteral("Done!"));
                    cmbSimulate[0]->setCurrentIndex(0);
                    AgeDistSummary(1);
                    BirthDay(1);
                    LengthFreq();
                }
            },
            Qt::QueuedConnection);
    });
}

// Shows a finished run's weights and samples, or says why it stopped.
void frmSimulate::apply(const SimulationResult& r)
{
    if (r.status == SimulationResult::Status::NoFishAccepted) {
        ShowMessage(QStringLiteral("The simulation was stopped: no fish could be accepted for sample %1 in %2 tries "
                                   "in a row. Please check the year classes, the recruitment, the growth and the "
                                   "selection inputs.")
                        .arg(r.stuckSample)
                        .arg(FormatNumber(static_cast<double>(kSimulationRejectionLimit), QStringLiteral("#,##0"))),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Simulation Stopped"));
        return;
    }
    if (!r.completed())
        return;
    // The columns now hold the relative values the run used.
    SpreadGrid& recruitment = *spdSimul[kRecruitmentGrid];
    for (int m = 1; m <= 12; ++m)
        recruitment.SetNumber(2, m, r.setup.monthWeight[static_cast<std::size_t>(m)]);
    SpreadGrid& years = *spdSimul[kYearClassGrid];
    for (std::size_t a = 0; a < r.setup.ageWeight.size(); ++a)
        years.SetNumber(2, static_cast<int>(a) + 1, r.setup.ageWeight[a]);
    CurrentL50 = r.inputs.l50;
    CurrentL75 = r.inputs.l75;
    QComboBox& samples = *cmbSimulate[0];
    samples.clear();
    for (int offset : r.monthOffset)
        samples.addItem(SimulationMonthName(offset + 1));
}

void frmSimulate::finishRun()
{
    running_ = false;
    unsetCursor();
    pbarSimul->setVisible(false);
    barSimulate->setVisible(false);
    cmdCancel->setVisible(false);
    cmdSimulate[kStart]->setEnabled(true);
}

void frmSimulate::CancelSimulation()
{
    if (!running_)
        return;
    cancelRun();
    cmdSimulate[kSave]->setEnabled(result_ != nullptr);
}

void frmSimulate::cancelRun()
{
    if (cancel_)
        cancel_->store(true);
    future_.waitForFinished();
    if (running_)
        finishRun();
}

void frmSimulate::WaitForSimulation()
{
    future_.waitForFinished();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// ---- summaries

void frmSimulate::AgeDistSummary(int sample)
{
    if (!result_)
        return;
    const auto rows = ::AgeDistSummary(*result_, sample);
    SpreadGrid& g = *spdSimul[kAgeGrid];
    g.model()->BeginUpdate();
    g.SetMaxRows(result_->inputs.ageGroups + 1);
    g.SetMaxCols(4);
    g.ClearRange(1, 1, -1, -1, false);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 1; c <= 4; ++c)
            g.SetText(c, static_cast<int>(r) + 1, rows[r][static_cast<std::size_t>(c - 1)]);
    g.model()->SetAlign(1, 1, 4, -1, CellAlign::Right);
    g.model()->EndUpdate();
    const double widths[4] = {6, 9, 9, 9};
    for (int c = 1; c <= 4; ++c)
        g.SetColWidth(c, widths[c - 1]);
    FitToTexts(g, false);
}

void frmSimulate::BirthDay(int sample)
{
    if (!result_)
        return;
    const auto rows = ::BirthDay(*result_, sample);
    SpreadGrid& g = *spdSimul[kBirthdayGrid];
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 2; c <= 4; ++c)
            g.SetText(c, static_cast<int>(r) + 1, rows[r][static_cast<std::size_t>(c - 2)]);
    g.model()->SetAlign(2, 1, 4, 12, CellAlign::Right);
    FitToTexts(g, false);
}

void frmSimulate::LengthFreq()
{
    if (!result_)
        return;
    const SimulationResult& r = *result_;
    const LengthFreqTable table = ::LengthFreq(r, QDate::currentDate().year());
    SpreadGrid& g = *spdSimul[kLengthGrid];
    SpreadGridModel& m = *g.model();
    m.BeginUpdate();
    // The full table of classes, labelled by midlength, then cut to the
    // classes that hold fish; the kept rows keep their labels.
    m.SetMaxCols(table.columns);
    m.SetMaxRows(r.setup.classCount);
    m.ClearRange(1, 1, -1, -1, false);
    LabelClassRows(m, r.inputs.classInterval / 2, r.inputs.classInterval, UnitNamed(kSimulationUnit));
    for (int k = 1; k <= table.columns; ++k)
        m.SetText(k, 0, table.columnHeaders[k - 1]);
    for (int row = 1; row <= table.rows; ++row)
        for (int k = 1; k <= table.columns; ++k)
            m.SetText(k, table.firstClass + row, Format2(table.counts(row, k)));
    m.SetMaxRows(table.firstClass + table.rows);
    if (table.firstClass > 0) {
        m.DeleteRows(1, table.firstClass);
        m.SetMaxRows(table.rows);
    }
    m.SetText(0, 0, QStringLiteral("ML\\Date"));
    m.SetAlign(1, 1, -1, -1, CellAlign::Right);
    m.EndUpdate();
    g.SetColWidth(0, 12);
}

// ---- saving

void frmSimulate::SaveLF()
{
    if (!result_ || running_)
        return;
    // Both files: the catches (the last pass) and the population (the stock
    // pass), saved as one: each is asked about, and those the user agreed to
    // are all replaced or none; the message tells for each where it went, or
    // why it was not written.
    struct Output {
        QString subject;
        QString title; // what a title names
        QString path;
        SimulatedSamples samples;
    };
    const Output outputs[2] = {{QStringLiteral("The simulated catches were"), QStringLiteral("Catches"),
                                txtFile[0]->text().trimmed(), SimulatedSamples::LastPass},
                               {QStringLiteral("The simulated population was"), QStringLiteral("Population"),
                                txtFile[1]->text().trimmed(), SimulatedSamples::Population}};
    QStringList lines(2);
    std::vector<SimulatedFileToSave> files;
    std::vector<int> of; // the output of each file to save
    for (int i = 0; i < 2; ++i) {
        const Output& out = outputs[i];
        if (out.samples == SimulatedSamples::LastPass && !result_->catchPass)
            lines[i] = out.subject + QStringLiteral(" not saved: F(max) is 0, so no catch was simulated.");
        else if (out.path.isEmpty())
            lines[i] = out.subject + QStringLiteral(" not saved: no file name was given.");
        else {
            // A name without a folder goes where the "..." dialog opens, not
            // into the program's working folder. An existing file is replaced
            // only on Yes (the write asks unless the "..." dialog did).
            SimulatedFileToSave file;
            file.path = DestinationPath(QDir::fromNativeSeparators(out.path), QString());
            file.samples = out.samples;
            files.push_back(file);
            of.push_back(i);
        }
    }
    int saved = 0, failed = 0, kept = 0;
    // What the user chose not to replace: named in the title.
    QStringList notSaved;
    if (!files.empty()) {
        WaitCursor wait;
        // Both files are one save: neither is replaced unless both are written.
        // The run's inputs are the values typed in the window: no file.
        SaveLFFiles(files, *result_, QDateTime::currentDateTime(), ComputedFrom::NoFile());
    }
    const bool anyFailed = std::any_of(files.begin(), files.end(), [](const SimulatedFileToSave& f) {
        return !f.written && !f.error.isEmpty() && !IsDeclinedWrite(f.error);
    });
    for (std::size_t k = 0; k < files.size(); ++k) {
        const SimulatedFileToSave& f = files[k];
        const QString& subject = outputs[of[k]].subject;
        const QString shown = QDir::toNativeSeparators(f.path);
        QString& line = lines[of[k]];
        if (f.written) {
            ++saved;
            line = subject + QStringLiteral(" saved to ") + shown + QStringLiteral(".");
        } else if (IsKeptExistingFile(f.error)) {
            ++kept;
            notSaved << outputs[of[k]].title;
            line = subject + QStringLiteral(" not saved: ") + shown + QStringLiteral(" already exists and was kept.");
        } else if (IsDeclinedWrite(f.error)) {
            ++kept;
            notSaved << outputs[of[k]].title;
            line = subject + QStringLiteral(" not saved: ") + shown +
                   QStringLiteral(" is open in an editor with unsaved changes.");
        } else if (!f.error.isEmpty()) {
            ++failed;
            line = subject + QStringLiteral(" not saved to ") + shown + QStringLiteral(". ") + f.error;
        } else if (anyFailed) {
            line = subject + QStringLiteral(" not saved to ") + shown +
                   QStringLiteral(", for the two files are saved together or not at all.");
        }
    }
    lines.removeAll(QString());
    // A file the user chose to keep is no failure: saying so is enough, and
    // the title says which was not saved, also beside one that was.
    if (failed == 0 && kept > 0)
        ShowMessage(lines.join(QLatin1Char('\n')), MsgButtons::OK, MsgIcon::Information,
                    notSaved.size() == 2 ? QStringLiteral("Files Not Saved")
                                         : notSaved.front() + QStringLiteral(" Not Saved"));
    else if (failed == 0 && saved > 0)
        ShowMessage(lines.join(QLatin1Char('\n')), MsgButtons::OK, MsgIcon::Information, QStringLiteral("File Saved!"));
    else
        ShowMessage(lines.join(QLatin1Char('\n')), MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Save Failed"));
}
