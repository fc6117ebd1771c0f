#include "common/ExportFile.h"

#include "common/DestinationFile.h"
#include "common/OpenEditorWrites.h"
#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "datafiles/WriteHooks.h"

#include <QSaveFile>

namespace {
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// An editor open on the file is asked about before anything else: the
// export puts text no editor reads in place of the data file it shows.
bool mayReplaceFileOfEditor(const QString& path)
{
    if (EditorsOpenOn(path).empty())
        return MayReplaceFile(path);
    return ShowMessage(QStringLiteral("The file %1 is open in an editor. The export replaces it, and the editor keeps "
                                      "what it shows, saved in no file until it is saved again. Do you want to "
                                      "replace the file?")
                           .arg(path),
                       MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Open in an Editor")) ==
           MsgResult::Yes;
}
} // namespace

bool WriteExportFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!mayReplaceFileOfEditor(path))
        return fail(error, KeptExistingFileReason());
    // The consent of the dialog or the question covers this write only.
    TakeReplaceConsent(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, reason);
    }
    if (!file.commit())
        return fail(error, file.errorString());
    TellEditorsFileLost(path, nullptr, QStringLiteral("was replaced by an export"));
    return true;
}
