// The logit plot: its engine (logits, scales, labels, fit, line ends, the
// ogive and L25/L50/L75) and the window driven with clicks on its points.
#include "DrawnTickLabels.h"
#include "MetreClasses.h"

#include "analyses/mortality/Logits.h"
#include "analyses/mortality/frmLogits.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
// A selection record of classes from sml by ci whose probabilities are given
// for classes 1, 2, ...; u = 1 and s = the first class after them.
SelectionHandOver MakeRecord(const std::vector<float>& P, double sml = 10, double ci = 1, int extra = 2)
{
    SelectionHandOver h;
    h.numClasses = static_cast<int>(P.size()) + extra;
    h.smallestML = sml;
    h.classInterval = ci;
    h.header.Unit = QStringLiteral("cm");
    h.FirstUsableClass = 1;
    h.FirstSelectedPoint = static_cast<int>(P.size()) + 1;
    h.PRBTable.resize(0, 2, 0, h.numClasses + 2, 0.0f);
    h.CaptureProbabilities.resize(0, h.numClasses, 1.0f);
    for (int i = 1; i <= h.numClasses; ++i) {
        h.PRBTable(1, i) = static_cast<float>(h.midLength(i));
        h.PRBTable(2, i) = i <= static_cast<int>(P.size()) ? P[static_cast<std::size_t>(i - 1)] : 1.0f;
    }
    return h;
}

// Probabilities of the logistic ogive a + bL at the mid-lengths.
std::vector<float> Ogive(double a, double b, int n, double sml = 10, double ci = 1)
{
    std::vector<float> P;
    for (int i = 1; i <= n; ++i)
        P.push_back(static_cast<float>(1 / (1 + std::exp(-(a + b * (sml + (i - 1) * ci))))));
    return P;
}

float Logit(float p)
{
    return static_cast<float>(std::log(static_cast<double>(p) / (1.0 - p)));
}
} // namespace

TEST(LogitEngine, OgiveAndLengthsFromTheLine)
{
    SelectionHandOver h = MakeRecord({0.1f, 0.2f, 0.3f}, 16, 2, 4);
    ApplyLogitFit(h, -10, 0.5f);
    EXPECT_NEAR(h.L25, 17.80, 0.005);
    EXPECT_NEAR(h.L50, 20.00, 0.005);
    EXPECT_NEAR(h.L75, 22.20, 0.005);
    // Class 3 has mid-length 20: P = 0.5 there; its lower limit 19.
    EXPECT_NEAR(h.FittedProbMid(3), 0.5, 1e-6);
    EXPECT_NEAR(h.FittedProbLower(3), 1 / (1 + std::exp(0.5)), 1e-6);
    EXPECT_GE(h.FittedProbMid.hi(), h.numClasses + 2);
}

TEST(LogitEngine, ScalesAndLabels)
{
    struct Case {
        std::vector<float> logits;
        float yMin, yMax;
        std::vector<float> labels;
    };
    const Case cases[] = {
        {{-3.2f, -1.0f, 0.4f, 1.7f}, -4, 2, {-4.0f, -2.5f, -1.0f, 0.5f, 2.0f}},
        {{-3.5f, -2.0f, -1.3f}, -4, 0, {-4, -3, -2, -1, 0}},
        {{-0.5f, -0.2f, -0.1f}, -1, 0, {-1, -0.75f, -0.5f, -0.25f, 0}},
    };
    for (const Case& c : cases) {
        std::vector<float> P;
        for (float z : c.logits)
            P.push_back(static_cast<float>(1 / (1 + std::exp(-z))));
        SelectionHandOver h = MakeRecord(P);
        const LogitPlot p = MakeLogitPlot(h);
        ASSERT_TRUE(p.refusal.isEmpty());
        EXPECT_EQ(p.PlotYMin, c.yMin);
        EXPECT_EQ(p.PlotYMax, c.yMax);
        EXPECT_FLOAT_EQ(p.LogitYScale, 70 / (c.yMax - c.yMin));
        EXPECT_FLOAT_EQ(p.LogitXScale, 65.0f / static_cast<float>(c.logits.size() - 1));
        const std::vector<float> labels = LogitYLabels(p.PlotYMin, p.PlotYMax);
        ASSERT_EQ(labels.size(), c.labels.size());
        for (std::size_t k = 0; k < labels.size(); ++k)
            EXPECT_FLOAT_EQ(labels[k], c.labels[k]);
    }
    // Every class labelled for s - u = 4, every third for 10, every fourth for 15.
    EXPECT_EQ(LogitXLabelStep(3, 7), 1);
    EXPECT_EQ(LogitXLabelStep(1, 11), 3);
    EXPECT_EQ(LogitXLabelStep(1, 16), 4);
}

