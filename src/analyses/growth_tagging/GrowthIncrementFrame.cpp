/*
 * Runs one of three growth methods over the tag-and-recapture records of a file and shows its
 * plots, regression page and estimates. Changes of file, selected points or fixed Loo meet in
 * Recompute, where prepare checks the input and gathers it into a GrowthRunInput; RunGrowthMethod
 * then works directly on a small set, or on a worker through startRun, and apply draws the
 * outcome. data_ holds the records with their included flags, points_ the drawn points that mouse
 * clicks are matched against, and watcher_ the one running load or computation. remember freezes
 * what Print will output.
 */
#include "analyses/growth_tagging/GrowthIncrementFrame.h"

#include "analyses/growth_tagging/BackgroundFit.h"
#include "analyses/growth_tagging/GrowthPlots.h"
#include "analyses/growth_tagging/MunroFabens.h"
#include "common/ActionRefusal.h"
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
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
struct Texts {
    const char *caption, *title, *tab0, *tab1, *tab2, *instruction, *report;
};
// In the tab captions a single & marks the shortcut letter and && shows as one ampersand; the
// window caption, title and report name are not tab texts and use a plain &.
Texts TextsOf(GrowthIncrementFrame::Method m)
{
    switch (m) {
    case GrowthIncrementFrame::Method::Gulland:
        return {"Gulland & Holt Plot...", "Gulland and Holt Plot", "&G && H Plot", "Res&idual Plot",
                "&Regression Analysis", "Click the data point to select or de-select data.", "Gulland and Holt Plot"};
    case GrowthIncrementFrame::Method::Munro:
        return {"Munro's Method...", "Munro's Plot", "&Munro's Plot", "&Gulland && Holt Equivalent",
                "&Regression Results from G&&H Plot",
                "Click the data point to select or de-select data. Parameters are automatically recomputed.",
                "Munro's Plot"};
    default:
        return {"Fabens' Method...", "Fabens' Method", "Fa&bens' Plot", "&Gulland && Holt Equivalent",
                "&Regression Results from G&&H Plot",
                "Click the data point to select or de-select data. Parameters are automatically recomputed.",
                "Fabens' Method"};
    }
}
// showRegression copies the texts of RegressionPageTexts into the boxes by index, so these labels
// must stay in the order of that list. The two empty labels separate the intercept, slope and
// summary rows.
const char* kRegressionLabels[15] = {"Number of observations:",
                                     "Intercept (a):",
                                     "Standard deviation of the intercept:",
                                     "95% confidence interval of intercept:",
                                     "",
                                     "Slope (b):",
                                     "Standard deviation of slope:",
                                     "95% confidence interval of slope:",
                                     "",
                                     "Mean value of x's:",
                                     "Standard deviation of x's:",
                                     "Mean value of y's:",
                                     "Standard deviation of y's:",
                                     "Correlation coefficient; r:",
                                     "r\u00B2:"};
} // namespace

// The active file is loaded only when its name ends in GIN, in either case of letters; otherwise
// the window opens empty, with Print and the fixed-Loo button disabled.
GrowthIncrementFrame::GrowthIncrementFrame(Method method, QWidget* parent)
    : BackgroundFitWindow(parent), method_(method)
{
    build();
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("GIN"))
        Initialize(path);
}

// The picture whose points can be clicked is the Gulland and Holt plot: the first tab for that
// method, the second for the other two. points_ describes the points of this picture only, so
// pickTab must name the same index.
PictureArea* GrowthIncrementFrame::pickPicture() const { return pic[method_ == Method::Gulland ? 0 : 1]; }
int GrowthIncrementFrame::pickTab() const { return method_ == Method::Gulland ? 0 : 1; }

