// The catch-curve windows driven as a user drives them: the curve window's
// Compute, Reset Selections and point picking, the mortalities dialog, the
// probability window with its running average, saving, printing and the
// hand-over to the logit window.
#include "ActiveFileWindow.h"
#include "DrawnTickLabels.h"
#include "LargerWindows.h"
#include "MetreClasses.h"
#include "PrintedText.h"
#include "ResultSaveRefusal.h"
#include "SteadyState.h"
#include "TestEnvironment.h"
#include "WindowWaits.h"

#include "analyses/mortality/frmCatchCurve.h"
#include "analyses/mortality/frmProbCatchCurve.h"
#include "analyses/mortality/frmProbability.h"
#include "analyses/mortality/frmProbability2.h"
#include "analyses/ypr/SelectionFileLoad.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "editors/other/frmPRB.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "graphics/ReportWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// A steady-state file (classes of 2 cm from 5 cm, Loo 100, K 0.3, Z 1) split
// over three monthly samples; each catch of class c is multiplied by boost(c).
// The same fish in another unit when one is given, perCm of it in a centimetre.
QString WriteSteadyStateFile(const QString& folder, const QString& name = QStringLiteral("stock"),
                             const std::function<double(int c)>& boost = {}, const char* unit = "cm", double perCm = 1)
{
    SteadyStateStock stock;
    stock.Loo *= perCm, stock.smallestML *= perCm, stock.classInterval *= perCm;
    CatchCurveData d = MakeSteadyStateData(stock, 3);
    d.header.Unit = QString::fromLatin1(unit);
    if (boost)
        for (int s = 1; s <= 3; ++s)
            for (int c = 1; c <= stock.classes; ++c)
                d.frequencies(s, c) *= boost(c);
    d.header.SpeciesName = QStringLiteral("Nemipterus");
    d.header.OtherID = QStringLiteral("Trawl");
    std::vector<SampleDate> dates{{2001, 1, 15}, {2001, 2, 15}, {2001, 3, 15}};
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    if (!WriteLFQFile(path, d.header, dates, d.frequencies, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}

class CatchCurveWindowTest : public ActiveFileWindowTest<frmCatchCurve> {
protected:
    QString writeFile() override { return WriteSteadyStateFile(dir_.path()); }
    void click(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        w->WaitForComputation();
    }
    void compute(const QString& loo = "100", const QString& k = "0.3", const QString& c = "0")
    {
        type(w->txtCatchCurve[3], loo);
        type(w->txtCatchCurve[4], k);
        type(w->txtCatchCurve[5], c);
        click(w->cmdCatchCurve[frmCatchCurve::kCompute]);
    }
    QPoint pointOf(int c) const
    {
        const CatchCurve& curve = w->curve();
        return w->picCatchCurve->toDevice(curve.scales.X(curve.CurveAge(c)), curve.scales.Y(curve.CurveValue(c)))
            .toPoint();
    }
    void pick(int c)
    {
        QTest::mouseMove(w->picCatchCurve, pointOf(c));
        QTest::mouseClick(w->picCatchCurve, Qt::LeftButton, {}, pointOf(c));
    }
    // The curve of Loo 100, K 0.3 and C 0, its line fitted through classes first .. last.
    void computeAndPick(int first, int last)
    {
        compute("100", "0.3", "0");
        ASSERT_TRUE(w->regression().fitted) << messages->lastText().toStdString();
        click(w->cmdCatchCurve[frmCatchCurve::kReset]);
        pick(first);
        pick(last);
    }
    frmProbability* extrapolateWithMEqualZ()
    {
        click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
        frmProbCatchCurve* dialog = w->mortalityDialog();
        if (!dialog)
            return nullptr;
        type(dialog->txtProb[4], dialog->txtProb[1]->text());
        QTest::mouseClick(dialog->cmdProb[0], Qt::LeftButton);
        click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
        return w->probabilityWindow();
    }

    ScopedScriptedResponder messages;
};
} // namespace

TEST_F(CatchCurveWindowTest, ComputeShowsZAndPickingRedrawsTheLine)
{
    EXPECT_EQ(w->txtCatchCurve[0]->text(), file);
    EXPECT_EQ(w->txtCatchCurve[1]->text(), "Nemipterus");
    ASSERT_EQ(w->lstCatchCurve->count(), 3);
    EXPECT_EQ(w->lstCatchCurve->item(1)->text(), "15/2/2001");
    EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled());

    compute();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(w->txtCatchCurve[14]->text(), "1.00");
    EXPECT_EQ(w->txtRegression[0]->text(), QString::number(w->LastSelectedPoint() - w->FirstSelectedPoint() + 1));
    EXPECT_EQ(w->txtRegression[13]->text(), "-1.0000");
    EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kCompute]->isEnabled());
    EXPECT_TRUE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled());
    EXPECT_EQ(CurrentLoo, 100.0f);

    // Clicking before Reset Selections only explains.
    pick(15);
    EXPECT_EQ(messages->lastText(), "Please click the <Reset Selections> command button to reselect points to "
                                    "include in the analysis.");

    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    EXPECT_EQ(messages->messages().back().title, "Selecting Data Points");
    EXPECT_TRUE(w->PickingEnabled());
    EXPECT_TRUE(w->txtCatchCurve[8]->text().isEmpty());
    EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled());

    // A click beside every point.
    QTest::mouseClick(w->picCatchCurve, Qt::LeftButton, {}, w->picCatchCurve->toDevice(90, 20).toPoint());
    EXPECT_EQ(messages->messages().back().title, "No Selection");

    // The last point first, then the first.
    pick(30);
    EXPECT_EQ(w->FirstSelectedPoint(), 30);
    EXPECT_EQ(w->txtCatchCurve[8]->text(), "30");
    pick(12);
    EXPECT_EQ(w->FirstSelectedPoint(), 12);
    EXPECT_EQ(w->LastSelectedPoint(), 30);
    EXPECT_FALSE(w->PickingEnabled());
    EXPECT_EQ(w->txtCatchCurve[11]->text(), "30");
    EXPECT_EQ(w->txtRegression[0]->text(), "19");
    EXPECT_EQ(w->txtCatchCurve[14]->text(), "1.00");

    // The same point twice: too few points, the selection is reset.
    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    pick(20);
    pick(20);
    EXPECT_EQ(messages->lastText(), "More than 2 data points are required for this method. Selection will be reset.");
    EXPECT_EQ(w->FirstSelectedPoint(), 0);
    EXPECT_TRUE(w->PickingEnabled());
    EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled());

    // Any change of an input returns the window to ready-to-compute.
    type(w->txtCatchCurve[4], "0.31");
    EXPECT_TRUE(w->cmdCatchCurve[frmCatchCurve::kCompute]->isEnabled());
    EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled());
    EXPECT_TRUE(w->windowTitle().startsWith("Length-converted Catch Curve ["));
}

