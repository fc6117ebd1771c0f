/*
 * Turns a run control into the settings of RunParallelPieces and runs the pieces. The test seams
 * and the widest run are shared by the whole program; the seams are read at the start of each run,
 * so changes made later do not reach it.
 */
#include "analyses/growth_lf/ElefanRunControl.h"

#include "numerics/ParallelFor.h"

#include <algorithm>
#include <thread>

namespace {
ElefanRunTestSeams seams;
std::atomic<int> widestRun{0};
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
        workers = UsableCores();
    // With 8 workers allowed and 3 pieces this gives 3; with no pieces it still gives 1.
    return std::max(1, std::min(workers, count));
}

bool ElefanParallelFor(int count, int workers, const ElefanRunControl& control,
                       const std::function<void(int index, int worker)>& body)
{
    if (count <= 0)
        return !control.cancelled();
    ParallelPieces run;
    run.count = count;
    run.workers = workers;
    if (control.cancel != nullptr)
        run.cancelled = [&control] { return control.cancelled(); };
    if (control.progress)
        run.progress = [&control](int done, int total) { control.progress(done, total); };
    run.lastFirst = seams.lastFirst;
    run.holdHelpers = seams.spreadSmallRuns;
    run.threadStarts = seams.threadStarts;
    int ran = 0;
    try {
        const bool complete = RunParallelPieces(run, body, &ran);
        RecordWidestRun(widestRun, ran);
        return complete;
    } catch (...) {
        // Recorded here too, so a run ended by an exception still counts.
        RecordWidestRun(widestRun, ran);
        throw;
    }
}
