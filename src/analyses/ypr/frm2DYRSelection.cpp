#include "analyses/ypr/frm2DYRSelection.h"

#include "analyses/ypr/YRSurfaces.h"
#include "analyses/ypr/SelectionSurfaceWindow.h"
#include "common/ActionRefusal.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "datafiles/SharedData.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

frm2DYRSelection::frm2DYRSelection(SelectionSurfaceWindow* surface, QWidget* parent)
    : YRCurvesWindow(5, {0, 1, 5}, QStringLiteral("Relative Y/R and B/R (Selection Ogive)"), parent),
      surface_(surface)
{
    setObjectName(QStringLiteral("frm2DYRSelection"));
    const QString captions[7] = {QStringLiteral("Loo: "),  QStringLiteral("M/K: "),  QStringLiteral("E-10: "),
                                 QStringLiteral("E-50: "), QStringLiteral("E-max: "),
                                 QStringLiteral("To change the L50/Loo value, enter a new value in the text box or "
                                                "move the slide bar (below) with the mouse."),
                                 QStringLiteral("L50/Loo: ")};
    for (int i = 0; i < 7; ++i)
        lbl2DYRKnife[static_cast<std::size_t>(i)]->setText(captions[i]);
    lblSelectionFile = new QLabel(this);
    lblSelectionFile->setObjectName(QStringLiteral("lblSelectionFile"));
    lblSelectionFile->setWordWrap(true);
    // Below the title, above the notice line.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, lblSelectionFile);
}

void frm2DYRSelection::FollowSurface(bool inputsPass)
{
    // Inputs the surface window refused are not drawn here either (nor
    // refused a second time): the curves stay, saying what they belong to.
    if (inputsPass)
        Form_Activate(-1.0f);
    showWhetherCurrent();
}

SelectionSnapshot frm2DYRSelection::snapshot() const
{
    SelectionSnapshot s;
    if (!surface_)
        return s;
    s.data = surface_->selectionData();
    s.file = surface_->selectionFile();
    s.stamps = surface_->sourceFiles();
    s.key = QStringList{s.file, QString::number(surface_->loadCount()), surface_->l50Text(), surface_->l75Text()};
    return s;
}

QString frm2DYRSelection::notCurrentText() const
{
    const SelectionSnapshot* drawn = drawnInputs().selection.get();
    if (!drawn || drawn->key == snapshot().key)
        return YRCurvesWindow::notCurrentText();
    return QStringLiteral("The curves and E values shown were drawn from the selection file %1 as the "
                          "selection-ogive window held it then, not from the selection data it holds now.")
        .arg(QDir::toNativeSeparators(drawn->file));
}

void frm2DYRSelection::Form_Activate(float axisMax)
{
    if (axisMax >= 0.0f)
        yrAxisMax_ = axisMax;
    if (surface_) {
        txt2DYRKnife[1]->setText(surface_->mkText());
        txt2DYRKnife[0]->setText(surface_->looText());
    }
    // The L50/Loo box keeps the value the curves were drawn for; before the
    // first drawing it shows the loaded ogive's L50/Loo.
    const bool drawn = drawCount() > 0;
    txt2DYRKnife[5]->setText(drawn ? drawnRatioText() : FormatNumber(InitialRatio(), QStringLiteral("#0.000")));
    if (showsCurrentDrawing() || !ValidateInputs2D())
        return;
    // First opening, or Loo, M/K or the retention lengths changed in the
    // surface window: the curves are drawn for what the boxes show.
    // The surface window's axis maximum stands when it gave one (before the
    // first drawing it was set before the window showed).
    if (drawn && axisMax < 0.0f)
        takeAxisFromData();
    // Opened over many classes without an axis maximum: the surface window's
    // scan of it is left to the first drawing's worker.
    if (!drawn && axisMax < 0.0f && yrAxisMax_ < 0.0f) {
        axisScan_ = AxisScan::Surface;
        surfaceLoo_ = CurrentLoo;
    }
    drawAtRatio(ConvertTextToSingle(txt2DYRKnife[5]->text()));
}

float frm2DYRSelection::InitialRatio() const
{
    bool okL50 = false, okLoo = false;
    const float l50 = surface_ ? ConvertTextToSingle(surface_->l50Text(), &okL50) : 0.0f;
    const float loo = surface_ ? ConvertTextToSingle(surface_->looText(), &okLoo) : 0.0f;
    if (!okL50 || !okLoo || l50 <= 0.0f || loo <= 0.0f || l50 >= loo)
        return 0.05f;
    // As the slider holds it: thousandths from 0.001 to 0.999.
    return static_cast<float>(std::clamp(std::nearbyint(static_cast<double>(l50) / loo * 1000.0), 1.0, 999.0) / 1000.0);
}

