#include "analyses/ypr/frm2DYRKnife.h"

#include "analyses/ypr/YRSurfaceWindow.h"
#include "common/ActionRefusal.h"
#include "common/InputControls.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "graphics/PictureArea.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace {
// The formulas divide by M/K, and "0.000" is how the box shows anything below
// 0.0005: the smallest M/K taken is 0.001.
constexpr float kSmallestMK = 0.001f;
} // namespace

frm2DYRKnife::frm2DYRKnife(YRSurfaceWindow* surface, QWidget* parent)
    : YRCurvesWindow(0, {0, 1}, QStringLiteral("Relative Y/R and B/R (Knife-edge Selection)"), parent),
      surface_(surface)
{
    setObjectName(QStringLiteral("frm2DYRKnife"));
    const QString captions[6] = {QStringLiteral("Lc/Loo: "), QStringLiteral("M/K: "), QStringLiteral("E-10: "),
                                 QStringLiteral("E-50: "), QStringLiteral("E-max: "),
                                 QStringLiteral("To change the Lc/Loo value, enter a new value in the text box or move "
                                                "the slide bar (below) with the mouse.")};
    for (int i = 0; i < 6; ++i)
        lbl2DYRKnife[static_cast<std::size_t>(i)]->setText(captions[i]);
}

void frm2DYRKnife::Form_Activate(float axisMax)
{
    if (axisMax >= 0.0f)
        yrAxisMax_ = axisMax;
    if (surface_)
        txt2DYRKnife[1]->setText(surface_->mkText());
    // The Lc/Loo box keeps the value the curves were drawn for; 0.050 before
    // the first drawing.
    txt2DYRKnife[0]->setText(drawCount() > 0 ? drawnRatioText() : FormatNumber(0.05, QStringLiteral("#0.000")));
    // The box that holds the focus (the first in the tab order at first
    // opening) is left as the focus moves to the picture.
    QWidget* holder = focusWidget();
    if (holder != txt2DYRKnife[0] && holder != txt2DYRKnife[1])
        holder = holder ? nullptr : txt2DYRKnife[0];
    moveFocus(holder, pic2DYRKnife);
    // An M/K changed in the surface window meanwhile is drawn as if its box
    // had been left, so the curves always belong to the boxes.
    if (!showsCurrentDrawing())
        boxLeft(1);
}

bool frm2DYRKnife::readInputs(Inputs& in) const
{
    bool okRatio = false, okMK = false;
    in.ratio = ConvertTextToSingle(txt2DYRKnife[0]->text(), &okRatio);
    in.mk = ConvertTextToSingle(txt2DYRKnife[1]->text(), &okMK);
    return okRatio && okMK && in.mk > 0.0f && in.ratio >= 0.0f && in.ratio <= 1.0f;
}

double frm2DYRKnife::yieldAt(const Inputs& in, float e) const
{
    return RelativeYRKnife(in.mk, in.ratio, e);
}

double frm2DYRKnife::biomassAt(const Inputs& in, float e) const
{
    return RelativeBRKnife(in.mk, in.ratio, e);
}

float frm2DYRKnife::computeEmax(const Inputs& in)
{
    return ComputeEmaxKnife(table_, in.mk, in.ratio);
}

float frm2DYRKnife::computeE10(const Inputs& in, float emax)
{
    return ComputeE10Knife(table_, emax, in.mk, in.ratio);
}

void frm2DYRKnife::fillReportTexts(Out2DYRContent& c) const
{
    c.title = QStringLiteral("Relative Yield/Recruit Analysis (Knife-edge)");
}

bool frm2DYRKnife::boxLeft(int index)
{
    // The shared checks of the boxes refuse under the window's name.
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (index == 0) {
        if (!ClampTextBoxNumber(txt2DYRKnife[0], 0.001f, 0.999f, QStringLiteral("0.000"))) {
            refocusLater(txt2DYRKnife[0]);
            return false;
        }
        setSliderFromValue(ConvertTextToSingle(txt2DYRKnife[0]->text()));
    } else if (index == 1) {
        if (!ClampTextBoxNumber(txt2DYRKnife[1], kSmallestMK, 99.0f, QStringLiteral("0.000"))) {
            refocusLater(txt2DYRKnife[1]);
            return false;
        }
        yrAxisMax_ = MaxYRKnife(ConvertTextToSingle(txt2DYRKnife[1]->text()));
        hsrl2DYRKnife_Change();
    }
    return true;
}

void frm2DYRKnife::enterPressed(int index)
{
    if (index == 0)
        moveFocus(txt2DYRKnife[0], txt2DYRKnife[1]);
    else if (index == 1)
        moveFocus(txt2DYRKnife[1], hsrl2DYRKnife);
}
