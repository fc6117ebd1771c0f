#pragma once
// Holds the long computations that windows start (see HoldLongTasks) for a
// window test: "the work is under way when the click arrives" is made true
// by the latch, whatever the machine's speed or load. A watchdog opens the
// latch after two minutes, so that a window that waits for held work without
// stopping it fails the test instead of hanging it; that guard is never what
// a test measures.
#include "core/LongTaskPool.h"

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class HeldLongTasks {
public:
    // Hang guard of every wait below, in milliseconds.
    static constexpr int kGuardMs = 60000;

    HeldLongTasks() : watchdog_([this] { watch(); }) { HoldLongTasks(true); }
    ~HeldLongTasks()
    {
        {
            const std::lock_guard lock(mutex_);
            gone_ = true;
        }
        changed_.notify_all();
        watchdog_.join();
        HoldLongTasks(false);
    }
    HeldLongTasks(const HeldLongTasks&) = delete;
    HeldLongTasks& operator=(const HeldLongTasks&) = delete;

    // Holds again the computations started from now on.
    void hold()
    {
        HoldLongTasks(true);
        renewGuard();
    }
    // Lets every computation go on unheld.
    void release() { HoldLongTasks(false); }

    // Whether a computation waits at the latch, once one has reached it (or
    // the guard ran out).
    static bool waitHeld()
    {
        return QTest::qWaitFor([] { return LongTasksWaiting() > 0; }, kGuardMs);
    }

    // Lets the held computation go on from one report of its progress to the
    // next, each report delivered to the window before the next is allowed,
    // until `shown` holds. False when the computation ended first, or the
    // guard ran out.
    static bool reportUntil(const std::function<bool()>& shown, const std::function<bool()>& working)
    {
        for (;;) {
            if (!QTest::qWaitFor([&] { return LongTasksWaiting() > 0 || !working(); }, kGuardMs) || !working())
                return false;
            // The report was posted before its thread came to the latch.
            QCoreApplication::sendPostedEvents();
            if (shown())
                return true;
            LetLongTasksPass(1);
        }
    }

    // Whether the watchdog had to open the latch: a window waited for held work.
    bool guardRanOut() const { return ranOut_.load(); }

private:
    void renewGuard()
    {
        {
            const std::lock_guard lock(mutex_);
            ++generation_;
        }
        changed_.notify_all();
    }
    void watch()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            const int generation = generation_;
            if (changed_.wait_for(lock, std::chrono::minutes(2), [&] { return gone_ || generation_ != generation; })) {
                if (gone_)
                    return;
                continue;
            }
            ranOut_.store(true);
            HoldLongTasks(false);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool gone_ = false;
    int generation_ = 0;
    std::atomic<bool> ranOut_{false};
    std::thread watchdog_;
};
