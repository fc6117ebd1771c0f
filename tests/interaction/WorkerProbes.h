#pragma once
// What the window tests of long computations check while a worker runs: the
// window's event loop keeps turning, a tab click is answered, the bar moves,
// and Cancel stops the work.
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QProgressBar;
class QTabWidget;

// Every pass of the event loop while it watches, timed on `clock` from the
// moment it starts: the longest wait between passes, and whether `moved`
// (a bar moving during the work, say) was seen at some pass.
class EventLoopWatch {
public:
    EventLoopWatch(const QElapsedTimer& clock, std::function<bool()> moved);
    void stop();
    qint64 longest() const { return longest_; }
    bool moved() const { return moved_; }

private:
    const QElapsedTimer& clock_;
    std::function<bool()> movedNow_;
    qint64 last_ = 0, longest_ = 0;
    bool moved_ = false;
    QTimer pass_;
};

// While `working` holds: a click on tab `tab` is answered within a second and
// the bar moves within barWaitMs, the work still under way after both (a
// fatal failure when it ended first: wrap in ASSERT_NO_FATAL_FAILURE).
void ExpectAnsweredWhileWorking(QTabWidget* tabs, int tab, const std::function<bool()>& working,
                                const QProgressBar* bar, int barWaitMs);
// Cancel clicked: the work stops within 5 s (fatal otherwise).
void ExpectCancelStops(QAbstractButton* cancel, const std::function<bool()>& working);
