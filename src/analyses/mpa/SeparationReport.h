#pragma once
// What both component-separation windows show of their file and print of
// their groups.
#include "datafiles/SharedData.h"

#include <QString>

#include <array>
#include <memory>

class QLineEdit;
class ReportWindow;
class SpreadGridModel;

// File name, species, other identifier, class interval, largest midlength and unit.
void FillGeneralBoxes(const std::array<QLineEdit*, 6>& boxes, const QString& path, const LFQHeader& header);

// The report of a window: the two heading lines, the file's lines and one line
// per group of the grid (every group); with positiveMeansOnly a group whose
// mean is not above 0 prints as an empty line, else one whose mean is empty.
std::unique_ptr<ReportWindow> MakeSeparationReport(const QString& windowName, const QString& heading,
                                                   const QString& path, const LFQHeader& header,
                                                   const SpreadGridModel& grid, bool positiveMeansOnly);
