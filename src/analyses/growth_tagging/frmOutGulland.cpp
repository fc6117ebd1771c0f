#include "analyses/growth_tagging/frmOutGulland.h"

#include "common/NumericInput.h"


std::unique_ptr<ReportWindow> MakeGullandReport(const QString& title, const QString& file, const QString& species,
                                                const QString& other, int records, const QString& unit, float loo,
                                                float k)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutGulland"));
    report->setHeaderLine(2, title);
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), file);
    report->addValue(QStringLiteral("Species name:"), species);
    report->addValue(QStringLiteral("Other identifier:"), other);
    report->addValue(QStringLiteral("Number of samples:"), QString::number(records));
    report->addValue(QStringLiteral("Unit of measurement:"), unit);
    report->addValue(QStringLiteral("Estimate of Loo:"), FormatNumber(loo, QStringLiteral("0.00")));
    report->addValue(QStringLiteral("Estimate of K:"), FormatNumber(k, QStringLiteral("0.000")));
    return report;
}
