#include "analyses/ypr/RowThreads.h"

#include "numerics/ParallelFor.h"
#include "numerics/ThreadStart.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Element evaluations that pay for one more thread (the windows' knife-edge
// grids of 10 and 20 run on the calling thread).
constexpr double kWorkPerWorker = 1000.0;
} // namespace

void FillRowsOnThreads(std::size_t rows, double work, const std::function<void(std::size_t, std::size_t)>& fillRows)
{
    const auto byWork = static_cast<std::size_t>(std::max(0.0, work / kWorkPerWorker));
    const std::size_t workers = std::clamp<std::size_t>(
        std::min<std::size_t>(byWork, static_cast<std::size_t>(UsableCores())), 1, rows == 0 ? 1 : rows);
    // Workers 1, 2, ... get threads of their own while the system starts
    // them; the calling thread fills worker 0's rows and those of every
    // worker whose thread could not start.
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t w = 1; w < workers; ++w) {
        std::optional<std::thread> t = TryStartThread(fillRows, rows * w / workers, rows * (w + 1) / workers);
        if (!t)
            break;
        threads.push_back(std::move(*t));
    }
    fillRows(0, rows / workers);
    fillRows(rows * (threads.size() + 1) / workers, rows);
    for (std::thread& t : threads)
        t.join();
}
