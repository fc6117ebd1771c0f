#include "WorkerProbes.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

EventLoopWatch::EventLoopWatch(const QElapsedTimer& clock, std::function<bool()> moved)
    : clock_(clock), movedNow_(std::move(moved)), last_(clock.elapsed()), longest_(last_)
{
    pass_.setInterval(0);
    QObject::connect(&pass_, &QTimer::timeout, [this] {
        longest_ = std::max(longest_, clock_.elapsed() - last_);
        last_ = clock_.elapsed();
        moved_ = moved_ || movedNow_();
    });
    pass_.start();
}

void EventLoopWatch::stop()
{
    pass_.stop();
    longest_ = std::max(longest_, clock_.elapsed() - last_);
}

void ExpectAnsweredWhileWorking(QTabWidget* tabs, int tab, const std::function<bool()>& working,
                                const QProgressBar* bar, int barWaitMs)
{
    QTabBar* strip = tabs->tabBar();
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == tab; }, 1000));
    EXPECT_TRUE(working()) << "the click was answered only once the work had ended";
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() > 0; }, barWaitMs));
    ASSERT_TRUE(working()) << "the work ended before it could be cancelled";
}

void ExpectCancelStops(QAbstractButton* cancel, const std::function<bool()>& working)
{
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !working(); }, 5000)) << "Cancel did not stop the work";
}
