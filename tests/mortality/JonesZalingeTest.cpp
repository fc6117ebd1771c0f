// The Jones and van Zalinge plot: pooled and cumulated catches, the points
// and axes, picking and the regression, and the window driven as a user,
// down to the points and Z it forgets once the choice they came from changes.
#include "DrawnTickLabels.h"
#include "LargerWindows.h"
#include "MetreClasses.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/mortality/JonesZalinge.h"
#include "analyses/mortality/frmJonesZalinge.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {
// A steady state seen through a Jones and van Zalinge plot: the catch of
// all fish above L is A·(Loo - L)^(Z/K), split over the samples in the
// given shares.
CatchCurveData SteadyJonZal(double Loo, double ZoverK, int classes, double sml, double ci,
                            const std::vector<double>& shares = {1.0})
{
    CatchCurveData d;
    const int samples = static_cast<int>(shares.size());
    d.header.NumSamples = samples;
    d.header.NumClasses = classes;
    d.header.SmallestML = sml;
    d.header.ClassInterval = ci;
    d.header.LargestML = sml + (classes - 1) * ci;
    d.header.Unit = QStringLiteral("cm");
    d.day.resize(1, samples, 15);
    d.month.resize(1, samples, 1);
    d.year.resize(1, samples, 2001);
    d.frequencies.resize(1, samples, 1, classes, 0.0);
    const auto above = [&](int j) {
        if (j > classes)
            return 0.0;
        return 1000.0 * std::pow(Loo - (sml - ci / 2 + (j - 1) * ci), ZoverK);
    };
    for (int s = 1; s <= samples; ++s) {
        d.month(s) = static_cast<std::int16_t>(s);
        for (int j = 1; j <= classes; ++j)
            d.frequencies(s, j) = shares[static_cast<std::size_t>(s - 1)] * (above(j) - above(j + 1));
    }
    return d;
}

JonZalInput AllChosen(const CatchCurveData& d, float Loo, CatchTransform rule = CatchTransform::Raw)
{
    JonZalInput in;
    in.chosen.assign(static_cast<std::size_t>(d.header.NumSamples), true);
    in.rule = rule;
    in.Loo = Loo;
    return in;
}
} // namespace

TEST(JonesZalingeEngine, PointsFromThePooledCumulativeCatch)
{
    CatchCurveData d;
    d.header.NumSamples = 3;
    d.header.NumClasses = 4;
    d.header.SmallestML = 11;
    d.header.ClassInterval = 2;
    d.header.LargestML = 17;
    d.day.resize(1, 3, 1);
    d.month.resize(1, 3, 1);
    d.year.resize(1, 3, 2000);
    d.frequencies.resize(1, 3, 1, 4, 0.0);
    const double f[3][4] = {{5, 10, 3, 2}, {1, 1, 1, 1}, {0, 2, 6, 2}};
    for (int s = 1; s <= 3; ++s)
        for (int j = 1; j <= 4; ++j)
            d.frequencies(s, j) = f[s - 1][j - 1];
    // Raw data: plain sums; CC(1) the total, x of the largest class ln(Loo - LML + CI/2).
    JonZalPoints p = ComputeJonZalPoints(d, AllChosen(d, 20));
    ASSERT_TRUE(p.error.isEmpty());
    EXPECT_FLOAT_EQ(p.C(1), 6);
    EXPECT_FLOAT_EQ(p.C(3), 10);
    EXPECT_FLOAT_EQ(p.CC(1), 34);
    EXPECT_FLOAT_EQ(p.CC(4), 5);
    EXPECT_FLOAT_EQ(p.x(4), std::log(20.0f - 17 + 1));
    EXPECT_FLOAT_EQ(p.y(1), std::log(34.0f));
    EXPECT_EQ(p.Xmax, 3); // ln 10 = 2.30
    EXPECT_EQ(p.Ymax, 4); // ln 34 = 3.53
    EXPECT_FLOAT_EQ(p.Xscale, 25);
    // Loo at the upper limit of the largest class: x = ln CI.
    p = ComputeJonZalPoints(d, AllChosen(d, 18));
    EXPECT_FLOAT_EQ(p.x(4), std::log(2.0f));
    // Percent of sample total: each sample adds 100.
    p = ComputeJonZalPoints(d, AllChosen(d, 20, CatchTransform::PercentOfTotal));
    EXPECT_NEAR(p.CC(1), 300, 1e-3);
    // The ticks of an axis.
    struct Ticks {
        float minimum, maximum, second, last;
    };
    for (const Ticks& t : {Ticks{0, 4, 0.8f, 4}, Ticks{-7, -1, -5.8f, -1}}) {
        const std::vector<float> ticks = JonZalTicks(t.minimum, t.maximum);
        ASSERT_EQ(ticks.size(), 6u);
        EXPECT_FLOAT_EQ(ticks[0], t.minimum);
        EXPECT_FLOAT_EQ(ticks[1], t.second);
        EXPECT_FLOAT_EQ(ticks[5], t.last);
    }
}

