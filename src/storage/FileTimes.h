#pragma once
// When the times the file system gives a file can stand for its content.
//
// The file system stamps every write with its coarse clock
// (CLOCK_REALTIME_COARSE), so a write made after that clock was read gets a
// time no earlier than what was read: times that lie before the clock as
// read just before them are moved by any later write, and a file whose
// identity, size and times are still those is the same file with the same
// bytes. Times within the clock's present tick prove nothing: a write in
// the same tick leaves them as they were. Where the times show the file
// system keeps them coarser (tens of milliseconds, whole seconds: the
// times' own digits tell), they must lie that step, or two seconds for
// whole seconds, before the clock.
#include <cstdint>
#include <vector>

// The step taken for times of whole seconds: a file system of two-second
// times (FAT) gives them too.
constexpr std::int64_t kWholeSecondsStep = 2'000'000'000;

// The clock the file system stamps writes with, in nanoseconds.
std::int64_t CoarseClockNs();

// The step of the file system's times as times (in nanoseconds, of one file
// system: a status-change time among them, which is always its own) show
// it: the largest power of ten of nanoseconds that divides them all, below
// a second; kWholeSecondsStep for whole seconds.
std::int64_t TimeStepOf(const std::vector<std::int64_t>& times);

// Whether times lie a step (TimeStepOf) before clockBeforeNs, the coarse
// clock as read before them: any later write moves them.
bool TimesLieBeforeClock(const std::vector<std::int64_t>& times, std::int64_t clockBeforeNs);
