/*
 * Plots the logits of a selection record's length classes against length, lets the user choose
 * which points count, and fits a straight line through the chosen ones. Create takes the current
 * request and opens a window only if its record can be plotted; the constructor then plots its own
 * copy of the record, makes a first selection and fits it. A click flips one entry of
 * LogitSelected, which both the redraw and Regress1 read. Proceed writes the last good fit into
 * the copy, sets the current L25, L50 and L75 and calls the request's callback.
 */
#include "analyses/mortality/frmLogits.h"

#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/HelpKey.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/SignificantDigits.h"
#include "core/MessageService.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A QPointer turns null by itself when its window is destroyed, so Create can test and close the
// earlier window without meeting a dangling pointer.
QPointer<frmLogits>& OpenInstance()
{
    static QPointer<frmLogits> instance;
    return instance;
}

// The probability window opens this window through the registry.
[[maybe_unused]] const bool logitsRegistered =
    (RegisterAnalysisWindow(QStringLiteral("frmLogits"), [] { return static_cast<QWidget*>(frmLogits::Create()); }),
     true);
} // namespace

frmLogits* frmLogits::Create()
{
    std::shared_ptr<LogitRequest> request = CurrentLogitRequest();
    if (!request) {
        ShowMessage(QStringLiteral("There are no probabilities of capture to plot."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Logit Plot"));
        return nullptr;
    }
    // This trial plot only decides whether to open and counts the classes without a logit; the
    // constructor makes its own from the request.
    SelectionHandOver probe = request->record;
    const LogitPlot plot = MakeLogitPlot(probe);
    if (!plot.refusal.isEmpty()) {
        ShowMessage(plot.refusal, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Logit Plot"));
        return nullptr;
    }
    // The earlier window is closed only after the new request and its plot have passed, so a
    // refused request leaves it open.
    if (OpenInstance())
        OpenInstance()->close();
    auto* w = new frmLogits(std::move(request));
    OpenInstance() = w;
    if (plot.withoutLogit > 0)
        ShowMessage(QStringLiteral("%1 length class(es) with a probability of capture of 0 have no logit; they are "
                                   "not plotted or used in the regression.")
                        .arg(plot.withoutLogit),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Logit Plot"));
    return w;
}

frmLogits::frmLogits(std::shared_ptr<LogitRequest> request, QWidget* parent)
    : QWidget(parent), request_(std::move(request))
{
    setObjectName(QStringLiteral("frmLogits"));
    AddHelpKey(*this);
    setWindowTitle(QStringLiteral("Logits Plot..."));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Logit Plot"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    picLogits = new PictureArea(this);
    picLogits->setObjectName(QStringLiteral("picLogits"));
    picLogits->setMinimumSize(440, 360);
    // Without tracking, Qt reports moves only while a button is held down, and the cursor could
    // not change over a point before the click.
    picLogits->setMouseTracking(true);
    layout->addWidget(picLogits, 1);
    auto* grid = new QGridLayout;
    const char* labels[3] = {"Y-intercept (a):", "Slope (b):", "Correlation coef. (r):"};
    for (int i = 0; i < 3; ++i) {
        auto*& box = txtLogits[static_cast<std::size_t>(i)];
        box = new QLineEdit(this);
        MakeReadOut(box);
        box->setObjectName(QStringLiteral("txtLogits_%1").arg(i));
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), i, 0);
        grid->addWidget(box, i, 1);
    }
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("NOTE: Click the data points to select or deselect."), this));
    auto* buttons = new QHBoxLayout;
    const char* captions[2] = {"&Proceed", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto*& button = cmdLogits[static_cast<std::size_t>(i)];
        button = new QPushButton(QString::fromLatin1(captions[i]), this);
        button->setObjectName(QStringLiteral("cmdLogits_%1").arg(i));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdLogits_Click(i); });
    }
    layout->addLayout(buttons);
    connect(picLogits, &PictureArea::mouseMove, this,
            [this](int, int, float x, float y) { mouseMoved(x, y); });
    connect(picLogits, &PictureArea::mouseDown, this, [this](int button, int, float x, float y) {
        if (button == 1)
            clicked(x, y);
    });

    if (request_)
        record_ = request_->record;
    plot_ = MakeLogitPlot(record_);
    LogitSelected.resize(0, record_.numClasses, 0);
    cmdLogits[kProceed]->setEnabled(false);
    // With a refused plot the window stays empty: nothing is drawn or fitted, and Proceed keeps
    // the disabled state just given to it.
    if (!plot_.refusal.isEmpty())
        return;
    LogitSelected = InitialLogitSelection(plot_);
    // The base comes first, because DrawLogitsPoints begins by restoring the picture that drawBase
    // marks. The first fit needs the initial selection in place.
    drawBase();
    DrawLogitsPoints();
    Regress1();
}

