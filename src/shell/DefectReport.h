#pragma once
// The report of an unexpected error in a menu or toolbar handler, and the
// guard that keeps every such error inside its handler: no exception ever
// leaves a Qt slot, and the program goes on after the report.
#include <QString>

#include <exception>
#include <utility>

inline const QString kSupportAddress = QStringLiteral("tanvo-support@example.org");

QString DefectReportText(const QString& description, const QString& source, long number);
void ReportProgrammingDefect(const QString& description, const QString& source, long number);
// The description of the exception in flight, as the closing sentence of a
// message; call only inside a catch block.
QString DescribeCurrentException();
// Reports the exception in flight; call only inside a catch block.
void ReportCurrentException(const QString& source) noexcept;

template <class Handler> void RunGuarded(const QString& source, Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportCurrentException(source);
    }
}
