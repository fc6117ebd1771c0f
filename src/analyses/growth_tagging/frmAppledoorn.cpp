/*
 * Fits a seasonal growth curve to the tagging records of one file, then shows, draws and prints
 * the outcome. Initialize reads the file into data_ and fills in default bounds; compute checks
 * them and starts the fit in the background on copies of its input; applyFit fills the boxes,
 * draws the curve and stores in printed_ what printReport later uses. While watcher_ is set no
 * second fit starts. dropResults, handed to sources_ as a callback, raises reads_, and a fit that
 * ends under another number than it started with is thrown away.
 */
#include "analyses/growth_tagging/frmAppledoorn.h"

#include "analyses/growth_tagging/BackgroundFit.h"
#include "analyses/growth_tagging/GrowthPlots.h"
#include "analyses/growth_tagging/frmOutApple.h"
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
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "numerics/MarquardtFit.h"
#include "storage/ReadStamp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmAppledoorn", frmAppledoorn)

namespace {
} // namespace

// A window opened while the active file is no growth-increment file stays empty, with Compute
// switched off until Initialize succeeds.
frmAppledoorn::frmAppledoorn(QWidget* parent) : BackgroundFitWindow(parent)
{
    setObjectName(QStringLiteral("frmAppledoorn"));
    // Has to come before Initialize, which writes to the text boxes and calls sources_; both are
    // null until build has made them.
    build();
    const QString path = ActiveFilePath();
    // Compares the last three characters without regard to case, so "trial.gin" and "TRIAL.GIN"
    // both pass.
    if (path.right(3).toUpper() == QLatin1String("GIN"))
        Initialize(path);
}

