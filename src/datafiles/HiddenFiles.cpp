#include "datafiles/HiddenFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <map>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const char* const kEngineSuffixes[] = {"-journal", "-wal", "-shm"};
// A hidden file made for the instant before its work locks it, or a record
// for the instant before it is complete, is left alone for a minute.
constexpr qint64 kStaleAfterSeconds = 60;
// No record of the program's is longer.
constexpr qint64 kMaxRecordBytes = 64 * 1024;
// Records name files by name, in the record's own folder. Those of the
// first version named them by absolute path: such a record is read only
// when every path in it lies in the record's own folder (a folder copied
// with its records names the original's, and is never acted on).
const QString kSetHeader = QStringLiteral("tanvo-set 2");
const QString kFirstSetHeader = QStringLiteral("tanvo-set 1");

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }
QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString randomSuffix()
{
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kCharacters[QRandomGenerator::global()->bounded(62)]);
    return suffix;
}

// The names of a target's hidden files, exactly; the user's own files that
// merely start like them ("fleet.flt.partial.txt") never match.
enum class Kind { Building, NewBuilding, Unlocked, Record, PendingRecord };
class NamesOf {
public:
    explicit NamesOf(const QString& target) : name_(nameOf(target))
    {
        static const char* const patterns[] = {
            "\\.%1\\.tanvo-[A-Za-z0-9]{6}|%1\\.(?:saving|partial)", // older versions: T.saving, T.partial
            "\\.%1\\.tanvo-[A-Za-z0-9]{6}",
            "\\.%1\\.tanvo~[A-Za-z0-9]{6}",
            "\\.%1\\.tanvo-set-[A-Za-z0-9]{6}",
            "\\.%1\\.tanvo-set-[A-Za-z0-9]{6}~",
        };
        const QString escaped = QRegularExpression::escape(name_);
        for (int k = 0; k < kKinds; ++k)
            patterns_[k].setPattern(
                QStringLiteral("^(?:%1)$").arg(QString::fromLatin1(patterns[k]).arg(escaped)));
    }
    bool operator()(Kind kind, const QString& name) const
    {
        // Most names in a folder are no hidden file of this target at all.
        if (!name.startsWith(QLatin1Char('.') + name_) && !name.startsWith(name_))
            return false;
        return patterns_[static_cast<int>(kind)].match(name).hasMatch();
    }

private:
    static constexpr int kKinds = 5;
    QString name_;
    QRegularExpression patterns_[kKinds];
};

// A name alone: no folder in it, and not the folder itself or its parent.
bool isBareName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar());
}

bool olderThanAMinute(const FileIdentity& file)
{
    return QDateTime::currentMSecsSinceEpoch() / 1000 - file.modifiedNs / 1'000'000'000 >= kStaleAfterSeconds;
}

