#pragma once
// A test's hold of one of the program's latches (HoldLongTasks,
// HoldBackgroundDrawing), which keep work waiting before it starts so that a
// test sees it under way however fast the machine. A watchdog opens the
// latch once it has been held a while without the test letting any work on,
// so that a window that waits for held work without stopping it fails the
// test instead of hanging it; that guard is never what a test measures.
// HangGuard is the same watchdog over work that must end by itself.
#include "WaitGuard.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// Counts only while the latch is held: a release stops it, and the next hold,
// or work let on through the latch, counts from zero again.
class LatchWatchdog {
public:
    // Longer than any step of work a test lets on and waits for.
    static constexpr std::chrono::milliseconds kLimit{kWorkGuardMs + 60000};

    // open: what opens the latch; called on the watchdog's thread.
    explicit LatchWatchdog(std::function<void()> open) : open_(std::move(open)), thread_([this] { watch(); }) {}
    ~LatchWatchdog()
    {
        {
            const std::lock_guard lock(mutex_);
            gone_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    LatchWatchdog(const LatchWatchdog&) = delete;
    LatchWatchdog& operator=(const LatchWatchdog&) = delete;

    // The latch is held from now on: counts from zero, and forgets that an
    // earlier hold ran out.
    void held()
    {
        {
            const std::lock_guard lock(mutex_);
            armed_ = true;
            ranOut_ = false;
            ++generation_;
        }
        changed_.notify_all();
    }
    // Work let on through the held latch: counts from zero again.
    void letOn()
    {
        {
            const std::lock_guard lock(mutex_);
            ++generation_;
        }
        changed_.notify_all();
    }
    // The latch is open: stops counting.
    void released()
    {
        {
            const std::lock_guard lock(mutex_);
            armed_ = false;
            ++generation_;
        }
        changed_.notify_all();
    }
    // Whether the watchdog had to open the latch during the present hold (or
    // the last one, once released).
    bool ranOut() const
    {
        const std::lock_guard lock(mutex_);
        return ranOut_;
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!gone_) {
            if (!armed_) {
                changed_.wait(lock, [&] { return gone_ || armed_; });
                continue;
            }
            const std::uint64_t generation = generation_;
            if (changed_.wait_for(lock, kLimit, [&] { return gone_ || generation_ != generation; }))
                continue;
            // Held a whole limit without a release: opened here, under the
            // lock, so that a hold that comes meanwhile is not opened too.
            armed_ = false;
            ranOut_ = true;
            open_();
        }
    }

    const std::function<void()> open_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool gone_ = false;
    bool armed_ = false;
    bool ranOut_ = false;
    std::uint64_t generation_ = 0;
    std::thread thread_; // last: starts once the members above are made
};

// Holds the latch while it lives, or until released.
class HeldLatch {
public:
    // latch: the program's switch of the latch.
    explicit HeldLatch(void (*latch)(bool)) : latch_(latch), watchdog_([latch] { latch(false); }) { hold(); }
    ~HeldLatch() { release(); }
    HeldLatch(const HeldLatch&) = delete;
    HeldLatch& operator=(const HeldLatch&) = delete;

    // Holds again the work started from now on.
    void hold()
    {
        watchdog_.held();
        latch_(true);
    }
    // Lets all the work go on unheld.
    void release()
    {
        watchdog_.released();
        latch_(false);
    }
    // Whether the watchdog had to open the latch during the present hold (or
    // the last one): a window waited for held work.
    bool guardRanOut() const { return watchdog_.ranOut(); }

protected:
    // Work is let on through the held latch: the watchdog counts from zero.
    void lettingOn() { watchdog_.letOn(); }

private:
    void (*const latch_)(bool);
    LatchWatchdog watchdog_;
};

// Work that must end, guarded while it runs on the test's thread: should it
// hang (a loop that never ends), the watchdog says what hung and ends the
// test program, which no other thread could stop. Only a guard; nothing
// measures it.
class HangGuard {
public:
    // what: the work guarded, as the failure names it.
    explicit HangGuard(const char* what)
        : watchdog_([what] {
              std::fprintf(stderr, "Failure: %s did not end within %lld s; the test program ends here.\n", what,
                           static_cast<long long>(LatchWatchdog::kLimit.count() / 1000));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          })
    {
        watchdog_.held();
    }
    ~HangGuard() { watchdog_.released(); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    LatchWatchdog watchdog_;
};
