#pragma once
// Grouped length-frequency files and frequency grids (samples as columns,
// classes as rows, dates in row 0, midlengths in column 0): what such a grid
// holds, and writing a file from it through the file writer. Every write is
// one transaction on the file; failures are returned, never thrown, and
// leave the file as it was.
#include "common/SpreadGridModel.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"

#include <QString>

#include <vector>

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