QStringList frm2DYRSelection::inputSignature() const
{
    // Another selection file gives other curves, whatever retention lengths
    // it shares, and so does the same file loaded again.
    return YRCurvesWindow::inputSignature() + snapshot().key;
}

void frm2DYRSelection::enterPressed(int index)
{
    // Enter applies a typed value as Tab does: the focus moves on and the box is left.
    if (index == 0)
        moveFocus(txt2DYRKnife[0], txt2DYRKnife[1]);
    else if (index == 1)
        moveFocus(txt2DYRKnife[1], txt2DYRKnife[5]);
    else if (index == 5)
        moveFocus(txt2DYRKnife[5], hsrl2DYRKnife);
}

SelectionData frm2DYRSelection::data() const
{
    return surface_ ? surface_->selectionData() : SelectionData{};
}

bool frm2DYRSelection::readInputs(Inputs& in) const
{
    bool okLoo = false, okMK = false, okRatio = false;
    in.loo = ConvertTextToSingle(txt2DYRKnife[0]->text(), &okLoo);
    in.mk = ConvertTextToSingle(txt2DYRKnife[1]->text(), &okMK);
    in.ratio = ConvertTextToSingle(txt2DYRKnife[5]->text(), &okRatio);
    // The drawing, its report and any worker computing it keep the selection data as it is now.
    in.selection = std::make_shared<const SelectionSnapshot>(snapshot());
    const SelectionData& d = in.selection->data;
    // The formulas need classes of a constant step and an ogive that rises.
    return okLoo && okMK && okRatio && in.loo > 0.0f && in.mk > 0.0f && d.rowCount >= 2 && d.classWidth > 0.0f &&
           d.l50 > 0.0f && d.l75 > d.l50;
}

double frm2DYRSelection::yieldAt(const Inputs& in, float e) const
{
    float ratio = in.ratio;
    return RelativeYRSelection(in.mk, ratio, in.loo, e, in.selection->data);
}

double frm2DYRSelection::biomassAt(const Inputs& in, float e) const
{
    float ratio = in.ratio;
    return RelativeBRSelection(in.mk, ratio, in.loo, e, in.selection->data);
}

float frm2DYRSelection::computeEmax(const Inputs& in)
{
    return ComputeEmaxSelection(table_, in.mk, in.loo, in.ratio, in.selection->data);
}

float frm2DYRSelection::computeE10(const Inputs& in, float emax)
{
    return ComputeE10Selection(table_, emax, in.mk, in.loo, in.ratio, in.selection->data);
}

namespace {
// From this many selection classes a drawing is computed on a worker: each
// of its some 200 values of Y'/R and B'/R sums over every class, about 25
// milliseconds a thousand classes for the whole drawing, so that fewer are
// drawn at once as before.
constexpr int kWorkerClasses = 5000;

// The retention lengths a drawing of these inputs reports (those at E = 0.5).
SelectionUsed usedAtHalf(float mk, float ratio, float loo, const SelectionData& data)
{
    float e = 0.5f;
    SelectionUsed used;
    RelativeYRSelection(mk, ratio, loo, e, data, &used);
    return used;
}
} // namespace

void frm2DYRSelection::takeAxisFromData()
{
    if (data().rowCount >= kWorkerClasses) {
        axisScan_ = AxisScan::Curves; // taken by the next drawing's worker
        return;
    }
    axisScan_ = AxisScan::None;
    yrAxisMax_ = static_cast<float>(
        MaxYRSelection(ConvertTextToSingle(txt2DYRKnife[1]->text()), ConvertTextToSingle(txt2DYRKnife[0]->text()), data()));
}

