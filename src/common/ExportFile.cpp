#include "common/ExportFile.h"

#include "common/DestinationFile.h"
#include "common/OpenEditorWrites.h"
#include "core/MessageService.h"
#include "core/ReplaceConsent.h"
#include "storage/FilePaths.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <QFile>

namespace {
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

struct KindNames {
    const char* subject; // "The bitmap"
    const char* object;  // "a bitmap"
    const char* failed;  // the title of the message of a failure
};
KindNames namesOf(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Bitmap: return {"The bitmap", "a bitmap", "Data Not Saved"};
    case ExportKind::PdfFile: return {"The PDF file", "a PDF file", "Print Failed"};
    case ExportKind::Export: break;
    }
    return {"The export", "an export", "Export Failed"};
}

// An editor open on the file is asked about before anything else: the
// export puts what no editor reads in place of the data file it shows.
bool askEditorOrReplace(const QString& path, ExportKind kind)
{
    if (EditorsOpenOn(path).empty())
        return MayReplaceFile(path);
    return MayReplaceFileKeptInEditor(path, QString::fromLatin1(namesOf(kind).subject));
}
} // namespace

bool WriteExportFile(const QString& path, ExportKind kind, const ExportWriter& write, QString* error)
{
    QString reason;
    bool told = false; // by the writer itself
    if (const WriteTarget named = TargetOfWrite(path); !named.refusal.isEmpty()) {
        // What lies at the name is said before anything is asked.
        reason = named.refusal;
    } else {
        if (!askEditorOrReplace(path, kind))
            return fail(error, KeptExistingFileReason());
        // The consent of the dialog or the question covers this write only.
        TakeReplaceConsent(path);
        const auto writeSeeingMessages = [&](const QString& building, QString* writeError) {
            const MessageTap tap([&told](const MessageRecord&) { told = true; });
            const bool done = write(building, writeError);
            told = told && !done;
            return done;
        };
        if (ReplaceFileWhole(path, writeSeeingMessages, &reason)) {
            TellEditorsFileLost(path, nullptr,
                                QStringLiteral("was replaced by ") + QString::fromLatin1(namesOf(kind).object));
            return true;
        }
    }
    if (!told && !IsDeclinedWrite(reason))
        ShowMessage(WithFinalPeriod(reason), MsgButtons::OK, MsgIcon::Exclamation,
                    QString::fromLatin1(namesOf(kind).failed));
    return fail(error, reason);
}

bool WriteExportFile(const QString& path, ExportKind kind, const QByteArray& bytes, QString* error)
{
    return WriteExportFile(
        path, kind,
        [&bytes](const QString& building, QString*) {
            // A refusal of the system is said by the disk, naming the file
            // and the cause (ReplaceFileWhole): the file's own error text
            // names neither.
            QFile file(building);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
        },
        error);
}
