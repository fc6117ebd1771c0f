/*
 * Turns one Appeldoorn computation into a printable report window that the caller owns. The lines
 * are added top to bottom in print order: file details, then the constraints, then the estimates,
 * then the note. Nothing is computed here, and the numbers are only turned into text.
 */
#include "analyses/growth_tagging/frmOutApple.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"

std::unique_ptr<ReportWindow> MakeAppleReport(const QString& file, const QString& species, const QString& other,
                                              int records, const QString& unit, const AppeldoornBounds& bounds,
                                              const std::optional<std::array<float, 4>>& estimates,
                                              const std::array<QString, 4>& standardErrors, const QString& note,
                                              int looDecimals)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutApple"));
    report->setHeaderLine(2, QStringLiteral("Appeldoorn's Method"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), file);
    report->addValue(QStringLiteral("Species name:"), species);
    report->addValue(QStringLiteral("Other identifier:"), other);
    report->addValue(QStringLiteral("Number of records:"), QString::number(records));
    report->addValue(QStringLiteral("Unit of measurement:"), unit);
    // The constraints as the fit used them; equal ones held the parameter.
    report->addValue(QStringLiteral("Constraints  ---------"), QStringLiteral("minimum / start / maximum"));
    // The order Loo, K, C, WP is shared by the bounds, the estimates and the standard errors, so
    // one index serves them all.
    const char* names[4] = {"Loo:", "K:", "C:", "WP:"};
    // A parameter whose minimum equals its maximum could not move in the fit and is marked: 0.5 /
    // 0.5 / 0.5 (held).
    for (std::size_t j = 0; j < 4; ++j)
        report->addValue(QString::fromLatin1(names[j]),
                         SingleToText(bounds.minimum[j]) + QStringLiteral(" / ") + SingleToText(bounds.start[j]) +
                             QStringLiteral(" / ") + SingleToText(bounds.maximum[j]) +
                             (bounds.minimum[j] == bounds.maximum[j] ? QStringLiteral(" (held)") : QString()));
    const char* labels[4] = {"Estimate of Loo:", "Estimate of K:", "Estimate of C:", "Estimate of WP:"};
    // Loo takes the decimals the caller passes, while K and WP have three and C has two.
    const int decimals[4] = {looDecimals, 3, 2, 3};
    // Without estimates the standard errors are not read either, and all four rows say "no
    // estimate". With them, a K of 0.4564 and an error text of 0.020 print as "0.456 (s.e.
    // 0.020)".
    for (int j = 0; j < 4; ++j)
        report->addValue(QString::fromLatin1(labels[j]),
                         estimates ? FormatDecimals((*estimates)[static_cast<std::size_t>(j)], decimals[j]) +
                                         QStringLiteral(" (s.e. ") + standardErrors[static_cast<std::size_t>(j)] +
                                         QStringLiteral(")")
                                   : QStringLiteral("no estimate"));
    report->addNote(note);
    return report;
}
