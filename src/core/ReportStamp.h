#pragma once
// The program's name and the date as every report and printout shows them:
// one name ("Tanvo II") and one date format (day/month/year, 24-hour time).
#include <QDateTime>
#include <QString>

inline constexpr const char* kProgramName = "Tanvo II";

// The first line of every report: "Tanvo II: Orv-Tessik Stock Assessment Tools".
QString ReportTitleLine();
// A date, or a moment, in the one format of reports: "13/12/2026", "13/12/2026 14:05".
QString ReportDate(const QDate& date);
QString ReportDateTime(const QDateTime& moment);
// When a report was made: "Report Generated: " and the present moment.
QString ReportGeneratedLine();