TEST(JonesZalingeEngine, RefusalsAndClassesWithoutCatch)
{
    CatchCurveData d = SteadyJonZal(50, 2, 10, 11, 2);
    for (int j = 8; j <= 10; ++j)
        d.frequencies(1, j) = 0;
    JonZalPoints p = ComputeJonZalPoints(d, AllChosen(d, 50));
    ASSERT_TRUE(p.error.isEmpty());
    EXPECT_TRUE(p.hasPoint(7));
    EXPECT_FALSE(p.hasPoint(8));
    EXPECT_EQ(JonZalPointAt(p, p.X(8), p.Y(8)), 0);
    EXPECT_EQ(JonZalPointAt(p, p.X(7), p.Y(7)), 7);
    // The line of a range ending at the last class with catch ends there.
    const JonZalFit f = FitJonZal(p, 5, 7, 1);
    EXPECT_EQ(f.lineFrom, 7);
    EXPECT_EQ(f.lineTo, 4);

    struct Case {
        const char* what;
        CatchCurveData data;
        JonZalInput input;
    };
    CatchCurveData empty = SteadyJonZal(50, 2, 5, 11, 2);
    for (int j = 1; j <= 5; ++j)
        empty.frequencies(1, j) = 0;
    // Classes of a quarter unit, every Loo - L below one unit: every x below 0.
    const CatchCurveData tiny = SteadyJonZal(1.875, 2, 3, 1.25, 0.25);
    JonZalInput none = AllChosen(d, 50);
    none.chosen.assign(1, false);
    const Case cases[] = {
        {"no sample", d, none},
        {"no catch", empty, AllChosen(empty, 50)},
        {"x below 0", tiny, AllChosen(tiny, 1.875f)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ComputeJonZalPoints(c.data, c.input).error.isEmpty()) << c.what;
}

TEST(JonesZalingeEngine, RegressionGivesBackZAndPicksInEitherOrder)
{
    // Z/K = 2.4 with K = 0.5: Z = 1.200, over any range of the steady state.
    const CatchCurveData d = SteadyJonZal(60, 2.4, 12, 11, 2, {0.5, 0.3, 0.2});
    const JonZalPoints p = ComputeJonZalPoints(d, AllChosen(d, 60));
    ASSERT_TRUE(p.error.isEmpty());
    EXPECT_TRUE(JonZalRangeAccepted(4, 6));
    EXPECT_TRUE(JonZalRangeAccepted(6, 4));
    EXPECT_FALSE(JonZalRangeAccepted(4, 5));
    EXPECT_FALSE(JonZalRangeAccepted(5, 4));
    const JonZalFit a = FitJonZal(p, 4, 6, 0.5f), b = FitJonZal(p, 6, 4, 0.5f);
    EXPECT_NEAR(a.Z, 1.2, 1e-4);
    EXPECT_EQ(a.stats(3), b.stats(3));
    EXPECT_EQ(a.stats(2), b.stats(2));
    EXPECT_EQ(a.stats(1), 3);
    EXPECT_EQ(FormatNumber(a.Z, "0.000"), "1.200");
    EXPECT_EQ(a.lineFrom, 7);
    EXPECT_EQ(a.lineTo, 3);
    // The whole range: the line runs from x(n) to x(1); K = 1 gives Z = the slope.
    const JonZalFit w = FitJonZal(p, 1, 12, 1);
    EXPECT_NEAR(w.Z, 2.4, 1e-4);
    EXPECT_EQ(w.Z, w.stats(3));
    EXPECT_EQ(w.lineFrom, 12);
    EXPECT_EQ(w.lineTo, 1);
    EXPECT_LE(w.ZLow, w.Z);
    EXPECT_GE(w.ZHigh, w.Z);
}

TEST(JonesZalingeEngine, LooBelowTheLargestClassRaisedOrClassesLeftOut)
{
    // Raising Loo keeps phi' = log10 K + 2 log10 Loo.
    struct Raise {
        float loo, k, raised;
    };
    for (const Raise& c : {Raise{50.9f, 0.5f, 51.0f}, Raise{16.0f, 1.2f, 51.0f}, Raise{80.0f, 0.05f, 80.0f}}) {
        const JonZalGrowth g = RaiseLooKeepingPhiPrime(c.loo, c.k, c.raised);
        EXPECT_EQ(g.Loo, c.raised);
        EXPECT_NEAR(std::log10(static_cast<double>(g.K)) + 2 * std::log10(static_cast<double>(g.Loo)),
                    std::log10(static_cast<double>(c.k)) + 2 * std::log10(static_cast<double>(c.loo)), 1e-6)
            << c.loo;
    }

    // The classes kept are those whose upper limit does not pass Loo, counted
    // here class by class from the limits themselves.
    struct Cut {
        double sml, ci;
        int classes;
        float loo;
    };
    for (const Cut& c : {Cut{10, 2, 21, 16.0f}, Cut{10, 2, 21, 40.0f}, Cut{10, 2, 21, 40.9f}, Cut{10, 2, 21, 51.0f},
                         Cut{10, 2, 21, 9.5f}, Cut{0.5, 1, 30, 12.5f}, Cut{2.25, 0.5, 40, 7.0f}}) {
        int expected = 0;
        for (int j = 1; j <= c.classes; ++j)
            if (c.sml - c.ci / 2 + j * c.ci <= c.loo + 1e-9)
                expected = j;
        EXPECT_EQ(ClassesWithinLoo(c.sml, c.ci, c.classes, c.loo), expected) << c.sml << " " << c.loo;
    }

    // What the run says of its classes: those used and those left out, by number.
    struct Note {
        int kept, classes;
        const char* text;
    };
    for (const Note& c : {Note{15, 21, "This run uses classes 1 to 15 of 21; classes 16 to 21 reach beyond Loo and "
                                       "are left out."},
                          Note{20, 21, "This run uses classes 1 to 20 of 21; class 21 reaches beyond Loo and is left "
                                       "out."},
                          Note{1, 3, "This run uses class 1 of 3; classes 2 to 3 reach beyond Loo and are left out."},
                          Note{21, 21, "This run uses all 21 classes; none reaches beyond Loo."}})
        EXPECT_EQ(ClassesWithinLooNote(c.kept, c.classes), c.text);

    // A run over the kept classes cumulates from the last kept class.
    const CatchCurveData d = SteadyJonZal(60, 2.0, 21, 10, 2);
    JonZalInput in = AllChosen(d, 40);
    in.lastClass = ClassesWithinLoo(10, 2, 21, 40);
    ASSERT_EQ(in.lastClass, 15);
    const JonZalPoints cut = ComputeJonZalPoints(d, in);
    ASSERT_TRUE(cut.error.isEmpty());
    EXPECT_EQ(cut.n, 15);
    EXPECT_FLOAT_EQ(cut.CC(15), cut.C(15));
    double sum = 0;
    for (int j = 1; j <= 15; ++j)
        sum += d.frequencies(1, j);
    EXPECT_NEAR(cut.CC(1), sum, 1e-3 * sum);
    EXPECT_FLOAT_EQ(cut.x(15), std::log(3.0f)); // Loo 40 less the lower limit 37 of class 15
}

namespace {
class JonesZalingeWindowTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    void TearDown() override
    {
        w.reset();
        ResetSharedData();
    }
    QString writeFile(const QString& name, const CatchCurveData& d, const std::vector<SampleDate>& dates)
    {
        LFQHeader h = d.header;
        h.SpeciesName = QStringLiteral("Upeneus");
        h.OtherID = QStringLiteral("Gulf");
        const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), name);
        QString error;
        EXPECT_TRUE(WriteLFQFile(file, h, dates, d.frequencies, &error)) << error.toStdString();
        return file;
    }
    void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }
    void click(int button) { QTest::mouseClick(w->cmdJonZal[static_cast<std::size_t>(button)], Qt::LeftButton); }
    void plot(const QString& loo, const QString& k)
    {
        type(w->txtJonZal[3], loo);
        type(w->txtJonZal[4], k);
        click(frmJonesZalinge::kPlot);
    }
    QPoint pointOf(int j) const { return w->picJonZal->toDevice(w->points().X(j), w->points().Y(j)).toPoint(); }
    void pick(int j)
    {
        w->tabs->setCurrentIndex(1);
        QTest::mouseMove(w->picJonZal, pointOf(j));
        QTest::mouseClick(w->picJonZal, Qt::LeftButton, {}, pointOf(j));
    }
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    std::unique_ptr<frmJonesZalinge> w;
};

