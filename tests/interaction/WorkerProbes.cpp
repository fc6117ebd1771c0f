/*
 * Probes a window from outside while its computation is blocked at a latch, by sending real mouse
 * and key events and waiting on the window's own state. The `working` predicate frames the first
 * probe: it must hold on entry and again at the end, so an answer given after the work ended
 * cannot count. The cancel probe is the one that expects it to turn false.
 */
#include "WorkerProbes.h"
#include "WindowWaits.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

void ExpectAnsweredWhileHeld(HeldLongTasks& held, QWidget* window, QTabWidget* tabs, int tab,
                             const std::function<bool()>& working, const QProgressBar* bar, bool barShowsReports)
{
    ASSERT_TRUE(working()) << "the click that started the work returned once the work had ended";
    ASSERT_TRUE(HeldLongTasks::waitHeld()) << "the work never reached its latch";
    ASSERT_TRUE(ActivateWindow(window));
    EXPECT_TRUE(bar->isVisible());

    QTabBar* strip = tabs->tabBar();
    const int before = tabs->currentIndex();
    // If the tab were already current, the click below would change nothing and its wait would
    // pass at once.
    ASSERT_NE(before, tab);
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == tab; }, kWaitGuardMs));
    // A key on the tabs: to the tab shown before, then back.
    const Qt::Key toBefore = before < tab ? Qt::Key_Left : Qt::Key_Right;
    const Qt::Key toTab = before < tab ? Qt::Key_Right : Qt::Key_Left;
    // One key moves one tab: from tab 3 back to tab 1 takes two Left keys.
    for (int i = tab; i != before; i += before < tab ? -1 : 1)
        QTest::keyClick(strip, toBefore);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == before; }, kWaitGuardMs));
    for (int i = before; i != tab; i += before < tab ? 1 : -1)
        QTest::keyClick(strip, toTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == tab; }, kWaitGuardMs));

    // A resize, where the window can be resized: the window manager's answer
    // and the layout's reach the window through its event loop.
    const QSize size = window->size();
    const QSize larger = size.expandedTo(window->minimumSize()) + QSize(40, 30);
    // Equal only if both dimensions fit under the maximum, so a window of fixed size skips the
    // resize.
    if (larger.boundedTo(window->maximumSize()) == larger) {
        window->resize(larger);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == larger; }, kWaitGuardMs))
            << "the resize was not answered";
    }

    if (barShowsReports) {
        EXPECT_TRUE(held.reportUntil([bar] { return bar->value() > 0; }, working))
            << "the bar did not show the work's progress";
    }
    ASSERT_TRUE(working()) << "the work ended while it was held";
}

void ExpectCancelStops(QAbstractButton* cancel, const std::function<bool()>& working)
{
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !working(); }, kWaitGuardMs)) << "Cancel did not stop the work";
}
