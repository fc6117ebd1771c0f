/*
 * Shared part of the windows that draw Y'/R or B'/R as a surface over E and a length ratio. The
 * build functions create the controls, connectCommon wires them, and a change of an option goes
 * through PlotGraph. A computed grid reaches the chart through showSurface, which also records the
 * M/K text it was drawn with, so that a later report names the surface on show. Pointer moves over
 * the chart fill the read-out boxes, and a timer turns the chart while the spin option is on. The
 * 2D curves window and the printed report are made on demand.
 */
#include "analyses/ypr/YRSurfaceWindow.h"

#include "analyses/ypr/YRCurvesWindow.h"
#include "analyses/ypr/YRWindowParts.h"
#include "analyses/ypr/frmOut3DYR.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/Surface3D.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kInputStyle = QStringLiteral("background-color: rgb(255, 255, 192);");
// The printed chart, in pixels.
const QSize kPrintSize(1480, 1038);
} // namespace

// Creates the chart, the hidden print picture, the spin timer and the title, but places none of
// them in a layout here. Each is a child of this window, so Qt deletes them with it. The option,
// parameter and button groups come from the build functions below.
YRSurfaceWindow::YRSurfaceWindow(int gridSize, int inputs, QWidget* parent)
    : QWidget(parent), gridSize_(gridSize), inputs_(inputs)
{
    chtYRKnife = new Surface3D(this);
    chtYRKnife->setObjectName(QStringLiteral("chtYRKnife"));
    chtYRKnife->setMinimumSize(420, 340);
    pic3DYR = new PictureArea(this);
    pic3DYR->setObjectName(QStringLiteral("pic3DYR"));
    pic3DYR->hide();
    Timer1 = new QTimer(this);
    // Half a second between turns; showSurface starts and stops the timer.
    Timer1->setInterval(500);
    lblTitle = new QLabel(this);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    lblTitle->setFont(titleFont);
    sources_ = new ResultSources(this, ReloadSelectionUpdate());
}

YRSurfaceWindow::~YRSurfaceWindow()
{
    // The curves window goes with this one, with its frame in the workspace.
    if (curves_) {
        QWidget* frame = qobject_cast<QMdiSubWindow*>(curves_->parentWidget());
        (frame ? frame : curves_.data())->deleteLater();
    }
}

QGroupBox* YRSurfaceWindow::buildOptionsFrame()
{
    auto* frame = new QGroupBox(QStringLiteral("Options"), this);
    frame->setObjectName(QStringLiteral("Frame2"));
    auto* layout = new QVBoxLayout(frame);
    const QString checks[4] = {QStringLiteral("Isopleth"), QStringLiteral("Ceiling display"),
                               QStringLiteral("Floor display"), QStringLiteral("Spin plot")};
    for (int i = 0; i < 4; ++i) {
        chkYRKnife[static_cast<std::size_t>(i)] = new QCheckBox(checks[i], frame);
        chkYRKnife[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("chkYRKnife_%1").arg(i));
        layout->addWidget(chkYRKnife[static_cast<std::size_t>(i)]);
    }
    chkYRKnife[0]->setChecked(true);
    const QString options[2] = {QStringLiteral("Y'/R plot"), QStringLiteral("B'/R plot")};
    for (int i = 0; i < 2; ++i) {
        optYRKnife[static_cast<std::size_t>(i)] = new QRadioButton(options[i], frame);
        optYRKnife[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("optYRKnife_%1").arg(i));
        layout->addWidget(optYRKnife[static_cast<std::size_t>(i)]);
    }
    optYRKnife[0]->setChecked(true);
    hintLabel = new QLabel(QStringLiteral("Right-click the plot for more options."), frame);
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    layout->addWidget(hintLabel);
    return frame;
}

