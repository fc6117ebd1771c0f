#include "analyses/mortality/frmProbability2.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "core/ProgramFolder.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmProbability2", frmProbability2)

namespace {
const QString kTitle = QStringLiteral("Probability of Capture");
}

frmProbability2::frmProbability2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProbability2"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QGroupBox(QStringLiteral("Header"), this);
    auto* hgrid = new QGridLayout(header);
    const char* headerLabels[3] = {"Filename:", "Species name:", "Other identifiers:"};
    for (int i = 0; i < 3; ++i) {
        auto*& box = txtProb[static_cast<std::size_t>(i)];
        box = new QLineEdit(header);
        box->setObjectName(QStringLiteral("txtProb_%1").arg(i));
        box->setReadOnly(i > 0);
        hgrid->addWidget(new QLabel(QString::fromLatin1(headerLabels[i]), header), i, 0);
        hgrid->addWidget(box, i, 1);
    }
    cmdProbability[kOpen] = new QPushButton(QStringLiteral("..."), header);
    hgrid->addWidget(cmdProbability[kOpen], 0, 2);
    layout->addWidget(header);

    auto* body = new QHBoxLayout;
    picProbability = new PictureArea(this);
    picProbability->setObjectName(QStringLiteral("picProbability"));
    picProbability->setMinimumSize(460, 380);
    picProbability->setScale(0, 0, 100, 100);
    body->addWidget(picProbability, 1);
    auto* side = new QVBoxLayout;
    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* grid = new QGridLayout(params);
    const char* labels[3] = {"L<sub>25</sub>", "L<sub>50</sub>", "L<sub>75</sub>"};
    for (int i = 0; i < 3; ++i) {
        auto*& box = txtProbability[static_cast<std::size_t>(i)];
        box = new QLineEdit(params);
        box->setReadOnly(true);
        box->setObjectName(QStringLiteral("txtProbability_%1").arg(i));
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), params), i, 0);
        grid->addWidget(box, i, 1);
    }
    side->addWidget(params);
    auto* hint = new QLabel(QStringLiteral("Please select the option to use for the estimation of the selection "
                                           "parameters."),
                            this);
    hint->setWordWrap(true);
    side->addWidget(hint);
    const std::pair<int, const char*> buttons[] = {
        {kLogits, "Use &Logits"}, {kRunningAverage, "Use &Running Avg."}, {kPrint, "&Print..."}, {kClose, "&Close"}};
    for (const auto& [index, caption] : buttons) {
        cmdProbability[static_cast<std::size_t>(index)] = new QPushButton(QString::fromLatin1(caption), this);
        side->addWidget(cmdProbability[static_cast<std::size_t>(index)]);
    }
    for (int i = 0; i < 6; ++i) {
        QPushButton* button = cmdProbability[static_cast<std::size_t>(i)];
        if (!button)
            continue;
        button->setObjectName(QStringLiteral("cmdProbability_%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdProbability_Click(i); });
    }
    side->addStretch();
    body->addLayout(side);
    layout->addLayout(body);

    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("PRB"))
        Initialize(path);
}

void frmProbability2::Initialize(const QString& path)
{
    ReadPRB(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    SelectionHandOver h;
    QString error;
    if (!MakeTrawlSelection(PRBTable, ActiveDataHeader, h, error)) {
        ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, kTitle);
        return;
    }
    h.filePath = path;
    record_ = std::move(h);
    loaded_ = true;
    ++loads_;
    OpenInitialize();
}

void frmProbability2::OpenInitialize()
{
    txtProb[0]->setText(record_.filePath);
    txtProb[1]->setText(record_.header.SpeciesName);
    txtProb[2]->setText(record_.header.OtherID);
    picProbability->setBackColor(kColorWhite);
    DrawSelectionBase(*picProbability, record_);
    picTemp = picProbability->image().copy();
}

void frmProbability2::cmdProbability_Click(int index)
{
    switch (index) {
    case kLogits:
        if (loaded_)
            ShowLogits();
        break;
    case kRunningAverage:
        if (loaded_) {
            ComputeSelectionLengths(record_);
            DrawSelectionLengths();
        }
        break;
    case kPrint:
        printReport();
        break;
    case kClose:
        close();
        break;
    case kOpen:
        chooseFile();
        break;
    default:
        break;
    }
}

void frmProbability2::DrawSelectionLengths()
{
    picProbability->clear();
    picProbability->paintPicture(picTemp, 0, 0, 100, 100);
    CurrentL25 = record_.L25;
    CurrentL50 = record_.L50;
    CurrentL75 = record_.L75;
    const float lengths[3] = {record_.L25, record_.L50, record_.L75};
    for (int i = 0; i < 3; ++i)
        txtProbability[static_cast<std::size_t>(i)]->setText(
            FormatNumber(lengths[i], QStringLiteral("0.00")) + QLatin1Char(' ') + record_.header.Unit);
    DrawSelectionFit(*picProbability, record_);
}

void frmProbability2::ShowLogits()
{
    auto request = std::make_shared<LogitRequest>();
    request->record = record_;
    request->fromCatchCurve = false;
    QPointer<frmProbability2> self(this);
    const int load = loads_;
    request->proceed = [self, load](const SelectionHandOver& fitted) {
        if (!self || self->loads_ != load)
            return; // another file was loaded meanwhile
        self->record_.FittedProbMid = fitted.FittedProbMid;
        self->record_.FittedProbLower = fitted.FittedProbLower;
        self->record_.L25 = fitted.L25;
        self->record_.L50 = fitted.L50;
        self->record_.L75 = fitted.L75;
        self->record_.PRBTable = fitted.PRBTable;
        self->record_.fitted = true;
        self->DrawSelectionLengths();
    };
    PublishLogitRequest(request);
    const AnalysisWindowFactory factory = FindAnalysisWindowFactory(QStringLiteral("frmLogits"));
    QWidget* logits = factory ? factory() : nullptr;
    if (!logits)
        return;
    logits->setParent(this, Qt::Window);
    logits->setAttribute(Qt::WA_DeleteOnClose);
    logits->show();
}

void frmProbability2::chooseFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Probabilities (*.prb);;All Files (*.*)"), ProgramFolder());
    if (!name.isEmpty())
        Initialize(name);
}

void frmProbability2::printReport()
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutProbability"));
    report->setHeaderLine(2, QStringLiteral("Trawl-Type Selection Curve"));
    report->setHeaderLine(3, QStringLiteral("Report Generated: ") +
                                 QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    report->addValue(QStringLiteral("Filename: "), txtProb[0]->text());
    report->addValue(QStringLiteral("Species name:"), record_.header.SpeciesName);
    report->addValue(QStringLiteral("Other identifier:"), record_.header.OtherID);
    report->addValue(QStringLiteral("Number of samples:"), loaded_ ? QString::number(record_.numClasses) : QString());
    report->addValue(QStringLiteral("Unit of measurement:"), record_.header.Unit);
    report->addValue(QStringLiteral("L-25:"), txtProbability[0]->text());
    report->addValue(QStringLiteral("L-50:"), txtProbability[1]->text());
    report->addValue(QStringLiteral("L-75:"), txtProbability[2]->text());
    OutputPlot(*picProbability, std::move(report));
}
