#include "common/ReportGridOutput.h"

#include "common/DestinationFile.h"
#include "common/ReportSheet.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

bool PrintReportGrid(SpreadGrid& report, QPrinter& printer, const QString& jobName, int freeRows)
{
    if (!jobName.isEmpty())
        printer.setDocName(jobName);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pages = RenderReportSheet(*report.model(), painter, QRectF(0, 0, page.width(), page.height()),
                                        [&printer] { return printer.newPage(); }, freeRows);
    return painter.end() && pages > 0;
}

void ExportReportGrid(SpreadGrid& report, const std::function<bool()>& generate)
{
    QString name = GetSaveFileName(QStringLiteral("Export..."),
                                   QStringLiteral("Tab Delimited (*.tab);;All Files (*.*)"), ProgramFolder());
    if (name.trimmed().isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".tab");
    // A name where no file can be written is refused before the report is
    // made (which may refuse the data in the grid).
    if (RefuseWriteTargets({name}, QStringLiteral("Export Failed")) || !generate())
        return;
    report.SaveTabFile(name, false); // a failure is said by the export routine
}
