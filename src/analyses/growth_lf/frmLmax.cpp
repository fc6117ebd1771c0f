/*
 * Takes a length-frequency file from disk to an estimate in one pass: Initialize copies the file
 * into data_, fills the header boxes and calls Compute, which fits the extremes and fills the
 * result boxes, the plot and the table. The outcome lives in fit_ for the figures and in refusal_
 * for the reason there are none. printReport reads the boxes and refusal_ instead of computing
 * again, so paper and window agree. A refused fit empties the previous results, while a failed
 * read leaves them standing. The constructor must build the controls and sources_ before
 * Initialize runs, since Initialize writes to both.
 */
#include "analyses/growth_lf/frmLmax.h"

#include "analyses/growth_lf/ExtremeLengthsPlot.h"
#include "analyses/growth_lf/frmOutLmax.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWithTable.h"
#include "storage/ReadStamp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Widens a box to its whole text (a file's path), up to two thirds of the
// screen: the window grows with it rather than showing the path cut. A path
// longer still shows its end, the file's name.
void ShowWholeText(QLineEdit* box)
{
    const QFontMetrics metrics(box->font());
    const QMargins margins = box->textMargins();
    QStyleOptionFrame option;
    option.initFrom(box);
    // The 8 pixels are slack beyond the text and its margins. The style adds the frame in the next
    // step; only the width of its answer is used, so the height of 1 passed there does not matter.
    const int textWidth = metrics.horizontalAdvance(box->text()) + margins.left() + margins.right() + 8;
    int wanted = box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(textWidth, 1), box).width();
    // On a screen 1920 pixels wide the cap is 1920 * 2 / 3 = 1280. A box without a screen gets no
    // cap.
    if (const QScreen* screen = box->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 2 / 3);
    box->setMinimumWidth(std::max(wanted, 0));
    box->end(false);
}
} // namespace

TANVO_REGISTER_ANALYSIS_WINDOW("frmLmax", frmLmax)

frmLmax::frmLmax(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLmax"));
    setWindowTitle(QStringLiteral("Maximum Length Estimation..."));
    buildControls();
    SetTopMost(this, true);
    // With an active LFQ file the window opens already computed; otherwise it stays empty, with
    // Compute and Print off as buildControls left them.
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
}

void frmLmax::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    lblLmaxHeader = AddHeading(*layout, QStringLiteral("Prediction of the Maximum Length from Extreme Values"), this);
    tabLmax = new QTabWidget(this);
    layout->addWidget(tabLmax);
    MakeTextBoxes(txtLmax, QStringLiteral("txtLmax"), this, [](std::size_t) { return true; });
    // The position of a label is the index passed to cmdLmax_Click and must match the Command
    // enum: "&Compute" is 0, "..." is 3.
    MakeCommandButtons(cmdLmax, {"&Compute", "&Print...", "&Close", "..."}, QString(), this,
                       [this](int i) { cmdLmax_Click(i); });

    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    auto dataRows = FileHeaderRows(txtLmax[0], txtLmax[1], txtLmax[2]);
    dataRows.emplace_back(QStringLiteral("Number of samples:"), txtLmax[3]);
    dataRows.emplace_back(QStringLiteral("Unit of measurement:"), txtLmax[7]);
    auto* dataFrame = MakeCaptionedBoxes(QStringLiteral("Data"), dataRows, cmdLmax[kOpen], general);
    lblLeftOut = new QLabel(dataFrame);
    // The five data rows take grid rows 0 to 4, so the label goes in row 5, across all three
    // columns. The cast is unchecked: it holds only while MakeCaptionedBoxes lays its frame out in
    // a QGridLayout. Another data row would need this number raised.
    static_cast<QGridLayout*>(dataFrame->layout())->addWidget(lblLeftOut, 5, 0, 1, 3);
    generalLayout->addWidget(dataFrame);
    // The 4 is the first result box: observed, predicted and range are txtLmax[4], [5] and [6],
    // the ones Compute fills or clears.
    auto* results = MakeCaptionedBoxes(
        QStringLiteral("Results"),
        CaptionedRows({"Observed extreme length:", "Predicted extreme length:", kLmaxRangeCaption}, txtLmax, 4),
        nullptr, general);
    generalLayout->addWidget(results);
    generalLayout->addStretch();
    tabLmax->addTab(general, QStringLiteral("&General"));

    picLmax = new PictureArea;
    picLmax->setObjectName(QStringLiteral("picLmax"));
    picLmax->setMinimumSize(450, 280);
    tabLmax->addTab(picLmax, QStringLiteral("&Plot"));
    vaLmax = new SpreadGrid;
    vaLmax->setObjectName(QStringLiteral("vaLmax"));
    vaLmax->SetMaxCols(4);
    vaLmax->SetMaxRows(16);
    tabLmax->addTab(vaLmax, QStringLiteral("&Values"));

    AddButtonRow(*layout, {cmdLmax[kCompute], cmdLmax[kPrint], cmdLmax[kClose]});
    cmdLmax[kCompute]->setEnabled(false);
    cmdLmax[kPrint]->setEnabled(false);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
}

