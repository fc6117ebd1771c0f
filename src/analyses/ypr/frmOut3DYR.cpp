/*
 * Builds the report of a surface window from texts its caller supplies. SetReport clears the
 * earlier values first, then adds the lines in print order, so calling it again replaces the
 * parameters instead of adding to them.
 */
#include "analyses/ypr/frmOut3DYR.h"

#include <QDateTime>
#include <QLocale>

frmOut3DYR::frmOut3DYR(QWidget* parent) : ReportWindow(QStringLiteral("frmOut3DYR"), 1, parent)
{
    setHeaderLine(2, QStringLiteral("Header 2"));
    setHeaderLine(3, QStringLiteral("Header 3"));
}

void frmOut3DYR::SetReport(const QString& title, const QString& mkText, const ReportBasis& more,
                           const QString& selectionFile)
{
    setHeaderLine(2, title);
    setHeaderLine(3, ReportGeneratedLine());
    clearValues();
    addValue(QStringLiteral("Parameter(s)  ---------"), QString());
    if (!selectionFile.isEmpty())
        addValue(QStringLiteral("Selection file:"), selectionFile);
    addValue(QStringLiteral("M/K:"), mkText);
    addBasis(more);
    addValue(QStringLiteral("Plot  ---------------"), QString());
}
