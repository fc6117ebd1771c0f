/*
 * Lays out the report of the maximum-length window from texts that are already formatted, so no
 * number is computed or rounded here.
 */
#include "analyses/growth_lf/frmOutLmax.h"

#include "analyses/growth_lf/ExtremeLengths.h"
#include "core/ReportStamp.h"
#include "graphics/FileResultsReport.h"

#include <QDateTime>

std::unique_ptr<ReportWindow> MakeOutLmax(const LmaxReportValues& v)
{
    // The date is that of making the report, not of the computation. The five file values must
    // keep this order, as they carry no captions here.
    auto report = MakeFileResultsReport(QStringLiteral("frmOutLmax"),
                                 QStringLiteral("Prediction of the Maximum Length from Extreme Values"),
                                 ReportDateTime(QDateTime::currentDateTime()),
                                 {v.fileName, v.species, v.otherId, v.numSamples, v.unit},
                                 {{{QStringLiteral("Observed extreme length:"), v.observed},
                                   {QStringLiteral("Predicted extreme length:"), v.predicted},
                                   {kLmaxRangeCaption, v.range}}});
    report->addNote(v.note);
    return report;
}
