/*
 * Fits a growth curve with an optional seasonal term to the lengths at age of one file, then
 * shows, draws and prints it. LoadLAA reads the file and proposes bounds, startIteration checks
 * them and starts the fit in the background on copies, and applyFit fills the result boxes.
 * drawGraph reads its parameters back from those boxes, so they must be filled before it runs;
 * printReport uses what applyFit stored in printed_. dropResults raises reads_, by which a fit of
 * an earlier file is recognised and dropped. A file of fewer than seven rows is named in the
 * window but not fitted.
 */
#include "analyses/growth_tagging/frmLAAAnalysis.h"

#include "analyses/growth_tagging/BackgroundFit.h"
#include "analyses/growth_tagging/frmOutLAA.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/SignificantDigits.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "numerics/MarquardtFit.h"
#include "storage/Database.h"
#include "storage/ReadStamp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmLAAAnalysis", frmLAAAnalysis)

namespace {
// Stands in the remark box at the start and after dropResults, and replaces the remark of a fit as
// soon as one of the text boxes gains the focus.
const QString kFixNote = QStringLiteral("Note: To fix a parameter, set the minimum and maximum constraints equal.");
} // namespace

// Without an active length-at-age file the window opens empty, and Start Iteration stays off until
// LoadLAA accepts a file.
frmLAAAnalysis::frmLAAAnalysis(QWidget* parent) : BackgroundFitWindow(parent)
{
    setObjectName(QStringLiteral("frmLAAAnalysis"));
    // Has to precede LoadLAA, which writes to the boxes and uses sources_.
    build();
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LAA"))
        LoadLAA(path);
}

// Reads the active file again if the last one loaded was refused for its number of rows, so that
// rows added since then count. In other cases the window keeps its file, bounds and results;
// during a fit it does nothing.
void frmLAAAnalysis::OpenedAgain()
{
    if (!tooFewRecords_ || watcher_)
        return;
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LAA"))
        LoadLAA(path);
}