// Makes the boxes and buttons first, in arrays, and then places them by index. The index
// arithmetic here is repeated in Initialize, compute and applyFit, so a box moved in one place has
// to be moved in the others too.
void frmAppledoorn::build()
{
    setWindowTitle(QStringLiteral("Appeldoorn's Method..."));
    auto* layout = new QVBoxLayout(this);
    // Boxes 0 to 2 name the file, 3 to 14 stand beside the graph, 15 to 26 form the summary table
    // (four estimates, four standard errors, four C.V.), and 28 and 29 hold the two r² values.
    for (int i = 0; i < 30; ++i) {
        auto* box = new QLineEdit(this);
        MakeReadOut(box);
        box->setObjectName(QStringLiteral("txtAppledoorn_%1").arg(i));
        txtAppledoorn[static_cast<std::size_t>(i)] = box;
    }
    auto* header = new QGridLayout;
    const char* heads[3] = {"Filename:", "Species name:", "Other identifiers:"};
    for (int i = 0; i < 3; ++i) {
        header->addWidget(new QLabel(QString::fromLatin1(heads[i]), this), i, 0);
        header->addWidget(txtAppledoorn[static_cast<std::size_t>(i)], i, 1);
    }
    // The position of a caption is the index cmdAppledoorn_Click switches on: 0 prints, 1 closes,
    // 2 opens a file, 3 computes.
    const char* captions[4] = {"&Print...", "&Close", "...", "&Compute"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdAppledoorn_%1").arg(i));
        cmdAppledoorn[static_cast<std::size_t>(i)] = b;
        // i is captured by value: the loop variable is gone by the time a button is clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { cmdAppledoorn_Click(i); });
    }
    header->addWidget(cmdAppledoorn[2], 0, 2);
    layout->addLayout(header);

    vaTabPro1 = new QTabWidget(this);
    auto* params = new QWidget(vaTabPro1);
    auto* pl = new QVBoxLayout(params);
    auto* frame3 = new QGroupBox(QStringLiteral("Starting Parameter Matrix"), params);
    auto* fg = new QGridLayout(frame3);
    fg->addWidget(new QLabel(QStringLiteral("Minimum Constraint"), frame3), 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("Starting Estimate"), frame3), 0, 2);
    fg->addWidget(new QLabel(QStringLiteral("Maximum Constraint"), frame3), 0, 3);
    const char* rows[4] = {"Loo (asymptotic length)", "K (VBGF curvature parameter)", "C (degree of oscillation)",
                           "WP ('Winter Point')"};
    // The boxes are numbered down the columns: 0 to 3 are the minima, 4 to 7 the starting values,
    // 8 to 11 the maxima, in the order Loo, K, C, WP. The event filter lets the Enter key walk
    // along the rows instead.
    for (int i = 0; i < 12; ++i) {
        auto* box = new QLineEdit(frame3);
        box->setObjectName(QStringLiteral("txtParam_%1").arg(i));
        box->installEventFilter(this);
        txtParam[static_cast<std::size_t>(i)] = box;
    }
    for (int r = 0; r < 4; ++r) {
        fg->addWidget(new QLabel(QString::fromLatin1(rows[r]), frame3), r + 1, 0);
        // The starting value of K (r = 1, c = 1) is box 1 + 4 * 1 = 5, in grid row 2 and column 2,
        // since row 0 and column 0 hold the headings.
        for (int c = 0; c < 3; ++c)
            fg->addWidget(txtParam[static_cast<std::size_t>(r + 4 * c)], r + 1, c + 1);
    }
    pl->addWidget(frame3);
    pbarAppledoorn = new QProgressBar(params);
    pbarAppledoorn->setRange(0, 1000);
    pl->addWidget(pbarAppledoorn);
    pl->addWidget(new QLabel(QStringLiteral("NOTE: To fix a parameter, set the minimum and maximum constraints equal."),
                             params));
    pl->addStretch();
    vaTabPro1->addTab(params, QStringLiteral("&Parameters"));

    auto* curve = new QWidget(vaTabPro1);
    auto* cl = new QHBoxLayout(curve);
    picAppledoorn = new PictureArea(curve);
    picAppledoorn->setObjectName(QStringLiteral("picAppledoorn"));
    picAppledoorn->setMinimumSize(420, 300);
    cl->addWidget(picAppledoorn, 1);
    auto* side = new QVBoxLayout;
    const char* frames[4] = {"Loo", "K", "C", "WP"};
    // Estimate, standard error and C.V. of a parameter, from top to bottom. The numbers of K and
    // WP run backwards, so a table is needed instead of arithmetic; applyFit holds the same table,
    // and the two must agree or values appear under the wrong label.
    const int boxes[4][3] = {{3, 4, 5}, {8, 7, 6}, {12, 13, 14}, {11, 10, 9}};
    for (int f = 0; f < 4; ++f) {
        auto* g = new QGroupBox(QString::fromLatin1(frames[f]), curve);
        auto* gl = new QGridLayout(g);
        const char* labels[3] = {"Estimate:", "s.e.:", "C.V.:"};
        for (int i = 0; i < 3; ++i) {
            gl->addWidget(new QLabel(QString::fromLatin1(labels[i]), g), i, 0);
            gl->addWidget(txtAppledoorn[static_cast<std::size_t>(boxes[f][i])], i, 1);
        }
        side->addWidget(g);
    }
    cl->addLayout(side);
    vaTabPro1->addTab(curve, QStringLiteral("&Growth Curve"));

    auto* summary = new QWidget(vaTabPro1);
    auto* sl = new QVBoxLayout(summary);
    auto* frame2 = new QGroupBox(QStringLiteral("Estimates"), summary);
    auto* eg = new QGridLayout(frame2);
    const char* cols[4] = {"Parameter", "Estimates", "Asymptotic s.e.", "C.V."};
    for (int c = 0; c < 4; ++c)
        eg->addWidget(new QLabel(QString::fromLatin1(cols[c]), frame2), 0, c);
    for (int r = 0; r < 4; ++r) {
        eg->addWidget(new QLabel(QString::fromLatin1(frames[r]), frame2), r + 1, 0);
        // Box 15 + r + 4 * c: the C.V. of K (r = 1, c = 2) is box 24, which applyFit fills as 23 +
        // 1.
        for (int c = 0; c < 3; ++c)
            eg->addWidget(txtAppledoorn[static_cast<std::size_t>(15 + r + 4 * c)], r + 1, c + 1);
    }
    eg->addWidget(new QLabel(QStringLiteral("r\u00B2     :"), frame2), 5, 0);
    eg->addWidget(txtAppledoorn[28], 5, 1);
    eg->addWidget(new QLabel(QStringLiteral("Adjusted r\u00B2     :"), frame2), 6, 0);
    eg->addWidget(txtAppledoorn[29], 6, 1);
    sl->addWidget(frame2);
    sl->addWidget(new QLabel(QStringLiteral("Remarks"), summary));
    txtRemarks = new QPlainTextEdit(summary);
    txtRemarks->setObjectName(QStringLiteral("txtAppledoorn_27"));
    txtRemarks->setReadOnly(true);
    sl->addWidget(txtRemarks);
    vaTabPro1->addTab(summary, QStringLiteral("&Summary Statistics"));
    layout->addWidget(vaTabPro1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdAppledoorn[3]), bottom->addWidget(cmdAppledoorn[0]), bottom->addWidget(cmdAppledoorn[1]);
    layout->addLayout(bottom);
    // Print waits for a fit with a result, Compute for a file that has been read.
    cmdAppledoorn[0]->setEnabled(false);
    cmdAppledoorn[3]->setEnabled(false);
    // Made at the end because its callback, dropResults, clears the boxes, the remark, the bar and
    // the picture built above.
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    sources_->setDropResults([this] { dropResults(); });
}

