/*
 * Builds the window that regroups a length-frequency file into classes of another width, and runs
 * the job. Initialize only fills the boxes from a source, whether that is the active file, a
 * chosen one or a typed path. The work starts at the Proceed button, where adjust() checks the
 * inputs, reads the source afresh, regroups it and hands the result to finishWithFile. Nothing
 * read by Initialize is kept for the work, so the result rests on the file as it stands when
 * Proceed is pressed.
 */
#include "tools/manipulation/frmAdjust.h"

#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmAdjust", frmAdjust)

frmAdjust::frmAdjust(QWidget* parent)
    : ToolWindow(QStringLiteral("frmAdjust"), QStringLiteral("Adjust Class Interval..."), parent)
{
    // Boxes 1 to 3 (species, other identifier, old class size) are filled from the source and
    // cannot be edited.
    makeBoxes(txtAdjust, QStringLiteral("txtAdjust"), {1, 2, 3});
    setDestinationBox(txtAdjust[5], txtAdjust[0]);
    const char* const captions[4] = {"...", "...", "&Proceed", "&Close"};
    makeButtons(cmdAdjust, QStringLiteral("cmdAdjust"), captions, [this](int i) { cmdAdjust_Click(i); });
    auto* layout = new QVBoxLayout(this);
    addSourceRows(layout, SourceRow::InBox, txtAdjust[0], cmdAdjust[kOpen], txtAdjust[1], txtAdjust[2]);
    auto* size = new QGroupBox(QStringLiteral("Class size"), this);
    auto* sizeGrid = new QGridLayout(size);
    addRow(sizeGrid, 0, QStringLiteral("Old class size:"), txtAdjust[3]);
    addRow(sizeGrid, 1, QStringLiteral("New class size:"), txtAdjust[4]);
    layout->addWidget(size);
    auto* result = new QGroupBox(QStringLiteral("Result"), this);
    auto* resultGrid = new QGridLayout(result);
    addRow(resultGrid, 0, QStringLiteral("Destination file:"), txtAdjust[5], cmdAdjust[kSave]);
    layout->addWidget(result);
    addButtonRow(layout, {cmdAdjust[kProceed], cmdAdjust[kClose]});
    loadTypedSource(txtAdjust[0], [this](const QString& path) { Initialize(path); });
    const QString active = ActiveLFQPath();
    if (!active.isEmpty())
        Initialize(active);
}

void frmAdjust::Initialize(const QString& path)
{
    const std::optional<LFQData> data = loadSource(path, txtAdjust[0], txtAdjust[1], txtAdjust[2]);
    if (!data)
        return;
    // Two decimals, or as many as the size is written with (0.001 m, which
    // two decimals would show as 0.00).
    const float size = data->header.ClassInterval;
    txtAdjust[3]->setText(FormatNumber(size, ClassLabelPattern(size, size, UnitNamed(data->header.Unit), 2)));
}

void frmAdjust::cmdAdjust_Click(int index)
{
    switch (index) {
    case kOpen:
        if (chooseSource(txtAdjust[0]))
            Initialize(txtAdjust[0]->text());
        break;
    case kSave:
        chooseDestination();
        break;
    case kProceed:
        adjust();
        break;
    case kClose:
        closeTool();
        break;
    default:
        break;
    }
}

// The checks run from cheap to costly: empty boxes, destination, source, class size, then the
// question about time, and only then the read. Each refusal returns with the window and its inputs
// untouched.
void frmAdjust::adjust()
{
    const QString source = txtAdjust[0]->text(), destination = destinationPath();
    if (source.isEmpty() || destination.isEmpty()) {
        ShowMessage(QStringLiteral("Please complete inputs before proceeding."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("Invalid Data"));
        return;
    }
    if (refuseDestination() || !checkSourceExists(source))
        return;
    // named is declared in the if itself, so it lives while ValidateClassSize runs and ends with
    // the statement.
    if (const ScopedRefusalTitle named(WindowNameOf(this)); !ValidateClassSize(txtAdjust[4]->text()))
        return;
    const double newInterval = ConvertTextToSingle(txtAdjust[4]->text());
    if (ShowMessage(QStringLiteral("Depending on the speed of the computer, this may take awhile. Proceed?"),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Processing time...")) != MsgResult::Yes)
        return;
    std::optional<LFQData> data = readSourceBusy(source);
    if (!data)
        return;
    // Trimming comes before the count, so that the count and the regrouping see the same classes.
    // Going from a width of 2 to 0.5 makes about four times as many classes, and records are
    // samples times classes.
    TrimTrailingClasses(*data);
    // Finer classes multiply the records: say so before building them.
    if (refuseTooManyRecords(AdjustedRecordCount(*data, newInterval)))
        return;
    // sourcesRead gives the stamp taken by readSourceBusy above, so it must be asked for after
    // that read.
    finishWithFile(AdjustClassInterval(*data, newInterval), sourcesRead({source}),
                   QStringLiteral("The adjusted file has been saved to ") + destination + QStringLiteral("."),
                   QStringLiteral("Done!"));
}
