#include "analyses/growth_lf/ElefanRunControl.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using Body = std::function<void(int index, int worker)>;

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
    std::atomic<int> next{0};
    std::atomic<bool> halted{false}; // cancelled, or a piece failed: claim no more
    std::mutex mutex;
    std::condition_variable accountedFor;
    int accounted = 0; // pieces claimed and finished with
    int done = 0;      // pieces whose body ran
    bool cancelled = false;
    std::exception_ptr failure;

    void work(int worker)
    {
        for (;;) {
            const int index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count)
                return;
            bool ran = false;
            std::exception_ptr thrown;
            if (!halted.load(std::memory_order_relaxed) && !control->cancelled()) {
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

    // Posts the job to helpers 1..workers-1, unless the pool is busy.
    bool post(const std::shared_ptr<Job>& job)
    {
        std::lock_guard lock(mutex_);
        if (busy_)
            return false;
        busy_ = true;
        while (helpers_ < job->workers - 1 && helpers_ < kMostHelpers) {
            ++helpers_;
            std::thread(&WorkerPool::helperLoop, this, helpers_).detach();
        }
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
    if (job->workers == 1) {
        job->work(0);
        job->finish();
    } else if (WorkerPool::instance().post(job)) {
        job->work(0);
        job->finish();
        WorkerPool::instance().release();
    } else {
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(job->workers - 1));
        for (int w = 1; w < job->workers; ++w)
            threads.emplace_back(&Job::work, job.get(), w);
        job->work(0);
        for (auto& t : threads)
            t.join();
        job->finish();
    }
    if (job->failure)
        std::rethrow_exception(job->failure);
    return !job->cancelled && job->done == count;
}
