#pragma once
// Printing and exporting the report grid of an editor.
#include <QString>

#include <functional>

class QPrinter;
class SpreadGrid;

// Prints the report plain (no border, column or row headers, grid lines)
// under the job name; false when nothing was printed.
bool PrintReportGrid(SpreadGrid& report, QPrinter& printer, const QString& jobName);

// Asks for a tab-delimited file ("Export..."), lets generate fill the report
// (false: nothing to write) and saves it there. A cancelled dialog writes
// nothing; a file that cannot be written is reported.
void ExportReportGrid(SpreadGrid& report, const std::function<bool()>& generate);
