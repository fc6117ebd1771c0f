#include "editors/other/frmRegress.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "graphics/GraphDrawing.h"
#include "graphics/GraphRecords.h"
#include "graphics/PictureArea.h"
#include "graphics/PlotOutput.h"
#include "graphics/ReportWindow.h"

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
    picRegress->setMinimumSize(340, 319); // 5100 × 4785 twips
    picRegress->setBackColor(kColorWhite);
    middle->addWidget(picRegress, 1);

    Frame1 = new QGroupBox(QStringLiteral("Options"), this);
    auto* options = new QVBoxLayout(Frame1);
    Label2 = new QLabel(QStringLiteral("Regression Formula"), Frame1);
    options->addWidget(Label2);
    cmbRegress = new QComboBox(Frame1);
    cmbRegress->setObjectName(QStringLiteral("cmbRegress"));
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
    for (int i = 0; i < 13; ++i) {
        auto* box = new QLineEdit(Frame2);
        box->setReadOnly(true);
        box->setObjectName(QStringLiteral("txtRegress%1").arg(i));
        box->setAlignment(Qt::AlignRight);
        txtRegress[static_cast<std::size_t>(i)] = box;
        if (i == 0 || labelOfBox[i] != labelOfBox[i - 1])
            results->addWidget(lblRegress[static_cast<std::size_t>(labelOfBox[i])], i, 0);
        results->addWidget(box, i, 1);
    }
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
    for (auto*& t : txtTitle) {
        t = new QLineEdit(this);
        t->hide();
    }

    connect(cmbRegress, &QComboBox::activated, this, [this](int index) { choose(index + 1); });
    connect(cmdRegress[0], &QPushButton::clicked, this, &frmRegress::print);
    connect(cmdRegress[1], &QPushButton::clicked, this, &QWidget::close);

    picRegress->setScale(0, 0, 100, 100);
    picRegress->clear();
    cmbRegress->setCurrentIndex(0);
    choose(1);
}

void frmRegress::restoreList()
{
    const QSignalBlocker block(cmbRegress);
    if (shown_ > 0)
        cmbRegress->setCurrentIndex(shown_ - 1);
}

void frmRegress::choose(int function)
{
    // Every refusal leaves the boxes, the plot and the list as they were.
    auto refuse = [this](const QString& message) {
        if (!message.isEmpty())
            ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("invalid Input"));
        restoreList();
    };
    const QString path = ActiveFilePath();
    if (QFileInfo(path).suffix().compare(QLatin1String("XYF"), Qt::CaseInsensitive) != 0) {
        ShowMessage(kNoXYFile, MsgButtons::OK, MsgIcon::Exclamation);
        restoreList();
        return;
    }
    XYPoints points;
    QString message;
    if (!ReadXYPoints(path, points, &message))
        return refuse(message);
    QString constant;
    if (RegressionNeedsConstant(function)) {
        constant = InputBox(QStringLiteral("Enter constant (C) to use."), RegressionConstantTitle(function),
                            RegressionConstantDefault(function, points));
        if (constant.isEmpty())
            return refuse(QString());
    }
    RegressionFit fit;
    if (const auto refusal = FitRegressionFunction(function, points, constant, fit))
        return refuse(*refusal);
    RegressionPlot plot;
    if (const auto refusal = PlanRegressionPlot(points, fit, plot))
        return refuse(*refusal);

    txtTitle[0]->setText(points.title);
    txtTitle[1]->setText(points.xLabel);
    txtTitle[2]->setText(points.yLabel);
    const auto texts = RegressionResultTexts(fit);
    for (std::size_t i = 0; i < texts.size(); ++i)
        txtRegress[i]->setText(texts[i]);
    shown_ = function;
    restoreList();
    draw(points, plot);
    if (points.incomplete > 0)
        ShowMessage(QStringLiteral("%1 of the file's points had no X or no Y and were left out of the regression.")
                        .arg(points.incomplete),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Incomplete Points"));
}

void frmRegress::draw(const XYPoints& points, const RegressionPlot& plot)
{
    PictureArea& p = *picRegress;
    p.setScale(0, 0, 100, 100);
    p.drawBox(0, 0, 100, 100, kColorWhite, true);
    p.drawWidth = 1;
    p.drawLine(20, 85, 95, 85, kColorBlack);
    p.drawLine(20, 85, 20, 15, kColorBlack);
    PrintRotatedText(p, points.title, 0, 10, 5, 2);
    PrintRotatedText(p, QStringLiteral("Function: ") + cmbRegress->itemText(shown_ - 1), 0, 10, 5, 6);
    PrintRotatedText(p, points.yLabel, 900, 8, 5, 55);
    PrintRotatedText(p, points.xLabel, 0, 8, plot.xLabelLeft, 92);
    for (const auto& t : plot.yTicks) {
        PrintRotatedText(p, FormatNumber(t.value, QStringLiteral("#0.0")), 0, 8, 12,
                         static_cast<std::int32_t>(std::floor(t.at)) - 3);
        p.drawLine(20, static_cast<float>(t.at), 22, static_cast<float>(t.at), kColorBlack);
    }
    for (const auto& t : plot.xTicks) {
        p.drawLine(static_cast<float>(t.at), 85, static_cast<float>(t.at), 83, kColorBlack);
        PrintRotatedText(p, FormatNumber(t.value, QStringLiteral("#0.0")), 0, 8, std::floor(t.at) - 3, 87);
    }
    p.fillStyle = 0;
    p.fillColor = kColorYellow;
    for (const QPointF& q : plot.points)
        p.drawCircle(static_cast<float>(q.x()), static_cast<float>(q.y()), 1.1F);
    p.fillStyle = 1;
    for (const QLineF& piece : plot.curve)
        p.drawLine(static_cast<float>(piece.x1()), static_cast<float>(piece.y1()), static_cast<float>(piece.x2()),
                   static_cast<float>(piece.y2()), kColorBlack);
}

void frmRegress::print()
{
    if (shown_ == 0)
        return;
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutRegress"));
    report->setHeaderLine(1, QStringLiteral("Tanvo II: Orv-Tessik Stock Assessment Tools"));
    report->setHeaderLine(2, QStringLiteral("Regression Analysis (Function: ") + cmbRegress->itemText(shown_ - 1) +
                                 QStringLiteral(")"));
    report->setGeneratedToday();
    const QString path = ActiveFilePath();
    auto t = [this](int i) { return txtRegress[static_cast<std::size_t>(i)]->text(); };
    report->addValue(QStringLiteral("Filename: "), path.isEmpty() ? QStringLiteral(" ") : path);
    report->addValue(QStringLiteral("Parameters"), QStringLiteral("Value\tstd. dev.\tC.I."));
    report->addValue(QStringLiteral("No. of observations:"), t(0));
    report->addValue(QStringLiteral("Intercvet (a)"), t(1) + '\t' + t(2) + '\t' + t(3) + '\t' + t(4));
    report->addValue(QStringLiteral("Slope (b):"), t(5) + '\t' + t(6) + '\t' + t(7) + '\t' + t(8));
    report->addValue(QStringLiteral("Correlation coef. (r):"), t(9) + "\t\t" + t(11) + '\t' + t(12));
    report->addValue(QStringLiteral("r^2:"), t(10));
    OutputPlot(*picRegress, std::move(report));
}