// Draws what no click changes: axes, titles, ticks and labels. The surface is scaled to 0 to 100
// both ways with y growing downward, so the length axis lies at y = 85 and the logit axis rises
// from there to y = 15, at x = 20.
void frmLogits::drawBase()
{
    DrawingSurface& s = *picLogits;
    s.setScale(0, 0, 100, 100);
    picLogits->setBackColor(kColorWhite);
    s.clear();
    s.fillStyle = 1;
    s.drawWidth = 1;
    s.drawStyle = 0;
    s.drawLine(20, 85, 95, 85, kColorBlack);
    s.drawLine(20, 85, 20, 15, kColorBlack);
    PrintRotatedText(s, QStringLiteral("Logistic Transformation"), 0, 10, 30, 3);
    PrintRotatedText(s, QStringLiteral("Logits"), 900, 8, 5, 55);
    PrintRotatedText(s, QStringLiteral("Length Classes (%1)").arg(record_.header.Unit), 0, 8, 40, 92);
    // One decimal, or the two that write a step of quarters (0.25, 2.25).
    const std::vector<float> logits = LogitYLabels(plot_.PlotYMin, plot_.PlotYMax);
    const float logitStep = logits.size() >= 2 ? logits[1] - logits[0] : 1.0f;
    // A step of 0.5 gives 10 * 0.5 = 5, a whole number, hence one decimal; a step of 0.25 gives
    // 2.5, hence two. With fewer than two labels the step counts as 1.
    const QString pattern =
        std::nearbyint(10 * logitStep) == 10 * logitStep ? QStringLiteral("#0.0") : QStringLiteral("#0.00");
    for (const float y : logits) {
        const float yy = plot_.YOf(y);
        PrintTickLabelLeft(s, FormatNumber(y, pattern), 8, 20, yy);
        s.drawLine(20, yy, 22, yy, kColorBlack);
    }
    // Each class from u up to, but not including, s gets a tick, but only every step-th gets a
    // label, counted from u: with u = 4 and a step of 3, classes 4, 7 and 10.
    const int step = LogitXLabelStep(plot_.u, plot_.s);
    for (int i = plot_.u; i < plot_.s; ++i) {
        const float x = static_cast<float>(plot_.X(i));
        s.drawLine(x, 85, x, 83, kColorBlack);
        if ((i - plot_.u) % step == 0)
            PrintTickLabelBelow(s,
                                ClassLengthText(record_.midLength(i), record_.classInterval, record_.smallestML,
                                                UnitNamed(record_.header.Unit)),
                                8, x, 85);
    }
    picLogits->markBase();
}

