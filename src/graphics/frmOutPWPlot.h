#pragma once
// The report of the Powell-Wetherall plot, also filled by the Jones and van
// Zalinge plot: the file captions and the section lines are fixed here; the
// caller gives the heading, every value and, where its results are not those
// of the Powell-Wetherall plot, the captions of the three result lines.
#include "graphics/ReportBasis.h"
#include "graphics/ReportWindow.h"

#include <QString>

#include <array>
#include <memory>

struct PWReportValues {
    QString heading; // header line 2
    QString fileName, species, otherId, numSamples, unit;
    // The three result lines: loo, zk and function, under resultCaptions.
    QString loo, zk, function;
    std::array<QString, 3> resultCaptions = {QStringLiteral("Estimate of Loo:"), QStringLiteral("Estimate of Z/K:"),
                                             QStringLiteral("Function:")};
    // Why there is no estimate, printed after the results when not empty.
    QString note;
    // The range of the points fitted ("20.00 to 36.00"), printed under
    // rangeCaption before the note when not empty.
    QString range;
    QString rangeCaption = QStringLiteral("Range of L' fitted:");
    // What the points and the line rest on, printed after the range: the
    // regression's weighting and r where the plot has them, the samples used
    // ("2 of 3: 15/1/2001, 15/3/2001"), the transformation and the temporal
    // weighting (SampleChoiceBasis).
    ReportBasis basis;
};
std::unique_ptr<ReportWindow> MakeOutPWPlot(const PWReportValues& values);