TEST_F(CatchCurveWindowTest, ZAndItsIntervalLeaveWithTheRangeTheyCameFrom)
{
    // Z, its interval and the statistics on show, and what Print would print.
    const auto shown = [this] {
        QStringList texts;
        for (int i = 14; i <= 16; ++i)
            texts << w->txtCatchCurve[static_cast<std::size_t>(i)]->text();
        for (const QLineEdit* box : w->txtRegression)
            texts << box->text();
        return texts.join(QString()).toStdString();
    };
    const auto printedZ = [this] {
        const std::unique_ptr<ReportWindow> report = w->Report();
        const int last = report->valueCount() - 1;
        return (report->valueText(last - 1) + report->valueText(last)).toStdString();
    };
    compute();
    ASSERT_EQ(w->txtCatchCurve[14]->text(), "1.00");
    ASSERT_FALSE(w->txtCatchCurve[15]->text().isEmpty());
    ASSERT_NE(printedZ(), "");

    // Reset Selections: no range, so no Z, no interval, no statistics; the
    // printout says there is no estimate.
    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(printedZ(), "no estimate");
    EXPECT_FALSE(w->regression().fitted);
    // One point picked is not a range yet.
    pick(30);
    EXPECT_EQ(shown(), "");
    // The second point makes the range: its Z (the steady state's Z = 1) is shown and printed.
    pick(12);
    EXPECT_EQ(w->txtCatchCurve[14]->text(), "1.00");
    EXPECT_EQ(w->txtRegression[0]->text(), "19");
    EXPECT_EQ(printedZ(), (w->txtCatchCurve[14]->text() + w->txtCatchCurve[15]->text() + " to " +
                           w->txtCatchCurve[16]->text())
                              .toStdString());

    // A range refused as too short leaves nothing either.
    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    pick(20);
    pick(21);
    EXPECT_EQ(messages->lastText(), "More than 2 data points are required for this method. Selection will be reset.");
    EXPECT_EQ(shown(), "");

    // A new run: its inputs changed, the curve is whitened and so are its results,
    // until Compute shows those of the new curve.
    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    pick(12);
    pick(30);
    ASSERT_FALSE(w->txtCatchCurve[14]->text().isEmpty());
    type(w->txtCatchCurve[4], "0.35");
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(printedZ(), "no estimate");
    click(w->cmdCatchCurve[frmCatchCurve::kCompute]);
    EXPECT_TRUE(w->regression().fitted);
    EXPECT_EQ(w->txtCatchCurve[14]->text(), FormatNumber(w->regression().Z(), "0.00"));
}

TEST_F(CatchCurveWindowTest, PointsPickedInAMaximisedOrLargerWindowGiveTheZOfTheWindowAsOpened)
{
    // Computed, the selection reset, then classes 30 and 12 picked where they are shown.
    const auto computeAndReset = [&] {
        ASSERT_TRUE(ActivateWindow(w.get()));
        compute();
        click(w->cmdCatchCurve[frmCatchCurve::kReset]);
        ASSERT_TRUE(w->PickingEnabled());
        w->vaTabPro1->setCurrentIndex(1); // the curve's page
        SettleWindows();
    };
    const auto shownAt = [&](int c) {
        const CatchCurve& curve = w->curve();
        return std::pair<float, float>(curve.scales.X(curve.CurveAge(c)), curve.scales.Y(curve.CurveValue(c)));
    };
    const auto pickShown = [&](int c) {
        const auto [x, y] = shownAt(c);
        ClickShown(*w->picCatchCurve, x, y);
    };
    const auto results = [&] {
        QString all;
        for (std::size_t i = 8; i <= 16; ++i)
            all += w->txtCatchCurve[i]->text() + QLatin1Char('|');
        for (const QLineEdit* box : w->txtRegression)
            all += box->text() + QLatin1Char('|');
        return all.toStdString();
    };
    computeAndReset();
    pickShown(30);
    pickShown(12);
    ASSERT_EQ(w->LastSelectedPoint(), 30);
    const std::string expected = results();
    const QImage asOpened = w->picCatchCurve->image();

    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        w = std::make_unique<frmCatchCurve>();
        w->show();
        computeAndReset();
        PictureArea& pic = *w->picCatchCurve;
        InLargerWindow(e, *w, pic, asOpened, [&] {
            // A point is drawn yellow where it is clicked, black once picked first.
            const auto [x, y] = shownAt(30);
            EXPECT_EQ(ShownColour(pic, x, y), QColor(Qt::yellow));
            messages->clear();
            pickShown(30);
            EXPECT_EQ(w->FirstSelectedPoint(), 30);
            EXPECT_EQ(ShownColour(pic, x, y), QColor(Qt::black));
            pickShown(12);
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            EXPECT_EQ(results(), expected);
        });
    }
}

TEST_F(CatchCurveWindowTest, ACurveWithoutADescendingRangeDrawsNoLine)
{
    // Catches that grow faster than the time spent in the classes: ln(N/dt) only rises.
    Array2<double> f(1, 1, 1, 10, 0.0);
    for (int c = 1; c <= 10; ++c)
        f(1, c) = 10.0 * c * c * c;
    LFQHeader header;
    header.SmallestML = 5;
    header.ClassInterval = 2;
    const QString rising = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("rising"));
    ASSERT_TRUE(WriteLFQFile(rising, header, std::vector<SampleDate>{{2001, 6, 1}}, f));
    compute(); // a first curve with its range
    ASSERT_NE(w->FirstSelectedPoint(), 0);
    w->Initialize(rising);
    messages->clear();
    compute();
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().back().title, "Selecting Data Points");
    EXPECT_EQ(w->FirstSelectedPoint(), 0);
    EXPECT_EQ(w->LastSelectedPoint(), 0);
    EXPECT_FALSE(w->regression().fitted);
    EXPECT_TRUE(w->txtCatchCurve[14]->text().isEmpty());
    EXPECT_TRUE(w->PickingEnabled());
    EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->isEnabled());
    // The user picks the range by hand.
    pick(3);
    pick(8);
    EXPECT_TRUE(w->regression().fitted);
    EXPECT_FALSE(w->txtCatchCurve[14]->text().isEmpty());
}