std::optional<YRCurvesWindow::WorkerCurves> frm2DYRSelection::workerCurves(const Inputs& in) const
{
    if (in.selection->data.rowCount < kWorkerClasses)
        return std::nullopt;
    // The worker computes on the copy of the classes the inputs hold.
    const std::shared_ptr<const SelectionData> d(in.selection, &in.selection->data);
    WorkerCurves work;
    work.yield = [in, d](float e) {
        float ratio = in.ratio;
        return RelativeYRSelection(in.mk, ratio, in.loo, e, *d);
    };
    work.biomass = [in, d](float e) {
        float ratio = in.ratio;
        return static_cast<double>(RelativeBRSelection(in.mk, ratio, in.loo, e, *d));
    };
    work.used = [in, d] { return usedAtHalf(in.mk, in.ratio, in.loo, *d); };
    const float mk = ConvertTextToSingle(txt2DYRKnife[1]->text());
    if (axisScan_ == AxisScan::Curves) {
        const float loo = ConvertTextToSingle(txt2DYRKnife[0]->text());
        work.axisMax = [mk, loo, d](const SelectionRunControl& control) {
            return static_cast<float>(MaxYRSelection(mk, loo, *d, control));
        };
        work.axisPoints = kMaxYRSelectionPoints;
    } else if (axisScan_ == AxisScan::Surface) {
        work.axisMax = [mk, loo = surfaceLoo_, d](const SelectionRunControl& control) {
            return SelectionAxisMax(mk, loo, *d, nullptr, control);
        };
        work.axisPoints = kSelectionAxisMaxPoints;
    }
    return work;
}

void frm2DYRSelection::afterDrawing(const Inputs& in, const SelectionUsed* workerUsed)
{
    // The retention lengths of this drawing's L50/Loo, for the analyses that read them.
    CurrentLoo = in.loo;
    // The file the curves come from, as it was read.
    sources_->record(in.selection->stamps);
    lblSelectionFile->setText(QStringLiteral("Selection file: ") + QDir::toNativeSeparators(in.selection->file));
    if (workerUsed)
        axisScan_ = AxisScan::None; // the worker took it
    const SelectionUsed used = workerUsed ? *workerUsed : usedAtHalf(in.mk, in.ratio, in.loo, in.selection->data);
    CurrentL50 = used.l50;
    if (used.l75Set)
        CurrentL75 = used.l75;
}

bool frm2DYRSelection::ValidateInputs2D()
{
    // The shared checks of the inputs refuse under the window's name.
    const ScopedRefusalTitle named(WindowNameOf(this));
    if (txt2DYRKnife[0]->text().isEmpty() || txt2DYRKnife[1]->text().isEmpty() || txt2DYRKnife[5]->text().isEmpty() ||
        !surface_ || surface_->l50Text().isEmpty() || surface_->l75Text().isEmpty())
        return false;
    if (!ValidateSelectionInputs(txt2DYRKnife[0]->text(), txt2DYRKnife[1]->text(), surface_->l50Text(),
                                 surface_->l75Text(), WindowNameOf(this)))
        return false;
    if (ConvertTextToSingle(surface_->l75Text()) == ConvertTextToSingle(surface_->l50Text())) {
        ShowMessage(QStringLiteral("The 75% retention length must be larger than the 50% retention length. "
                                   "Please correct input."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    }
    return surface_->hasSelection();
}

void frm2DYRSelection::fillReportTexts(Out2DYRContent& c) const
{
    c.title = QStringLiteral("Relative Yield/Recruit Analysis (Selection Ogive)");
    c.ratioLabel = QStringLiteral("L50/Loo:");
    // L50/Loo means nothing without the Loo and the ogive it was drawn with.
    c.looText = drawnText(0);
    c.selectionFile = drawnInputs().selection ? drawnInputs().selection->file : QString();
    // And the ogive's retention lengths, as the surface window showed them
    // for the drawing (its key: file, load, L-50, L-75).
    if (drawnInputs().selection && drawnInputs().selection->key.size() > 3) {
        c.l50Text = drawnInputs().selection->key[2];
        c.l75Text = drawnInputs().selection->key[3];
    }
}

bool frm2DYRSelection::boxLeft(int index)
{
    if (index != 0 && index != 1 && index != 5)
        return true;
    // Inputs refused a moment ago and left unchanged (the user going to the
    // box to correct it): their message has been read.
    const QStringList inputs = inputSignature();
    if (!refusedInputs_.isEmpty() && inputs == refusedInputs_)
        return false;
    if (!ValidateInputs2D()) {
        refusedInputs_ = inputs;
        return false;
    }
    refusedInputs_.clear();
    takeAxisFromData();
    if (index != 5) {
        hsrl2DYRKnife_Change();
        return true;
    }
    // The slider holds 1 to 999 (L50/Loo 0.001 to 0.999).
    bool ok = false;
    const float value = ConvertTextToSingle(txt2DYRKnife[5]->text(), &ok);
    if (!ok) {
        ShowMessage(QStringLiteral("Invalid number."), MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return false;
    }
    setSliderFromValue(std::clamp(value, 0.001f, 0.999f));
    return true;
}
