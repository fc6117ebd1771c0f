#include "analyses/growth_tagging/frmOutGulland.h"

#include "common/NumericInput.h"

#include <QStringList>

namespace {
// The words of a text in lines of at most `width` characters (a longer word
// stands alone), so that a long note stays within the value column of the page.
QStringList WrapWords(const QString& text, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
} // namespace

std::unique_ptr<ReportWindow> MakeGullandReport(const QString& title, const GullandReportValues& values)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutGulland"));
    report->setHeaderLine(2, title);
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), values.file);
    report->addValue(QStringLiteral("Species name:"), values.species);
    report->addValue(QStringLiteral("Other identifier:"), values.other);
    report->addValue(QStringLiteral("Number of samples:"), QString::number(values.records));
    report->addValue(QStringLiteral("Unit of measurement:"), values.unit);
    const QString none = QStringLiteral("no estimate");
    report->addValue(QStringLiteral("Estimate of Loo:"),
                     values.loo ? FormatNumber(*values.loo, QStringLiteral("0.00")) : none);
    report->addValue(QStringLiteral("Estimate of K:"),
                     values.k ? FormatNumber(*values.k, QStringLiteral("0.000")) : none);
    const QStringList note = WrapWords(values.note, 48);
    for (int i = 0; i < note.size(); ++i)
        report->addValue(i == 0 ? QStringLiteral("Note:") : QString(), note.at(i));
    return report;
}
