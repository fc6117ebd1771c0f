// Trawl-type selection from a probabilities-of-capture file: the records as
// classes, the running average, the label steps, and the window driven with
// its buttons, the logit plot, the file dialog and the printer.
#include "DrawnTickLabels.h"
#include "LargerWindows.h"
#include "PrintedText.h"
#include "TestEnvironment.h"
#include "WindowWaits.h"

#include "analyses/mortality/Logits.h"
#include "analyses/mortality/TrawlSelection.h"
#include "analyses/mortality/frmLogits.h"
#include "analyses/mortality/frmProbability2.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {
Array2<float> Records(double sml, double ci, const std::vector<float>& P)
{
    const int n = static_cast<int>(P.size());
    Array2<float> t(0, 2, 0, n + 2, 0.0f);
    for (int i = 1; i <= n; ++i) {
        t(1, i) = static_cast<float>(sml + (i - 1) * ci);
        t(2, i) = P[static_cast<std::size_t>(i - 1)];
    }
    return t;
}

LFQHeader Header()
{
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Nemipterus");
    h.OtherID = QStringLiteral("Trawl");
    h.Unit = QStringLiteral("cm");
    return h;
}
} // namespace

TEST(TrawlSelectionEngine, RunningAverageOverTheRecords)
{
    struct Case {
        double sml, ci;
        std::vector<float> P;
        float L25, L50, L75;
    };
    const Case cases[] = {
        // The last record's probability is replaced by 1.
        {10, 1, {0.1f, 0.3f, 0.5f, 0.8f, 0.2f}, 10.70f, 11.857f, 12.929f},
        {10, 1, {0.1f, 0.3f, 0.5f, 0.8f, 1.0f}, 10.70f, 11.857f, 12.929f},
        // All fully selected: the first two lie below the first record.
        {10, 2, {1, 1, 1, 1}, 7.5f, 9.0f, 10.5f},
    };
    for (const Case& c : cases) {
        SelectionHandOver h;
        QString error;
        ASSERT_TRUE(MakeTrawlSelection(Records(c.sml, c.ci, c.P), Header(), h, error));
        EXPECT_EQ(h.FirstUsableClass, 1);
        EXPECT_EQ(h.FirstSelectedPoint, static_cast<int>(c.P.size()));
        ComputeSelectionLengths(h);
        EXPECT_NEAR(h.L25, c.L25, 5e-4);
        EXPECT_NEAR(h.L50, c.L50, 5e-4);
        EXPECT_NEAR(h.L75, c.L75, 5e-4);
        EXPECT_FLOAT_EQ(h.PRBTable(2, h.numClasses), 1.0f);
        EXPECT_FLOAT_EQ(h.FittedProbMid(0), h.FittedProbMid(1) / 2);
    }
}

