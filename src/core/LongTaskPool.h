#pragma once
// The threads that run a window's long computations (a simulation, a fit, a
// scan) while the window stays usable.
//
// They are kept apart from Qt's global pool on purpose: Qt's raster painting
// spreads large fills over the global pool and waits for them, so a long
// computation holding a global-pool thread (all of them, on a machine with
// one core) would hold every repaint of the program until it ended.
#include "numerics/VectorState.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <utility>

QThreadPool& LongTaskPool();

// Test seam: while held, a long task started through RunLongTask waits before
// it starts, and again at each report of its progress that passes
// WaitWhileLongTasksHeld, so that a test sees the work under way however fast
// or loaded the machine. A task whose cancel flag is set stops waiting (a
// window closed meanwhile waits for its task). The program never holds them.
void HoldLongTasks(bool hold);
// While held: lets `count` more waits end, the tasks waiting now first.
void LetLongTasksPass(int count);
// How many long tasks wait while held and are not about to go on (those no
// pass lets go), now.
int LongTasksWaiting();
// Where a long task waits while they are held (at once when not): false when
// its cancel flag (may be null) is set.
bool WaitWhileLongTasksHeld(const std::atomic<bool>* cancel);

// Starts `work` on the long-task pool; every long computation of a window
// starts here. `cancel` is the flag the window sets to stop it (null when
// the work cannot be stopped).
template <class Work> auto RunLongTask(std::shared_ptr<const std::atomic<bool>> cancel, Work work)
{
    return QtConcurrent::run(&LongTaskPool(), [cancel = std::move(cancel), work = std::move(work)]() mutable {
        WaitWhileLongTasksHeld(cancel.get());
        ClearUpperVectorState(); // the pool's threads start as the window's thread left them
        return work();
    });
}
