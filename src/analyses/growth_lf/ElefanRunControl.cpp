#include "analyses/growth_lf/ElefanRunControl.h"

#include "numerics/ThreadStart.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {
using Body = std::function<void(int index, int worker)>;

ElefanRunTestSeams seams;
std::atomic<int> widestRun{0};

// A thread running f, or nothing when the system cannot start one (out of
// threads or memory): the caller then does the work itself.
template <class F>
std::optional<std::thread> tryStartThread(F&& f)
{
    if (seams.threadStarts != nullptr && !seams.threadStarts())
        return std::nullopt;
    return TryStartThread(std::forward<F>(f));
}

// One run of ElefanParallelFor: pieces are claimed in order from `next`; a
// piece claimed is accounted for once it ran (or was skipped after a cancel
// or a failure), and the caller returns only when every piece claimed is
// accounted for, so no worker runs the caller's body after it returned. A
// worker that wakes after that claims nothing and touches only this record.
struct Job {
    int count = 0;
    int workers = 0;
    const Body* body = nullptr;
    const ElefanRunControl* control = nullptr;
    bool lastFirst = false;   // hand the pieces out last first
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

    void work(int worker)
    {
        bool ranAny = false;
        for (bool first = true;; first = false) {
            const int claim = next.fetch_add(1, std::memory_order_relaxed);
            if (first && holdHelpers)
                meet();
            if (claim >= count)
                return;
            const int index = lastFirst ? count - 1 - claim : claim;
            bool ran = false;
            std::exception_ptr thrown;
            if (!halted.load(std::memory_order_relaxed) && !control->cancelled()) {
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
                if (control->progress)
                    control->progress(done, count);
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
        accountedFor.wait_for(lock, std::chrono::seconds(5), [&] { return claimers >= 2; });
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
    bool post(const std::shared_ptr<Job>& job, bool hold)
    {
        std::lock_guard lock(mutex_);
        if (busy_)
            return false;
        while (helpers_ < job->workers - 1 && helpers_ < kMostHelpers) {
            std::optional<std::thread> helper = tryStartThread([this, id = helpers_ + 1] { helperLoop(id); });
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
} // namespace

ElefanRunTestSeams& ElefanTestSeams()
{
    return seams;
}

int ElefanWidestRun(bool reset)
{
    return reset ? widestRun.exchange(0) : widestRun.load();
}

int ElefanWorkerCount(const ElefanRunControl& control, int count)
{
    int workers = control.threads;
    if (workers <= 0)
        workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(workers, count));
}

bool ElefanParallelFor(int count, int workers, const ElefanRunControl& control, const Body& body)
{
    if (count <= 0)
        return !control.cancelled();
    const auto job = std::make_shared<Job>();
    job->count = count;
    job->workers = std::max(1, std::min(workers, count));
    job->body = &body;
    job->control = &control;
    job->lastFirst = seams.lastFirst;
    if (job->workers == 1) {
        job->work(0);
        job->finish();
    } else if (WorkerPool::instance().post(job, seams.spreadSmallRuns)) {
        job->work(0);
        job->finish();
        WorkerPool::instance().release();
    } else {
        // Threads of this run only; those that cannot be started leave their
        // pieces to the ones that could and to the calling thread.
        std::vector<std::thread> threads;
        job->holdHelpers = seams.spreadSmallRuns; // before any thread reads it
        try {
            threads.reserve(static_cast<std::size_t>(job->workers - 1));
            for (int w = 1; w < job->workers; ++w) {
                std::optional<std::thread> t = tryStartThread([j = job.get(), w] { j->work(w); });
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
    const int ran = job->workersThatRan.load(std::memory_order_relaxed);
    int widest = widestRun.load(std::memory_order_relaxed);
    while (ran > widest && !widestRun.compare_exchange_weak(widest, ran, std::memory_order_relaxed))
        ;
    if (job->failure)
        std::rethrow_exception(job->failure);
    return !job->cancelled && job->done == count;
}
