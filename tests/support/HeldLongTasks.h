#pragma once
// Holds the long computations that windows start (see HoldLongTasks) for a
// window test: "the work is under way when the click arrives" is made true
// by the latch, whatever the machine's speed or load (see HeldLatch for its
// watchdog).
#include "HeldLatch.h"
#include "WaitGuard.h"

#include "core/LongTaskPool.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

class HeldLongTasks : public HeldLatch {
public:
    HeldLongTasks() : HeldLatch(&HoldLongTasks) {}

    // Whether a computation waits at the latch, once one has reached it (or
    // the guard ran out).
    static bool waitHeld()
    {
        return QTest::qWaitFor([] { return LongTasksWaiting() > 0; }, kWaitGuardMs);
    }

    // Lets the held computation go on from one report of its progress to the
    // next, each report delivered to the window before the next is allowed,
    // until `shown` holds. False when the computation ended first, or a step
    // from one report to the next outlasted the guard.
    bool reportUntil(const std::function<bool()>& shown, const std::function<bool()>& working)
    {
        for (;;) {
            if (!QTest::qWaitFor([&] { return LongTasksWaiting() > 0 || !working(); }, kWorkGuardMs) || !working())
                return false;
            // The report was posted before its thread came to the latch.
            QCoreApplication::sendPostedEvents();
            if (shown())
                return true;
            lettingOn();
            LetLongTasksPass(1);
        }
    }
};
