// The selection-ogive surface window with a probabilities file of 300,000
// classes whose Loo the window accepts: the surface is computed on a worker,
// so the click that asks for it returns while the surface is held at its
// latch, the window answers clicks, keys and a resize meanwhile, the surface
// shown once let go is the one computed here, and closing the window mid-run
// stops it without waiting it out.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "analyses/ypr/frmYRSelection.h"
#include "common/NumericInput.h"
#include "datafiles/PRBWriter.h"
#include "graphics/Surface3D.h"

#include <QAction>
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
    ASSERT_TRUE(WritePRBFile(file, contents, ComputedFrom::NoFile()));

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
    HeldLongTasks held;
    QTest::mouseClick(w->optYRKnife[1], Qt::LeftButton, {}, OnIndicator(*w->optYRKnife[1]));
    ASSERT_TRUE(w->IsComputing()) << "the click returned once the surface had ended";
    EXPECT_TRUE(w->pbarSurface->isVisible());
    EXPECT_TRUE(w->cmdCancelSurface->isVisible());

    // While the surface is held: the window answers a click on the other
    // tab, keys and a resize. (The bar is fed by a count the computation
    // keeps, not by a report that passes the latch: it is only looked for.)
    const auto computing = [w] { return w->IsComputing(); };
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredWhileHeld(held, w, w->vaTabPro1, 1, computing, w->pbarSurface, false));
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsComputing(); }, kWorkGuardMs)) << "the surface did not end";
    ASSERT_TRUE(w->chtYRKnife->isVisible());
    EXPECT_EQ(w->chtYRKnife->grid().values,
              SelectionSurface(ConvertTextToSingle(w->mkText()), ConvertTextToSingle(w->looText()), w->selectionData(),
                               frmYRSelection::kGridSize, SurfaceQuantity::Biomass)
                  .values);

    // Closing mid-run: the surface stops with the window, which does not wait it out.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    held.hold();
    QTest::mouseClick(w->optYRKnife[0], Qt::LeftButton, {}, OnIndicator(*w->optYRKnife[0]));
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    const QPointer<frmYRSelection> window = w;
    QTest::mouseClick(w->cmdYRKnife[YRSurfaceWindow::kClose], Qt::LeftButton);
    settle();
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held surface";
    EXPECT_TRUE(window.isNull() || (!window->isVisible() && !window->IsComputing()));
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}
