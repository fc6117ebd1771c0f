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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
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
// The name a building file has for the instant before its save locks it.
QString unlockedPrefix(const QString& target) { return QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".tanvo~"); }

// What may be a save's own for the instant before it locks it is left
// alone for a minute.
constexpr qint64 kStaleAfterSeconds = 60;

std::function<void(SaveStep, const QString&)>& stepObserver()
{
    static std::function<void(SaveStep, const QString&)> observer;
    return observer;
}

void step(SaveStep s, const QString& target)
{
    if (const auto& observer = stepObserver())
        observer(s, target);
}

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

QString withoutJournalSuffix(QString path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (path.endsWith(QLatin1String(suffix)))
            path.chop(static_cast<int>(qstrlen(suffix)));
    return path;
}

// A building file is locked from before it takes its name until its save
// ends: one nobody holds was left by a save that died.
bool isStaleBuilding(const QFileInfo& file, const QDateTime& now)
{
    if (isLockedByASave(file.absoluteFilePath()))
        return false;
#ifdef Q_OS_UNIX
    Q_UNUSED(now);
    return true;
#else
    return file.lastModified().toUTC().secsTo(now) >= kStaleAfterSeconds;
#endif
}

void removeWithJournals(const QString& building)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(building + QLatin1String(suffix));
}

// The record of a save of several files: "." + the name of each target +
// ".tanvo-set-" and six random characters, beside each target, each naming
// all the records of the set and every building file with its target. It
// is written under a name ending in "~" and renamed, so that a record is
// complete whenever it exists.
const QString kSetHeader = QStringLiteral("tanvo-set 1");

QRegularExpression setRecordNames(const QString& target)
{
    const QString name = QRegularExpression::escape(QFileInfo(target).fileName());
    return QRegularExpression(QStringLiteral("^\\.%1\\.tanvo-set-[A-Za-z0-9]{6}(~?)$").arg(name));
}

struct SetRecord {
    QStringList records;
    std::vector<std::pair<QString, QString>> files; // building, target
};

bool readSetRecord(const QString& path, SetRecord& record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.front() != kSetHeader)
        return false;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 2 && fields[0] == QLatin1String("record"))
            record.records << fields[1];
        else if (fields.size() == 3 && fields[0] == QLatin1String("file"))
            record.files.emplace_back(fields[1], fields[2]);
        else
            return false;
    }
    return !record.records.isEmpty() && !record.files.empty();
}

// Finishes the set of the record at path when every record of the set is
// there (the new files were all complete), else removes its new files; a
// set whose save still runs is left to it.
void settleSet(const QString& path, const QDateTime& now)
{
    SetRecord record;
    if (!readSetRecord(path, record)) {
        // Not one of ours, or unreadable: only one left long ago goes.
        if (QFileInfo(path).lastModified().toUTC().secsTo(now) >= kStaleAfterSeconds)
            QFile::remove(path);
        return;
    }
    for (const auto& [building, target] : record.files)
        if (isLockedByASave(building))
            return;
    const bool complete = std::all_of(record.records.begin(), record.records.end(),
                                      [](const QString& r) { return QFileInfo::exists(r); });
    for (const auto& [building, target] : record.files) {
        if (!QFileInfo::exists(building))
            continue; // put in place already
        if (complete) {
            std::error_code ec;
            std::filesystem::rename(std::filesystem::path(building.toStdU16String()),
                                    std::filesystem::path(target.toStdU16String()), ec);
            if (ec)
                return; // the record stays, for the next attempt
            step(SaveStep::Replaced, target);
        } else {
            removeWithJournals(building);
        }
    }
    for (const QString& r : record.records)
        QFile::remove(r);
}

