/*
 * Shows the capture probabilities of a catch curve, estimates selection lengths from them, and
 * saves or prints the result. Everything works on record_, a private copy that reload replaces:
 * the estimators write into it, and drawing, saving and printing read from it. The bars are drawn
 * once and marked as the base picture, which each new fit restores before drawing itself. The
 * running average is computed here directly, while a logit fit comes back later through a callback
 * in a published request. method_ remembers which of the two gave the lengths shown.
 */
#include "analyses/mortality/frmProbability.h"

#include "analyses/mortality/CatchCurvePlot.h"
#include "analyses/mortality/SelectionWindowParts.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/HelpKey.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/WaitCursor.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/WriteHooks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The picture, the boxes and sources_ must all exist before reload is called at the end, because
// it uses each of them.
frmProbability::frmProbability(std::shared_ptr<const SelectionHandOver> record, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProbability"));
    AddHelpKey(*this);
    setWindowTitle(QStringLiteral("Probability of Capture"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Probability of Capture"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* body = new QHBoxLayout;
    picProbability = new PictureArea(this);
    picProbability->setObjectName(QStringLiteral("picProbability"));
    picProbability->setMinimumSize(460, 380);
    body->addWidget(picProbability, 1);
    auto* side = new QVBoxLayout;
    AddSelectionLengthBoxes(this, *side, txtProbability);
    // The order of the captions must match the Command values, since the loop index is passed to
    // cmdProbability_Click: caption 2 is kSave, caption 4 is kPrint.
    const char* captions[5] = {"Use &Logits", "Use &Running Avg.", "&Save Probabilities", "&Close", "&Print..."};
    for (int i = 0; i < 5; ++i) {
        cmdProbability[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdProbability[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdProbability_%1").arg(i));
        side->addWidget(cmdProbability[static_cast<std::size_t>(i)]);
        connect(cmdProbability[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdProbability_Click(i); });
    }
    side->addStretch();
    body->addLayout(side);
    layout->addLayout(body);
    sources_ = new ResultSources(this, QStringLiteral("The results shown belong to the file as it was. Please open it "
                                                      "again in the catch curve window and compute them again."));
    reload(std::move(record));
}

// Puts the window back to its state before any estimate: new data, empty length boxes, no method
// and a bare base picture. A null record gives an empty default one instead of being dereferenced.
void frmProbability::reload(std::shared_ptr<const SelectionHandOver> record)
{
    record_ = record ? *record : SelectionHandOver();
    sources_->record(record_.sources);
    // Works on the window's own copy; the record handed in is const and may be shared with its
    // giver.
    FillLogitRecords(record_);
    for (QLineEdit* box : txtProbability)
        box->clear();
    method_.clear();
    drawBase();
}

// markBase must come after the drawing, because restoreBase in DrawProbabilityCurve goes back to
// what was marked here. Without it a second fit would be drawn over the first.
void frmProbability::drawBase()
{
    picProbability->setBackColor(kColorWhite);
    DrawProbabilityBase(*picProbability, record_);
    picProbability->markBase();
}

void frmProbability::cmdProbability_Click(int index)
{
    switch (index) {
    case kLogits:
        ShowLogits();
        break;
    case kRunningAverage:
        // The estimate is written into record_, so it has to come before DrawProbabilityCurve,
        // which takes both the lengths and the curve from there.
        ComputeCaptureProbabilities(record_);
        method_ = QStringLiteral("Running average");
        DrawProbabilityCurve();
        break;
    case kSave:
        save();
        break;
    case kClose:
        close();
        break;
    case kPrint:
        printReport();
        break;
    default:
        break;
    }
}

// Does no computing of its own: record_ must already hold the result of an estimator.
void frmProbability::DrawProbabilityCurve()
{
    picProbability->restoreBase();
    ShowSelectionLengths(record_, txtProbability);
    DrawProbabilityFit(*picProbability, record_);
}

void frmProbability::ShowLogits()
{
    auto request = std::make_shared<LogitRequest>();
    request->record = record_;
    request->fromCatchCurve = true;
    // The request can outlive this window, so the callback holds a QPointer, which turns null when
    // the window is destroyed, rather than a bare this.
    QPointer<frmProbability> self(this);
    request->proceed = [self](const SelectionHandOver& fitted) {
        if (!self)
            return;
        TakeLogitFit(self->record_, fitted);
        self->method_ = QStringLiteral("Logits");
        self->DrawProbabilityCurve();
    };
    // Published before any window is opened, so that the request is already in place when the
    // logit window looks for it.
    PublishLogitRequest(request);
    // A showLogits function set from outside replaces the registry altogether, and the notice
    // below is then not shown.
    if (showLogits) {
        showLogits();
        return;
    }
    if (!OpenLogitWindow(this))
        ShowMessage(QStringLiteral("The logit plot is not available in this version. Please use the running "
                                   "average."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Probability of Capture"));
}

bool frmProbability::SavePRBFromCatchCurve(const QString& path, const ComputedFrom& sources)
{
    const WaitCursor wait;
    PRBFileContents contents;
    contents.Speciesname = record_.header.SpeciesName;
    contents.Other_ID = record_.header.OtherID;
    contents.Unit_Of_Measurement = record_.header.Unit;
    contents.Remarks = QStringLiteral("Estimated from Length-converted Catch Curve");
    // Classes are numbered from 1. A class with no entry in CaptureProbabilities is written as 1,
    // full selection: with entries for classes 1 to 4 out of 10, classes 5 to 10 are all saved as
    // 1.
    for (int i = 1; i <= record_.numClasses; ++i)
        contents.records.push_back(
            {record_.midLength(i),
             record_.CaptureProbabilities.contains(i) ? record_.CaptureProbabilities(i) : 1.0f});
    QString error;
    if (WritePRBFile(path, contents, sources, &error))
        return true;
    // The general message is held back when toldRefusedSave returns true, so that the user does
    // not get two messages for one failure.
    if (!sources_->toldRefusedSave(error))
        ShowMessage(WithFinalPeriod(QStringLiteral("The probabilities could not be saved in %1: %2").arg(path, error)),
                    MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Save Failed"));
    return false;
}

void frmProbability::save()
{
    // One ResultsSave serves the whole save: it asks for confirmation first and then supplies the
    // sources passed to the writer.
    const ResultsSave results(*sources_);
    if (!results.confirm())
        return;
    const QString path =
        GetSaveFileName(QStringLiteral("Save As"), QStringLiteral("Probabilities (*.prb);;All Files (*.*)"));
    // An empty path means the file dialog was cancelled. The result of the save is not needed
    // here, as a failure has been reported by then.
    if (!path.isEmpty())
        SavePRBFromCatchCurve(path, results.computedFrom());
}

void frmProbability::printReport()
{
    auto report = MakeSelectionReport(*this, QStringLiteral("Length-Converted Catch Curve"), record_.filePath,
                                      record_, QStringLiteral("Number of samples:"),
                                      QString::number(record_.header.NumSamples), method_, txtProbability);
    // The sources must be attached before the next line, which moves the report away. method_ is
    // still empty in the report if no estimator has been run.
    report->setSources(*sources_);
    OutputPlot(*picProbability, std::move(report));
}
