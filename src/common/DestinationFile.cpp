/*
 * Turns a typed name into a destination path and settles, before anything is written, whether
 * files may be written or replaced there. A confirmed replacement is recorded as a consent, which
 * MayReplaceFiles looks up so as not to ask about the same path twice. Mind the opposite senses of
 * the results: the Refuse functions return true when the caller must stop, the MayReplace
 * functions when it may go on.
 */
#include "common/DestinationFile.h"

#include "common/OpenEditorWrites.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/ReplaceConsent.h"
#include "datafiles/LFQRecords.h"
#include "storage/FilePaths.h"

#include <QDir>
#include <QFileInfo>


QString DestinationPath(const QString& typed, const QString& sourcePath, const QString& typeExtension)
{
    if (typed.isEmpty())
        return typed;
    QString path = typeExtension.isEmpty() ? typed : WithTypeExtension(typed, typeExtension);
    // A relative name lands beside the source file: with a source in C:/data, "b.LFQ" becomes
    // C:/data/b.LFQ. Without a source the dialogs' starting folder is used.
    if (QFileInfo(path).isRelative()) {
        const QString folder =
            sourcePath.isEmpty() ? DialogStartingFolder(ProgramFolder()) : QFileInfo(sourcePath).absolutePath();
        path = QDir(folder).filePath(path);
    }
    return path;
}

bool RefuseWriteTargets(const QStringList& paths, const QString& title)
{
    // Stops at the first refused path, so the user sees one message at most.
    for (const QString& path : paths)
        if (const WriteTarget named = TargetOfWrite(path); !named.refusal.isEmpty()) {
            ShowMessage(named.refusal, MsgButtons::OK, MsgIcon::Exclamation, title);
            return true;
        }
    return false;
}

bool MayReplaceFile(const QString& path) { return MayReplaceFiles({path}); }

bool MayReplaceFileLosing(const QString& path, const QString& loss)
{
    if (loss.isEmpty())
        return MayReplaceFile(path);
    // An earlier consent is not consulted here, unlike in MayReplaceFiles, so the loss is still
    // told.
    if (!FileToReplaceAt(path) || !EditorsOpenOn(path).empty())
        return true;
    if (ShowMessage(QStringLiteral("The file %1 already exists. Do you want to replace it? ").arg(path) + loss,
                    MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Exists")) != MsgResult::Yes)
        return false;
    RecordReplaceConsent(path);
    return true;
}

bool MayReplaceFiles(const QStringList& paths)
{
    // A file open in an editor is left to the write, which asks about it
    // naming the editor, whoever asked before (a dialog could not say that
    // an editor shows it).
    QStringList unasked;
    // A path given twice is listed once, so it gets the question for a single file.
    for (const QString& path : paths)
        if (FileToReplaceAt(path) && !HasReplaceConsent(path) && !unasked.contains(path) && EditorsOpenOn(path).empty())
            unasked << path;
    if (unasked.isEmpty())
        return true;
    if (unasked.size() == 1) {
        if (!ConfirmReplaceFile(unasked.front()))
            return false;
    } else {
        const QString names = unasked.mid(0, unasked.size() - 1).join(QStringLiteral(", ")) +
                              QStringLiteral(" and ") + unasked.back();
        if (ShowMessage(QStringLiteral("The files %1 already exist. Do you want to replace them?").arg(names),
                        MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Exists")) != MsgResult::Yes)
            return false;
    }
    // Reached only after a yes; a refusal above leaves none of these paths with a new consent.
    for (const QString& path : unasked)
        RecordReplaceConsent(path);
    return true;
}

bool RefuseTooManyLFQRecords(const QString& path, double records)
{
    // Exactly kMaxLFQRecords is still accepted. The count comes as a double, so a product of
    // samples and classes beyond the integer range can still be compared.
    if (records <= static_cast<double>(kMaxLFQRecords))
        return false;
    ShowMessage(QStringLiteral("The new file %1 would hold %2 frequency records (samples times classes), more than "
                               "the %3 that a length-frequency file may hold. Nothing was written.")
                    .arg(QDir::toNativeSeparators(path), MessageCount(static_cast<long long>(records)),
                         MessageCount(kMaxLFQRecords)),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Too Large"));
    return true;
}