TEST_F(CatchCurveWindowTest, InputRefusalsAndGrowthBoxes)
{
    // Growth boxes of the first page feed those of the curve page when left;
    // empty C, WP and t0 become 0, empty Loo and K do not.
    w->vaTabPro1->setCurrentIndex(0);
    type(w->txtParam[0], "100");
    w->txtParam[1]->setFocus();
    w->txtParam[2]->setFocus();
    w->txtParam[0]->setFocus();
    EXPECT_EQ(w->txtCatchCurve[3]->text(), "100");
    EXPECT_EQ(w->txtParam[2]->text(), "0");
    EXPECT_EQ(w->txtCatchCurve[5]->text(), "0");
    w->txtCatchCurve[4]->clear();
    w->txtCatchCurve[7]->setFocus();
    w->txtCatchCurve[4]->setFocus();
    EXPECT_EQ(w->txtCatchCurve[7]->text(), "0");
    EXPECT_TRUE(w->txtCatchCurve[4]->text().isEmpty());

    struct Case {
        const char* name;
        QString loo, k, c;
        const char* message;
        int tab;
    };
    const Case cases[] = {
        {"text for K", "100", "abc", "0",
         "The input for the VBGF growth constant (K) is invalid. Please check input.", 1},
        {"Loo below the smallest class", "3", "0.3", "0",
         "You have entered an invalid value for the Loo parameter. Please check.", 1},
        {"C above 1", "100", "0.3", "1.5",
         "The input for the seasonalised VBGF amplitude of oscillation (C) parameter is invalid. Please check input.",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->vaTabPro1->setCurrentIndex(0);
        messages->clear();
        compute(c.loo, c.k, c.c);
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_EQ(w->vaTabPro1->currentIndex(), c.tab);
        EXPECT_FALSE(w->cmdCatchCurve[frmCatchCurve::kCompute]->isEnabled());
    }

    // No sample chosen.
    messages->clear();
    w->lstCatchCurve->clearSelection();
    compute();
    EXPECT_EQ(messages->lastText(),
              "No data was selected. Please select the samples to include in the analysis on the 'DATA' tab to continue.");

    // A file that cannot be read: the reader's message, the window keeps its file.
    const QString bad = path("bad.lfq");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    ScopedScriptedFileDialog files;
    files->queuePath(bad);
    messages->clear();
    click(w->cmdCatchCurve[frmCatchCurve::kOpen]);
    EXPECT_EQ(messages->lastText(), CorruptedFileMessage(bad));
    EXPECT_EQ(w->txtCatchCurve[0]->text(), file);
    EXPECT_EQ(w->lstCatchCurve->count(), 3);
    // The copy taken at load still computes.
    w->lstCatchCurve->selectAll();
    compute();
    EXPECT_EQ(w->txtCatchCurve[14]->text(), "1.00");
}

TEST_F(CatchCurveWindowTest, SeasonalCurveRefusesTheExtrapolationWithItsZ)
{
    type(w->txtCatchCurve[6], "0.2");
    compute("100", "0.3", "0.5");
    ASSERT_FALSE(w->txtCatchCurve[14]->text().isEmpty()) << messages->lastText().toStdString();
    EXPECT_TRUE(w->curve().seasonal);
    messages->clear();
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    EXPECT_EQ(messages->lastText(), "Estimation of probability of capture not applicable. To estimate probabilities "
                                    "of capture redo analysis, with C = 0, but enter Z=" +
                                        w->txtCatchCurve[14]->text() + " when this input is requested.");
    EXPECT_EQ(w->mortalityDialog(), nullptr);
}

// Pauly's equation takes Loo in cm: the same fish in millimetres, centimetres
// and metres give the same M (log10 M = -0.0066 - 0.279 log10 50 + 0.6543
// log10 0.5 + 0.4634 log10 20: 0.842).
TEST_F(CatchCurveWindowTest, PaulysMTakesLooInCentimetresFromTheUnitTheFileNames)
{
    const struct {
        const char* unit;
        double perCm;
        const char* loo;
    } units[] = {{"mm", 10, "500"}, {"cm", 1, "50"}, {"m", 0.01, "0.5"}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.unit);
        w->Initialize(WriteSteadyStateFile(dir_.path(), QStringLiteral("stock_%1").arg(u.unit), {}, u.unit, u.perCm));
        compute(u.loo, "0.5");
        ASSERT_TRUE(w->regression().fitted) << messages->lastText().toStdString();
        click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
        frmProbCatchCurve* dialog = w->mortalityDialog();
        ASSERT_NE(dialog, nullptr);
        type(dialog->txtProb[2], "20");
        dialog->txtProb[4]->setFocus();
        EXPECT_EQ(dialog->txtProb[3]->text(), "0.842");
        QTest::mouseClick(dialog->cmdProb[1], Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CatchCurveWindowTest, DialogGivesMAndExtrapolationGivesBackTheOgive)
{
    // The dialog works on the Loo and K of the curve that opened it.
    compute("50", "0.5");
    CurrentLoo = 80; // another window's later values do not reach the dialog
    CurrentK = 1.5f;
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    frmProbCatchCurve* dialog = w->mortalityDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtProb[0]->text(), dialog->txtProb[1]->text());
    EXPECT_EQ(dialog->txtProb[0]->text(), FormatNumber(w->regression().Z(), "0.000"));

    // Temperatures: Pauly's M (log10 M = -0.0066 - 0.279 log10 50 + 0.6543 log10 0.5
    // + 0.4634 log10 T, worked by hand); out of range and text refused, boxes kept.
    struct Case {
        const char* typed;
        const char* shown;
        const char* m;
        const char* message;
    };
    const Case cases[] = {
        {"20", "20.000", "0.842", nullptr},
        {"31.001", "31.001", "0.842", "The temperature is too warm. Please check input."},
        {"-2.001", "-2.001", "0.842", "The temperature is too cold. Please check input."},
        {"abc", "abc", "0.842", "The text \"abc\" is not a number. Please check input."},
        {"1e308", "1e308", "0.842", "The text \"1e308\" is a number out of range. Please check input."},
        {"3.5", "4.048", "0.402", nullptr},
        {"31", "31.000", "1.032", nullptr},
        {"-2", "21.570", "0.872", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages->clear();
        type(dialog->txtProb[2], c.typed);
        dialog->txtProb[4]->setFocus();
        EXPECT_EQ(dialog->txtProb[2]->text(), c.shown);
        EXPECT_EQ(dialog->txtProb[3]->text(), c.m);
        EXPECT_EQ(dialog->txtProb[4]->text(), c.m);
        if (c.message)
            EXPECT_EQ(messages->lastText(), c.message);
        else
            EXPECT_TRUE(messages->messages().empty());
    }

    // A change of the curve's inputs closes the dialog.
    type(w->txtCatchCurve[3], "100");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->mortalityDialog(), nullptr);

    compute();
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    dialog = w->mortalityDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtProb[1]->text(), "1.000");
    type(dialog->txtProb[2], "3.5");
    dialog->txtProb[4]->setFocus();

    // A missing M is refused; M above Z is noted and the extrapolation goes on.
    dialog->txtProb[4]->clear();
    messages->clear();
    QTest::mouseClick(dialog->cmdProb[0], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(),
              "The natural mortality (M) to use is missing or not above 0. Please enter a value above 0.");
    EXPECT_EQ(CurrentZ, 0.0f);
    EXPECT_TRUE(dialog->txtProb[4]->hasFocus());
    // So is a Z of 0, with the cursor in its box.
    type(dialog->txtProb[4], "1.0");
    type(dialog->txtProb[1], "0");
    QTest::mouseClick(dialog->cmdProb[0], Qt::LeftButton);
    EXPECT_EQ(messages->lastText(),
              "The total mortality (Z) to use is missing or not above 0. Please enter a value above 0.");
    EXPECT_TRUE(dialog->txtProb[1]->hasFocus());
    type(dialog->txtProb[1], "1.000");

    type(dialog->txtProb[4], "1.0");
    messages->clear();
    QTest::mouseClick(dialog->cmdProb[0], Qt::LeftButton);
    EXPECT_TRUE(messages->messages().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->mortalityDialog(), nullptr);
    EXPECT_FLOAT_EQ(CurrentZ, 1.0f);
    EXPECT_FLOAT_EQ(CurrentM, 1.0f);
    EXPECT_FLOAT_EQ(CurrentTemperature, 4.048f);
    EXPECT_EQ(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]->text(), "&Show Prob.");

    // With M = Z the probabilities are the ogive of the stock.
    const auto handOver = w->handOver();
    ASSERT_TRUE(handOver);
    const SteadyStateStock stock;
    for (int c = 1; c < handOver->FirstSelectedPoint; ++c)
        EXPECT_NEAR(handOver->CaptureProbabilities(c), stock.ogive(c), 5e-3) << c;
    EXPECT_EQ(handOver->CaptureProbabilities(stock.classes), 1.0f);
}

