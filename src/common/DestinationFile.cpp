#include "common/DestinationFile.h"

#include "core/FileDialogService.h"
#include "core/ProgramFolder.h"
#include "datafiles/FileHelpers.h"

#include <QDir>
#include <QFileInfo>

QString DestinationPath(const QString& typed, const QString& sourcePath, const QString& typeExtension)
{
    if (typed.isEmpty())
        return typed;
    QString path = typeExtension.isEmpty() ? typed : WithTypeExtension(typed, typeExtension);
    if (QFileInfo(path).isRelative()) {
        const QString folder =
            sourcePath.isEmpty() ? DialogStartingFolder(ProgramFolder()) : QFileInfo(sourcePath).absolutePath();
        path = QDir(folder).filePath(path);
    }
    return path;
}

bool MayReplaceFile(const QString& path, const QString& chosenInDialog)
{
    if (!QFileInfo::exists(path))
        return true;
    if (!chosenInDialog.isEmpty() &&
        QDir::cleanPath(QFileInfo(chosenInDialog).absoluteFilePath()) == QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
        return true;
    return ConfirmReplaceFile(path);
}
