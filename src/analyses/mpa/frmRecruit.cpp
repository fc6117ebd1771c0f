/*
 * Computes a twelve-step recruitment pattern from the chosen samples of a length-frequency file
 * and growth parameters, then optionally splits it into up to two normal groups. Initialize puts
 * the file in data_, and DoRecruitment hands that data and a copy of the inputs to a worker
 * thread. The finished handler passes the result to applyPattern, which fills the table and draws
 * the bars. DoNORMSEP works from the table's text and draws its curves over those bars. Changing
 * the file, samples, options or growth parameters goes through forgetResults, which empties the
 * results and makes a running computation's result stale.
 */
#include "analyses/mpa/frmRecruit.h"

#include "common/ActionRefusal.h"
#include "common/AnalysisWindowFrame.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"
#include "core/LongTaskPool.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

TANVO_REGISTER_ANALYSIS_WINDOW("frmRecruit", frmRecruit)

frmRecruit::frmRecruit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRecruit"));
    setWindowTitle(QStringLiteral("Recruitment Pattern..."));
    // The controls must exist before a file is loaded, because Initialize writes straight into the
    // boxes, the sample list and the picture.
    buildControls();
    if (const QString path = ActiveFileWithExtension(QStringLiteral("LFQ")); !path.isEmpty())
        Initialize(path);
}

// Blocks until a running computation ends. DoRecruitment starts it without a cancel flag, so the
// wait lasts as long as the calculation does. The finished signal comes through the event loop, so
// applyPattern is not called during this wait.
frmRecruit::~frmRecruit()
{
    if (watcher_)
        watcher_->waitForFinished();
}

