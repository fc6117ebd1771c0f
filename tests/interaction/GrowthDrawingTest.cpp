// Fabens' window on a file of 200,000 tag-and-recapture records: a marker
// for each record on the Gulland and Holt graph and three strokes for each
// on the relative-age graph, seconds of drawing. A worker draws them: a click
// on the other tab is answered meanwhile, a resize starts the worker again at
// the new size, the pictures shown at the end are those their steps give
// drawn at once, and closing the window while the worker draws is safe.
#include "InteractionFixture.h"

#include "GrowthIncrementFile.h"
#include "HeldBackgroundDrawing.h"
#include "WaitGuard.h"

#include "analyses/growth_tagging/frmFaben.h"
#include "core/SettingsStore.h"
#include "graphics/PictureArea.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

namespace {
// The picture's steps drawn here and now, all of them, on an image of the
// size in a colour no step draws: what the screen must show once the worker
// is done.
QImage DrawnHere(const PictureArea& picture)
{
    PictureArea::Snapshot steps = picture.snapshot();
    steps.image = QImage(picture.size(), QImage::Format_RGB32);
    steps.image.fill(Qt::magenta);
    steps.drawnSteps = 0;
    return PictureArea::imageOf(steps);
}

QImage Shown(PictureArea& picture)
{
    return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool AnyDrawing(const frmFaben& w)
{
    return w.pic[0]->isDrawing() || w.pic[1]->isDrawing();
}
} // namespace

TEST_F(InteractionTest, FabensOnALargeFileDrawsItsPicturesOnAWorkerAndAnswersMeanwhile)
{
    constexpr int kRecords = 200000;
    std::vector<TagRecord> tags;
    tags.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // Von Bertalanffy growth to Loo 100 at K 0.4 a year, scattered a little.
        const double l1 = 10 + 0.8 * ((i * 37) % 101);
        const int days = 60 + (i * 53) % 600;
        const double l2 = 100 - (100 - l1) * std::exp(-0.4 * days / 365.0);
        tags.push_back(TagAfterDays(1 + i % 12, l1, days, l1 + (l2 - l1) * (1 + 0.05 * std::sin(i * 1.7))));
    }
    SetActiveFilePath(WriteGrowthIncrementFile(dir_.path(), QStringLiteral("large"), tags));
    // The drawing threads wait until let go, so that the drawing is still
    // under way when the test clicks, however fast the machine.
    HeldBackgroundDrawing held;
    main().action(QStringLiteral("GINMenu(2)"))->trigger();
    auto* w = qobject_cast<frmFaben*>(main().analysisWindow(QStringLiteral("frmFaben")));
    ASSERT_NE(w, nullptr);
    w->WaitForComputation();
    ASSERT_FALSE(w->txt[4]->text().isEmpty()) << (*messages_)->lastText().toStdString();

    // The relative-age graph is shown first (its strokes mostly repeat, so
    // it is drawn soon); the Gulland and Holt graph is drawn once its tab is
    // shown, by a worker, its 200,000 markers taking seconds.
    ASSERT_EQ(w->vaTabPro1->currentIndex(), 0);
    QTabBar* tabs = w->vaTabPro1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->pic[1]->isDrawing(); }, kWaitGuardMs));

    // A click on the other tab is answered while the worker's drawing is held.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->vaTabPro1->currentIndex() == 0; }, kWaitGuardMs));
    EXPECT_TRUE(w->pic[1]->isDrawing()) << "the click was answered only once the drawing had ended";

    // Resized while the worker draws: the worker starts again at the new
    // size and the window answers meanwhile.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(w->pic[1]->isDrawing()) << "the drawing ended before the resize";
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QSize before = w->pic[1]->size();
    for (const QSize step : {QSize(120, 90), QSize(60, 40)}) {
        const QSize target = frame->size() + step;
        frame->resize(target);
        // The drawing starts again at the new size, and stays held.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->size() == target && w->pic[1]->isDrawing(); }, kWaitGuardMs))
            << "the resize was not answered";
    }
    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !AnyDrawing(*w); }, kWaitGuardMs));
    ASSERT_NE(w->pic[1]->size(), before);

    // Each picture, once drawn, is what its steps give drawn at once.
    for (int i : {1, 0}) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !AnyDrawing(*w); }, kWaitGuardMs));
        PictureArea& p = *w->pic[static_cast<std::size_t>(i)];
        EXPECT_TRUE(Shown(p) == DrawnHere(p)) << i;
    }

    // Closed while the worker draws the graphs of a new computation: the
    // window goes at once, and nothing of the worker arrives after it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    held.hold();
    w->Recompute();
    w->WaitForComputation();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->pic[1]->isDrawing(); }, kWaitGuardMs));
    // A window that waited for the held drawing instead of stopping it would
    // not come back from the click.
    const QPointer<frmFaben> window = w;
    QTest::mouseClick(w->button(GrowthIncrementFrame::kClose), Qt::LeftButton);
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held drawing";
    settle();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}
