/*
 * Turns the exception in flight into a message. Both functions for it rethrow inside a try to
 * learn its type, which ends the program when no exception is in flight. ReportCurrentException
 * sends the text on through ReportProgrammingDefect to ShowMessage, with the error code as the
 * number, or 0 where the exception carries none.
 */
#include "shell/DefectReport.h"

#include "core/MessageService.h"

#include <QApplication>
#include <QCursor>

#include <system_error>

QString DefectReportText(const QString& description, const QString& source, long number)
{
    return QStringLiteral("Programming defect detected. ") + description + QStringLiteral(" (Source:") + source +
           QStringLiteral("; Number:") + QString::number(number) + QStringLiteral("). Please notify the developer: ") +
           kSupportAddress + QStringLiteral(" ");
}

void ReportProgrammingDefect(const QString& description, const QString& source, long number)
{
    ShowMessage(DefectReportText(description, source, number), MsgButtons::OK, MsgIcon::Critical,
                QStringLiteral("Programming Defect..."));
}

QString DescribeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return WithFinalPeriod(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

void ReportCurrentException(const QString& source) noexcept
{
    // An exception leaving this noexcept function would end the program, so the outer try takes in
    // the message box as well.
    try {
        // A handler that failed half-way may have left the hourglass on.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // std::system_error must be caught first: it derives from std::exception, whose handler
        // would take it and lose the code.
        try {
            throw;
        } catch (const std::system_error& e) {
            ReportProgrammingDefect(QString::fromLocal8Bit(e.what()), source, e.code().value());
        } catch (const std::exception& e) {
            ReportProgrammingDefect(QString::fromLocal8Bit(e.what()), source, 0);
        } catch (...) {
            ReportProgrammingDefect(QStringLiteral("Unknown error"), source, 0);
        }
    } catch (...) {
        // The report itself failed: nothing more can be shown.
    }
}