void GrowthIncrementFrame::build()
{
    const Texts t = TextsOf(method_);
    const QString name = method_ == Method::Gulland ? QStringLiteral("Gulland")
                         : method_ == Method::Munro ? QStringLiteral("Munro")
                                                    : QStringLiteral("Faben");
    setWindowTitle(QString::fromUtf8(t.caption));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8(t.title), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* header = new QGroupBox(QStringLiteral("Header"), this);
    auto* hg = new QGridLayout(header);
    // Boxes 0 to 2 show path, species and other identifiers, 3 and 4 the computed Loo and K, 5
    // takes the typed Loo and is the only one left editable, and 6 and 7 show the growth rate and
    // mean length of the point under the mouse.
    for (int i = 0; i < 8; ++i) {
        txt[static_cast<std::size_t>(i)] = new QLineEdit(this);
        txt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txt%1_%2").arg(name).arg(i));
    }
    for (int i : {0, 1, 2, 6, 7})
        MakeReadOut(txt[static_cast<std::size_t>(i)]);
    // The parameters computed, in red.
    for (int i : {3, 4})
        MakeReadOut(txt[static_cast<std::size_t>(i)], Qt::red);
    const char* heads[3] = {"Filename:", "Species name:", "Other identifiers:"};
    for (int i = 0; i < 3; ++i) {
        hg->addWidget(new QLabel(QString::fromLatin1(heads[i]), header), i, 0);
        hg->addWidget(txt[static_cast<std::size_t>(i)], i, 1);
    }
    // Buttons in the window's own index order.
    const char* captions[4] = {"&Compute with Fixed Loo", "&Close", "...", "&Print..."};
    // buttons_ is indexed by role and cmd by the window's own index; compute and print swap places
    // between Gulland and the others. For Fabens the Print button is r = 3 and lands in cmd[0];
    // its click passes 0, which cmdClick turns back into kPrint.
    const int indexOf[4] = {method_ == Method::Gulland ? 0 : 3, 1, 2, method_ == Method::Gulland ? 3 : 0};
    for (int r = 0; r < 4; ++r) {
        auto* b = new QPushButton(QString::fromLatin1(captions[r]), this);
        b->setObjectName(QStringLiteral("cmd%1_%2").arg(name).arg(indexOf[r]));
        buttons_[static_cast<std::size_t>(r)] = b;
        cmd[static_cast<std::size_t>(indexOf[r])] = b;
        connect(b, &QPushButton::clicked, this, [this, i = indexOf[r]] { cmdClick(i); });
    }
    hg->addWidget(buttons_[kOpen], 0, 2);
    layout->addWidget(header);

    vaTabPro1 = new QTabWidget(this);
    std::array<QWidget*, 3> pages{};
    for (int i = 0; i < 3; ++i) {
        pages[static_cast<std::size_t>(i)] = new QWidget(vaTabPro1);
        const char* cap = i == 0 ? t.tab0 : (i == 1 ? t.tab1 : t.tab2);
        vaTabPro1->addTab(pages[static_cast<std::size_t>(i)], QString::fromUtf8(cap));
    }
    for (int i = 0; i < 2; ++i) {
        pic[static_cast<std::size_t>(i)] = new PictureArea(this);
        pic[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("pic%1_%2").arg(name).arg(i));
        pic[static_cast<std::size_t>(i)]->setMinimumSize(420, 300);
        pic[static_cast<std::size_t>(i)]->setEnabled(false);
    }
    auto* computed = new QGroupBox(QStringLiteral("Computed Parameters"), this);
    auto* cg = new QGridLayout(computed);
    cg->addWidget(new QLabel(QStringLiteral("Loo:"), computed), 0, 0);
    cg->addWidget(txt[3], 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("K:"), computed), 1, 0);
    cg->addWidget(txt[4], 1, 1);
    auto* fixed = new QGroupBox(QStringLiteral("Fixed Loo"), this);
    auto* fg = new QGridLayout(fixed);
    chkFixed = new QCheckBox(QStringLiteral("Use fixed Loo"), fixed);
    fg->addWidget(chkFixed, 0, 0, 1, 2);
    fg->addWidget(new QLabel(QStringLiteral("Enter Loo:"), fixed), 1, 0);
    fg->addWidget(txt[5], 1, 1);
    fg->addWidget(buttons_[kCompute], 2, 0, 1, 2);
    // Matches the unticked state that onFixedToggled sets, since the check box starts unticked.
    txt[5]->setEnabled(false);
    txt[5]->setStyleSheet(QStringLiteral("background-color: rgb(224, 224, 224);"));
    buttons_[kCompute]->setEnabled(false);
    auto* selecting = new QGroupBox(QStringLiteral("Selecting Points"), this);
    auto* sg = new QGridLayout(selecting);
    sg->addWidget(new QLabel(QStringLiteral("Growth rate:"), selecting), 0, 0);
    sg->addWidget(txt[6], 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Mean length:"), selecting), 1, 0);
    sg->addWidget(txt[7], 1, 1);
    auto* instruction = new QLabel(QString::fromUtf8(t.instruction), selecting);
    instruction->setWordWrap(true);
    sg->addWidget(instruction, 2, 0, 1, 2);

    auto* side0 = new QVBoxLayout;
    auto* row0 = new QHBoxLayout(pages[0]);
    auto* row1 = new QHBoxLayout(pages[1]);
    // The group for selecting points sits beside the picture that accepts clicks, which is on the
    // first tab for Gulland and on the second for Munro and Fabens.
    if (method_ == Method::Gulland) {
        side0->addWidget(computed), side0->addWidget(fixed), side0->addWidget(selecting), side0->addStretch();
        row0->addLayout(side0), row0->addWidget(pic[0], 1);
        auto* analysis = new QGroupBox(QStringLiteral("Analysis"), this);
        auto* ag = new QVBoxLayout(analysis);
        lblSeasonality = new QLabel(analysis);
        lblSeasonality->setWordWrap(true);
        auto* note = new QLabel(QStringLiteral("NOTE: The analysis of the residuals indicates a strong oscillation "
                                               "of data points indicating seasonality on the growth of the "
                                               "specimens."),
                                analysis);
        note->setWordWrap(true);
        ag->addWidget(lblSeasonality), ag->addWidget(note), ag->addStretch();
        row1->addWidget(analysis), row1->addWidget(pic[1], 1);
    } else {
        side0->addWidget(fixed), side0->addWidget(computed), side0->addStretch();
        row0->addLayout(side0), row0->addWidget(pic[0], 1);
        auto* side1 = new QVBoxLayout;
        side1->addWidget(selecting), side1->addStretch();
        row1->addLayout(side1), row1->addWidget(pic[1], 1);
    }
    auto* results = new QGroupBox(QStringLiteral("Results"), pages[2]);
    auto* rg = new QGridLayout(results);
    for (int i = 0; i < 15; ++i) {
        auto* box = new QLineEdit(results);
        MakeReadOut(box);
        box->setObjectName(QStringLiteral("txtRegression_%1").arg(i));
        txtRegression[static_cast<std::size_t>(i)] = box;
        rg->addWidget(new QLabel(QString::fromUtf8(kRegressionLabels[i]), results), i, 0);
        rg->addWidget(box, i, 1);
    }
    auto* p2 = new QVBoxLayout(pages[2]);
    if (method_ == Method::Gulland)
        p2->addWidget(new QLabel(QStringLiteral("This is the results of the regression analysis performed on the "
                                                "selected data points in the Gulland and Holt Plot."),
                                 pages[2]));
    p2->addWidget(results);
    layout->addWidget(vaTabPro1, 1);
    auto* bottom = new QHBoxLayout;
    pbarCompute = new QProgressBar(this);
    pbarCompute->setObjectName(QStringLiteral("pbar%1").arg(name));
    pbarCompute->setRange(0, 1000);
    pbarCompute->setVisible(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        CancelComputation(); // the outcome, when it comes, is dropped
        cmdCancel->setEnabled(false);
    });
    bottom->addWidget(pbarCompute, 1);
    bottom->addWidget(cmdCancel);
    bottom->addStretch();
    bottom->addWidget(buttons_[kPrint]);
    bottom->addWidget(buttons_[kClose]);
    layout->addLayout(bottom);
    buttons_[kPrint]->setEnabled(false);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    // clicked is emitted for the user's action but not for setChecked, so ticking the box from
    // code would not run onFixedToggled.
    connect(chkFixed, &QCheckBox::clicked, this, [this] { onFixedToggled(); });
    for (int i = 0; i < 2; ++i) {
        connect(pic[static_cast<std::size_t>(i)], &PictureArea::mouseDown, this,
                [this, i](int, int, float x, float y) {
                    if (i == pickTab())
                        onPick(x, y);
                    else
                        onOtherPicture();
                });
        connect(pic[static_cast<std::size_t>(i)], &PictureArea::mouseMove, this, [this, i](int, int, float x, float y) {
            if (i == pickTab())
                onMove(x, y);
        });
    }
    // The third tab holds the regression page and has no picture, hence the test on the index. A
    // picture takes the mouse only when a file is loaded and nothing is running.
    connect(vaTabPro1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 2)
            pic[static_cast<std::size_t>(index)]->setEnabled(loaded_ && !IsComputing());
    });
}

