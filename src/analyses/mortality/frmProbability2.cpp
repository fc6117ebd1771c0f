/*
 * Loads a probability file, draws its selection data and finds the selection lengths by running
 * average or through the logit window. Initialize reads the file into shared tables, builds a new
 * record from them and replaces record_ only when both steps succeed, so a failed load leaves the
 * window as it was. OpenInitialize then draws the base picture, over which DrawSelectionLengths
 * puts each later fit. Logit results arrive through a callback, and the loads_ counter tells
 * whether they still belong to the results on display.
 */
#include "analyses/mortality/frmProbability2.h"

#include "analyses/mortality/SelectionWindowParts.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Registers the class under its name, so that other code can open it through the window registry
// without including its header.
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
        // A reference to the array slot, so that the assignment below stores the new box in the
        // member and not in a local pointer.
        auto*& box = txtProb[static_cast<std::size_t>(i)];
        box = new QLineEdit(header);
        box->setObjectName(QStringLiteral("txtProb_%1").arg(i));
        MakeReadOut(box); // the file's own, which typing cannot change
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
    AddSelectionLengthBoxes(this, *side, txtProbability);
    // The indexes are paired with the captions because the buttons appear in a different order
    // from their command numbers; Print stands above Close here.
    const std::pair<int, const char*> buttons[] = {
        {kLogits, "Use &Logits"}, {kRunningAverage, "Use &Running Avg."}, {kPrint, "&Print..."}, {kClose, "&Close"}};
    for (const auto& [index, caption] : buttons) {
        cmdProbability[static_cast<std::size_t>(index)] = new QPushButton(QString::fromLatin1(caption), this);
        side->addWidget(cmdProbability[static_cast<std::size_t>(index)]);
    }
    // Five buttons are created for the six indexes looped over, so an index without one is passed
    // over. The open button, made earlier in the header, gets its name and connection here along
    // with the others.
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
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    // Raising loads_ makes a pending logit callback fail its comparison, so it cannot fill the
    // boxes again after they have been cleared.
    sources_->setDropResults([this] {
        // The lengths shown, how they were found and a logit fit asked for
        // belong to the file before.
        ++loads_;
        method_.clear();
        for (QLineEdit* box : txtProbability)
            box->clear();
    });

    // Only the last three characters are compared, in upper case, so selection.prb and
    // SELECTION.PRB both load at once. With another kind of active file the window opens empty.
    // This stands last because Initialize needs the widgets and sources_.
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("PRB"))
        Initialize(path);
}

void frmProbability2::Initialize(const QString& path)
{
    // Taken before the reading, so that a change made to the file while it is being read counts as
    // later than the stamp.
    const FileStamp stamp = StampForRead(path);
    ReadPRB(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    // Built in a local record, so that an error from MakeTrawlSelection leaves record_ and the
    // picture untouched.
    SelectionHandOver h;
    QString error;
    if (!MakeTrawlSelection(PRBTable, ActiveDataHeader, h, error)) {
        ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, kTitle);
        return;
    }
    h.filePath = path;
    record_ = std::move(h);
    sources_->record(stamp);
    // Stays true from the first successful load on; a later load that fails does not reset it, as
    // the earlier record is still there to work on.
    loaded_ = true;
    OpenInitialize();
}

// Expects record_ to be filled already. The base is marked after it is drawn, so that
// DrawSelectionLengths can return to it before each fit.
void frmProbability2::OpenInitialize()
{
    txtProb[0]->setText(record_.filePath);
    txtProb[1]->setText(record_.header.SpeciesName);
    txtProb[2]->setText(record_.header.OtherID);
    picProbability->setBackColor(kColorWhite);
    DrawSelectionBase(*picProbability, record_);
    picProbability->markBase();
}

void frmProbability2::cmdProbability_Click(int index)
{
    switch (index) {
    case kLogits:
        // Both estimators need a record from a file, so without one their buttons do nothing.
        // Print, Close and the open button work regardless.
        if (loaded_)
            ShowLogits();
        break;
    case kRunningAverage:
        if (loaded_) {
            ComputeSelectionLengths(record_);
            method_ = QStringLiteral("Running average");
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

// Takes the lengths from record_, so ComputeSelectionLengths or TakeLogitFit must have run first.
void frmProbability2::DrawSelectionLengths()
{
    picProbability->restoreBase();
    ShowSelectionLengths(record_, txtProbability);
    DrawSelectionFit(*picProbability, record_);
}

// Hands a copy of the record to the logit window and returns; the fit is taken over only when
// proceed is called.
void frmProbability2::ShowLogits()
{
    auto request = std::make_shared<LogitRequest>();
    request->record = record_;
    request->fromCatchCurve = false;
    QPointer<frmProbability2> self(this);
    // The counter is copied now and compared when the fit arrives. If it was 2 at the request and
    // has become 3, the fit is dropped, since it was made from the earlier data.
    const int load = loads_;
    request->proceed = [self, load](const SelectionHandOver& fitted) {
        if (!self || self->loads_ != load)
            return; // another file was loaded meanwhile
        TakeLogitFit(self->record_, fitted);
        self->method_ = QStringLiteral("Logits");
        self->DrawSelectionLengths();
    };
    PublishLogitRequest(request);
    OpenLogitWindow(this);
}

void frmProbability2::chooseFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Probabilities (*.prb);;All Files (*.*)"), ProgramFolder());
    // An empty name means the dialog was cancelled, and the loaded file stays. A chosen file is
    // read whatever its extension; the ending is tested only for the active file at opening.
    if (!name.isEmpty())
        Initialize(name);
}

// Can run before a file is loaded; the number of classes is then left blank instead of being
// printed as 0.
void frmProbability2::printReport()
{
    auto report = MakeSelectionReport(*this, QStringLiteral("Trawl-Type Selection Curve"), record_.filePath, record_,
                                      QStringLiteral("Number of classes:"),
                                      loaded_ ? QString::number(record_.numClasses) : QString(), method_,
                                      txtProbability);
    // Has to come before OutputPlot, which takes the report over.
    report->setSources(*sources_);
    OutputPlot(*picProbability, std::move(report));
}
