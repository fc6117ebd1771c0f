/*
 * Copies the type's template to the target path with ".saving" added, lets the caller's writer
 * fill that copy, then renames it over the target. Until the rename succeeds the target is
 * untouched, and a failure in the writer or the rename removes the copy.
 */
#include "editors/lf/TemplateFileSave.h"

#include "datafiles/FileTemplates.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString templatePath = TemplateFilePath(fileType);
    if (!QFileInfo(templatePath).isFile())
        return fail(QStringLiteral("The template %1 cannot be found.").arg(templatePath));
    if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
        return fail(QStringLiteral("The file %1 is write-protected.").arg(path));

    // Built in the same folder, so that the rename replaces the file in one step.
    const QString building = path + QStringLiteral(".saving");
    // A copy left by an interrupted save has to go first, because QFile::copy does not overwrite.
    QFile::remove(building);
    if (!QFile::copy(templatePath, building))
        return fail(QStringLiteral("The file %1 cannot be written.").arg(building));
    // The copy may inherit read-only permissions from the template, so owner write is added to the
    // old file's permissions.
    QFile::setPermissions(building, QFile::exists(path)
                                        ? QFile::permissions(path) | QFile::WriteOwner
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QString writeError;
    bool written = false;
    try {
        written = write(building, &writeError);
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    if (!written) {
        QFile::remove(building);
        return fail(writeError);
    }
    std::error_code ec;
    // std::filesystem::rename replaces an existing file, which QFile::rename refuses to do.
    std::filesystem::rename(std::filesystem::path(building.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), ec);
    if (ec) {
        QFile::remove(building);
        return fail(QStringLiteral("The file %1 cannot be replaced: %2")
                        .arg(path, QString::fromLocal8Bit(ec.message().c_str())));
    }
    return true;
}
