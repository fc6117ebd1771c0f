#pragma once
// Writing a grouped length-frequency file: the header row of Grouped_LF, one
// Sample_LF row per sample and the full frequency matrix in GLF_Measures,
// sample by sample and inside a sample class by class from the smallest
// midlength, zeros included. Every writer of such files (editor, import,
// sample tools, simulation) goes through these procedures.
//
// Each table is emptied before it is written, so a file can be rewritten any
// number of times. The whole-file writers run in one transaction: a failure
// leaves the file as it was.
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"
#include "storage/Database.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct SampleDate {
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t Day = 0;
};

// Replaces the row of Grouped_LF by the header's species name, other
// identifier, unit, type of measurement, smallest midlength, class interval
// and remarks.
void WriteLFQHeader(Database& db, const LFQHeader& header);
// How the frequencies given are stored: rounded to 32-bit floats, as every
// computed or typed frequency is, or as given, for an editor whose
// frequencies are the numbers read from the file (or typed ones it has
// rounded itself).
enum class FrequencyPrecision { Single, AsGiven };

// Empties GLF_Measures and writes frequencies(s, c), s = 1 .. n, c = 1 .. m,
// with the midlength (c - 1) * classInterval + smallestML.
void WriteLFQFrequencies(Database& db, const Array2<double>& frequencies, double smallestML, double classInterval,
                         FrequencyPrecision precision = FrequencyPrecision::Single);

// The first frequency, as (sample, class) counted from 1, that the reader
// would refuse once stored in single precision: negative, not a number, or
// above kMaxFrequency. None when the whole matrix can be stored.
std::optional<std::pair<int, int>> FirstUnstorableFrequency(const Array2<double>& frequencies);

// The whole file in one transaction. frequencies(s, c) holds sample s (rows
// 1 .. n) and class c (columns 1 .. m); there is one sample header per
// sample, and sample header k gets the sample number k. The midlengths are
// computed from the header's SmallestML and ClassInterval. False, with the
// reason in error and the file unchanged, on any failure, a frequency the
// reader would refuse included.
bool WriteLFQFile(const QString& path, const LFQHeader& header, const std::vector<SampleSubheader>& subheaders,
                  const Array2<double>& frequencies, QString* error = nullptr,
                  FrequencyPrecision precision = FrequencyPrecision::Single);
// The same with bare sample dates as sample headers.
bool WriteLFQFile(const QString& path, const LFQHeader& header, const std::vector<SampleDate>& dates,
                  const Array2<double>& frequencies, QString* error = nullptr);