// Returns a reference to one value shared by all windows of this class, so a caller can change the
// limit. A set of exactly 2000 records is still computed directly; 2001 go to a worker.
int& GrowthIncrementFrame::InlineRecordLimit()
{
    static int limit = 2000;
    return limit;
}

// Shared and changeable in the same way. A file of exactly 1048576 bytes is still read directly,
// and so is a path that does not exist, whose size Qt gives as 0.
qint64& GrowthIncrementFrame::InlineLoadBytes()
{
    static qint64 bytes = 1024 * 1024; // some tens of thousands of records
    return bytes;
}

// A running load or computation is stopped first, because watcher_ can follow only one. On both
// ways of reading, the stamp is taken before the file is read, so it cannot describe a version
// written after the reading began.
void GrowthIncrementFrame::Initialize(const QString& path)
{
    if (IsComputing())
        abandonRun();
    if (QFileInfo(path).size() <= InlineLoadBytes()) {
        const FileStamp stamp = StampForRead(path);
        take(path, stamp, ReadGINFile(path));
        return;
    }
    // A large file is read on a worker, the bar showing the records read;
    // the window answers meanwhile, Cancel (or closing it) stops the read,
    // and it keeps the file it held until the new one is taken.
    struct Load {
        FileStamp stamp;
        GINFileRead read;
    };
    // The worker and the outcome handler keep this flag themselves instead of looking at cancel_,
    // which the next run replaces with a fresh one. A late outcome is therefore judged by its own
    // flag.
    const std::shared_ptr<std::atomic<bool>> cancel = NewCancelFlag();
    setComputing(true);
    pbarCompute->setRange(0, 1000);
    watcher_ = StartBackgroundFit<std::shared_ptr<Load>>(
        this, pbarCompute,
        [path, cancel](const std::function<void(int)>& progress) {
            auto load = std::make_shared<Load>();
            load->stamp = StampForRead(path);
            int shown = -1; // one queued call per step of the bar, not per report
            load->read = ReadGINFile(path, [&](long long records, long long total) {
                // Multiplying before dividing keeps the fraction in integer arithmetic: 250 of
                // 2000 records give 125 on the bar's scale of 1000. A total of 0 gives 0 instead
                // of a division by zero.
                const int permille = total > 0 ? static_cast<int>(1000 * records / total) : 0;
                if (permille != shown)
                    shown = permille, progress(permille);
                return !cancel->load();
            });
            return load;
        },
        [this, path, cancel](QFutureWatcher<std::shared_ptr<Load>>* w) {
            if (watcher_ != w) // abandoned for a later load or computation
                return;
            // Both steps come before take, which reaches Recompute. With watcher_ still set,
            // Recompute would treat this finished load as a run to abandon; and
            // setComputing(false) called afterwards would undo the busy state of a run that
            // Recompute had just started.
            watcher_ = nullptr;
            setComputing(false);
            const std::shared_ptr<Load> load = w->result();
            if (!cancel->load() && load->read.outcome != GINFileRead::Outcome::Stopped)
                take(path, load->stamp, std::move(load->read));
        },
        cancel);
}

