#include "storage/FilePaths.h"

#include "storage/FileIdentity.h"
#include "storage/StorageMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>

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

namespace {
// The path made absolute as the system resolves it: a ".." after a symbolic
// link to a folder leads above the folder the link points to, where the
// mere text would drop the link's name. Only such a path is resolved
// through its folder; any other keeps its spelling (and its links).
QString absoluteAsTheSystemTakesIt(const QString& path)
{
    const QFileInfo info(path);
    if (!path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return info.absoluteFilePath();
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(cut + 1);
    const QString folder = QFileInfo(cut < 0 ? QStringLiteral(".") : path.left(std::max(cut, 1))).canonicalFilePath();
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        return info.absoluteFilePath();
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

// The path by which two names of files not (yet) there are compared: the
// file's name in its folder as the system finds the folder.
QString comparableName(const QString& path)
{
    const QFileInfo info(FileBehindLinks(path));
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What the symbolic link at path says, as written (relative to its folder,
// or absolute).
QString linkText(const QString& path)
{
    char text[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(text, n));
}
} // namespace

bool IsSameFile(const QString& a, const QString& b)
{
    const FileIdentity fa = IdentityOf(a, Links::Followed), fb = IdentityOf(b, Links::Followed);
    if (fa.exists && fb.exists)
        return fa.device == fb.device && fa.inode == fb.inode;
    if (fa.exists != fb.exists)
        return false;
    return comparableName(a) == comparableName(b);
}

QString FileBehindLinks(const QString& path)
{
    QString target = absoluteAsTheSystemTakesIt(path);
    // As many links as the system follows in one name.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = absoluteAsTheSystemTakesIt(QDir(info.absolutePath()).filePath(linkText(target)));
    }
    return target;
}

WriteTarget TargetOfWrite(const QString& path, const QString& verb)
{
    const QString absolute = absoluteAsTheSystemTakesIt(path);
    const QByteArray name = QFile::encodeName(absolute);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        // A folder (or a pipe, a device) is no file to write into or to ask
        // about replacing: named as what it is, before any question.
        if (!S_ISREG(st.st_mode))
            return {{}, NotAFileReason(absolute, verb)};
        return {FileBehindLinks(path), {}};
    }
    const int err = errno;
    const QString file = native(absolute);
    if (err == ELOOP)
        return {{},
                QStringLiteral("The file %1 cannot be %2: its name leads round a circle of symbolic links (too many "
                               "levels of links), so it names no file. Nothing was written.")
                    .arg(file, SaidVerb(verb))};
    // Nothing at the end of the name: a link there leads nowhere.
    if (err == ENOENT && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return {{},
                QStringLiteral("The file %1 cannot be %2: it is a symbolic link to %3, where there is no file. Nothing "
                               "was written.")
                    .arg(file, SaidVerb(verb), native(FileBehindLinks(path)))};
    // A new name, or one the later checks refuse (its folder missing or
    // closed), each saying why.
    return {FileBehindLinks(path), {}};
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