void frmLmax::Initialize(const QString& path)
{
    // The stamp is taken before the read, so a change made to the file while it is being read
    // still shows as a difference from the recorded stamp.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    data_ = CopyActiveLFFile();
    sources_->record(stamp);
    txtLmax[0]->setText(path);
    ShowWholeText(txtLmax[0]);
    txtLmax[1]->setText(data_->header.SpeciesName);
    txtLmax[2]->setText(data_->header.OtherID);
    // Must be set before Compute, which takes the unit for the results and the plot from this box.
    txtLmax[7]->setText(data_->header.Unit);
    txtLmax[3]->setText(QString::number(data_->header.NumSamples));
    cmdLmax[kCompute]->setEnabled(true);
    cmdLmax[kPrint]->setEnabled(true);
    // Runs after the buttons are enabled because a successful fit turns Compute off again;
    // enabling them afterwards would undo that.
    Compute();
}

void frmLmax::cmdLmax_Click(int index)
{
    // Print, Close and Open are dealt with here and end the click, which leaves only Compute for
    // the switch.
    if (RunFrameCommand(index, {kPrint, kClose, kOpen}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kCompute:
        if (data_)
            Compute();
        break;
    default:
        break;
    }
}

// Needs data_ to hold a file: Initialize has just set it and the click handler tests it first.
// Each run ends in one of two states, either fit_ filled and refusal_ empty, or fit_ reset and
// refusal_ holding the message shown. Compute stays enabled after a refusal.
void frmLmax::Compute()
{
    const ExtremeLengths extremes = ComputeExtremeLengths(data_->frequencies, data_->header.SmallestML,
                                                          data_->header.ClassInterval, UnitNamed(data_->header.Unit));
    lblLeftOut->setText(extremes.leftOut == 0
                            ? QString()
                            : QStringLiteral("Samples without fish, left out of the fit: %1").arg(extremes.leftOut));
    // Kept apart from fit_ because the refusals below still quote its count and extremes after
    // fit_ has been reset.
    LmaxFit fit = FitExtremeValues(extremes);
    if (fit.status != LmaxFit::Status::Ok) {
        // No results of an earlier file or fit stay beside this file.
        fit_ = LmaxFit();
        for (const int i : {4, 5, 6})
            txtLmax[static_cast<std::size_t>(i)]->clear();
        picLmax->setBackColor(kColorWhite);
        picLmax->clear();
        ShowLmaxTable();
    }
    if (fit.status == LmaxFit::Status::TooFewSamples) {
        refusal_ = QStringLiteral("At least two samples with fish are needed to fit the extreme lengths. This file "
                                  "has %1.")
                       .arg(fit.n);
        ShowMessage(refusal_, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    const QString unit = QStringLiteral(" ") + txtLmax[7]->text();
    // With two decimals this gives "#,##0.00", with four "#,##0.0000".
    const QString pattern = QStringLiteral("#,##0.") + QString(lengthDecimals(), QLatin1Char('0'));
    // An extreme length is the midlength of a class: the refusals name it
    // as the file's editor labels the class (25.95 for classes of 0.1 cm).
    const QString midlengthPattern =
        ClassLabelPattern(data_->header.SmallestML, data_->header.ClassInterval, UnitNamed(data_->header.Unit), 1);
    if (fit.status == LmaxFit::Status::NoSpread) {
        refusal_ = QStringLiteral("The largest fish of all %1 samples with fish fall in the same length class "
                                  "(midlength %2): the extreme lengths do not vary, so no distribution of extreme "
                                  "values can be fitted to them. At least two samples must reach different classes.")
                       .arg(fit.n)
                       .arg(FormatNumber(fit.observed(), midlengthPattern) + unit);
        ShowMessage(refusal_, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // The message quotes the first and last extremes as the range. The case of too few samples has
    // already returned, so it cannot get here with nothing to quote.
    if (fit.status == LmaxFit::Status::CalculationError) {
        refusal_ = QStringLiteral("The extreme lengths, from %1 to %2, could not be fitted: they are too large, or "
                                  "too close together for their size, for the precision of the computation. Please "
                                  "check the smallest midlength and the class interval of the file.")
                       .arg(FormatNumber(fit.extremes.front(), midlengthPattern) + unit,
                            FormatNumber(fit.extremes.back(), midlengthPattern) + unit);
        ShowMessage(refusal_, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Calculation Error"));
        return;
    }
    fit_ = fit;
    refusal_.clear();
    txtLmax[4]->setText(FormatNumber(fit_.observed(), pattern) + unit);
    txtLmax[5]->setText(FormatNumber(fit_.predictedLmax, pattern) + unit);
    txtLmax[6]->setText(FormatNumber(fit_.lowerRange, pattern) + QStringLiteral(" - ") +
                        FormatNumber(fit_.upperRange, pattern) + unit);
    // The same data would give the same fit, so the button stays off until another file is loaded.
    cmdLmax[kCompute]->setEnabled(false);
    DrawLmaxPlot(*picLmax, fit_, txtLmax[7]->text());
    ShowLmaxTable();
}

int frmLmax::lengthDecimals() const
{
    return data_ ? MidlengthDecimals(data_->header.ClassInterval, data_->header.SmallestML,
                                     UnitNamed(data_->header.Unit), 2)
                 : 2;
}

void frmLmax::ShowLmaxTable()
{
    const std::vector<LmaxRow> rows = LmaxTableRows(fit_, lengthDecimals());
    // The old cells are cleared while the grid still has its old row count; otherwise a shorter
    // table could leave rows of a longer one behind.
    vaLmax->ClearRange(1, 1, vaLmax->MaxCols(), vaLmax->MaxRows(), false);
    // Ten samples give at least 2 * 10 + 16 = 36 rows, and more if the table itself is longer.
    // With n = 0 the minimum is 16, the count set in buildControls.
    vaLmax->SetMaxRows(std::max(2 * fit_.n + 16, static_cast<int>(rows.size())));
    for (int c = 1; c <= 4; ++c)
        vaLmax->SetColWidth(c, 10);
    // Grid columns and rows count from 1, the table's from 0: rows[0][0] goes to column 1, row 1.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 1; c <= 4; ++c)
            vaLmax->SetText(c, static_cast<int>(r) + 1, rows[r][static_cast<std::size_t>(c - 1)]);
}

void frmLmax::printReport()
{
    if (!data_)
        return;
    LmaxReportValues v;
    v.fileName = txtLmax[0]->text();
    v.species = txtLmax[1]->text();
    v.otherId = txtLmax[2]->text();
    v.numSamples = txtLmax[3]->text();
    v.unit = txtLmax[7]->text();
    v.observed = txtLmax[4]->text();
    v.predicted = txtLmax[5]->text();
    v.range = txtLmax[6]->text();
    // After a refusal the three result boxes are empty, so the report says "no estimate" and
    // carries the message as its note.
    if (!refusal_.isEmpty()) {
        v.observed = v.predicted = v.range = QStringLiteral("no estimate");
        v.note = refusal_;
    }
    auto report = MakeOutLmax(v);
    report->setSources(*sources_);
    // From the table's tab the printout is the report with the table in
    // place of the plot: the file, the results and every row of the table.
    report->setValuesPrinter([this, r = report.get()](QPrinter& printer) {
        printer.setDocName(QStringLiteral("Maximum Length Estimation"));
        return PrintReportWithTable(*r, printer, *vaLmax->model());
    });
    // The tab index decides between plot and table, so the tabs must keep the order in which
    // buildControls adds them.
    OutputGraph(*picLmax, std::move(report), tabLmax->currentIndex());
}