// Empties what was computed from a file but keeps its name, species and identifier (boxes 0 to 2)
// and the bounds in txtParam. With reads_ raised from, say, 1 to 2, a fit that started under 1 no
// longer matches when it ends, and compute's callback drops its result.
void frmAppledoorn::dropResults()
{
    ++reads_; // a fit still running belongs to the file read before
    for (std::size_t i = 3; i < txtAppledoorn.size(); ++i)
        txtAppledoorn[i]->clear();
    txtRemarks->clear();
    pbarAppledoorn->setValue(0);
    picAppledoorn->clear();
    // A fresh Printed has valid = false, so printReport refuses and a fit that ends later leaves
    // Print switched off.
    printed_ = Printed();
    cmdAppledoorn[0]->setEnabled(false);
}

// Turns Enter in a parameter box into a move to the next one; other events go on to the base
// class.
bool frmAppledoorn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main Enter key and Key_Enter the one on the number pad, so both have
        // to be tested.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // From the minimum of K the focus goes from box 1 to 5 to 9, then to 9 - 7 = 2, the
            // minimum of C. After box 11, the maximum of WP, it goes to Compute.
            for (int i = 0; i < 12; ++i)
                if (watched == txtParam[static_cast<std::size_t>(i)]) {
                    // Along the rows: minimum, start, maximum of each parameter in turn.
                    if (i == 11)
                        cmdAppledoorn[3]->setFocus();
                    else
                        txtParam[static_cast<std::size_t>(i < 8 ? i + 4 : i - 7)]->setFocus();
                    // Returning true ends the handling of the key here, so the box does not
                    // receive it as well.
                    return true;
                }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Loads a file and proposes bounds for it. When the read fails nothing in the window changes, so
