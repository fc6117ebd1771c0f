// The selection-ogive surface window loading a probabilities file of a
// million classes: the load runs on a worker, so the click that starts it
// returns at once, the window answers clicks and its event loop runs while
// the load goes on (the progress bar moves), and closing the window mid-load
// stops the load without waiting it out.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "analyses/ypr/frmYRSelection.h"
#include "datafiles/PRBWriter.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

TEST_F(InteractionTest, SelectionOgiveWindowAnswersClicksWhileAMillionClassFileLoadsAndClosesMidLoad)
{
    constexpr int kClasses = 1'000'000;
    PRBFileContents contents;
    contents.Speciesname = QStringLiteral("Million");
    contents.Unit_Of_Measurement = QStringLiteral("cm");
    contents.records.reserve(kClasses);
    for (int k = 1; k <= kClasses; ++k)
        contents.records.push_back({10.0 + 0.5 * (k - 1), static_cast<float>(k) / kClasses});
    const QString file = path(QStringLiteral("million.prb"));
    ASSERT_TRUE(WritePRBFile(file, contents));

    const auto open = [this] {
        main().action(QStringLiteral("mnuYR(1)"))->trigger();
        settle();
        auto* w = qobject_cast<frmYRSelection*>(main().analysisWindow(QStringLiteral("frmYRSelection")));
        if (w) {
            QTabBar* tabs = w->vaTabPro1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
            settle();
        }
        return w;
    };
    frmYRSelection* w = open();
    ASSERT_NE(w, nullptr);
    QTabBar* tabs = w->vaTabPro1->tabBar();

    (*messages_)->clear();
    (*files_)->queuePath(file);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 1000) << "the click held the window";
    ASSERT_TRUE(w->IsLoading()) << "the load ended before the window could be used";
    EXPECT_TRUE(w->pbarLoad->isVisible());
    EXPECT_TRUE(w->cmdCancelLoad->isVisible());

    // Every pass of the window's event loop, until the file is shown: none
    // waits a second, the bar moves, and a click on the other tab is answered
    // while the load goes on.
    EventLoopWatch watch(clock, [w] { return w->IsLoading() && w->pbarLoad->value() > 0; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.moved() || !w->IsLoading(); }, 60000));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(w->vaTabPro1->currentIndex(), 0);
    EXPECT_TRUE(w->IsLoading()) << "the click was answered only once the load had ended";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsLoading(); }, 120000)) << "the load did not end";
    watch.stop();
    EXPECT_TRUE(watch.moved());
    EXPECT_LT(watch.longest(), 1000) << "the window's event loop waited " << watch.longest() << " ms";
    EXPECT_EQ(w->spdYR->MaxRows(), kClasses);
    EXPECT_EQ(w->spdYR->Text(1, kClasses), QStringLiteral("500009.50"));
    // The file's default Loo, 1.05 times its last length, is beyond the Loo
    // the window accepts: it says so and draws no surface (a surface over a
    // million classes is not what this test is about).
    const auto onlyAboutLoo = [this] {
        for (const MessageRecord& m : (*messages_)->messages())
            if (!m.text.startsWith(QStringLiteral("The input for the asymptotic length (Loo) is invalid.")))
                return false;
        return true;
    };
    EXPECT_FALSE((*messages_)->messages().empty());
    EXPECT_TRUE(onlyAboutLoo()) << (*messages_)->lastText().toStdString();

    // Closing mid-load: the load stops with the window, which does not wait it out.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    (*messages_)->clear();
    (*files_)->queuePath(file);
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    ASSERT_TRUE(w->IsLoading());
    const QPointer<frmYRSelection> window = w;
    clock.restart();
    QTest::mouseClick(w->cmdYRKnife[YRSurfaceWindow::kClose], Qt::LeftButton);
    settle();
    EXPECT_LT(clock.elapsed(), 5000) << "the window waited for the load to end";
    EXPECT_TRUE(window.isNull() || (!window->isVisible() && !window->IsLoading()));
    // Nothing of the load: the Loo box left for the Close button is all that speaks.
    EXPECT_TRUE(onlyAboutLoo()) << (*messages_)->lastText().toStdString();

    // The window opens again and loads the file whole.
    w = open();
    ASSERT_NE(w, nullptr);
    (*files_)->queuePath(file);
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    w->WaitForLoad();
    EXPECT_EQ(w->spdYR->MaxRows(), kClasses);
}
