#include "analyses/growth_lf/ElefanRunControl.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

int ElefanWorkerCount(const ElefanRunControl& control, int count)
{
    int workers = control.threads;
    if (workers <= 0)
        workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(workers, count));
}

bool ElefanParallelFor(int count, int workers, const ElefanRunControl& control,
                       const std::function<void(int index, int worker)>& body)
{
    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    std::mutex progressMutex;
    int done = 0;
    auto run = [&](int worker) {
        for (;;) {
            if (control.cancelled()) {
                stopped = true;
                return;
            }
            const int index = next.fetch_add(1);
            if (index >= count)
                return;
            body(index, worker);
            std::lock_guard lock(progressMutex);
            ++done;
            if (control.progress)
                control.progress(done, count);
        }
    };
    workers = std::max(1, std::min(workers, count));
    if (workers == 1) {
        run(0);
    } else {
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(workers - 1));
        for (int w = 1; w < workers; ++w)
            threads.emplace_back(run, w);
        run(0);
        for (auto& t : threads)
            t.join();
    }
    return !stopped && done == count;
}