// the earlier file, its bounds and its results stay together.
void frmAppledoorn::Initialize(const QString& path)
{
    // Taken before the file is read, so that a change made to it during the reading comes after
    // the stamp.
    const FileStamp stamp = StampForRead(path);
    std::optional<GinData> loaded = LoadGrowthIncrements(path);
    if (!loaded)
        return;
    // May replace the data while a fit runs: the callback in compute holds its own copy of the
    // earlier file.
    data_ = std::move(*loaded);
    sources_->record(stamp);
    loaded_ = true;
    txtAppledoorn[0]->setText(path), txtAppledoorn[1]->setText(data_.species), txtAppledoorn[2]->setText(data_.otherId);
    const AppeldoornBounds d = DefaultsAppeldoorn(LargestRecaptureLength(data_));
    // Two decimals; Loo's with those of the file's lengths, its minimum (the
    // largest length) never shown below the length.
    const int looDecimals = GinLengthDecimals(data_, 2);
    // Parameter r fills boxes r, r + 4 and r + 8; for C (r = 2) these are 2, 6 and 10.
    for (int r = 0; r < 4; ++r) {
        const int decimals = r == 0 ? looDecimals : 2;
        txtParam[static_cast<std::size_t>(r)]->setText(FormatAtLeast(d.minimum[static_cast<std::size_t>(r)], decimals));
        txtParam[static_cast<std::size_t>(r + 4)]->setText(
            FormatDecimals(d.start[static_cast<std::size_t>(r)], decimals));
        txtParam[static_cast<std::size_t>(r + 8)]->setText(
            FormatDecimals(d.maximum[static_cast<std::size_t>(r)], decimals));
    }
    // With a fit still running the button stays off here, and the callback at the end of that fit
    // switches it on.
    cmdAppledoorn[3]->setEnabled(!watcher_);
}

// Public, so it can be called without a click; the test before compute therefore repeats what the
// state of the button already says.
void frmAppledoorn::cmdAppledoorn_Click(int index)
{
    switch (index) {
    case 0:
        printReport();
        break;
    case 1:
        close();
        break;
    case 2:
        openFile();
        break;
    default:
        if (loaded_ && !watcher_)
            compute();
    }
}

void frmAppledoorn::openFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Growth Increments (*.gin);;All Files (*.*)"), ProgramFolder());
    if (!name.isEmpty())
        Initialize(name); // a failed read leaves the boxes naming the loaded file
}