// Makes the boxes and buttons in arrays and then places them by index. LoadLAA, startIteration,
// boundText, applyFit and drawGraph rely on the same numbering.
void frmLAAAnalysis::build()
{
    setWindowTitle(QStringLiteral("Analysis of length-at-age..."));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Analysis of Length-at-Age"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // Boxes 0 to 2 name the file. 3 to 17 are the inputs, five each of minima, starting values and
    // maxima; 18 to 32 are the values, standard errors and C.V., again in fives; 33 to 37 are the
    // marks. Within each five the order is Loo, K, C, WP, to.
    for (int i = 0; i < 38; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtLAA_%1").arg(i));
        box->installEventFilter(this);
        txtLAA[static_cast<std::size_t>(i)] = box;
        // Leaves boxes 3 to 17 open for typing; eventFilter tests isReadOnly before it rewrites a
        // text.
        if (i < 3 || i >= 18)
            MakeReadOut(box);
        if (i >= 18 && i < 33)
            box->setAlignment(Qt::AlignRight);
        if (i >= 33)
            box->setMaximumWidth(40);
    }
    const char* captions[4] = {"...", "&Start Iteration", "&Print", "&Close"};
    for (int i = 0; i < 4; ++i) {
        cmdLAA[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdLAA[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdLAA_%1").arg(i));
        // i is captured by value, because the loop variable no longer exists when the button is
        // clicked.
        connect(cmdLAA[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdLAA_Click(i); });
    }
    cmdLAA[1]->setEnabled(false); // until a file of seven or more rows is loaded
    cmdLAA[2]->setEnabled(false);

    vaTabPro1 = new QTabWidget(this);
    auto* params = new QWidget(vaTabPro1);
    auto* pl = new QVBoxLayout(params);
    auto* file = new QGridLayout;
    const char* heads[3] = {"Filename", "Species name", "Other identifier:"};
    for (int i = 0; i < 3; ++i) {
        file->addWidget(new QLabel(QString::fromLatin1(heads[i]), params), i, 0);
        file->addWidget(txtLAA[static_cast<std::size_t>(i)], i, 1);
    }
    file->addWidget(cmdLAA[0], 0, 2);
    pl->addLayout(file);
    auto* row = new QHBoxLayout;
    auto* inputs = new QGroupBox(QStringLiteral("Inputs"), params);
    auto* ig = new QGridLayout(inputs);
    const char* names[5] = {"Loo", "K", "C", "WP", "to"};
    ig->addWidget(new QLabel(QStringLiteral("Parameter"), inputs), 0, 0);
    ig->addWidget(new QLabel(QStringLiteral("Minimum\nConstraints"), inputs), 0, 1);
    ig->addWidget(new QLabel(QStringLiteral("Starting\nEstimates"), inputs), 0, 2);
    ig->addWidget(new QLabel(QStringLiteral("Maximum\nConstraints"), inputs), 0, 3);
    auto* results = new QGroupBox(QStringLiteral("Results"), params);
    auto* rg = new QGridLayout(results);
    rg->addWidget(new QLabel(QStringLiteral("Computed\nValues"), results), 0, 0);
    rg->addWidget(new QLabel(QStringLiteral("s.e of\nEstimates"), results), 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("C.V. of\nEstimates"), results), 0, 2);
    // r starts at 1 because grid row 0 holds the headings; hence the offsets 2 and 17 below, one
    // less than the first box of each block.
    for (int r = 1; r <= 5; ++r) {
        ig->addWidget(new QLabel(QString::fromLatin1(names[r - 1]), inputs), r, 0);
        for (int c = 0; c < 3; ++c) {
            // The starting value of K (r = 2, c = 1) is box 2 + 2 + 5 = 9.
            QLineEdit* box = txtLAA[static_cast<std::size_t>(2 + r + 5 * c)];
            ig->addWidget(box, r, 1 + c);
            if (r == 1 || r == 2 || r == 5)
                box->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 192);"));
        }
        // The fourth column holds the marks: for Loo (r = 1, c = 3) it is box 17 + 1 + 15 = 33.
        for (int c = 0; c < 4; ++c)
            rg->addWidget(txtLAA[static_cast<std::size_t>(17 + r + 5 * c)], r, c);
    }
    row->addWidget(inputs);
    row->addWidget(results);
    row->addStretch(1); // the two frames stay side by side in a wider window
    pl->addLayout(row);
    txtRemarks = new QPlainTextEdit(kFixNote, params);
    txtRemarks->setReadOnly(true);
    txtRemarks->setMaximumHeight(90);
    pl->addWidget(txtRemarks);
    pbarLAA = new QProgressBar(params);
    pbarLAA->setRange(0, 1000);
    // Shown by startIteration and hidden again when the fit ends.
    pbarLAA->setVisible(false);
    pl->addWidget(pbarLAA);
    pl->addStretch(1); // and the boxes together at the top of a taller one
    vaTabPro1->addTab(params, QStringLiteral("P&arameters"));
    picLAA = new PictureArea(vaTabPro1);
    picLAA->setObjectName(QStringLiteral("picLAA"));
    picLAA->setMinimumSize(420, 300);
    vaTabPro1->addTab(picLAA, QStringLiteral("&Graph"));
    layout->addWidget(vaTabPro1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdLAA[1]), buttons->addWidget(cmdLAA[2]), buttons->addWidget(cmdLAA[3]);
    layout->addLayout(buttons);
    // Comes last, since dropResults, its callback, needs the boxes, the remark and the picture
    // made above.
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    sources_->setDropResults([this] { dropResults(); });
}

// Clears the results from box 18 on and leaves the file's name and the bounds in place. A fit
// started under the old value of reads_ finds another number when it ends, and its result is not
// applied.
void frmLAAAnalysis::dropResults()
{
    ++reads_; // a fit still running belongs to the file read before
    for (std::size_t i = 18; i < txtLAA.size(); ++i)
        txtLAA[i]->clear();
    txtRemarks->setPlainText(kFixNote);
    picLAA->clear();
    // Makes printed_.valid false, so that Print refuses until another fit has been applied.
    printed_ = Printed();
    cmdLAA[2]->setEnabled(false);
}

