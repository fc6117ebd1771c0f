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
// a short run does not pay for starting threads; a worker whose thread cannot
// be started leaves its share to the others and to the calling thread.
// Returns false when cancelled before every index ran; an exception from the
// body is thrown again here, once every piece under way has finished.
bool ElefanParallelFor(int count, int workers, const ElefanRunControl& control,
                       const std::function<void(int index, int worker)>& body);

// Worker threads to use for `count` independent pieces.
int ElefanWorkerCount(const ElefanRunControl& control, int count);

// Seams for the tests of the computations spread over workers, for the whole
// program; the program itself never sets them. Set them only while no run is
// under way.
struct ElefanRunTestSeams {
    // Every run gets as many workers as the caller allows (control.threads,
    // one per piece at most), however little work it is, and the first
    // worker to claim a piece runs it only once a second has claimed one (or
    // after a few seconds), so that at least two workers share even a short
    // run.
    bool spreadSmallRuns = false;
    // Pieces are handed out last first, so that results that depend on the
    // order in which pieces finish show on one worker too.
    bool lastFirst = false;
    // Asked before a worker thread is started; false makes the start fail as
    // it fails when the system has no thread to give.
    bool (*threadStarts)() = nullptr;
};
ElefanRunTestSeams& ElefanTestSeams();

// The most workers that ran at least one piece in a single run since the
// last call with reset (for tests: a run meant to be spread really was).
int ElefanWidestRun(bool reset = false);
