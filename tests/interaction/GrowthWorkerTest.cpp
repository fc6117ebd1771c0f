// Munro's window on a file of 200,000 tag-and-recapture records that grow by
// the same amount a day at every length, so that the search for Loo tries
// every trial value before it finds no minimum: the search runs on a worker
// (held at its latch while the window is used), the window answers clicks
// meanwhile and its bar shows the search's progress, Cancel stops it and
// leaves the window usable with nothing of the search shown, and closing the
// window stops it too.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "GrowthIncrementFile.h"
#include "UserGestures.h"
#include "analyses/growth_tagging/frmMunro.h"
#include "core/SettingsStore.h"
#include "datafiles/SharedData.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

TEST_F(InteractionTest, MunroOnALargeFileAnswersClicksWhileItComputesAndCancelStopsIt)
{
    constexpr int kRecords = 200000;
    std::vector<TagRecord> tags;
    tags.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const double l1 = 10 + 0.8 * ((i * 37) % 101);
        const int days = 400 + (i * 53) % 400;
        tags.push_back(TagAfterDays(1 + i % 12, l1, days, l1 + 0.02 * days));
    }
    SetActiveFilePath(WriteGrowthIncrementFile(dir_.path(), QStringLiteral("large"), tags));
    // The file is taken at once here: the search is what is held (the read
    // of a large file on a worker has a test of its own).
    const qint64 bound = GrowthIncrementFrame::InlineLoadBytes();
    const auto restore = qScopeGuard([bound] { GrowthIncrementFrame::InlineLoadBytes() = bound; });
    GrowthIncrementFrame::InlineLoadBytes() = std::numeric_limits<qint64>::max();
    CurrentLoo = 123;
    HeldLongTasks held;
    main().action(QStringLiteral("GINMenu(1)"))->trigger();
    auto* w = qobject_cast<frmMunro*>(main().analysisWindow(QStringLiteral("frmMunro")));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsComputing()) << (*messages_)->lastText().toStdString();
    settle();
    EXPECT_TRUE(w->cmdCancel->isVisible());
    EXPECT_TRUE(w->pbarCompute->isVisible());
    // Nothing that would start another computation or act on half results.
    for (auto role : {GrowthIncrementFrame::kPrint, GrowthIncrementFrame::kOpen})
        EXPECT_FALSE(w->button(role)->isEnabled()) << role;
    EXPECT_FALSE(w->chkFixed->isEnabled());

    // While the search is held: the window answers clicks, keys and a
    // resize, and the bar shows the search's reports.
    const auto searching = [w] { return w->IsComputing(); };
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredWhileHeld(held, w, w->vaTabPro1, 1, searching, w->pbarCompute));
    QTabBar* tabs = w->vaTabPro1->tabBar();

    // Cancel: the search stops; no estimate, no message, nothing handed on.
    (*messages_)->clear();
    ASSERT_NO_FATAL_FAILURE(ExpectCancelStops(w->cmdCancel, searching));
    settle();
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_TRUE(w->txt[3]->text().isEmpty());
    EXPECT_TRUE(w->txt[4]->text().isEmpty());
    EXPECT_EQ(CurrentLoo, 123);
    EXPECT_FALSE(w->button(GrowthIncrementFrame::kPrint)->isEnabled());
    EXPECT_FALSE(w->cmdCancel->isVisible());
    EXPECT_FALSE(w->pbarCompute->isVisible());
    EXPECT_TRUE(w->button(GrowthIncrementFrame::kOpen)->isEnabled());

    // The window goes on: a fixed Loo above the largest length gives the mean
    // of the records' K = ln((Loo - L1) / (Loo - L2)) / years at liberty.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    settle();
    ClickCheckable(*w->chkFixed);
    ASSERT_TRUE(w->txt[5]->isEnabled());
    QTest::mouseClick(w->txt[5], Qt::LeftButton);
    type(QStringLiteral("150"));
    QTest::mouseClick(w->button(GrowthIncrementFrame::kCompute), Qt::LeftButton);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    held.release();
    w->WaitForComputation();
    EXPECT_EQ(w->txt[3]->text(), "150.00") << (*messages_)->lastText().toStdString();
    double sumK = 0;
    for (const TagRecord& t : tags) {
        const int days = (t.y2 - t.y1) * 365 + [&] {
            static const int monthStart[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
            return monthStart[t.m2] + t.d2 - monthStart[t.m1] - t.d1;
        }();
        sumK += std::log((150 - t.l1) / (150 - t.l2)) / (days / 365.0);
    }
    EXPECT_NEAR(w->txt[4]->text().toDouble(), sumK / kRecords, 0.0011);
    EXPECT_TRUE(w->button(GrowthIncrementFrame::kPrint)->isEnabled());

    // Closing the window while it searches (held) stops the search with it:
    // the close does not wait out the search, and nothing of the search is
    // shown afterwards.
    held.hold();
    ClickCheckable(*w->chkFixed); // unticked: the search again
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    (*messages_)->clear();
    const QPointer<frmMunro> window = w;
    QTest::mouseClick(w->button(GrowthIncrementFrame::kClose), Qt::LeftButton);
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held search";
    settle();
    EXPECT_TRUE(!window || !window->IsComputing());
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}