void GrowthIncrementFrame::take(const QString& path, const FileStamp& stamp, GINFileRead&& read)
{
    std::optional<GinData> loaded = TakeGrowthIncrements(path, std::move(read));
    if (!loaded) {
        // A file that was not taken leaves the window on the one it holds.
        if (loaded_)
            txt[0]->setText(data_.path), txt[1]->setText(data_.species), txt[2]->setText(data_.otherId);
        else
            txt[0]->clear(), txt[1]->clear(), txt[2]->clear();
        return;
    }
    // The records, their stamp and loaded_ must all be in place before Recompute, which returns at
    // once while loaded_ is false and hands the origin of sources_ to the result it remembers.
    data_ = std::move(*loaded);
    sources_->record(stamp);
    loaded_ = true;
    // The points drawn for the previous file are not this file's records.
    points_ = {};
    txt[0]->setText(path), txt[1]->setText(data_.species), txt[2]->setText(data_.otherId);
    Recompute();
    // Recompute may have returned with a worker still running, in which case the pictures stay
    // disabled until its outcome is applied.
    pic[0]->setEnabled(!IsComputing()), pic[1]->setEnabled(!IsComputing());
}

// Undoes the mapping of indexOf in build, so the two tables have to change together. The index is
// used unchecked and must lie between 0 and 3.
void GrowthIncrementFrame::cmdClick(int index)
{
    const int gullandOrder[4] = {kCompute, kClose, kOpen, kPrint};
    const int otherOrder[4] = {kPrint, kClose, kOpen, kCompute};
    const int role = (method_ == Method::Gulland ? gullandOrder : otherOrder)[index];
    switch (role) {
    case kCompute:
        onComputeFixed();
        break;
    case kClose:
        close();
        break;
    case kOpen:
        openFile();
        break;
    default:
        printReport();
    }
}

// Ticking only opens the box and waits for the compute button; unticking computes again at once
// with a free Loo. The typed text is cleared both ways, and this matters: prepare reads the box
// for Munro and Fabens whether or not the tick is set, so a number left there would still be used.
void GrowthIncrementFrame::onFixedToggled()
{
    for (QLineEdit* box : txtRegression)
        box->clear();
    txt[5]->clear();
    if (chkFixed->isChecked()) {
        txt[5]->setStyleSheet(QStringLiteral("background-color: white;"));
        txt[5]->setEnabled(true);
        buttons_[kCompute]->setEnabled(loaded_);
        txt[3]->clear(), txt[4]->clear();
        return;
    }
    txt[5]->setStyleSheet(QStringLiteral("background-color: rgb(224, 224, 224);"));
    txt[5]->setEnabled(false);
    buttons_[kCompute]->setEnabled(false);
    // The file-name box is read-only here, so it stays enabled: the user can still see which file is loaded.
    if (loaded_)
        Recompute();
}