// Removes what killed saves, File New or imports of this target left behind,
// after finishing or undoing the saves of several files it belongs to.
void removeStaleBuildings(const QString& target)
{
    const QFileInfo info(target);
    const QDir dir = info.dir();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QRegularExpression sets = setRecordNames(target);
    const QRegularExpression building = buildingNames(target);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch set = sets.match(entry.fileName());
        if (!set.hasMatch())
            continue;
        if (set.captured(1).isEmpty())
            settleSet(entry.absoluteFilePath(), now);
        else if (entry.lastModified().toUTC().secsTo(now) >= kStaleAfterSeconds)
            QFile::remove(entry.absoluteFilePath()); // a record whose writing was killed
    }
    const QRegularExpression unlocked(QStringLiteral("^%1[A-Za-z0-9]{6}$")
                                          .arg(QRegularExpression::escape(unlockedPrefix(target))));
    for (const QFileInfo& entry : entries)
        if (unlocked.match(entry.fileName()).hasMatch() &&
            entry.lastModified().toUTC().secsTo(now) >= kStaleAfterSeconds && !isLockedByASave(entry.absoluteFilePath()))
            QFile::remove(entry.absoluteFilePath()); // a save died before it locked its file
    for (const QFileInfo& entry : entries) {
        if (!building.match(entry.fileName()).hasMatch() || !QFileInfo::exists(entry.absoluteFilePath()))
            continue;
        // A journal belongs to the building file whose name it extends.
        const QFileInfo owner(withoutJournalSuffix(entry.absoluteFilePath()));
        if (owner.exists() && !isStaleBuilding(owner, now))
            continue;
        if (!owner.exists() && entry.lastModified().toUTC().secsTo(now) < kStaleAfterSeconds)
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

    // Creates the file beside target with the content of source (none: an
    // empty file); sync puts it on the disk before it may replace the target
    // (where no database commit will do so later).
    bool start(const QString& target, const QString& source, bool sync, QString* error)
    {
        QFile from(source);
        if (!source.isEmpty() && !from.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("The file %1 cannot be read.").arg(source));
        // Created under a name of its own and locked before it takes the
        // building name, so that a building file nobody holds locked is one
        // whose save died, whatever it holds.
        QTemporaryFile file(QFileInfo(target).dir().filePath(unlockedPrefix(target) + QStringLiteral("XXXXXX")));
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
        const QString named = QFileInfo(target).dir().filePath(buildingPrefix(target) + path_.right(6));
        if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(named).constData()) != 0) {
            const int err = errno;
            QFile::remove(path_);
            path_.clear();
            return fail(error, describeFailure(err, target, QStringLiteral("The file %1 cannot be written.").arg(target)));
        }
        path_ = named;
        // The content through the descriptor, so that the cause of a failure is known.
        while (from.isOpen()) {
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
        if ((from.isOpen() && file.write(from.readAll()) < 0) || !file.flush())
            return fail(error, QStringLiteral("The file %1 cannot be written.").arg(target));
#endif
        file.close();
        // The new file takes the target's permissions (made writable), or the
        // usual ones for a new file.
        QFile::setPermissions(path_, QFile::exists(target) ? QFile::permissions(target) | QFile::WriteOwner
                                                           : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                                 QFile::ReadOther);
        step(SaveStep::Begun, target);
        return true;
    }

    const QString& path() const { return path_; }

    // Puts what was written into the file by its path on the disk.
    bool sync(const QString& target, QString* error) const
    {
#ifdef Q_OS_UNIX
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && (::fsync(fd) == 0 || errno == EINVAL);
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        if (!synced)
            return fail(error, describeFailure(err, target, QStringLiteral("The file %1 cannot be written.").arg(target)));
#else
        Q_UNUSED(target);
        Q_UNUSED(error);
#endif
        return true;
    }

    // The file stays where it is when this object goes (a save of several
    // files interrupted after its record was written: the next save or read
    // puts it in place).
    void keep() { kept_ = true; }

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
        step(SaveStep::Replaced, target);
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
// The record of a set (above) beside each of its targets, each written under
// a name of its own and renamed into place. The records' names, or empty
// when one could not be written (those written are removed again).
QStringList writeSetRecords(const std::vector<QString>& targets, const std::vector<QString>& buildings,
                            QString* error)
{
    QStringList records;
    for (const QString& target : targets) {
        QTemporaryFile name(QFileInfo(target).dir().filePath(QLatin1Char('.') + QFileInfo(target).fileName() +
                                                             QStringLiteral(".tanvo-set-XXXXXX")));
        if (!name.open()) {
            fail(error, QStringLiteral("The file %1 cannot be written.").arg(target));
            records.clear();
            break;
        }
        records << name.fileName(); // removed when name goes; only its "~" copy is written
    }
    QString text = kSetHeader + QLatin1Char('\n');
    for (const QString& r : records)
        text += QStringLiteral("record\t") + r + QLatin1Char('\n');
    for (std::size_t i = 0; i < targets.size(); ++i)
        text += QStringLiteral("file\t") + buildings[i] + QLatin1Char('\t') + targets[i] + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    QStringList written;
    for (const QString& r : records) {
        const QString pending = r + QLatin1Char('~');
        QFile file(pending);
        bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
        ok = ok && (::fsync(file.handle()) == 0 || errno == EINVAL);
#endif
        file.close();
        std::error_code ec;
        if (ok)
            std::filesystem::rename(std::filesystem::path(pending.toStdU16String()),
                                    std::filesystem::path(r.toStdU16String()), ec);
        if (!ok || ec) {
            QFile::remove(pending);
            for (const QString& w : written)
                QFile::remove(w);
            fail(error, QStringLiteral("The file %1 cannot be written.").arg(targets[static_cast<std::size_t>(records.indexOf(r))]));
            return {};
        }
        written << r;
        step(SaveStep::Recorded, targets[static_cast<std::size_t>(records.indexOf(r))]);
    }
    return written;
}

