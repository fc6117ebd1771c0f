// ELEFAN I and the Fabens window take a file larger than they read at once
// on a worker (the bound lowered here, so that a small file stands for a
// large one): while the read is held at its latch the window answers, its
// bar is shown and its commands wait; Cancel and closing the window stop the
// read without waiting for it; let go, the window shows what it shows for
// the same file read at once.
#include "InteractionFixture.h"
#include "WorkerProbes.h"

#include "GroupedFiles.h"
#include "GrowthIncrementFile.h"
#include "WaitGuard.h"
#include "analyses/growth_lf/ElefanLoad.h"
#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/growth_tagging/frmFaben.h"
#include "core/SettingsStore.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <cmath>
#include <vector>

namespace {
// Two cohorts growing through four samples of 20 classes of 2 cm from 5 cm.
std::vector<GroupedSample> TwoCohorts()
{
    const int peaks[4][2] = {{3, 11}, {5, 12}, {7, 13}, {8, 14}};
    const double shape[5] = {2, 6, 10, 6, 2};
    std::vector<GroupedSample> samples;
    for (int s = 0; s < 4; ++s) {
        GroupedSample sample{15, 1 + 2 * s, 1995, std::vector<double>(20, 0.0)};
        for (const int peak : peaks[s])
            for (int d = -2; d <= 2; ++d)
                sample.freq[static_cast<std::size_t>(peak + d - 1)] += shape[d + 2] * (peak > 10 ? 0.5 : 1.0);
        samples.push_back(sample);
    }
    return samples;
}

// What ELEFAN I shows of a file it has taken.
QStringList ElefanShows(const frmELEFAN1& w)
{
    QStringList shown;
    for (int i = 0; i <= 5; ++i)
        shown << w.txtELEFAN1[static_cast<std::size_t>(i)]->text();
    for (const QLineEdit* box : {w.txtLoo[0], w.txtLoo[1], w.txtLoo[2], w.txtK[0], w.txtK[1], w.txtK[2]})
        shown << box->text();
    shown << QString::number(w.SSample->count());
    return shown;
}

// What the Fabens window shows of a file it has taken and computed.
QStringList FabensShows(const frmFaben& w)
{
    QStringList shown;
    for (const QLineEdit* box : {w.txt[0], w.txt[1], w.txt[3], w.txt[4], w.txtRegression[0], w.txtRegression[5]})
        shown << box->text();
    return shown;
}
} // namespace

TEST_F(InteractionTest, ElefanTakesALargeFileOnAWorkerAndClosingStopsTheRead)
{
    const QString file = WriteGroupedFile(path(QString()), QStringLiteral("stock"), QStringLiteral("Lutjanus"), 5, 2,
                                          TwoCohorts());
    SetActiveFilePath(file);
    const auto open = [this] {
        main().action(QStringLiteral("LFMenu(0)"))->trigger();
        return qobject_cast<frmELEFAN1*>(main().analysisWindow(QStringLiteral("frmELEFAN1")));
    };
    // The file read at once, as a file of its size is.
    frmELEFAN1* atOnce = open();
    ASSERT_NE(atOnce, nullptr);
    ASSERT_TRUE(atOnce->HasData()) << (*messages_)->lastText().toStdString();
    const QStringList expected = ElefanShows(*atOnce);
    QTest::mouseClick(atOnce->cmdELEFAN1[frmELEFAN1::kClose], Qt::LeftButton);
    settle();

    const qint64 bound = ElefanInlineLoadBytes();
    const auto restore = qScopeGuard([bound] { ElefanInlineLoadBytes() = bound; });
    ElefanInlineLoadBytes() = 0;
    HeldLongTasks held;
    (*messages_)->clear();
    frmELEFAN1* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    settle();
    // The bar is shown, nothing of the file is taken yet and nothing can be
    // started on it; the window answers a resize.
    EXPECT_TRUE(w->barCompute->isVisible());
    EXPECT_FALSE(w->HasData());
    for (int command : {frmELEFAN1::kCompute, frmELEFAN1::kOpen, frmELEFAN1::kPrint})
        EXPECT_FALSE(w->cmdELEFAN1[static_cast<std::size_t>(command)]->isEnabled()) << command;
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QSize larger = frame->size() + QSize(40, 30);
    frame->resize(larger);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->size() == larger; }, kWaitGuardMs));
    EXPECT_TRUE(w->IsComputing());

    // Closing the window stops the held read: the close does not wait it out.
    const QPointer<frmELEFAN1> closed = w;
    QTest::mouseClick(w->cmdELEFAN1[frmELEFAN1::kClose], Qt::LeftButton);
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held read";
    settle();
    EXPECT_TRUE(!closed || !closed->IsComputing());
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();

    // Opened again and let go: the file as read at once.
    held.hold();
    w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsComputing());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    held.release();
    w->WaitForComputation();
    settle();
    ASSERT_TRUE(w->HasData()) << (*messages_)->lastText().toStdString();
    EXPECT_FALSE(w->barCompute->isVisible());
    EXPECT_TRUE(w->cmdELEFAN1[frmELEFAN1::kOpen]->isEnabled());
    EXPECT_EQ(ElefanShows(*w), expected);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}

