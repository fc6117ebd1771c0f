#include "datafiles/WriteHooks.h"

namespace {
DataFileWriteHooks& installed()
{
    static DataFileWriteHooks hooks;
    return hooks;
}

thread_local const QObject* currentWriter = nullptr;
} // namespace

void InstallDataFileWriteHooks(DataFileWriteHooks hooks) { installed() = std::move(hooks); }

WritesBy::WritesBy(const QObject* writer) : previous_(currentWriter) { currentWriter = writer; }

WritesBy::~WritesBy() { currentWriter = previous_; }

bool MayWriteIntoDataFile(const QString& path)
{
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

bool IsDeclinedWrite(const QString& reason) { return reason == DeclinedWriteReason(); }