// Restores the note on fixing a parameter when a box gains the focus, and tidies the number in an
// input box when it loses it. The event is passed on in either case, so the box still handles its
// own focus.
bool frmLAAAnalysis::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 38; ++i) {
            if (watched != txtLAA[static_cast<std::size_t>(i)])
                continue;
            if (event->type() == QEvent::FocusIn) {
                txtRemarks->setPlainText(kFixNote);
            } else if (i >= 3 && !txtLAA[static_cast<std::size_t>(i)]->isReadOnly()) {
                // An input left shows its number with two decimals (those of
                // the file's lengths for a bound of Loo, the minimum never
                // below the number typed).
                QLineEdit* box = txtLAA[static_cast<std::size_t>(i)];
                // An empty box turns into zero: the starting value of K left blank shows 0.00.
                // Text that is no number stays visible for correction, and startIteration refuses
                // it later.
                bool ok = false;
                const float v = ConvertTextToSingle(box->text(), &ok);
                // A word, "n.a." or a mark is left as it stands.
                if (ok || box->text().trimmed().isEmpty())
                    box->setText(boundText(i, ok ? v : 0.0f));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns false when the file could not be read, and true even for a file with too few rows, which
// the window then names without fitting it.
bool frmLAAAnalysis::LoadLAA(const QString& path)
{
    // Read into a local first: if the read fails, data_ and the boxes still belong to the file
    // before.
    LAAFile file;
    // Taken ahead of the reading, so a change made meanwhile is later than the stamp.
    const FileStamp stamp = StampForRead(path);
    LAAReadFailure failure;
    if (!ReadLAA(path, file, &failure)) {
        using Kind = LAAReadFailure::Kind;
        if (failure.kind == Kind::NotFound) // not one behind a folder that may not be opened: the reader tells
            TellFileNotFound(failure.message);
        else if (failure.kind == Kind::Journal) // names the journal and what to do
            ShowMessage(failure.message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        else if (failure.kind == Kind::TooLarge) // a sound file, only too large: not called corrupted
            ShowMessage(QStringLiteral("The file %1 holds %2 observations, more than the %3 the length-at-age "
                                       "analysis reads. It is too large to be read.")
                            .arg(QDir::toNativeSeparators(path), MessageCount(failure.observations),
                                 MessageCount(kMaxLAAObservations)),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Too Large"));
        else // the file's own fault, named with the file
            ShowMessage(failure.message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    // Has to be in place before the bounds are written below, because boundText takes the decimals
    // for Loo from data_.
    data_ = std::move(file);
    txtLAA[0]->setText(path), txtLAA[1]->setText(data_.species), txtLAA[2]->setText(data_.otherId);
    // Six rows are refused and seven accepted; cmdLAA_Click and the callback in startIteration
    // test the same limit. A refused file leaves the bounds of the file before in the input boxes.
    tooFewRecords_ = data_.rows.size() < 7;
    if (!tooFewRecords_) {
        // A file refused for its count gives no results: only a file that
        // passes is one whose later changes are news to the window.
        sources_->record(stamp);
        const ParameterBounds d = DefaultsLAA(data_.rows);
        // Parameter r fills boxes 3 + r, 8 + r and 13 + r; for WP (r = 3) these are 6, 11 and 16.
        for (int r = 0; r < 5; ++r) {
            txtLAA[static_cast<std::size_t>(3 + r)]->setText(boundText(3 + r, d.minimum[static_cast<std::size_t>(r)]));
            txtLAA[static_cast<std::size_t>(8 + r)]->setText(boundText(8 + r, d.start[static_cast<std::size_t>(r)]));
            txtLAA[static_cast<std::size_t>(13 + r)]->setText(
                boundText(13 + r, d.maximum[static_cast<std::size_t>(r)]));
        }
        // If a fit is still running the button stays off, and the end of that fit decides about
        // it.
        cmdLAA[1]->setEnabled(!watcher_);
    } else {
        // The window names a file it computes nothing from: the results of
        // the file before go, and this one is not watched.
        sources_->clear();
        ShowMessage(QStringLiteral("The algorithm employed requires more than 6 records. Add more data points or you "
                                   "may repeat the same data points to estimate the parameters."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Insufficient Data"));
        cmdLAA[1]->setEnabled(false);
    }
    return true;
}

// Can be called without a click, so the conditions for a fit are tested here and not left to the
// state of the button.
void frmLAAAnalysis::cmdLAA_Click(int index)
{
    switch (index) {
    case 0:
        openFile();
        break;
    case 1:
        if (!watcher_ && data_.rows.size() >= 7)
            startIteration();
        break;
    case 2:
        printReport();
        break;
    default:
        close();
    }
}

void frmLAAAnalysis::openFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Length-at-age (*.laa);;All Files (*.*)"), ProgramFolder());
    // An empty name means the dialog was cancelled. The returned value is not needed, as LoadLAA
    // tells the user of a failure itself.
    if (!name.isEmpty())
        LoadLAA(name); // a failed read leaves the boxes naming the loaded file
}

// Checks the bounds, asks about weights, builds the matrix and counts its observations. Each
// refusal returns before the buttons are switched off, so the window stays usable.
void frmLAAAnalysis::startIteration()
{
    ParameterBounds b;
    bool numbers = true;
    for (int r = 0; r < 5; ++r) {
        bool ok1 = false, ok2 = false, ok3 = false;
        b.minimum[static_cast<std::size_t>(r)] = ConvertTextToSingle(txtLAA[static_cast<std::size_t>(3 + r)]->text(), &ok1);
        b.start[static_cast<std::size_t>(r)] = ConvertTextToSingle(txtLAA[static_cast<std::size_t>(8 + r)]->text(), &ok2);
        b.maximum[static_cast<std::size_t>(r)] = ConvertTextToSingle(txtLAA[static_cast<std::size_t>(13 + r)]->text(), &ok3);
        numbers = numbers && ok1 && ok2 && ok3;
    }
    // The bounds are compared only if all fifteen texts are numbers; otherwise the comparison
    // would work on values nobody typed. One failed check is enough to refuse. front() needs at
    // least one row, which the limit of seven in cmdLAA_Click ensures.
    bool invalid = !numbers;
    if (numbers)
        // Against the smallest length itself: the default minimum shows it
        // with the digits that keep it from falling below it.
        for (bool failed : CheckLAAInputs(b, data_.rows.front().length))
            invalid = invalid || failed;
    if (invalid) {
        ShowMessage(QStringLiteral("Invalid input detected. Please check inputs for the constraints and starting "
                                   "estimates."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // The question is asked only for a file that has weights; any answer but Yes gives an
    // unweighted fit.
    bool weighted = false;
    if (HasWeights(data_.rows))
        weighted = ShowMessage(QStringLiteral("Do you want to use the weighting factors?"), MsgButtons::YesNo,
                               MsgIcon::None, QStringLiteral("Weighting Factor")) == MsgResult::Yes;
    QString message;
    // An empty result means that no matrix could be built, and message then holds the reason.
    const auto matrix = BuildLAAMatrix(data_, weighted, message);
    if (!matrix) {
        ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // Counted again because n is the number of observations in the matrix, not of rows in the
    // file: with weights a record counts repeatedly. Five parameters are estimated, so 5
    // observations would leave none over, and 6 leave one.
    if (matrix->n <= 5) {
        ShowMessage(QStringLiteral("The fit needs at least 6 observations%1; the file gives %2. More data are "
                                   "required to compute for the parameters.")
                        .arg(weighted ? QStringLiteral(" (records repeated by their weights)") : QString())
                        .arg(matrix->n),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // Only the first letter counts, in either case: "months" gives M and "Days" gives D. An empty
    // unit gives a null character, which matches neither. The flag serves drawGraph, where it
    // makes the age axis read "years".
    const QChar unit = data_.ageUnit.isEmpty() ? QChar() : data_.ageUnit.at(0).toUpper();
    const bool converted = unit == QLatin1Char('M') || unit == QLatin1Char('D');
    pbarLAA->setVisible(true);
    for (QPushButton* c : cmdLAA)
        c->setEnabled(false);
    // A copy the fit can take along, since matrix itself ends with this function.
    const LAAMatrix m = *matrix;
    // The results belong to the file as it was read for this fit, whatever
    // is read or changed while the fit runs.
    watcher_ = StartBackgroundFit<LAAFitOutcome>(
        this, pbarLAA, [m, b](const std::function<void(int)>& progress) { return FitLAA(m, b, progress); },
        [this, b, converted, data = data_, origin = sources_->origin(),
         read = reads_](QFutureWatcher<LAAFitOutcome>* w) {
            // Reset first, so that cmdLAA_Click accepts a new fit again.
            watcher_ = nullptr;
            pbarLAA->setVisible(false);
            cmdLAA[0]->setEnabled(true), cmdLAA[3]->setEnabled(true);
            // Judged by the file the window holds now, which need not be the one just fitted.
            cmdLAA[1]->setEnabled(data_.rows.size() >= 7);
            cmdLAA[2]->setEnabled(printed_.valid);
            // A fit of the file before the one the window has read since is not shown under its name.
            if (read == reads_)
                applyFit(w->result(), b, converted, data, origin);
        });
}

// The order matters: the boxes are filled first, drawGraph reads the parameters from them, and the
// texts and the picture are then stored for printing.
void frmLAAAnalysis::applyFit(const LAAFitOutcome& o, const ParameterBounds& b, bool converted, const LAAFile& data,
                              const ResultOrigin& origin)
{
    // Only the remark changes, so numbers and graph of an earlier fit of the same file remain and
    // can still be printed.
    if (!o.ok) {
        txtRemarks->setPlainText(ReportFitFailure());
        return;
    }
    // K (j = 1) goes to boxes 19, 24, 29 and 34. Loo takes the decimals of the file's lengths, the
    // others two.
    for (int j = 0; j < 5; ++j) {
        const ResultTexts t =
            FormatResult(o.estimates[static_cast<std::size_t>(j)], o.standardErrors[static_cast<std::size_t>(j)],
                         b.minimum[static_cast<std::size_t>(j)], b.maximum[static_cast<std::size_t>(j)],
                         o.marks[static_cast<std::size_t>(j)], j == 0 ? LAALengthDecimals(data) : 2);
        txtLAA[static_cast<std::size_t>(18 + j)]->setText(t.value);
        txtLAA[static_cast<std::size_t>(23 + j)]->setText(t.se);
        txtLAA[static_cast<std::size_t>(28 + j)]->setText(t.cv);
        txtLAA[static_cast<std::size_t>(33 + j)]->setText(t.mark);
    }
    // Stays empty for a converged fit; otherwise it carries the warning into the printed report.
    QString note;
    if (o.converged) {
        txtRemarks->setPlainText(o.note + QString::fromLatin1(kRemarkTail));
    } else {
        const StoppedShortTexts stop = ReportFitStoppedShort(o.note, QStringLiteral("The estimates are approximate."));
        txtRemarks->setPlainText(stop.remark + QString::fromLatin1(kRemarkTail));
        note = stop.warning;
    }
    drawGraph(converted, data);
    printed_.valid = true;
    printed_.note = note;
    printed_.texts[0] = data.path, printed_.texts[1] = data.species, printed_.texts[2] = data.otherId;
    // Texts 3 to 17 are boxes 18 to 32: the values, the standard errors and the C.V. The marks in
    // boxes 33 to 37 are not copied.
    for (int i = 0; i < 15; ++i)
        printed_.texts[static_cast<std::size_t>(3 + i)] = txtLAA[static_cast<std::size_t>(18 + i)]->text();
    // Taken after drawGraph, so that the printed picture and the stored numbers come from the same
    // fit.
    printed_.picture = picLAA->snapshot();
    printed_.origin = origin;
    cmdLAA[2]->setEnabled(true);
}

// Formats an input for its box. The minimum of Loo must not look smaller than the length it is
// checked against: 12.344 shown as 12.34 would fall below it and be refused, so box 3 goes through
// FormatAtLeast.
QString frmLAAAnalysis::boundText(int box, float value) const
{
    // Boxes 3 to 7 are the minima, 8 to 12 the starts, 13 to 17 the maxima
    // of Loo, K, C, WP and t0.
    const bool loo = box == 3 || box == 8 || box == 13;
    const int decimals = loo ? LAALengthDecimals(data_) : 2;
    return box == 3 ? FormatAtLeast(value, decimals) : FormatDecimals(value, decimals);
}

// Draws the records and the fitted curve of data, the file as it was fitted. Positions are in a
// scale of 0 to 100 whose y grows downwards; the plot area runs from 14 to 95 across and from 85
// at the bottom up to 15.
void frmLAAAnalysis::drawGraph(bool converted, const LAAFile& data)
{
    PictureArea& pic = *picLAA;
    pic.setScale(0, 0, 100, 100);
    pic.clear();
    pic.drawBox(0, 0, 100, 100, kColorWhite, true);
    pic.drawWidth = 1;
    pic.drawLine(14, 85, 95, 85, kColorBlack);
    pic.drawLine(14, 85, 14, 15, kColorBlack);
    auto text = [&](const QString& t, int angle, double x, double y) {
        PrintRotatedText(pic, t, static_cast<std::int16_t>(angle), 8, x, static_cast<std::int32_t>(std::floor(y)));
    };
    auto val = [&](int i) { return txtLAA[static_cast<std::size_t>(i)]->text(); };
    text(QStringLiteral("Length (") + data.lengthUnit + QStringLiteral(")"), 900, 2.5, 55);
    text(QStringLiteral("Age (") + (converted ? QStringLiteral("years") : data.ageUnit) + QStringLiteral(")"), 0, 45,
         92);
    text(QStringLiteral("Species: ") + data.species + QStringLiteral(" (") + data.otherId + QStringLiteral(")"), 0, 5, 2);
    // Read back from the result boxes, so the curve follows the numbers as shown, including their
    // rounding, and agrees with the heading above the graph.
    const float loo = ConvertTextToSingle(val(18)), k = ConvertTextToSingle(val(19)), c = ConvertTextToSingle(val(20)),
                wp = ConvertTextToSingle(val(21)), t0 = ConvertTextToSingle(val(22));
    // Without oscillation C and WP have no effect on the curve, so the heading leaves them out.
    if (c == 0)
        text(QStringLiteral("Parameters: Loo=") + val(18) + QStringLiteral(" ; K=") + val(19) +
                 QStringLiteral(" ;and to=") + val(22),
             0, 5, 5);
    else
        text(QStringLiteral("Parameters: Loo=") + val(18) + QStringLiteral(" ; K=") + val(19) + QStringLiteral(" ; C=") +
                 val(20) + QStringLiteral(" ; WP=") + val(21) + QStringLiteral(" ;and to=") + val(22),
             0, 5, 5);
    // Filled in the order of data.rows; the circles below pair the two by index.
    std::vector<float> ages;
    // The minima start at 0, so each axis begins at 0 unless a value is negative.
    float xmin = 0, xmaxRaw = -999, ymin = 0, ymaxRaw = -999;
    for (const auto& r : data.rows) {
        ages.push_back(AgeInYears(r.age, data.ageUnit));
        xmin = std::min(xmin, ages.back());
        xmaxRaw = std::max(xmaxRaw, ages.back());
        ymin = std::min(ymin, r.length);
        ymaxRaw = std::max(ymaxRaw, r.length);
    }
    // Lies at or above the greatest age, as rounding takes off at most one half: 5.3 gives 5.5,
    // 4.8 gives 5.5, and 4.5, rounded to the even 4, gives 4.5 again. If all ages are 0 the axis
    // still ends at 0.5, so the division below has a width to work with.
    const float xmax = std::nearbyint(xmaxRaw) + 0.5f;
    // Whole units, or the unit of the lengths' LengthScale.
    const DataUnit unit = LAALengthScale(data).unit;
    const float ymax = LAALengthAxisEnd(ymaxRaw, loo, unit);
    // 81 is the width of the plot area (95 - 14) and 70 its height (85 - 15). On an axis from 0 to
    // 5.5 an age of 2.75 lands at 14 + 40.5 = 54.5. Y subtracts because greater lengths lie higher
    // up: ymin falls on 85 and ymax on 15.
    const float sx = 81 / (xmax - xmin), sy = 70 / (ymax - ymin);
    auto X = [&](double a) { return static_cast<float>(14 + (a - xmin) * sx); };
    auto Y = [&](double l) { return static_cast<float>(85 - (l - ymin) * sy); };
    // Ticks at round values of either axis, each labelled with its value
    // (the quarters of an axis to 5.5 years would be 1.375 and 4.125):
    // lengths with one decimal of their unit, ages with one, more where the
    // step needs them.
    const RoundTicks lengths = RoundTicksIn(unit, ymin, ymax, kMostTickIntervals, 1);
    const std::vector<TickLabel> lengthLabels = RoundTickLabels(lengths, Y);
    for (const TickLabel& t : lengthLabels)
        pic.drawLine(14, t.at, 16, t.at, kColorBlack);
    PrintTickLabelRowLeft(pic, lengthLabels, lengths.step, 8, 14);
    const RoundTicks ageTicks = RoundTicksWithin(xmin, xmax, kMostTickIntervals, 1);
    const std::vector<TickLabel> ageLabels = RoundTickLabels(ageTicks, X);
    for (const TickLabel& t : ageLabels)
        pic.drawLine(t.at, 85, t.at, 83, kColorBlack);
    PrintTickLabelRowBelow(pic, ageLabels, ageTicks.step, 8, 85);
    pic.fillStyle = 0;
    pic.fillColor = kColorYellow;
    // Drawn before the curve, so the curve runs over the circles.
    for (std::size_t i = 0; i < data.rows.size(); ++i)
        pic.drawCircle(X(ages[i]), Y(data.rows[i].length), 0.8f, kColorBlack);
    pic.fillStyle = 1;
    // The curve is a chain of about ten straight pieces; on an axis from 0 to 5.5 the step is
    // 0.55.
    const float step = (xmax - xmin) / 10;
    float px = 0, py = 0;
    bool first = true;
    for (float t = 0.01f; t <= xmax + 0.01f; t += step) {
        const float x = X(t), y = Y(LAACurve(t, loo, k, c, wp, t0));
        // A piece is drawn only if both its ends lie strictly inside the plot area; one that
        // crosses the edge is left out whole. A negative length before t0, for instance, falls
        // below 85 on an axis that starts at 0. The last point is remembered either way, so the
        // curve resumes where it comes back in.
        if (!first && py > 15 && py < 85 && y > 15 && y < 85)
            pic.drawLine(px, py, x, y, kColorBlack);
        px = x, py = y, first = false;
    }
    // The asymptote is drawn in another line style, which is set back to 0 afterwards so that
    // later lines do not inherit it.
    const float yL = Y(loo);
    pic.drawStyle = 2;
    pic.drawLine(14, yL, 90, yL, kColorBlack);
    pic.drawStyle = 0;
    text(QStringLiteral("Loo"), 0, 90, std::floor(yL) - 1);
}

// Uses what applyFit stored, not the boxes, so bounds typed since the fit do not affect the
// report.
void frmLAAAnalysis::printReport()
{
    if (!printed_.valid) {
        RefuseNothingToPrint();
        return;
    }
    auto report = MakeLAAReport(printed_.texts, printed_.note);
    // Must happen before the report is moved into OutputPlot, which leaves the pointer here empty.
    report->setSources(printed_.origin);
    OutputPlot(printed_.picture, std::move(report));
}
