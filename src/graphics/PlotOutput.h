#pragma once
// The Print buttons of the analysis windows end here. The user chooses
// between printing and saving (PrintDialogService.h): printing copies the
// graph into the report window's picture and prints the report, on a printer
// or into a PDF file; saving writes the graph as a Windows bitmap under a
// name from the save dialog. The report window is always closed and
// destroyed at the end, so each Print fills a fresh one. Cancelling a dialog
// does nothing more; a file that cannot be written or a printer that fails
// is reported in a message by the routines that write and print
// (WriteExportFile, PrintOntoOutput).
//
// A report whose results come from a data file that has changed on disk
// since it was read (ReportWindow::setSources) is refused before the user is
// asked anything, with the message that names the file; nothing is printed
// or saved.
#include "graphics/PictureArea.h"
#include "graphics/PrintDialogService.h"
#include "graphics/ReportWindow.h"

#include <QString>

#include <memory>
#include <vector>


// The graph of one picture area: message "The plot was saved in <file>.".
void OutputPlot(const PictureArea& picture, std::unique_ptr<ReportWindow> report);
// The same with a picture kept when its results were computed (drawn, when
// not drawn before, once the user chose to print or save it).
void OutputPlot(const PictureArea::Snapshot& kept, std::unique_ptr<ReportWindow> report);

// As OutputPlot, with the message "The graphic output was saved in <file>.".
// For the maximum-length report (frmOutLmax) with any tab but the Plot tab (1)
// in front, its values are printed through the report's values printer.
void OutputGraph(const PictureArea& picture, std::unique_ptr<ReportWindow> report, int activeTab);

// Every picture of a set, numbered from 0: saved as <base>_<i>.bmp each, or
// copied into picOut(i) of the report and printed on one report. A report
// with a values printer (one that prints more than these pictures) is
// printed through it.
void SavePlotsAsBitmaps(const std::vector<const PictureArea*>& pictures, std::unique_ptr<ReportWindow> report);

// A report printed without the question whether to save instead: on the
// printer of the print dialog (kind Print) or on the default printer (kind
// Direct), through the report's values printer when it has one, else its own
// page. The report is destroyed at the end. True when it was printed.
bool PrintReport(std::unique_ptr<ReportWindow> report, PrinterDialogKind kind);

// The chosen name without a three-letter extension (plot.bmp and plot give plot).
QString BitmapBaseName(const QString& chosenName);
// base_i.bmp
QString NumberedBitmapName(const QString& base, int index);
