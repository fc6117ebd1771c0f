#include "common/ReportGridOutput.h"

#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"

#include <QFileInfo>

bool PrintReportGrid(SpreadGrid& report, QPrinter& printer, const QString& jobName)
{
    report.PrintBorder = false;
    report.PrintColHeaders = false;
    report.PrintGrid = false;
    report.PrintRowHeaders = false;
    report.PrintJobName = jobName;
    return report.PrintSheet(printer) > 0;
}

void ExportReportGrid(SpreadGrid& report, const std::function<bool()>& generate)
{
    QString name = GetSaveFileName(QStringLiteral("Export..."),
                                   QStringLiteral("Tab Delimited (*.tab);;All Files (*.*)"), ProgramFolder());
    if (name.trimmed().isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".tab");
    if (!generate())
        return;
    if (!report.SaveTabFile(name))
        ShowMessage(QStringLiteral("The report could not be written to ") + name + QStringLiteral("."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Export Failed"));
}