TEST(LogitEngine, ClassesWithoutALogitAreLeftOutAndTooFewAreRefused)
{
    // 0 and a negative probability have no logit; a probability of 1 is used
    // as 0.99999, and replaced so in the record.
    SelectionHandOver h = MakeRecord({0.0f, 0.1f, -0.2f, 0.3f, 0.6f, 1.0f});
    const LogitPlot p = MakeLogitPlot(h);
    ASSERT_TRUE(p.refusal.isEmpty());
    EXPECT_EQ(p.withoutLogit, 2);
    EXPECT_FALSE(p.usable(1));
    EXPECT_FALSE(p.usable(3));
    EXPECT_FLOAT_EQ(h.PRBTable(2, 6), 0.99999f);
    EXPECT_NEAR(p.logits(6), 11.512, 0.01);
    EXPECT_EQ(LogitPointAt(p, static_cast<float>(p.X(1)), static_cast<float>(p.Y(1))), 0);
    // The fit uses only the classes with a logit.
    Array1<char> all(0, h.numClasses, 1);
    const LogitFit fit = FitLogits(p, all);
    EXPECT_EQ(fit.n, 4);
    EXPECT_EQ(CountChosen(p, all), 4);
    // The plot opens with the measured logits chosen: the clamped class 6 and
    // the classes without a logit are left out.
    const Array1<char> start = InitialLogitSelection(p);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(start(i) != 0, i == 2 || i == 4 || i == 5) << i;
    // With fewer than three measured logits the clamped ones are taken too,
    // so that the first fit has its three points.
    SelectionHandOver few = MakeRecord({0.2f, 1.0f, 0.5f, 1.3f});
    const LogitPlot q = MakeLogitPlot(few);
    ASSERT_TRUE(q.refusal.isEmpty());
    EXPECT_EQ(CountChosen(q, InitialLogitSelection(q)), 4);

    const std::vector<std::vector<float>> refused = {{0.1f, 0.2f}, {0.0f, 0.1f, 0.0f, 0.4f}, {}};
    for (const auto& P : refused) {
        SelectionHandOver r = MakeRecord(P);
        EXPECT_FALSE(MakeLogitPlot(r).refusal.isEmpty()) << P.size();
    }
}

TEST(LogitEngine, FitGivesBackTheOgiveAndTheLineStaysInThePlot)
{
    struct Case {
        double a, b, sml, ci;
        int n;
    };
    const Case cases[] = {{-10, 0.5, 10, 1, 8}, {-6, 0.25, 12, 2, 6}, {-3, 1.5, 0.5, 0.5, 5}};
    for (const Case& c : cases) {
        SelectionHandOver h = MakeRecord(Ogive(c.a, c.b, c.n, c.sml, c.ci), c.sml, c.ci);
        const LogitPlot p = MakeLogitPlot(h);
        ASSERT_TRUE(p.refusal.isEmpty());
        Array1<char> all(0, h.numClasses, 1);
        const LogitFit fit = FitLogits(p, all);
        EXPECT_NEAR(fit.a, c.a, 1e-3 * std::abs(c.a));
        EXPECT_NEAR(fit.b, c.b, 1e-3 * c.b);
        EXPECT_NEAR(fit.r, 1, 1e-5);
        const LogitLine e = LogitLineEnds(p, fit.a, fit.b);
        EXPECT_GE(e.xs, 20);
        EXPECT_LE(e.xe, 85.5f);
        EXPECT_GT(e.ye, 15);
    }

    // A line that would start left of the y axis starts on it at the line's
    // value for class u; one that would rise above y = 20 ends where it
    // reaches the last point's logit.
    SelectionHandOver h = MakeRecord({0.2f, 0.3f, 0.5f, 0.9f});
    const LogitPlot p = MakeLogitPlot(h);
    const float a = -10, b = 0.9f; // steeper than the points
    const LogitLine e = LogitLineEnds(p, a, b);
    const float startX = ((p.logits(1) - a) / b - p.lengths(1)) * p.LogitXScale + 20;
    ASSERT_LT(startX, 20);
    EXPECT_EQ(e.xs, 20);
    EXPECT_EQ(e.ys, 85 - std::floor((a + b * p.lengths(1) - p.PlotYMin) * p.LogitYScale));
    const float steep = 2.0f;
    const LogitLine f = LogitLineEnds(p, -20 - steep, steep);
    EXPECT_EQ(f.ye, static_cast<float>(p.Y(4)));
    EXPECT_FLOAT_EQ(f.xe, p.LogitXScale * ((p.logits(4) + 20 + steep) / steep - p.lengths(1)) + 20);
}

