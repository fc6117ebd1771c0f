// The selection-ogive surface window with a probabilities file of 300,000
// classes whose Loo the window accepts: the surface is computed on a worker,
// so the click that asks for it returns at once, the window answers clicks
// while it is computed (the bar moves), the surface shown is the one computed
// here, and closing the window mid-run stops it without waiting it out.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "analyses/ypr/frmYRSelection.h"
#include "common/NumericInput.h"
#include "datafiles/PRBWriter.h"
#include "graphics/Surface3D.h"

#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {
// A radio button answers a click on its circle or its text, not on the
// empty width its layout gives it.
QPoint OnIndicator(const QRadioButton& button)
{
    return QPoint(8, button.height() / 2);
}
} // namespace

TEST_F(InteractionTest, SelectionOgiveWindowAnswersClicksWhileTheSurfaceOfALargeFileIsComputedAndClosesMidRun)
{
    // Classes of 0.02 from 10: the default Loo, 1.05 times the last length,
    // and the retention lengths lie within what the window accepts.
    constexpr int kClasses = 300'000;
    PRBFileContents contents;
    contents.Speciesname = QStringLiteral("Many classes");
    contents.Unit_Of_Measurement = QStringLiteral("cm");
    contents.records.reserve(kClasses);
    for (int k = 1; k <= kClasses; ++k)
        contents.records.push_back({10.0 + 0.02 * (k - 1), static_cast<float>(k) / kClasses});
    const QString file = path(QStringLiteral("many.prb"));
    ASSERT_TRUE(WritePRBFile(file, contents));

    main().action(QStringLiteral("mnuYR(1)"))->trigger();
    settle();
    auto* w = qobject_cast<frmYRSelection*>(main().analysisWindow(QStringLiteral("frmYRSelection")));
    ASSERT_NE(w, nullptr);
    QTabBar* tabs = w->vaTabPro1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    settle();
    (*messages_)->clear();
    (*files_)->queuePath(file);
    QTest::mouseClick(w->cmdSelection, Qt::LeftButton);
    w->WaitForLoad();
    w->WaitForSurface();
    ASSERT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    ASSERT_EQ(w->selectionData().rowCount, kClasses);
    ASSERT_TRUE(w->chtYRKnife->isVisible());

    // Biomass asked for with a click on its option.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->optYRKnife[1], Qt::LeftButton, {}, OnIndicator(*w->optYRKnife[1]));
    EXPECT_LT(clock.elapsed(), 1000) << "the click held the window";
    ASSERT_TRUE(w->IsComputing()) << "the surface ended before the window could be used";
    EXPECT_TRUE(w->pbarSurface->isVisible());
    EXPECT_TRUE(w->cmdCancelSurface->isVisible());

    // Every pass of the window's event loop until the surface shows: none
    // waits a second, the bar moves, and a click on the other tab is answered
    // while the surface is computed.
    EventLoopWatch watch(clock, [w] { return w->IsComputing() && w->pbarSurface->value() > 0; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.moved() || !w->IsComputing(); }, 60000));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(w->vaTabPro1->currentIndex(), 1);
    EXPECT_TRUE(w->IsComputing()) << "the click was answered only once the surface was done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsComputing(); }, 120000)) << "the surface did not end";
    watch.stop();
    EXPECT_TRUE(watch.moved());
    EXPECT_LT(watch.longest(), 1000) << "the window's event loop waited " << watch.longest() << " ms";
    ASSERT_TRUE(w->chtYRKnife->isVisible());
    EXPECT_EQ(w->chtYRKnife->grid().values,
              SelectionSurface(ConvertTextToSingle(w->mkText()), ConvertTextToSingle(w->looText()), w->selectionData(),
                               frmYRSelection::kGridSize, SurfaceQuantity::Biomass)
                  .values);

    // Closing mid-run: the surface stops with the window, which does not wait it out.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    QTest::mouseClick(w->optYRKnife[0], Qt::LeftButton, {}, OnIndicator(*w->optYRKnife[0]));
    ASSERT_TRUE(w->IsComputing());
    const QPointer<frmYRSelection> window = w;
    clock.restart();
    QTest::mouseClick(w->cmdYRKnife[YRSurfaceWindow::kClose], Qt::LeftButton);
    settle();
    EXPECT_LT(clock.elapsed(), 5000) << "the window waited for the surface to end";
    EXPECT_TRUE(window.isNull() || (!window->isVisible() && !window->IsComputing()));
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}
