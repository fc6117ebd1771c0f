#include "analyses/ypr/YRCurvesWindow.h"

#include "analyses/ypr/YRSurfaceWindow.h"

#include "common/ActionRefusal.h"
#include "common/NumericInput.h"
#include "graphics/AxisTicks.h"
#include "graphics/GraphDrawing.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString kInputStyle = QStringLiteral("background-color: rgb(255, 255, 192);");
// Colours as 0xBBGGRR.
constexpr GraphColor kRed = kColorRed;
constexpr GraphColor kGreen = 0x00FF00;
constexpr GraphColor kYellow = kColorYellow;

// The width, in pixels, of the room between the B'/R and Y'/R axes on a
// picture of that width or more.
constexpr float kAxesRoomPixels = 600.0f;

// The room between the two axes, in user units of a picture of that width.
float AxesRoom(int pictureWidth)
{
    return 20.0f * std::min(1.0f, kAxesRoomPixels / std::max(1.0f, static_cast<float>(pictureWidth)));
}

float PlotX(double e)
{
    return static_cast<float>(40.0 + 55.0 * e);
}

float BiomassY(double b)
{
    return static_cast<float>(85.0 - 70.0 * b);
}

QString Format3(double v)
{
    return FormatNumber(v, QStringLiteral("#0.000"));
}
} // namespace

