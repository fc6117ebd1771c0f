#include "storage/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString GetFolderOfPath(const QString& path)
{
    const int i = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return i < 0 ? QString() : path.left(i);
}

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo::exists(path);
}

QString ClosedFolderOnPath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) == 0 || errno != EACCES)
        return {};
    // From the root down: the first folder whose search permission the
    // program lacks (its effective user's, as the lookup checks it).
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (qsizetype end = absolute.indexOf(QLatin1Char('/'), 1); end > 0;
         end = absolute.indexOf(QLatin1Char('/'), end + 1)) {
        const QString folder = absolute.left(end);
        if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), X_OK, AT_EACCESS) != 0 && errno == EACCES)
            return folder;
    }
    return {};
}

bool FileExistsOrOutOfReach(const QString& path)
{
    return FileExists(path) || !ClosedFolderOnPath(path).isEmpty();
}

bool IsSameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

QString FileBehindLinks(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

QString ChangeExtension(const QString& fileName, const QString& extension)
{
    QString base = fileName;
    if (base.size() >= 4 && base.at(base.size() - 4) == QLatin1Char('.'))
        base.chop(4);
    return base + QLatin1Char('.') + extension;
}

QString WithTypeExtension(const QString& fileName, const QString& extension)
{
    const QString ending = QLatin1Char('.') + extension;
    if (fileName.size() > ending.size() && fileName.endsWith(ending, Qt::CaseInsensitive))
        return fileName;
    return ChangeExtension(fileName, extension);
}