// The methods treat the box differently. Gulland needs a number above 0; Munro also accepts an
// empty box and refuses only text that is not a usable number; for Fabens the check is left to
// prepareFabens, which also has to clear the earlier results.
void GrowthIncrementFrame::onComputeFixed()
{
    if (!loaded_)
        return;
    float v = 0;
    const TypedSingle read = ReadTypedSingle(txt[5]->text(), v);
    const bool ok = read == TypedSingle::Number;
    // Written as !(v > 0) so that a NaN is refused as well. A typed -5 reads as a number and so
    // keeps the message that the value must be above 0, while an empty box and unreadable text get
    // their own.
    if (method_ == Method::Gulland && (!ok || !(v > 0))) {
        // An empty box and a value that cannot be a length are told apart.
        const QString typed = txt[5]->text().trimmed();
        QString why = QStringLiteral("The fixed value of Loo must be above 0. Please check the input.");
        if (typed.isEmpty())
            why = QStringLiteral("No fixed value was encoded. Please check the input.");
        else if (!ok)
            why = QStringLiteral("The fixed value of Loo \"%1\" is %2. Please check the input.")
                      .arg(typed, read == TypedSingle::OutOfRange ? QStringLiteral("out of range")
                                                                  : QStringLiteral("not a number"));
        ShowMessage(why, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action..."));
        txt[5]->setFocus();
        return;
    }
    if (method_ == Method::Munro && !txt[5]->text().trimmed().isEmpty() && !ok) {
        ShowMessage(QStringLiteral("The input for the asymptotic length (Loo) is invalid. Please check input."),
                    MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return;
    }
    Recompute();
}

// The picker gives the record's position counted from 1, and no positive value when nothing was
// hit, so point 7 flips records[6]. A click that hits no point flips nothing but still computes
// again.
void GrowthIncrementFrame::onPick(float x, float y)
{
    if (!loaded_ || IsComputing())
        return;
    const int i = points_.picker.find(x, y);
    pointUnderCursor_ = i;
    if (i > 0) {
        GinRecord& r = data_.records[static_cast<std::size_t>(i - 1)];
        r.included = !r.included;
    }
    Recompute();
}

// Uses the same positions from 1 as onPick. The rates and means were stored when the points were
// drawn, so nothing is computed while the mouse moves.
void GrowthIncrementFrame::onMove(float x, float y)
{
    const int i = points_.picker.find(x, y);
    pointUnderCursor_ = i;
    if (i > 0) {
        pickPicture()->setCursor(Qt::CrossCursor);
        txt[6]->setText(FormatDecimals(points_.rates[static_cast<std::size_t>(i - 1)], GinLengthDecimals(data_, 3)));
        txt[7]->setText(FormatDecimals(points_.means[static_cast<std::size_t>(i - 1)], GinLengthDecimals(data_, 2)));
    } else {
        pickPicture()->setCursor(Qt::ArrowCursor);
        txt[6]->setText(QStringLiteral("n.a."));
        txt[7]->setText(QStringLiteral("n.a."));
    }
}

void GrowthIncrementFrame::onOtherPicture()
{
    ShowMessage(QStringLiteral("Please select and de-select points from the Gulland and Holt Plot."), MsgButtons::OK,
                MsgIcon::Information, QStringLiteral("Invalid Action..."));
}

void GrowthIncrementFrame::openFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Growth Increments (*.gin);;All Files (*.*)"), ProgramFolder());
    if (name.isEmpty())
        return;
    Initialize(name);
}

// The way to a new result for each change of file, selection or Loo. A run in progress is
// abandoned before prepare, which may change the included flags and redraw. When prepare returns
// nothing it has already shown the reason and cleared the old estimate, so there is nothing left
// to do here.
void GrowthIncrementFrame::Recompute()
{
    if (!loaded_)
        return;
    if (IsComputing())
        abandonRun();
    const std::optional<GrowthRunInput> input = prepare();
    if (!input)
        return;
    if (data_.count() <= InlineRecordLimit())
        apply(RunGrowthMethod(data_, *input));
    else
        startRun(*input);
}

std::optional<GrowthRunInput> GrowthIncrementFrame::prepare()
{
    GrowthRunInput in;
    in.method = method_;
    switch (method_) {
    case Method::Gulland:
        // A fixed Loo of 0 stands for none, so the line's own Loo is estimated.
        in.gullandLoo = chkFixed->isChecked() ? ConvertTextToSingle(txt[5]->text()) : 0.0f;
        return in;
    case Method::Munro: {
        if (!checkAndDeselect())
            return std::nullopt;
        bool ok = false;
        const float boxValue = ConvertTextToSingle(txt[5]->text(), &ok);
        // The Gulland and Holt step gets the typed value only when it is above 0, while typedLoo
        // keeps whatever number was read, for Munro's method to judge: a typed -5 gives gullandLoo
        // 0 and typedLoo -5.
        in.gullandLoo = ok && boxValue > 0 ? boxValue : 0.0f;
        in.fixedTicked = chkFixed->isChecked();
        in.typedLoo = ok ? boxValue : 0.0f;
        return in;
    }
    case Method::Fabens:
        return prepareFabens();
    }
    return std::nullopt;
}

// An empty box means no fixed Loo and leaves gullandLoo at its initial value. Text that is refused
// ends the computation here, and the refusal becomes the note of the report.
std::optional<GrowthRunInput> GrowthIncrementFrame::prepareFabens()
{
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (!checkAndDeselect())
        return std::nullopt;
    GrowthRunInput in;
    in.method = method_;
    const QString text = txt[5]->text().trimmed();
    if (!text.isEmpty()) {
        bool ok = false;
        const float v = ConvertTextToSingle(text, &ok);
        if (!ok || !ValidateLoo(text)) {
            // ValidateLoo has shown this text for a number outside its range.
            const QString invalid =
                QStringLiteral("The input for the asymptotic length (Loo) is invalid. Please check input.");
            if (!ok)
                ShowMessage(invalid, MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
            // The points are redrawn without a line, so records can still be clicked, and the
            // regression page is emptied with them. dropEstimate comes last because it takes the
            // snapshot for Print.
            drawPointsOnly();
            clearRegression();
            // Nothing was computed for these records with this Loo.
            dropEstimate(invalid);
            return std::nullopt;
        }
        in.gullandLoo = v;
    }
    return in;
}

void GrowthIncrementFrame::startRun(const GrowthRunInput& input)
{
    const std::shared_ptr<std::atomic<bool>> cancel = NewCancelFlag();
    // The worker reads a copy of the records as they are now.
    auto records = std::make_shared<const GinData>(data_);
    // What was shown belongs to the records before this change: the
    // estimates and the pictures (of another file, after an open) go.
    txt[3]->clear(), txt[4]->clear();
    clearRegression();
    pic[0]->clear(), pic[1]->clear();
    // Has to be false before the run starts. setComputing(false) enables Print from this flag, so
    // an abandoned run would otherwise make the previous result printable again.
    printable_ = false;
    setComputing(true);
    // The Gulland and Holt estimate that every method starts from reports no
    // steps (seconds on a large file): the bar moves as a busy bar until the
    // method's own steps begin, rather than standing at 0%.
    pbarCompute->setRange(0, 0);
    QPointer<QProgressBar> bar = pbarCompute;
    watcher_ = StartBackgroundFit<GrowthRunOutcome>(
        this, pbarCompute,
        [records, input, cancel, bar](const std::function<void(int)>& progress) {
            GrowthRunControl control;
            control.cancel = cancel.get();
            int shown = -1; // one queued call per step of the bar, not per report
            // Passes on a report only when the value changed. For reports 0, 0, 3, 3, 4 the first
            // 0 leaves the bar busy, the first 3 queues the new range and then its value, and 4
            // queues a value only. Both calls are posted to the bar from the same thread, so the
            // range arrives before the value.
            control.progress = [&progress, &shown, bar](int permille) {
                if (permille == shown)
                    return;
                if (shown <= 0 && permille > 0) // the first step: a bar of steps again, before its value
                    QMetaObject::invokeMethod(
                        bar.data(),
                        [bar] {
                            if (bar)
                                bar->setRange(0, 1000);
                        },
                        Qt::QueuedConnection);
                shown = permille, progress(permille);
            };
            return RunGrowthMethod(*records, input, control);
        },
        [this, cancel](QFutureWatcher<GrowthRunOutcome>* w) {
            if (watcher_ != w) // abandoned for a later computation
                return;
            watcher_ = nullptr;
            const GrowthRunOutcome outcome = w->result();
            // Called while printable_ is still false and before the outcome is applied; remember
            // then enables Print for the new result. The other order would leave the window in its
            // busy state behind any message that apply shows.
            setComputing(false);
            // Both are tested because Cancel may be pressed after the method has finished its work
            // but before this handler runs; that outcome is dropped too.
            if (cancel->load() || outcome.cancelled)
                showCancelled();
            else
                apply(outcome);
        },
        cancel);
}

// Callers make sure that a run exists, since watcher_ is used without a test. The call blocks
// until the worker has returned. Its finished signal may still be delivered later; by then
// watcher_ no longer equals that watcher, so the handler ignores it.
void GrowthIncrementFrame::abandonRun()
{
    CancelComputation();
    watcher_->waitForFinished();
    watcher_ = nullptr;
    setComputing(false);
}

// Derives the state of every control that depends on a run from loaded_, printable_ and the check
// box, so those must be up to date before the call. It does not touch watcher_, which the callers
// set or clear themselves.
void GrowthIncrementFrame::setComputing(bool computing)
{
    pbarCompute->setVisible(computing);
    cmdCancel->setVisible(computing);
    cmdCancel->setEnabled(computing);
    chkFixed->setEnabled(!computing);
    txt[5]->setEnabled(!computing && chkFixed->isChecked());
    buttons_[kCompute]->setEnabled(!computing && loaded_ && chkFixed->isChecked());
    buttons_[kOpen]->setEnabled(!computing);
    buttons_[kPrint]->setEnabled(!computing && printable_);
    pic[0]->setEnabled(!computing && loaded_), pic[1]->setEnabled(!computing && loaded_);
    if (computing)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// The records and their included flags stay as they are, and the points are drawn again so that
// the user can go on selecting. Unlike a refused computation, which leaves a report stating its
// reason, a cancelled one leaves nothing to print.
void GrowthIncrementFrame::showCancelled()
{
    txt[3]->clear(), txt[4]->clear();
    clearRegression();
    drawPointsOnly();
    if (method_ == Method::Gulland) {
        pic[1]->clear();
        lblSeasonality->clear();
    } else {
        DrawRelativeAgePlot(*pic[0], data_, 0, 0, {});
    }
    printable_ = false;
    buttons_[kPrint]->setEnabled(false);
}

void GrowthIncrementFrame::apply(const GrowthRunOutcome& outcome)
{
    switch (method_) {
    case Method::Gulland:
        applyGulland(outcome.gulland);
        break;
    case Method::Munro:
        applyMunro(outcome);
        break;
    case Method::Fabens:
        applyFabens(outcome);
        break;
    }
}

// Copies everything the report needs, so later changes in the window do not alter what Print puts
// out. Call it after drawing, because it takes the snapshot of the first picture as it stands.
// When loo and k are empty, the note carries the reason.
void GrowthIncrementFrame::remember(std::optional<float> loo, std::optional<float> k, const QString& note)
{
    printable_ = true;
    printed_.file = data_.path, printed_.species = data_.species, printed_.other = data_.otherId;
    printed_.unit = data_.unit, printed_.records = data_.count();
    // Counted from the current flags, so records deselected by checkAndDeselect are not among
    // those used.
    printed_.used = static_cast<int>(std::count_if(data_.records.begin(), data_.records.end(),
                                                   [](const GinRecord& r) { return r.included; }));
    printed_.fixedLoo = chkFixed->isChecked() ? txt[5]->text().trimmed() : QString();
    printed_.loo = loo, printed_.k = k;
    printed_.looDecimals = GinLengthDecimals(data_, 2);
    printed_.note = note;
    printedPicture_ = pic[0]->snapshot();
    printedOrigin_ = sources_->origin();
    buttons_[kPrint]->setEnabled(true);
}

// Leaves the window printable, with the reason in place of the numbers. For Gulland the first
// picture is the points plot itself, which the caller has already redrawn.
void GrowthIncrementFrame::dropEstimate(const QString& reason)
{
    txt[3]->clear(), txt[4]->clear();
    if (method_ != Method::Gulland) // the curve of an earlier estimate goes with it
        DrawRelativeAgePlot(*pic[0], data_, 0, 0, {});
    remember(std::nullopt, std::nullopt, reason);
}

// The estimate is dropped before the message opens, so the window behind it no longer shows the
// old numbers.
void GrowthIncrementFrame::showNoEstimate(const QString& reason, const QString& title)
{
    dropEstimate(reason);
    ShowMessage(reason, MsgButtons::OK, MsgIcon::Information, title);
}

// The result computed here only supplies what the plot needs; passing false keeps the line out.
// Drawing also refills points_, which keeps the records clickable when no estimate is possible.
void GrowthIncrementFrame::drawPointsOnly()
{
    const GullandResult g = ComputeGullandHolt(data_, 0);
    DrawGullandPlot(*pickPicture(), data_, g, false, points_);
}

// A refused computation has no line to describe, so the page is emptied. Otherwise the list must
// hold at least fifteen texts, one for each box.
void GrowthIncrementFrame::showRegression(const GullandResult& g)
{
    if (!g.refusal.isEmpty()) {
        clearRegression();
        return;
    }
    const QStringList t = RegressionPageTexts(g.stats, g.fixedLoo);
    for (int i = 0; i < 15; ++i)
        txtRegression[static_cast<std::size_t>(i)]->setText(t.at(i));
}

void GrowthIncrementFrame::clearRegression()
{
    for (QLineEdit* box : txtRegression)
        box->clear();
}

// Three results are possible: a refusal, where no line could be formed; a line whose estimate is
// rejected, which still fills the residual plot and regression page; and an accepted line, the
// only one that is drawn, shown in the boxes and handed on.
void GrowthIncrementFrame::applyGulland(const GullandResult& g)
{
    DrawGullandPlot(*pic[0], data_, g, g.refusal.isEmpty() && g.accepted, points_);
    if (!g.refusal.isEmpty()) {
        clearRegression();
        DrawResidualPlot(*pic[1], data_, g);
        lblSeasonality->clear();
        showNoEstimate(g.refusal, QStringLiteral("Unable to compute..."));
        return;
    }
    // The residuals and the regression page are those of the line, accepted or not.
    DrawResidualPlot(*pic[1], data_, g);
    lblSeasonality->setText(g.split.formed ? g.split.seasonality : QString());
    showRegression(g);
    if (!g.accepted) {
        // Neither shown nor handed on nor printed: the report says why.
        dropEstimate(g.rejection);
        ShowMessage(g.rejection, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Unable to compute..."));
        return;
    }
    txt[3]->setText(FormatDecimals(g.loo, GinLengthDecimals(data_, 2)));
    txt[4]->setText(FormatNumber(g.k, QStringLiteral("0.000")));
    CurrentK = g.k;
    // When no split was formed, CurrentWP keeps the value it had.
    if (g.split.formed)
        CurrentWP = static_cast<float>(g.split.winterMonth);
    remember(g.loo, g.k);
}

// Used by Munro and Fabens before each computation. It changes the included flags in data_, so it
// must run before startRun copies the records for the worker. With two growing records it refuses,
// with three it goes on; false means that the window already shows the refusal.
bool GrowthIncrementFrame::checkAndDeselect()
{
    if (CountGrowingRecords(data_) < 3) {
        // The points of these records are drawn without a line, so that the
        // picture shows which are left out and records can be clicked back;
        // the estimate of the records before goes, in the boxes and in Print.
        drawPointsOnly();
        clearRegression();
        showNoEstimate(QString::fromLatin1(kTooFewSamples), QStringLiteral("Invalid Data..."));
        return false;
    }
    QString msg;
    if (DeselectNonGrowing(data_, msg) > 0)
        ShowMessage(msg, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Deselected Data..."));
    return true;
}

void GrowthIncrementFrame::drawGullandEquivalent(const GullandResult& g)
{
    // The line is drawn only for a falling regression with a plausible Loo. If the largest x is
    // 40, a Loo of 120 is still drawn and one of 130 is not. The regression page is filled in both
    // cases.
    const bool line = g.refusal.isEmpty() && g.loo <= 999.0f && g.loo <= 3.0f * g.xMax && g.r < 0;
    DrawGullandPlot(*pic[1], data_, g, line, points_);
    showRegression(g);
}

// The Gulland and Holt picture is drawn before the test for a stop, so that its points match the
// current records and can be clicked even when Munro's method gives no estimate.
void GrowthIncrementFrame::applyMunro(const GrowthRunOutcome& o)
{
    drawGullandEquivalent(o.gulland);
    const MunroResult& m = o.munro;
    if (!m.fixedNote.isEmpty())
        ShowMessage(m.fixedNote);
    if (!m.stop.isEmpty()) {
        showNoEstimate(m.stop, QStringLiteral("Unable to compute..."));
        return;
    }
    txt[3]->setText(FormatDecimals(m.loo, GinLengthDecimals(data_, 2)));
    txt[4]->setText(FormatNumber(m.k, QStringLiteral("0.000")));
    CurrentLoo = m.loo, CurrentK = m.k;
    // The curve starts from length 0 at relative age 0 and approaches Loo: with Loo 50 and K 0.5,
    // age 2 gives 50 × (1 - e^-1), about 31.6.
    DrawRelativeAgePlot(*pic[0], data_, m.loo, m.k,
                        [&](double a) { return m.loo * (1 - std::exp(-m.k * a)); });
    remember(m.loo, m.k, m.looNote);
}

void GrowthIncrementFrame::applyFabens(const GrowthRunOutcome& o)
{
    const GullandResult& g = o.gulland;
    const FabenResult& f = o.fabens;
    // Here the line depends on whether Fabens' method accepted the Gulland and Holt values as its
    // start, not on the limits used in drawGullandEquivalent.
    DrawGullandPlot(*pic[1], data_, g, g.refusal.isEmpty() && f.startAccepted, points_);
    showRegression(g);
    if (!f.stop.isEmpty()) {
        // The title is chosen by comparing the whole text, so the stop must be exactly
        // kFabenNoConvergence to be announced as a failure to converge.
        const bool noConvergence = f.stop == QLatin1String(kFabenNoConvergence);
        // The start values stay on the Gulland and Holt page only: the boxes
        // show what Fabens' method computed, which is nothing here.
        showNoEstimate(f.stop, noConvergence ? QStringLiteral("None Convergence...")
                                             : QStringLiteral("Unable to compute..."));
        return;
    }
    if (!f.looNote.isEmpty())
        ShowMessage(f.looNote, MsgButtons::OK, MsgIcon::Information);
    txt[3]->setText(FormatDecimals(f.loo, GinLengthDecimals(data_, 2)));
    txt[4]->setText(FormatNumber(f.k, QStringLiteral("0.000")));
    CurrentLoo = f.loo, CurrentK = f.k;
    const RelativeAgeDrawing d =
        DrawRelativeAgePlot(*pic[0], data_, f.loo, f.k, [&](double a) { return f.loo * (1 - std::exp(-f.k * a)); });
    // Remembered before the messages about samples above Loo: those concern what the picture can
    // show, and the estimate stays valid for Print even when no sample could be drawn.
    remember(f.loo, f.k, f.looNote);
    if (!d.drawn) {
        ShowMessage(QStringLiteral("All samples are estimated to be above Loo. Please try another method."),
                    MsgButtons::OK, MsgIcon::None, WindowNameOf(this));
        return;
    }
    if (d.aboveLoo >= 1)
        ShowMessage(QString::number(d.aboveLoo) +
                        QStringLiteral(" samples were above the calculated Loo and are not shown in Fabens plot."),
                    MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
}

// Prints from the copies made by remember, not from the live boxes and pictures, so the numbers,
// the picture and the file origin belong to the same result. The sources are set first because the
// report is then moved into OutputPlot.
void GrowthIncrementFrame::printReport()
{
    if (!printable_) {
        RefuseNothingToPrint();
        return;
    }
    auto report = MakeGullandReport(QString::fromUtf8(TextsOf(method_).report), printed_);
    report->setSources(printedOrigin_);
    OutputPlot(printedPicture_, std::move(report));
}
