/*
 * Lays out texts the caller has already formatted as the length-at-age report, one row for each
 * parameter, and hands the window to the caller.
 */
#include "analyses/growth_tagging/frmOutLAA.h"

std::unique_ptr<ReportWindow> MakeLAAReport(const std::array<QString, 18>& texts, const QString& note)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutLAA"));
    report->setHeaderLine(2, QStringLiteral("Length-at-Age Growth Analysis"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), texts[0]);
    report->addValue(QStringLiteral("Species name:"), texts[1]);
    report->addValue(QStringLiteral("Other identifier:"), texts[2]);
    const char* rows[5] = {"Loo:", "K:", "C", "WP", "to"};
    // The values, errors and coefficients lie in three runs of five, starting at 3, 8 and 13. The
    // K row (r = 1) therefore takes texts 4, 9 and 14.
    for (int r = 0; r < 5; ++r)
        report->addValue(QString::fromLatin1(rows[r]),
                         QStringLiteral("Computed value %1; s.e. of estimate %2; C.V. of estimate %3")
                             .arg(texts[static_cast<std::size_t>(3 + r)], texts[static_cast<std::size_t>(8 + r)],
                                  texts[static_cast<std::size_t>(13 + r)]));
    report->addNote(note);
    return report;
}