// Creates the shared text boxes and buttons first, since the pages built afterwards only place
// them in their layouts. The signals that discard results are connected last, when each control
// forgetResults touches exists.
void frmRecruit::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    AddHeading(*layout, QStringLiteral("Recruitment Pattern"), this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    MakeTextBoxes(txtRecruit, QStringLiteral("txtRecruit"), this);
    // Boxes 0 to 2 show the file name, species and other identifier, which come from the file and
    // are not typed.
    for (int i = 0; i <= 2; ++i)
        MakeReadOut(txtRecruit[static_cast<std::size_t>(i)]);
    for (int i : {3, 4})
        txtRecruit[static_cast<std::size_t>(i)]->setStyleSheet(QStringLiteral("background-color: #FFFFE0"));
    MakeCommandButtons(cmdRecruit, {"...", "?", "&Compute", "&Print...", "&Close", "Decompose"},
                       QStringLiteral("cmdRecruit"), this, [this](int i) { cmdRecruit_Click(i); });

    // Data and options.
    auto* data = new QWidget;
    auto* dataLayout = new QGridLayout(data);
    dataLayout->addWidget(MakeCaptionedBoxes(QStringLiteral("Header"),
                                            FileHeaderRows(txtRecruit[0], txtRecruit[1], txtRecruit[2]),
                                            cmdRecruit[kOpen], data),
                          0, 0, 1, 2);
    dataLayout->addWidget(MakeSampleListBox(QStringLiteral("Sample Selection"),
                                            QStringLiteral("Select/deselect data to include in the analysis."),
                                            lstRecruit, data),
                          1, 0, 2, 1);
    dataLayout->addWidget(
        MakeTransformationBox(optRecruit, chkRecruit, cmdRecruit[kHelp], data, WeightingPlace::AboveRules), 1, 1);
    auto* source = new QGroupBox(QStringLiteral("Data Source"), data);
    auto* sourceLayout = new QVBoxLayout(source);
    optData[0] = new QRadioButton(QStringLiteral("Use original data"), source);
    optData[1] = new QRadioButton(QStringLiteral("Use restructured data"), source);
    // Checked before the toggled signals are connected, so this default does not call
    // forgetResults while picRecruit is still null.
    optData[0]->setChecked(true);
    sourceLayout->addWidget(optData[0]);
    sourceLayout->addWidget(optData[1]);
    dataLayout->addWidget(source, 2, 1);
    tabs->addTab(data, QStringLiteral("&Data and Options"));

    // Growth parameters and graph.
    auto* graphPage = new QWidget;
    auto* graphLayout = new QHBoxLayout(graphPage);
    auto* side = new QVBoxLayout;
    // The captions start at box 3, so boxes 3 to 7 are Loo, K, C, WP and t0. DoRecruitment, the
    // Enter chain and the event filter rely on these same positions.
    side->addWidget(MakeCaptionedBoxes(QStringLiteral("Growth Parameters"),
                                       CaptionedRows({"Loo :", "K:", "C:", "WP:", "to:"}, txtRecruit, 3), nullptr,
                                       graphPage));
    auto* groups = new QGroupBox(graphPage);
    auto* groupsLayout = new QGridLayout(groups);
    auto* note = new QLabel(QStringLiteral("NOTE: The pattern can be decomposed using NORMSEP and fitted with up to "
                                           "two Gaussian distributions.  Enter starting estimates (in months)."));
    note->setWordWrap(true);
    groupsLayout->addWidget(note, 0, 0, 1, 2);
    groupsLayout->addWidget(new QLabel(QStringLiteral("Start")), 1, 1);
    groupsLayout->addWidget(new QLabel(QStringLiteral("Fitted mean")), 1, 2);
    groupsLayout->addWidget(new QLabel(QStringLiteral("s.d.")), 1, 3);
    // Group g types its start into box 8 + g and shows its fit in boxes 2g and 2g + 1: group 1
    // uses 0 for the mean and 1 for the s.d., group 2 uses 2 and 3. DoNORMSEP fills them by the
    // same rule.
    for (int g = 0; g < 2; ++g) {
        groupsLayout->addWidget(new QLabel(QStringLiteral("Group %1:").arg(g + 1)), 2 + g, 0);
        groupsLayout->addWidget(txtRecruit[static_cast<std::size_t>(8 + g)], 2 + g, 1);
        for (int k = 0; k < 2; ++k) {
            auto*& box = txtGroupFit[static_cast<std::size_t>(2 * g + k)];
            box = new QLineEdit(groups);
            MakeReadOut(box);
            box->setObjectName(QStringLiteral("txtGroupFit_%1").arg(2 * g + k));
            groupsLayout->addWidget(box, 2 + g, 2 + k);
        }
    }
    groupsLayout->addWidget(cmdRecruit[kDecompose], 4, 0, 1, 4);
    side->addWidget(groups);
    side->addStretch();
    graphLayout->addLayout(side);
    picRecruit = new PictureArea(graphPage);
    picRecruit->setObjectName(QStringLiteral("picRecruit"));
    picRecruit->setMinimumSize(480, 360);
    graphLayout->addWidget(picRecruit, 1);
    tabs->addTab(graphPage, QStringLiteral("&Growth Parameter Inputs && Graph "));

    // Numeric results.
    auto* results = new QWidget;
    auto* resultsLayout = new QVBoxLayout(results);
    auto* values = new QGroupBox(QStringLiteral("Relative Recruitment Values"), results);
    auto* valuesLayout = new QGridLayout(values);
    lblRecruit[0] = new QLabel(QStringLiteral("Relative  Time"), values);
    lblRecruit[1] = new QLabel(QStringLiteral("Percent Recruitment"), values);
    valuesLayout->addWidget(lblRecruit[0], 0, 0);
    valuesLayout->addWidget(lblRecruit[1], 0, 1);
    // Boxes 0 to 11 form the time column and 12 to 23 the percent column, below the headings in
    // row 0. Box 15, for example, lands in row 15 % 12 + 1 = 4 and column 15 / 12 = 1, beside its
    // time label in box 3.
    for (int i = 0; i < 24; ++i) {
        txtResult[static_cast<std::size_t>(i)] = new QLineEdit(values);
        MakeReadOut(txtResult[static_cast<std::size_t>(i)]);
        txtResult[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtResult_%1").arg(i));
        valuesLayout->addWidget(txtResult[static_cast<std::size_t>(i)], i % 12 + 1, i / 12);
    }
    resultsLayout->addWidget(values);
    resultsLayout->addStretch();
    tabs->addTab(results, QStringLiteral("&Numeric Results"));

    AddButtonRow(*layout, {cmdRecruit[kCompute], cmdRecruit[kPrint], cmdRecruit[kClose]});
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    // Enter walks down the boxes, but the two chains end at their own buttons: box 7 leads to
    // Compute and box 9 to Decompose.
    for (int i = 3; i <= 9; ++i) {
        QLineEdit* box = txtRecruit[static_cast<std::size_t>(i)];
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            if (i == 7)
                cmdRecruit[kCompute]->setFocus();
            else if (i == 9)
                cmdRecruit[kDecompose]->setFocus();
            else
                txtRecruit[static_cast<std::size_t>(i + 1)]->setFocus();
        });
        // C, WP and t0 may be left empty, and the event filter then turns them into 0. Loo and K
        // get no such default.
        if (i >= 5 && i <= 7)
            box->installEventFilter(this);
        // The growth parameters make the pattern; the starting months only its decomposition.
        if (i <= 7)
            connect(box, &QLineEdit::textEdited, this, [this] { forgetResults(); });
    }
    connect(lstRecruit, &QListWidget::itemSelectionChanged, this, [this] { forgetResults(); });
    for (QRadioButton* option : optRecruit)
        connect(option, &QRadioButton::toggled, this, [this] { forgetResults(); });
    // Switching between these two buttons toggles both, so forgetResults runs twice for one
    // change. That does no harm: clearing again changes nothing, and the version number is only
    // compared for equality.
    for (QRadioButton* option : optData)
        connect(option, &QRadioButton::toggled, this, [this] { forgetResults(); });
    connect(chkRecruit, &QCheckBox::toggled, this, [this] { forgetResults(); });
}

