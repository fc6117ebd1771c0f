#include "analyses/growth_lf/frmOutLmax.h"

#include "analyses/growth_lf/ExtremeLengths.h"

#include <QDateTime>
#include <QLocale>

std::unique_ptr<ReportWindow> MakeOutLmax(const LmaxReportValues& v)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutLmax"));
    report->setHeaderLine(1, ReportWindow::kTitleLine);
    report->setHeaderLine(2, QStringLiteral("Prediction of the Maximum Length from Extreme Values"));
    report->setHeaderLine(3, QStringLiteral("Report Generated: ") +
                                 QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    report->addValue(QStringLiteral("File ----------------"), QString());
    report->addValue(QStringLiteral("Filename: "), v.fileName);
    report->addValue(QStringLiteral("Species name:"), v.species);
    report->addValue(QStringLiteral("Other identifier:"), v.otherId);
    report->addValue(QStringLiteral("Number of samples:"), v.numSamples);
    report->addValue(QStringLiteral("Unit of measurement:"), v.unit);
    report->addValue(QStringLiteral("Results  ---------"), QString());
    report->addValue(QStringLiteral("Observed extreme length:"), v.observed);
    report->addValue(QStringLiteral("Predicted extreme length:"), v.predicted);
    report->addValue(kLmaxRangeCaption, v.range);
    report->addValue(QStringLiteral("Plot  ---------------"), QString());
    return report;
}
