// The selection-ogive surface window loading a probabilities file of a
// million classes: the load runs on a worker, so the click that starts it
// returns while the load is held at its latch, the window answers clicks,
// keys and a resize meanwhile, the file shown once let go is the one written,
// and closing the window mid-load stops the load without waiting it out.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "analyses/ypr/frmYRSelection.h"
#include "datafiles/PRBWriter.h"

#include <QAction>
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
    ASSERT_TRUE(WritePRBFile(file, contents, ComputedFrom::NoFile()));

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
    HeldLongTasks held;
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    ASSERT_TRUE(w->IsLoading()) << "the click returned once the load had ended";
    EXPECT_TRUE(w->pbarLoad->isVisible());
    EXPECT_TRUE(w->cmdCancelLoad->isVisible());

    // While the load is held: the window answers a click on the other tab,
    // keys and a resize. (The bar is fed by a count the load keeps, not by a
    // report that passes the latch: it is only looked for.)
    const auto loading = [w] { return w->IsLoading(); };
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredWhileHeld(held, w, w->vaTabPro1, 0, loading, w->pbarLoad, false));
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsLoading(); }, kWorkGuardMs)) << "the load did not end";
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
    held.hold();
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    ASSERT_TRUE(w->IsLoading());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    const QPointer<frmYRSelection> window = w;
    QTest::mouseClick(w->cmdYRKnife[YRSurfaceWindow::kClose], Qt::LeftButton);
    settle();
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held load";
    EXPECT_TRUE(window.isNull() || (!window->isVisible() && !window->IsLoading()));
    // Nothing of the load: the Loo box left for the Close button is all that speaks.
    EXPECT_TRUE(onlyAboutLoo()) << (*messages_)->lastText().toStdString();

    // The window opens again and loads the file whole.
    held.release();
    w = open();
    ASSERT_NE(w, nullptr);
    (*files_)->queuePath(file);
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    w->WaitForLoad();
    EXPECT_EQ(w->spdYR->MaxRows(), kClasses);
}