// Puts 0 into an empty C, WP or t0 box when it loses the focus. setText does not emit textEdited,
// so this filling in does not itself discard a pattern. The event is then passed on, so the box
// still handles its focus change.
bool frmRecruit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (int i = 5; i <= 7; ++i)
            if (watched == txtRecruit[static_cast<std::size_t>(i)] &&
                txtRecruit[static_cast<std::size_t>(i)]->text().isEmpty())
                txtRecruit[static_cast<std::size_t>(i)]->setText(QStringLiteral("0"));
    return QWidget::eventFilter(watched, event);
}

// Each showing repaints the blank picture as long as there is no pattern; a computed one is left
// as drawn.
void frmRecruit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!pattern_.computed)
        whitenGraph();
}

// Leaves the picture with a 0 to 100 scale on both axes and a white filled box over its full
// extent.
void frmRecruit::whitenGraph()
{
    picRecruit->setScale(0, 0, 100, 100);
    picRecruit->setBackColor(kColorWhite);
    picRecruit->clear();
    picRecruit->drawBox(0, 0, 100, 100, kColorWhite, true);
}

// Drops everything derived from the present choices. The raised version also reaches a computation
// under way: one started at version 4 finds 5 when it finishes, and its result is thrown away
// instead of being shown beside inputs it was not made with.
void frmRecruit::forgetResults()
{
    ++choiceVersion_;
    pattern_ = RecruitmentPattern();
    clearDecomposition();
    for (QLineEdit* box : txtResult)
        box->clear();
    whitenGraph();
}

// Clears the fitted groups and their boxes but not the picture. Curves already drawn are removed
// by the callers' own steps: whitening, a new drawing, or restoreBase before DoNORMSEP.
void frmRecruit::clearDecomposition()
{
    decomposition_ = RecruitmentDecomposition();
    for (QLineEdit* box : txtGroupFit)
        box->clear();
}

