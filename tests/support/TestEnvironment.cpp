#include "TestEnvironment.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>

QString TemplatePath(const QString& type)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Templates/Template.") + type.toUpper());
}

QString CopyTemplateTo(const QString& type, const QString& folder, const QString& baseName)
{
    const QString target = QDir(folder).filePath(baseName + QLatin1Char('.') + type.toUpper());
    QFile::remove(target);
    if (!QFile::copy(TemplatePath(type), target))
        ADD_FAILURE() << "cannot copy template " << type.toStdString();
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
