// The catch curve on a file of 8,000 classes, whose search for the default
// regression range fits tens of millions of lines: the search runs on a
// worker (held at its latch while the window is used), the window answers
// clicks meanwhile and the bar shows the search's progress, Cancel stops it
// with nothing shown, a short curve computed next is the one the computation
// gives directly, and closing the window mid-search stops the search.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "analyses/mortality/frmCatchCurve.h"
#include "core/SettingsStore.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace {
constexpr int kClasses = 8000;

// Two samples of a catch that falls steadily with length from 10 cm in 1 cm
// classes: every line over the falling limb descends, so no start of the
// search is cut short.
QString WriteLongCatchFile(const QString& folder, Array2<double>& freq)
{
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), folder, QStringLiteral("long"));
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Sardinella");
    h.OtherID = QStringLiteral("Long");
    h.Unit = QStringLiteral("cm");
    h.MeasurementType = QStringLiteral("TL");
    h.SmallestML = 10;
    h.ClassInterval = 1;
    freq.resize(1, 2, 1, kClasses, 0.0);
    for (int s = 1; s <= 2; ++s)
        for (int c = 1; c <= kClasses; ++c)
            freq(s, c) = std::floor(1e7 * std::exp(-0.0012 * c) * (1 + 0.1 * s)) + 1;
    const std::vector<SampleDate> dates = {{1999, 3, 15}, {1999, 9, 15}};
    QString error;
    EXPECT_TRUE(WriteLFQFile(file, h, dates, freq, &error)) << error.toStdString();
    return file;
}
} // namespace

TEST_F(InteractionTest, CatchCurveOnAVeryLongFileAnswersClicksWhileItSearchesAndCancelStopsIt)
{
    Array2<double> freq;
    SetActiveFilePath(WriteLongCatchFile(dir_.path(), freq));
    main().action(QStringLiteral("ZMenu(0)"))->trigger();
    auto* w = qobject_cast<frmCatchCurve*>(main().analysisWindow(QStringLiteral("frmCatchCurve")));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    settle();
    ASSERT_EQ(w->lstCatchCurve->selectedItems().size(), 2);

    auto typeInto = [this](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        type(text);
    };
    typeInto(w->txtParam[0], QStringLiteral("9000"));
    typeInto(w->txtParam[1], QStringLiteral("0.3"));
    HeldLongTasks held;
    QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w->IsComputing()) << (*messages_)->lastText().toStdString();
    settle();
    EXPECT_TRUE(w->cmdCancel->isVisible());
    EXPECT_TRUE(w->pbarCompute->isVisible());

    // While the search is held: the window answers clicks, keys and a
    // resize, and the bar shows the search's reports.
    const auto searching = [w] { return w->IsComputing(); };
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredWhileHeld(held, w, w->vaTabPro1, 2, searching, w->pbarCompute));
    QTabBar* tabs = w->vaTabPro1->tabBar();

    // Cancel: the search stops; no curve, no Z, no message.
    (*messages_)->clear();
    ASSERT_NO_FATAL_FAILURE(ExpectCancelStops(w->cmdCancel, searching));
    settle();
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_TRUE(w->txtCatchCurve[14]->text().isEmpty());
    EXPECT_FALSE(w->regression().fitted);
    EXPECT_FALSE(w->cmdCancel->isVisible());
    EXPECT_FALSE(w->pbarCompute->isVisible());

    // The window goes on: with Loo 70 only the classes up to 70 cm carry
    // points, and the curve is the one the computation gives directly.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    typeInto(w->txtParam[0], QStringLiteral("70"));
    QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    held.release();
    w->WaitForComputation();
    settle();
    CatchCurveData data;
    data.header.SmallestML = 10;
    data.header.ClassInterval = 1;
    data.frequencies = freq;
    data.day.resize(1, 2, 15);
    data.month.resize(1, 2, 0);
    data.month(1) = 3;
    data.month(2) = 9;
    data.year.resize(1, 2, 1999);
    CatchCurveInput in;
    in.chosen = {true, true};
    in.Loo = 70;
    in.K = 0.3f;
    const CatchCurveOutcome direct = ComputeCatchCurve(data, in);
    ASSERT_EQ(direct.status, CatchCurveOutcome::Status::Ok);
    ASSERT_TRUE(direct.defaultRange);
    ASSERT_TRUE(w->regression().fitted) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(w->FirstSelectedPoint(), direct.regression.first);
    EXPECT_EQ(w->LastSelectedPoint(), direct.regression.last);
    EXPECT_EQ(w->regression().Z(), direct.regression.Z());

    // Closing the window while it searches (held) stops the search with it:
    // a window that waited for the search instead would wait on the latch.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    typeInto(w->txtParam[0], QStringLiteral("9000"));
    held.hold();
    QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kCompute], Qt::LeftButton);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    (*messages_)->clear();
    const QPointer<frmCatchCurve> window = w;
    QTest::mouseClick(w->cmdCatchCurve[frmCatchCurve::kClose], Qt::LeftButton);
    settle();
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held search";
    EXPECT_TRUE(!window || (!window->isVisible() && !window->IsComputing()));
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}
