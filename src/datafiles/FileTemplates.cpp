#include "datafiles/FileTemplates.h"

#include "core/MessageService.h"
#include "datafiles/FileHelpers.h"
#include "storage/FilePaths.h"
#include "storage/TemplateFileSave.h"

#include <QCoreApplication>
#include <QFile>

const QStringList& TemplateTypes()
{
    static const QStringList types{"CAA", "FLT", "GIN", "LAA", "LFQ", "MSD", "PRB",
                                   "SCE", "SPC", "ULF", "VAL", "VLF", "XYF", "bmp"};
    return types;
}

QString FileTypeOfPath(const QString& path) { return path.right(3).toUpper(); }

bool CopyTemplate(const QString& fileType, const QString& fileName, QString* error)
{
    // Built beside the target and renamed over it in one step: an existing
    // file is either replaced whole or left as it was.
    return CreateEmptyFileFromTemplate(fileName, fileType, error);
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
