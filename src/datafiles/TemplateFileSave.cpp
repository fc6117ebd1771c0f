#include "datafiles/TemplateFileSave.h"

#include "datafiles/Database.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/WriteHooks.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString folderOf(const QString& target) { return QFileInfo(target).absolutePath(); }

// What the user can act on, from the system's error number: a full disk, a
// folder the program may not write to, or else the plain fallback (which
// names the target, never the building file).
QString describeFailure(int err, const QString& target, const QString& fallback)
{
    switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("The disk is full.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("The folder %1 is write-protected.").arg(QDir::toNativeSeparators(folderOf(target)));
    default: return fallback;
    }
}

// The writer's own reason, unless the engine said the disk was full.
QString describeWriteFailure(const QString& reason)
{
    if (reason.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)), Qt::CaseInsensitive))
        return QStringLiteral("The disk is full.");
    return reason;
}

// A save through a symbolic link replaces the file the link points to and
// keeps the link.
QString resolveTarget(const QString& path)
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

// Building files of a target: "." + its name + ".tanvo-" + six random
// characters, in the target's folder (so that the rename replaces the file in
// one step), with the engine's journal beside them while they are written.
// Older versions built "<target>.saving" and "<target>.partial".
QString buildingPrefix(const QString& target) { return QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".tanvo-"); }

// A building file is stale when no running save holds its lock and it has
// not been touched for a minute (the minute covers the instant between its
// creation and the taking of the lock).
constexpr qint64 kStaleAfterSeconds = 60;

bool isLockedByASave(const QString& file)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also releases the lock taken just now
    return locked;
#else
    Q_UNUSED(file);
    return false;
#endif
}

// The names of the building files of a target and of the engine's journals
// beside them, exactly: "." + name + ".tanvo-" + six random characters, or
// the older "<name>.saving" and "<name>.partial", each perhaps followed by
// "-journal", "-wal" or "-shm". The user's own files that merely start like
// them ("fleet.flt.partial.txt", "fleet.flt.savings.xls") never match.
QRegularExpression buildingNames(const QString& target)
{
    const QString name = QRegularExpression::escape(QFileInfo(target).fileName());
    return QRegularExpression(QStringLiteral("^(?:\\.%1\\.tanvo-[A-Za-z0-9]{6}|%1\\.(?:saving|partial))"
                                             "(?:-journal|-wal|-shm)?$")
                                  .arg(name));
}

// Removes what killed saves, File New or imports of this target left behind.
void removeStaleBuildings(const QString& target)
{
    const QFileInfo info(target);
    const QDir dir = info.dir();
    const QRegularExpression building = buildingNames(target);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!building.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified().toUTC().secsTo(now) < kStaleAfterSeconds)
            continue;
        // A journal belongs to the building file whose name it extends.
        QString owner = entry.absoluteFilePath();
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (owner.endsWith(QLatin1String(suffix)))
                owner.chop(static_cast<int>(qstrlen(suffix)));
        if (isLockedByASave(owner))
            continue;
        QFile::remove(entry.absoluteFilePath());
    }
}

// A journal that an interrupted write left beside path is put back into
// the file first (only when it proves to be the file's own, see
// SettleJournal). One that cannot be (a foreign one, one with no file left,
// one that a live writer holds, a folder under its name) is named, and the
// file left as it is.
bool journalAllows(const QString& path, const QString& verb, QString* error)
{
    const JournalBeside beside = SettleJournal(path);
    return beside.state == JournalBeside::State::None || fail(error, JournalBesideMessage(path, beside, verb));
}

// A building file under a unique name, held locked while the save runs, and
// removed unless it was renamed over the target.
class Building {
public:
    Building() = default;
    ~Building()
    {
        if (!path_.isEmpty() && !kept_)
            for (const QString& p : {path_, path_ + QStringLiteral("-journal"), path_ + QStringLiteral("-wal"),
                                     path_ + QStringLiteral("-shm")})
                QFile::remove(p);
#ifdef Q_OS_UNIX
        if (lock_ >= 0)
            ::close(lock_);
#endif
    }
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;

