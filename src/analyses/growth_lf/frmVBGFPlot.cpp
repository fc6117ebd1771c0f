/*
 * Loads a grouped length-frequency file, draws its samples as bars along a time axis, and lays a
 * growth curve over them on request. Initialize reads the file through the shared model, keeps a
 * checked copy in data_ and calls PlotHisto, which works out geometry_, draws the bars and marks
 * the result as the base picture. PlotCurve restores that base and draws its segments with the
 * same geometry_, so it depends on an earlier PlotHisto. The drawing surface is a child of a
 * smaller view and scrolls by being moved inside it. clearData brings the window back to its state
 * without a file.
 */
#include "analyses/growth_lf/frmVBGFPlot.h"

#include "common/ActionRefusal.h"
#include "common/FrequencyGrid.h"
#include "common/GroupedFileButtons.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"
#include "core/ColourDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmVBGFPlot", frmVBGFPlot)

namespace {
// In the order of the txtVBGFPlot boxes. Initialize reads these settings at each load, which is
// how a curve stored by another window arrives here.
const QString kKeys[6] = {QStringLiteral("LastLoo"), QStringLiteral("LastK"),  QStringLiteral("LastC"),
                          QStringLiteral("LastWP"),  QStringLiteral("LastSS"), QStringLiteral("LastSL")};
// Used where a key has not been stored. The starting sample defaults to 1 because samples are
// counted from 1.
const QString kKeyDefaults[6] = {QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                 QStringLiteral("0.00"), QStringLiteral("1"),    QStringLiteral("0.00")};
// Month names for the scrolling plot; the initials below replace them when the years share one
// view and there is less room per month.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kInitials[12] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};
} // namespace

