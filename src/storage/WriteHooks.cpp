#include "storage/WriteHooks.h"

#include "core/FileDialogService.h"
#include "core/ReplaceConsent.h"
#include "core/WindowThread.h"
#include "storage/StorageMessages.h"

#include <utility>

namespace {
DataFileWriteHooks& installed()
{
    static DataFileWriteHooks hooks;
    return hooks;
}

thread_local const QObject* currentWriter = nullptr;
thread_local const WritesResultsIf* currentResults = nullptr;
thread_local QString currentFileType;

} // namespace

void InstallDataFileWriteHooks(DataFileWriteHooks hooks) { installed() = std::move(hooks); }

WritesBy::WritesBy(const QObject* writer) : previous_(currentWriter) { currentWriter = writer; }

WritesBy::~WritesBy() { currentWriter = previous_; }

WritesFileType::WritesFileType(QString type) : previous_(std::exchange(currentFileType, std::move(type))) {}

WritesFileType::~WritesFileType() { currentFileType = std::move(previous_); }

QString WrittenFileType() { return currentFileType; }

WritesResultsIf::WritesResultsIf(std::function<bool()> allowed)
    : allowed_(std::move(allowed)), previous_(currentResults)
{
    currentResults = this;
}

WritesResultsIf::~WritesResultsIf() { currentResults = previous_; }

bool WritesResultsIf::allAllow()
{
    for (const WritesResultsIf* results = currentResults; results; results = results->previous_)
        if (results->allowed_ && !results->allowed_())
            return false;
    return true;
}

bool MayWriteIntoDataFile(const QString& path)
{
    if (!WritesResultsIf::allAllow())
        return false;
    const DataFileWriteHooks& hooks = installed();
    return !hooks.mayWrite || hooks.mayWrite(path, currentWriter);
}

void DataFileWritten(const QString& path)
{
    const DataFileWriteHooks& hooks = installed();
    // The windows that read the file again do so for themselves: a refusal
    // of their read is not the write's.
    const WriteCalled theirs{QString()};
    if (hooks.written)
        hooks.written(path, currentWriter);
}

bool MayDeleteDataFile(const QString& path)
{
    const DataFileWriteHooks& hooks = installed();
    if (!hooks.mayDelete)
        return MayWriteIntoDataFile(path);
    return WritesResultsIf::allAllow() && hooks.mayDelete(path, currentWriter);
}

void DataFileDeleted(const QString& path)
{
    const DataFileWriteHooks& hooks = installed();
    if (!hooks.deleted) {
        DataFileWritten(path);
        return;
    }
    const WriteCalled theirs{QString()};
    hooks.deleted(path, currentWriter);
}

bool MayReplaceDataFile(const QString& path, QString* error)
{
    // Taken whether or not a file is there, so that a consent given for a
    // new name does not outlive the write it was given for.
    const bool agreed = TakeReplaceConsent(path);
    if (!FileToReplaceAt(path))
        return true;
    const DataFileWriteHooks& hooks = installed();
    if (hooks.holdsFile && hooks.holdsFile(path, currentWriter))
        return true;
    // Questions are asked on the window thread only.
    if (!OnWindowThread()) {
        if (!agreed && error)
            *error = QStringLiteral("The file %1 already exists.").arg(path);
        return agreed;
    }
    // Results that may no longer be written are refused before the user is
    // asked about a file they would not be written into.
    if (!WritesResultsIf::allAllow()) {
        if (error)
            *error = DeclinedWriteReason();
        return false;
    }
    // A window showing the file is named in the question, whoever asked before.
    std::optional<bool> answer;
    if (hooks.mayReplace)
        answer = hooks.mayReplace(path, currentWriter);
    if (!answer)
        answer = agreed || ConfirmReplaceFile(path);
    if (!*answer && error)
        *error = KeptExistingFileReason();
    return *answer;
}

QString DeclinedWriteReason()
{
    return QStringLiteral("The file is open in an editor whose unsaved changes were kept.");
}

QString KeptExistingFileReason() { return QStringLiteral("The existing file was kept."); }

bool IsDeclinedWrite(const QString& reason)
{
    return reason == DeclinedWriteReason() || IsKeptExistingFile(reason);
}

bool IsKeptExistingFile(const QString& reason) { return reason == KeptExistingFileReason(); }
