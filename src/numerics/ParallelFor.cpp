#include "numerics/ParallelFor.h"

#include "numerics/ThreadStart.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace {
// A thread running f, or nothing when the system (or a test) refuses one:
// the caller then does the work itself.
template <class F>
std::optional<std::thread> tryStartWorker(bool (*threadStarts)(), F&& f)
{
    if (threadStarts != nullptr && !threadStarts())
        return std::nullopt;
    return TryStartThread(std::forward<F>(f));
}

// One run: pieces are claimed in order from `next`; a piece claimed is
// accounted for once it ran (or was skipped after a cancel or a failure),
// and the caller returns only when every piece claimed is accounted for, so
// no worker runs the caller's body after it returned. A worker that wakes
// after that claims nothing and touches only this record.
struct Job {
    int count = 0;
    int workers = 0;
    const PieceBody* body = nullptr;
    const ParallelPieces* run = nullptr;
    bool holdHelpers = false; // the first worker waits for a second (meet)
    std::atomic<int> next{0};
    std::atomic<int> workersThatRan{0};
    std::atomic<bool> halted{false}; // cancelled, or a piece failed: claim no more
    std::mutex mutex;
    std::condition_variable accountedFor;
    int accounted = 0; // pieces claimed and finished with
    int claimers = 0;  // workers that have claimed a piece (meet)
    int done = 0;      // pieces whose body ran
    bool cancelled = false;
    std::exception_ptr failure;

    bool cancelRequested() const { return run->cancelled && run->cancelled(); }

    void work(int worker)
    {
        bool ranAny = false;
        for (bool first = true;; first = false) {
            const int claim = next.fetch_add(1, std::memory_order_relaxed);
            if (first && holdHelpers)
                meet();
            if (claim >= count)
                return;
            const int index = run->lastFirst ? count - 1 - claim : claim;
            bool ran = false;
            std::exception_ptr thrown;
            if (!halted.load(std::memory_order_relaxed) && !cancelRequested()) {
                if (!ranAny) {
                    ranAny = true;
                    workersThatRan.fetch_add(1, std::memory_order_relaxed);
                }
                try {
                    (*body)(index, worker);
                    ran = true;
                } catch (...) {
                    thrown = std::current_exception();
                }
            }
            std::lock_guard lock(mutex);
            if (ran) {
                ++done;
                if (run->progress)
                    run->progress(done, count);
            } else {
                if (thrown && !failure)
                    failure = thrown;
                cancelled = cancelled || !thrown;
                halted.store(true, std::memory_order_relaxed);
            }
            ++accounted;
            accountedFor.notify_all();
            if (!ran)
                return;
        }
    }

    // With holdHelpers, the first worker to claim a piece runs it only once
    // a second has claimed one: both then run at least one piece.
    void meet()
    {
        std::unique_lock lock(mutex);
        if (++claimers == 2)
            accountedFor.notify_all();
        accountedFor.wait_for(lock, std::chrono::seconds(60), [&] { return claimers >= 2; });
    }

    // Stops further claims and waits for the pieces claimed to be accounted for.
    void finish()
    {
        const int claimed = std::min(next.exchange(count, std::memory_order_relaxed), count);
        std::unique_lock lock(mutex);
        accountedFor.wait(lock, [&] { return accounted >= claimed; });
    }
};

// Worker threads kept for the life of the program, so that a run wakes
// waiting threads instead of starting new ones, and returns as soon as its
// pieces are done, without waiting for threads that had no piece to wake up.
// One run at a time; a run that finds the pool busy (another window's, or a
// run inside a run) starts threads of its own.
class WorkerPool {
public:
    static WorkerPool& instance()
    {
        // Never destroyed: its threads wait for work until the program ends.
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    // Posts the job to helpers 1..workers-1, unless the pool is busy. Helpers
    // that cannot be started leave their pieces to the others and to the
    // caller; the next run tries to start them again. With `hold` the first
    // worker waits for a second, when a helper is there to come.
    bool post(const std::shared_ptr<Job>& job, bool hold, bool (*threadStarts)())
    {
        std::lock_guard lock(mutex_);
        if (busy_)
            return false;
        while (helpers_ < job->workers - 1 && helpers_ < kMostHelpers) {
            std::optional<std::thread> helper =
                tryStartWorker(threadStarts, [this, id = helpers_ + 1] { helperLoop(id); });
            if (!helper)
                break;
            helper->detach();
            ++helpers_;
        }
        job->holdHelpers = hold && helpers_ > 0;
        busy_ = true;
        job_ = job;
        ++generation_;
        wake_.notify_all();
        return true;
    }

    void release()
    {
        std::lock_guard lock(mutex_);
        job_.reset();
        busy_ = false;
    }

private:
    static constexpr int kMostHelpers = 255;

    void helperLoop(int id)
    {
        std::uint64_t seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                job = job_;
            }
            if (job && id < job->workers)
                job->work(id);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    std::uint64_t generation_ = 0;
    bool busy_ = false;
    int helpers_ = 0;
};

ParallelRangeSeams rangeSeams;
std::atomic<int> widestRange{0};
} // namespace

