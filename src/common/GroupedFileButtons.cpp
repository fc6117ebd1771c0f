/*
 * Wraps the file dialog and the message box with fixed texts, keeping no state. The dialog's
 * second filter admits other extensions, so a caller of AskGroupedFileName can't take a returned
 * name to end in .lfq.
 */
#include "common/GroupedFileButtons.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"

QString AskGroupedFileName()
{
    return GetOpenFileName(QStringLiteral("Open..."), QStringLiteral("Grouped frequencies (*.lfq);;All Files (*.*)"),
                           ProgramFolder());
}

void ShowTemporalWeightingHelp()
{
    ShowMessage(QStringLiteral("Temporal weighting will weight each sample by a factor proportional to the time "
                               "separating it from the nearest other sample. This gives more emphasis to sample "
                               "representing larger periods and less to samples collected at close intervals."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Help Message"));
}
