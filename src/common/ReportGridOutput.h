#pragma once
// Printing and exporting the report grid of an editor.
#include <QString>

#include <functional>

class QPrinter;
class SpreadGrid;

// Prints the report as a document (common/ReportSheet.h) under the job
// name: rows 1 .. freeRows are the lines above its table. False when nothing
// was printed.
bool PrintReportGrid(SpreadGrid& report, QPrinter& printer, const QString& jobName, int freeRows = 0);

// Asks for a tab-delimited file ("Export..."), lets generate fill the report
// (false: nothing to write) and saves it there. A cancelled dialog writes
// nothing; a name where no file can be written (a folder) is refused before
// the report is made, and a file that cannot be written is reported, naming
// the cause (WriteExportFile).
void ExportReportGrid(SpreadGrid& report, const std::function<bool()>& generate);
