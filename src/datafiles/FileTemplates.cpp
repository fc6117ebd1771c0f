#include "datafiles/FileTemplates.h"

#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/FileHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

const QStringList& TemplateTypes()
{
    static const QStringList types{"CAA", "FLT", "GIN", "LAA", "LFQ", "MSD", "PRB",
                                   "SCE", "SPC", "ULF", "VAL", "VLF", "XYF", "bmp"};
    return types;
}

QString TemplateFilePath(const QString& fileType)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Templates/Template.") + fileType);
}

QString FileTypeOfPath(const QString& path) { return path.right(3).toUpper(); }

bool CopyTemplate(const QString& fileType, const QString& fileName, QString* error)
{
    const QString source = TemplateFilePath(fileType);
    auto failWith = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!FileExists(source))
        return failWith(QStringLiteral("The template %1 cannot be found.").arg(source));
    // Copy beside the target first, so that a failed copy leaves no partial file.
    const QString partial = fileName + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return failWith(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (QFile::exists(fileName) && !QFile::remove(fileName)) {
        QFile::remove(partial);
        return failWith(QStringLiteral("The file %1 is in use or cannot be replaced.").arg(fileName));
    }
    if (!QFile::rename(partial, fileName)) {
        QFile::remove(partial);
        return failWith(QStringLiteral("The file %1 cannot be written.").arg(fileName));
    }
    return true;
}

bool CreateFileFromTemplate(const QString& fileName, const QString& fileType)
{
    const QString title = QCoreApplication::applicationName();
    if (!FolderExists(GetFolderOfPath(fileName))) {
        ShowMessage(QStringLiteral("The path supplied does not exist. Please correct and try again."),
                    MsgButtons::OK, MsgIcon::None, title);
        return false;
    }
    if (!IsInList(fileType, TemplateTypes())) {
        ShowMessage(QStringLiteral("Wrong file type defined. Please check and try again."), MsgButtons::OK,
                    MsgIcon::None, title);
        return false;
    }
    const QString templatePath = TemplateFilePath(fileType);
    if (!FileExists(templatePath)) {
        ShowMessage(QStringLiteral("The required file (") + templatePath + QStringLiteral(") to create ") + fileName +
                        QStringLiteral(" cannot be found. Please re-install Tanvo or contact Orv for assistance."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("File Not Found!"));
        return false;
    }
    if (ShowMessage(QStringLiteral("The file ") + fileName + QStringLiteral(" will be created. Proceed?"),
                    MsgButtons::YesNo, MsgIcon::Information, QStringLiteral("Create File")) != MsgResult::Yes)
        return false;
    QString error;
    if (!CopyTemplate(fileType, fileName, &error)) {
        // The copy failing is reported, never silent.
        ShowMessage(error, MsgButtons::OK, MsgIcon::Critical, QStringLiteral("File Not Created"));
        return false;
    }
    return true;
}
