#pragma once
// The report of an analysis with one plot: header lines 2 (heading) and 3
// (the "Report Generated: " line), the "File" section with the data file's
// five lines, the "Results" section with three captioned values and the
// "Plot" section over the picture.
#include "graphics/ReportWindow.h"

#include <QString>

#include <array>
#include <memory>
#include <utility>

struct ReportFileLines {
    QString fileName, species, otherId, numSamples, unit;
};

// generated: the text after "Report Generated: " (the caller's date or date
// and time); results: caption and value of each result line.
std::unique_ptr<ReportWindow> MakeFileResultsReport(const QString& windowName, const QString& heading,
                                                    const QString& generated, const ReportFileLines& file,
                                                    const std::array<std::pair<QString, QString>, 3>& results);