TEST(TrawlSelectionEngine, FilesWithoutAClassIntervalAreRefused)
{
    const Array2<float> tables[] = {Records(10, 1, {}), Records(10, 1, {0.5f}), Records(10, 0, {0.2f, 0.5f}),
                                    Records(10, -1, {0.2f, 0.5f, 0.9f})};
    for (const Array2<float>& t : tables) {
        SelectionHandOver h;
        QString error;
        EXPECT_FALSE(MakeTrawlSelection(t, Header(), h, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(TrawlSelectionEngine, LabelStepsAndTheLogitFitIgnoresTheLastRecord)
{
    const std::pair<int, int> steps[] = {{5, 1}, {7, 1}, {8, 2}, {17, 2}, {18, 5}, {21, 5}, {22, 10}, {1000, 25}};
    for (const auto& [n, step] : steps)
        EXPECT_EQ(SelectionLabelStep(n), step) << n;

    // The logit plot works on records 1 .. n - 1, so the running average,
    // which sets the last record to 1, does not change its fit.
    SelectionHandOver h;
    QString error;
    ASSERT_TRUE(MakeTrawlSelection(Records(10, 1, {0.1f, 0.3f, 0.5f, 0.8f, 0.4f}), Header(), h, error));
    SelectionHandOver before = h;
    const LogitPlot p1 = MakeLogitPlot(before);
    ComputeSelectionLengths(h);
    SelectionHandOver after = h;
    const LogitPlot p2 = MakeLogitPlot(after);
    Array1<char> all(0, h.numClasses, 1);
    const LogitFit f1 = FitLogits(p1, all), f2 = FitLogits(p2, all);
    EXPECT_EQ(f1.n, 4);
    EXPECT_EQ(f1.a, f2.a);
    EXPECT_EQ(f1.b, f2.b);
}

namespace {
class TrawlWindowTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    void TearDown() override
    {
        w.reset();
        ResetSharedData();
        PublishLogitRequest(nullptr);
    }
    QString writeFile(const QString& name, double sml, double ci, const std::vector<float>& P)
    {
        PRBFileContents c;
        c.Speciesname = QStringLiteral("Nemipterus");
        c.Other_ID = QStringLiteral("Trawl");
        c.Unit_Of_Measurement = QStringLiteral("cm");
        for (std::size_t i = 0; i < P.size(); ++i)
            c.records.push_back({sml + static_cast<double>(i) * ci, P[i]});
        QString error;
        const QString file = path(name);
        EXPECT_TRUE(WritePRBFile(file, c, ComputedFrom::NoFile(), &error)) << error.toStdString();
        return file;
    }
    void click(int button) { QTest::mouseClick(w->cmdProbability[static_cast<std::size_t>(button)], Qt::LeftButton); }
    void open(const QString& file)
    {
        files->queuePath(file);
        click(frmProbability2::kOpen);
    }
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    std::unique_ptr<frmProbability2> w;
};
} // namespace

TEST_F(TrawlWindowTest, RunningAverageLogitsPrintAndRefusedFiles)
{
    const QString good = writeFile("ogive.prb", 10, 1, {0.1f, 0.3f, 0.5f, 0.8f, 0.9f});
    w = std::make_unique<frmProbability2>();
    w->show();
    // Before a file: the estimators do nothing.
    click(frmProbability2::kRunningAverage);
    EXPECT_TRUE(w->txtProbability[1]->text().isEmpty());

    open(good);
    ASSERT_TRUE(w->loaded());
    EXPECT_EQ(w->txtProb[0]->text(), good);
    EXPECT_EQ(w->txtProb[1]->text(), "Nemipterus");
    click(frmProbability2::kRunningAverage);
    EXPECT_EQ(w->txtProbability[0]->text(), "10.70 cm");
    EXPECT_EQ(w->txtProbability[1]->text(), "11.86 cm");
    EXPECT_EQ(w->txtProbability[2]->text(), "12.93 cm");
    EXPECT_NEAR(CurrentL50, 11.857, 5e-4);

    // The logit plot opens on records 1 .. 4 and its Proceed draws here.
    click(frmProbability2::kLogits);
    auto* logits = w->findChild<frmLogits*>();
    ASSERT_NE(logits, nullptr);
    EXPECT_EQ(logits->plot().u, 1);
    EXPECT_EQ(logits->plot().s, 5);
    const QString a = logits->txtLogits[0]->text(), b = logits->txtLogits[1]->text();
    QTest::mouseClick(logits->cmdLogits[frmLogits::kProceed], Qt::LeftButton);
    const float L50 = -a.toFloat() / b.toFloat();
    EXPECT_NEAR(w->record().L50, L50, 0.05);
    EXPECT_EQ(w->txtProbability[1]->text(), FormatNumber(w->record().L50, "0.00") + " cm");

    // Print to a PDF and save the plot as a bitmap.
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("trawl.pdf"));
    click(frmProbability2::kPrint);
    EXPECT_GT(QFileInfo(path("trawl.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("trawl.bmp"));
    click(frmProbability2::kPrint);
    EXPECT_GT(QFileInfo(path("trawl.bmp")).size(), 0);

    // A file of one record, and a file that cannot be read, are refused and
    // the window keeps its file and result.
    const QString single = writeFile("single.prb", 10, 1, {0.5f});
    messages->clear();
    open(single);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "Probability of Capture");
    QFile junk(path("junk.prb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    open(path("junk.prb"));
    EXPECT_EQ(messages->messages().size(), 2u);
    EXPECT_EQ(w->txtProb[0]->text(), good);
    EXPECT_EQ(w->record().numClasses, 5);
    EXPECT_EQ(w->txtProbability[1]->text(), FormatNumber(w->record().L50, "0.00") + " cm");
    click(frmProbability2::kRunningAverage);
    EXPECT_EQ(w->txtProbability[1]->text(), "11.86 cm");

    // Cancelling the open dialog changes nothing.
    messages->clear();
    click(frmProbability2::kOpen);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_EQ(w->txtProb[0]->text(), good);
}

// The printout can be checked from the page: the window and route, the
// file, the method, the lengths and each record's probability with the
// running average at its midlength, under heads with units.
TEST_F(TrawlWindowTest, ThePrintoutNamesTheMethodAndTheProbabilitiesItsLengthsRestOn)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    const QString file = writeFile("ogive.prb", 10, 0.5, {0.1f, 0.3f, 0.5f, 0.8f, 0.9f});
    w = std::make_unique<frmProbability2>();
    w->show();
    open(file);
    ASSERT_TRUE(w->loaded());
    click(frmProbability2::kRunningAverage);
    const QString text =
        PrintedText(w->cmdProbability[frmProbability2::kPrint], path(QStringLiteral("trawl.pdf"))).simplified();
    const SelectionHandOver& r = w->record();
    QStringList expected{QStringLiteral("Probability of Capture: Trawl-Type Selection Curve"),
                         QStringLiteral("Filename: ") + file, QStringLiteral("Number of classes: 5"),
                         QStringLiteral("Method: Running average"),
                         QStringLiteral("L-50: ") + w->txtProbability[1]->text()};
    // Each column headed with the range of the values it prints.
    const auto range = [](const Array1<float>& a) {
        const auto [lowest, highest] = std::minmax({a(1), a(2), a(3), a(4), a(5)});
        return QStringLiteral("(%1 to %2)")
            .arg(FormatNumber(lowest, QStringLiteral("0.000")), FormatNumber(highest, QStringLiteral("0.000")));
    };
    expected << QStringLiteral("Mid-Length (cm) Probability of capture ") + range(r.CaptureProbabilities) +
                    QStringLiteral(" Fitted ogive ") + range(r.FittedProbMid);
    for (int i = 1; i <= 5; ++i)
        expected << FormatNumber(10 + 0.5 * (i - 1), QStringLiteral("0.00")) + QLatin1Char(' ') +
                        FormatNumber(r.CaptureProbabilities(i), QStringLiteral("0.000")) + QLatin1Char(' ') +
                        FormatNumber(r.FittedProbMid(i), QStringLiteral("0.000"));
    for (const QString& line : expected)
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
}

TEST_F(TrawlWindowTest, AFitForAnEarlierFileIsNotDrawnOnTheNextOne)
{
    w = std::make_unique<frmProbability2>();
    w->show();
    open(writeFile("a.prb", 10, 1, {0.1f, 0.3f, 0.5f, 0.8f, 1.0f}));
    click(frmProbability2::kLogits);
    QPointer<frmLogits> logits = w->findChild<frmLogits*>();
    ASSERT_NE(logits, nullptr);
    open(writeFile("b.prb", 20, 2, {0.2f, 0.4f, 0.6f, 0.9f, 1.0f}));
    QTest::mouseClick(logits->cmdLogits[frmLogits::kProceed], Qt::LeftButton);
    EXPECT_TRUE(w->txtProbability[1]->text().isEmpty());
    EXPECT_FALSE(w->record().fitted);
}

TEST_F(TrawlWindowTest, ClassesAtAProbabilityOfOneStartOutOfTheLogitFit)
{
    // A logistic ogive a = -12, b = 0.28 on 30 .. 56 cm whose file holds 1
    // from 50 cm on (the fully selected classes), as probability files often do.
    const double a = -12, b = 0.28;
    std::vector<float> P;
    for (int L = 30; L <= 56; L += 2)
        P.push_back(L >= 50 ? 1.0f : static_cast<float>(1 / (1 + std::exp(-(a + b * L)))));
    // Where the file's probabilities cross 0.5, by linear interpolation
    // between the two records around it.
    double crossing = 0;
    for (std::size_t k = 1; k < P.size(); ++k)
        if (P[k - 1] < 0.5f && P[k] >= 0.5f)
            crossing = 30 + 2 * (static_cast<double>(k) - 1) + 2 * (0.5 - P[k - 1]) / (P[k] - P[k - 1]);
    ASSERT_GT(crossing, 40);

    w = std::make_unique<frmProbability2>();
    w->show();
    QApplication::setActiveWindow(w.get());
    open(writeFile("clamped.prb", 30, 2, P));
    ASSERT_TRUE(w->loaded());
    click(frmProbability2::kLogits);
    QPointer<frmLogits> logits = w->findChild<frmLogits*>();
    ASSERT_NE(logits, nullptr);
    // Records 11 .. 13 (50 .. 54 cm) lie below the last record but have no
    // measured logit: they are plotted and start unchosen.
    for (int i = 1; i < logits->plot().s; ++i)
        EXPECT_EQ(logits->isChosen(i), i <= 10) << i;
    EXPECT_EQ(logits->txtLogits[1]->text(), "0.2800");

    // The user can still take them in: the line then tilts towards them.
    const auto pointOf = [&](int i) {
        return logits->picLogits
            ->toDevice(static_cast<float>(logits->plot().X(i)), static_cast<float>(logits->plot().Y(i)))
            .toPoint();
    };
    QTest::mouseMove(logits->picLogits, pointOf(11));
    QTest::mouseClick(logits->picLogits, Qt::LeftButton, {}, pointOf(11));
    EXPECT_TRUE(logits->isChosen(11));
    EXPECT_NE(logits->txtLogits[1]->text(), "0.28");
    QTest::mouseMove(logits->picLogits, pointOf(11));
    QTest::mouseClick(logits->picLogits, Qt::LeftButton, {}, pointOf(11));
    EXPECT_FALSE(logits->isChosen(11));

    QTest::mouseClick(logits->cmdLogits[frmLogits::kProceed], Qt::LeftButton);
    EXPECT_NEAR(w->record().L50, -a / b, 0.01);
    EXPECT_NEAR(w->record().L50, crossing, 0.5);
    EXPECT_EQ(w->txtProbability[1]->text(), FormatNumber(w->record().L50, "0.00") + " cm");
}

TEST_F(TrawlWindowTest, APointClickedInAMaximisedOrLargerLogitPlotGivesTheFitOfTheLogitPlotAsOpened)
{
    const QString file = writeFile("ogive.prb", 30, 2, {0.05f, 0.12f, 0.2f, 0.38f, 0.5f, 0.71f, 0.8f, 0.93f, 1.0f});
    // The logit plot opened from a loaded file, shown and active.
    const auto openLogits = [&]() -> frmLogits* {
        w = std::make_unique<frmProbability2>();
        w->show();
        open(file);
        click(frmProbability2::kLogits);
        auto* logits = w->findChild<frmLogits*>();
        if (!logits)
            return nullptr;
        EXPECT_TRUE(ActivateWindow(logits));
        SettleWindows();
        return logits;
    };
    const auto shownAt = [](frmLogits& l, int i) {
        return std::pair<float, float>(static_cast<float>(l.plot().X(i)), static_cast<float>(l.plot().Y(i)));
    };
    const auto fitTexts = [](const frmLogits& l) {
        return (l.txtLogits[0]->text() + '|' + l.txtLogits[1]->text() + '|' + l.txtLogits[2]->text()).toStdString();
    };

    // As opened: point 3 dropped from the fit by a click on it.
    frmLogits* logits = openLogits();
    ASSERT_NE(logits, nullptr);
    const int dropped = 3;
    ASSERT_TRUE(logits->isChosen(dropped));
    const std::string opened = fitTexts(*logits);
    auto [x, y] = shownAt(*logits, dropped);
    ClickShown(*logits->picLogits, x, y);
    ASSERT_FALSE(logits->isChosen(dropped));
    const std::string expected = fitTexts(*logits);
    ASSERT_NE(expected, opened);
    const QImage asOpened = logits->picLogits->image();

    for (const Enlargement& e : {MaximisedOnTheScreen(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        logits = openLogits();
        ASSERT_NE(logits, nullptr);
        PictureArea& pic = *logits->picLogits;
        InLargerWindow(e, *logits, pic, asOpened, [&] {
            std::tie(x, y) = shownAt(*logits, dropped);
            // A chosen point is drawn black where it is clicked, a dropped one yellow.
            EXPECT_EQ(ShownColour(pic, x, y), QColor(Qt::black));
            messages->clear();
            ClickShown(pic, x, y);
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            EXPECT_FALSE(logits->isChosen(dropped));
            EXPECT_EQ(ShownColour(pic, x, y), QColor(Qt::yellow));
            EXPECT_EQ(fitTexts(*logits), expected);
        });
    }
}

// The length axis labels every class it names with that class's midlength,
// as many as fit at the window's opening size, whether the file holds a few
// classes or hundreds of fine ones.
TEST_F(TrawlWindowTest, TheLengthLabelsNameTheirClassesAndStandApart)
{
    const struct {
        double sml, ci;
        int classes;
    } files[] = {{10, 1, 12}, {10, 1, 30}, {3.05, 0.1, 400}, {102.5, 5, 60}};
    for (const auto& f : files) {
        SCOPED_TRACE(testing::Message() << f.classes << " classes of " << f.ci << " cm from " << f.sml);
        std::vector<float> P;
        for (int i = 0; i < f.classes; ++i)
            P.push_back(static_cast<float>(1 / (1 + std::exp(-(i - f.classes / 2.0) * 8.0 / f.classes))));
        w = std::make_unique<frmProbability2>();
        w->show();
        open(writeFile(QStringLiteral("ogive%1.prb").arg(f.classes), f.sml, f.ci, P));
        const PictureArea& picture = *w->picProbability;
        const std::vector<DrawnTickLabel> labels = TickLabelsBelow(picture, 85);
        ASSERT_GE(labels.size(), 2u);
        // Place k (of 65 / n) stands for the class before the k-th.
        const double xs = 65.0 / f.classes;
        for (const DrawnTickLabel& label : labels) {
            const long k = std::lround((label.x - 20) / xs);
            EXPECT_NEAR(label.x, 20 + k * xs, 1e-3) << label.text.toStdString() << " off its class";
            EXPECT_NEAR(ConvertTextToDouble(label.text), f.sml + (k - 2) * f.ci, 1e-9)
                << label.text.toStdString() << " at place " << k;
        }
        ExpectTickLabelsBelowApart(picture, 85);
        w.reset();
    }
}