void frmRecruit::closeEvent(QCloseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}

void frmRecruit::Initialize(const QString& path)
{
    // Taken before the read but recorded only after it has succeeded, so a failed read leaves
    // sources_ describing the file still shown.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError)
        return; // the reader has said why; the window keeps what it had
    // A new object replaces the pointer instead of changing the old data in place. A worker still
    // running keeps its own reference to the earlier file's data and can finish reading it.
    data_ = std::make_shared<const RecruitmentData>(CopyActiveRecruitmentData());
    sources_->record(stamp);
    txtRecruit[0]->setText(path);
    txtRecruit[1]->setText(data_->header.SpeciesName);
    txtRecruit[2]->setText(data_->header.OtherID);
    FillSampleList(*lstRecruit, SampleDateTexts(data_->day, data_->month, data_->year, data_->numSamples()));
    // Needed even if refilling the list changes no selection: the old pattern belongs to the
    // previous file, and the new version number rejects a result still being computed from it.
    forgetResults();
    cmdRecruit[kCompute]->setEnabled(true);
}

void frmRecruit::cmdRecruit_Click(int index)
{
    // The frame's shared handler takes Print, Close, Open and Help, and a true return means the
    // click is dealt with. Compute and Decompose remain for the switch.
    if (RunFrameCommand(index, {kPrint, kClose, kOpen, kHelp}, *this, [this] { printReport(); },
                        [this](const QString& name) { Initialize(name); }))
        return;
    switch (index) {
    case kCompute: {
        // The disabled button alone is no guard, since Initialize enables it again even during a
        // run. A second start would overwrite watcher_ while the first computation still needs it.
        if (computing_)
            break;
        // Flags and boxes are matched by position. The boxes go in as Loo, K, t0, WP, C, which is
        // not their order on the page, so the 1s belong to Loo and K; both lists must be changed
        // together.
        const std::int32_t flags[5] = {1, 1, 0, 0, 0};
        const ScopedRefusalTitle named(WindowNameOf(this));
        if (ValidateGrowthInputs(flags, {txtRecruit[3], txtRecruit[4], txtRecruit[7], txtRecruit[6], txtRecruit[5]}))
            DoRecruitment();
        break;
    }
    case kDecompose:
        // The pattern without the curves of an earlier decomposition.
        if (pattern_.computed)
            picRecruit->restoreBase();
        DoNORMSEP();
        break;
    default:
        break;
    }
}