// A part of a save: its target and how its new file is built.
struct PartPlan {
    QString target;       // the file the path resolves to
    QString templatePath; // empty: built from nothing
};

// sync: every new file is flushed to the disk before it replaces its target.
bool savePartsFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, bool sync,
                           QString* error)
{
    QString firstFailure;
    const auto failAt = [&](TemplateFilePart& part, const QString& reason) {
        part.error = reason;
        if (firstFailure.isEmpty())
            firstFailure = reason;
    };
    std::vector<PartPlan> plans(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TemplateFilePart& part = parts[i];
        part.written = false;
        part.error.clear();
        plans[i].templatePath = TemplateFilePath(part.fileType);
        if (!QFileInfo(plans[i].templatePath).isFile()) {
            failAt(part, QStringLiteral("The template %1 cannot be found.").arg(plans[i].templatePath));
            continue;
        }
        plans[i].target = resolveTarget(part.path);
        QString reason;
        if (!checkTarget(plans[i].target, &reason))
            failAt(part, reason);
    }
    if (!firstFailure.isEmpty())
        return fail(error, firstFailure);
    for (const PartPlan& plan : plans)
        removeStaleBuildings(plan.target);

    // Every file is asked about before any is built: an existing file that
    // nobody agreed to replace, then the windows that hold it.
    std::vector<std::size_t> going;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TemplateFilePart& part = parts[i];
        const WritesFileType type(part.fileType);
        QString reason;
        if (!MayReplaceDataFile(part.path, &reason))
            part.error = reason;
        else if (!MayWriteIntoDataFile(part.path))
            part.error = DeclinedWriteReason();
        else {
            going.push_back(i);
            continue;
        }
        if (!IsDeclinedWrite(part.error)) {
            failAt(part, part.error);
            return fail(error, firstFailure);
        }
        if (whenKept == WhenOneIsKept::WriteNone) {
            if (error)
                *error = part.error;
            return false;
        }
    }

    // Every new file is built; a failure of any leaves every target as it was.
    std::vector<std::unique_ptr<Building>> buildings;
    for (const std::size_t i : going) {
        TemplateFilePart& part = parts[i];
        const PartPlan& plan = plans[i];
        auto building = std::make_unique<Building>();
        QString reason;
        if (!building->start(plan.target, plan.templatePath, sync, &reason)) {
            failAt(part, reason);
            return fail(error, firstFailure);
        }
        QString writeError;
        if (part.write && !part.write(building->path(), &writeError)) { // an exception leaves no copy behind either
            failAt(part, describeWriteFailure(writeError));
            return fail(error, firstFailure);
        }
        step(SaveStep::Built, plan.target);
        buildings.push_back(std::move(building));
    }
    // A journal beside a target is settled or refused before any is replaced.
    for (const std::size_t i : going) {
        QString reason;
        if (!journalAllows(plans[i].target, QStringLiteral("replaced"), &reason)) {
            failAt(parts[i], reason);
            return fail(error, firstFailure);
        }
    }

    // All complete: once the record of the set is beside every target, the
    // set is put in place even if this save is killed.
    QStringList records;
    if (going.size() > 1) {
        std::vector<QString> targets, paths;
        for (std::size_t k = 0; k < going.size(); ++k) {
            targets.push_back(plans[going[k]].target);
            paths.push_back(buildings[k]->path());
        }
        QString reason;
        records = writeSetRecords(targets, paths, &reason);
        if (records.isEmpty()) {
            failAt(parts[going.front()], reason);
            return fail(error, firstFailure);
        }
    }
    for (std::size_t k = 0; k < going.size(); ++k) {
        TemplateFilePart& part = parts[going[k]];
        QString reason;
        if (!buildings[k]->replace(plans[going[k]].target, &reason)) {
            failAt(part, reason);
            if (!records.isEmpty()) {
                // The rest stays for the next save or read to put in place.
                for (std::size_t rest = k; rest < going.size(); ++rest)
                    buildings[rest]->keep();
            }
            return fail(error, firstFailure);
        }
        part.written = true;
    }
    for (const QString& r : records) {
        QFile::remove(r);
        step(SaveStep::Settled, r);
    }
    for (const std::size_t i : going) {
        const WritesFileType type(parts[i].fileType);
        DataFileWritten(parts[i].path);
    }
    if (error)
        error->clear();
    return true;
}

