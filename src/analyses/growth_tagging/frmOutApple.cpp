#include "analyses/growth_tagging/frmOutApple.h"

#include "common/NumericInput.h"

std::unique_ptr<ReportWindow> MakeAppleReport(const QString& file, const QString& species, const QString& other,
                                              int records, const QString& unit,
                                              const std::optional<std::array<float, 4>>& estimates,
                                              const std::array<QString, 4>& standardErrors, const QString& note)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutApple"));
    report->setHeaderLine(2, QStringLiteral("Appledoorn's Method"));
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), file);
    report->addValue(QStringLiteral("Species name:"), species);
    report->addValue(QStringLiteral("Other identifier:"), other);
    report->addValue(QStringLiteral("Number of records:"), QString::number(records));
    report->addValue(QStringLiteral("Unit of measurement:"), unit);
    const char* labels[4] = {"Estimate of Loo:", "Estimate of K:", "Estimate of C:", "Estimate of WP:"};
    const char* patterns[4] = {"0.00", "0.000", "0.00", "0.000"};
    for (int j = 0; j < 4; ++j)
        report->addValue(QString::fromLatin1(labels[j]),
                         estimates ? FormatNumber((*estimates)[static_cast<std::size_t>(j)],
                                                  QString::fromLatin1(patterns[j])) +
                                         QStringLiteral(" (s.e. ") + standardErrors[static_cast<std::size_t>(j)] +
                                         QStringLiteral(")")
                                   : QStringLiteral("no estimate"));
    report->addNote(note);
    return report;
}
