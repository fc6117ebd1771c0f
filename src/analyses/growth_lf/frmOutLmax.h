#pragma once
// The report of the maximum-length window: file, results and the plot; the
// values grid is printed instead when the caller hands its printer.
#include "graphics/ReportWindow.h"

#include <memory>

struct LmaxReportValues {
    QString fileName, species, otherId, numSamples, unit;
    QString observed, predicted, range;
    QString note; // why there is no estimate, printed after the results when not empty
};
std::unique_ptr<ReportWindow> MakeOutLmax(const LmaxReportValues& values);