const std::vector<SampleDate> kFourDates{{1998, 3, 5}, {1998, 4, 12}, {1998, 6, 30}, {1999, 1, 1}};
} // namespace

TEST_F(JonesZalingeWindowTest, PlotPickAndReadZ)
{
    // 8 classes from 10 to 66 cm by 8, Z/K = 2.4, over four samples.
    const CatchCurveData d = SteadyJonZal(80, 2.4, 8, 10, 8, {0.4, 0.3, 0.2, 0.1});
    const QString file = writeFile("steady", d, kFourDates);
    w = std::make_unique<frmJonesZalinge>();
    w->show();
    // Without a file nothing is plotted.
    click(frmJonesZalinge::kPlot);
    EXPECT_EQ(messages->messages().back().title, "Invalid Action");
    EXPECT_FALSE(w->plotted());

    files->queuePath(file);
    click(frmJonesZalinge::kOpen);
    EXPECT_EQ(w->txtJonZal[0]->text(), file);
    ASSERT_EQ(w->lstJonZal->count(), 4);
    const char* items[4] = {"5/3/1998", "12/4/1998", "30/6/1998", "1/1/1999"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->lstJonZal->item(i)->text(), items[i]);
        EXPECT_TRUE(w->lstJonZal->item(i)->isSelected());
    }
    // Text that is not a number, and K = 0, are refused.
    messages->clear();
    plot("8O", "0.5");
    plot("80", "0");
    EXPECT_EQ(messages->messages().size(), 2u);
    EXPECT_FALSE(w->plotted());

    plot("80", "0.5");
    ASSERT_TRUE(w->plotted());
    EXPECT_EQ(w->cmdJonZal[frmJonesZalinge::kPlot]->text(), "R&edo");
    EXPECT_FLOAT_EQ(CurrentLoo, 80);
    EXPECT_FLOAT_EQ(CurrentK, 0.5f);
    // Hover shows the point under the cursor; away shows "?".
    w->tabs->setCurrentIndex(1);
    QTest::mouseMove(w->picJonZal, pointOf(6));
    EXPECT_EQ(w->txtJonZal[5]->text(), "6");
    EXPECT_EQ(w->txtJonZal[9]->text(), FormatNumber(w->points().x(6), "0.00"));
    QTest::mouseMove(w->picJonZal, w->picJonZal->toDevice(97, 5).toPoint());
    EXPECT_EQ(w->txtJonZal[5]->text(), "?");
    messages->clear();
    QTest::mouseClick(w->picJonZal, Qt::LeftButton, {}, w->picJonZal->toDevice(97, 5).toPoint());
    EXPECT_EQ(messages->messages().back().title, "No Selection");

    // 6 then 5 is refused, 6 then 4 is taken.
    pick(6);
    EXPECT_EQ(w->firstPicked(), 6);
    pick(5);
    EXPECT_EQ(messages->messages().back().title, "Invalid Selection");
    EXPECT_EQ(w->lastPicked(), 0);
    pick(4);
    EXPECT_EQ(w->lastPicked(), 4);
    EXPECT_EQ(w->txtJonZal[11]->text(), "1.200");
    EXPECT_EQ(w->txtRegression[0]->text(), "3");
    EXPECT_EQ(w->txtRegression[5]->text(), "2.400");
    EXPECT_EQ(w->txtRegression[13]->text(), "1.0000");

    // Print to PDF and save the graph as a bitmap.
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("jz.pdf"));
    click(frmJonesZalinge::kPrint);
    EXPECT_GT(QFileInfo(path("jz.pdf")).size(), 0);
    // The page names the points fitted, so that Z can be checked from it.
    if (CanReadPdfText()) {
        EXPECT_TRUE(PdfText(path("jz.pdf"))
                        .simplified()
                        .contains("Classes fitted: 4 to 6 (3 points; midlengths 34.00 to 50.00 " + d.header.Unit + ")"))
            << PdfText(path("jz.pdf")).toStdString();
        // And what the points and the line rest on: every sample, the rule
        // and the weighting the window offers, and the line's r (the points
        // lie on it: 1).
        const QString flat = PdfText(path("jz.pdf")).simplified();
        for (const QString& expected :
             {QStringLiteral("Samples used: 4 of 4: 5/3/1998, 12/4/1998, 30/6/1998, 1/1/1999"),
              QStringLiteral("Transformation: ") + w->optJonZal[0]->text(),
              QStringLiteral("Temporal weighting: not applied"),
              QStringLiteral("Regression: unweighted, of log(Cum. Catch) on log(Loo - L); Z = K x slope"),
              QStringLiteral("Correlation coefficient r: 1.0000")})
            EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n" << flat.toStdString();
    }
    printer->queueSaveAsBitmap();
    files->queuePath(path("jz.bmp"));
    click(frmJonesZalinge::kPrint);
    EXPECT_GT(QFileInfo(path("jz.bmp")).size(), 0);

    // Editing the K box, even back to the value plotted, whitens the graph and
    // empties the Z boxes and the statistics.
    type(w->txtJonZal[4], "0.5");
    EXPECT_TRUE(w->txtJonZal[11]->text().isEmpty());
    EXPECT_TRUE(w->txtRegression[5]->text().isEmpty());
    EXPECT_EQ(w->cmdJonZal[frmJonesZalinge::kPlot]->text(), "P&lot Data");

    // A run without samples: a message, and the old points are no longer pickable.
    click(frmJonesZalinge::kPlot);
    ASSERT_TRUE(w->plotted());
    const QPoint first = pointOf(1);
    w->lstJonZal->clearSelection();
    messages->clear();
    click(frmJonesZalinge::kPlot);
    EXPECT_EQ(messages->messages().back().title, "Invalid Action");
    EXPECT_FALSE(w->plotted());
    messages->clear();
    QTest::mouseClick(w->picJonZal, Qt::LeftButton, {}, first);
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_EQ(w->firstPicked(), 0);

    // An unreadable file leaves the window with its own file.
    QFile junk(path("junk.lfq"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    files->queuePath(path("junk.lfq"));
    click(frmJonesZalinge::kOpen);
    EXPECT_EQ(w->txtJonZal[0]->text(), file);
    EXPECT_EQ(w->lstJonZal->count(), 4);
}

// In a file in metres with classes of 0.001 m the printout names the
// midlengths of the classes fitted with the decimals that tell them apart:
// each names its own class (0.5145, not the 0.51 of 0.5125 to 0.5145). The
// lengths lie over half a metre, as those of a large fish.
// The plot at the window's opening size for small and large fish, and fish
// in metres whose ln(Loo - L) runs below 0: both axes are ticked at the
// fifths of their whole ranges, and each label, with the one decimal that
// writes a fifth of a whole number as it is, is the value at its tick's
// place; the labels of each axis stand apart.
TEST_F(JonesZalingeWindowTest, EveryAxisLabelIsTheValueAtItsTick)
{
    const struct {
        const char* unit;
        double Loo, ZoverK;
        int classes;
        double sml, ci;
        bool belowZero; // ln(Loo - L) of some classes below 0: the x axis starts at the whole number below
    } stocks[] = {
        {"cm", 80, 2.4, 8, 10, 8, false},
        {"cm", 185, 3.1, 30, 21, 5, false},
        {"mm", 95, 1.7, 20, 5.5, 4, false},
        {"m", 0.55, 2.0, 30, 0.5055, 0.001, true},
    };
    int n = 0;
    for (const auto& stock : stocks) {
        SCOPED_TRACE(testing::Message() << "Loo " << stock.Loo << " " << stock.unit);
        CatchCurveData d = SteadyJonZal(stock.Loo, stock.ZoverK, stock.classes, stock.sml, stock.ci);
        d.header.Unit = QString::fromLatin1(stock.unit);
        const QString file = writeFile(QStringLiteral("stock%1").arg(n++), d, {{2001, 5, 1}});
        w = std::make_unique<frmJonesZalinge>();
        w->show();
        files->queuePath(file);
        click(frmJonesZalinge::kOpen);
        plot(QString::number(stock.Loo), "0.5");
        ASSERT_TRUE(w->plotted()) << messages->lastText().toStdString();
        w->tabs->setCurrentIndex(1);
        SettleWindows();
        // The ranges: from 0 (or the whole number below the smallest
        // ln(Loo - L)) to the whole number above the largest ln(Loo - L),
        // and from 0 to the whole number above ln of the total catch.
        double xlo = 0, xhi = -1e300, total = 0;
        for (int j = 1; j <= stock.classes; ++j) {
            const double x = std::log(stock.Loo - (stock.sml - stock.ci / 2 + (j - 1) * stock.ci));
            xlo = stock.belowZero ? std::min(xlo, std::floor(x)) : 0.0;
            xhi = std::max(xhi, std::floor(x) + 1);
            total += d.frequencies(1, j);
        }
        const double yhi = std::floor(std::log(total)) + 1;
        const PictureArea& picture = *w->picJonZal;
        const std::vector<DrawnTickLabel> below = TickLabelsBelow(picture, 85), left = TickLabelsLeft(picture, 20);
        ASSERT_EQ(below.size(), 6u);
        ASSERT_EQ(left.size(), 6u);
        for (int k = 0; k <= 5; ++k) {
            const DrawnTickLabel &x = below[static_cast<std::size_t>(k)], &y = left[static_cast<std::size_t>(k)];
            EXPECT_EQ(x.text, QString::number(xlo + (xhi - xlo) * k / 5, 'f', 1));
            EXPECT_EQ(y.text, QString::number(yhi * k / 5, 'f', 1));
            EXPECT_NEAR(20 + 75 * (ConvertTextToDouble(x.text) - xlo) / (xhi - xlo), x.x, 1e-3)
                << x.text.toStdString() << " is not its tick's value";
            EXPECT_NEAR(85 - 70 * ConvertTextToDouble(y.text) / yhi, y.x, 1e-3)
                << y.text.toStdString() << " is not its tick's value";
        }
        ExpectTickLabelsBelowApart(picture, 85);
        ExpectTickLabelsLeftApart(picture, 20);
        w.reset();
    }
}

TEST_F(JonesZalingeWindowTest, ThePrintoutsMidlengthsNameTheirClassesInAFileInMetres)
{
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read back";
    // Each class holds half the fish at or above it, so that the points
    // stand well apart up the plot however close their lengths.
    const double first = 0.5125, width = 0.001;
    CatchCurveData d;
    d.header.Unit = QStringLiteral("m");
    d.header.NumSamples = 1;
    d.header.NumClasses = 12;
    d.header.SmallestML = static_cast<float>(first);
    d.header.ClassInterval = static_cast<float>(width);
    d.header.LargestML = static_cast<float>(first + 11 * width);
    d.frequencies.resize(1, 1, 1, 12, 0.0);
    for (int c = 1; c <= 12; ++c)
        d.frequencies(1, c) = std::ldexp(1.0, 13 - c);
    const QString file = writeFile("metres", d, {{2001, 5, 1}});
    w = std::make_unique<frmJonesZalinge>();
    w->show();
    files->queuePath(file);
    click(frmJonesZalinge::kOpen);
    plot("2", "0.5");
    ASSERT_TRUE(w->plotted()) << messages->lastText().toStdString();
    pick(5);
    pick(3);
    ASSERT_EQ(w->firstPicked(), 5);
    ASSERT_EQ(w->lastPicked(), 3);
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("metres.pdf"));
    click(frmJonesZalinge::kPrint);
    const QString text = PdfText(path("metres.pdf")).simplified();
    const QRegularExpressionMatch fitted =
        QRegularExpression(QStringLiteral("Classes fitted: 3 to 5 \\(3 points; midlengths (\\S+) to (\\S+) m\\)"))
            .match(text);
    ASSERT_TRUE(fitted.hasMatch()) << text.toStdString();
    EXPECT_EQ(ClassNamedBy(fitted.captured(1), first, width), 3) << fitted.captured(0).toStdString();
    EXPECT_EQ(ClassNamedBy(fitted.captured(2), first, width), 5) << fitted.captured(0).toStdString();
}

