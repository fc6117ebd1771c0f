#pragma once
// The sample rows and the frequency matrix of a grouped length-frequency
// file, read and checked together. Every part of the program that takes the
// matrix from a file (the reader of the analyses and the editor) goes
// through ReadLFQRecords, so that they accept and refuse the same files.
//
// A file is whole when
//  - Sample_LF holds one row per sample, each with its own positive sample
//    number (gaps allowed: the samples are taken by rank of their number);
//  - GLF_Measures holds, for exactly these sample numbers, the same classes
//    of the header's layout, from the smallest midlength up, one record each
//    (the records may be stored in any order);
//  - every frequency is a number from 0 to kMaxFrequency.
// Nothing is allocated beyond what the records of the file fill.
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "storage/Database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// No catch puts 10^15 fish into one length class; the bound keeps sums over
// any matrix far from overflow, also in single precision.
inline constexpr double kMaxFrequency = 1e15;

// The most frequency records (samples times classes) the analyses read from
// a grouped file, as from the other data files (kMaxRecordRows); field data
// hold hundreds of samples of hundreds of classes.
inline constexpr std::int64_t kMaxLFQRecords = 1'000'000;

struct LFQRecords {
    std::vector<std::int64_t> sampleNumbers; // as stored, ascending; sample k is sampleNumbers[k - 1]
    Array2<double> frequencies;              // (sample 1 .. n, class 1 .. m)
    int numSamples() const { return static_cast<int>(sampleNumbers.size()); }
    int numClasses() const { return frequencies.cols(); }
};

// Called with the frequency records read and those in the file, every few
// thousand records; false stops the read, which then throws LFQReadStopped.
using LFQRecordTick = std::function<bool(std::int64_t records, std::int64_t total)>;
struct LFQReadStopped {};

// Reads and checks Sample_LF and GLF_Measures of an open file against the
// header's layout. nullopt, with the first fault found in fault (a clause of
// FileRefusalMessage, FileFault.h), when the file is not whole; engine errors (a missing table, an interrupted read) throw
// DatabaseError. A file of more than maxRecords records is refused before
// any is read, with their number in *tooMany (0 otherwise): the caller tells
// the user the file is too large rather than damaged.
std::optional<LFQRecords> ReadLFQRecords(Database& db, double smallestML, double classInterval,
                                         QString* fault = nullptr, std::int64_t maxRecords = kMaxLFQRecords,
                                         std::int64_t* tooMany = nullptr, const LFQRecordTick& tick = {});

// The rows of Sample_LF in ascending SampleNo order, renumbered 1, 2, ... by
// rank: the k-th header belongs to sample k of ReadLFQRecords.
std::vector<SampleSubheader> ReadSubheadersByRank(Database& db);