YRCurvesWindow::YRCurvesWindow(int ratioBox, const std::vector<int>& inputBoxes, const QString& title,
                               QWidget* parent)
    : QWidget(parent), ratioBox_(ratioBox)
{
    setWindowTitle(QStringLiteral("2D Y/R and B/R Plot..."));
    auto* layout = new QVBoxLayout(this);
    lblYRKnife = new QLabel(title, this);
    QFont titleFont = lblYRKnife->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    lblYRKnife->setFont(titleFont);
    layout->addWidget(lblYRKnife);
    sources_ = new ResultSources(this, ReloadSelectionUpdate());

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraYRKnife"));
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < 6; ++i) {
        const bool input = std::find(inputBoxes.begin(), inputBoxes.end(), i) != inputBoxes.end();
        if (!input && i == 5)
            continue;
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("txt2DYRKnife_%1").arg(i));
        if (input) {
            box->setStyleSheet(kInputStyle);
            box->installEventFilter(this);
        } else {
            MakeReadOut(box);
        }
        txt2DYRKnife[static_cast<std::size_t>(i)] = box;
        lbl2DYRKnife[static_cast<std::size_t>(i == 5 ? 6 : i)] = new QLabel(frame);
    }
    lbl2DYRKnife[5] = new QLabel(frame);
    lbl2DYRKnife[5]->setWordWrap(true);
    // Inputs on the left, results on the right.
    int row = 0;
    for (int i : inputBoxes) {
        grid->addWidget(lbl2DYRKnife[static_cast<std::size_t>(i == 5 ? 6 : i)], row, 0);
        grid->addWidget(txt2DYRKnife[static_cast<std::size_t>(i)], row, 1);
        ++row;
    }
    for (int i = 2; i <= 4; ++i) {
        grid->addWidget(lbl2DYRKnife[static_cast<std::size_t>(i)], i - 2, 2);
        grid->addWidget(txt2DYRKnife[static_cast<std::size_t>(i)], i - 2, 3);
    }
    grid->addWidget(lbl2DYRKnife[5], 3, 0, 1, 4);
    hsrl2DYRKnife = new QScrollBar(Qt::Horizontal, frame);
    hsrl2DYRKnife->setObjectName(QStringLiteral("hsrl2DYRKnife"));
    hsrl2DYRKnife->setRange(1, 999);
    hsrl2DYRKnife->setSingleStep(10);
    hsrl2DYRKnife->setPageStep(20);
    hsrl2DYRKnife->setValue(1);
    hsrl2DYRKnife->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(hsrl2DYRKnife, 4, 0, 1, 4);
    layout->addWidget(frame);

    pic2DYRKnife = new PictureArea(this);
    pic2DYRKnife->setObjectName(QStringLiteral("pic2DYRKnife"));
    pic2DYRKnife->setMinimumSize(480, 360);
    pic2DYRKnife->setFocusPolicy(Qt::StrongFocus);
    pic2DYRKnife->installEventFilter(this);
    layout->addWidget(pic2DYRKnife, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QString captions[2] = {QStringLiteral("&Print"), QStringLiteral("&Close")};
    for (int i = 0; i < 2; ++i) {
        cmd2DYRKnife[static_cast<std::size_t>(i)] = new QPushButton(captions[i], this);
        cmd2DYRKnife[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmd2DYRKnife_%1").arg(i));
        buttons->addWidget(cmd2DYRKnife[static_cast<std::size_t>(i)]);
        connect(cmd2DYRKnife[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmd2DYRKnife_Click(i); });
    }
    layout->addLayout(buttons);
    // The slider's value changes by the user and by code alike draw the curves.
    connect(hsrl2DYRKnife, &QScrollBar::valueChanged, this, &YRCurvesWindow::hsrl2DYRKnife_Change);
    // Tab order: the inputs, then the slider.
    QWidget* previous = nullptr;
    for (int i : inputBoxes) {
        if (previous)
            setTabOrder(previous, txt2DYRKnife[static_cast<std::size_t>(i)]);
        previous = txt2DYRKnife[static_cast<std::size_t>(i)];
    }
    setTabOrder(previous, hsrl2DYRKnife);
}

void YRCurvesWindow::hsrl2DYRKnife_Change()
{
    txt2DYRKnife[static_cast<std::size_t>(ratioBox_)]->setText(Format3(hsrl2DYRKnife->value() / 1000.0));
    PlotBase();
}

void YRCurvesWindow::drawAtRatio(float value)
{
    const int position = std::clamp(static_cast<int>(std::nearbyint(static_cast<double>(value) * 1000.0)), 1, 999);
    if (position != hsrl2DYRKnife->value())
        hsrl2DYRKnife->setValue(position); // runs the slider handler
    else
        hsrl2DYRKnife_Change();
}

QStringList YRCurvesWindow::inputSignature() const
{
    QStringList texts;
    for (QLineEdit* box : txt2DYRKnife)
        if (box && !box->isReadOnly())
            texts << box->text();
    return texts;
}

void YRCurvesWindow::setSliderFromValue(float value)
{
    const int position = std::clamp(static_cast<int>(std::nearbyint(static_cast<double>(value) * 1000.0)), 1, 999);
    if (position != hsrl2DYRKnife->value())
        hsrl2DYRKnife->setValue(position); // runs the slider handler
}

void YRCurvesWindow::refocusLater(QWidget* box)
{
    // The focus goes back to the box that failed; the box it passes through
    // on the way is not "left" (nothing is computed for a failed input).
    returning_ = box;
    QTimer::singleShot(0, box, [this, box] {
        box->setFocus(Qt::OtherFocusReason);
        returning_ = nullptr;
    });
}

void YRCurvesWindow::moveFocus(QWidget* from, QWidget* to)
{
    const bool delivered = from && from->hasFocus();
    to->setFocus(Qt::OtherFocusReason);
    if (from && !delivered) {
        for (int i = 0; i < 6; ++i)
            if (txt2DYRKnife[static_cast<std::size_t>(i)] == from)
                boxLeft(i);
    }
}

bool YRCurvesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A picture taken to a width that moves the B'/R axis is drawn again for
    // the inputs it shows (its steps alone would put the axis at the old place).
    if (watched == pic2DYRKnife && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (showsCurrentDrawing() && AxesRoom(resize->oldSize().width()) != AxesRoom(resize->size().width()))
            PlotBase();
        return QWidget::eventFilter(watched, event);
    }
    for (int i = 0; i < 6; ++i) {
        if (watched != txt2DYRKnife[static_cast<std::size_t>(i)])
            continue;
        if (event->type() == QEvent::FocusOut) {
            if (!returning_ || watched == returning_)
                boxLeft(i);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enterPressed(i);
                return true;
            }
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void YRCurvesWindow::PlotBase()
{
    PictureArea& pic = *pic2DYRKnife;
    pic.setScale(0, 0, 100, 100);
    // 1. Frame and axes.
    pic.drawStyle = 0;
    pic.drawWidth = 1;
    pic.drawBox(0, 0, 100, 100, kColorWhite, true);
    pic.foreColor = kColorBlack;
    pic.drawLine(40, 85, 95, 85);
    pic.drawLine(40, 85, 40, 15);
    // The B'/R axis stands a fixed width left of the Y'/R axis, room for the
    // Y'/R numbers and title: 20 units of a picture up to kAxesRoomPixels
    // wide, those pixels on a wider one (20 units of a maximised picture left
    // the axis some 260 pixels away from its curves).
    const float room = AxesRoom(pic.width());
    const float biomassAxis = 40.0f - room;
    pic.drawLine(biomassAxis, 85, biomassAxis, 15);
    // 2. Axis titles, each three quarters of that room left of its axis.
    PrintRotatedText(pic, QStringLiteral("Relative Yield/ Recruit (Y'/ R)"), 900, 8, 40.0f - 0.75f * room, 70);
    PrintRotatedText(pic, QStringLiteral("Relative Biomass/ Recruit (B'/ R)"), 900, 8, biomassAxis - 0.75f * room,
                     75);
    PrintRotatedText(pic, QStringLiteral("Exploitation ratio (E)"), 0, 8, 55, 92);
    // 3. Mapping; a Y'/R axis maximum not above 0 gives no Y'/R scale.
    const bool yieldScale = yrAxisMax_ > 0.0f && std::isfinite(yrAxisMax_);
    const auto yieldY = [this](double y) { return static_cast<float>(85.0 - (70.0 / yrAxisMax_) * y); };
    // 4. E ticks.
    for (float e = 0.0f; e <= 1.1f; e += 0.2f) {
        const float x = PlotX(e);
        pic.drawLine(x, 85, x, 83);
        PrintTickLabelBelow(pic, FormatNumber(e, QStringLiteral("0.0")), 8, x, 85);
    }
    // 5. B'/R ticks; 0.50 in red.
    for (float v = 0.0f; v <= 1.1f; v += 0.25f) {
        pic.foreColor = v == 0.5f ? kRed : kColorBlack;
        const float y = BiomassY(v);
        PrintTickLabelLeft(pic, FormatNumber(v, QStringLiteral("0.00")), 8, biomassAxis, y);
        pic.drawLine(biomassAxis, y, biomassAxis + 1, y);
    }
    pic.foreColor = kColorBlack;
    // 6. Y'/R ticks: at most six steps of 0.01, 0.02, 0.05, 0.1, ..., so
    // that each label of two decimals names its own tick (a sixth of the top
    // would label 0.0067 and 0.0133 both "0.01").
    if (yieldScale) {
        for (const float v : RoundTicksUpTo(yrAxisMax_, 2, 6)) {
            const float y = yieldY(v);
            PrintTickLabelLeft(pic, FormatNumber(v, QStringLiteral("0.00")), 8, 40, y);
            pic.drawLine(40, y, 41, y);
        }
    }
    // 7. Inputs.
    Inputs in;
    if (!readInputs(in)) {
        pic.update();
        return;
    }
    // 8. Curves at E = 0, 0.1, ..., 1.0.
    pic.drawWidth = 2;
    float lastYx = 40, lastYy = 85, lastBx = 0, lastBy = 0;
    bool first = true;
    for (float e = 0.0f; e <= 1.04f; e += 0.1f) {
        const float x = PlotX(e);
        const float by = BiomassY(biomassAt(in, e));
        if (yieldScale) {
            const float yy = yieldY(yieldAt(in, e));
            pic.drawLine(lastYx, lastYy, x, yy);
            lastYx = x;
            lastYy = yy;
        }
        if (!first)
            pic.drawLine(lastBx, lastBy, x, by);
        lastBx = x;
        lastBy = by;
        first = false;
    }
    // 9. The table of the searches.
    pic.drawWidth = 1;
    FillYRTable(
        table_, [&](float e) { return yieldAt(in, e); }, [&](float e) { return biomassAt(in, e); });
    // 10. Reference points.
    const float e50 = ComputeE50(table_);
    const float emax = computeEmax(in);
    const float e10 = computeE10(in, emax);
    // 11. Reference lines, dashed.
    pic.drawStyle = 1;
    const auto referenceLines = [&](float e, float y, GraphColor color) {
        const float x = PlotX(e);
        pic.drawLine(40, y, x, y, color);
        pic.drawLine(x, y, x, 85, color);
    };
    if (yieldScale)
        referenceLines(e10, yieldY(yieldAt(in, e10)), kGreen);
    txt2DYRKnife[kE10Box]->setText(Format3(e10));
    referenceLines(e50, BiomassY(biomassAt(in, e50)), kRed);
    txt2DYRKnife[kE50Box]->setText(Format3(e50));
    if (yieldScale)
        referenceLines(emax, yieldY(yieldAt(in, emax)), kYellow);
    txt2DYRKnife[kEmaxBox]->setText(Format3(emax));
    pic.drawStyle = 0;
    afterDrawing(in);
    drawnInputs_ = in;
    for (std::size_t i = 0; i < drawnTexts_.size(); ++i)
        drawnTexts_[i] = txt2DYRKnife[i] ? txt2DYRKnife[i]->text() : QString();
    drawnSignature_ = inputSignature();
    ++drawCount_;
    pic.update();
}

std::unique_ptr<frmOut2DYR> YRCurvesWindow::BuildReport()
{
    // The report belongs to the last drawing: its parameters are the ones the
    // reference points in the result boxes were computed for, whatever the
    // boxes hold now. Before any drawing there is nothing to report.
    if (drawCount_ == 0) {
        RefuseNothingToPrint();
        return nullptr;
    }
    const Inputs& in = drawnInputs_;
    Out2DYRContent content;
    content.mkText = drawnTexts_[1];
    content.ratioText = drawnTexts_[static_cast<std::size_t>(ratioBox_)];
    content.emaxText = txt2DYRKnife[kEmaxBox]->text();
    content.e10Text = txt2DYRKnife[kE10Box]->text();
    content.e50Text = txt2DYRKnife[kE50Box]->text();
    fillReportTexts(content);
    for (int k = 0; k < 10; ++k) {
        const float e = Out2DYRRowE(k);
        content.yieldText[static_cast<std::size_t>(k)] = Format3(yieldAt(in, e));
        content.biomassText[static_cast<std::size_t>(k)] = Format3(biomassAt(in, e));
    }
    auto report = std::make_unique<frmOut2DYR>();
    report->SetReport(content);
    report->setSources(*sources_);
    return report;
}

void YRCurvesWindow::cmd2DYRKnife_Click(int index)
{
    if (index == kClose) {
        CloseWithFrame(this);
        return;
    }
    if (index != kPrint)
        return;
    std::unique_ptr<frmOut2DYR> report = BuildReport();
    if (report)
        OutputPlot(*pic2DYRKnife, std::move(report));
}