bool saveFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write, bool sync,
                      QString* error)
{
    std::vector<TemplateFilePart> parts;
    parts.emplace_back(path, fileType, write);
    return savePartsFromTemplate(parts, WhenOneIsKept::WriteNone, sync, error);
}
} // namespace

bool SaveFilesFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, QString* error)
{
    return savePartsFromTemplate(parts, whenKept, false, error);
}

void SettleInterruptedSaves(const QString& path)
{
    removeStaleBuildings(resolveTarget(path));
}

void ObserveSaveSteps(std::function<void(SaveStep, const QString&)> observer)
{
    stepObserver() = std::move(observer);
}

bool ReplaceFileWhole(const QString& path, const WholeFileWriter& fill, QString* error)
{
    const QString target = resolveTarget(path);
    if (!checkTarget(target, error))
        return false;
    removeStaleBuildings(target);
    Building building;
    if (!building.start(target, QString(), false, error))
        return false;
    QString reason;
    if (!fill(building.path(), &reason))
        return fail(error, reason.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(path) : reason);
    if (!building.sync(target, error))
        return false;
    step(SaveStep::Built, target);
    return building.replace(target, error);
}

bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error)
{
    // The writer's database commit puts the file on the disk.
    return saveFromTemplate(path, fileType, write, false, error);
}

TemplateFileWriter WriterInOneTransaction(std::function<void(Database&)> write)
{
    return [write = std::move(write)](const QString& building, QString* writeError) {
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
    };
}

bool WriteFileFromTemplate(const QString& path, const QString& fileType, const std::function<void(Database&)>& write,
                           QString* error)
{
    return SaveFileFromTemplate(path, fileType, WriterInOneTransaction(write), error);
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