// Reads the inputs on the user-interface thread and gives the worker only copies, so later edits
// in the window cannot alter a calculation under way. Without a file it shows a message and starts
// nothing.
void frmRecruit::DoRecruitment()
{
    if (!data_) {
        ShowMessage(QStringLiteral("Please open a grouped length-frequency file first."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    RecruitmentInput in;
    in.Loo = ConvertTextToSingle(txtRecruit[3]->text());
    in.K = ConvertTextToSingle(txtRecruit[4]->text());
    in.C = ConvertTextToSingle(txtRecruit[5]->text());
    in.WP = ConvertTextToSingle(txtRecruit[6]->text());
    in.t0 = ConvertTextToSingle(txtRecruit[7]->text());
    in.rule = ChosenTransform(optRecruit);
    in.temporalWeighting = chkRecruit->isChecked();
    in.restructured = optData[1]->isChecked();
    in.chosen = ChosenSamples(*lstRecruit);
    computing_ = true;
    cmdRecruit[kCompute]->setEnabled(false);
    const auto data = data_;
    // Remembers which set of choices this run belongs to; the finished handler compares it with
    // the version current at that time.
    const int version = choiceVersion_;
    watcher_ = new QFutureWatcher<RecruitmentPattern>(this);
    // The running state is reset before applyPattern, which may open a message box, so the window
    // is already usable by then. The result is fetched before the watcher is handed to
    // deleteLater.
    connect(watcher_, &QFutureWatcher<RecruitmentPattern>::finished, this, [this, version, in] {
        auto* watcher = watcher_;
        watcher_ = nullptr;
        computing_ = false;
        cmdRecruit[kCompute]->setEnabled(true);
        const RecruitmentPattern result = watcher->result();
        watcher->deleteLater();
        if (version == choiceVersion_) // else the file or the choice changed meanwhile
            applyPattern(result, in);
    });
    // Set after the connection, so that even a very quick computation cannot finish unnoticed.
    watcher_->setFuture(RunLongTask(nullptr, [data, in] { return ComputeRecruitmentPattern(*data, in); }));
}

// Keeps processing events instead of blocking, because computing_ is cleared by the finished
// handler, which itself needs the event loop to run.
void frmRecruit::WaitForComputation()
{
    ProcessEventsWhile([this] { return computing_; });
}

// Takes over a finished pattern together with the inputs that made it. Its order matters: the old
// decomposition goes first, then the bars are drawn, and only then is the picture marked as the
// base.
void frmRecruit::applyPattern(const RecruitmentPattern& result, const RecruitmentInput& input)
{
    lblRecruit[0]->setText(result.absoluteTime ? QStringLiteral("Absolute Time") : QStringLiteral("Relative Time"));
    if (!result.computed) {
        ShowMessage(result.message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return; // the previous results stay
    }
    pattern_ = result;
    patternInput_ = input;
    clearDecomposition(); // a decomposition of the previous pattern
    // The pattern's arrays are read from 1 to 12 while the boxes count from 0: step 1 goes to
    // boxes 0 and 12, step 12 to boxes 11 and 23.
    for (int q = 1; q <= 12; ++q) {
        txtResult[static_cast<std::size_t>(q - 1)]->setText(result.label[static_cast<std::size_t>(q)]);
        txtResult[static_cast<std::size_t>(q + 11)]->setText(
            FormatNumber(result.value[static_cast<std::size_t>(q)], QStringLiteral("0.00")));
    }
    DrawRecruitmentPattern(*picRecruit, result);
    // The bars are the base the decomposition's curves are drawn over, taken
    // back at the picture's present size.
    picRecruit->markBase();
}

void frmRecruit::DoNORMSEP()
{
    // No fit of earlier starts beside starts that are refused or empty.
    clearDecomposition();
    // An empty start box counts as 0 and leaves its flag true, so only text that is not a number
    // is refused here. Whether the starts can be used is left to DecomposeRecruitment.
    bool ok1 = true, ok2 = true;
    const QString t1 = txtRecruit[8]->text().trimmed(), t2 = txtRecruit[9]->text().trimmed();
    const double m1 = t1.isEmpty() ? 0.0 : ConvertTextToSingle(t1, &ok1);
    const double m2 = t2.isEmpty() ? 0.0 : ConvertTextToSingle(t2, &ok2);
    if (!ok1 || !ok2) {
        ShowMessage(QStringLiteral("Please enter the starting months as numbers."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Input"));
        return;
    }
    // The pattern shown in the table, as the user sees it.
    std::array<double, 12> values{};
    // Uses the two-decimal text and not pattern_.value, so a share of 12.346 enters the fit as
    // 12.35. Step j is read from box j + 11, the percent column.
    for (int j = 1; j <= 12; ++j)
        values[static_cast<std::size_t>(j - 1)] = ConvertTextToSingle(txtResult[static_cast<std::size_t>(j + 11)]->text());
    decomposition_ = DecomposeRecruitment(values, m1, m2);
    // Kept as typed for the report; starts of 3 and 8 are stored as "3, 8".
    decompositionStarts_ = t2.isEmpty() ? t1 : t1 + QStringLiteral(", ") + t2;
    // Ends without a message; the fit boxes were already emptied above.
    if (decomposition_.status == RecruitmentDecomposition::Status::Nothing)
        return;
    if (decomposition_.status == RecruitmentDecomposition::Status::Refused) {
        ShowMessage(decomposition_.message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input"));
        return;
    }
    // The bound of 2 protects txtGroupFit, which has boxes for two groups only.
    for (std::size_t g = 0; g < decomposition_.groups.size() && g < 2; ++g) {
        txtGroupFit[2 * g]->setText(FormatNumber(decomposition_.groups[g].mean, QStringLiteral("0.00")));
        txtGroupFit[2 * g + 1]->setText(FormatNumber(decomposition_.groups[g].sd, QStringLiteral("0.00")));
    }
    // Draws over the bars already in the picture. cmdRecruit_Click has restored the base before
    // this call, so curves of an earlier fit do not pile up.
    DrawRecruitmentComponents(*picRecruit, pattern_, values, decomposition_);
}

// Prints the file's details even when no pattern exists; parameters, table and groups are added
// only for a computed one.
void frmRecruit::printReport()
{
    // Before a file is read the report would name no file and count nothing.
    if (!data_) {
        RefuseNothingToPrint();
        return;
    }
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutRecruit"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Recruitment Pattern"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), txtRecruit[0]->text());
    report->addValue(QStringLiteral("Species name:"), txtRecruit[1]->text());
    report->addValue(QStringLiteral("Other identifier:"), txtRecruit[2]->text());
    report->addValue(QStringLiteral("Number of samples:"), QString::number(data_ ? data_->header.NumSamples : 0));
    report->addValue(QStringLiteral("Unit of measurement:"), data_ ? data_->header.Unit : QString());
    if (pattern_.computed) {
        // The growth parameters the pattern was computed with.
        const RecruitmentInput& in = patternInput_;
        const QString unit = data_ ? data_->header.Unit : QString();
        report->addValue(QStringLiteral("Loo (") + unit + QStringLiteral("):"), SingleToText(static_cast<float>(in.Loo)));
        report->addValue(QStringLiteral("K (/yr.):"), SingleToText(static_cast<float>(in.K)));
        report->addValue(QStringLiteral("C:"), SingleToText(static_cast<float>(in.C)));
        report->addValue(QStringLiteral("WP:"), SingleToText(static_cast<float>(in.WP)));
        report->addValue(QStringLiteral("t0 (yr.):"), SingleToText(static_cast<float>(in.t0)));
        // The frequencies the pattern was built from.
        report->addBasis(SampleChoiceBasis(*lstRecruit, in.chosen, optRecruit, in.rule, in.temporalWeighting));
        report->addValue(QStringLiteral("Data:"), in.restructured ? optData[1]->text() : optData[0]->text());
        report->addRow(pattern_.absoluteTime ? QStringLiteral("Absolute Time") : QStringLiteral("Relative Time"),
                       {QStringLiteral("Percent Recruitment")});
        for (int q = 1; q <= 12; ++q)
            report->addRow(pattern_.label[static_cast<std::size_t>(q)],
                           {FormatNumber(pattern_.value[static_cast<std::size_t>(q)], QStringLiteral("0.00"))});
        // clearDecomposition empties the groups but leaves the starts text in place, so the groups
        // decide whether the starting months are printed.
        if (!decomposition_.groups.empty())
            report->addValue(QStringLiteral("Starting months of the groups:"), decompositionStarts_);
        for (std::size_t g = 0; g < decomposition_.groups.size(); ++g)
            report->addRow(QStringLiteral("Group %1:").arg(g + 1),
                           {QStringLiteral("mean ") + FormatNumber(decomposition_.groups[g].mean, QStringLiteral("0.00")),
                            QStringLiteral("s.d. ") + FormatNumber(decomposition_.groups[g].sd, QStringLiteral("0.00"))});
    }
    // Hands over ownership of the report, so everything must have been added to it before this
    // call.
    OutputPlot(*picRecruit, std::move(report));
}