TEST_F(JonesZalingeWindowTest, LooChecksUseTheWindowsOwnFile)
{
    // SML 10, CI 2, LML 50.
    const CatchCurveData d = SteadyJonZal(60, 2.0, 21, 10, 2);
    const QString file = writeFile("own", d, {{2000, 5, 1}});
    // Another file read after this one must not change the checks.
    const CatchCurveData other = SteadyJonZal(200, 2.0, 5, 100, 10);
    const QString second = writeFile("other", other, {{2000, 5, 1}});
    w = std::make_unique<frmJonesZalinge>();
    w->show();
    w->Initialize(file);
    ReadLFQ(second);

    struct Case {
        const char* loo;
        const char* title; // the message, or empty for a plot
        bool asks;         // the Loo question
    };
    const Case cases[] = {
        {"15.9", "Invalid Input...", false},
        {"16", "WARNING!", true}, // passes the first check, fails the second
        {"50.9", "WARNING!", true},
        {"51", "", false},
    };
    for (const Case& c : cases) {
        for (const MsgResult answer : {MsgResult::Yes, MsgResult::No, MsgResult::Cancel}) {
            SCOPED_TRACE(c.loo);
            w = std::make_unique<frmJonesZalinge>();
            w->show();
            w->Initialize(file);
            ReadLFQ(second);
            messages->clear();
            messages->queueAnswer(answer);
            plot(c.loo, "0.5");
            // The window and its inputs stay whatever the answer.
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->txtJonZal[3]->text(), c.loo);
            if (*c.title) {
                ASSERT_EQ(messages->messages().size(), 1u);
                EXPECT_EQ(messages->messages().front().title, c.title);
            } else {
                EXPECT_TRUE(messages->messages().empty());
            }
            const bool plotted = *c.title == '\0' || (c.asks && answer != MsgResult::Cancel);
            EXPECT_EQ(w->plotted(), plotted);
            if (!plotted)
                continue;
            // The plot is drawn from this window's own file.
            const int expectedClasses = c.asks && answer == MsgResult::No ? ClassesWithinLoo(10, 2, 21, CurrentLoo) : 21;
            EXPECT_EQ(w->points().n, expectedClasses);
        }
    }
}

