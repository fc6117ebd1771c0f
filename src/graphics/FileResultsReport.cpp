/*
 * Builds a report window in a fixed order: two header lines, the data file's section, the results
 * and a closing caption for the plot.
 */
#include "graphics/FileResultsReport.h"

std::unique_ptr<ReportWindow> MakeFileResultsReport(const QString& windowName, const QString& heading,
                                                    const QString& generated, const ReportFileLines& file,
                                                    const std::array<std::pair<QString, QString>, 3>& results)
{
    auto report = std::make_unique<ReportWindow>(windowName);
    report->setHeaderLine(2, heading);
    report->setHeaderLine(3, QStringLiteral("Report Generated: ") + generated);
    // A section caption goes in like any other line, with an empty value beside it.
    report->addValue(QStringLiteral("File ----------------"), QString());
    report->addValue(QStringLiteral("Filename: "), file.fileName);
    report->addValue(QStringLiteral("Species name:"), file.species);
    report->addValue(QStringLiteral("Other identifier:"), file.otherId);
    report->addValue(QStringLiteral("Number of samples:"), file.numSamples);
    report->addValue(QStringLiteral("Unit of measurement:"), file.unit);
    report->addValue(QStringLiteral("Results  ---------"), QString());
    // The array type fixes the number of results at three; they are added in the caller's order,
    // even when empty.
    for (const auto& [caption, value] : results)
        report->addValue(caption, value);
    report->addValue(QStringLiteral("Plot  ---------------"), QString());
    // The caller owns the window.
    return report;
}