    // Creates the file beside target with the content of source; sync puts
    // it on the disk before it may replace the target (where no database
    // commit will do so later).
    bool start(const QString& target, const QString& source, bool sync, QString* error)
    {
        QFile from(source);
        if (!from.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("The file %1 cannot be read.").arg(source));
        QTemporaryFile file(QFileInfo(target).dir().filePath(buildingPrefix(target) + QStringLiteral("XXXXXX")));
        file.setAutoRemove(false);
        errno = 0;
        if (!file.open()) {
            const int err = errno;
            return fail(error, describeFailure(err, target, QStringLiteral("The file %1 cannot be written.").arg(target)));
        }
        path_ = file.fileName();
#ifdef Q_OS_UNIX
        lock_ = ::dup(file.handle());
        if (lock_ >= 0)
            ::flock(lock_, LOCK_EX | LOCK_NB);
        // The content through the descriptor, so that the cause of a failure is known.
        for (;;) {
            const QByteArray chunk = from.read(1 << 20);
            if (chunk.isEmpty())
                break;
            qint64 done = 0;
            while (done < chunk.size()) {
                const ssize_t n = ::write(file.handle(), chunk.constData() + done, static_cast<size_t>(chunk.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    const int err = n < 0 ? errno : ENOSPC;
                    return fail(error, describeFailure(err, target, QStringLiteral("The file %1 cannot be written.").arg(target)));
                }
                done += n;
            }
        }
        if (sync && ::fsync(file.handle()) != 0 && errno != EINVAL) {
            const int err = errno;
            return fail(error, describeFailure(err, target, QStringLiteral("The file %1 cannot be written.").arg(target)));
        }
#else
        if (file.write(from.readAll()) < 0 || !file.flush())
            return fail(error, QStringLiteral("The file %1 cannot be written.").arg(target));
#endif
        file.close();
        // The new file takes the target's permissions (made writable), or the
        // usual ones for a new file.
        QFile::setPermissions(path_, QFile::exists(target) ? QFile::permissions(target) | QFile::WriteOwner
                                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                                 QFile::ReadOther);
        return true;
    }

    const QString& path() const { return path_; }

    // Replaces target in one step; the last of two simultaneous saves wins.
    // A journal that an interrupted write left beside the target belongs to
    // the file there now: it is rolled back into that file first, for beside
    // the new file the engine would roll it back into the new one and damage
    // it. One that cannot be rolled back (no file left for it, a live writer)
    // is named, and the target left as it is.
    bool replace(const QString& target, QString* error)
    {
        if (!journalAllows(target, QStringLiteral("replaced"), error))
            return false;
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(path_.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), ec);
        if (ec)
            return fail(error, describeFailure(ec.value(), target,
                                               QStringLiteral("The file %1 cannot be replaced: %2")
                                                   .arg(target, QString::fromLocal8Bit(ec.message().c_str()))));
        kept_ = true;
        return true;
    }

private:
    QString path_;
    bool kept_ = false;
#ifdef Q_OS_UNIX
    int lock_ = -1;
#endif
};

bool checkTarget(const QString& target, QString* error)
{
    const QFileInfo info(target);
    if (!info.dir().exists())
        return fail(error, QStringLiteral("The file %1 cannot be written.").arg(target));
    if (info.exists() && !info.isFile())
        return fail(error, QStringLiteral("%1 is not a file.").arg(target));
    if (info.exists() && !info.isWritable())
        return fail(error, QStringLiteral("The file %1 is write-protected.").arg(target));
    return true;
}

// Whether a write puts new content in place of what the file holds, changes
// the file in place and keeps the rest of it, or deletes it (which the user
// has just asked for).
enum class Writes { NewContent, InPlace, Deletion };

