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
