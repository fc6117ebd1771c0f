#pragma once
// How long a window holds the user-interface thread: the longest time the
// event loop goes without returning while a window does something, the loop
// woken at least every 10 ms by a timer (a heartbeat, as a user's clicks and
// repaints would wake it). What runs on workers does not count; what a
// worker hands back to the window (its results applied, a picture shown)
// does. The action starts inside the measured time, and the measurement ends
// once the window's long tasks and its pictures' drawing are all done.
#include "core/LongTaskPool.h"
#include "graphics/PictureArea.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

struct UiThreadHold {
    double longestMs = 0; // the longest stretch without an answer
    double doneMs = 0;    // from the start until all was done
};

// Whether the window has nothing left under way: no long task on the pool
// and no picture of it drawing.
inline bool WindowAtRest(const QWidget& window)
{
    if (LongTaskPool().activeThreadCount() > 0)
        return false;
    const QList<PictureArea*> pictures = window.findChildren<PictureArea*>();
    return std::none_of(pictures.begin(), pictures.end(), [](const PictureArea* p) { return p->isDrawing(); });
}

// Runs start (on this, the user-interface thread) and then the event loop
// until the window is at rest twice in a row, a heartbeat apart (what a
// worker queued for the window when it ended is applied in between).
inline UiThreadHold MeasureUiThreadHold(QWidget& window, const std::function<void()>& start)
{
    QTimer heartbeat;
    heartbeat.start(10);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    const auto beat = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    start();
    beat();
    int restful = 0;
    while (restful < 2) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        beat();
        restful = WindowAtRest(window) ? restful + 1 : 0;
    }
    return {static_cast<double>(longest) * 1e-6, static_cast<double>(clock.nsecsElapsed()) * 1e-6};
}