namespace {
class LogitWindowTest : public ::testing::Test {
protected:
    void open(const SelectionHandOver& record)
    {
        auto request = std::make_shared<LogitRequest>();
        request->record = record;
        request->fromCatchCurve = false;
        request->proceed = [this](const SelectionHandOver& fitted) {
            ++proceeded;
            result = fitted;
        };
        PublishLogitRequest(request);
        const AnalysisWindowFactory factory = FindAnalysisWindowFactory(QStringLiteral("frmLogits"));
        ASSERT_TRUE(factory);
        w = qobject_cast<frmLogits*>(factory());
        if (w)
            w->show();
    }
    void TearDown() override
    {
        delete w.data();
        PublishLogitRequest(nullptr);
    }
    QPoint pointOf(int i) const
    {
        return w->picLogits->toDevice(static_cast<float>(w->plot().X(i)), static_cast<float>(w->plot().Y(i)))
            .toPoint();
    }
    void clickPoint(int i) { clickAt(pointOf(i)); }
    void clickAt(QPoint at)
    {
        QTest::mouseMove(w->picLogits, at);
        QTest::mouseClick(w->picLogits, Qt::LeftButton, {}, at);
    }
    ScopedScriptedResponder messages;
    QPointer<frmLogits> w;
    int proceeded = 0;
    SelectionHandOver result;
};
} // namespace

