/*
 * Answers with the override while it is non-empty, and otherwise asks Qt for the executable's
 * folder at each call.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>

namespace {
QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) { folderOverride() = folder; }
