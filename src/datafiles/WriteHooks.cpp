/*
 * Asks the installed hooks whether a data file may be written and tells them when one was. Scope
 * objects on the current thread supply the writer and further conditions; each puts back its
 * predecessor when destroyed, so they must end in reverse order.
 */
#include "datafiles/WriteHooks.h"

namespace {
DataFileWriteHooks& installed()
{
    static DataFileWriteHooks hooks;
    return hooks;
}

thread_local const QObject* currentWriter = nullptr;
thread_local const WritesResultsIf* currentResults = nullptr;
} // namespace

void InstallDataFileWriteHooks(DataFileWriteHooks hooks) { installed() = std::move(hooks); }

WritesBy::WritesBy(const QObject* writer) : previous_(currentWriter) { currentWriter = writer; }

WritesBy::~WritesBy() { currentWriter = previous_; }

WritesResultsIf::WritesResultsIf(std::function<bool()> allowed)
    : allowed_(std::move(allowed)), previous_(currentResults)
{
    currentResults = this;
}

WritesResultsIf::~WritesResultsIf() { currentResults = previous_; }

bool MayWriteIntoDataFile(const QString& path)
{
    // Conditions run from the innermost scope outward, and the first one returning false refuses
    // the write before the hook is asked.
    for (const WritesResultsIf* results = currentResults; results; results = results->previous_)
        if (results->allowed_ && !results->allowed_())
            return false;
    const DataFileWriteHooks& hooks = installed();
    return !hooks.mayWrite || hooks.mayWrite(path, currentWriter);
}

void DataFileWritten(const QString& path)
{
    const DataFileWriteHooks& hooks = installed();
    if (hooks.written)
        hooks.written(path, currentWriter);
}

QString DeclinedWriteReason()
{
    return QStringLiteral("The file is open in an editor whose unsaved changes were kept.");
}

// Matches the whole text, so a reason with anything added to it is not recognised.
bool IsDeclinedWrite(const QString& reason) { return reason == DeclinedWriteReason(); }