void frmLogits::DrawLogitsPoints()
{
    // Going back to the marked base wipes the old points and the old regression line together, so
    // neither has to be erased by itself.
    picLogits->restoreBase();
    DrawingSurface& s = *picLogits;
    for (int i = plot_.u; i < plot_.s; ++i) {
        if (!plot_.usable(i))
            continue;
        const float x = static_cast<float>(plot_.X(i)), y = static_cast<float>(plot_.Y(i));
        const bool chosen = LogitSelected(i);
        s.drawBox(x - 1.3f, y - 1.3f, x + 1.3f, y + 1.3f, chosen ? kColorBlack : kColorYellow, true);
        // The style decides whether the circle is filled. It is put back to 1 after each point,
        // the value drawBase sets, so that later shapes do not inherit the filling of a chosen
        // one.
        s.fillStyle = chosen ? 0 : 1;
        s.fillColor = kColorBlack;
        s.drawCircle(x, y, 1.7f, kColorBlack);
        s.fillStyle = 1;
    }
}

void frmLogits::Regress1()
{
    const LogitFit fit = FitLogits(plot_, LogitSelected);
    // Written as a negation so that a slope that is not a number is refused along with zero and
    // negative ones. haveFit_ goes false as well, which keeps Proceed from handing over an earlier
    // fit.
    if (!(fit.b > 0)) {
        cmdLogits[kProceed]->setEnabled(false);
        haveFit_ = false;
        ShowMessage(QStringLiteral("ERROR! Redo point selection to get a positive slope or use moving average for "
                                   "this data."),
                    MsgButtons::OK, MsgIcon::None, WindowNameOf(this));
        return;
    }
    fit_ = fit;
    haveFit_ = true;
    const LogitLine e = LogitLineEnds(plot_, fit.a, fit.b);
    // Redrawing the points removes any line already on the picture before the new one is added.
    DrawLogitsPoints();
    picLogits->drawWidth = 1;
    picLogits->drawLine(e.xs, e.ys, e.xe, e.ye, kColorBlack);
    txtLogits[0]->setText(FormatSignificant(fit.a, 2));
    txtLogits[1]->setText(FormatSignificant(fit.b, 2));
    txtLogits[2]->setText(FormatSignificant(fit.r, 2));
    cmdLogits[kProceed]->setEnabled(true);
}

void frmLogits::mouseMoved(float x, float y)
{
    pointUnderCursor_ = LogitPointAt(plot_, x, y);
    picLogits->setCursor(pointUnderCursor_ ? Qt::CrossCursor : Qt::ArrowCursor);
}

void frmLogits::clicked(float x, float y)
{
    // Looks the point up again at the click itself, so the choice does not depend on a move event
    // having come just before. Index 0 stands for no point.
    mouseMoved(x, y);
    if (pointUnderCursor_ == 0) {
        ShowMessage(QStringLiteral("Position the cursor to the desired point that should be selected and click the "
                                   "mouse."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("No Selection"));
        return;
    }
    const int i = pointUnderCursor_;
    LogitSelected(i) = LogitSelected(i) ? 0 : 1;
    // The count is taken after the flip, and the same flip undoes it if fewer than 3 remain:
    // dropping one of 4 is accepted, dropping one of 3 is reversed before anything is redrawn or
    // fitted.
    if (CountChosen(plot_, LogitSelected) < 3) {
        LogitSelected(i) = LogitSelected(i) ? 0 : 1;
        ShowMessage(QStringLiteral("More than 2 points are required by this method. Please check."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    // Drawn here as well as in Regress1, because a refused slope returns before drawing; the
    // picture then still shows the new choice, without a line.
    DrawLogitsPoints();
    Regress1();
}

void frmLogits::cmdLogits_Click(int index)
{
    if (index == kProceed) {
        // This method is public and can be called while the button is disabled, so the fit is
        // checked again. Returning here leaves the window open.
        if (!haveFit_)
            return;
        // The fit goes into the record first, since the three current lengths are copied from it;
        // they are set before the callback runs, which gets the completed record. Cancel skips all
        // this and only closes.
        ApplyLogitFit(record_, fit_.a, fit_.b);
        CurrentL25 = record_.L25;
        CurrentL50 = record_.L50;
        CurrentL75 = record_.L75;
        if (request_ && request_->proceed)
            request_->proceed(record_);
    }
    close();
}
