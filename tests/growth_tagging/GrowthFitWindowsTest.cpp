// The two windows of the bounded growth fit driven as a user drives them:
// the length-at-age window and Appeldoorn's window show the least-squares
// optimum (found here by a search of their own), Appeldoorn's window says
// once that the fit converged, shows its bar finished, and prints its
// constraints under its name.
#include "DrawnTickLabels.h"
#include "GrowthIncrementFile.h"
#include "MainWindowFixture.h"
#include "PdfText.h"
#include "TestEnvironment.h"

#include "analyses/growth_tagging/Appeldoorn.h"
#include "analyses/growth_tagging/frmAppledoorn.h"
#include "analyses/growth_tagging/frmLAAAnalysis.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"
#include "graphics/PrintDialogService.h"
#include "numerics/MarquardtFit.h"
#include "shell/frmMain.h"
#include "storage/Database.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The least-squares optimum of Loo and K of a curve Loo g_i(K) - c_i(K)
// whose other parameters are held: for each K the best Loo within its
// constraints is a closed form, and K is found by a grid over its
// constraints and golden-section search (Kiefer 1953) around the best point.
struct LooK {
    double loo = 0, k = 0;
};
struct Observation {
    double y;
    std::function<double(double)> shape; // g(K)
    double offset;                       // c = offset g(K)
};

LooK LeastSquaresLooK(const std::vector<Observation>& obs, double looMin, double looMax, double kMin, double kMax)
{
    auto profile = [&](double k, double& loo) {
        double gg = 0, gy = 0;
        for (const Observation& o : obs) {
            const double g = o.shape(k);
            gg += g * g;
            gy += g * (o.y + o.offset * g);
        }
        loo = std::clamp(gy / gg, looMin, looMax);
        double ss = 0;
        for (const Observation& o : obs) {
            const double r = (loo - o.offset) * o.shape(k) - o.y;
            ss += r * r;
        }
        return ss;
    };
    double loo = 0, best = kMin, bestSs = profile(kMin, loo);
    const int points = 4000;
    for (int i = 1; i <= points; ++i) {
        const double k = kMin * std::pow(kMax / kMin, static_cast<double>(i) / points);
        const double ss = profile(k, loo);
        if (ss < bestSs)
            bestSs = ss, best = k;
    }
    const double step = std::pow(kMax / kMin, 1.0 / points);
    double a = std::max(kMin, best / step), b = std::min(kMax, best * step);
    for (int i = 0; i < 200; ++i) {
        const double m1 = b - (b - a) * 0.6180339887498949, m2 = a + (b - a) * 0.6180339887498949;
        if (profile(m1, loo) < profile(m2, loo))
            b = m2;
        else
            a = m1;
    }
    LooK r;
    r.k = (a + b) / 2;
    profile(r.k, r.loo);
    return r;
}

double BoxValue(const QLineEdit* box) { return box->text().toDouble(); }

class GrowthFitWindowsTest : public MainWindowFixture {
protected:
    // Opens the window and gives it the focus, as a click on it would.
    template <class W>
    W* open(const char* action, const char* name)
    {
        W* w = MainWindowFixture::open<W>(action, name);
        if (w) {
            w->activateWindow();
            w->setFocus();
        }
        return w;
    }
};

} // namespace

TEST_F(GrowthFitWindowsTest, LengthAtAgeWindowShowsTheOptimumWithT0Held)
{
    // Nine fish generated on Loo 62, K 0.173 and t0 -0.39 with a scatter of
    // 2.9 cm. With t0 held at 0 the window used to show Loo 61.70 and K 0.17
    // (0.1715) as converged; the optimum is 63.54 and 0.16 (0.1630).
    const double rows[9][2] = {{0.955108941, 12.6534719}, {1.96567249, 19.6207981}, {2.96196842, 23.561861},
                               {4.03226089, 28.9025078},  {4.90449953, 33.9362831}, {5.99408817, 41.1157722},
                               {6.95971584, 39.191391},   {8.0534296, 48.6511078},  {8.90479469, 49.5731201}};
    const QString file = CopyTemplateTo(QStringLiteral("LAA"), dir_.path(), QStringLiteral("nine"));
    {
        Database db(file);
        db.execute(QStringLiteral("INSERT INTO \"LAA\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Length_Measurement\", "
                                  "\"Unit_Of_Age_Measurement\") VALUES (?, ?, ?, ?)"),
                   {QStringLiteral("Sardinella"), QStringLiteral("Coast"), QStringLiteral("cm"),
                    QStringLiteral("years")});
        for (const auto& r : rows)
            db.execute(QStringLiteral("INSERT INTO \"LAA_Measures\" (\"Age\", \"Length\", \"WF\") VALUES (?, ?, 1)"),
                       {r[0], r[1]});
    }
    SetActiveFilePath(file);
    auto* w = open<frmLAAAnalysis>("LAAMnu", "frmLAAAnalysis");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdLAA[1]->isEnabled());
    EXPECT_EQ(w->txtLAA[7]->text(), "0.00");
    EXPECT_EQ(w->txtLAA[17]->text(), "0.00") << "t0 held at 0 by the defaults";

    QTest::mouseClick(w->cmdLAA[1], Qt::LeftButton);
    w->WaitForComputation();

    // The optimum within the constraints the boxes show.
    std::vector<Observation> obs;
    for (const auto& r : rows)
        obs.push_back({static_cast<float>(r[1]),
                       [age = static_cast<double>(static_cast<float>(r[0]))](double k) { return 1 - std::exp(-k * age); },
                       0.0});
    const LooK best =
        LeastSquaresLooK(obs, BoxValue(w->txtLAA[3]), BoxValue(w->txtLAA[13]), BoxValue(w->txtLAA[4]), BoxValue(w->txtLAA[14]));
    EXPECT_EQ(w->txtLAA[18]->text(), QString::number(best.loo, 'f', 2));
    EXPECT_EQ(w->txtLAA[19]->text(), QString::number(best.k, 'f', 2));
    EXPECT_EQ(w->txtLAA[18]->text(), "63.54");
    EXPECT_TRUE(w->txtRemarks->toPlainText().startsWith(QString::fromLatin1(kNoteConvergenceMet)))
        << w->txtRemarks->toPlainText().toStdString();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    // The graph's axes, ages to 9.5 years and lengths to Loo + 1, are ticked
    // at round values, each label the value of its tick (their quarters,
    // 2.375 years and 16.135 cm, were labelled 2.4 and 16.1).
    const double ageEnd = 9.5, lengthEnd = ConvertTextToSingle(w->txtLAA[18]->text()) + 1.0;
    ExpectLabelsNameRoundTicks(TickLabelsBelow(*w->picLAA, 85), [&](double a) { return 14 + a * (81 / ageEnd); });
    ExpectLabelsNameRoundTicks(TickLabelsLeft(*w->picLAA, 14), [&](double l) { return 85 - l * (70 / lengthEnd); });
}