TEST_F(CatchCurveWindowTest, MortalitiesAndProbabilityOpenCentredOnTheCatchCurveAndInsideTheScreen)
{
    const QRect screen = w->screen()->availableGeometry();
    w->resize(std::min(560, screen.width() - 80), std::min(420, screen.height() - 80));
    w->move(screen.left() + 40, screen.top() + 40);
    QCoreApplication::processEvents();
    compute();
    const auto centredOnCurve = [this, &screen](QWidget* window) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        const QPoint offset = window->frameGeometry().center() - w->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 40) << window->objectName().toStdString() << " off by " << offset.x()
                                                 << "," << offset.y();
        EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->objectName().toStdString();
    };
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    centredOnCurve(w->mortalityDialog());
    type(w->mortalityDialog()->txtProb[4], w->mortalityDialog()->txtProb[1]->text());
    QTest::mouseClick(w->mortalityDialog()->cmdProb[0], Qt::LeftButton);
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    centredOnCurve(w->probabilityWindow());
}

TEST_F(CatchCurveWindowTest, ProbabilityWindowAveragesSavesAndPrints)
{
    compute();
    frmProbability* p = extrapolateWithMEqualZ();
    ASSERT_NE(p, nullptr);
    const int s = p->record().FirstSelectedPoint;
    EXPECT_TRUE(p->txtProbability[1]->text().isEmpty());

    QTest::mouseClick(p->cmdProbability[frmProbability::kRunningAverage], Qt::LeftButton);
    // The ogive (c/8)^2 reaches 0.5 at class 5.66, the midlength 14.3 cm; the
    // running average is close to it.
    ASSERT_TRUE(p->txtProbability[1]->text().endsWith(" cm"));
    EXPECT_NEAR(CurrentL50, 14.3, 0.5);
    EXPECT_LT(CurrentL25, CurrentL50);
    EXPECT_LT(CurrentL50, CurrentL75);
    EXPECT_EQ(p->txtProbability[1]->text(), QString::number(CurrentL50, 'f', 2) + " cm");

    // Save: one record per class, read back by the PRB reader.
    ScopedScriptedFileDialog files;
    const QString saved = path("ogive.prb");
    files->queuePath(saved);
    QTest::mouseClick(p->cmdProbability[frmProbability::kSave], Qt::LeftButton);
    ReadPRB(saved);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 40);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Nemipterus");
    EXPECT_FLOAT_EQ(PRBTable(1, 1), 5.0f);
    EXPECT_FLOAT_EQ(PRBTable(1, 40), 83.0f);
    EXPECT_FLOAT_EQ(PRBTable(2, 40), 1.0f);
    EXPECT_FLOAT_EQ(PRBTable(2, s), 1.0f);
    EXPECT_EQ(PRBTable(2, s - 1), p->record().CaptureProbabilities(s - 1));

    // A save that cannot be written says so and leaves the earlier file.
    files->queuePath(path("missing-folder/ogive.prb"));
    messages->clear();
    QTest::mouseClick(p->cmdProbability[frmProbability::kSave], Qt::LeftButton);
    EXPECT_EQ(messages->messages().back().title, "Save Failed");
    EXPECT_FALSE(QFileInfo::exists(path("missing-folder/ogive.prb")));

    // Print to a PDF, and save the plot as a bitmap.
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("probability.pdf"));
    QTest::mouseClick(p->cmdProbability[frmProbability::kPrint], Qt::LeftButton);
    EXPECT_GT(QFileInfo(path("probability.pdf")).size(), 0);
    printer->queueSaveAsBitmap();
    files->queuePath(path("curve.bmp"));
    click(w->cmdCatchCurve[frmCatchCurve::kPrint]);
    EXPECT_GT(QFileInfo(path("curve.bmp")).size(), 0);
    printer->queuePrint(path("curve.pdf"));
    click(w->cmdCatchCurve[frmCatchCurve::kPrint]);
    EXPECT_GT(QFileInfo(path("curve.pdf")).size(), 0);
    // The interval of Z is one line of the report, caption and both limits.
    const std::unique_ptr<ReportWindow> report = w->Report();
    const int last = report->valueCount() - 1;
    ASSERT_GE(last, 1);
    EXPECT_EQ(report->valueLabel(last - 1), "Estimate of Z (/yr.):");
    EXPECT_EQ(report->valueText(last - 1), w->txtCatchCurve[14]->text());
    EXPECT_EQ(report->valueLabel(last), "95% confidence interval of Z:");
    EXPECT_EQ(report->valueText(last), w->txtCatchCurve[15]->text() + " to " + w->txtCatchCurve[16]->text());
    EXPECT_FALSE(w->txtCatchCurve[15]->text().isEmpty());
}

