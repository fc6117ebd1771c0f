/*
 * Draws the knife-edge surface for the M/K in the first box and opens the curves for the same M/K.
 * A change of the text goes through txtYRKnife_Change to PlotGraph, which redraws for a number
 * above 0 and otherwise leaves the surface alone. Leaving the box or pressing Enter goes through
 * eventFilter to mkLeft, which refuses a text that draws nothing and puts back the M/K last drawn.
 * The flag checkingMK_ keeps that refusal from starting another one.
 */
#include "analyses/ypr/frmYRKnife.h"

#include "analyses/ypr/frm2DYRKnife.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/LeaveAfterPress.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "graphics/ReportWindow.h"
#include "graphics/Surface3D.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmYRKnife", frmYRKnife)

frmYRKnife::frmYRKnife(QWidget* parent) : YRSurfaceWindow(kGridSize, 1, parent)
{
    setObjectName(QStringLiteral("frmYRKnife"));
    setWindowTitle(QStringLiteral("Yield per Recruit Analyses using Knife-edge Selection..."));
    lblTitle->setText(QStringLiteral("Relative Yield Per Recruit Analyses (Knife-edge Selection)"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(lblTitle, 0, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(buildOptionsFrame());
    left->addWidget(buildParameterFrame({QStringLiteral("M/K :"), QStringLiteral("Lc/Loo :"), QStringLiteral("E :"),
                                         QStringLiteral("Y/R :")}));
    left->addStretch();
    layout->addLayout(left, 1, 0);
    layout->addWidget(chtYRKnife, 1, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    layout->addWidget(buildButtons(), 2, 0, 1, 2);
    connectCommon();
    connect(cmdYRKnife[k2DAnalysis], &QPushButton::clicked, this, &frmYRKnife::open2D);
    // Set before textChanged is connected, so this first value does not draw; the PlotGraph call
    // that ends the constructor does, once the layout is built.
    txtYRKnife[0]->setText(FormatNumber(1.0, QStringLiteral("0.00")));
    connect(txtYRKnife[0], &QLineEdit::textChanged, this, &frmYRKnife::txtYRKnife_Change);
    // Close gives up what the M/K box holds: a click on it checks nothing.
    leaveAfterPress_ = new LeaveAfterPress(this);
    leaveAfterPress_->discardOnClick(cmdYRKnife[kClose]);
    txtYRKnife[0]->installEventFilter(this);
    PlotGraph();
}

namespace {
// The M/K texts that draw a surface: numbers above 0.
bool DrawsSurface(const QString& text)
{
    bool ok = false;
    const float mk = ConvertTextToSingle(text, &ok);
    return ok && mk > 0.0f;
}
} // namespace

void frmYRKnife::txtYRKnife_Change()
{
    // While 0.5 is being typed, the text 0 leaves the surface as it is without a message, and 0.5
    // redraws it.
    if (DrawsSurface(txtYRKnife[0]->text()))
        PlotGraph();
}

bool frmYRKnife::eventFilter(QObject* watched, QEvent* event)
{
    // While a refusal is under way, the focus moves it causes pass straight to the base class and
    // are not checked again.
    if (watched == txtYRKnife[0] && !checkingMK_) {
        // Left for another control (not for another window: a message about
        // the box takes the focus without the user leaving it).
        if (event->type() == QEvent::FocusOut) {
            const auto* focus = static_cast<QFocusEvent*>(event);
            if (focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason)
                leaveAfterPress_->leave(*txtYRKnife[0], *focus, [this] { return mkLeft(); });
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                mkLeft();
                // Enter is consumed here, whether or not the text was accepted.
                return true;
            }
        }
    }
    return YRSurfaceWindow::eventFilter(watched, event);
}

bool frmYRKnife::mkLeft()
{
    const QString typed = txtYRKnife[0]->text();
    // A text that draws needs no work, as txtYRKnife_Change has already drawn it.
    if (DrawsSurface(typed) || checkingMK_)
        return true;
    // The rollback clears the flag on leaving the method, so it covers the message, the restored
    // text and the focus change below.
    const QScopedValueRollback<bool> checking(checkingMK_, true);
    // Both texts go into one arg call, so a typed text that itself holds %2 is shown as typed and
    // not replaced by the drawn M/K.
    ShowMessage(QStringLiteral("M/K must be a number above 0: \"%1\" draws no surface. The surface shown, and "
                               "printed, is that of M/K %2, which the box shows again.")
                    .arg(typed, drawnMK()),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    // The M/K in use: setting it draws the same surface again.
    txtYRKnife[0]->setText(drawnMK());
    txtYRKnife[0]->setFocus();
    // With the whole text selected, the next key typed replaces the restored M/K.
    txtYRKnife[0]->selectAll();
    return false;
}

void frmYRKnife::PlotGraph()
{
    bool ok = false;
    const float mk = ConvertTextToSingle(txtYRKnife[0]->text(), &ok);
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // turned away too.
    if (!ok || !(mk > 0.0f))
        return; // the formulas divide by M/K: the last surface stays
    showSurface(KnifeEdgeSurface(mk, kGridSize, quantity()),
                QStringLiteral("Relative Yield Per Recruit Analyses (Knife-edge Selection)"),
                QStringLiteral("Relative Biomass Per Recruit Analyses (Knife-edge Selection)"), QStringLiteral("Lc/Loo"));
}

void frmYRKnife::open2D()
{
    // Declared inside the if so that the refusal title is in place while ValidateMK runs.
    if (const ScopedRefusalTitle named(WindowNameOf(this)); !ValidateMK(txtYRKnife[0]->text()))
        return;
    // The maximum is taken anew from the M/K in the box at each opening, and stored before
    // showCurves so that yrAxisMax() already returns it.
    yrAxisMax_ = KnifeEdgeAxisMax(ConvertTextToSingle(txtYRKnife[0]->text()));
    showCurves(yrAxisMax_);
}

QWidget* frmYRKnife::createCurvesWindow()
{
    return new frm2DYRKnife(this);
}

void frmYRKnife::activateCurves(QWidget* curves, float axisMax)
{
    // The cast gives null for a window of another type, which is then left alone.
    if (auto* window = qobject_cast<frm2DYRKnife*>(curves))
        window->Form_Activate(axisMax);
}

std::unique_ptr<ReportWindow> frmYRKnife::buildReport() const
{
    return baseReport(QStringLiteral("Relative Yield/Recruit Analysis (Knife-edge Selection)"));
}
