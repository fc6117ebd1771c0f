#pragma once
// Independent pieces of work spread over worker threads. The workers other
// than the calling thread are kept waiting between runs, so a short run wakes
// threads instead of starting them; a worker whose thread cannot be started
// (TryStartThread) leaves its share to the others and to the calling thread.
// Nothing here decides a result: a caller that keeps each piece's arithmetic
// serial and combines the pieces in index order gets the same numbers on any
// number of workers.
#include <atomic>
#include <cstddef>
#include <functional>

using PieceBody = std::function<void(int index, int worker)>;

struct ParallelPieces {
    int count = 0;   // pieces 0..count-1
    int workers = 1; // the calling thread is worker 0
    // Asked before each piece is claimed; true stops the run (optional).
    std::function<bool()> cancelled;
    // Called with the pieces done so far and the total, one call at a time
    // and with a growing count, from whichever worker finished (optional).
    std::function<void(int done, int total)> progress;
    bool lastFirst = false;   // hand the pieces out last first
    // The first worker to claim a piece waits for a second one (a minute at
    // most, a guard against a thread that never starts): tests use it to
    // see a run really spread, however busy the machine.
    bool holdHelpers = false;
    // Asked before a worker thread is started; false makes the start fail
    // (optional, besides ThreadStartTestHook).
    bool (*threadStarts)() = nullptr;
};

// Runs body(index, worker) for every piece, worker = 0..workers-1 so that
// each worker can keep scratch data of its own. Returns false when cancelled
// before every piece ran; an exception from the body is thrown again here
// once every piece under way has finished. *workersThatRan (when given)
// receives the number of workers that ran at least one piece, also when an
// exception follows.
bool RunParallelPieces(const ParallelPieces& run, const PieceBody& body, int* workersThatRan = nullptr);

// Raises `widest` to `workers` when below (a record of the widest run kept
// for tests, safe from several threads).
void RecordWidestRun(std::atomic<int>& widest, int workers);

// The cores this process may run on: those of its CPU affinity where the
// system tells them (a program pinned to two cores of eight gets 2), else
// every core the machine has; at least 1.
int UsableCores();

// Element evaluations (records x trial values, say, each a logarithm or an
// exponential and a few products) that pay for one more worker: some 100 to
// 200 microseconds of arithmetic, several times what waking a waiting worker
// costs on a busy machine.
inline constexpr double kParallelWorkPerWorker = 8192.0;

// Workers for `count` contiguous chunks of `work` element evaluations in all:
// one per kParallelWorkPerWorker, at most one per core and one per index.
int ParallelRangeWorkers(std::size_t count, double work);

// Splits 0..count-1 into `workers` contiguous chunks (sizes differing by at
// most one, in index order) and runs body(begin, end) for each, spread over
// the workers; returns when every chunk has run.
void ParallelForRange(std::size_t count, int workers, const std::function<void(std::size_t begin, std::size_t end)>& body);

// RunParallelPieces for pieces of uneven size whose workers came from
// ParallelRangeWorkers: under the test seam the helpers are held, so that a
// forced spread is really spread, and the workers that ran count for
// ParallelRangeWidestRun. Returns false when cancelled before every piece ran.
bool RunRangePieces(ParallelPieces run, const PieceBody& body);

// Seam for the tests of computations spread over chunks, for the whole
// program; the program itself never sets it. Set it only while no run is
// under way.
struct ParallelRangeSeams {
    // Above 0: every run gets this many workers (one per index at most),
    // however little work it is, and at least two of them share it.
    int workers = 0;
};
ParallelRangeSeams& ParallelRangeTestSeams();

// The most workers that ran a chunk in one ParallelForRange run since the
// last call with reset (for tests: a run meant to be spread really was).
int ParallelRangeWidestRun(bool reset = false);