bool RunParallelPieces(const ParallelPieces& run, const PieceBody& body, int* workersThatRan)
{
    if (workersThatRan != nullptr)
        *workersThatRan = 0;
    if (run.count <= 0)
        return !(run.cancelled && run.cancelled());
    const auto job = std::make_shared<Job>();
    job->count = run.count;
    job->workers = std::max(1, std::min(run.workers, run.count));
    job->body = &body;
    job->run = &run;
    if (job->workers == 1) {
        job->work(0);
        job->finish();
    } else if (WorkerPool::instance().post(job, run.holdHelpers, run.threadStarts)) {
        job->work(0);
        job->finish();
        WorkerPool::instance().release();
    } else {
        // Threads of this run only; those that cannot be started leave their
        // pieces to the ones that could and to the calling thread.
        std::vector<std::thread> threads;
        job->holdHelpers = run.holdHelpers; // before any thread reads it
        try {
            threads.reserve(static_cast<std::size_t>(job->workers - 1));
            for (int w = 1; w < job->workers; ++w) {
                std::optional<std::thread> t = tryStartWorker(run.threadStarts, [j = job.get(), w] { j->work(w); });
                if (!t)
                    break;
                threads.push_back(std::move(*t)); // within the capacity reserved: does not throw
            }
        } catch (...) {
            // No room for the threads: none was started.
        }
        if (threads.empty())
            job->holdHelpers = false; // no thread reads it: nobody to wait for
        job->work(0);
        for (auto& t : threads)
            t.join();
        job->finish();
    }
    if (workersThatRan != nullptr)
        *workersThatRan = job->workersThatRan.load(std::memory_order_relaxed);
    if (job->failure)
        std::rethrow_exception(job->failure);
    return !job->cancelled && job->done == run.count;
}

void RecordWidestRun(std::atomic<int>& widest, int workers)
{
    int seen = widest.load(std::memory_order_relaxed);
    while (workers > seen && !widest.compare_exchange_weak(seen, workers, std::memory_order_relaxed))
        ;
}

ParallelRangeSeams& ParallelRangeTestSeams()
{
    return rangeSeams;
}

int ParallelRangeWidestRun(bool reset)
{
    return reset ? widestRange.exchange(0) : widestRange.load();
}

int UsableCores()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
#endif
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int ParallelRangeWorkers(std::size_t count, double work)
{
    if (count == 0)
        return 1;
    const auto most = static_cast<double>(std::min<std::size_t>(count, 4096));
    if (rangeSeams.workers > 0)
        return static_cast<int>(std::min(static_cast<double>(rangeSeams.workers), most));
    const double cores = UsableCores();
    const double paid = std::floor(work / kParallelWorkPerWorker);
    if (!(paid >= 1.0)) // also NaN
        return 1;
    return static_cast<int>(std::min({paid, cores, most}));
}

void ParallelForRange(std::size_t count, int workers,
                      const std::function<void(std::size_t begin, std::size_t end)>& body)
{
    if (count == 0)
        return;
    const auto chunks = static_cast<std::size_t>(std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(workers, 1)), 1, std::min<std::size_t>(count, 4096)));
    if (chunks == 1) {
        body(0, count);
        return;
    }
    ParallelPieces run;
    run.count = static_cast<int>(chunks);
    run.workers = static_cast<int>(chunks);
    run.holdHelpers = rangeSeams.workers > 0; // a forced spread is really spread
    int ran = 0;
    try {
        RunParallelPieces(
            run,
            [&](int index, int) {
                const auto c = static_cast<std::size_t>(index);
                body(count * c / chunks, count * (c + 1) / chunks);
            },
            &ran);
    } catch (...) {
        RecordWidestRun(widestRange, ran);
        throw;
    }
    RecordWidestRun(widestRange, ran);
}

bool RunRangePieces(ParallelPieces run, const PieceBody& body)
{
    run.holdHelpers = run.holdHelpers || rangeSeams.workers > 0;
    int ran = 0;
    bool complete = false;
    try {
        complete = RunParallelPieces(run, body, &ran);
    } catch (...) {
        RecordWidestRun(widestRange, ran);
        throw;
    }
    RecordWidestRun(widestRange, ran);
    return complete;
}
