#include "common/ExportFile.h"

#include "common/DestinationFile.h"
#include "common/OpenEditorWrites.h"
#include "core/ReplaceConsent.h"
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
};
KindNames namesOf(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Bitmap: return {"The bitmap", "a bitmap"};
    case ExportKind::PdfFile: return {"The PDF file", "a PDF file"};
    case ExportKind::Export: break;
    }
    return {"The export", "an export"};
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
    if (!askEditorOrReplace(path, kind))
        return fail(error, KeptExistingFileReason());
    // The consent of the dialog or the question covers this write only.
    TakeReplaceConsent(path);
    if (!ReplaceFileWhole(path, write, error))
        return false;
    TellEditorsFileLost(path, nullptr, QStringLiteral("was replaced by ") + QString::fromLatin1(namesOf(kind).object));
    return true;
}

bool WriteExportFile(const QString& path, ExportKind kind, const QByteArray& bytes, QString* error)
{
    return WriteExportFile(
        path, kind,
        [&bytes](const QString& building, QString* writeError) {
            QFile file(building);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
                if (writeError)
                    *writeError = file.errorString();
                return false;
            }
            return true;
        },
        error);
}
