/*
 * Shows the mean lengths of an MSD file against time, lets the user join them into growth series
 * with the mouse, and turns the links into growth increment and length-at-age files or a printed
 * report. Initialize copies the file into header_ and means_, and redraw computes plot_ from them
 * and starts session_ afresh. Mouse moves keep pointUnderCursor_ current, a click hands that index
 * to session_, and its answer decides what is drawn on top of the plot. Saving and printing read
 * the links back from session_, so whatever calls redraw also discards what they would use.
 * Indices of means count from 1, with 0 for no mean.
 */
#include "analyses/mpa/frmLinking.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/DestinationFile.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"
#include "common/SignificantDigits.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/GINWriter.h"
#include "datafiles/LAAWriter.h"
#include "datafiles/LengthClasses.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/FilePaths.h"
#include "storage/ReadStamp.h"
#include "storage/WriteHooks.h"

#include <QCloseEvent>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmLinking", frmLinking)

namespace {
constexpr GraphColor kTickColor = 15; // red 15, green 0, blue 0
// The low byte is red, as in kTickColor: 65535 = 255 + 255 * 256, which is red 255, green 255,
// blue 0.
constexpr GraphColor kMeanYellow = 65535;
const QString kLinkingNote = QStringLiteral("Generated from linking of means");
const char* const kMonthInitials[12] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};

// The files written from the means measure what the means measured; a file
// of means that does not say is written as "Others/Unknown".
QString MeasurementTypeOf(const LFQHeader& header)
{
    // A measurement type made of blanks counts as missing too. Otherwise the text is passed on
    // untrimmed, just as the header holds it.
    return header.MeasurementType.trimmed().isEmpty() ? QStringLiteral("Others/Unknown") : header.MeasurementType;
}
} // namespace

frmLinking::frmLinking(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLinking"));
    setWindowTitle(QStringLiteral("Linking of Means..."));
    buildControls();
    // The picture takes no clicks until Initialize has loaded a file with at least one mean;
    // onClick and eventFilter both test this state.
    picLinking->setEnabled(false);
    const QString path = ActiveFilePath();
    // Compares the last three characters in any case, so "north.msd" loads at once. With another
    // kind of active file, or an empty path, the window opens empty and waits for the open button.
    if (path.right(3).toUpper() == QLatin1String("MSD"))
        Initialize(path);
}

