/*
 * Builds the fixed title line and formats dates for reports; the generated line reads the clock at
 * each call, so two calls may differ.
 */
#include "core/ReportStamp.h"

QString ReportTitleLine()
{
    return QString::fromLatin1(kProgramName) + QStringLiteral(": Orv-Tessik Stock Assessment Tools");
}

QString ReportDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString ReportDateTime(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString ReportGeneratedLine()
{
    return QStringLiteral("Report Generated: ") + ReportDateTime(QDateTime::currentDateTime());
}