TEST_F(LogitWindowTest, ClicksChooseThePointsAndProceedHandsBackTheOgive)
{
    // Noise-free logits of a = -10, b = 0.5 on classes 14 .. 21 cm, and one
    // point pulled off the line.
    std::vector<float> P = Ogive(-10, 0.5, 8, 14, 1);
    P[2] = 0.6f;
    open(MakeRecord(P, 14, 1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Logits Plot...");
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_TRUE(w->cmdLogits[frmLogits::kProceed]->isEnabled());
    const QString firstSlope = w->txtLogits[1]->text();
    EXPECT_NE(firstSlope, "0.5000");

    // Dropping the outlier gives back the line exactly.
    clickPoint(3);
    EXPECT_FALSE(w->isChosen(3));
    EXPECT_EQ(w->txtLogits[0]->text(), "-10.00");
    EXPECT_EQ(w->txtLogits[1]->text(), "0.5000");
    EXPECT_EQ(w->txtLogits[2]->text(), "1.000");
    // Clicking it again takes it back.
    clickPoint(3);
    EXPECT_TRUE(w->isChosen(3));
    EXPECT_EQ(w->txtLogits[1]->text(), firstSlope);
    clickPoint(3);

    // A click away from the points.
    clickAt(w->picLogits->toDevice(60, 10).toPoint());
    EXPECT_EQ(messages->messages().back().title, "No Selection");

    // Dropping points down to two is undone with a message.
    for (int i : {1, 2, 4, 5, 6})
        clickPoint(i);
    EXPECT_EQ(messages->messages().back().title, "Invalid Action");
    int chosen = 0;
    for (int i = 1; i <= 8; ++i)
        chosen += w->isChosen(i) ? 1 : 0;
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(w->txtLogits[1]->text(), "0.5000");

    QTest::mouseClick(w->cmdLogits[frmLogits::kProceed], Qt::LeftButton);
    ASSERT_EQ(proceeded, 1);
    EXPECT_NEAR(result.L50, 20.0, 1e-3);
    EXPECT_NEAR(result.L25, 17.80, 5e-3);
    EXPECT_NEAR(result.L75, 22.20, 5e-3);
    EXPECT_NEAR(CurrentL50, 20.0, 1e-3);
    EXPECT_NEAR(result.FittedProbMid(7), 0.5, 1e-4); // class 7 is 20 cm
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

// The length axis is labelled with the midlengths as the classes name them:
// in metres with classes of 0.001 m each label names its own class with at
// most three decimals (0.015, not the 0.014999999664723873 of a 32-bit
// number widened to 64 bits); whole millimetres keep their whole numbers.
// The slope of the same ogive is 1000 times steeper per metre than per
// millimetre and its intercept the same.
TEST_F(LogitWindowTest, TheLengthLabelsNameTheirClassesInAnyUnit)
{
    struct Case {
        const char* unit;
        double sml, ci, b;
        int decimals; // the most a label carries
    };
    for (const Case& c : {Case{"mm", 14, 1, 0.5, 0}, Case{"m", 0.014, 0.001, 500, 3}}) {
        SCOPED_TRACE(c.unit);
        open(MakeRecord(Ogive(-10, c.b, 8, c.sml, c.ci), c.sml, c.ci));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->txtLogits[0]->text().toStdString(), "-10.00");
        EXPECT_NEAR(ConvertTextToDouble(w->txtLogits[1]->text()), c.b, 1e-4 * c.b);
        const std::vector<DrawnTickLabel> labels = TickLabelsBelow(*w->picLogits, 85);
        ASSERT_GE(labels.size(), 2u);
        for (const DrawnTickLabel& label : labels) {
            EXPECT_NE(ClassNamedBy(label.text, c.sml, c.ci), 0) << label.text.toStdString();
            const qsizetype point = label.text.indexOf(QLatin1Char('.'));
            EXPECT_LE(point < 0 ? 0 : label.text.size() - point - 1, c.decimals) << label.text.toStdString();
        }
        delete w.data();
    }
}

// The logit axis steps by a quarter of its whole range: each label is the
// value of its tick, with two decimals where the step falls on quarters
// (-0.75 and 1.75, which one decimal showed as -0.8 and 1.8); the labels of
// both axes stand apart at the window's opening size.
TEST_F(LogitWindowTest, TheLogitLabelsNameTheirTicks)
{
    const struct {
        std::vector<float> logits;
        std::vector<std::string> labels;
    } cases[] = {
        {{-3.2f, -1.0f, 0.4f, 1.7f}, {"-4.0", "-2.5", "-1.0", "0.5", "2.0"}},
        {{-0.5f, -0.2f, -0.1f}, {"-1.00", "-0.75", "-0.50", "-0.25", "0.00"}},
        {{-4.6f, -1.0f, 3.2f}, {"-5.00", "-2.75", "-0.50", "1.75", "4.00"}},
    };
    for (const auto& c : cases) {
        std::vector<float> P;
        for (const float z : c.logits)
            P.push_back(static_cast<float>(1 / (1 + std::exp(-z))));
        open(MakeRecord(P));
        ASSERT_NE(w, nullptr);
        std::vector<std::string> texts;
        for (const DrawnTickLabel& label : TickLabelsLeft(*w->picLogits, 20)) {
            texts.push_back(label.text.toStdString());
            EXPECT_NEAR(w->plot().YOf(static_cast<float>(ConvertTextToDouble(label.text))), label.x, 1e-3)
                << label.text.toStdString() << " is not its tick's value";
        }
        EXPECT_EQ(texts, c.labels);
        ExpectTickLabelsLeftApart(*w->picLogits, 20);
        ExpectTickLabelsBelowApart(*w->picLogits, 85);
        delete w.data();
    }
}

TEST_F(LogitWindowTest, ANonPositiveSlopeDisablesProceedAndCancelLeavesTheCaller)
{
    open(MakeRecord({0.6f, 0.2f, 0.3f, 0.4f}));
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_EQ(messages->lastText(),
              "ERROR! Redo point selection to get a positive slope or use moving average for this data.");
    EXPECT_EQ(messages->messages().back().title, "Logits Plot");
    EXPECT_FALSE(w->cmdLogits[frmLogits::kProceed]->isEnabled());
    EXPECT_TRUE(w->txtLogits[1]->text().isEmpty());
    // Dropping the first point gives a rising line: Proceed comes back.
    clickPoint(1);
    EXPECT_TRUE(w->cmdLogits[frmLogits::kProceed]->isEnabled());
    EXPECT_GT(w->txtLogits[1]->text().toDouble(), 0);
    QTest::mouseClick(w->cmdLogits[frmLogits::kCancel], Qt::LeftButton);
    EXPECT_EQ(proceeded, 0);
}

TEST_F(LogitWindowTest, DataWithoutThreeLogitsIsRefusedAndZerosAreCounted)
{
    open(MakeRecord({0.0f, 0.2f, 0.0f, 0.5f}));
    EXPECT_EQ(w, nullptr);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "Logit Plot");

    messages->clear();
    open(MakeRecord({0.0f, 0.2f, 0.3f, 0.5f}));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_TRUE(messages->lastText().startsWith("1 length class")) << messages->lastText().toStdString();
    EXPECT_FALSE(w->isChosen(1));
    EXPECT_NEAR(w->txtLogits[1]->text().toDouble(), (Logit(0.5f) - Logit(0.2f)) / 2, 0.06);
}