// One row per caption. The first inputs_ boxes take entries and the rest are read-outs.
// UpdateFooter writes to the boxes at inputs_, inputs_ + 1 and inputs_ + 2, so the captions must
// be the inputs followed by ratio, E and value, in that order: with inputs_ = 2 these are boxes 2,
// 3 and 4, from five captions.
QGroupBox* YRSurfaceWindow::buildParameterFrame(const QStringList& captions)
{
    auto* frame = new QGroupBox(QStringLiteral("Parameters"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* layout = new QGridLayout(frame);
    for (int i = 0; i < captions.size(); ++i) {
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("txtYRKnife_%1").arg(i));
        if (i < inputs_) {
            box->setStyleSheet(kInputStyle);
        } else {
            MakeReadOut(box);
        }
        auto* label = new QLabel(captions[i], frame);
        // The last caption belongs to the value box; showSurface switches its text between Y'/R
        // and B'/R.
        if (i == captions.size() - 1)
            valueLabel = label;
        layout->addWidget(label, i, 0);
        layout->addWidget(box, i, 1);
        txtYRKnife.push_back(box);
    }
    return frame;
}

QWidget* YRSurfaceWindow::buildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString captions[3] = {QStringLiteral("&2D Analysis"), QStringLiteral("&Print"), QStringLiteral("&Close")};
    layout->addStretch();
    for (int i = 0; i < 3; ++i) {
        cmdYRKnife[static_cast<std::size_t>(i)] = new QPushButton(captions[i], row);
        cmdYRKnife[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdYRKnife_%1").arg(i));
        layout->addWidget(cmdYRKnife[static_cast<std::size_t>(i)]);
        connect(cmdYRKnife[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdYRKnife_Click(i); });
    }
    return row;
}

// Call after buildOptionsFrame, which fills the two arrays walked here. The clicked signal comes
// from the user's action and not from setChecked, so setting an option in code does not redraw.
void YRSurfaceWindow::connectCommon()
{
    for (QCheckBox* box : chkYRKnife)
        connect(box, &QCheckBox::clicked, this, [this] { PlotGraph(); });
    for (QRadioButton* option : optYRKnife)
        connect(option, &QRadioButton::clicked, this, [this] { PlotGraph(); });
    connect(Timer1, &QTimer::timeout, this, &YRSurfaceWindow::Timer1_Timer);
    connect(chtYRKnife, &Surface3D::pointerMoved, this, &YRSurfaceWindow::onPointer);
}

QString YRSurfaceWindow::mkText() const
{
    return txtYRKnife[0]->text();
}

// Radio buttons with the same parent exclude each other, so testing the first is enough.
SurfaceQuantity YRSurfaceWindow::quantity() const
{
    return optYRKnife[0]->isChecked() ? SurfaceQuantity::Yield : SurfaceQuantity::Biomass;
}

void YRSurfaceWindow::showSurface(const YRSurfaceGrid& grid, const QString& yieldTitle, const QString& biomassTitle,
                                  const QString& yAxisTitle)
{
    Surface3D& chart = *chtYRKnife;
    chart.beginUpdate();
    chart.setSurfaceContours(true, true);
    const bool isopleth = chkYRKnife[0]->isChecked();
    chart.setIsopleth(isopleth);
    // Mesh and shading are the opposite of the isopleth display: exactly one of the two looks is
    // on.
    chart.setMeshVisible(!isopleth);
    chart.setShading(!isopleth);
    if (!isopleth) {
        chart.setAxisBoxVisible(true);
        chart.setAxisLabelsVisible(true);
    }
    chart.setFloorContours(chkYRKnife[2]->isChecked(), chkYRKnife[2]->isChecked());
    chart.setCeilingContours(chkYRKnife[1]->isChecked(), chkYRKnife[1]->isChecked());
    const bool yield = quantity() == SurfaceQuantity::Yield;
    lblTitle->setText(yield ? yieldTitle : biomassTitle);
    valueLabel->setText(yield ? QStringLiteral("Y'/R :") : QStringLiteral("B'/R :"));
    chart.setAxisTitles(QStringLiteral("Exploitation ratio (E)"), yAxisTitle,
                        yield ? QStringLiteral("Yield/recruit") : QStringLiteral("Biomass/recruit"));
    chart.setContourLevelCount(10);
    // Each row and column is laid out at the E and the length ratio it was computed for.
    chart.setGrid(grid.e, grid.ratio, grid.values);
    chart.endUpdate();
    // Kept apart from the input box, whose text can be edited after the drawing.
    drawnMK_ = mkText();
    // Starting a timer that already runs restarts its interval, so a redraw during spinning puts
    // the next turn off by up to half a second.
    if (chkYRKnife[3]->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

// Row and column count from 1. Anything outside the grid shows question marks, which onPointer
// uses on purpose by passing 0, 0.
void YRSurfaceWindow::UpdateFooter(int row, int column)
{
    QLineEdit* ratio = txtYRKnife[static_cast<std::size_t>(inputs_)];
    QLineEdit* e = txtYRKnife[static_cast<std::size_t>(inputs_ + 1)];
    QLineEdit* value = txtYRKnife[static_cast<std::size_t>(inputs_ + 2)];
    if (row < 1 || column < 1 || row > chtYRKnife->rowCount() || column > chtYRKnife->columnCount()) {
        ratio->setText(QStringLiteral("?"));
        e->setText(QStringLiteral("?"));
        value->setText(QStringLiteral("?"));
        return;
    }
    // Columns start at ratio 0 but rows start at one step of E. With gridSize_ = 10, column 4 is
    // ratio 0.3 and row 4 is E 0.4. The cast keeps the division from being done in integers.
    ratio->setText(FormatNumber(static_cast<double>(column - 1) / gridSize_, QStringLiteral("#0.0")));
    e->setText(FormatNumber(static_cast<double>(row) / gridSize_, QStringLiteral("#0.0")));
    value->setText(FormatNumber(chtYRKnife->value(row, column), QStringLiteral("#0.000")));
}

void YRSurfaceWindow::onPointer(const QPoint& pixel)
{
    if (chtYRKnife->rowCount() < 1)
        return;
    // The decision lies with DecideReadout; Keep leaves the last values standing in the boxes.
    const GridHit hit = chtYRKnife->gridPointAt(pixel);
    switch (DecideReadout(hit.row, hit.column, hit.distance, hit.inPlotArea)) {
    case ReadoutAction::Keep:
        break;
    case ReadoutAction::Show:
        UpdateFooter(hit.row, hit.column);
        break;
    case ReadoutAction::Unknown:
        UpdateFooter(0, 0);
        break;
    }
}

void YRSurfaceWindow::Timer1_Timer()
{
    // The angle is read back from the chart at each tick, so the spin goes on from wherever the
    // chart stands.
    chtYRKnife->setRotation(NextSpinAngle(static_cast<float>(chtYRKnife->rotation())));
}

void YRSurfaceWindow::cmdYRKnife_Click(int index)
{
    switch (index) {
    case k2DAnalysis:
        break; // each window computes its axis maximum and calls showCurves
    case kPrint:
        // While a surface is still being computed the request is only noted, and printWhenDrawn
        // carries it out. Several clicks in that time give one print.
        if (surfaceUnderWay())
            printWhenDrawn_ = true;
        else
            print();
        break;
    case kClose:
        CloseWithFrame(this);
        break;
    default:
        break;
    }
}

// Creates the curves window on the first call and reuses it while it exists, handing it the new
// axis maximum each time.
void YRSurfaceWindow::showCurves(float axisMax)
{
    if (!curves_) {
        curves_ = createCurvesWindow();
        curves_->setAttribute(Qt::WA_DeleteOnClose);
        // Inside the main window's workspace when this window is in one.
        QMdiArea* area = nullptr;
        for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QMdiArea*>(w);
        if (area) {
            // The workspace wraps the window in a frame that becomes its parent, which is why the
            // code below and the destructor look for the frame through parentWidget().
            QMdiSubWindow* sub = area->addSubWindow(curves_);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            // With curves_ as context object the connection ends when that window is destroyed.
            // The -1 stands in for an axis maximum, as none is computed on a mere activation.
            connect(area, &QMdiArea::subWindowActivated, curves_, [this, sub](QMdiSubWindow* active) {
                if (active == sub && curves_)
                    activateCurves(curves_, -1.0f);
            });
        }
    }
    // The axis maximum before the window shows: inside a workspace, showing
    // activates it, and that activation draws the first curves.
    if (auto* curves = qobject_cast<YRCurvesWindow*>(curves_.data()))
        curves->setYRAxisMax(axisMax);
    QWidget* frame = curves_->parentWidget() ? curves_->parentWidget() : curves_.data();
    frame->show();
    frame->raise();
    curves_->show();
    curves_->activateWindow();
    // Outside a workspace no activation signal is connected, so this call is needed there.
    activateCurves(curves_, axisMax);
}

std::unique_ptr<ReportWindow> YRSurfaceWindow::baseReport(const QString& title) const
{
    auto report = std::make_unique<frmOut3DYR>();
    report->SetReport(title, drawnMK_);
    return report;
}

void YRSurfaceWindow::printWhenDrawn()
{
    if (!printWhenDrawn_)
        return;
    // Cleared before printing so that one request cannot print twice.
    printWhenDrawn_ = false;
    print();
}

void YRSurfaceWindow::print()
{
    // The chart on white for the report, drawn straight into the picture: the
    // window's chart keeps its display colours and the clipboard is not used.
    pic3DYR->setPicture(chtYRKnife->renderImage(kPrintSize, Qt::white, Qt::black));
    auto report = buildReport();
    report->setSources(*sources_);
    OutputPlot(*pic3DYR, std::move(report));
}

void YRSurfaceWindow::closeEvent(QCloseEvent* event)
{
    // A closed window may live on as a hidden object, and its timer would go on turning the chart.
    Timer1->stop();
    if (curves_)
        CloseWithFrame(curves_);
    QWidget::closeEvent(event);
}