// Checks in stages: twelve numbers, bounds that make sense, enough records. Each refusal returns
// before the buttons are switched off, so none leaves the window locked.
void frmAppledoorn::compute()
{
    AppeldoornBounds b;
    bool numbers = true;
    for (int r = 0; r < 4; ++r) {
        // One flag for each box of the row; a single text that is no number makes numbers false
        // for good.
        bool ok[3] = {false, false, false};
        b.minimum[static_cast<std::size_t>(r)] = ConvertTextToSingle(txtParam[static_cast<std::size_t>(r)]->text(), &ok[0]);
        b.start[static_cast<std::size_t>(r)] = ConvertTextToSingle(txtParam[static_cast<std::size_t>(r + 4)]->text(), &ok[1]);
        b.maximum[static_cast<std::size_t>(r)] = ConvertTextToSingle(txtParam[static_cast<std::size_t>(r + 8)]->text(), &ok[2]);
        numbers = numbers && ok[0] && ok[1] && ok[2];
    }
    if (!numbers) {
        ShowMessage(QStringLiteral("Invalid input detected. Please check inputs for the constraints and starting "
                                   "estimates."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input..."));
        return;
    }
    // Against the largest length itself: the default minimum shows it with
    // the digits that keep it from falling below it.
    const QString refusal = CheckAppeldoornInputs(b, LargestRecaptureLength(data_));
    if (!refusal.isEmpty()) {
        ShowMessage(refusal, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input..."));
        return;
    }
    // The count that matters is m.n, the records that enter the matrix, which can be fewer than
    // the file holds. With 5 of them the divisor N - 5 would be 0; 6 is the first number that
    // gives a positive one.
    const AppeldoornMatrix m = BuildAppeldoornMatrix(data_);
    // Four parameters, and the adjusted R-squared divides by N - 5.
    if (m.n <= 5) {
        ShowMessage(QStringLiteral("Appeldoorn's method needs at least 6 records with days at liberty; the file has "
                                   "%1. More data are required to compute for the parameters.")
                        .arg(m.n),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // Close is switched off too, until the callback below switches the buttons on again.
    for (QPushButton* c : cmdAppledoorn)
        c->setEnabled(false);
    // The results belong to the file as it was read for this fit, whatever
    // is read or changed while the fit runs.
    watcher_ = StartBackgroundFit<AppeldoornOutcome>(
        this, pbarAppledoorn,
        [m, b](const std::function<void(int)>& progress) { return FitAppeldoorn(m, b, progress); },
        [this, b, data = data_, origin = sources_->origin(), read = reads_](QFutureWatcher<AppeldoornOutcome>* w) {
            // The fit worked on copies of m and b alone; from here on members and widgets are used
            // again. watcher_ is reset first so that cmdAppledoorn_Click accepts a new fit.
            watcher_ = nullptr;
            cmdAppledoorn[1]->setEnabled(true), cmdAppledoorn[2]->setEnabled(true);
            cmdAppledoorn[3]->setEnabled(true);
            // The results of an earlier fit stay printable if this one fails, since applyFit then
            // returns without touching printed_.
            cmdAppledoorn[0]->setEnabled(printed_.valid);
            // A fit of the file before the one the window has read since is not shown under its name.
            if (read == reads_)
                applyFit(w->result(), b, data, origin);
        });
}

// Writes the numbers first and judges them afterwards: the boxes are filled, the graph is drawn,
// and a K that is not positive empties the boxes again. printed_ is filled last, from the state
// that remains.
void frmAppledoorn::applyFit(const AppeldoornOutcome& o, const AppeldoornBounds& b, const GinData& data,
                             const ResultOrigin& origin)
{
    // Nothing but the remark changes; numbers, graph and report of an earlier fit of the same file
    // stay.
    if (!o.ok) {
        txtRemarks->setPlainText(ReportFitFailure());
        return;
    }
    // The fit has ended: the bar shows it finished, whatever iteration it
    // ended at.
    pbarAppledoorn->setValue(pbarAppledoorn->maximum());
    const int frame[4][3] = {{3, 4, 5}, {8, 7, 6}, {12, 13, 14}, {11, 10, 9}};
    // b holds the bounds the fit ran with, which may differ from what the parameter boxes say by
    // now. Loo takes the decimals of the file's lengths, the others two.
    for (int j = 0; j < 4; ++j) {
        const ResultTexts t =
            FormatResult(o.estimates[static_cast<std::size_t>(j)], o.standardErrors[static_cast<std::size_t>(j)],
                         b.minimum[static_cast<std::size_t>(j)], b.maximum[static_cast<std::size_t>(j)],
                         o.marks[static_cast<std::size_t>(j)], j == 0 ? GinLengthDecimals(data, 2) : 2);
        // The mark goes in front of the value in the summary table; the frame beside the graph
        // shows the value without it.
        txtAppledoorn[static_cast<std::size_t>(15 + j)]->setText(t.mark + QStringLiteral(" ") + t.value);
        txtAppledoorn[static_cast<std::size_t>(19 + j)]->setText(t.se);
        txtAppledoorn[static_cast<std::size_t>(23 + j)]->setText(t.cv);
        txtAppledoorn[static_cast<std::size_t>(frame[j][0])]->setText(t.value);
        txtAppledoorn[static_cast<std::size_t>(frame[j][1])]->setText(t.se);
        txtAppledoorn[static_cast<std::size_t>(frame[j][2])]->setText(t.cv);
    }
    txtAppledoorn[28]->setText(FormatNumber(o.r2, QStringLiteral("0.0000")));
    txtAppledoorn[29]->setText(FormatNumber(o.adjustedR2, QStringLiteral("0.0000")));
    const float loo = o.estimates[0], k = o.estimates[1], c = o.estimates[2], wp = o.estimates[3];
    const RelativeAgeDrawing d = DrawRelativeAgePlot(*picAppledoorn, data, loo, k,
                                                     [&](double a) { return AppeldoornCurve(a, loo, k, c, wp); });
    // Without a positive K there are no relative ages and no growth: the
    // fit's numbers are neither shown, nor handed on, nor printed.
    const bool estimated = k > 0;
    // Goes into the printed report. It stays empty for a converged fit with a positive K; if a fit
    // both stopped short and gave no positive K, the text about K replaces the warning.
    QString note;
    if (o.converged) {
        txtRemarks->setPlainText(o.note + QString::fromLatin1(kRemarkTail));
        if (estimated) {
            // Reached by a converged fit with K above 0; any other outcome leaves the values
            // handed on earlier as they were.
            CurrentLoo = loo, CurrentK = k, CurrentC = c, CurrentWP = wp;
            // The message says once that the fit converged; a note that says
            // more than that (convergence assumed) follows it.
            QString message = QStringLiteral("Convergence criteria met and growth parameters computed.");
            if (o.note == QLatin1String(kNoteNoImprovement))
                message += QStringLiteral("\n") + o.note;
            ShowMessage(message, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Successful Data Processing..."));
        }
    } else {
        const StoppedShortTexts stop =
            ReportFitStoppedShort(o.note, QStringLiteral("The growth parameters were not handed on."));
        txtRemarks->setPlainText(stop.remark + QString::fromLatin1(kRemarkTail));
        note = stop.warning;
    }
    if (!estimated) {
        // Boxes 3 to 26 are the frames beside the graph and the summary table, so neither keeps an
        // estimate.
        for (int i = 3; i <= 26; ++i)
            txtAppledoorn[static_cast<std::size_t>(i)]->clear();
        note = (k == 0 ? QStringLiteral("K is 0") : QStringLiteral("K is negative")) +
               QStringLiteral(", so relative ages are undefined and no growth curve can be drawn.");
        ShowMessage(note, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Unable to compute..."));
    } else if (d.aboveLoo > 0) {
        ShowMessage(QStringLiteral("%1 record(s) with a length at tagging at or above Loo are not shown in the graph.")
                        .arg(d.aboveLoo),
                    MsgButtons::OK, MsgIcon::Information);
    }
    // A fit without a positive K can be printed as well: the report then gets the note and no
    // estimates. File details and bounds come from data and b, the input of this fit, not from
    // data_ or the parameter boxes.
    printed_.valid = true;
    printed_.file = data.path, printed_.species = data.species, printed_.other = data.otherId;
    printed_.unit = data.unit, printed_.n = data.count();
    printed_.estimates = estimated ? std::optional(o.estimates) : std::nullopt;
    printed_.looDecimals = GinLengthDecimals(data, 2);
    printed_.bounds = b;
    printed_.note = note;
    // Read after the clearing above, so without a positive K these texts are empty.
    for (int j = 0; j < 4; ++j)
        printed_.se[static_cast<std::size_t>(j)] = txtAppledoorn[static_cast<std::size_t>(19 + j)]->text();
    printed_.picture = picAppledoorn->snapshot();
    printed_.origin = origin;
    cmdAppledoorn[0]->setEnabled(true);
}

// Works from printed_ alone, so bounds edited since the fit do not get into its report.
void frmAppledoorn::printReport()
{
    if (!printed_.valid) {
        RefuseNothingToPrint();
        return;
    }
    auto report =
        MakeAppleReport(printed_.file, printed_.species, printed_.other, printed_.n, printed_.unit, printed_.bounds,
                        printed_.estimates, printed_.se, printed_.note, printed_.looDecimals);
    // Has to come before the report is moved into OutputPlot, after which the pointer here is
    // empty.
    report->setSources(printed_.origin);
    OutputPlot(printed_.picture, std::move(report));
}
