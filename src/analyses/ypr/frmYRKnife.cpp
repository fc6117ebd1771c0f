#include "analyses/ypr/frmYRKnife.h"

#include "analyses/ypr/frm2DYRKnife.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "graphics/ReportWindow.h"
#include "graphics/Surface3D.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    txtYRKnife[0]->setText(FormatNumber(1.0, QStringLiteral("0.00")));
    connect(txtYRKnife[0], &QLineEdit::textChanged, this, &frmYRKnife::txtYRKnife_Change);
    PlotGraph();
}

void frmYRKnife::txtYRKnife_Change()
{
    bool ok = false;
    const float mk = ConvertTextToSingle(txtYRKnife[0]->text(), &ok);
    if (ok && mk > 0.0f)
        PlotGraph();
}

void frmYRKnife::PlotGraph()
{
    bool ok = false;
    const float mk = ConvertTextToSingle(txtYRKnife[0]->text(), &ok);
    if (!ok || !(mk > 0.0f))
        return; // the formulas divide by M/K: the last surface stays
    showSurface(KnifeEdgeSurface(mk, kGridSize, quantity()),
                QStringLiteral("Relative Yield Per Recruit Analyses (Knife-edge Selection)"),
                QStringLiteral("Relative Biomass Per Recruit Analyses (Knife-edge Selection)"), QStringLiteral("Lc/Loo"));
}

void frmYRKnife::open2D()
{
    if (const ScopedRefusalTitle named(WindowNameOf(this)); !ValidateMK(txtYRKnife[0]->text()))
        return;
    yrAxisMax_ = KnifeEdgeAxisMax(ConvertTextToSingle(txtYRKnife[0]->text()));
    showCurves(yrAxisMax_);
}

QWidget* frmYRKnife::createCurvesWindow()
{
    return new frm2DYRKnife(this);
}

void frmYRKnife::activateCurves(QWidget* curves, float axisMax)
{
    if (auto* window = qobject_cast<frm2DYRKnife*>(curves))
        window->Form_Activate(axisMax);
}

std::unique_ptr<ReportWindow> frmYRKnife::buildReport() const
{
    return baseReport(QStringLiteral("Relative Yield/Recruit Analysis (Knife-edge Selection)"));
}
