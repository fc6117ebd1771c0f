#include "analyses/growth_lf/frmOutLmax.h"

#include "analyses/growth_lf/ExtremeLengths.h"
#include "graphics/FileResultsReport.h"

#include <QDateTime>
#include <QLocale>

std::unique_ptr<ReportWindow> MakeOutLmax(const LmaxReportValues& v)
{
    // This report dates itself with the time as well.
    return MakeFileResultsReport(QStringLiteral("frmOutLmax"),
                                 QStringLiteral("Prediction of the Maximum Length from Extreme Values"),
                                 QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                                 {v.fileName, v.species, v.otherId, v.numSamples, v.unit},
                                 {{{QStringLiteral("Observed extreme length:"), v.observed},
                                   {QStringLiteral("Predicted extreme length:"), v.predicted},
                                   {kLmaxRangeCaption, v.range}}});
}
