/*
 * Weighs length-frequency samples through a length-weight relation and shows, prints or stores the
 * result. Initialize fills data_ from a file and drops weights_; compute turns data_ and the typed
 * a and b into weights_ and fills the two tables; update writes weights_ into the file, and print
 * renders the tables as HTML. data_, weights_ and the stamp kept by sources_ have to describe the
 * same reading of the file, so a load resets the weights and a successful write can record a new
 * stamp. Compute and Print open with a loaded file, Update only after a computation.
 */
#include "tools/manipulation/frmSampleWt.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ResultSources.h"
#include "core/MessageService.h"
#include "core/ReportStamp.h"
#include "datafiles/LengthClasses.h"
#include "graphics/PlotOutput.h"
#include "storage/ReadBasis.h"
#include "storage/StorageMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmSampleWt", frmSampleWt)

namespace {
QString Two(double v)
{
    return FormatNumber(v, QStringLiteral("0.00"));
}

// Puts a new right-aligned item into the cell. The table takes ownership of it and deletes the
// item it replaces, so nothing has to be freed here. The flags leave out editing, so a cell can be
// selected but not typed over.
void SetCell(QTableWidget* table, int row, int col, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, col, item);
}

// Renders a table widget as HTML from the text in its cells, so the paper shows the same rounded
// values as the screen. A non-empty corner adds a first column of row numbers, counted from 1,
// under that heading. Each column must have a horizontal header item, which InitSpreads provides.
QString TableHtml(const QTableWidget* table, const QString& caption, const QString& corner)
{
    QString html = QStringLiteral("<h3>%1</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                       .arg(caption.toHtmlEscaped());
    if (!corner.isEmpty())
        html += QStringLiteral("<th>%1</th>").arg(corner);
    for (int c = 0; c < table->columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>").arg(table->horizontalHeaderItem(c)->text().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < table->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        if (!corner.isEmpty())
            html += QStringLiteral("<td>%1</td>").arg(r + 1);
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            // Before a computation the sample rows exist without items, since InitSpreads sets
            // only their number; such a cell prints blank.
            html += QStringLiteral("<td align=\"right\">%1</td>").arg(item ? item->text().toHtmlEscaped() : QString());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}
} // namespace

// The boxes and buttons are made first because the layouts below place the pointers held in
// txtSample and cmdSample. The tables and sources_ must exist before the Initialize at the end,
// which resets the tables and records a stamp in sources_.
frmSampleWt::frmSampleWt(QWidget* parent)
    : ToolWindow(QStringLiteral("frmSampleWt"), QStringLiteral("Sample Weight Estimation..."), parent)
{
    // Boxes 1 to 5 are filled from the loaded file; 0, 6 and 7 take the path, a and b.
    makeBoxes(txtSample, QStringLiteral("txtSample"), {1, 2, 3, 4, 5});
    const char* const captions[5] = {"...", "C&ompute", "&Print...", "&Update Samples", "&Close"};
    makeButtons(cmdSample, QStringLiteral("cmdSample"), captions, [this](int i) { cmdSample_Click(i); });
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Sample Weight Estimation"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* general = new QWidget;
    auto* generalLayout = new QVBoxLayout(general);
    auto* data = new QGroupBox(QStringLiteral("Data"), general);
    auto* dataGrid = new QGridLayout(data);
    const char* labels[6] = {"Filename:",   "Species name:",      "Other identifiers:",
                             "Class size:", "Largest midlength:", "Unit of measurement:"};
    // The row number is also the box index, so the labels have to stay in the order of txtSample.
    // Only the filename row gets the "..." button.
    for (int i = 0; i < 6; ++i)
        addRow(dataGrid, i, QString::fromLatin1(labels[i]), txtSample[static_cast<std::size_t>(i)],
               i == 0 ? cmdSample[kOpen] : nullptr);
    generalLayout->addWidget(data);
    auto* lw = new QGroupBox(QStringLiteral("Length-Weight Relationship (W = a * L^b)"), general);
    auto* lwGrid = new QGridLayout(lw);
    addRow(lwGrid, 0, QStringLiteral("coef. a:"), txtSample[6]);
    addRow(lwGrid, 1, QStringLiteral("coef. b:"), txtSample[7]);
    generalLayout->addWidget(lw);
    tabs->addTab(general, QStringLiteral("&General"));

    auto* computed = new QWidget;
    auto* computedLayout = new QHBoxLayout(computed);
    spdClass = new QTableWidget(computed);
    spdClass->setObjectName(QStringLiteral("spdClass"));
    spdSample = new QTableWidget(computed);
    spdSample->setObjectName(QStringLiteral("spdSample"));
    auto* classBox = new QVBoxLayout;
    classBox->addWidget(new QLabel(QStringLiteral("Class Weights")));
    classBox->addWidget(spdClass);
    auto* sampleBox = new QVBoxLayout;
    sampleBox->addWidget(new QLabel(QStringLiteral("Sample Weights")));
    sampleBox->addWidget(spdSample);
    computedLayout->addLayout(classBox);
    // The stretch factor gives the spare width to the sample table, which has four columns against
    // two.
    computedLayout->addLayout(sampleBox, 2);
    tabs->addTab(computed, QStringLiteral("&Computed Weights"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // kOpen is left out because it already sits in the filename row.
    for (int i : {kCompute, kPrint, kUpdate, kClose})
        buttons->addWidget(cmdSample[static_cast<std::size_t>(i)]);
    layout->addLayout(buttons);
    // Compute reads a file changed since it was loaded again before it
    // computes, so that is all the user has to do.
    sources_ = new ResultSources(this, QStringLiteral("The results shown belong to the file as it was. Please compute "
                                                      "them again: Compute reads the file as it is now."));

    InitSpreads();
    // These stay closed when no active file is found; otherwise Initialize sets them again below.
    for (int i : {kCompute, kPrint, kUpdate})
        cmdSample[static_cast<std::size_t>(i)]->setEnabled(false);
    loadTypedSource(txtSample[0], [this](const QString& path) { Initialize(path); });
    const QString active = ActiveLFQPath();
    if (!active.isEmpty())
        Initialize(active);
}

// Returns both tables to headings without values. The number of sample rows comes from data_, so
// data_ has to be settled before the call; the class table stays at 0 rows until compute sets
// them.
void frmSampleWt::InitSpreads()
{
    // clear() removes the header items along with the cells but keeps the row and column counts,
    // so both the labels and the counts are set again.
    spdClass->clear();
    spdClass->setColumnCount(2);
    spdClass->setRowCount(0);
    spdClass->setHorizontalHeaderLabels({QStringLiteral("Class"), QStringLiteral("Mean Weight")});
    spdClass->verticalHeader()->setVisible(false);
    spdSample->clear();
    spdSample->setColumnCount(4);
    spdSample->setRowCount(data_ ? data_->numSamples() : 0);
    spdSample->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Sum F"), QStringLiteral("Wt. of Sample"), QStringLiteral("Mean Wt.")});
    spdSample->horizontalHeader()->setMinimumHeight(25);
    spdSample->setCornerButtonEnabled(false);
    spdSample->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spdClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Replaces data_ with the file at path and clears what belonged to the one before. The
// coefficients in boxes 6 and 7 are not touched, so compute can reload a changed file without
// losing what was typed.
void frmSampleWt::Initialize(const QString& path)
{
    // The old weights go before the load, so a file that cannot be read leaves none behind for
    // update to write.
    weights_.reset();
    for (int i = 3; i <= 5; ++i)
        txtSample[static_cast<std::size_t>(i)]->clear();
    data_ = loadSource(path, txtSample[0], txtSample[1], txtSample[2]);
    if (data_) {
        // This stamp is what the file is compared with later, so it is recorded only after a load
        // that worked.
        sources_->record(sourceRead(path));
        const LFQHeader& h = data_->header;
        const UnitOfLength unit = UnitNamed(h.Unit);
        txtSample[3]->setText(ClassIntervalText(h.ClassInterval, h.SmallestML, unit));
        // The last class lies numClasses - 1 intervals above the smallest: 20 classes of 2
        // starting at 10 give 19 * 2 + 10 = 48.
        txtSample[4]->setText(ClassRowText((data_->numClasses() - 1) * h.ClassInterval + h.SmallestML, h.ClassInterval,
                                           h.SmallestML, unit));
        txtSample[5]->setText(h.Unit);
    }
    InitSpreads();
    cmdSample[kCompute]->setEnabled(data_.has_value());
    // Print needs only a loaded file: without weights the report has the file's details and tables
    // without values.
    cmdSample[kPrint]->setEnabled(data_.has_value());
    cmdSample[kUpdate]->setEnabled(false);
}

void frmSampleWt::cmdSample_Click(int index)
{
    switch (index) {
    case kOpen:
        if (chooseSource(txtSample[0]))
            Initialize(txtSample[0]->text());
        break;
    case kCompute:
        compute();
        break;
    case kPrint:
        print();
        break;
    case kUpdate:
        update();
        break;
    case kClose:
        closeTool();
        break;
    default:
        break;
    }
}

// Refreshes the data, checks the input, computes and only then shows. A return before weights_ is
// assigned leaves the earlier weights and tables as they were, unless the reload has already
// cleared them.
void frmSampleWt::compute()
{
    if (!data_)
        return;
    // The weights of the frequencies the file holds now: a file changed
    // since it was loaded (by another program, or another window) is read
    // again first, as "..." would read it; a refused Update says so.
    if (!sources_->current()) {
        const QString path = loadedPath_; // the load starts by clearing it
        Initialize(path);
        // If the reload got no data, Initialize has already emptied the tables and closed the
        // buttons.
        if (!data_)
            return;
    }
    // Numbers within single precision, which the weights are computed in;
    // a and b are kept as typed, as the file stores them.
    bool okA = false, okB = false;
    // Only the flags of the single conversions are used. Text refused there stops the run,
    // although the values passed on are the doubles read below.
    ConvertTextToSingle(txtSample[6]->text(), &okA);
    ConvertTextToSingle(txtSample[7]->text(), &okB);
    const double a = ConvertTextToDouble(txtSample[6]->text());
    const double b = ConvertTextToDouble(txtSample[7]->text());
    if (!okA || !okB) {
        ShowMessage(QStringLiteral("The coefficients a and b must be numbers. Please check the input."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    QString message;
    std::optional<SampleWeights> weights = ComputeSampleWeights(*data_, a, b, &message);
    // An empty result means the input was refused; the reason shown is the one
    // ComputeSampleWeights put into message.
    if (!weights) {
        ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    weights_ = std::move(weights);
    // Clears the cells of an earlier run and sizes the sample table before the new values go in.
    InitSpreads();
    const int n = static_cast<int>(weights_->classWeight.size());
    spdClass->setRowCount(n);
    // Two decimals, or as many as tell the classes apart (a file in metres).
    const QString midPattern =
        ClassLabelPattern(data_->header.SmallestML, data_->header.ClassInterval, UnitNamed(data_->header.Unit), 2);
    // classMid is read with the same index, so it has to be as long as classWeight.
    for (int i = 0; i < n; ++i) {
        SetCell(spdClass, i, 0, FormatNumber(weights_->classMid[static_cast<std::size_t>(i)], midPattern));
        SetCell(spdClass, i, 1, Two(weights_->classWeight[static_cast<std::size_t>(i)]));
    }
    // sumF and sampleWeight are read by the index of data_->samples, so all three have to be in
    // the same order.
    for (int s = 0; s < data_->numSamples(); ++s) {
        const SampleSubheader& h = data_->samples[static_cast<std::size_t>(s)];
        const float sumF = weights_->sumF[static_cast<std::size_t>(s)];
        const float wt = weights_->sampleWeight[static_cast<std::size_t>(s)];
        SetCell(spdSample, s, 0,
                QStringLiteral("%1/%2/%3").arg(h.Sampling_Day).arg(h.Sampling_Month).arg(h.Sampling_Year));
        SetCell(spdSample, s, 1, Two(sumF));
        SetCell(spdSample, s, 2, Two(wt));
        // A sample without fish has no mean weight.
        SetCell(spdSample, s, 3, sumF != 0 ? Two(wt / sumF) : QString());
    }
    cmdSample[kUpdate]->setEnabled(true);
    tabs->setCurrentIndex(1);
}

// Three guards come before the write: there must be weights, the box must still name the loaded
// file, and the file must not have changed since it was read.
void frmSampleWt::update()
{
    if (!weights_)
        return;
    // The comparison is of plain text, so another spelling of the same path is refused as well.
    if (txtSample[0]->text() != loadedPath_) {
        // The weights belong to the file loaded, not to a path typed since.
        ShowMessage(QStringLiteral("The weights were computed for ") + loadedPath_ +
                        QStringLiteral(". Please load the file named in the box with the \"...\" button and "
                                       "compute again."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    // Weights of the file as it was are not written into the file as it is:
    // refused now, or, should another program change it meanwhile, under the
    // engine's lock (ReadBasis.h).
    if (!sources_->confirmCurrent(QStringLiteral("written")))
        return;
    // An editor open on the file would write its own sample headers back
    // over these on its next save: it reads the file again once written.
    QString error;
    bool written = false;
    FileStamp now;
    {
        // Busy lives only inside these braces, so it is gone before any message is shown.
        Busy busy(this);
        // front() must not be called on an empty list; an empty FileStamp, which is never current,
        // is passed instead.
        const FileStamp computedFrom = sources_->stamps().empty() ? FileStamp() : sources_->stamps().front();
        written = UpdateSampleWeights(loadedPath_, *weights_, computedFrom, &error, &now);
    }
    if (!written) {
        // The window says on itself that its results are out of date.
        tellWriteFailure(loadedPath_, QStringLiteral("The sample weights"), error, LeftAtNameOf(loadedPath_),
                         [this] { sources_->current(); });
        return;
    }
    // The file now holds what this window wrote (nothing, when it held these
    // weights already): its results belong to it.
    if (!now.path().isEmpty())
        sources_->record(now);
    ShowMessage(QStringLiteral("Sample weights for all samples were replaced with the computed values."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Notice!"));
}

// Joins a block of run details and the two tables into one HTML document and prints it. The
// coefficients come from weights_ and not from the boxes, so a number typed after the computation
// does not appear beside results it did not produce.
bool frmSampleWt::PrintTables(QPrinter& printer) const
{
    // The lines every report opens with: the program, the title, when it was
    // made. Then the record of the run: which file, which relationship, in
    // which units.
    QString head = QStringLiteral("<p><b>%1</b><br>Sample Weight Estimation<br>%2</p><table cellpadding=\"2\">")
                       .arg(ReportTitleLine().toHtmlEscaped(), ReportGeneratedLine().toHtmlEscaped());
    // Both parts are escaped, so a "<" or "&" in a species name prints as text and is not taken
    // for markup.
    const auto row = [&head](const QString& label, const QString& value) {
        head += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    const QString unit = data_ ? data_->header.Unit : QString();
    row(QStringLiteral("Filename:"), loadedPath_);
    if (data_) {
        row(QStringLiteral("Species name:"), data_->header.SpeciesName);
        row(QStringLiteral("Other identifier:"), data_->header.OtherID);
    }
    row(QStringLiteral("Length-weight relationship:"), QStringLiteral("W = a * L^b"));
    // Before a computation there are no coefficients to report, and both lines are left out.
    if (weights_) {
        row(QStringLiteral("a:"), NumberToText(weights_->a));
        row(QStringLiteral("b:"), NumberToText(weights_->b));
    }
    row(QStringLiteral("Unit of length (L, Class):"), unit);
    row(QStringLiteral("Unit of weight (W, Mean Weight, Wt.):"),
        QStringLiteral("that of W = a * L^b with L in ") + unit);
    head += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(
        QStringLiteral("<html><body>") + head + TableHtml(spdClass, QStringLiteral("Class Weights"), QString()) +
        TableHtml(spdSample, QStringLiteral("Sample Weights"), QStringLiteral("N")) + QStringLiteral("</body></html>"));
    document.print(&printer);
    // QTextDocument::print returns nothing, so a failure has to be read from the state of the
    // printer.
    return printer.printerState() != QPrinter::Error;
}

// The report gets a callback, not finished pages: the tables are rendered from what the window
// holds when it is called. The callback captures this, so the window must still exist whenever it
// runs.
void frmSampleWt::print()
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutSampleWt"));
    report->setSources(*sources_);
    report->setValuesPrinter([this](QPrinter& printer) {
        Busy busy(this);
        return PrintTables(printer);
    });
    // Ownership moves to PrintReport, so report must not be used after this line.
    PrintReport(std::move(report), PrinterDialogKind::Print);
}