// The order matters: the buttons come first because buildDataPage places three of them in its
// grids, and both pages and sources_ must exist before clearData touches them. The window starts
// out empty and loads the active file only if its name ends in LFQ, in either case.
frmVBGFPlot::frmVBGFPlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVBGFPlot"));
    setWindowTitle(QStringLiteral("VBGF and LF Plot ..."));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("VBGF and Length Frequency Plot"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    const QString captions[6] = {QStringLiteral("&Print"), QStringLiteral("&Close"), QStringLiteral("..."),
                                 QStringLiteral("..."),    QStringLiteral("..."),    QStringLiteral("P&lot VBGF")};
    // A button's position is the command number it passes to cmdVBGFPlot_Click, so the captions
    // must stay in the order of the command constants.
    for (int i = 0; i < 6; ++i) {
        cmdVBGFPlot[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        connect(cmdVBGFPlot[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdVBGFPlot_Click(i); });
    }
    tabVBGFPlot = new QTabWidget(this);
    tabVBGFPlot->addTab(buildDataPage(), QStringLiteral("&Data and Graph Options"));
    tabVBGFPlot->addTab(buildGraphPage(), QStringLiteral("&Graph (Output)"));
    layout->addWidget(tabVBGFPlot, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdVBGFPlot[kPlotVBGF]);
    buttons->addStretch();
    buttons->addWidget(cmdVBGFPlot[kPrint]);
    buttons->addWidget(cmdVBGFPlot[kClose]);
    layout->addLayout(buttons);
    // Made before clearData below, which calls sources_->clear().
    sources_ = new ResultSources(this, ReopenWithButtonUpdate());

    setParameterBoxesEnabled(false);
    showColours();
    SetTopMost(this, true);
    clearData();
    const QString path = ActiveFilePath();
    if (path.right(3).toUpper() == QLatin1String("LFQ"))
        Initialize(path);
}

// Builds the file read-outs, the six curve parameters and the drawing options, and wires the
// options to the plot. The constructor must have made cmdVBGFPlot already, as the Open and colour
// buttons are laid out here.
QWidget* frmVBGFPlot::buildDataPage()
{
    auto* page = new QWidget;
    auto* data = new QGroupBox(QStringLiteral("Data"), page);
    auto* dataGrid = new QGridLayout(data);
    const QString headerCaptions[6] = {QStringLiteral("Filename:"),          QStringLiteral("Species name:"),
                                       QStringLiteral("Other identifiers:"), QStringLiteral("Class size:"),
                                       QStringLiteral("Largest midlength:"), QStringLiteral("Unit of measurement:")};
    for (int i = 0; i < 6; ++i) {
        txtHeader[static_cast<std::size_t>(i)] = new QLineEdit(data);
        MakeReadOut(txtHeader[static_cast<std::size_t>(i)]);
        dataGrid->addWidget(new QLabel(headerCaptions[i]), i, 0);
        dataGrid->addWidget(txtHeader[static_cast<std::size_t>(i)], i, 1);
    }
    dataGrid->addWidget(cmdVBGFPlot[kOpen], 0, 2);

    auto* params = new QGroupBox(QStringLiteral("Parameters"), page);
    auto* paramGrid = new QGridLayout(params);
    const QString paramCaptions[6] = {QStringLiteral("Asymptotic length (Loo):"),
                                      QStringLiteral("VBGF growth constant (K):"),
                                      QStringLiteral("Amplitude of oscillation (C):"),
                                      QStringLiteral("\"Winter Point\" (WP):"),
                                      QStringLiteral("Starting sample (SS):"),
                                      QStringLiteral("Starting length (SL):")};
    for (int i = 0; i < 6; ++i) {
        txtVBGFPlot[static_cast<std::size_t>(i)] = new QLineEdit(params);
        paramGrid->addWidget(new QLabel(paramCaptions[i]), i, 0);
        paramGrid->addWidget(txtVBGFPlot[static_cast<std::size_t>(i)], i, 1);
        // Enter moves on to the next box, from the last to the button that acts.
        connect(txtVBGFPlot[static_cast<std::size_t>(i)], &QLineEdit::returnPressed, this, [this, i] {
            // Enter only moves the focus and never plots by itself; the curve is drawn when the
            // button is pressed.
            if (i < 5)
                txtVBGFPlot[static_cast<std::size_t>(i + 1)]->setFocus();
            else if (cmdVBGFPlot[kPlotVBGF]->isEnabled())
                cmdVBGFPlot[kPlotVBGF]->setFocus();
            else
                cmdVBGFPlot[kPrint]->setFocus();
        });
    }

    auto* options = new QGroupBox(QStringLiteral("Options"), page);
    auto* optGrid = new QGridLayout(options);
    chkVBGFPlot[kRestructured] = new QCheckBox(QStringLiteral("Use restructured frequencies"), options);
    chkVBGFPlot[kPlotCurve] = new QCheckBox(QStringLiteral("Plot the VBGF Curve"), options);
    chkVBGFPlot[kSolid] = new QCheckBox(QStringLiteral("Solid bar graphs"), options);
    chkVBGFPlot[kSolid]->setChecked(true);
    optGrid->addWidget(chkVBGFPlot[kRestructured], 0, 0, 1, 3);
    optGrid->addWidget(chkVBGFPlot[kPlotCurve], 1, 0, 1, 3);
    optGrid->addWidget(chkVBGFPlot[kSolid], 2, 0, 1, 3);
    // Row 0 is the bar fill and row 1 the curve, the same order as colours_. The buttons are found
    // as kFillColour + i, so the two colour commands must stay next to each other.
    for (int i = 0; i < 2; ++i) {
        picColor[static_cast<std::size_t>(i)] = new QLabel(options);
        picColor[static_cast<std::size_t>(i)]->setFixedSize(24, 16);
        picColor[static_cast<std::size_t>(i)]->setAutoFillBackground(true);
        optGrid->addWidget(picColor[static_cast<std::size_t>(i)], 3 + i, 0);
        optGrid->addWidget(new QLabel(i == 0 ? QStringLiteral("Color fill for bar graph")
                                             : QStringLiteral("Line color for curve")),
                           3 + i, 1);
        optGrid->addWidget(cmdVBGFPlot[static_cast<std::size_t>(kFillColour + i)], 3 + i, 2);
    }
    // toggled also fires when the code changes the tick, so the untick in Initialize passes
    // through here as well. Unticking brings back the picture without the curve; ticking draws
    // nothing and only opens the parameter boxes.
    connect(chkVBGFPlot[kPlotCurve], &QCheckBox::toggled, this, [this](bool on) {
        // Without a histogram no base has been marked, so there is nothing to restore.
        if (!on && histogram_)
            picVBGFPlot2->restoreBase();
        setParameterBoxesEnabled(on);
    });
    // clicked fires for the user's action only, so setting these ticks from code does not redraw.
    // The solid option can't be chosen while restructured frequencies are on.
    for (const int box : {kSolid, kRestructured})
        connect(chkVBGFPlot[static_cast<std::size_t>(box)], &QCheckBox::clicked, this, [this] {
            chkVBGFPlot[kSolid]->setEnabled(!chkVBGFPlot[kRestructured]->isChecked());
            PlotHisto(false);
        });

    auto* layout = new QGridLayout(page);
    layout->addWidget(data, 0, 0, 1, 2);
    layout->addWidget(params, 1, 0);
    layout->addWidget(options, 1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* frmVBGFPlot::buildGraphPage()
{
    auto* page = new QWidget;
    chkVBGFPlot[kDisplayAll] = new QCheckBox(QStringLiteral("Display all"), page);
    chkVBGFPlot[kDisplayAll]->setToolTip(QStringLiteral("This will fit all data on the display window."));
    // On clicked rather than toggled, because PlotHisto may tick this box itself and must not be
    // called again from within its own run.
    connect(chkVBGFPlot[kDisplayAll], &QCheckBox::clicked, this, [this](bool on) { PlotHisto(on); });
    // The fixed frame through which the plot is seen. picVBGFPlot2 inside it can be several views
    // wide, and moving it to the left shows the later years.
    picVBGFPlot = new QWidget(page);
    picVBGFPlot->setMinimumSize(500, 320);
    picVBGFPlot2 = new PictureArea(picVBGFPlot);
    picVBGFPlot2->move(0, 0);
    // The surface follows the view: a maximised window shows its years at the larger size.
    picVBGFPlot->installEventFilter(this);
    hscrVBGFPlot = new QScrollBar(Qt::Horizontal, page);
    connect(hscrVBGFPlot, &QScrollBar::valueChanged, this, [this] { moveSurface(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chkVBGFPlot[kDisplayAll]);
    layout->addWidget(picVBGFPlot, 1);
    layout->addWidget(new QLabel(QStringLiteral("Scroll to view other plots")));
    layout->addWidget(hscrVBGFPlot);
    return page;
}

// The parameter boxes follow the curve tick alone, but the Plot button also needs a loaded file.
void frmVBGFPlot::setParameterBoxesEnabled(bool on)
{
    for (QLineEdit* box : txtVBGFPlot)
        box->setEnabled(on);
    cmdVBGFPlot[kPlotVBGF]->setEnabled(on && data_ != nullptr);
}

// The swatches show their colour through the palette's window role, which works because
// buildDataPage turned on their background fill.
void frmVBGFPlot::showColours()
{
    for (std::size_t i = 0; i < 2; ++i) {
        QPalette p = picColor[i]->palette();
        p.setColor(QPalette::Window, ToQColor(colours_[i]));
        picColor[i]->setPalette(p);
    }
}

// Drops the data and the pictures made from it and disables the controls that need them. The file
// name stays in its box, so after a failed load the user still sees which file was meant.
void frmVBGFPlot::clearData()
{
    data_.reset();
    sources_->clear();
    points_.reset();
    histogram_.reset();
    for (QLineEdit* box : txtHeader)
        if (box != txtHeader[0])
            box->clear();
    // Set back to one view so that a later resize of the window does not stretch the empty surface
    // over the years of the former file.
    views_ = 1;
    picVBGFPlot2->resize(picVBGFPlot->size());
    picVBGFPlot2->clear();
    chkVBGFPlot[kDisplayAll]->setEnabled(false);
    hscrVBGFPlot->setEnabled(false);
    // Nothing to plot, print or colour without a file.
    for (const int c : {kPrint, kPlotVBGF, kFillColour})
        cmdVBGFPlot[static_cast<std::size_t>(c)]->setEnabled(false);
    for (const int c : {kPlotCurve, kSolid, kRestructured})
        chkVBGFPlot[static_cast<std::size_t>(c)]->setEnabled(false);
}

// Replaces the file on show. A file that can't be read or fails the check leaves the window empty,
// not with the former file; data_ is set only after both tests have passed.
void frmVBGFPlot::Initialize(const QString& path)
{
    txtHeader[0]->setText(path);
    // Taken before the read, but recorded in sources_ only once the data has been accepted.
    const FileStamp stamp = StampForRead(path);
    ReadLFQ(path);
    if (ReadError) {
        clearData();
        return;
    }
    // A private copy: another window that reads a file into the shared model later does not change
    // what is plotted here.
    auto data = std::make_shared<const VBGFPlotData>(CopyVBGFPlotDataFromSharedModel());
    const ElefanCheck check = CheckVBGFPlotData(*data);
    if (!check.ok) {
        ShowMessage(check.message.text, check.message.buttons, check.message.icon, check.message.title);
        clearData();
        return;
    }
    data_ = std::move(data);
    sources_->record(stamp);
    const LFQHeader& h = data_->header;
    txtHeader[1]->setText(h.SpeciesName);
    txtHeader[2]->setText(h.OtherID);
    const UnitOfLength unit = UnitNamed(h.Unit);
    txtHeader[3]->setText(ClassIntervalText(h.ClassInterval, h.SmallestML, unit));
    // The largest midlength is derived from the smallest: 20 classes of width 2 starting at 5 give
    // (20 - 1) * 2 + 5 = 43.
    txtHeader[4]->setText(
        ClassRowText((h.NumClasses - 1) * h.ClassInterval + h.SmallestML, h.ClassInterval, h.SmallestML, unit));
    txtHeader[5]->setText(h.Unit);
    // Each successful load returns both colours to their defaults, dropping the user's choices for
    // the former file.
    colours_ = {0x000000, 0xFF0000};
    showColours();
    const int nYears = VBGFPlotYears(*data_);
    chkVBGFPlot[kDisplayAll]->setEnabled(nYears != 1);
    {
        // Signals are held back because the surface still has the former file's width; PlotHisto
        // below sizes and places it for the new one.
        const QSignalBlocker block(hscrVBGFPlot);
        hscrVBGFPlot->setRange(1, VBGFScrollMaximum(nYears));
        hscrVBGFPlot->setValue(1);
        hscrVBGFPlot->setSingleStep(1);
        hscrVBGFPlot->setPageStep(10);
    }
    hscrVBGFPlot->setEnabled(nYears >= 2);
    for (const int c : {kPrint, kFillColour})
        cmdVBGFPlot[static_cast<std::size_t>(c)]->setEnabled(true);
    for (const int c : {kPlotCurve, kRestructured})
        chkVBGFPlot[static_cast<std::size_t>(c)]->setEnabled(true);
    chkVBGFPlot[kSolid]->setEnabled(!chkVBGFPlot[kRestructured]->isChecked());
    // Before the boxes are filled, so a new file starts without a curve and with its parameters
    // locked until the user ticks the option again.
    chkVBGFPlot[kPlotCurve]->setChecked(false);
    // Filled although the boxes are disabled, so the stored parameters are ready as soon as the
    // curve option is ticked.
    for (int i = 0; i < 6; ++i)
        txtVBGFPlot[static_cast<std::size_t>(i)]->setText(GetSetting(kRunTimeApp, kRunTimeSection, kKeys[i], kKeyDefaults[i]));
    PlotHisto(false);
}

// Redraws the bars and axes from data_ and makes them the new base picture. A curve on show is
// lost and has to be plotted again. With fit the years share one view, otherwise each year gets a
// view of its own.
void frmVBGFPlot::PlotHisto(bool fit)
{
    if (!data_)
        return;
    const VBGFPlotData& d = *data_;
    // Callers that pass false still get one view while Display all is ticked, so the options and
    // colour handlers need not look at that box.
    if (chkVBGFPlot[kDisplayAll]->isChecked())
        fit = true;
    const int nYears = std::max(1, VBGFPlotYears(d));
    const QSize view = picVBGFPlot->size();
    // Multiplied as long long so that a very long span can't overflow int: 50 years in a view 800
    // wide already need a surface of 40000. Beyond the limit the box is ticked too, so later
    // redraws take the single view without repeating the message.
    if (!fit && static_cast<long long>(nYears) * view.width() > kVBGFMaxSurfaceWidth) {
        ShowMessage(QStringLiteral("The samples span %1 years, too many to draw one view per year. "
                                   "All years are shown on one view.")
                        .arg(nYears),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Display all"));
        const QSignalBlocker block(chkVBGFPlot[kDisplayAll]);
        chkVBGFPlot[kDisplayAll]->setChecked(true);
        fit = true;
    }
    geometry_ = MakeVBGFPlotGeometry(d, fit);
    // The length axis at 9 of a view, or further right where its labels and
    // title need the room at the view's smallest width (0.250 in metres is
    // wider than 250), short of the samples from 12 on.
    QStringList labels;
    // Runs from 0 up to and including maxLen, and needs a tickStep above zero to end.
    for (int l = 0; l <= geometry_.maxLen; l += geometry_.tickStep)
        labels << VBGFLengthLabel(l, geometry_.unit);
    const QString title = QStringLiteral("Length (") + d.header.Unit + QStringLiteral(")");
    // The minimum width is used rather than the present one, so the axis position does not depend
    // on how large the window was when the plot was drawn.
    const int narrowest = picVBGFPlot->minimumWidth() > 0 ? picVBGFPlot->minimumWidth() : std::max(1, view.width());
    // At a narrowest width of 500, labels needing 50 put the axis at 10; a need of 40 gives 8 and
    // is raised to 9, and a need of 60 gives 12 and is cut to 11.
    geometry_.axisAt =
        std::clamp(static_cast<float>(100 * RoomForTickLabelsAndTitle(title, 10, labels, 8) / narrowest), 9.0f, 11.0f);
    const VBGFPlotGeometry& g = geometry_;
    // The surface: one view per year while scrolling, one view in all.
    const int views = fit ? 1 : nYears;
    // Remembered for fitSurfaceToView, which needs the same number of views when the window is
    // resized.
    views_ = views;
    PictureArea& pic = *picVBGFPlot2;
    pic.move(0, 0);
    {
        // The surface has just been moved to the left edge; the bar is set to match without
        // moveSurface running on the old width.
        const QSignalBlocker block(hscrVBGFPlot);
        hscrVBGFPlot->setValue(1);
    }
    // The scale of 0 to 100 spans the whole surface, not one view, and y grows downwards: the time
    // axis lies at 85 and the length axis rises from there to 5.
    pic.resize(view.width() * views, view.height());
    pic.setScale(0, 0, 100, 100);
    pic.clear();
    pic.drawWidth = 1;
    pic.drawBox(0, 0, 100, 100, kColorWhite, true);
    // The length axis lies in the first view: its plot units are a hundredth of a view.
    const float inView = 1.0f / static_cast<float>(views);
    const float axis = g.lengthAxisX();
    pic.drawLine(axis, 85, axis, 5);
    // Every tick labelled where the labels fit at the picture's size, else
    // every k-th (a picture of lengths up to 8000 carries 33 ticks).
    std::vector<TickLabel> row;
    for (int l = 0; l <= g.maxLen; l += g.tickStep) {
        const float y = g.y(static_cast<float>(g.unit.fromUnits(l)));
        // The tick is a hundredth of a view long at any number of views: with 4 views that is 0.25
        // on the surface's scale.
        pic.drawLine(axis, y, axis + inView, y, 15);
        row.push_back({static_cast<double>(l), y, VBGFLengthLabel(l, g.unit)});
    }
    PrintTickLabelRowLeft(pic, row, g.tickStep, 8, axis);
    PrintTitleLeftOfTickLabels(pic, title, 10, axis, 55, labels, 8);
    // Time axis with months and years.
    const int firstYear = VBGFPlotFirstYear(d);
    // Each year counts as 365 days, leap years included, so 3 years end at day 1095 and the month
    // ticks of later years are offset by whole multiples of 365.
    pic.drawLine(g.x(0), 85, g.x(static_cast<float>(nYears * 365)), 85);
    for (int y = 1; y <= nYears; ++y)
        for (int m = 1; m <= 12; ++m) {
            const float x = g.x(static_cast<float>((y - 1) * 365 + VBGFMonthStart(m)));
            pic.drawLine(x, 86, x, 84);
            PrintRotatedText(pic, QString::fromLatin1(fit ? kInitials[m - 1] : kMonths[m - 1]), 0, 8, x, 86);
            if (m == 1)
                PrintRotatedText(pic, QString::number(firstYear + y - 1), 0, 8, x, 93);
        }
    // The loop above marks only the starts of months, so the end of the last year needs its own
    // tick.
    const float end = g.x(static_cast<float>(nYears * 365));
    pic.drawLine(end, 86, end, 84);
    const GraphColor sampleLine = FromQColor(palette().color(QPalette::Button));
    // Drawn before the bars so that these lines lie beneath them.
    for (int s = 1; s <= d.numSamples; ++s) {
        const float x = g.x(static_cast<float>(VBGFSampleDay(d, s)));
        pic.drawLine(x, 84, x, 5, sampleLine);
    }
    const bool restructured = chkVBGFPlot[kRestructured]->isChecked();
    // The fill goes first and the black outline over it, or the fill would cover the edge. Bars
    // that are not filled get the outline alone.
    for (const VBGFBar& b : VBGFBars(d, g, restructured, chkVBGFPlot[kSolid]->isChecked())) {
        if (b.filled)
            pic.drawBox(b.x1, b.y1, b.x2, b.y2, colours_[0], true);
        pic.drawBox(b.x1, b.y1, b.x2, b.y2, kColorBlack, false);
    }
    pic.update();
    // The curves are drawn over this base, at whatever size the surface has then.
    pic.markBase();
    // Kept without any curve for histogramPicture. Its presence also tells the curve option that
    // there is a base to restore.
    histogram_ = pic.snapshot();
}

// A null image while no file is plotted.
QImage frmVBGFPlot::histogramPicture() const
{
    return histogram_ ? PictureArea::imageOf(*histogram_) : QImage();
}

// Places the surface for the scroll bar's value. It has to run after a change of width as well as
// after scrolling, since the offset depends on both.
void frmVBGFPlot::moveSurface()
{
    const int maximum = hscrVBGFPlot->maximum();
    picVBGFPlot2->move(static_cast<int>(std::lround(
                           VBGFSurfaceLeft(picVBGFPlot2->width(), maximum, hscrVBGFPlot->value()))),
                       0);
}

// The resize is only observed: the event is passed on, so the view still handles it as usual.
bool frmVBGFPlot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picVBGFPlot && event->type() == QEvent::Resize)
        fitSurfaceToView();
    return QWidget::eventFilter(watched, event);
}

// Gives the surface the view's new size without running PlotHisto again. With 3 views, a view
// widened from 500 to 1200 takes the surface from 1500 to 3600, capped at the largest width
// allowed; the position is then worked out afresh for the new width.
void frmVBGFPlot::fitSurfaceToView()
{
    const QSize view = picVBGFPlot->size();
    const long long wide = static_cast<long long>(view.width()) * views_;
    picVBGFPlot2->resize(static_cast<int>(std::min<long long>(wide, kVBGFMaxSurfaceWidth)), view.height());
    moveSurface();
}

// Draws the curve for the parameters in the boxes over the bars. If the inputs are refused, it
// returns before touching the picture, so a curve already on show stays.
void frmVBGFPlot::PlotCurve()
{
    if (!data_)
        return;
    const VBGFPlotData& d = *data_;
    QString t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = txtVBGFPlot[static_cast<std::size_t>(i)]->text();
    // Must be a named object: it has to live through the check below, and a temporary would be
    // gone at the end of its own statement.
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (!CheckVBGFCurveInputs(d, t[0], t[1], t[2], t[3], t[4], t[5]))
        return;
    VBGFCurveParams p;
    p.loo = ConvertTextToSingle(t[0]);
    p.k = ConvertTextToSingle(t[1]);
    p.c = ConvertTextToSingle(t[2]);
    p.wp = ConvertTextToSingle(t[3]);
    // The sample number is a whole number, so 2.6 in the box means sample 3.
    p.ss = static_cast<int>(std::lround(ConvertTextToSingle(t[4])));
    p.sl = ConvertTextToSingle(t[5]);
    VBGFCurvePoints pts = ComputePoints(d, p);
    // Works on pts in place, so it has to come before the segments are made from it.
    AlignYearClasses(pts);
    // Takes away the former curve, so repeated plots don't pile up on each other.
    picVBGFPlot2->restoreBase();
    picVBGFPlot2->setScale(0, 0, 100, 100);
    picVBGFPlot2->drawWidth = 1;
    for (const VBGFSegment& s : VBGFCurveSegments(pts, geometry_))
        picVBGFPlot2->drawLine(s.x1, s.y1, s.x2, s.y2, colours_[1]);
    picVBGFPlot2->update();
    // Moved last, because the loop above still reads pts.
    points_ = std::move(pts);
}

void frmVBGFPlot::cmdVBGFPlot_Click(int index)
{
    switch (index) {
    case kPrint:
        printReport();
        break;
    case kClose:
        close();
        break;
    case kFillColour:
    case kCurveColour:
        // Turns the command into an index of colours_: 0 for the fill, 1 for the curve.
        chooseColour(index - kFillColour);
        break;
    case kOpen:
        openFile();
        break;
    case kPlotVBGF:
        // Lets waiting events run before the curve is worked out. Their handlers may change the
        // window, and PlotCurve tests data_ itself afterwards.
        QCoreApplication::processEvents();
        PlotCurve();
        break;
    default:
        break;
    }
}

void frmVBGFPlot::chooseColour(int which)
{
    const std::optional<std::uint32_t> chosen = GetColour(colours_[static_cast<std::size_t>(which)]);
    if (!chosen)
        return; // cancelled: the colour stays
    colours_[static_cast<std::size_t>(which)] = *chosen;
    showColours();
    // The fill is part of the base picture, so the bars must be redrawn. A new curve colour shows
    // only when the curve is next plotted.
    if (which == 0)
        PlotHisto(false);
}

// Puts the file's details and the parameters into a report and outputs it with the surface as it
// stands, including a curve if one is drawn.
void frmVBGFPlot::printReport()
{
    if (!data_)
        return;
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutVBGFPlot"));
    report->setSources(*sources_);
    report->setHeaderLine(2, QStringLiteral("von Bertalanffy Growth Function Plot and Length Frequencies"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("File ----------------"), QString());
    const QString fileCaptions[5] = {QStringLiteral("Filename: "), QStringLiteral("Species name:"),
                                     QStringLiteral("Other identifier:"), QStringLiteral("Class size:"),
                                     QStringLiteral("Largest midlength:")};
    // The first five boxes only; the unit of measurement has no line of its own in the report.
    for (int i = 0; i < 5; ++i)
        report->addValue(fileCaptions[i], txtHeader[static_cast<std::size_t>(i)]->text());
    report->addValue(QStringLiteral("Parameters  ---------"), QString());
    const QString paramCaptions[6] = {QStringLiteral("Asymptotic length (Loo):"),
                                      QStringLiteral("VBGF growth constant (K):"),
                                      QStringLiteral("Amplitude of oscillation (C):"),
                                      QStringLiteral("\"Winter Point\" (WP):"),
                                      QStringLiteral("Starting sample (SS):"),
                                      QStringLiteral("Starting length (SL):")};
    const QString looText = txtVBGFPlot[0]->text();
    // An empty or zero Loo means no curve has been described, so with the default of 0.00 the
    // report gives n/a for each of the six parameters, even those that hold a value.
    const bool hasLoo = !looText.isEmpty() && ConvertTextToSingle(looText) > 0.0f;
    for (int i = 0; i < 6; ++i)
        report->addValue(paramCaptions[i], hasLoo ? txtVBGFPlot[static_cast<std::size_t>(i)]->text() : QStringLiteral("n/a"));
    report->addValue(QStringLiteral("Plot ---------"), QString());
    // The report is handed over for good here and must not be used after this call.
    OutputGraph(*picVBGFPlot2, std::move(report), 0);
}

// Cancelling the dialog keeps the present file and its plot.
void frmVBGFPlot::openFile()
{
    const QString name = AskGroupedFileName();
    if (name.isEmpty())
        return;
    txtHeader[0]->setText(name);
    Initialize(name);
}
