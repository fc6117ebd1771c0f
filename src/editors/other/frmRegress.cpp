/*
 * Fits the chosen function to the points of the active XY file and shows the figures and the plot.
 * Each run goes through choose, which reads, fits and plans the plot in a local Results and moves
 * it into shown_ only when every step has succeeded; display and draw then work from there.
 * ResultSources watches the file behind shown_ and, through its changed signal, empties both
 * shown_ and the window. Any call into it can therefore take the results away, so the methods look
 * at shown_ again afterwards. Printing uses the texts and the picture already made and computes
 * nothing anew.
 */
#include "editors/other/frmRegress.h"

#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/ResultSources.h"
#include "common/SignificantDigits.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "graphics/GraphDrawing.h"
#include "graphics/GraphRecords.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"
#include "storage/ReadStamp.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmRegress", frmRegress)

namespace {
const QString kNoXYFile = QStringLiteral("This routine requires two-column regression data file (XYF). Please load "
                                         "before proceeding.");
} // namespace

frmRegress::frmRegress(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRegress"));
    setWindowTitle(QStringLiteral("Regression Analysis..."));
    // The window deletes itself when closed, so other code must not delete it or keep a plain
    // pointer to it past that point.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Regression Analysis"), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    outer->addWidget(Label1);

    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    picRegress = new PictureArea(this);
    picRegress->setObjectName(QStringLiteral("picRegress"));
    // At 15 twips to the pixel, 5100 / 15 = 340 and 4785 / 15 = 319.
    picRegress->setMinimumSize(340, 319); // 5100 × 4785 twips
    picRegress->setBackColor(kColorWhite);
    middle->addWidget(picRegress, 1);

    Frame1 = new QGroupBox(QStringLiteral("Options"), this);
    auto* options = new QVBoxLayout(Frame1);
    Label2 = new QLabel(QStringLiteral("Regression Formula"), Frame1);
    options->addWidget(Label2);
    cmbRegress = new QComboBox(Frame1);
    cmbRegress->setObjectName(QStringLiteral("cmbRegress"));
    // The order of the texts matters: row 0 is function 1, and the code converts between the two
    // by adding or taking away 1.
    cmbRegress->addItems(RegressionFunctionTexts());
    QPalette yellow = cmbRegress->palette();
    yellow.setColor(QPalette::Base, QColor(255, 255, 192));
    cmbRegress->setPalette(yellow);
    options->addWidget(cmbRegress);
    Frame2 = new QGroupBox(QStringLiteral("Results"), Frame1);
    auto* results = new QGridLayout(Frame2);
    const char* const labels[11] = {"No. of observations:", "Intercept (a):", "Std. dev. of 'a':", "CI of intercept:",
                                    "Slope (b):", "Std. dev. of 'b':", "CI of slope:", "Correlation coef. (r):",
                                    "CI of r:", "", "r\u00b2:"};
    // The label of each box from the top; the intervals take two boxes.
    const int labelOfBox[13] = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 10, 8, 8};
    for (int i = 0; i < 11; ++i)
        lblRegress[static_cast<std::size_t>(i)] = new QLabel(QString::fromUtf8(labels[i]), Frame2);
    // A label is placed only where it differs from that of the box above. Boxes 3 and 4 both have
    // label 3, so row 4 shows a box alone. Label 10 (r²) belongs to box 10, between r in box 9 and
    // its interval in boxes 11 and 12. The test for i == 0 also keeps the lookup from reading
    // before the array.
    for (int i = 0; i < 13; ++i) {
        auto* box = new QLineEdit(Frame2);
        MakeReadOut(box);
        box->setObjectName(QStringLiteral("txtRegress%1").arg(i));
        box->setAlignment(Qt::AlignRight);
        txtRegress[static_cast<std::size_t>(i)] = box;
        if (i == 0 || labelOfBox[i] != labelOfBox[i - 1])
            results->addWidget(lblRegress[static_cast<std::size_t>(labelOfBox[i])], i, 0);
        results->addWidget(box, i, 1);
    }
    // This label has no text and no box uses it, so it was not put in the layout; left visible it
    // would lie over the corner of the group.
    lblRegress[9]->hide();
    options->addWidget(Frame2);
    options->addStretch();
    middle->addWidget(Frame1);

    auto* buttons = new QHBoxLayout;
    cmdRegress = {new QPushButton(QStringLiteral("&Print"), this), new QPushButton(QStringLiteral("&Close"), this)};
    buttons->addWidget(cmdRegress[0]);
    buttons->addWidget(cmdRegress[1]);
    buttons->addStretch();
    outer->addLayout(buttons);
    // A reference to the array's own element, so that the new box is stored in txtTitle and not in
    // a copy of the pointer.
    for (auto*& t : txtTitle) {
        t = new QLineEdit(this);
        t->hide();
    }

    // Results of a file that has changed are dropped.
    sources_ = new ResultSources(this, QStringLiteral("Please choose a function to compute them again."));
    lblOutOfDate = sources_->notice();
    // Clearing shown_ as well as the window keeps display and print from bringing back figures of
    // the earlier file contents.
    connect(sources_, &ResultSources::changed, this, [this] {
        shown_.reset();
        clearDisplay();
    });
    // The activated signal comes from a choice by the user, even of the row already selected, and
    // not from setCurrentIndex. Choosing the same function again therefore reads the file anew,
    // while restoreList starts no run.
    connect(cmbRegress, &QComboBox::activated, this, [this](int index) { choose(index + 1); });
    connect(cmdRegress[0], &QPushButton::clicked, this, &frmRegress::print);
    connect(cmdRegress[1], &QPushButton::clicked, this, &QWidget::close);

    picRegress->setScale(0, 0, 100, 100);
    picRegress->clear();
    cmbRegress->setCurrentIndex(0);
    // Setting the index above starts nothing, so the first run is called directly. Its message or
    // its request for a constant can thus appear while the window is still being constructed.
    choose(1);
}

