/*
 * Reads the coarse clock and decides from the trailing zeros of a file's times how far behind that
 * clock they must lie.
 */
#include "storage/FileTimes.h"

#include <algorithm>

#include <ctime>

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
} // namespace

std::int64_t CoarseClockNs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

std::int64_t TimeStepOf(const std::vector<std::int64_t>& times)
{
    std::int64_t step = 1;
    // Times of 1'230'000'000 and 4'560'000'000 stop at 10'000'000, since 100'000'000 divides
    // neither; an empty list or all zeros runs to the whole-seconds step.
    while (step < kNsPerSecond &&
           std::all_of(times.begin(), times.end(), [&](std::int64_t t) { return t % (step * 10) == 0; }))
        step *= 10;
    return step >= kNsPerSecond ? kWholeSecondsStep : step;
}

bool TimesLieBeforeClock(const std::vector<std::int64_t>& times, std::int64_t clockBeforeNs)
{
    // Without this, max_element would return end() and be dereferenced.
    if (times.empty())
        return false;
    return *std::max_element(times.begin(), times.end()) + TimeStepOf(times) <= clockBeforeNs;
}