// The printout of the curve can be checked from the page: the file, the
// title, the samples, transformation and growth parameters the curve was
// built from, the classes the line is fitted through, and Z.
TEST_F(CatchCurveWindowTest, ThePrintoutNamesWhatItsZRestsOn)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    ASSERT_NO_FATAL_FAILURE(computeAndPick(12, 30));
    ASSERT_EQ(w->txtCatchCurve[14]->text(), "1.00");
    const QString text = PrintedText(w->cmdCatchCurve[frmCatchCurve::kPrint], path("curve.pdf")).simplified();
    const CatchCurve& curve = w->curve();
    for (const QString& expected :
         {QStringLiteral("Length-Converted Catch Curve"), QStringLiteral("Filename: ") + file,
          QStringLiteral("Samples used: 3 of 3: 15/1/2001, 15/2/2001, 15/3/2001"),
          QStringLiteral("Transformation: Raw data (no transformation)"),
          QStringLiteral("Temporal weighting: not applied"), QStringLiteral("Loo (cm): 100"),
          QStringLiteral("K (/yr.): 0.3"), QStringLiteral("C: 0"), QStringLiteral("WP: 0"),
          QStringLiteral("t0 (yr.): 0"), QStringLiteral("Classes fitted: 12 to 30 (19 points)"),
          QStringLiteral("Midlengths fitted (cm): ") + FormatNumber(curve.midLength(12), QStringLiteral("0.00")) +
              QStringLiteral(" to ") + FormatNumber(curve.midLength(30), QStringLiteral("0.00")),
          QStringLiteral("Relative ages fitted (yr.): ") + w->txtCatchCurve[10]->text() + QStringLiteral(" to ") +
              w->txtCatchCurve[13]->text(),
          QStringLiteral("Estimate of Z (/yr.): 1.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

namespace {
class CatchCurveMetresTest : public CatchCurveWindowTest {
protected:
    QString writeFile() override { return WriteMetreClassesFile(dir_.path()); }
};
} // namespace

// In a file in metres with classes of 0.001 m the printout names the
// midlengths fitted with the decimals that tell them apart: each names its
// own class (0.0365, not the 0.04 of every class from 0.035 to 0.045).
TEST_F(CatchCurveMetresTest, ThePrintoutsMidlengthsFittedNameTheirClasses)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    compute("0.06", "0.5", "0");
    ASSERT_TRUE(w->regression().fitted) << messages->lastText().toStdString();
    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    pick(25);
    pick(35);
    ASSERT_EQ(w->regression().first, 25);
    ASSERT_EQ(w->regression().last, 35);
    const QString text = PrintedText(w->cmdCatchCurve[frmCatchCurve::kPrint], path("metres.pdf")).simplified();
    const QRegularExpressionMatch fitted =
        QRegularExpression(QStringLiteral("Midlengths fitted \\(m\\): (\\S+) to (\\S+)")).match(text);
    ASSERT_TRUE(fitted.hasMatch()) << text.toStdString();
    EXPECT_EQ(ClassNamedBy(fitted.captured(1), kMetreFirstMidlength, kMetreClassWidth), 25) << fitted.captured(0).toStdString();
    EXPECT_EQ(ClassNamedBy(fitted.captured(2), kMetreFirstMidlength, kMetreClassWidth), 35) << fitted.captured(0).toStdString();
}

// In the same file L25, L50 and L75 read from the probabilities of capture
// are shown (and printed, from the boxes) with the decimals of the classes
// they lie among: each text reads back within a tenth of a class of its
// length, where two decimals showed 0.02 m for all three.
TEST_F(CatchCurveMetresTest, TheSelectionLengthsAreShownToATenthOfAClass)
{
    compute("0.06", "0.5", "0");
    frmProbability* p = extrapolateWithMEqualZ();
    ASSERT_NE(p, nullptr) << messages->lastText().toStdString();
    QTest::mouseClick(p->cmdProbability[frmProbability::kRunningAverage], Qt::LeftButton);
    const float lengths[3] = {CurrentL25, CurrentL50, CurrentL75};
    for (int i = 0; i < 3; ++i) {
        const QString shown = p->txtProbability[static_cast<std::size_t>(i)]->text();
        ASSERT_TRUE(shown.endsWith(QStringLiteral(" m"))) << shown.toStdString();
        EXPECT_NEAR(ConvertTextToDouble(shown.chopped(2)), lengths[i], kMetreClassWidth / 10) << shown.toStdString();
    }
}

// The printout of the probabilities of capture can be checked from the
// page: the window and route, the file, what the curve rests on, the Z, M
// and temperature typed in the mortalities dialog, the method, and the
// classes up to full selection with their probabilities under their heads.
TEST_F(CatchCurveWindowTest, TheProbabilityPrintoutNamesWhatItsLengthsRestOn)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    ASSERT_NO_FATAL_FAILURE(computeAndPick(12, 30));
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    frmProbCatchCurve* dialog = w->mortalityDialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog->txtProb[1], "0.9");
    type(dialog->txtProb[2], "25");
    dialog->txtProb[4]->setFocus(); // Pauly's M for 25 degrees, then typed over
    type(dialog->txtProb[4], "0.35");
    QTest::mouseClick(dialog->cmdProb[0], Qt::LeftButton);
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    frmProbability* p = w->probabilityWindow();
    ASSERT_NE(p, nullptr);
    QTest::mouseClick(p->cmdProbability[frmProbability::kRunningAverage], Qt::LeftButton);
    ASSERT_FALSE(p->txtProbability[1]->text().isEmpty());

    const QString text = PrintedText(p->cmdProbability[frmProbability::kPrint], path("probability.pdf")).simplified();
    const SelectionHandOver& r = p->record();
    const int first = w->regression().first, last = w->regression().last;
    const auto f = [](double v, const char* pattern) { return FormatNumber(v, QString::fromLatin1(pattern)); };
    QStringList expected{
        QStringLiteral("Probability of Capture: Length-Converted Catch Curve"),
        QStringLiteral("Filename: ") + file,
        QStringLiteral("Samples used: 3 of 3: 15/1/2001, 15/2/2001, 15/3/2001"),
        QStringLiteral("Loo (cm): 100"),
        QStringLiteral("K (/yr.): 0.3"),
        QStringLiteral("C: 0"),
        QStringLiteral("WP: 0"),
        QStringLiteral("t0 (yr.): 0"),
        QStringLiteral("Classes fitted: %1 to %2 (%3 points)").arg(first).arg(last).arg(last - first + 1),
        QStringLiteral("Total mortality Z used (/yr.): 0.9"),
        QStringLiteral("Natural mortality M used (/yr.): 0.35"),
        QStringLiteral("Fishing mortality F = Z - M (/yr.): 0.550"),
        QStringLiteral("Mean annual habitat temperature (\u00b0C): 25"),
        QStringLiteral("Method: Running average"),
        QStringLiteral("L-25: ") + p->txtProbability[0]->text(),
        QStringLiteral("L-50: ") + p->txtProbability[1]->text(),
        QStringLiteral("L-75: ") + p->txtProbability[2]->text(),
    };
    // The first class, the class below full selection and the first class
    // at full selection, each with its probability and the running average,
    // under heads that give the range of the values printed (up to the third
    // class at full selection, a class without a value counting 1).
    ASSERT_EQ(r.FirstSelectedPoint, first);
    const auto range = [&r, first](const Array1<float>& a) {
        float lowest = 1, highest = 0;
        for (int c = std::max(r.FirstUsableClass, 1); c <= first + 2; ++c) {
            const float v = a.contains(c) ? a(c) : 1.0f;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        return QStringLiteral("(%1 to %2)")
            .arg(FormatNumber(lowest, QStringLiteral("0.000")), FormatNumber(highest, QStringLiteral("0.000")));
    };
    expected << QStringLiteral("Mid-Length (cm) Probability of capture ") + range(r.CaptureProbabilities) +
                    QStringLiteral(" Fitted ogive ") + range(r.FittedProbMid);
    for (int c : {std::max(r.FirstUsableClass, 1), first - 1, first})
        expected << f(r.midLength(c), "0.00") + QLatin1Char(' ') + f(r.CaptureProbabilities(c), "0.000") +
                        QLatin1Char(' ') + f(r.FittedProbMid(c), "0.000");
    for (const QString& line : expected)
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    // Nothing beyond the third class of full selection, where all are 1.
    EXPECT_FALSE(text.contains(f(r.midLength(first + 3), "0.00") + QStringLiteral(" 1.000 1.000")))
        << text.toStdString();
}

namespace {
// The steady-state file with the catches of classes 5 and 6, below the
// straight part, 6 and 4.3 times the ogive's: their probabilities of capture,
// observed over expected catch, come out near 2.34 and 2.42.
class CatchCurveRatiosTest : public CatchCurveWindowTest {
protected:
    QString writeFile() override
    {
        return WriteSteadyStateFile(dir_.path(), QStringLiteral("stock"),
                                    [](int c) { return c == 5 ? 6.0 : c == 6 ? 4.3 : 1.0; });
    }
};
} // namespace

// Probabilities of capture above 2, as the catch curve writes its ratios, are
// saved, and every reader of probability files takes the file back as saved:
// the reader of the analyses (trawl-type selection, correction of samples),
// the selection-ogive surface window's load and the probabilities editor,
// whose save writes them again.
TEST_F(CatchCurveRatiosTest, RatiosAboveTwoAreSavedAndReadBackByEveryReader)
{
    compute();
    frmProbability* p = extrapolateWithMEqualZ();
    ASSERT_NE(p, nullptr);
    const SelectionHandOver& r = p->record();
    float largest = 0;
    for (int i = 1; i <= r.numClasses; ++i)
        largest = std::max(largest, r.CaptureProbabilities(i));
    ASSERT_GT(largest, 2.3f);
    ASSERT_LT(largest, 2.5f);

    ScopedScriptedFileDialog files;
    const QString saved = path("ratios.prb");
    files->queuePath(saved);
    messages->clear();
    QTest::mouseClick(p->cmdProbability[frmProbability::kSave], Qt::LeftButton);
    ASSERT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    // The probabilities as the record holds them, class by class.
    const auto expectRecordsOf = [&r](const Array2<float>& table, const char* reader) {
        ASSERT_EQ(table.colHi() - 2, r.numClasses) << reader;
        for (int i = 1; i <= r.numClasses; ++i)
            EXPECT_EQ(table(2, i), r.CaptureProbabilities(i)) << reader << ", record " << i;
    };

    ReadPRB(saved);
    ASSERT_FALSE(ReadError) << messages->lastText().toStdString();
    expectRecordsOf(PRBTable, "ReadPRB");

    SelectionFileLoad load = LoadSelectionFile(saved);
    ASSERT_EQ(load.read.outcome, PRBFileRead::Outcome::Read) << load.read.failureMessage.toStdString();
    expectRecordsOf(load.read.table, "selection-ogive load");
    EXPECT_TRUE(load.classesRise);

    frmProbability2 trawl;
    trawl.Initialize(saved);
    EXPECT_TRUE(trawl.loaded());
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    // The editor opens the file and saves it again, a header field changed.
    frmPRB editor;
    editor.SetCaption(saved);
    ASSERT_TRUE(editor.OpenFile()) << messages->lastText().toStdString();
    TypeOver(editor.txtPRB[1], QStringLiteral("Trawl, again"));
    ASSERT_TRUE(editor.SaveFile()) << messages->lastText().toStdString();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ReadPRB(saved);
    ASSERT_FALSE(ReadError) << messages->lastText().toStdString();
    EXPECT_EQ(ActiveDataHeader.OtherID, "Trawl, again");
    expectRecordsOf(PRBTable, "ReadPRB after the editor's save");
}

// The ratios above 1 as the probability window shows and prints them: the
// axis of its plot spans the tallest bar (none runs up into the title), and
// its printout heads the column with the range of the values it prints.
TEST_F(CatchCurveRatiosTest, TheAxisAndTheColumnHeadSpanTheRatiosShown)
{
    compute();
    frmProbability* p = extrapolateWithMEqualZ();
    ASSERT_NE(p, nullptr);
    const SelectionHandOver& r = p->record();
    // The classes shown: the first usable up to the third at full selection,
    // a class without a probability counting 1.
    float lowest = 1, highest = 0;
    for (int i = std::max(r.FirstUsableClass, 1); i <= r.FirstSelectedPoint + 2; ++i) {
        const float v = r.CaptureProbabilities.contains(i) ? r.CaptureProbabilities(i) : 1.0f;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    ASSERT_GT(highest, 2.3f);

    // Ink in a box of the plot's user scale (0 to 100 across and down).
    const QImage image = p->picProbability->image();
    const auto inked = [&image](double left, double top, double right, double bottom) {
        for (int y = static_cast<int>(top * image.height() / 100); y <= bottom * image.height() / 100; ++y)
            for (int x = static_cast<int>(left * image.width() / 100); x <= right * image.width() / 100; ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    return true;
        return false;
    };
    // Between the title (at the top) and the axis's top (y = 15) nothing is
    // drawn right of the axis; the tallest bar ends just under that top.
    EXPECT_FALSE(inked(23, 9, 95, 14.5));
    EXPECT_TRUE(inked(23, 15, 95, 20));

    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    const QString text = PrintedText(p->cmdProbability[frmProbability::kPrint], path("ratios.pdf")).simplified();
    const QString head =
        QStringLiteral("Probability of capture (%1 to %2)")
            .arg(FormatNumber(lowest, QStringLiteral("0.000")), FormatNumber(highest, QStringLiteral("0.000")));
    EXPECT_TRUE(text.contains(head)) << head.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("(0-1)"))) << text.toStdString();
}

TEST_F(CatchCurveWindowTest, LogitHandOverCarriesTheRecordsAndTheFitComesBack)
{
    compute();
    frmProbability* p = extrapolateWithMEqualZ();
    ASSERT_NE(p, nullptr);

    // Without the logit window the user is told so.
    const AnalysisWindowFactory previous = RegisterAnalysisWindow("frmLogits", {});
    messages->clear();
    QTest::mouseClick(p->cmdProbability[frmProbability::kLogits], Qt::LeftButton);
    EXPECT_EQ(messages->messages().size(), 1u);

    // A logit window reads the request: the records of the ascending limb, and
    // hands back a fit, which the probability window draws.
    std::shared_ptr<LogitRequest> seen;
    RegisterAnalysisWindow("frmLogits", [&seen] {
        seen = CurrentLogitRequest();
        SelectionHandOver fitted = seen->record;
        ComputeCaptureProbabilities(fitted); // stands in for the logistic fit
        fitted.L50 = 15.5f;
        seen->proceed(fitted);
        return new QWidget;
    });
    QTest::mouseClick(p->cmdProbability[frmProbability::kLogits], Qt::LeftButton);
    RegisterAnalysisWindow("frmLogits", previous);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->fromCatchCurve);
    const SelectionHandOver& r = seen->record;
    EXPECT_EQ(r.FirstUsableClass, 1);
    EXPECT_EQ(r.FirstSelectedPoint, w->FirstSelectedPoint());
    EXPECT_EQ(r.LastSelectedPoint, w->LastSelectedPoint());
    EXPECT_EQ(r.header.Unit, "cm");
    for (int i = r.FirstUsableClass; i <= r.FirstSelectedPoint + 2; ++i) {
        EXPECT_FLOAT_EQ(r.PRBTable(1, i), static_cast<float>(r.midLength(i)));
        EXPECT_FLOAT_EQ(r.PRBTable(2, i), r.CaptureProbabilities(i));
    }
    EXPECT_EQ(r.PRBTable(1, r.FirstSelectedPoint + 3), 0.0f);
    EXPECT_EQ(p->txtProbability[1]->text(), "15.50 cm");
    EXPECT_FLOAT_EQ(CurrentL50, 15.5f);

    // A new extrapolation reloads the open probability window.
    click(w->cmdCatchCurve[frmCatchCurve::kReset]);
    pick(12);
    pick(30);
    click(w->cmdCatchCurve[frmCatchCurve::kExtrapolate]);
    ASSERT_NE(w->mortalityDialog(), nullptr);
    type(w->mortalityDialog()->txtProb[4], "0.5");
    QTest::mouseClick(w->mortalityDialog()->cmdProb[0], Qt::LeftButton);
    EXPECT_EQ(p->record().FirstSelectedPoint, 12);
    EXPECT_TRUE(p->txtProbability[1]->text().isEmpty());
}