TEST_F(InteractionTest, FabensTakesALargeFileOnAWorkerAndCancelKeepsWhatItHeld)
{
    // Records on Loo 60, K 0.8 tagged through the year, with a little scatter.
    std::vector<TagRecord> tags;
    for (int i = 0; i < 24; ++i) {
        const double l1 = 12 + 1.5 * i;
        const int days = 90 + 13 * i;
        const double l2 = 60 - (60 - l1) * std::exp(-0.8 * days / 365.0) + (i % 3 - 1) * 0.2;
        tags.push_back(TagAfterDays(1 + i % 12, l1, days, l2));
    }
    const QString file = WriteGrowthIncrementFile(path(QString()), QStringLiteral("tags"), tags);
    SetActiveFilePath(file);
    const auto open = [this] {
        main().action(QStringLiteral("GINMenu(2)"))->trigger();
        return qobject_cast<frmFaben*>(main().analysisWindow(QStringLiteral("frmFaben")));
    };
    frmFaben* atOnce = open();
    ASSERT_NE(atOnce, nullptr);
    ASSERT_TRUE(atOnce->loaded()) << (*messages_)->lastText().toStdString();
    const QStringList expected = FabensShows(*atOnce);
    ASSERT_FALSE(expected[2].isEmpty()) << (*messages_)->lastText().toStdString();
    QTest::mouseClick(atOnce->button(GrowthIncrementFrame::kClose), Qt::LeftButton);
    settle();

    const qint64 bound = GrowthIncrementFrame::InlineLoadBytes();
    const auto restore = qScopeGuard([bound] { GrowthIncrementFrame::InlineLoadBytes() = bound; });
    GrowthIncrementFrame::InlineLoadBytes() = 0;
    HeldLongTasks held;
    (*messages_)->clear();
    frmFaben* w = open();
    ASSERT_NE(w, nullptr);
    const auto reading = [w] { return w->IsComputing(); };
    ASSERT_TRUE(reading());
    settle();
    EXPECT_TRUE(w->cmdCancel->isVisible());
    for (auto role : {GrowthIncrementFrame::kPrint, GrowthIncrementFrame::kOpen})
        EXPECT_FALSE(w->button(role)->isEnabled()) << role;
    // The window answers clicks, keys and a resize while the read is held
    // (so small a file reports no step of its read to the bar).
    ASSERT_NO_FATAL_FAILURE(ExpectAnsweredWhileHeld(held, w, w->vaTabPro1, 2, reading, w->pbarCompute, false));

    // Cancel: the read stops; nothing of the file is taken, and nothing said.
    ASSERT_NO_FATAL_FAILURE(ExpectCancelStops(w->cmdCancel, reading));
    settle();
    EXPECT_FALSE(w->loaded());
    EXPECT_TRUE(w->txt[3]->text().isEmpty());
    EXPECT_FALSE(w->button(GrowthIncrementFrame::kPrint)->isEnabled());
    EXPECT_TRUE(w->button(GrowthIncrementFrame::kOpen)->isEnabled());
    EXPECT_FALSE(w->pbarCompute->isVisible());
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();

    // The same file with "...", let go: the window shows what it shows for
    // the file read at once.
    held.hold();
    (*files_)->queuePath(file);
    QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    ASSERT_TRUE(reading());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    held.release();
    w->WaitForComputation();
    settle();
    ASSERT_TRUE(w->loaded()) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(FabensShows(*w), expected);
    EXPECT_TRUE(w->button(GrowthIncrementFrame::kPrint)->isEnabled());

    // Closing it while another read is held stops that read too.
    held.hold();
    (*files_)->queuePath(file);
    QTest::mouseClick(w->button(GrowthIncrementFrame::kOpen), Qt::LeftButton);
    ASSERT_TRUE(reading());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    const QPointer<frmFaben> closed = w;
    QTest::mouseClick(w->button(GrowthIncrementFrame::kClose), Qt::LeftButton);
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held read";
    settle();
    EXPECT_TRUE(!closed || !closed->IsComputing());
}
