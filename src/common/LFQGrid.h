#pragma once
// Grouped length-frequency files and frequency grids: loading a file into a
// grid (samples as columns, classes as rows, dates in row 0, midlengths in
// column 0) and writing a file from such a grid through the file writer.
// Every write is one transaction on the file; failures are returned, never
// thrown, and leave the file as it was.
#include "common/SpreadGridModel.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"

#include <QString>

#include <optional>
#include <vector>

class SpreadGrid;

// The grid's data area (columns 1 .. MaxCols as samples, rows 1 .. MaxRows as
// classes) as frequencies(sample, class); empty cells 0. ok false when a
// cell does not hold a number.
Array2<double> GridFrequencies(const SpreadGridModel& grid, bool* ok = nullptr);
// Dates of the column headers d/m/yyyy of columns 1 .. MaxCols; ok false when
// a header lacks a number.
std::vector<SampleDate> GridSampleDates(const SpreadGridModel& grid, bool* ok = nullptr);

// Header, the column-header dates as sample headers and the frequencies in
// one transaction, into the new file a save builds at path (the import of
// old text files).
bool WriteLFQFromImport(const SpreadGridModel& grid, const QString& path, const LFQHeader& header,
                        QString* error = nullptr);

// "dd/mm/yyyy" of every sample into its column header. False when a sample
// has no date, with that fault as a clause of FileRefusalMessage in fault,
// or when the file could not be read (fault empty, the message to show in
// refusal: RefusalOfRead).
bool LoadSampleDatesIntoGrid(SpreadGridModel& grid, const QString& path, QString* fault = nullptr,
                             QString* refusal = nullptr);
// A whole file into a frequency grid; trailing classes without any positive
// frequency drop out, every sample keeps its column. The header returned
// counts the file's samples and classes. On failure the message has been
// shown (the file's first fault, "it has no header record" for a file
// without header, what keeps it from being read, or the corrupted-file
// message, naming the file: RefusalOfRead), ReadError is set, the grid is
// left empty and the caller stops.
std::optional<LFQHeader> LoadLFQ(const QString& path, SpreadGrid& grid);