TEST_F(CatchCurveWindowTest, ProbabilitiesOfAFileChangedSinceTheCatchCurveAreNotSaved)
{
    compute();
    frmProbability* p = extrapolateWithMEqualZ();
    ASSERT_NE(p, nullptr);
    QApplication::setActiveWindow(p);

    // Another program changes a catch of the first sample.
    ChangeFileWithSql(file, QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 100 "
                                           "WHERE rowid = (SELECT MIN(rowid) FROM \"GLF_Measures\")"));
    ScopedScriptedFileDialog files;
    files->queuePath(path("ogive.prb"));
    messages->clear();
    QTest::mouseClick(p->cmdProbability[frmProbability::kSave], Qt::LeftButton);
    EXPECT_TRUE(OnlySaveRefusedFor(*messages, file));
    EXPECT_TRUE(files->requests().empty());
    EXPECT_FALSE(QFileInfo::exists(path("ogive.prb")));
}

TEST_F(CatchCurveWindowTest, AfterCancelOnAnotherFileNothingOfTheFileBeforeIsShownOrPrinted)
{
    compute();
    ASSERT_EQ(w->txtCatchCurve[14]->text(), "1.00");
    ASSERT_FALSE(w->txtCatchCurve[8]->text().isEmpty());

    // Another file, with other classes (4 cm from 7 cm), opened with "...".
    SteadyStateStock other;
    other.smallestML = 7;
    other.classInterval = 4;
    other.classes = 20;
    other.fullClass = 5;
    CatchCurveData d = MakeSteadyStateData(other, 2);
    d.header.SpeciesName = QStringLiteral("Lutjanus");
    const QString second = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("second"));
    QString error;
    const std::vector<SampleDate> dates{{d.year(1), d.month(1), d.day(1)}, {d.year(2), d.month(2), d.day(2)}};
    ASSERT_TRUE(WriteLFQFile(second, d.header, dates, d.frequencies, &error)) << error.toStdString();
    ScopedScriptedFileDialog files;
    files->queuePath(second);
    QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kOpen], Qt::LeftButton);
    ASSERT_EQ(w->txtCatchCurve[0]->text(), second);

    // Compute, and Cancel before the window hears of the search's end:
    // whether the worker has finished or not, its outcome is dropped.
    type(w->txtCatchCurve[3], "100");
    type(w->txtCatchCurve[4], "0.3");
    QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(w->cmdCancel->isVisible());
    messages->clear();
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    w->WaitForComputation();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    // Nothing of the first file: no point parameters, no Z, no statistics.
    for (int i = 8; i <= 16; ++i)
        EXPECT_TRUE(w->txtCatchCurve[static_cast<std::size_t>(i)]->text().isEmpty()) << i;
    for (QLineEdit* box : w->txtRegression)
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(w->FirstSelectedPoint(), 0);
    EXPECT_EQ(w->LastSelectedPoint(), 0);
    // The printout is the second file's and says there is no estimate.
    const std::unique_ptr<ReportWindow> report = w->Report();
    EXPECT_EQ(report->valueText(0), second);
    EXPECT_EQ(report->valueText(1), "Lutjanus");
    bool saidNoEstimate = false;
    for (int i = 0; i < report->valueCount(); ++i)
        if (report->valueLabel(i) == "Estimate of Z (/yr.):")
            saidNoEstimate = report->valueText(i) == "no estimate";
    EXPECT_TRUE(saidNoEstimate);

    // Compute can be pressed again, with no input edited, and gives the
    // second file's curve: its first class is the second file's.
    ASSERT_TRUE(w->cmdCatchCurve[frmCatchCurve::kCompute]->isEnabled());
    click(w->cmdCatchCurve[frmCatchCurve::kCompute]);
    ASSERT_TRUE(w->regression().fitted) << messages->lastText().toStdString();
    CatchCurveInput in;
    in.chosen = {true, true};
    in.Loo = 100;
    in.K = 0.3f;
    const CatchCurveOutcome direct = ComputeCatchCurve(d, in);
    ASSERT_EQ(direct.status, CatchCurveOutcome::Status::Ok);
    EXPECT_EQ(w->FirstSelectedPoint(), direct.regression.first);
    EXPECT_EQ(w->LastSelectedPoint(), direct.regression.last);
    EXPECT_EQ(w->regression().Z(), direct.regression.Z());
}

