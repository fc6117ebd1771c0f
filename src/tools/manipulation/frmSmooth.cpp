/*
 * Takes a length-frequency file, applies a running average over its classes and hands the result
 * on to be saved as a second file. Choosing or typing a source loads it to show its details, while
 * smooth reads the file afresh when Proceed is pressed, so the average is taken from the file as
 * it is then. The paths and the option are read from the widgets at that moment.
 */
#include "tools/manipulation/frmSmooth.h"

#include "common/AnalysisWindowRegistry.h"
#include "core/MessageService.h"
#include "storage/FilePaths.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmSmooth", frmSmooth)

frmSmooth::frmSmooth(QWidget* parent)
    : ToolWindow(QStringLiteral("frmSmooth"), QStringLiteral("Smooth length frequencies..."), parent)
{
    makeBoxes(txtSmooth, QStringLiteral("txtSmooth"), {1, 2});
    // The destination is always a grouped file: "x.txt" is written as "x.LFQ".
    setDestinationBox(txtSmooth[3], txtSmooth[0], QStringLiteral("LFQ"));
    const QString yellow = QStringLiteral("background-color: rgb(255, 255, 192);");
    txtSmooth[0]->setStyleSheet(yellow);
    txtSmooth[3]->setStyleSheet(yellow);
    const char* const captions[4] = {"...", "...", "&Proceed", "&Close"};
    makeButtons(cmdSmooth, QStringLiteral("cmdSmooth"), captions, [this](int i) { cmdSmooth_Click(i); });
    auto* layout = new QVBoxLayout(this);
    addSourceRows(layout, SourceRow::AboveBox, txtSmooth[0], cmdSmooth[kOpen], txtSmooth[1], txtSmooth[2]);
    auto* options = new QGroupBox(QStringLiteral("Smoothing option"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    optSmooth[0] = new QRadioButton(QStringLiteral("Running average over 3 classes"), options);
    optSmooth[1] = new QRadioButton(QStringLiteral("Running average over 5 classes"), options);
    for (int i = 0; i < 2; ++i) {
        optSmooth[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("optSmooth_%1").arg(i));
        optionsLayout->addWidget(optSmooth[static_cast<std::size_t>(i)]);
    }
    // Radio buttons with the same parent exclude each other, and one is checked from the start, so
    // smooth has to look at the second button only.
    optSmooth[0]->setChecked(true);
    layout->addWidget(options);
    auto* destination = new QGridLayout;
    addRow(destination, 0, QStringLiteral("Destination file:"), txtSmooth[3], cmdSmooth[kSave]);
    layout->addLayout(destination);
    // The boxes stay together at the top of a larger window, the buttons at its foot.
    layout->addStretch(1);
    addButtonRow(layout, {cmdSmooth[kProceed], cmdSmooth[kClose]});
    loadTypedSource(txtSmooth[0], [this](const QString& path) { Initialize(path, 0); });
    const QString active = ActiveLFQPath();
    if (!active.isEmpty())
        Initialize(active, 0);
}

// With index 0 the path is the source that is then loaded. With index 3 it only goes into the
// destination box, and the source already in box 0 is loaded again.
void frmSmooth::Initialize(const QString& path, int index)
{
    txtSmooth[static_cast<std::size_t>(index)]->setText(path);
    loadSource(txtSmooth[0]->text(), txtSmooth[0], txtSmooth[1], txtSmooth[2]);
}

void frmSmooth::cmdSmooth_Click(int index)
{
    switch (index) {
    case kOpen:
        if (chooseSource(txtSmooth[0]))
            Initialize(txtSmooth[0]->text(), 0);
        break;
    case kSave:
        if (chooseDestination()) {
            const QString path = WithTypeExtension(txtSmooth[3]->text(), QStringLiteral("LFQ"));
            txtSmooth[3]->setText(path);
            // Without an existing source there is nothing to load again; the destination stays in
            // its box all the same.
            if (FileExists(txtSmooth[0]->text()))
                Initialize(path, 3);
        }
        break;
    case kProceed:
        smooth();
        break;
    case kClose:
        closeTool();
        break;
    default:
        break;
    }
}

// The checks run from blank boxes through the two paths to the reading itself. Nothing is handed
// to finishWithFile until the smoothing has given data.
void frmSmooth::smooth()
{
    const QString source = txtSmooth[0]->text();
    if (source.isEmpty() || txtSmooth[3]->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please complete inputs before proceeding."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Invalid Data"));
        return;
    }
    // A refused destination ends the test at once, so the source is not checked as well.
    if (refuseDestination() || !checkSourceExists(source))
        return;
    // The closing message names this path and not the text of the box, because the two can differ
    // in their extension.
    const QString destination = destinationPath();
    const std::optional<LFQData> data = readSourceBusy(source);
    if (!data)
        return;
    const ToolOutcome outcome = SmoothLFQ(*data, optSmooth[1]->isChecked() ? 5 : 3);
    // No data means the smoothing was refused, and outcome.message holds the reason.
    if (!outcome.data) {
        ShowMessage(outcome.message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    finishWithFile(*outcome.data, sourcesRead({source}),
                   QStringLiteral("The file has been saved to ") + destination + QStringLiteral("."),
                   QStringLiteral("Data Saved"));
}
