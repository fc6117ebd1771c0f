#include "graphics/frmOutPWPlot.h"

#include <QDate>
#include <QLocale>

std::unique_ptr<ReportWindow> MakeOutPWPlot(const PWReportValues& v)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutPWPlot"));
    report->setHeaderLine(2, v.heading);
    report->setHeaderLine(3, QStringLiteral("Report Generated: ") +
                                 QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    report->addValue(QStringLiteral("File ----------------"), QString());
    report->addValue(QStringLiteral("Filename: "), v.fileName);
    report->addValue(QStringLiteral("Species name:"), v.species);
    report->addValue(QStringLiteral("Other identifier:"), v.otherId);
    report->addValue(QStringLiteral("Number of samples:"), v.numSamples);
    report->addValue(QStringLiteral("Unit of measurement:"), v.unit);
    report->addValue(QStringLiteral("Results  ---------"), QString());
    report->addValue(v.resultCaptions[0], v.loo);
    report->addValue(v.resultCaptions[1], v.zk);
    report->addValue(v.resultCaptions[2], v.function);
    report->addValue(QStringLiteral("Plot  ---------------"), QString());
    return report;
}
