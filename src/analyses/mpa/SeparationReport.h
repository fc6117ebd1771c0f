#pragma once
// What both component-separation windows show of their file and print of
// their groups.
#include "analyses/mpa/ComponentGrid.h"
#include "datafiles/SharedData.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

class QLineEdit;
class ReportWindow;
class SpreadGridModel;

// File name, species, other identifier, class interval, largest midlength and unit.
void FillGeneralBoxes(const std::array<QLineEdit*, 6>& boxes, const QString& path, const LFQHeader& header);

// The report of a window: the two heading lines, the file's lines (its class
// interval among them), the sample
// the groups were separated from (its number and date, as the window's list
// names it) and one line per group of the grid (every group); with
// positiveMeansOnly a group whose mean is not above 0 prints as an empty line,
// else one whose mean is empty. No file: the file's lines and the sample empty.
// With noFitReason (the last Compute of the sample gave no fit), no group is printed:
// the groups line says there is none and the reason follows as a note.
// startMeans: the fit started from the means of the grid's first column
// (NORMSEP), printed after the groups.
std::unique_ptr<ReportWindow> MakeSeparationReport(const QString& windowName, const QString& heading,
                                                   const std::optional<LFQFileCopy>& file, int sample,
                                                   const SpreadGridModel& grid, bool positiveMeansOnly,
                                                   const QString& noFitReason = QString(), bool startMeans = false);
