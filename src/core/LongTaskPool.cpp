#include "core/LongTaskPool.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

QThreadPool& LongTaskPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // Each window runs one computation at a time, and a computation
        // started by the user never waits in a queue behind another window's:
        // more threads than cores is right here.
        p->setMaxThreadCount(std::max(QThread::idealThreadCount(), 16));
        return p;
    }();
    return *pool;
}

namespace {
// Read without the lock on every pass, so that an open latch costs one load.
std::atomic<bool> tasksHeld{false};
std::mutex latchMutex;
std::condition_variable latchChanged;
int passesLeft = 0;
int tasksWaiting = 0;

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}
} // namespace

void HoldLongTasks(bool hold)
{
    const std::lock_guard lock(latchMutex);
    tasksHeld.store(hold);
    passesLeft = 0;
    latchChanged.notify_all();
}

void LetLongTasksPass(int count)
{
    const std::lock_guard lock(latchMutex);
    passesLeft += count;
    latchChanged.notify_all();
}

int LongTasksWaiting()
{
    const std::lock_guard lock(latchMutex);
    return std::max(tasksWaiting - passesLeft, 0);
}

bool WaitWhileLongTasksHeld(const std::atomic<bool>* cancel)
{
    if (!tasksHeld.load(std::memory_order_relaxed))
        return !Cancelled(cancel);
    std::unique_lock lock(latchMutex);
    ++tasksWaiting;
    // The flag is set without the lock: looked at again every few milliseconds.
    while (tasksHeld.load() && passesLeft == 0 && !Cancelled(cancel))
        latchChanged.wait_for(lock, std::chrono::milliseconds(5));
    if (tasksHeld.load() && passesLeft > 0 && !Cancelled(cancel))
        --passesLeft;
    --tasksWaiting;
    return !Cancelled(cancel);
}
