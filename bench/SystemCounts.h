#pragma once
// What the benchmarks of saves and copies count beside the time: the bytes
// the process read and wrote through the system (its own accounting,
// /proc/self/io) and the syncs it asked of the system (every fsync and
// fdatasync of the process, the engine's included, counted by the wrappers
// in BenchMain.cpp), and the pages of memory it was given anew (its minor
// faults). Each is a figure per iteration, which does not vary with the
// machine's load.
#include <benchmark/benchmark.h>

#include <cstdint>

struct SystemCounts {
    std::uint64_t read = 0;    // bytes
    std::uint64_t written = 0; // bytes
    std::uint64_t syncs = 0;
    std::uint64_t faults = 0; // pages the memory system gave the process anew (minor faults)
};

SystemCounts SystemCountsNow();

// Counts from its making to the end of the benchmark, each figure per
// iteration: "MB_read", "MB_written", "syncs", "faults".
class CountedIo {
public:
    explicit CountedIo(benchmark::State& state) : state_(state), from_(SystemCountsNow()) {}
    ~CountedIo()
    {
        const SystemCounts to = SystemCountsNow();
        const auto perIteration = [](double value) { return benchmark::Counter(value, benchmark::Counter::kAvgIterations); };
        state_.counters["MB_read"] = perIteration(double(to.read - from_.read) / 1e6);
        state_.counters["MB_written"] = perIteration(double(to.written - from_.written) / 1e6);
        state_.counters["syncs"] = perIteration(double(to.syncs - from_.syncs));
        state_.counters["faults"] = perIteration(double(to.faults - from_.faults));
    }
    // What is done between pause() and resume() (the set-up of an iteration,
    // with the timing paused) is not counted.
    void pause() { paused_ = SystemCountsNow(); }
    void resume()
    {
        const SystemCounts now = SystemCountsNow();
        from_.read += now.read - paused_.read;
        from_.written += now.written - paused_.written;
        from_.syncs += now.syncs - paused_.syncs;
        from_.faults += now.faults - paused_.faults;
    }
    CountedIo(const CountedIo&) = delete;
    CountedIo& operator=(const CountedIo&) = delete;

private:
    benchmark::State& state_;
    SystemCounts from_;
    SystemCounts paused_;
};

// The memory the process holds resident now (/proc/self/status, VmRSS), and
// the most it held since the last ResetPeakResident (VmHWM, which writing 5
// to /proc/self/clear_refs sets back to what it holds now), in bytes; 0
// where the system does not say.
std::uint64_t ResidentBytes();
std::uint64_t PeakResidentBytes();
void ResetPeakResident();
