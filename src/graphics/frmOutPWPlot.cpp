/*
 * Fills the shared file-results layout with a regression plot's values, stamped with the current
 * time, then appends the range, basis and note and hands the report to the caller.
 */
#include "graphics/frmOutPWPlot.h"

#include "core/ReportStamp.h"
#include "graphics/FileResultsReport.h"

#include <QDateTime>

std::unique_ptr<ReportWindow> MakeOutPWPlot(const PWReportValues& v)
{
    auto report = MakeFileResultsReport(QStringLiteral("frmOutPWPlot"), v.heading,
                                 ReportDateTime(QDateTime::currentDateTime()),
                                 {v.fileName, v.species, v.otherId, v.numSamples, v.unit},
                                 {{{v.resultCaptions[0], v.loo}, {v.resultCaptions[1], v.zk},
                                   {v.resultCaptions[2], v.function}}});
    // An empty range adds no line, so its caption does not appear alone.
    if (!v.range.isEmpty())
        report->addValue(v.rangeCaption, v.range);
    report->addBasis(v.basis);
    report->addNote(v.note);
    return report;
}
