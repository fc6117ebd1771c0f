#pragma once
// Output of the ELEFAN I window's Print button. The user chooses between
// printing and saving, asked in the words of what each tab saves: the K-scan
// (mode 1) prints the report with a copy of the plot or saves the plot as a
// BMP image; the response surface (mode 2) prints the surface table or
// saves it as tab-delimited text. The report window is destroyed at the end
// on every path. Cancelling a dialog does nothing more; a file that cannot be
// written or a printer that fails is reported, and the confirmation names
// only what was written. Results whose file has changed since it was read
// are refused before anything is asked (ResultSources.h).
#include "analyses/growth_lf/ElefanSurfaceTable.h"
#include "analyses/growth_lf/frmOutELEFAN1.h"
#include "common/ResultSources.h"
#include "graphics/PrintDialogService.h"

#include <functional>
#include <memory>

class PictureArea;
class QPrinter;
class SpreadGrid;

inline constexpr int kOutputKScan = 1;
inline constexpr int kOutputSurface = 2;

// grdOutELEFAN1 receives the surface table (mode 2) before it is printed or
// saved. The report's sources are those of both modes' results.
void OutputELEFANResults(const PictureArea& picture, std::unique_ptr<frmOutELEFAN1> report, int mode,
                         SpreadGrid& grdOutELEFAN1, const SurfaceReportInput& surface);

// The automatic search has no plot or table to save: its report goes to the
// printer chosen in the print dialog.
void OutputSearchReport(std::unique_ptr<frmOutELEFAN1> report);

// A response surface table printed or saved as tab-delimited text, as the
// user chooses; beforeOutput sees the table's cells once the choice is made.
// origin: the files the surface was computed from.
void OutputSurfaceTable(const SurfaceReportInput& surface, const ResultOrigin& origin,
                        const std::function<void(const std::vector<QStringList>&)>& beforeOutput = {});

// The questions asked before printing each tab.
PrintOrSaveQuestion KScanOutputQuestion();
PrintOrSaveQuestion SurfaceOutputQuestion();

// Prints the surface table on one landscape page, scaled down where its 22
// columns would not fit, so that every score keeps its row and column
// headings; false when nothing could be printed.
bool PrintSurfaceReport(QPrinter& printer, const std::vector<QStringList>& cells);

// Fills the report grid (22 columns by 35 rows) with the surface table.
void FillSurfaceReportGrid(SpreadGrid& grid, const std::vector<QStringList>& cells);
