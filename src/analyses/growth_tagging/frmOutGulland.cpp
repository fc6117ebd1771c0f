/*
 * Builds the report shared by several growth-increment methods, which differ here only in the
 * title they pass. The values arrive in one structure and are printed in a fixed order, ending
 * with the note. The caller owns the returned window.
 */
#include "analyses/growth_tagging/frmOutGulland.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"

std::unique_ptr<ReportWindow> MakeGullandReport(const QString& title, const GullandReportValues& values)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutGulland"));
    report->setHeaderLine(2, title);
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), values.file);
    report->addValue(QStringLiteral("Species name:"), values.species);
    report->addValue(QStringLiteral("Other identifier:"), values.other);
    report->addValue(QStringLiteral("Number of records:"), QString::number(values.records));
    report->addValue(QStringLiteral("Unit of measurement:"), values.unit);
    report->addValue(QStringLiteral("Records used:"), QStringLiteral("%1 of %2").arg(values.used).arg(values.records));
    // The text alone decides this row: an empty fixedLoo prints as "not ticked", otherwise the
    // typed Loo is shown as it stands.
    report->addValue(QStringLiteral("Use fixed Loo:"), values.fixedLoo.isEmpty() ? QStringLiteral("not ticked")
                                                                                  : QStringLiteral("ticked, Loo ") +
                                                                                        values.fixedLoo);
    // Loo and K are tested separately, so a computation that gave only one of them prints that one
    // and "no estimate" for the other.
    const QString none = QStringLiteral("no estimate");
    report->addValue(QStringLiteral("Estimate of Loo:"),
                     values.loo ? FormatDecimals(*values.loo, values.looDecimals) : none);
    report->addValue(QStringLiteral("Estimate of K:"),
                     values.k ? FormatNumber(*values.k, QStringLiteral("0.000")) : none);
    report->addNote(values.note);
    return report;
}
