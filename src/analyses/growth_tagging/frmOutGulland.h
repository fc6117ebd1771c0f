#pragma once
// The report of the Gulland and Holt, Munro and Fabens windows.
#include "graphics/ReportWindow.h"

#include <memory>
#include <optional>

// What one computation of those windows leaves to print.
struct GullandReportValues {
    QString file, species, other, unit;
    int records = 0;
    int used = 0;     // the records taking part (a click on a point leaves one out)
    QString fixedLoo; // the Loo typed under "Use fixed Loo" when it is ticked, else empty
    // Nothing when the computation gave no estimate: the report says so
    // rather than show the numbers of an earlier one.
    std::optional<float> loo, k;
    int looDecimals = 0; // those of the file's lengths (GinLengthDecimals)
    // Why there is no estimate, or why the Loo used is not the one typed.
    QString note;
};

std::unique_ptr<ReportWindow> MakeGullandReport(const QString& title, const GullandReportValues& values);
