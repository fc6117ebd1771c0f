#include "datafiles/TemplateFileSave.h"

#include "datafiles/Database.h"
#include "datafiles/FileTemplates.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The building copy takes the target's permissions (made writable), or the
// usual ones for a new file.
void givePermissions(const QString& building, const QString& target)
{
    QFile::setPermissions(building, QFile::exists(target)
                                        ? QFile::permissions(target) | QFile::WriteOwner
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

bool renameOver(const QString& building, const QString& target, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(building.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (!ec)
        return true;
    QFile::remove(building);
    return fail(error, QStringLiteral("The file %1 cannot be replaced: %2")
                           .arg(target, QString::fromLocal8Bit(ec.message().c_str())));
}

bool checkWritable(const QString& target, QString* error)
{
    if (QFileInfo::exists(target) && !QFileInfo(target).isWritable())
        return fail(error, QStringLiteral("The file %1 is write-protected.").arg(target));
    return true;
}
} // namespace

bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error)
{
    const QString templatePath = TemplateFilePath(fileType);
    if (!QFileInfo(templatePath).isFile())
        return fail(error, QStringLiteral("The template %1 cannot be found.").arg(templatePath));
    if (!checkWritable(path, error))
        return false;

    // Built in the same folder, so that the rename replaces the file in one step.
    const QString building = path + QStringLiteral(".saving");
    QFile::remove(building);
    if (!QFile::copy(templatePath, building))
        return fail(error, QStringLiteral("The file %1 cannot be written.").arg(building));
    givePermissions(building, path);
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
        return fail(error, writeError);
    }
    return renameOver(building, path, error);
}

bool WriteFileFromTemplate(const QString& path, const QString& fileType, const std::function<void(Database&)>& write,
                           QString* error)
{
    return SaveFileFromTemplate(
        path, fileType,
        [&write](const QString& building, QString* writeError) {
            try {
                Database db(building);
                Transaction transaction(db);
                write(db);
                transaction.commit();
                return true;
            } catch (const DatabaseError& e) {
                if (writeError)
                    *writeError = e.message();
                return false;
            }
        },
        error);
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(source));
    const QFileInfo to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    if (!checkWritable(target, error))
        return false;
    const QString building = target + QStringLiteral(".saving");
    QFile::remove(building);
    if (!QFile::copy(source, building))
        return fail(error, QStringLiteral("The file %1 cannot be written.").arg(building));
    givePermissions(building, target);
    return renameOver(building, target, error);
}
