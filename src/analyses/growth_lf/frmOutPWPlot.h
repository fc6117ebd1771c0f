#pragma once
// The report of the Powell-Wetherall plot, also filled by the Jones and van
// Zalinge plot: the captions are fixed here, the caller gives the heading and
// every value.
#include "graphics/ReportWindow.h"

#include <memory>

struct PWReportValues {
    QString heading; // header line 2
    QString fileName, species, otherId, numSamples, unit;
    QString loo, zk, function;
};
std::unique_ptr<ReportWindow> MakeOutPWPlot(const PWReportValues& values);
