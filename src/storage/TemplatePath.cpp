/*
 * Joins program folder and type into a path without checking the template exists.
 */
#include "storage/TemplatePath.h"

#include "core/ProgramFolder.h"

#include <QDir>

QString TemplateFilePath(const QString& fileType)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Templates/Template.") + fileType);
}