// True while the work that made a hidden file holds it locked, or when that
// cannot be told (a file that this user may not open).
bool heldByItsWork(const QString& file)
{
    const int fd = ::open(encoded(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno != ENOENT;
    // Where the file system has no such locks, no work is proved over.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // also releases the lock taken just now
    return held;
}

// Removes a plain file; a link, a folder or anything else under the name stays.
void removePlain(const QString& path)
{
    if (IdentityOf(path).plain)
        ::unlink(encoded(path).constData());
}

void removeWithJournals(const QString& building)
{
    for (const char* suffix : kEngineSuffixes)
        removePlain(building + QLatin1String(suffix));
    removePlain(building);
}

QStringList namesIn(const QDir& folder)
{
    return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

// The hidden files beside target whose names match kind.
QStringList namedBeside(const QString& target, Kind kind)
{
    const QDir folder(folderOf(target));
    const NamesOf isNamed(target);
    QStringList found;
    for (const QString& name : namesIn(folder))
        if (isNamed(kind, name))
            found << folder.filePath(name);
    return found;
}

// Writes all of size bytes; 0, or the system's error number.
int writeAll(int fd, const char* bytes, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Copies the file at source onto the descriptor; 0, or the error number.
int copyOnto(const QString& source, int fd)
{
    const int from = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno;
    static constexpr int kChunk = 1 << 16;
    std::vector<char> buffer(kChunk);
    int err = 0;
    while (err == 0) {
        const ssize_t n = ::read(from, buffer.data(), kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        err = writeAll(fd, buffer.data(), n);
    }
    ::close(from);
    return err;
}
} // namespace

QString JournalOf(const QString& file) { return file + QStringLiteral("-journal"); }
QString LogOf(const QString& file) { return file + QStringLiteral("-wal"); }
QString LogIndexOf(const QString& file) { return file + QStringLiteral("-shm"); }

void RemoveEngineFile(const QString& path, const FileIdentity& found)
{
    const bool engineName = std::any_of(std::begin(kEngineSuffixes), std::end(kEngineSuffixes),
                                        [&](const char* suffix) { return path.endsWith(QLatin1String(suffix)); });
    if (engineName && found.plain && IdentityOf(path) == found)
        ::unlink(encoded(path).constData());
}

// ------------------------------------------------------------ BuildingFile

BuildingFile::~BuildingFile()
{
    // Removed while still locked, so that nobody finds it unheld in between.
    if (!path_.isEmpty() && !kept_)
        removeWithJournals(path_);
    if (fd_ >= 0)
        ::close(fd_);
}

bool BuildingFile::create(const QString& target, int* err)
{
    const QString prefix = QDir(folderOf(target)).filePath(QLatin1Char('.') + nameOf(target) + QStringLiteral(".tanvo"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = randomSuffix();
        const QString named = prefix + QLatin1Char('-') + suffix;
        const QString unlocked = prefix + QLatin1Char('~') + suffix;
        if (IdentityOf(named).exists)
            continue;
        const int fd = ::open(encoded(unlocked).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            *err = errno;
            return false;
        }
        ::flock(fd, LOCK_EX | LOCK_NB); // a file just made: nobody else holds it
        if (::rename(encoded(unlocked).constData(), encoded(named).constData()) != 0) {
            *err = errno;
            ::unlink(encoded(unlocked).constData());
            ::close(fd);
            return false;
        }
        path_ = named;
        fd_ = fd;
        return true;
    }
    *err = EEXIST;
    return false;
}

int BuildingFile::copyFrom(const QString& source) { return copyOnto(source, fd_); }

int BuildingFile::copyBeside(const QString& source, const QString& suffix)
{
    const int fd = ::open(encoded(path_ + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    const int err = copyOnto(source, fd);
    return ::close(fd) != 0 && err == 0 ? errno : err;
}

bool BuildingFile::renameOver(const QString& target, int* err)
{
    if (::rename(encoded(path_).constData(), encoded(target).constData()) != 0) {
        *err = errno;
        return false;
    }
    kept_ = true; // it is the target now
    return true;
}

// ------------------------------------------------------- FolderReplaceLock

namespace {
thread_local QStringList heldFolders;
} // namespace

FolderReplaceLock::FolderReplaceLock(const QString& folder) : folder_(QDir(folder).absolutePath())
{
    if (heldFolders.contains(folder_))
        return;
    fd_ = ::open(encoded(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return; // a folder that may not be listed is replaced in unlocked
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    heldFolders << folder_;
}

FolderReplaceLock::~FolderReplaceLock()
{
    if (fd_ < 0)
        return;
    heldFolders.removeOne(folder_);
    ::close(fd_);
}

// -------------------------------------------------------------- Set records

namespace {
// The records of the files of one folder; see WriteSetRecords.
QStringList writeRecordsInFolder(const std::vector<SetFile>& files, const std::function<void(const QString&)>& written,
                                 QString* failedTarget, int* err)
{
    struct Record {
        QString path;
        bool pending = false;  // its pending file is made
        bool complete = false; // renamed to its name
    };
    std::vector<Record> records;
    const auto failAt = [&](std::size_t i, int error) {
        *err = error;
        *failedTarget = files[i].target;
        for (const Record& r : records) {
            if (r.complete)
                ::unlink(encoded(r.path).constData());
            else if (r.pending)
                ::unlink(encoded(r.path + QLatin1Char('~')).constData());
        }
        return QStringList();
    };
    // Names that no file has; each is taken by its pending file as that is written.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString prefix = QDir(folderOf(files[i].target))
                                   .filePath(QLatin1Char('.') + nameOf(files[i].target) + QStringLiteral(".tanvo-set-"));
        Record record;
        for (int attempt = 0; attempt < 100 && record.path.isEmpty(); ++attempt) {
            const QString path = prefix + randomSuffix();
            if (!IdentityOf(path).exists && !IdentityOf(path + QLatin1Char('~')).exists)
                record.path = path;
        }
        if (record.path.isEmpty())
            return failAt(i, EEXIST);
        records.push_back(record);
    }
    QString text = kSetHeader + QLatin1Char('\n');
    for (const Record& r : records)
        text += QStringLiteral("record\t") + nameOf(r.path) + QLatin1Char('\n');
    for (const SetFile& f : files)
        text += QStringLiteral("file\t") + nameOf(f.building) + QLatin1Char('\t') + nameOf(f.target) + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    QStringList paths;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        const QByteArray pending = encoded(r.path + QLatin1Char('~'));
        const int fd = ::open(pending.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return failAt(i, errno);
        r.pending = true;
        int error = writeAll(fd, bytes.constData(), bytes.size());
        if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && ::rename(pending.constData(), encoded(r.path).constData()) != 0)
            error = errno;
        if (error != 0)
            return failAt(i, error);
        r.complete = true;
        paths << r.path;
        if (written)
            written(files[i].target);
    }
    return paths;
}
} // namespace

QStringList WriteSetRecords(const std::vector<SetFile>& files, const std::function<void(const QString&)>& written,
                            QString* failedTarget, int* err)
{
    std::map<QString, std::vector<SetFile>> byFolder;
    for (const SetFile& f : files)
        byFolder[folderOf(f.target)].push_back(f);
    QStringList records;
    for (const auto& [folder, inFolder] : byFolder) {
        const QStringList written_ = writeRecordsInFolder(inFolder, written, failedTarget, err);
        if (written_.isEmpty()) {
            for (const QString& r : records)
                ::unlink(encoded(r).constData());
            return {};
        }
        records += written_;
    }
    return records;
}

std::optional<OwnSet> ReadOwnSet(const QString& record)
{
    const QFileInfo info(record);
    const QDir folder = info.absoluteDir();
    if (!IdentityOf(record).plain)
        return std::nullopt;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxRecordBytes + 1);
    if (bytes.size() > kMaxRecordBytes)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || (lines.front() != kSetHeader && lines.front() != kFirstSetHeader))
        return std::nullopt;
    const bool byPath = lines.front() == kFirstSetHeader;
    // The name a field gives, or empty when it names anything outside the record's folder.
    const auto nameIn = [&](const QString& field) {
        if (!byPath)
            return isBareName(field) ? field : QString();
        const QFileInfo named(field);
        return named.isAbsolute() && QDir::cleanPath(named.absolutePath()) == QDir::cleanPath(folder.absolutePath()) &&
                       isBareName(named.fileName())
                   ? named.fileName()
                   : QString();
    };
    QStringList recordNames;
    std::vector<std::pair<QString, QString>> fileNames; // building, target
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 2 && fields[0] == QLatin1String("record") && !nameIn(fields[1]).isEmpty())
            recordNames << nameIn(fields[1]);
        else if (fields.size() == 3 && fields[0] == QLatin1String("file") && !nameIn(fields[1]).isEmpty() &&
                 !nameIn(fields[2]).isEmpty())
            fileNames.emplace_back(nameIn(fields[1]), nameIn(fields[2]));
        else
            return std::nullopt;
    }
    // One building file and one record a target, each of the target's own
    // name, and this record among them.
    if (fileNames.empty() || static_cast<std::size_t>(recordNames.size()) != fileNames.size() ||
        !recordNames.contains(info.fileName()))
        return std::nullopt;
    QSet<QString> targets, recorded;
    for (const auto& [building, target] : fileNames) {
        if (targets.contains(target) || !NamesOf(target)(Kind::NewBuilding, building))
            return std::nullopt;
        targets.insert(target);
    }
    for (const QString& name : recordNames) {
        const auto of = std::find_if(targets.begin(), targets.end(),
                                     [&](const QString& target) { return NamesOf(target)(Kind::Record, name); });
        if (of == targets.end() || recorded.contains(*of))
            return std::nullopt;
        recorded.insert(*of);
    }

    OwnSet set;
    set.complete = true;
    for (const QString& name : recordNames) {
        set.records << folder.filePath(name);
        set.complete = set.complete && IdentityOf(set.records.back()).plain;
    }
    for (const auto& [buildingName, targetName] : fileNames) {
        const SetFile f{folder.filePath(buildingName), folder.filePath(targetName)};
        const FileIdentity building = IdentityOf(f.building);
        const FileIdentity target = IdentityOf(f.target);
        // A link, a folder or anything but a plain file is never put in place, nor replaced.
        if ((building.exists && !building.plain) || (target.exists && !target.plain))
            return std::nullopt;
        set.running = set.running || (building.exists && heldByItsWork(f.building));
        set.files.push_back(f);
    }
    return set;
}

QStringList SetRecordsBeside(const QString& target)
{
    QStringList records;
    for (const QString& record : namedBeside(target, Kind::Record))
        if (IdentityOf(record).plain)
            records << record;
    return records;
}

bool PlaceSetFile(const SetFile& file, int* err)
{
    *err = 0;
    const FileIdentity building = IdentityOf(file.building);
    if (!building.exists)
        return true; // put in place already
    const FileIdentity target = IdentityOf(file.target);
    if (!building.plain || (target.exists && !target.plain) || folderOf(file.building) != folderOf(file.target) ||
        !NamesOf(file.target)(Kind::NewBuilding, nameOf(file.building)) || heldByItsWork(file.building))
        return false;
    if (::rename(encoded(file.building).constData(), encoded(file.target).constData()) != 0) {
        *err = errno;
        return false;
    }
    return true;
}

void RemoveSet(const OwnSet& set, bool undo)
{
    if (undo)
        for (const SetFile& f : set.files)
            if (NamesOf(f.target)(Kind::NewBuilding, nameOf(f.building)) && !heldByItsWork(f.building))
                removeWithJournals(f.building);
    for (const QString& record : set.records)
        removePlain(record);
}

void RemoveWorkLeftOver(const QString& target, const QStringList& keep)
{
    const QDir folder(folderOf(target));
    const NamesOf isNamed(target);
    QStringList going;
    for (const QString& name : namesIn(folder)) {
        const QString path = folder.filePath(name);
        if (isNamed(Kind::PendingRecord, name)) {
            const FileIdentity found = IdentityOf(path);
            if (found.plain && olderThanAMinute(found))
                going << path; // a record whose writing was killed
            continue;
        }
        if (isNamed(Kind::Unlocked, name)) {
            const FileIdentity found = IdentityOf(path);
            if (found.plain && olderThanAMinute(found) && !heldByItsWork(path))
                going << path; // a save died before it locked its file
            continue;
        }
        // A journal belongs to the building file whose name it extends.
        QString owner = path;
        for (const char* suffix : kEngineSuffixes)
            if (name.endsWith(QLatin1String(suffix)) && isNamed(Kind::Building, name.chopped(int(qstrlen(suffix)))))
                owner = path.chopped(int(qstrlen(suffix)));
        if (!isNamed(Kind::Building, nameOf(owner)) || keep.contains(owner))
            continue;
        const FileIdentity found = IdentityOf(path);
        if (!found.plain)
            continue;
        const FileIdentity ownerFound = owner == path ? found : IdentityOf(owner);
        const bool over = ownerFound.exists ? ownerFound.plain && !heldByItsWork(owner) : olderThanAMinute(found);
        if (over)
            going << path;
    }
    // Journals before the files they belong to.
    std::stable_partition(going.begin(), going.end(), [](const QString& path) {
        return path.endsWith(QLatin1String("-journal")) || path.endsWith(QLatin1String("-wal")) ||
               path.endsWith(QLatin1String("-shm"));
    });
    for (const QString& path : going)
        removePlain(path);
}