void frmRegress::restoreList()
{
    const QSignalBlocker block(cmbRegress);
    // With nothing shown there is no function to go back to, and the list stays on the row just
    // chosen.
    if (shown_)
        cmbRegress->setCurrentIndex(shown_->function - 1);
}

bool frmRegress::resultsCurrent()
{
    if (!shown_)
        return false;
    sources_->current(); // drops them when their file has changed
    // Asked again, since the call above can run the handler that resets shown_.
    return shown_.has_value();
}

void frmRegress::choose(int function)
{
    const QString path = ActiveFilePath();
    // Checked before anything is cleared, so results on display survive a choice made while
    // another kind of file is active. Case is ignored: "xyf" passes too.
    if (QFileInfo(path).suffix().compare(QLatin1String("XYF"), Qt::CaseInsensitive) != 0) {
        ShowMessage(kNoXYFile, MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        restoreList();
        return;
    }
    // A new run empties the results. One that ends without a fit (a refused
    // or cancelled constant, data the function cannot take) shows the
    // previous results again while their file is unchanged.
    clearDisplay();
    // Puts the window back in order before the message opens, so the user reads it over the
    // earlier results. An empty message stands for a cancelled constant and shows no box.
    auto refuse = [this](const QString& message) {
        if (resultsCurrent())
            display(*shown_);
        restoreList();
        if (!message.isEmpty())
            ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("invalid Input"));
    };
    // Filled apart from shown_, which still holds the previous results for refuse to show again.
    Results run;
    run.function = function;
    // Taken before the read: a stamp taken afterwards could belong to a newer file than the points
    // if a save fell between the two.
    run.stamp = StampForRead(path);
    QString message;
    if (!ReadXYPoints(path, run.points, &message))
        return refuse(message);
    QString constant;
    if (RegressionNeedsConstant(function)) {
        constant = InputBox(QStringLiteral("Enter constant (C) to use."), RegressionConstantTitle(function),
                            RegressionConstantDefault(function, run.points));
        // An empty answer ends the run like a cancel, so clearing the box and confirming it does
        // not select the default constant.
        if (constant.isEmpty())
            return refuse(QString());
    }
    RegressionFit fit;
    if (const auto refusal = FitRegressionFunction(function, run.points, constant, fit))
        return refuse(*refusal);
    // Planned before the results are accepted, so a fit that cannot be plotted is refused as a
    // whole and no figures appear without their graph.
    if (const auto refusal = PlanRegressionPlot(run.points, fit, run.plot))
        return refuse(*refusal);
    run.texts = RegressionResultTexts(fit);

    // Stamped once settled and before it was read: a change from then on
    // drops these results.
    shown_ = std::move(run);
    sources_->record(shown_->stamp);
    // The changed handler may have emptied shown_ while the stamp was being recorded; using it
    // below would then be undefined.
    if (!shown_)
        return;
    display(*shown_);
    if (shown_->points.incomplete > 0)
        ShowMessage(QStringLiteral("%1 of the file's points had no X or no Y and were left out of the regression.")
                        .arg(shown_->points.incomplete),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Incomplete Points"));
}

// Must be given the results held in shown_: restoreList and the heading in draw take the function
// from there, not from the argument.
void frmRegress::display(const Results& results)
{
    txtTitle[0]->setText(results.points.title);
    txtTitle[1]->setText(results.points.xLabel);
    txtTitle[2]->setText(results.points.yLabel);
    for (std::size_t i = 0; i < results.texts.size(); ++i)
        txtRegress[i]->setText(results.texts[i]);
    restoreList();
    draw(results.points, results.plot);
}

// Leaves shown_ alone, which is what lets a refused run display the previous results again.
void frmRegress::clearDisplay()
{
    for (QLineEdit* box : txtRegress)
        box->clear();
    picRegress->setScale(0, 0, 100, 100);
    picRegress->drawBox(0, 0, 100, 100, kColorWhite, true);
}

// The picture is 100 by 100 units with y growing downwards. The axes meet at (20, 85) and run
// right to x = 95 and up to y = 15. Ticks, points and curve pieces in the plan are already in
// these units, so nothing is scaled here; a change to the axes has to be matched in
// PlanRegressionPlot.
void frmRegress::draw(const XYPoints& points, const RegressionPlot& plot)
{
    PictureArea& p = *picRegress;
    p.setScale(0, 0, 100, 100);
    p.drawBox(0, 0, 100, 100, kColorWhite, true);
    p.drawWidth = 1;
    p.drawLine(20, 85, 95, 85, kColorBlack);
    p.drawLine(20, 85, 20, 15, kColorBlack);
    PrintRotatedText(p, points.title, 0, 10, 5, 2);
    PrintRotatedText(p, QStringLiteral("Function: ") + cmbRegress->itemText(shownFunction() - 1), 0, 10, 5, 6);
    PrintRotatedText(p, points.yLabel, 900, 8, 5, 55);
    PrintRotatedText(p, points.xLabel, 0, 8, plot.xLabelLeft, 92);
    // Pairs each tick's position in the picture with its value in the data's units, written with
    // the decimals chosen for that axis.
    const auto row = [](const std::vector<RegressionPlot::Tick>& ticks, int decimals) {
        std::vector<TickLabel> labels;
        for (const auto& t : ticks)
            labels.push_back({t.value, static_cast<float>(t.at), FormatDecimals(t.value, decimals)});
        return labels;
    };
    // The marks point into the plot, from x = 20 to 22 here and from y = 85 up to 83 on the other
    // axis, which leaves the outer side to the labels.
    for (const auto& t : plot.yTicks)
        p.drawLine(20, static_cast<float>(t.at), 22, static_cast<float>(t.at), kColorBlack);
    PrintTickLabelRowLeft(p, row(plot.yTicks, plot.yDecimals), plot.yStep, 8, 20);
    for (const auto& t : plot.xTicks)
        p.drawLine(static_cast<float>(t.at), 85, static_cast<float>(t.at), 83, kColorBlack);
    PrintTickLabelRowBelow(p, row(plot.xTicks, plot.xDecimals), plot.xStep, 8, 85);
    p.fillStyle = 0;
    p.fillColor = kColorYellow;
    for (const QPointF& q : plot.points)
        p.drawCircle(static_cast<float>(q.x()), static_cast<float>(q.y()), 1.1F);
    // The fill settings stay on the picture area after the circles, so the style is changed back
    // before the curve.
    p.fillStyle = 1;
    // Each piece is drawn by itself and nothing joins it to the next, so a gap between two pieces
    // stays open.
    for (const QLineF& piece : plot.curve)
        p.drawLine(static_cast<float>(piece.x1()), static_cast<float>(piece.y1()), static_cast<float>(piece.x2()),
                   static_cast<float>(piece.y2()), kColorBlack);
}

void frmRegress::print()
{
    // Never results of a file that has changed since they were computed.
    if (!sources_->confirmCurrent() || !shown_)
        return;
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutRegress"));
    report->setSources(*sources_);
    report->setHeaderLine(1, QStringLiteral("Tanvo II: Orv-Tessik Stock Assessment Tools"));
    report->setHeaderLine(2, QStringLiteral("Regression Analysis (Function: ") +
                                 cmbRegress->itemText(shown_->function - 1) + QStringLiteral(")"));
    report->setGeneratedToday();
    // The file the results were computed from, which another window may no longer have in front.
    const QString path = shown_->stamp.path();
    // Indexes follow the boxes of the window: 0 the count, 1 to 4 the intercept with its deviation
    // and interval, 5 to 8 the same for the slope, 9 r, 10 r², 11 and 12 the interval of r.
    auto t = [this](int i) { return shown_->texts[static_cast<std::size_t>(i)]; };
    report->addValue(QStringLiteral("Filename: "), path.isEmpty() ? QStringLiteral(" ") : path);
    report->addValue(QStringLiteral("Parameters"), QStringLiteral("Value\tstd. dev.\tC.I."));
    report->addValue(QStringLiteral("No. of observations:"), t(0));
    report->addValue(QStringLiteral("Intercept (a)"), t(1) + '\t' + t(2) + '\t' + t(3) + '\t' + t(4));
    report->addValue(QStringLiteral("Slope (b):"), t(5) + '\t' + t(6) + '\t' + t(7) + '\t' + t(8));
    // The two tabs leave the "std. dev." column empty, as r has no such figure, and keep its
    // interval under "C.I.".
    report->addValue(QStringLiteral("Correlation coef. (r):"), t(9) + "\t\t" + t(11) + '\t' + t(12));
    report->addValue(QStringLiteral("r^2:"), t(10));
    // Takes the picture as drawn in the window and ownership of the report, which must not be used
    // after this call.
    OutputPlot(*picRegress, std::move(report));
}