TEST_F(JonesZalingeWindowTest, LooBelowTheLargestClassRunsEitherWayAndCancelKeepsTheInputs)
{
    // SML 10, CI 2, LML 50: the upper limit of the largest class is 51.
    const CatchCurveData d = SteadyJonZal(60, 2.0, 21, 10, 2);
    const QString file = writeFile("own", d, {{2000, 5, 1}});
    w = std::make_unique<frmJonesZalinge>();
    w->show();
    ASSERT_TRUE(ActivateWindow(w.get()));
    w->Initialize(file);
    w->tabs->setCurrentIndex(1);

    // Yes: Loo 51 and K with the same phi' for this run; Z = K' b.
    messages->queueAnswer(MsgResult::Yes);
    plot("40", "0.5");
    ASSERT_TRUE(w->plotted());
    EXPECT_FLOAT_EQ(w->points().x(21), std::log(2.0f)); // Loo' - L(21) = 51 - 49
    EXPECT_FLOAT_EQ(CurrentLoo, 40);                   // what the user typed stays
    const QLabel* note = w->findChild<QLabel*>(QStringLiteral("lblRunNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(FormatNumber(51.0, "0.00")));
    pick(4);
    pick(12);
    // Close points pick the first class under the cursor: the regression is over the classes picked.
    ASSERT_GE(w->lastPicked() - w->firstPicked(), 2);
    const double raisedK = 0.5 * (40.0 / 51.0) * (40.0 / 51.0);
    const JonZalFit fit = FitJonZal(w->points(), w->firstPicked(), w->lastPicked(), 1);
    EXPECT_EQ(w->txtJonZal[11]->text(), FormatNumber(raisedK * fit.stats(3), "0.000"));

    // Redo, No: only the classes below Loo, cumulated from the last of them.
    // The Z and statistics of the run before are gone until a range of this
    // run is picked, and the note says which classes are used.
    ASSERT_FALSE(w->txtJonZal[11]->text().isEmpty());
    ASSERT_EQ(w->cmdJonZal[frmJonesZalinge::kPlot]->text(), "R&edo");
    messages->queueAnswer(MsgResult::No);
    click(frmJonesZalinge::kPlot);
    ASSERT_TRUE(w->plotted());
    for (std::size_t i = 5; i <= 13; ++i)
        EXPECT_TRUE(w->txtJonZal[i]->text().isEmpty()) << "box " << i;
    for (const QLineEdit* box : w->txtRegression)
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(note->text(), "This run uses classes 1 to 15 of 21; classes 16 to 21 reach beyond Loo and are left out.");
    EXPECT_EQ(w->points().n, 15);
    EXPECT_FLOAT_EQ(w->points().x(15), std::log(3.0f));
    pick(4);
    pick(12);
    ASSERT_GE(w->lastPicked() - w->firstPicked(), 2);
    EXPECT_EQ(w->txtJonZal[11]->text(),
              FormatNumber(0.5 * FitJonZal(w->points(), w->firstPicked(), w->lastPicked(), 1).stats(3), "0.000"));

    // Cancel: no plot, the window open with its inputs, the cursor in Loo to adjust it.
    messages->clear();
    messages->queueAnswer(MsgResult::Cancel);
    type(w->txtJonZal[4], "0.6");
    click(frmJonesZalinge::kPlot);
    EXPECT_EQ(messages->messages().size(), 1u);
    EXPECT_FALSE(w->plotted());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtJonZal[3]->text(), "40");
    EXPECT_EQ(w->txtJonZal[4]->text(), "0.6");
    EXPECT_EQ(w->lstJonZal->selectedItems().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w->txtJonZal[3]);
    EXPECT_FALSE(note->isVisible());
}

TEST_F(JonesZalingeWindowTest, AnotherChoiceForgetsThePointsAndZ)
{
    const CatchCurveData d = SteadyJonZal(80, 2.4, 8, 10, 8, {0.4, 0.3, 0.2, 0.1});
    const QString file = writeFile("steady", d, kFourDates);
    // Every text the plot's picking and regression wrote, joined.
    const auto shownResults = [this] {
        QString all;
        for (std::size_t i = 5; i <= 13; ++i)
            all += w->txtJonZal[i]->text();
        for (const QLineEdit* box : w->txtRegression)
            all += box->text();
        return all.toStdString();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a sample deselected with the mouse", [&] { ClickListRow(*w->lstJonZal, 1); }},
        {"a sample deselected with the keyboard", [&] { ToggleListRowByKeyboard(*w->lstJonZal, 2); }},
        {"another transformation", [&] { ClickCheckable(*w->optJonZal[2]); }},
        {"temporal weighting", [&] { ClickCheckable(*w->chkJonZal); }},
        {"another Loo", [&] { type(w->txtJonZal[3], "81"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w = std::make_unique<frmJonesZalinge>();
        w->show();
        files->queuePath(file);
        click(frmJonesZalinge::kOpen);
        plot("80", "0.5");
        ASSERT_TRUE(w->plotted());
        const QPoint sixth = pointOf(6), fourth = pointOf(4);
        pick(6);
        pick(4);
        ASSERT_EQ(w->txtJonZal[11]->text().toStdString(), "1.200");

        w->tabs->setCurrentIndex(0);
        c.change();
        EXPECT_FALSE(w->plotted());
        EXPECT_EQ(w->firstPicked(), 0);
        EXPECT_EQ(w->lastPicked(), 0);
        EXPECT_EQ(shownResults(), "");
        EXPECT_EQ(w->cmdJonZal[frmJonesZalinge::kPlot]->text().toStdString(), "P&lot Data");

        // Clicks where the old points were pick nothing and compute nothing.
        w->tabs->setCurrentIndex(1);
        messages->clear();
        for (const QPoint& at : {sixth, fourth, sixth}) {
            QTest::mouseMove(w->picJonZal, at);
            QTest::mouseClick(w->picJonZal, Qt::LeftButton, {}, at);
        }
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        EXPECT_EQ(w->firstPicked(), 0);
        EXPECT_EQ(shownResults(), "");

        // Plotted again from the new choice, the points are picked as before.
        click(frmJonesZalinge::kPlot);
        ASSERT_TRUE(w->plotted()) << messages->lastText().toStdString();
        pick(6);
        EXPECT_EQ(w->firstPicked(), 6);
    }
}

TEST_F(JonesZalingeWindowTest, PointsPickedInAMaximisedOrLargerWindowGiveTheResultOfTheWindowAsOpened)
{
    const CatchCurveData d = SteadyJonZal(80, 2.4, 8, 10, 8, {0.4, 0.3, 0.2, 0.1});
    const QString file = writeFile("steady", d, kFourDates);
    const auto openAndPlot = [&] {
        w = std::make_unique<frmJonesZalinge>();
        w->show();
        ASSERT_TRUE(ActivateWindow(w.get()));
        files->queuePath(file);
        click(frmJonesZalinge::kOpen);
        plot("80", "0.5");
        ASSERT_TRUE(w->plotted());
        w->tabs->setCurrentIndex(1);
        SettleWindows();
    };
    // Class j where it is shown, and everything the picks computed.
    const auto pickShown = [&](int j) { ClickShown(*w->picJonZal, w->points().X(j), w->points().Y(j)); };
    const auto colourOf = [&](int j) { return ShownColour(*w->picJonZal, w->points().X(j), w->points().Y(j)); };
    const auto results = [&] {
        QString all;
        for (std::size_t i = 5; i <= 13; ++i)
            all += w->txtJonZal[i]->text() + QLatin1Char('|');
        for (const QLineEdit* box : w->txtRegression)
            all += box->text() + QLatin1Char('|');
        return all.toStdString();
    };

    // The window as opened: classes 6 and 4 picked.
    openAndPlot();
    pickShown(6);
    pickShown(4);
    ASSERT_EQ(w->txtJonZal[11]->text(), "1.200");
    const std::string expected = results();
    const QImage asOpened = w->picJonZal->image();

    for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
        SCOPED_TRACE(e.what);
        openAndPlot();
        InLargerWindow(e, *w, *w->picJonZal, asOpened, [&] {
            // The points are drawn where they are clicked: yellow, dark red once picked.
            EXPECT_EQ(colourOf(6), QColor(Qt::yellow));
            messages->clear();
            pickShown(6);
            EXPECT_EQ(w->firstPicked(), 6);
            EXPECT_EQ(colourOf(6), ToQColor(64));
            pickShown(4);
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            EXPECT_EQ(w->lastPicked(), 4);
            EXPECT_EQ(results(), expected);
        });
    }
}

// The same twelve classes written in millimetres (2 mm wide), in metres
// (0.002 m) and, as the guard, in centimetres with classes of 0.5 cm, each
// plotted, picked and fitted as a user does. In metres every Loo - L lies
// below one unit and every ln(Loo - L) below 0: the points lie on the plot
// all the same, and the line through them has the slope of the line in
// millimetres, its intercept raised by slope x ln 1000. The slope is checked
// against a least-squares line computed here in double precision from the
// frequencies. The file in centimetres keeps its axis from 0: its largest
// class, 0.75 cm below Loo, lies left of it as before.
TEST_F(JonesZalingeWindowTest, FilesInMetresPlotAndFitAsTheSameFileInMillimetres)
{
    struct Unit {
        const char* unit;
        double sml, ci; // smallest midlength and class interval
        const char* loo;
        int first, last; // the classes picked
    };
    const Unit units[] = {
        {"mm", 151, 2, "180", 2, 10},
        {"m", 0.151, 0.002, "0.18", 2, 10},
        {"cm", 15.25, 0.5, "21.25", 2, 10},
    };
    constexpr int kClasses = 12;
    struct Fit {
        double slope = 0, intercept = 0;
        QString z;
    };
    std::map<std::string, Fit> fits;
    for (const Unit& u : units) {
        SCOPED_TRACE(u.unit);
        // Each class holds about half the fish at or above it, so that the
        // points stand apart up the plot.
        CatchCurveData d;
        d.header.Unit = QString::fromLatin1(u.unit);
        d.header.NumSamples = 1;
        d.header.NumClasses = kClasses;
        d.header.SmallestML = static_cast<float>(u.sml);
        d.header.ClassInterval = static_cast<float>(u.ci);
        d.header.LargestML = static_cast<float>(u.sml + (kClasses - 1) * u.ci);
        d.frequencies.resize(1, 1, 1, kClasses, 0.0);
        for (int c = 1; c <= kClasses; ++c)
            d.frequencies(1, c) = std::round(std::ldexp(1.0, 16 - c) * (1 + 0.3 * std::sin(c)));
        const QString file = writeFile(QStringLiteral("twelve_") + u.unit, d, {{2001, 5, 1}});
        w = std::make_unique<frmJonesZalinge>();
        w->show();
        files->queuePath(file);
        click(frmJonesZalinge::kOpen);
        messages->clear();
        plot(u.loo, "0.5");
        ASSERT_TRUE(w->plotted()) << messages->lastText().toStdString();
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

        const JonZalPoints& p = w->points();
        const bool wholeUnits = std::string(u.unit) == "cm";
        if (wholeUnits) {
            EXPECT_EQ(p.Xmin, 0);
        }
        for (int j = 1; j <= kClasses; ++j) {
            ASSERT_TRUE(p.hasPoint(j));
            EXPECT_GE(p.Y(j), 15) << j;
            EXPECT_LE(p.Y(j), 85) << j;
            if (wholeUnits && j == kClasses) {
                EXPECT_LT(p.X(j), 20); // ln 0.75 < 0, off the axis that starts at 0
                continue;
            }
            EXPECT_GE(p.X(j), 20) << j;
            EXPECT_LE(p.X(j), 95) << j;
        }
        pick(u.first);
        pick(u.last);
        ASSERT_EQ(w->firstPicked(), u.first);
        ASSERT_EQ(w->lastPicked(), u.last) << messages->lastText().toStdString();

        // Least squares of ln CC on ln(Loo - L), in double, from the frequencies.
        const double Loo = ConvertTextToDouble(QString::fromLatin1(u.loo));
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const int n = u.last - u.first + 1;
        for (int j = u.first; j <= u.last; ++j) {
            double above = 0;
            for (int c = j; c <= kClasses; ++c)
                above += d.frequencies(1, c);
            const double x = std::log(Loo - (u.sml - u.ci / 2 + (j - 1) * u.ci)), y = std::log(above);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double shownSlope = ConvertTextToDouble(w->txtRegression[5]->text());
        EXPECT_NEAR(shownSlope, slope, 0.0005) << w->txtRegression[5]->text().toStdString();
        EXPECT_EQ(w->txtJonZal[11]->text(), FormatNumber(0.5 * slope, "0.000"));
        const JonZalFit fit = FitJonZal(p, u.first, u.last, 0.5f);
        EXPECT_NEAR(fit.stats(3), slope, 1e-5 * slope);
        fits[u.unit] = {fit.stats(3), fit.stats(2), w->txtJonZal[11]->text()};
    }
    // Metres and millimetres: the same slope and Z; the intercept shifted by slope x ln 1000.
    const Fit &mm = fits["mm"], &m = fits["m"];
    EXPECT_NEAR(m.slope, mm.slope, 2e-6 * mm.slope); // 32-bit lengths and logarithms
    EXPECT_EQ(m.z, mm.z);
    EXPECT_NEAR(m.intercept, mm.intercept + mm.slope * std::log(1000.0), 1e-4 * std::fabs(mm.intercept));
}
