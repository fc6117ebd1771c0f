#include "editors/lf/MSDFileSave.h"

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

std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// A copy of source named beside target, with target's permissions (or the
// usual ones for a new file) and writable by its owner.
bool copyBeside(const QString& source, const QString& target, QString& building, QString* error)
{
    building = target + QStringLiteral(".saving");
    QFile::remove(building);
    if (!QFile::copy(source, building))
        return fail(error, QStringLiteral("The file %1 cannot be written.").arg(building));
    QFile::setPermissions(building, QFile::exists(target)
                                        ? QFile::permissions(target) | QFile::WriteOwner
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool renameOver(const QString& building, const QString& target, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(building), fsPath(target), ec);
    if (ec) {
        QFile::remove(building);
        return fail(error, QStringLiteral("The file %1 cannot be replaced: %2")
                               .arg(target, QString::fromLocal8Bit(ec.message().c_str())));
    }
    return true;
}

void writeContents(const QString& path, const MSDFileContents& c)
{
    Database db(path);
    Transaction transaction(db);
    db.execute(QStringLiteral("DELETE FROM \"MSD\""));
    db.execute(QStringLiteral("INSERT INTO \"MSD\" (\"Speciesname\", \"Other_ID\", \"Unit_Of_Measurement\", "
                              "\"Type_Of_Measurement\", \"Remarks\") VALUES (?, ?, ?, ?, ?)"),
               {c.species, c.otherId, c.unit, c.measurementType, c.remarks});
    db.execute(QStringLiteral("DELETE FROM \"MSD_Measures\""));
    Statement insert = db.prepare(QStringLiteral("INSERT INTO \"MSD_Measures\" (\"DateDay\", \"DateMonth\", "
                                                 "\"DateYear\", \"Length\", \"SD\", \"Population\") "
                                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    for (const MSDMeasureRow& r : c.rows) {
        insert.reset();
        insert.bind(1, static_cast<std::int64_t>(r.day))
            .bind(2, static_cast<std::int64_t>(r.month))
            .bind(3, static_cast<std::int64_t>(r.year))
            .bind(4, static_cast<double>(r.length))
            .bind(5, static_cast<double>(r.sd));
        if (r.population)
            insert.bind(6, *r.population);
        else
            insert.bindNull(6);
        insert.run();
    }
    transaction.commit();
    db.close();
}
} // namespace

bool SaveMSDFileAtomically(const QString& path, const MSDFileContents& contents, QString* error)
{
    const QString templatePath = TemplateFilePath(QStringLiteral("MSD"));
    if (!QFileInfo(templatePath).isFile())
        return fail(error, QStringLiteral("The template %1 cannot be found.").arg(templatePath));
    if (QFileInfo::exists(path) && !QFileInfo(path).isWritable())
        return fail(error, QStringLiteral("The file %1 is write-protected.").arg(path));

    QString building;
    if (!copyBeside(templatePath, path, building, error))
        return false;
    try {
        writeContents(building, contents);
    } catch (const DatabaseError& e) {
        QFile::remove(building);
        return fail(error, e.message());
    }
    return renameOver(building, path, error);
}

bool ReplaceFileWithCopy(const QString& source, const QString& target, QString* error)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(source));
    if (from.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    if (QFileInfo::exists(target) && !QFileInfo(target).isWritable())
        return fail(error, QStringLiteral("The file %1 is write-protected.").arg(target));
    QString building;
    if (!copyBeside(source, target, building, error))
        return false;
    return renameOver(building, target, error);
}