void frmLinking::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Linking of Mean Lengths"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto* header = new QGroupBox(QStringLiteral("Header"), this);
    auto* headerLayout = new QGridLayout(header);
    const char* labels[3] = {"Filename:", "Species name:", "Other identifiers:"};
    const char* captions[5] = {"...", "&Redo All", "&Save Links", "&Print...", "&Close"};
    // The loop index is the value cmdLinking_Click switches on, so the order of the captions must
    // match the command constants. The buttons are made before the header grid is filled because
    // the open button is placed inside it, while the others go in the row at the bottom.
    for (int i = 0; i < 5; ++i) {
        cmdLinking[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdLinking[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdLinking_%1").arg(i));
        connect(cmdLinking[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdLinking_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = new QLineEdit(header);
        MakeReadOut(box);
        box->setObjectName(QStringLiteral("txtLink_%1").arg(i));
        txtLink[static_cast<std::size_t>(i)] = box;
        headerLayout->addWidget(new QLabel(QString::fromLatin1(labels[i])), i, 0);
        headerLayout->addWidget(box, i, 1);
    }
    headerLayout->addWidget(cmdLinking[kOpen], 0, 2);
    layout->addWidget(header);
    picLinking = new PictureArea(this);
    picLinking->setObjectName(QStringLiteral("picLinking"));
    picLinking->setMinimumSize(560, 420);
    // Without tracking, Qt reports moves only while a button is held, and onMouseMove ignores
    // exactly those. The cursor would then not change over a mean.
    picLinking->setMouseTracking(true);
    // The filter lets this window see the double click before the picture handles it; see
    // eventFilter.
    picLinking->installEventFilter(this);
    layout->addWidget(picLinking, 1);
    auto* note = new QLabel(QStringLiteral("NOTE: Click the point to link using the mouse. Double-clicking in any part "
                                           "of the graph breaks the links to start a new series."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    // Relies on the commands from kRedoAll to kClose being consecutive, in the order in which the
    // buttons should stand.
    for (int i = kRedoAll; i <= kClose; ++i)
        buttons->addWidget(cmdLinking[static_cast<std::size_t>(i)]);
    layout->addLayout(buttons);
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());
    connect(picLinking, &PictureArea::mouseMove, this, [this](int button, int, float x, float y) {
        onMouseMove(button, x, y);
    });
    connect(picLinking, &PictureArea::mouseDown, this, [this](int button, int, float x, float y) {
        if (button == 1)
            onClick(x, y);
    });
}

// The constructor may already have loaded and drawn a file before the layout gave the picture its
// size, so the plot is drawn again when the window is shown. As redraw resets the session, links
// do not outlast this call.
void frmLinking::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        redraw();
}

void frmLinking::closeEvent(QCloseEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::closeEvent(event);
}

bool frmLinking::eventFilter(QObject* watched, QEvent* event)
{
    // The double click closes the series; its second press is no new click.
    if (watched == picLinking && event->type() == QEvent::MouseButtonDblClick) {
        // Qt delivers the first press of a double click as an ordinary press, so a double click on
        // a mean goes through onClick first and then ends the series. Returning true keeps the
        // event from reaching the picture, whether or not it is enabled.
        if (picLinking->isEnabled())
            session_.doubleClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Replaces the window's file with the one at path and draws it. All members are set after the
// error test, so a failed read changes neither the means nor the links already drawn.
void frmLinking::Initialize(const QString& path)
{
    // Taken before the read: if the file changes while it is being read, the recorded stamp is the
    // older one and the change can still be noticed.
    const FileStamp stamp = StampForRead(path);
    ReadMSD(path);
    if (ReadError)
        return; // the reader has shown its message; the window keeps its file
    sources_->record(stamp);
    // The reader leaves its result in variables outside this class, which the next read may
    // overwrite. The window works on its own copies from here on.
    header_ = ActiveDataHeader;
    means_ = CopyMSDMeans(MSDTable, ActiveDataHeader.NumSamples);
    // A file that reads well but holds no means still replaces the header and the text boxes; the
    // picture is then left blank and disabled.
    loaded_ = !means_.empty();
    // This box is more than a display: askFileName derives the proposed name of each saved file
    // from the path in it.
    txtLink[0]->setText(path);
    txtLink[1]->setText(header_.SpeciesName);
    txtLink[2]->setText(header_.OtherID);
    picLinking->setEnabled(loaded_);
    redraw();
}

// Draws the whole plot from means_ and forgets every link. The picture is only added to
// afterwards, by onClick, so the session has to be emptied together with it; otherwise links could
// be saved that are no longer visible.
void frmLinking::redraw()
{
    session_.reset(means_);
    // The remembered index belongs to the previous plot and could lie beyond the end of a shorter
    // list of means.
    pointUnderCursor_ = 0;
    PictureArea& p = *picLinking;
    // All positions below are in this scale of 0 to 100 both ways, whatever the size of the
    // picture in pixels.
    p.setScale(0, 0, 100, 100);
    p.setBackColor(kColorWhite);
    p.clear();
    p.drawBox(0, 0, 100, 100, kColorWhite, true);
    if (!loaded_)
        return;
    float largest = 0;
    for (const LinkMean& m : means_)
        largest = std::max(largest, m.length);
    plot_ = ComputeLinkPlot(means_, largest, UnitNamed(header_.Unit));

    // The length axis at 9, or further right where its labels and title
    // need the room at the picture's smallest width (0.250 in metres is
    // wider than 250), short of the means from 12 on.
    const std::vector<LinkTick> ticks = LinkAxisTicks(plot_);
    const QString title = QStringLiteral("Length (") + header_.Unit + QStringLiteral(")");
    QStringList labels;
    for (const LinkTick& tick : ticks)
        if (tick.labelled)
            labels << LinkTickLabel(plot_, tick.value);
    // Measuring against the minimum width rather than the current one keeps the axis in place when
    // the window is resized. With the 560 pixels set in buildControls, labels needing 50 pixels
    // give 8.9, raised to 9; 60 give 10.7, used as it is; 70 give 12.5, cut to 11. The fallback
    // keeps the divisor at 1 or more.
    const int narrowest = p.minimumWidth() > 0 ? p.minimumWidth() : std::max(1, p.width());
    axisX_ =
        std::clamp(static_cast<float>(100 * RoomForTickLabelsAndTitle(title, 10, labels, 8) / narrowest), 9.0f, 11.0f);
    p.drawLine(axisX_, 85, axisX_, 5);
    // Every tick labelled where the labels fit at the picture's size, else
    // every k-th, and the top where it clears them.
    std::vector<TickLabel> row;
    // Each tick is drawn at once, but the labels are collected first, because which of them fit
    // can only be decided for the row as a whole.
    for (const LinkTick& tick : ticks) {
        const float y = plot_.TickY(tick.value);
        p.drawLine(axisX_, y, axisX_ + 1, y, kTickColor);
        if (tick.labelled)
            row.push_back({static_cast<double>(tick.value), y, LinkTickLabel(plot_, tick.value)});
    }
    PrintTickLabelRowLeft(p, row, plot_.step, 8, axisX_);
    PrintTitleLeftOfTickLabels(p, title, 10, axisX_, 55, labels, 8);
    // The time axis gives every year 365 days, so year k starts at day (k - 1) * 365, for instance
    // day 730 for the third. January gets a longer tick and the year below its initial; with
    // smallestYear 1998 the third year is labelled 2000.
    for (int k = 1; k <= plot_.years; ++k)
        for (int m = 1; m <= 12; ++m) {
            const float x = plot_.X((k - 1) * 365 + DaysBeforeMonthNoLeap(m));
            p.drawLine(x, m == 1 ? 87.0f : 86.0f, x, 84);
            PrintRotatedText(p, QString::fromLatin1(kMonthInitials[m - 1]), 0, 8, x, 86);
            if (m == 1)
                PrintRotatedText(p, QString::number(plot_.smallestYear + k - 1), 0, 8, x, 93);
        }
    // The time axis starts at 12, to the right of the furthest place axisX_ can take, so the two
    // axes do not cross.
    p.drawLine(12, 86, 98, 86);
    // The means come last so that the axes and labels do not cover them. All start as unlinked,
    // which matches the session just reset.
    for (int i = 1; i <= static_cast<int>(means_.size()); ++i)
        drawMean(i, false);
}

// Paints one mean, counted from 1, over whatever is there: black once it belongs to a series,
// yellow before. fillStyle is put back to 1 afterwards so that later drawing does not inherit the
// fill of the circle.
void frmLinking::drawMean(int index, bool linked)
{
    PictureArea& p = *picLinking;
    p.fillStyle = 0;
    p.fillColor = linked ? kColorBlack : kMeanYellow;
    p.drawCircle(plot_.x[static_cast<std::size_t>(index - 1)], plot_.y[static_cast<std::size_t>(index - 1)], 0.7f);
    p.fillStyle = 1;
}

void frmLinking::onMouseMove(int button, float x, float y)
{
    // Moves with a button held are ignored, so dragging does not change the mean that was last
    // found.
    if (button != 0 || !loaded_)
        return;
    pointUnderCursor_ = FindMeanAt(plot_, x, y);
    picLinking->setCursor(pointUnderCursor_ ? Qt::CrossCursor : Qt::ArrowCursor);
}

void frmLinking::onClick(float x, float y)
{
    if (!loaded_ || !picLinking->isEnabled())
        return;
    // Looks the mean up again at the place of the click, passing 0 as the button to get past the
    // test in onMouseMove. The index from the last move may be out of date, for instance when
    // redraw has set it to 0 and the mouse has not moved since.
    onMouseMove(0, x, y);
    // Read before click(), which can move the session on to its next starting point; the line
    // drawn below needs the start as it was. linkTo() in turn is meaningful only after the click
    // has been accepted.
    const int from = session_.linkFrom();
    switch (session_.click(pointUnderCursor_)) {
    case LinkingSession::Click::SeriesStarted:
        drawMean(pointUnderCursor_, true);
        break;
    case LinkingSession::Click::Linked: {
        const int to = session_.linkTo();
        drawMean(to, true);
        picLinking->drawLine(plot_.x[static_cast<std::size_t>(from - 1)], plot_.y[static_cast<std::size_t>(from - 1)],
                             plot_.x[static_cast<std::size_t>(to - 1)], plot_.y[static_cast<std::size_t>(to - 1)]);
        break;
    }
    // A refused click draws nothing, so the picture still shows just the links the session holds.
    case LinkingSession::Click::Refused:
        ShowMessage(QStringLiteral("Linking of means to earlier or equal dates is not allowed."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Action..."));
        break;
    case LinkingSession::Click::Nothing:
        break;
    }
}

void frmLinking::cmdLinking_Click(int index)
{
    switch (index) {
    case kOpen:
        openFile();
        break;
    case kRedoAll:
        redraw(); // the window's own copy of the file, not read again
        break;
    case kSaveLinks:
        saveLinks();
        break;
    case kPrint:
        printReport();
        break;
    case kClose:
        close();
        break;
    default:
        break;
    }
}

void frmLinking::openFile()
{
    const QString name = GetOpenFileName(QStringLiteral("Open..."),
                                         QStringLiteral("Means and s.d. (*.msd);;All Files (*.*)"), ProgramFolder());
    if (!name.isEmpty())
        Initialize(name);
}

// Asks where to save and returns the full name, or an empty string both when the dialog is
// cancelled and when the user declines to replace an existing file. Callers treat the two alike.
// For "north.msd" and the extension GIN the dialog proposes "north.GIN".
QString frmLinking::askFileName(const QString& filter, const QString& extension)
{
    const QString chosen =
        GetSaveFileName(QStringLiteral("Save As"), filter, ChangeExtension(txtLink[0]->text(), extension));
    if (chosen.isEmpty())
        return {};
    // The name gets the extension of its type (one typed in any case stays
    // as typed) before anything is replaced: the dialog only asked about the
    // name it returned.
    const QString name = WithTypeExtension(chosen, extension);
    return MayReplaceFile(name) ? name : QString();
}

// Offers the links first as growth increments and then as lengths at age, each with its own
// question. Both files are given the sources of the same ResultsSave, which has to be confirmed
// before anything is computed or asked.
void frmLinking::saveLinks()
{
    if (session_.links().empty()) {
        ShowMessage(QStringLiteral("There are no links to save. Link the means by clicking them first."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Data not saved"));
        return;
    }
    const ResultsSave results(*sources_);
    if (!results.confirm())
        return;
    const GrowthFromLinks growth = ComputeGrowthFromLinks(session_.links());
    // An invalid estimate is no reason to stop by itself: increments consist of the dates and
    // lengths of the links and need no Loo or K. Only the relative ages depend on them, so the
    // user decides whether to go on.
    if (!growth.valid() &&
        ShowMessage(QStringLiteral("The links selected lead to impossible estimates of the growth parameters.\n No "
                                   "relative ages can be calculated. Do you want to continue?"),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Warning!")) != MsgResult::Yes) {
        ShowMessage(QStringLiteral("Links not saved!"), MsgButtons::OK, MsgIcon::None, QStringLiteral("Data not saved"));
        return;
    }
    // Answering No skips to the question about ages. Answering Yes and then cancelling the file
    // name, or failing to write, ends the whole save, and the ages are not offered.
    if (ShowMessage(QStringLiteral("Do you want to save the links as growth increment data?"), MsgButtons::YesNo,
                    MsgIcon::Question, QStringLiteral("Save as...")) == MsgResult::Yes &&
        !saveIncrements(growth, results.computedFrom()))
        return;
    if (ShowMessage(QStringLiteral("Do you want to save the links as length-at-(relative)age data?"),
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Save as...")) != MsgResult::Yes)
        return;
    saveAges(growth, results.computedFrom());
}

// Writes one record per link and returns true only when the file was written. The growth estimate
// is accepted but left unnamed, as the records do not use it.
bool frmLinking::saveIncrements(const GrowthFromLinks&, const ComputedFrom& sources)
{
    const QString name = askFileName(QStringLiteral("Growth increments (*.gin);;All Files (*.*)"),
                                     QStringLiteral("GIN"));
    if (name.isEmpty())
        return false;
    GINFileContents c;
    c.Speciesname = header_.SpeciesName;
    c.Other_ID = header_.OtherID;
    c.Unit_Of_Measurement = header_.Unit;
    c.Type_Of_Measurement = MeasurementTypeOf(header_);
    c.Remarks = RemarksWithNote(header_.Remarks, kLinkingNote);
    // A row holds day, month, year and length of the earlier mean in cells 0 to 3 and the same for
    // the later one in 4 to 7. So 15, 3, 1998, 12.5, 15, 6, 1998, 14.0 becomes a growth from 12.5
    // to 14.0 between 15 March and 15 June 1998.
    for (const LinkRow& r : session_.links()) {
        // A row without a starting month is no complete link; toInt() would turn the empty cell
        // into month 0.
        if (r[1].isEmpty())
            continue;
        GINRecord g;
        g.Day1 = static_cast<std::int16_t>(r[0].toInt());
        g.Month1 = static_cast<std::int16_t>(r[1].toInt());
        g.Year1 = r[2].toInt();
        g.Length1 = r[3].toFloat();
        g.Day2 = static_cast<std::int16_t>(r[4].toInt());
        g.Month2 = static_cast<std::int16_t>(r[5].toInt());
        g.Year2 = r[6].toInt();
        g.Length2 = r[7].toFloat();
        c.records.push_back(g);
    }
    QString error;
    if (!WriteGINFile(name, c, sources, &error)) {
        // When the sources have already told the user why the save was refused, the general
        // message below would only repeat it.
        if (sources_->toldRefusedSave(error))
            return false;
        ShowMessage(QStringLiteral("The growth increment file ") + name + QStringLiteral(" could not be written. ") +
                        error,
                    MsgButtons::OK, MsgIcon::Critical, QStringLiteral("File not saved"));
        return false;
    }
    ShowMessage(QStringLiteral("The growth increment file ") + name + QStringLiteral(" was successfully created."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("File Created..."));
    return true;
}

void frmLinking::saveAges(const GrowthFromLinks& growth, const ComputedFrom& sources)
{
    // Writes the ages into the session's own series, from which the next call collects the
    // records. It must therefore run first; skipped receives the number of means left out for want
    // of an age.
    FillRelativeAges(session_.series(), growth);
    int skipped = 0;
    const std::vector<AgeRecord> records = AgeRecordsOf(session_.series(), &skipped);
    // Tested before a name is asked for, so the user is not led to replace an existing file with
    // an empty one.
    if (records.empty()) {
        ShowMessage(QStringLiteral("No linked mean has a relative age, so no length-at-(relative)age file was "
                                   "written."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Data not saved"));
        return;
    }
    const QString name = askFileName(QStringLiteral("Length-at-age (*.laa);;All Files (*.*)"), QStringLiteral("LAA"));
    if (name.isEmpty())
        return;
    LAAFileContents c;
    c.Speciesname = header_.SpeciesName;
    c.Other_ID = header_.OtherID;
    c.Sampling_Date = QDate::currentDate();
    c.Unit_Of_Length_Measurement = header_.Unit;
    c.Type_Of_Measurement = MeasurementTypeOf(header_);
    c.Unit_Of_Age_Measurement = QStringLiteral("years");
    c.Remarks = RemarksWithNote(header_.Remarks, kLinkingNote);
    for (const AgeRecord& r : records)
        c.records.push_back({r.age, r.length, r.weight});
    QString error;
    if (!WriteLAAFile(name, c, sources, &error)) {
        if (sources_->toldRefusedSave(error))
            return;
        ShowMessage(QStringLiteral("The length-at-(relative)age file ") + name +
                        QStringLiteral(" could not be written. ") + error,
                    MsgButtons::OK, MsgIcon::Critical, QStringLiteral("File not saved"));
        return;
    }
    ShowMessage(QStringLiteral("The length-at-(relative)age file ") + name + QStringLiteral(" was successfully created."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("File Created..."));
    // Told only after the file has been written, since the earlier returns leave nothing for the
    // count to refer to.
    if (skipped > 0)
        ShowMessage(QStringLiteral("%1 linked mean(s) without a relative age (their series starts at or above Loo) "
                                   "were left out of the file.")
                        .arg(skipped),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("File Created..."));
}

// Builds the report from the copied header and the links as they stand now, then sends it out
// together with the picture. It also works without links: the count is 0, the note on the missing
// estimate appears and the table is left out.
void frmLinking::printReport()
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutLinking"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("Linking of Means"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), header_.FileName);
    report->addValue(QStringLiteral("Species name:"), header_.SpeciesName);
    report->addValue(QStringLiteral("Other identifier:"), header_.OtherID);
    report->addValue(QStringLiteral("Number of points:"), QString::number(means_.size()));
    report->addValue(QStringLiteral("Unit of Measurement:"), header_.Unit);
    // What the links drawn give: the growth parameters Save Links takes
    // the relative ages from, and each link with its growth rate, so that
    // the estimate can be checked from the page.
    const LinkTable& links = session_.links();
    report->addValue(QStringLiteral("Links:"), QString::number(links.size()));
    // The same calculation as in saveLinks on the same table, so the printed Loo and K are those a
    // save at this moment would use.
    const GrowthFromLinks growth = ComputeGrowthFromLinks(links);
    const QString unit = header_.Unit;
    // Two decimals, or those of the means' LengthScale.
    const int decimals = LinkLengthDecimals(means_, UnitNamed(header_.Unit));
    if (growth.valid()) {
        report->addNote(QStringLiteral("Loo and K of the regression of the growth rate of each link on its mean "
                                       "length (Gulland and Holt 1959), from which Save Links gives relative ages."),
                        QStringLiteral("Growth parameters:"));
        report->addValue(QStringLiteral("Loo (") + unit + QStringLiteral("):"), FormatDecimals(growth.Loo, decimals));
        report->addValue(QStringLiteral("K (/yr.):"), FormatNumber(growth.K, QStringLiteral("0.000")));
    } else {
        report->addNote(QStringLiteral("no estimate (fewer than two links, lengths that are all alike, or growth "
                                       "that does not slow with length)."),
                        QStringLiteral("Growth parameters:"));
    }
    // The headings stand in the same order as the cells added in the loop below: the starting date
    // labels the row and six cells follow. A column added here has to be added there too.
    if (!links.empty())
        report->addRow(QStringLiteral("From (d/m/y)"),
                       {QStringLiteral("Length (") + unit + QStringLiteral(")"), QStringLiteral("To (d/m/y)"),
                        QStringLiteral("Length (") + unit + QStringLiteral(")"), QStringLiteral("Days"),
                        QStringLiteral("Rate (") + unit + QStringLiteral("/yr.)"),
                        QStringLiteral("Mean (") + unit + QStringLiteral(")")});
    // Joins three neighbouring cells of a row from position at: 0 gives the starting date and 4
    // the end date, for instance "15/6/1998".
    const auto date = [](const LinkRow& r, int at) {
        return r[static_cast<std::size_t>(at)] + QLatin1Char('/') + r[static_cast<std::size_t>(at + 1)] +
               QLatin1Char('/') + r[static_cast<std::size_t>(at + 2)];
    };
    // Each length as the means editor shows the mean (1.50 mm, 0.150 cm).
    const auto length = [decimals](const QString& text) { return FormatDecimals(ConvertTextToDouble(text), decimals); };
    for (const LinkRow& r : links) {
        const LinkGrowth g = GrowthOfLink(r);
        report->addRow(date(r, 0), {length(r[3]), date(r, 4), length(r[7]), QString::number(g.days),
                                    FormatDecimals(g.rate, decimals), FormatDecimals(g.meanLength, decimals)});
    }
    // Ownership of the report passes on here, so nothing can be added to it after this call.
    OutputPlot(*picLinking, std::move(report));
}
