#pragma once
// How a computation that can run long is followed and stopped by the window
// that started it on a worker thread: progress in thousandths of the work,
// and a flag the window sets to stop it. Neither changes a result; a stopped
// computation says so and the caller drops what it returns.
#include <atomic>
#include <functional>

struct RunControl {
    // Called with 0 to 1000, never decreasing, one call at a time (optional).
    std::function<void(int permille)> progress;
    // Set by the window to stop early (optional).
    const std::atomic<bool>* cancel = nullptr;

    bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
    void report(int permille) const
    {
        if (progress)
            progress(permille);
    }
};
