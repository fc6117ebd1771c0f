#pragma once
// Length-frequency files of the earlier text-based version of the toolbox.
// The file is a sequence of items separated by commas or line ends (leading
// blanks skipped; an item that begins with a double quote runs to the next
// double quote):
//   1 species name, 2 other identifier, 3 unit ("C..." cm, "M..." mm, else in),
//   4 number of samples, 5 "interval smallest largest" (midlengths),
//   then per sample "n first month day year" followed by n frequencies of
//   consecutive classes starting at the class of midlength first.
// Numbers are written with a point, whatever the user's settings.
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// What an old file may hold: the frequencies of samples times classes are
// kept in memory and in the import's grid, so both are bounded (old files
// hold a few hundred of each). The import reads, shows and writes this many
// cells within about a second, and the grouped editor opens as many.
inline constexpr std::int32_t kMaxOldLFClasses = 100000;
inline constexpr std::int64_t kMaxOldLFCells = 250'000;
inline constexpr qint64 kMaxOldLFFileBytes = 8 << 20;

struct OldLFData {
    // SpeciesName, OtherID, Unit, NumSamples, ClassInterval, SmallestML,
    // LargestML and NumClasses are filled.
    LFQHeader header;
    std::vector<SampleDate> dates;  // one per sample
    Array2<double> frequencies;     // (sample 1..NumSamples, class 1..NumClasses), 0 where no item reached
};

// Reads and checks the whole text. Nothing is returned unless every item is
// in place: a missing or non-numeric number, a sample date the calendar
// lacks (month 13, 31 February, day or month 0, a year not of four digits
// once two-digit years are taken as of the 1900s), a sample that runs outside the
// classes, fewer or more samples than announced, more than kMaxOldLFCells
// frequencies, or a text that ends inside a sample fail with the reason (and
// its line) in error. Memory grows with what the text holds, never with the
// counts it announces. tooLarge is set when the only fault is the size (more
// frequencies or bytes than an old file holds), so that the caller can tell a
// sound but too large file from a damaged one.
std::optional<OldLFData> ParseOldLFText(const QString& text, QString* error = nullptr, bool* tooLarge = nullptr);
std::optional<OldLFData> ReadOldLFFile(const QString& path, QString* error = nullptr, bool* tooLarge = nullptr);

// True when the file is an SQLite database (a data file of this program)
// rather than text.
bool IsDatabaseFile(const QString& path);
