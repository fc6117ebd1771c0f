#pragma once
// How a long ELEFAN I computation runs: on how many threads, whom it tells
// of its progress and how it is stopped. The computations touch no window;
// the caller runs them off the user-interface thread and applies the result
// there.
#include <atomic>
#include <functional>

struct ElefanRunControl {
    // Worker threads: 0 uses every core, 1 runs on the calling thread only.
    // The results are the same for any number.
    int threads = 0;
    // Called with the work done so far and the total, one call at a time and
    // with a growing count, from whichever thread finished the piece; a window
    // forwards it to its progress bar through a queued call.
    std::function<void(int done, int total)> progress;
    // Set by the caller to stop early; the computation then reports cancelled.
    const std::atomic<bool>* cancel = nullptr;

    bool cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
};

// Runs body(index, worker) for every index 0..count-1, spread over
// `workers` threads (worker = 0..workers-1, so that each worker can keep its
// own scratch data; the calling thread is worker 0), and reports progress per
// finished index. The other workers are threads kept waiting between runs, so
// a short run does not pay for starting threads. Returns false when cancelled
// before every index ran; an exception from the body is thrown again here,
// once every piece under way has finished.
bool ElefanParallelFor(int count, int workers, const ElefanRunControl& control,
                       const std::function<void(int index, int worker)>& body);

// Worker threads to use for `count` independent pieces.
int ElefanWorkerCount(const ElefanRunControl& control, int count);