// The curve's axes label each tick with its value and its probability
// window labels every class it names with that class's midlength, on stocks of coarse and
// fine classes in centimetres, millimetres and metres: no label but the
// value under its tick, none on top of another at the windows' opening size.
TEST_F(CatchCurveWindowTest, EveryAxisLabelNamesTheValueUnderItsTick)
{
    const struct {
        const char* unit;
        double perCm, classInterval;
        int classes;
    } stocks[] = {{"cm", 1, 2, 40}, {"cm", 1, 0.5, 180}, {"mm", 10, 1, 90}, {"m", 0.01, 0.2, 450}};
    for (const auto& stock : stocks) {
        SCOPED_TRACE(testing::Message() << stock.classes << " classes of " << stock.classInterval * stock.perCm
                                        << " " << stock.unit);
        SteadyStateStock fish;
        fish.classes = stock.classes;
        fish.fullClass = stock.classes / 5;
        fish.classInterval = stock.classInterval * stock.perCm;
        fish.Loo *= stock.perCm, fish.smallestML *= stock.perCm;
        CatchCurveData d = MakeSteadyStateData(fish, 1);
        d.header.Unit = QString::fromLatin1(stock.unit);
        d.header.SpeciesName = QStringLiteral("Nemipterus");
        const QString path = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QString::fromLatin1(stock.unit) +
                                                                                 QString::number(stock.classes));
        QString error;
        ASSERT_TRUE(WriteLFQFile(path, d.header, std::vector<SampleDate>{{2001, 1, 15}}, d.frequencies, &error)) << error.toStdString();
        SetActiveFilePath(path);
        w = std::make_unique<frmCatchCurve>();
        w->show();
        QApplication::setActiveWindow(w.get());
        compute(QString::number(fish.Loo), "0.3", "0");
        ASSERT_TRUE(w->regression().fitted) << messages->lastText().toStdString();

        const PlotScales& scales = w->curve().scales;
        const std::pair<std::vector<DrawnTickLabel>, std::function<double(double)>> axes[] = {
            {TickLabelsBelow(*w->picCatchCurve, 85), [&](double v) { return scales.X(v); }},
            {TickLabelsLeft(*w->picCatchCurve, 20), [&](double v) { return scales.Y(v); }}};
        for (const auto& [labels, placeOf] : axes) {
            EXPECT_GE(labels.size(), 2u);
            for (const DrawnTickLabel& label : labels)
                EXPECT_NEAR(placeOf(ConvertTextToDouble(label.text.trimmed())), label.x, 1e-3)
                    << label.text.toStdString() << " is not its tick's value";
        }
        ExpectTickLabelsBelowApart(*w->picCatchCurve, 85);
        ExpectTickLabelsLeftApart(*w->picCatchCurve, 20);

        frmProbability* p = extrapolateWithMEqualZ();
        ASSERT_NE(p, nullptr);
        // Place k of the graph stands for the class before the k-th.
        const float xs = 65.0f / static_cast<float>(p->record().FirstSelectedPoint + 1);
        const std::vector<DrawnTickLabel> lengths = TickLabelsBelow(*p->picProbability, 85);
        ASSERT_GE(lengths.size(), 2u);
        for (const DrawnTickLabel& label : lengths) {
            const long k = std::lround((label.x - 20) / xs);
            EXPECT_NEAR(label.x, 20 + k * xs, 1e-3) << label.text.toStdString() << " off its class";
            EXPECT_NEAR(ConvertTextToDouble(label.text), fish.smallestML + (k - 2) * fish.classInterval,
                        1e-6 * fish.Loo)
                << label.text.toStdString() << " at place " << k;
        }
        ExpectTickLabelsBelowApart(*p->picProbability, 85);
        ExpectTickLabelsLeftApart(*p->picProbability, 20);
        w.reset();
    }
}