// The one way into a data file: an existing file that new content would
// replace is asked about unless the user has agreed already, the windows
// that hold it are asked next (a refusal writes nothing), and they read it
// again once write has replaced it.
bool writeInto(const QString& path, QString* error, const std::function<bool()>& write,
               Writes writes = Writes::NewContent)
{
    const bool deletion = writes == Writes::Deletion;
    if (writes == Writes::NewContent && !MayReplaceDataFile(path, error))
        return false;
    if (!(deletion ? MayDeleteDataFile(path) : MayWriteIntoDataFile(path)))
        return fail(error, DeclinedWriteReason());
    if (!write())
        return false;
    if (deletion)
        DataFileDeleted(path);
    else
        DataFileWritten(path);
    return true;
}
} // namespace

namespace {
bool saveFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write, bool sync,
                      QString* error)
{
    const QString templatePath = TemplateFilePath(fileType);
    if (!QFileInfo(templatePath).isFile())
        return fail(error, QStringLiteral("The template %1 cannot be found.").arg(templatePath));
    const QString target = resolveTarget(path);
    if (!checkTarget(target, error))
        return false;
    removeStaleBuildings(target);

    return writeInto(path, error, [&] {
        Building building;
        if (!building.start(target, templatePath, sync, error))
            return false;
        QString writeError;
        if (!write(building.path(), &writeError)) // an exception leaves no copy behind either
            return fail(error, describeWriteFailure(writeError));
        return building.replace(target, error);
    });
}
} // namespace

bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error)
{
    // The writer's database commit puts the file on the disk.
    return saveFromTemplate(path, fileType, write, false, error);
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

bool UpdateFileBeside(const QString& path, const std::function<void(Database&)>& change, QString* error)
{
    const QString target = resolveTarget(path);
    if (!QFileInfo(target).isFile())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(target));
    if (!checkTarget(target, error))
        return false;
    removeStaleBuildings(target);
    return writeInto(path, error, [&] {
        // What a killed in-place write left is rolled back first, so that the
        // copy starts from the file's last complete state.
        if (!journalAllows(target, QStringLiteral("changed"), error))
            return false;
        Building building;
        if (!building.start(target, target, false, error))
            return false;
        try {
            Database db(building.path());
            Transaction transaction(db);
            change(db);
            transaction.commit();
        } catch (const DatabaseError& e) {
            return fail(error, describeWriteFailure(e.message()));
        }
        return building.replace(target, error);
    }, Writes::InPlace);
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(source));
    const QString resolved = resolveTarget(target);
    const QFileInfo to(resolved);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    if (!checkTarget(resolved, error))
        return false;
    removeStaleBuildings(resolved);
    // A copy takes the bytes as they are: an interrupted write into the
    // source is rolled back first, or the copy would hold its half.
    if (!journalAllows(source, QStringLiteral("copied"), error))
        return false;
    return writeInto(target, error, [&] {
        Building building;
        return building.start(resolved, source, true, error) && building.replace(resolved, error);
    });
}

bool CreateEmptyFileFromTemplate(const QString& path, const QString& fileType, QString* error)
{
    return saveFromTemplate(
        path, fileType, [](const QString&, QString*) { return true; }, true, error);
}

bool DeleteDataFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(path));
    if (!info.isSymLink() && !info.isFile())
        return fail(error, QStringLiteral("%1 is not a file.").arg(path));
    return writeInto(path, error, [&] {
        // A link goes alone: the file it points to, and its journals, stay.
        if (!info.isSymLink() && !journalAllows(info.absoluteFilePath(), QStringLiteral("deleted"), error))
            return false;
        errno = 0;
        if (::remove(QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
            const int err = errno;
            return fail(error, describeFailure(err, info.absoluteFilePath(),
                                               QStringLiteral("The file %1 cannot be deleted.").arg(path)));
        }
        return true;
    }, Writes::Deletion);
}