TEST_F(GrowthFitWindowsTest, AppeldoornShowsTheOptimumSaysOnceItConvergedFinishesItsBarAndPrintsItsConstraints)
{
    // Twenty records on Loo 70 and K 0.6 with a little scatter, tagged through
    // the year and at liberty from two months to two years.
    const double l1[] = {12, 18, 25, 31, 38, 44, 50, 55, 15, 22, 28, 35, 41, 47, 53, 58, 20, 30, 40, 45};
    const double wobble[] = {0.4, -0.3, 0.2, -0.5, 0.3, 0.1, -0.2, 0.35, -0.4, 0.25,
                             -0.15, 0.45, -0.35, 0.05, 0.3, -0.25, 0.15, -0.45, 0.2, -0.1};
    std::vector<TagRecord> tags;
    for (int i = 0; i < 20; ++i) {
        const int days = 60 + 35 * i;
        tags.push_back(
            TagAfterDays(1 + i % 12, l1[i], days, 70 - (70 - l1[i]) * std::exp(-0.6 * days / 365.0) + wobble[i]));
    }
    SetActiveFilePath(WriteGrowthIncrementFile(dir_.path(), QStringLiteral("tags"), tags));
    auto* w = open<frmAppledoorn>("GINMenu(3)", "frmAppledoorn");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdAppledoorn[3]->isEnabled());
    // The defaults hold C and WP at 0.
    EXPECT_EQ(w->txtParam[2]->text(), "0.00");
    EXPECT_EQ(w->txtParam[10]->text(), "0.00");

    messages->clear();
    QTest::mouseClick(w->cmdAppledoorn[3], Qt::LeftButton);
    w->WaitForComputation();

    // One message, saying once that the fit converged.
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    EXPECT_EQ(messages->messages()[0].title, "Successful Data Processing...");
    EXPECT_EQ(messages->lastText(), "Convergence criteria met and growth parameters computed.");
    EXPECT_TRUE(w->txtRemarks->toPlainText().startsWith(QString::fromLatin1(kNoteConvergenceMet)));
    // The bar shows the fit finished, not the share of the 1000 iterations it took.
    EXPECT_EQ(w->pbarAppledoorn->value(), w->pbarAppledoorn->maximum());
    EXPECT_EQ(w->pbarAppledoorn->text(), "100%");

    // The optimum of the records as the window fits them.
    const AppeldoornMatrix m = BuildAppeldoornMatrix(w->data());
    std::vector<Observation> obs;
    for (int i = 1; i <= m.n; ++i)
        obs.push_back({m.data(i, 2),
                       [span = static_cast<double>(m.data(i, 3)) - m.data(i, 1)](double k) { return 1 - std::exp(-k * span); },
                       m.data(i, 4)});
    const LooK best = LeastSquaresLooK(obs, BoxValue(w->txtParam[0]), BoxValue(w->txtParam[8]),
                                       BoxValue(w->txtParam[1]), BoxValue(w->txtParam[9]));
    EXPECT_NEAR(CurrentLoo, best.loo, 1e-3 * best.loo);
    EXPECT_NEAR(CurrentK, best.k, 1e-3 * best.k);
    EXPECT_EQ(w->txtAppledoorn[3]->text(), QString::number(best.loo, 'f', 2));

    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed report cannot be read";
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(path("apple.pdf"));
    QTest::mouseClick(w->cmdAppledoorn[0], Qt::LeftButton);
    const QString text = PdfText(path("apple.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Appeldoorn's Method"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Appledoorn"))) << text.toStdString();
    // Each parameter's minimum, start and maximum as the fit used them.
    const QString loo[3] = {w->txtParam[0]->text(), w->txtParam[4]->text(), w->txtParam[8]->text()};
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("Loo:\\s+%1 / %2 / %3\\s").arg(QString::number(loo[0].toDouble()), QString::number(loo[1].toDouble()),
                                                    QString::number(loo[2].toDouble())))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("K:\\s+0\\.1 / 1 / 10\\s"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("C:\\s+0 / 0 / 0 \\(held\\)"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("WP:\\s+0 / 0 / 0 \\(held\\)"))));
}
