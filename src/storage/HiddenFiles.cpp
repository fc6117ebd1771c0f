#include "storage/HiddenFiles.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FileLocks.h"
#include "storage/FolderSync.h"
#include "storage/JournalBeside.h"
#include "storage/LockWait.h"

#include <QDataStream>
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
#include <mutex>
#include <thread>
#include <optional>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kEngineSuffixes[] = {"-journal", "-wal", "-shm"};
// The note of an exchange of names beside its building file (HiddenFiles.h).
const QString kFoundNoteSuffix = QStringLiteral("-found");
const QByteArray kFoundNoteHeader = "tanvo-found 1";
constexpr qint64 kMaxNoteBytes = 1024;
// A hidden file made for the instant before its work locks it, or a record
// for the instant before it is complete, is left alone for a minute.
constexpr qint64 kStaleAfterSeconds = 60;
// No record of the program's is longer.
constexpr qint64 kMaxRecordBytes = 64 * 1024;
// Records name files by name, in the record's own folder, each name
// percent-encoded (a name may hold a tab, a newline or a backslash). Those
// of the second version wrote names as they are; those of the first version
// named files by absolute path: such a record is read only when every path
// in it lies in the record's own folder (a folder copied with its records
// names the original's, and is never acted on).
// Records of the fourth version say how each file is put in place, with
// the digests of a target whose content is written into it; those of the
// fifth say of each such target whether they keep its state or digests;
// those of the sixth end with a line that says whether the set's write into
// the record's own target has begun ("began\t0", its digit made 1 in place
// as that write begins), all else alike in every record of the set in a
// folder; those of the seventh keep of each target whose state they keep
// the digest of its pages too, where it is small (FilePages.h; empty
// otherwise), end with a line that keeps the state of the record's own
// target once the program's own undo of the set's write into it is done
// ("undone\t" and a slot of hexadecimal digits, zeros while there is none:
// NoteOwnUndo), and their note says that the set began to write its
// targets, made 1 in every record of the set before the first of them is
// written (NoteSetWriteBegins).
const QString kSetHeader = QStringLiteral("tanvo-set 7");
const QString kUndoneLine = QStringLiteral("undone\t");
// The slot: 4 hexadecimal digits of the state's length in bytes, then the
// state, then zeros.
constexpr int kUndoneStateBytes = 256;
constexpr int kUndoneSlotChars = 4 + 2 * kUndoneStateBytes;
const QString kTargetBeganSetHeader = QStringLiteral("tanvo-set 6");
const QString kStatesSetHeader = QStringLiteral("tanvo-set 5");
const QString kBeganLine = QStringLiteral("began\t");
const QString kDigestsSetHeader = QStringLiteral("tanvo-set 4");
const QString kEncodedNamesSetHeader = QStringLiteral("tanvo-set 3");
const QString kPlainNamesSetHeader = QStringLiteral("tanvo-set 2");
const QString kFirstSetHeader = QStringLiteral("tanvo-set 1");
// The folder's replace lock.
const QString kFolderLockName = QStringLiteral(".tanvo-replace-lock");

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
// merely start like them (".fleet.flt.tanvo-abcdef.txt") never match.
enum class Kind { Building, Unlocked, Record, PendingRecord };
class NamesOf {
public:
    explicit NamesOf(const QString& target) : name_(nameOf(target)), prefix_(QLatin1Char('.') + name_)
    {
        static const char* const patterns[] = {
            "\\.%1\\.tanvo-[A-Za-z0-9]{6}",
            "\\.%1\\.tanvo~[A-Za-z0-9]{6}",
            "\\.%1\\.tanvo-set-[A-Za-z0-9]{6}",
            "\\.%1\\.tanvo-set-[A-Za-z0-9]{6}~",
        };
        const QString escaped = QRegularExpression::escape(name_);
        // Anchored at the very end: "$" would also match before a final
        // newline, which a name may hold.
        for (int k = 0; k < kKinds; ++k)
            patterns_[k].setPattern(
                QRegularExpression::anchoredPattern(QString::fromLatin1(patterns[k]).arg(escaped)));
    }
    bool operator()(Kind kind, const QString& name) const
    {
        return mayBeOne(name) && patterns_[static_cast<int>(kind)].match(name).hasMatch();
    }
    // False for a name that is no hidden file of the target nor an engine
    // file of one: most names in a folder, told apart without a copy.
    bool mayBeOne(const QString& name) const { return name.startsWith(prefix_); }

private:
    static constexpr int kKinds = 4;
    QString name_;
    QString prefix_;
    QRegularExpression patterns_[kKinds];
};

// A name alone: no folder in it, and not the folder itself or its parent.
// Records of the second version also never named a backslash (it separates
// folders elsewhere), which this one's encoding carries.
bool isBareName(const QString& name, bool backslashAllowed = true)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && (backslashAllowed || !name.contains(QLatin1Char('\\'))) &&
           !name.contains(QChar());
}

// A name as a record holds it: its bytes on the disk, percent-encoded, so
// that no tab, newline or other byte of it is taken for the record's own.
QString recordField(const QString& name)
{
    return QString::fromLatin1(encoded(name).toPercentEncoding());
}

QString nameOfField(const QString& field) { return QFile::decodeName(QByteArray::fromPercentEncoding(field.toLatin1())); }

bool olderThanAMinute(const FileIdentity& file)
{
    return QDateTime::currentMSecsSinceEpoch() / 1000 - file.modifiedNs / 1'000'000'000 >= kStaleAfterSeconds;
}

// True while the work that made a hidden file holds it locked, or when that
// cannot be told (a file that this user may not open, anything but a plain
// file, a file system without such locks). Tested, never taken.
bool heldByItsWork(const QString& file)
{
    const PlainFile opened(file, O_RDONLY);
    if (!opened.isOpen())
        return opened.error() != ENOENT;
    if (TestOwnLock(opened.fd()) != LockTest::Free)
        return true;
    // A building file whose name an exchange with its target's is under way
    // for: the exchange holds its note (RenameOverUnchanged).
    const PlainFile note(file + kFoundNoteSuffix, O_RDONLY);
    return note.isOpen() && TestOwnLock(note.fd()) != LockTest::Free;
}

// The work on a hidden file is over: nobody holds it, and it has not changed
// for a minute.
bool workOver(const QString& file, const FileIdentity& found)
{
    return found.plain && olderThanAMinute(found) && !heldByItsWork(file);
}

// Removes a plain file; a link, a folder or anything else under the name stays.
void removePlain(const QString& path)
{
    if (IdentityOf(path).plain)
        ::unlink(encoded(path).constData());
}

// ----------------------------------------------------- notes of exchanges

// What the note of an exchange of names keeps: the file found at the target
// as the engine's lock found it, and the new file, each by device, inode,
// size and modification time.
struct ExchangeNote {
    FileIdentity found;
    FileIdentity incoming;
};

QString noteOf(const QString& building) { return building + kFoundNoteSuffix; }

QByteArray identityLine(const char* key, const FileIdentity& file)
{
    return QByteArray(key) + '\t' + QByteArray::number(quint64(file.device)) + '\t' +
           QByteArray::number(quint64(file.inode)) + '\t' + QByteArray::number(qint64(file.size)) + '\t' +
           QByteArray::number(qint64(file.modifiedNs)) + '\n';
}

QByteArray noteBytes(const ExchangeNote& note)
{
    return kFoundNoteHeader + '\n' + identityLine("found", note.found) + identityLine("new", note.incoming);
}

// The note beside building, when a plain file of the program's own is
// there: complete, in this form, naming two files.
std::optional<ExchangeNote> readNote(const QString& building)
{
    const PlainFile opened(noteOf(building), O_RDONLY);
    const QByteArray bytes = opened.isOpen() ? opened.bytesAt(0, kMaxNoteBytes + 1) : QByteArray();
    const QList<QByteArray> lines = bytes.split('\n');
    if (bytes.size() > kMaxNoteBytes || lines.size() != 4 || lines[0] != kFoundNoteHeader || !lines[3].isEmpty())
        return std::nullopt;
    const auto identity = [](const QByteArray& line, const char* key) -> std::optional<FileIdentity> {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5 || fields[0] != key)
            return std::nullopt;
        bool ok[4] = {};
        FileIdentity file;
        file.exists = file.plain = true;
        file.device = fields[1].toULongLong(&ok[0]);
        file.inode = fields[2].toULongLong(&ok[1]);
        file.size = fields[3].toLongLong(&ok[2]);
        file.modifiedNs = fields[4].toLongLong(&ok[3]);
        return ok[0] && ok[1] && ok[2] && ok[3] ? std::optional(file) : std::nullopt;
    };
    const std::optional<FileIdentity> found = identity(lines[1], "found"), incoming = identity(lines[2], "new");
    if (!found || !incoming || found->inode == incoming->inode)
        return std::nullopt;
    return ExchangeNote{*found, *incoming};
}

// Whether the file now under a building name is the file found at its
// target (else the new file), by what the note or record says of the two:
// by its inode, or, where it is neither's (a disk mounted again that gives
// new inode numbers), by what it holds: a new file is always a database of
// the engine, and nothing but the two ever has the building name.
bool isFileFound(const QString& building, const FileIdentity& now, const FileIdentity& found,
                 const FileIdentity& incoming)
{
    if (!now.plain || now.inode == found.inode || now.inode == incoming.inode)
        return now.plain && now.inode == found.inode;
    return ParseDatabaseHeader(FirstBytesOf(building, kDatabaseHeaderBytes), now.size).pageSize == 0;
}

// Whether a file is as found, by its size and time: not emptied (another
// program that makes a data file of a file empties it first), not written.
bool sameSizeAndTime(const FileIdentity& now, const FileIdentity& found)
{
    return now.plain && found.exists && now.size > 0 && now.size == found.size && now.modifiedNs == found.modifiedNs;
}

// Whether the building name holds, by its note, the file found at its
// target: never removed as a building file is.
bool holdsFileFound(const QString& building)
{
    const std::optional<ExchangeNote> note = readNote(building);
    return note && isFileFound(building, IdentityOf(building), note->found, note->incoming);
}

void removeWithJournals(const QString& building)
{
    if (holdsFileFound(building))
        return;
    for (const char* suffix : kEngineSuffixes)
        removePlain(building + QLatin1String(suffix));
    removePlain(building);
}

// Every name in the folder but "." and "..", as the system lists it: no
// file is looked at (a folder of thousands of files is read in a few calls).
// Empty when the folder cannot be listed.
QStringList namesIn(const QDir& folder)
{
    QStringList names;
    DIR* listing = ::opendir(encoded(folder.path()).constData());
    if (listing == nullptr)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(listing);
    return names;
}

// The hidden files beside target, of those named, whose names match kind.
QStringList namedBeside(const QString& target, const QStringList& names, Kind kind)
{
    const QDir folder(folderOf(target));
    const NamesOf isNamed(target);
    QStringList found;
    for (const QString& name : names)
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

// Copies what the descriptor from holds, from its start, onto the
// descriptor to; 0, or the error number.
int copyBetween(int from, int to)
{
    static constexpr int kChunk = 1 << 16;
    std::vector<char> buffer(kChunk);
    int err = 0;
    for (off_t at = 0; err == 0;) {
        const ssize_t n = ::pread(from, buffer.data(), kChunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        at += n;
        err = writeAll(to, buffer.data(), n);
    }
    return err;
}

// Copies the plain file at source onto the descriptor; 0, or the error number.
int copyOnto(const QString& source, int fd, Links links)
{
    const PlainFile opened(source, O_RDONLY, links);
    if (!opened.isOpen())
        return opened.error();
    return copyBetween(opened.fd(), fd);
}
} // namespace

// ------------------------------------------------------------ BuildingFile

namespace {
// The building files the BuildingFile objects of this process hold, by
// absolute path.
struct LiveBuildingFiles {
    std::mutex mutex;
    QSet<QString> paths;
};

LiveBuildingFiles& liveBuildingFiles()
{
    static LiveBuildingFiles live;
    return live;
}

void noteBuildingFile(const QString& path, bool held)
{
    LiveBuildingFiles& live = liveBuildingFiles();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const std::lock_guard<std::mutex> guard(live.mutex);
    if (held)
        live.paths.insert(absolute);
    else
        live.paths.remove(absolute);
}
} // namespace

bool IsBuildingFileOfThisProcess(const QString& path)
{
    LiveBuildingFiles& live = liveBuildingFiles();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const std::lock_guard<std::mutex> guard(live.mutex);
    return live.paths.contains(absolute);
}

BuildingFile::~BuildingFile()
{
    if (!path_.isEmpty())
        noteBuildingFile(path_, false);
    // Removed while still locked, so that nobody finds it unheld in between.
    if (!path_.isEmpty() && !kept_)
        removeWithJournals(path_);
    for (const int fd : {fd_, lockFd_})
        if (fd >= 0)
            ReleaseDescriptor(fd);
}

namespace {
bool sameFile(int fd, const FileIdentity& named)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && named.plain && named.device == st.st_dev && named.inode == st.st_ino;
}

// Held by every process of the program around the last check that a name
// is free and the rename that takes it, on a file system that can neither
// rename without replacing nor give a file a second name: so that no other
// process of the program takes the name between the two. It is the
// program's own lock on a lock file in the folder (.tanvo-replace-lock),
// made when needed and removed by its holder, so that a folder that may not
// be listed is locked too. It waits while another process holds it, for a
// minute at most. Where it cannot be taken (a write-protected folder, a file
// system without such locks, something else under the lock file's name, a
// holder that does not let go: ETIMEDOUT), held() is false and error() says
// why: the caller renames nothing. Nested holds on one thread are one.
class FolderReplaceLock {
public:
    explicit FolderReplaceLock(const QString& folder);
    ~FolderReplaceLock();
    FolderReplaceLock(const FolderReplaceLock&) = delete;
    FolderReplaceLock& operator=(const FolderReplaceLock&) = delete;
    bool held() const { return held_; }
    // The system's error number when it is not held; ENXIO when something
    // that is not a plain file lies under the lock file's name; ETIMEDOUT
    // when another held it for the longest wait; ECANCELED when the user
    // cancelled the wait.
    int error() const { return error_; }

private:
    QString lockFile() const;

    QString folder_;
    int fd_ = -1;
    bool held_ = false;
    int error_ = 0;
};

// Renames from to to only while no file has the name to: false, with EEXIST
// or the system's error number in err, when it cannot.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to, int* err)
{
    bool done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    // File systems that cannot rename without replacing (NFS) may make a
    // second name instead, which fails as well when the name is taken.
    if (!done && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        done = ::link(from.constData(), to.constData()) == 0;
        if (done)
            ::unlink(from.constData());
        // Neither (a file system without hard links): the name is checked
        // free under the folder's replace lock, which every process of the
        // program takes before it names a file there.
        else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS) {
            const QString name = QFile::decodeName(to);
            const FolderReplaceLock lock(folderOf(name));
            if (!lock.held()) {
                *err = lock.error();
                return false;
            }
            if (IdentityOf(name).exists) {
                *err = EEXIST;
                return false;
            }
            done = ::rename(from.constData(), to.constData()) == 0;
        }
    }
    if (!done)
        *err = errno;
    return done;
}
} // namespace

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
        // The lock on a descriptor of its own, which nothing writes through.
        // A file just made is held by nobody: one that another holds already
        // is another's under the same name, and is left to it. Where the file
        // system takes no such lock, the file is still left alone for its
        // first minute.
        const int lockFd = OpenPlainFile(unlocked, O_RDWR);
        int lockErr = 0;
        const bool ours = lockFd >= 0 && sameFile(lockFd, IdentityOf(unlocked));
        const bool locked = ours && TakeOwnLock(lockFd, false, &lockErr);
        if (!ours || (!locked && (lockErr == EAGAIN || lockErr == EACCES))) {
            if (lockFd >= 0)
                ::close(lockFd);
            ::close(fd);
            continue;
        }
        // Its name only while no file has it: two processes that drew the
        // same letters never take each other's.
        int renameErr = 0;
        if (!renameWithoutReplacing(encoded(unlocked), encoded(named), &renameErr)) {
            ::unlink(encoded(unlocked).constData());
            ::close(fd);
            ::close(lockFd);
            if (renameErr == EEXIST)
                continue;
            *err = renameErr;
            return false;
        }
        path_ = named;
        fd_ = fd;
        lockFd_ = lockFd;
        noteBuildingFile(path_, true);
        return true;
    }
    *err = EEXIST;
    return false;
}

int BuildingFile::copyFrom(const QString& source)
{
    const int err = copyOnto(source, fd_, Links::Followed);
    // Written through the descriptor opened before the file took its name
    // (where the file system gave the name as a second link, a node of its
    // own that may keep the size it had then): the name's attributes are
    // brought up to date before the engine opens the file by it.
    IdentityOf(path_);
    return err;
}

int BuildingFile::copyFrom(const PlainFile& source)
{
    return source.isOpen() ? copyBetween(source.fd(), fd_) : source.error();
}

int BuildingFile::copyBeside(const QString& source, const QString& suffix)
{
    const int fd = ::open(encoded(path_ + suffix).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    const int err = copyOnto(source, fd, Links::NotFollowed);
    return ::close(fd) != 0 && err == 0 ? errno : err;
}

namespace {
// Writes the note of an exchange beside building: made anew, locked on its
// own descriptor, written and put on the disk. The descriptor, which holds
// the lock until it is closed, or -1 with the system's error number in err
// (nothing is left of it).
int writeNote(const QString& building, const ExchangeNote& note, int* err)
{
    const QByteArray name = encoded(noteOf(building));
    const auto made = [&] {
        return ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    };
    int fd = made();
    // One left by an exchange of this very building file, which holds the
    // new file again (the exchange never happened, or was undone): it notes
    // nothing any more.
    if (fd < 0 && errno == EEXIST && !holdsFileFound(building) && IdentityOf(noteOf(building)).plain) {
        ::unlink(name.constData());
        fd = made();
    }
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    int lockErr = 0;
    const QByteArray bytes = noteBytes(note);
    // A file system that takes no such lock leaves it unheld: a read that
    // finds it meanwhile may end the exchange as a stopped one would be.
    TakeOwnLock(fd, false, &lockErr);
    *err = writeAll(fd, bytes.constData(), bytes.size());
    if (*err == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        *err = errno;
    if (*err == 0)
        return fd;
    ::unlink(name.constData());
    ::close(fd);
    return -1;
}
} // namespace

bool FoundFileUnchanged(const FileIdentity& now, const FileIdentity& found)
{
    return now.inode == found.inode && sameSizeAndTime(now, found);
}

int RenameOverUnchanged(const QString& from, const QString& to, const FoundUnchanged& foundUnchanged, bool* putBack)
{
    *putBack = false;
    const QByteArray source = encoded(from), target = encoded(to);
    const auto renamed = [&] { return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno; };
    if (!foundUnchanged)
        return renamed();
    PlainFile incoming(from, O_RDWR);
    const bool held = incoming.isOpen() && HoldEngineLockBytes(incoming.fd());
    // What the two files are, on the disk before their names are exchanged.
    ExchangeNote what{foundUnchanged.identity, incoming.isOpen() ? IdentityOfOpen(incoming.fd()) : IdentityOf(from)};
    if (!what.found.exists)
        what.found = IdentityOf(to);
    int err = 0;
    const int note = writeNote(from, what, &err);
    if (note < 0) {
        if (held)
            LetGoEngineLockBytes(incoming.fd());
        return err;
    }
    const auto exchanged = [&] {
        const int rc = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
        return rc == 0 ? 0 : errno;
    };
    bool noteStays = false; // the file found stays under the building name: the note tells it to the next read
    err = exchanged();
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP) {
        err = renamed(); // NFS, SMB: the last check was made just before
    } else if (err == ENOENT && IdentityOf(from).exists && !IdentityOf(to).exists) {
        // Nothing to replace any more: the name is taken only while free.
        err = 0;
        renameWithoutReplacing(source, target, &err);
    } else if (err == 0 && foundUnchanged.check()) {
        // The file found, gone as the rename would have made it go. Where the
        // system refuses, it stays under the building name, with its note,
        // and the next read removes it: the new file is in place.
        noteStays = ::unlink(source.constData()) != 0;
    } else if (err == 0) {
        // Where the exchange back fails (another program renamed one of the
        // two meanwhile) the new file stays, and the one found is left under
        // the building name with its note: the next read keeps it aside,
        // and says so.
        *putBack = exchanged() == 0;
        noteStays = !*putBack;
    }
    // Removed while still locked, so that nobody finds it unheld in between.
    if (!noteStays)
        ::unlink(encoded(noteOf(from)).constData());
    ::close(note);
    if (held)
        LetGoEngineLockBytes(incoming.fd());
    return err;
}

bool BuildingFile::renameOver(const QString& target, int* err, const FoundUnchanged& foundUnchanged)
{
    bool putBack = false;
    if ((*err = RenameOverUnchanged(path_, target, foundUnchanged, &putBack)) != 0 || putBack)
        return false;
    kept_ = true; // it is the target now
    noteBuildingFile(path_, false);
    SyncFolderOf(target);
    return true;
}

bool BuildingFile::renameToNewName(const QString& name, int* err)
{
    if (!renameWithoutReplacing(encoded(path_), encoded(name), err))
        return false;
    kept_ = true;
    noteBuildingFile(path_, false);
    SyncFolderOf(name);
    return true;
}

// ------------------------------------------------------- FolderReplaceLock

namespace {
// The folders whose lock a thread of this process holds, with the thread:
// the lock keeps out the other threads of the process as it keeps out other
// processes, and a nested hold on the holding thread is the same hold.
std::mutex heldFoldersMutex;
std::map<QString, std::thread::id>& heldFolders()
{
    static std::map<QString, std::thread::id> folders;
    return folders;
}
// Whether a thread of this process holds the lock of folder, and which.
std::optional<std::thread::id> holderOf(const QString& folder)
{
    const std::lock_guard<std::mutex> lock(heldFoldersMutex);
    const auto it = heldFolders().find(folder);
    return it == heldFolders().end() ? std::nullopt : std::optional(it->second);
}
} // namespace

QString FolderReplaceLock::lockFile() const { return QDir(folder_).filePath(kFolderLockName); }

// The lock file is opened by name (which a folder without the right to list
// it allows), locked, and kept only while it is still the file under that
// name: its holder removes it before letting go, and a process that was
// waiting on it then finds the name gone or another file there, and starts
// again with that one.
FolderReplaceLock::FolderReplaceLock(const QString& folder) : folder_(QDir(folder).absolutePath())
{
    if (holderOf(folder_) == std::this_thread::get_id()) {
        held_ = true;
        return;
    }
    const QByteArray name = encoded(lockFile());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A link or a folder under its name is something else.
            const int openErr = errno;
            error_ = openErr == ELOOP || openErr == EISDIR ? ENXIO : openErr;
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            error_ = ENXIO;
            return;
        }
        // Every user who may rename in the folder may take it, also after a kill.
        if (st.st_uid == ::geteuid())
            ::fchmod(fd, 0666);
        int err = 0;
        bool locked = TakeOwnLock(fd, false, &err);
        if (!locked && (err == EAGAIN || err == EACCES))
            locked = TakeOwnLock(fd, true, &err,
                                 QStringLiteral("%1 to let go of the lock of the folder %2 (%3)")
                                     .arg(PartyInTheWay(holderOf(folder_).has_value()),
                                          QDir::toNativeSeparators(folder_), QDir::toNativeSeparators(lockFile())));
        if (!locked) {
            ::close(fd);
            error_ = err;
            return;
        }
        if (sameFile(fd, IdentityOf(lockFile()))) {
            fd_ = fd;
            held_ = true;
            const std::lock_guard<std::mutex> lock(heldFoldersMutex);
            heldFolders()[folder_] = std::this_thread::get_id();
            return;
        }
        ::close(fd);
    }
    error_ = EAGAIN;
}

FolderReplaceLock::~FolderReplaceLock()
{
    if (fd_ < 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(heldFoldersMutex);
        heldFolders().erase(folder_);
    }
    // Still the empty file it locked: it goes while still locked.
    const FileIdentity named = IdentityOf(lockFile());
    if (sameFile(fd_, named) && named.size == 0)
        ::unlink(encoded(lockFile()).constData());
    ::close(fd_);
}

bool FolderCanBeListed(const QString& folder)
{
    DIR* listing = ::opendir(encoded(folder).constData());
    if (!listing)
        return false;
    ::closedir(listing);
    return true;
}

// -------------------------------------------------------------- Set records

namespace {
// How a record names the ways files are put in place.
QString putField(SetFile::Put put)
{
    switch (put) {
    case SetFile::Put::Rename: return QStringLiteral("rename");
    case SetFile::Put::NewName: return QStringLiteral("new");
    case SetFile::Put::Content: return QStringLiteral("content");
    }
    return {};
}

std::optional<SetFile::Put> putOfField(const QString& field)
{
    for (const SetFile::Put put : {SetFile::Put::Rename, SetFile::Put::NewName, SetFile::Put::Content})
        if (field == putField(put))
            return put;
    return std::nullopt;
}

// A digest as a record writes it: hexadecimal digits, none when empty.
std::optional<QByteArray> digestOfField(const QString& field)
{
    static const QRegularExpression hex(QStringLiteral("^([0-9a-f]{2})*$"));
    if (!hex.match(field).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(field.toLatin1());
}

// The identities a record keeps of a file put in place by its name
// (SetFile::identitiesKept), in the field of before.
constexpr quint32 kIdentitiesVersion = 1;

QByteArray identitiesField(const SetFile& f)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kIdentitiesVersion;
    for (const FileIdentity& file : {f.builtAtRecord, f.foundAtRecord})
        out << file.exists << quint64(file.device) << quint64(file.inode) << qint64(file.size)
            << qint64(file.modifiedNs);
    return bytes;
}

bool readIdentities(const QByteArray& bytes, SetFile& f)
{
    QDataStream in(bytes);
    quint32 version = 0;
    in >> version;
    for (FileIdentity* file : {&f.builtAtRecord, &f.foundAtRecord}) {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0;
        in >> file->exists >> device >> inode >> size >> modifiedNs;
        file->plain = file->exists;
        file->device = device;
        file->inode = inode;
        file->size = size;
        file->modifiedNs = modifiedNs;
    }
    f.identitiesKept = in.status() == QDataStream::Ok && in.atEnd() && version == kIdentitiesVersion &&
                       f.builtAtRecord.exists && (f.put == SetFile::Put::Rename) == f.foundAtRecord.exists;
    return f.identitiesKept;
}

// Whether bytes, a record of the sixth version, end with its note.
bool isBeganNote(const QByteArray& bytes)
{
    const QByteArray line = bytes.right(kBeganLine.size() + 2);
    return line.startsWith(kBeganLine.toUtf8()) && (line.at(line.size() - 2) == '0' || line.at(line.size() - 2) == '1') &&
           line.endsWith('\n');
}

// Where the slot of the undone line lies in bytes, a record of the seventh
// version (-1: none).
qsizetype undoneSlotAt(const QByteArray& bytes)
{
    const QByteArray line = '\n' + kUndoneLine.toUtf8();
    const qsizetype at = bytes.lastIndexOf(line);
    if (at < 0 || at + line.size() + kUndoneSlotChars + 1 > bytes.size() ||
        bytes.at(at + line.size() + kUndoneSlotChars) != '\n')
        return -1;
    return at + line.size();
}

// The state a slot keeps (empty: none, or a slot that is no such state).
std::optional<QByteArray> undoneStateIn(const QByteArray& bytes)
{
    const qsizetype at = undoneSlotAt(bytes);
    if (at < 0)
        return std::nullopt;
    const QByteArray slot = bytes.mid(at, kUndoneSlotChars);
    bool ok = false;
    const int length = slot.left(4).toInt(&ok, 16);
    const std::optional<QByteArray> state = digestOfField(QString::fromLatin1(slot.mid(4, 2 * length)));
    if (!ok || length > kUndoneStateBytes || !state ||
        slot.mid(4 + 2 * length) != QByteArray(kUndoneSlotChars - 4 - 2 * length, '0'))
        return std::nullopt;
    return state;
}

// Bytes as every record of the set has them: the undone slot and the note
// left out (each record's own).
QByteArray alikeInEveryRecord(const QByteArray& bytes)
{
    QByteArray alike = bytes.left(bytes.size() - 2);
    if (const qsizetype slot = undoneSlotAt(bytes); slot >= 0)
        alike.remove(slot, kUndoneSlotChars);
    return alike;
}

// What the record at path (a record of the same set as bytes, all else
// alike) notes of its target: that the write into it (of the sixth version;
// of the set, of the seventh) has begun, and the state the program's own
// undo of it left. Nothing where it is no such record.
struct RecordNotes {
    bool began = false;
    QByteArray undone;
};
std::optional<RecordNotes> notesIn(const QString& path, const QByteArray& bytes)
{
    const PlainFile opened(path, O_RDONLY);
    const QByteArray there = opened.isOpen() ? opened.bytesAt(0, kMaxRecordBytes + 1) : QByteArray();
    if (there.size() != bytes.size() || !isBeganNote(there) || alikeInEveryRecord(there) != alikeInEveryRecord(bytes))
        return std::nullopt;
    RecordNotes notes;
    notes.began = there.at(there.size() - 2) == '1';
    if (undoneSlotAt(bytes) >= 0) {
        const std::optional<QByteArray> undone = undoneStateIn(there);
        if (!undone)
            return std::nullopt;
        notes.undone = *undone;
    }
    return notes;
}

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
        text += QStringLiteral("record\t") + recordField(nameOf(r.path)) + QLatin1Char('\n');
    for (const SetFile& f : files)
        text += QStringLiteral("file\t") + recordField(nameOf(f.building)) + QLatin1Char('\t') +
                recordField(nameOf(f.target)) + QLatin1Char('\t') + putField(f.put) + QLatin1Char('\t') +
                QString::fromLatin1(
                    (f.put != SetFile::Put::Content && f.identitiesKept ? identitiesField(f) : f.before).toHex()) +
                QLatin1Char('\t') + QString::fromLatin1(f.after.toHex()) + QLatin1Char('\t') +
                (f.beforeIsState ? QStringLiteral("state") : QStringLiteral("digests")) + QLatin1Char('\t') +
                QString::fromLatin1(f.pagesBefore.toHex()) + QLatin1Char('\n');
    text += kUndoneLine + QString(kUndoneSlotChars, QLatin1Char('0')) + QLatin1Char('\n');
    text += kBeganLine + QStringLiteral("0\n");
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
    // Every record's name on the disk before the set writes any target.
    SyncFolderOf(records.front().path);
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

int NoteSetWriteBegins(const QStringList& records)
{
    for (const QString& record : records) {
        // Opened as a plain file only: anything else put at its name (a
        // pipe) is refused at once, never waited on.
        PlainFile file(record, O_WRONLY);
        if (!file.isOpen())
            return file.error();
        struct stat st {};
        int err = ::fstat(file.fd(), &st) != 0 ? errno : 0;
        if (err == 0 && st.st_size < 2)
            err = EINVAL;
        if (err == 0 && ::pwrite(file.fd(), "1", 1, st.st_size - 2) != 1)
            err = errno != 0 ? errno : EIO;
        if (err != 0)
            return err;
    }
    return 0;
}

int NoteOwnUndo(const QStringList& records, const QString& target, const QByteArray& state)
{
    if (state.size() > kUndoneStateBytes)
        return EINVAL;
    for (const QString& record : records) {
        if (folderOf(record) != folderOf(target) || !NamesOf(target)(Kind::Record, nameOf(record)))
            continue;
        PlainFile file(record, O_RDWR);
        if (!file.isOpen())
            return file.error();
        const QByteArray bytes = file.bytesAt(0, kMaxRecordBytes + 1);
        const qsizetype at = undoneSlotAt(bytes);
        if (at < 0)
            return EINVAL;
        QByteArray slot = QByteArray::number(qulonglong(state.size()), 16).rightJustified(4, '0') + state.toHex();
        slot += QByteArray(kUndoneSlotChars - slot.size(), '0');
        // In place, over bytes the record has: nothing for a full disk to
        // refuse. On the disk before the set goes on.
        if (::pwrite(file.fd(), slot.constData(), size_t(slot.size()), at) != slot.size())
            return errno != 0 ? errno : EIO;
        return ::fdatasync(file.fd()) == 0 || errno == EINVAL ? 0 : errno;
    }
    return ENOENT;
}

std::optional<OwnSet> ReadOwnSet(const QString& record)
{
    const QFileInfo info(record);
    const QDir folder = info.absoluteDir();
    const PlainFile opened(record, O_RDONLY);
    if (!opened.isOpen())
        return std::nullopt;
    const QByteArray bytes = opened.bytesAt(0, kMaxRecordBytes + 1);
    if (bytes.size() > kMaxRecordBytes)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() ||
        (lines.front() != kSetHeader && lines.front() != kTargetBeganSetHeader && lines.front() != kStatesSetHeader &&
         lines.front() != kDigestsSetHeader && lines.front() != kEncodedNamesSetHeader &&
         lines.front() != kPlainNamesSetHeader && lines.front() != kFirstSetHeader))
        return std::nullopt;
    const bool withPages = lines.front() == kSetHeader;
    const bool withBegan = withPages || lines.front() == kTargetBeganSetHeader;
    if (withBegan && (lines.size() < 2 || !isBeganNote(bytes)))
        return std::nullopt;
    const bool withStates = withBegan || lines.front() == kStatesSetHeader;
    const bool withPuts = withStates || lines.front() == kDigestsSetHeader;
    const bool encodedNames = withPuts || lines.front() == kEncodedNamesSetHeader;
    const bool byPath = lines.front() == kFirstSetHeader;
    // The record's folder, by what it is on the disk: a path to it through a
    // link is the same folder.
    const FileIdentity folderFound = IdentityOf(folder.absolutePath(), Links::Followed);
    const auto inRecordsFolder = [&](const QString& path) {
        const FileIdentity named = IdentityOf(path, Links::Followed);
        return named.exists && folderFound.exists && named.device == folderFound.device &&
               named.inode == folderFound.inode;
    };
    // The name a field gives, or empty when it names anything outside the record's folder.
    const auto nameIn = [&](const QString& field) {
        if (encodedNames) {
            const QString name = nameOfField(field);
            return isBareName(name) ? name : QString();
        }
        if (!byPath)
            return isBareName(field, false) ? field : QString();
        const QFileInfo named(field);
        return named.isAbsolute() && isBareName(named.fileName(), false) && inRecordsFolder(named.absolutePath())
                   ? named.fileName()
                   : QString();
    };
    QStringList recordNames;
    std::vector<std::pair<QString, QString>> fileNames; // building, target
    std::vector<SetFile> ways;                          // how each is put in place
    if (withPages && (lines.size() < 3 || !lines[lines.size() - 2].startsWith(kUndoneLine) ||
                      undoneSlotAt(bytes) < 0 || !undoneStateIn(bytes)))
        return std::nullopt;
    for (const QString& line : lines.mid(1, lines.size() - (withPages ? 3 : withBegan ? 2 : 1))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 2 && fields[0] == QLatin1String("record") && !nameIn(fields[1]).isEmpty()) {
            recordNames << nameIn(fields[1]);
            continue;
        }
        if (fields.size() != (withPages ? 8 : withStates ? 7 : withPuts ? 6 : 3) ||
            fields[0] != QLatin1String("file") || nameIn(fields[1]).isEmpty() || nameIn(fields[2]).isEmpty())
            return std::nullopt;
        fileNames.emplace_back(nameIn(fields[1]), nameIn(fields[2]));
        SetFile way;
        if (withPuts) {
            const std::optional<SetFile::Put> put = putOfField(fields[3]);
            const std::optional<QByteArray> before = digestOfField(fields[4]);
            const std::optional<QByteArray> after = digestOfField(fields[5]);
            way.beforeIsState = withStates && fields[6] == QLatin1String("state");
            if (!put || !before || !after || (withStates && !way.beforeIsState && fields[6] != QLatin1String("digests")) ||
                (*put == SetFile::Put::Content && (way.beforeIsState ? before->isEmpty() : after->isEmpty())))
                return std::nullopt;
            way.put = *put;
            way.overNoDataFileOnly = true;
            // A file put in place by its name: the identities this version
            // keeps, none in those of earlier versions.
            if (*put != SetFile::Put::Content && !before->isEmpty() && !readIdentities(*before, way))
                return std::nullopt;
            if (*put == SetFile::Put::Content)
                way.before = *before;
            way.after = *after;
            if (withPages) {
                const std::optional<QByteArray> pages = digestOfField(fields[7]);
                if (!pages)
                    return std::nullopt;
                way.pagesBefore = *pages;
            }
        }
        ways.push_back(way);
    }
    // One building file and one record a target, each of the target's own
    // name, and this record among them.
    if (fileNames.empty() || static_cast<std::size_t>(recordNames.size()) != fileNames.size() ||
        !recordNames.contains(info.fileName()))
        return std::nullopt;
    QSet<QString> targets, recorded;
    for (const auto& [building, target] : fileNames) {
        if (targets.contains(target) || !NamesOf(target)(Kind::Building, building))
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
        const FileIdentity found = IdentityOf(set.records.back());
        set.complete = set.complete && found.plain;
        // A record whose name holds anything but a plain file (a pipe, a
        // link, a folder) is no record: it is never opened, nor removed.
        if (found.exists && !found.plain)
            set.notRecords << set.records.back();
        // The note of each record, which holds all the rest as this record
        // does: any one that says the set began to write its targets says
        // it of the set, whatever became of the others.
        if (withBegan && found.plain)
            if (const std::optional<RecordNotes> notes = notesIn(set.records.back(), bytes))
                set.begun = set.begun || notes->began;
    }
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        const auto& [buildingName, targetName] = fileNames[i];
        SetFile f = ways[i];
        // The state the program's own undo left in this target, as its own
        // record keeps it.
        if (withPages)
            for (const QString& name : recordNames)
                if (NamesOf(folder.filePath(targetName))(Kind::Record, name))
                    if (const std::optional<RecordNotes> notes = notesIn(folder.filePath(name), bytes))
                        f.undoneState = notes->undone;
        f.building = folder.filePath(buildingName);
        f.target = folder.filePath(targetName);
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

QStringList NamesBeside(const QString& target) { return namesIn(QDir(folderOf(target))); }

QStringList SetRecordsBeside(const QString& target, const QStringList& names)
{
    QStringList records;
    for (const QString& record : namedBeside(target, names, Kind::Record))
        if (IdentityOf(record).plain)
            records << record;
    return records;
}

bool SetFileMayBePlaced(const SetFile& file)
{
    const FileIdentity building = IdentityOf(file.building);
    const FileIdentity target = IdentityOf(file.target);
    return building.plain && (!target.exists || target.plain) && folderOf(file.building) == folderOf(file.target) &&
           NamesOf(file.target)(Kind::Building, nameOf(file.building)) && !heldByItsWork(file.building);
}

namespace {
// Keeps the file under building aside, under a name of its own that no file
// has ("T.before-recovery", numbered from 2 when one is taken, as a settle
// keeps a file: KeptCopyName), never replacing one; the folder synced after
// it. The name, or empty where it could not be kept.
QString keepAside(const QString& building, const QString& target)
{
    for (int n = 1; n <= kKeptNames; ++n) {
        const QString name = KeptCopyName(target, n);
        bool taken = false;
        for (const QString& extension : {QString(), QStringLiteral(".journal"), QStringLiteral(".wal")})
            taken = taken || IdentityOf(name + extension).exists;
        if (taken)
            continue;
        int err = 0;
        if (renameWithoutReplacing(encoded(building), encoded(name), &err)) {
            SyncFolderOf(name);
            return name;
        }
        if (err != EEXIST)
            return {};
    }
    return {};
}

// Ends the file found at target that lies under building: removed where
// it is as found (what the exchange would have done), else kept aside; with
// nothing known of what it was (found empty), kept aside.
FoundFileEnd endFileFound(const QString& building, const QString& target, const FileIdentity& found,
                          const FileIdentity& incoming)
{
    FoundFileEnd end;
    const FileIdentity now = IdentityOf(building);
    const FileIdentity there = IdentityOf(target);
    end.newInPlace = there.plain && incoming.exists && there.inode == incoming.inode;
    if (sameSizeAndTime(now, found)) {
        removePlain(building);
        SyncFolderOf(target);
        end.end = FoundFileEnd::End::Removed;
        return end;
    }
    end.change = !found.exists ? FoundChange::Unproven : now.size == 0 ? FoundChange::Emptied : FoundChange::Changed;
    end.keptAs = keepAside(building, target);
    end.end = end.keptAs.isEmpty() ? FoundFileEnd::End::NotNow : FoundFileEnd::End::Kept;
    return end;
}

// The end of the file found that the note beside building tells of, once
// nobody holds the note: the note then goes, unless the file found could
// not be kept aside now. None where building holds the new file.
FoundFileEnd endByNote(const QString& building, const QString& target, const ExchangeNote& note)
{
    const QString noted = noteOf(building);
    if (heldByItsWork(noted))
        return {FoundFileEnd::End::NotNow};
    if (!isFileFound(building, IdentityOf(building), note.found, note.incoming)) {
        removePlain(noted);
        return {};
    }
    const FoundFileEnd end = endFileFound(building, target, note.found, note.incoming);
    if (end.end != FoundFileEnd::End::NotNow)
        removePlain(noted);
    return end;
}
} // namespace

FoundFileEnd FinishStoppedExchange(const SetFile& file)
{
    if (file.put != SetFile::Put::Rename || !SetFileMayBePlaced(file))
        return {};
    if (const std::optional<ExchangeNote> note = readNote(file.building))
        return endByNote(file.building, file.target, *note);
    if (file.identitiesKept)
        return isFileFound(file.building, IdentityOf(file.building), file.foundAtRecord, file.builtAtRecord)
                   ? endFileFound(file.building, file.target, file.foundAtRecord, file.builtAtRecord)
                   : FoundFileEnd();
    // A record of an earlier version, which keeps nothing of the file found.
    const auto database = [](const QString& path) {
        return ParseDatabaseHeader(FirstBytesOf(path, kDatabaseHeaderBytes), IdentityOf(path).size).pageSize != 0;
    };
    if (database(file.building) || !database(file.target))
        return {};
    return endFileFound(file.building, file.target, {}, {});
}

std::vector<std::pair<QString, FoundFileEnd>> FinishStoppedExchanges(const QString& target, const QStringList& names,
                                                                     const QStringList& keep)
{
    std::vector<std::pair<QString, FoundFileEnd>> ends;
    const QDir folder(folderOf(target));
    const NamesOf isNamed(target);
    for (const QString& name : names) {
        if (!isNamed.mayBeOne(name) || !name.endsWith(kFoundNoteSuffix))
            continue;
        const QString building = folder.filePath(name.chopped(kFoundNoteSuffix.size()));
        if (!isNamed(Kind::Building, nameOf(building)) || keep.contains(building))
            continue;
        // A note not complete (its exchange never came) is left to the sweep.
        if (const std::optional<ExchangeNote> note = readNote(building)) {
            const FoundFileEnd end = endByNote(building, target, *note);
            if (end.end != FoundFileEnd::End::None)
                ends.emplace_back(target, end);
        }
    }
    return ends;
}

bool PlaceSetFile(const SetFile& file, int* err, const FoundUnchanged& foundUnchanged, bool* putBack)
{
    *err = 0;
    bool found = false;
    if (putBack)
        *putBack = false;
    if (!IdentityOf(file.building).exists)
        return true; // put in place already
    if (!SetFileMayBePlaced(file))
        return false;
    if (file.put == SetFile::Put::NewName
            ? !renameWithoutReplacing(encoded(file.building), encoded(file.target), err)
            : (*err = RenameOverUnchanged(file.building, file.target, foundUnchanged, &found)) != 0 || found) {
        if (putBack)
            *putBack = found;
        return false;
    }
    SyncFolderOf(file.target);
    return true;
}

void RemoveSet(const OwnSet& set, bool undo, bool finished)
{
    if (undo || finished)
        for (const SetFile& f : set.files) {
            const FileIdentity found = IdentityOf(f.building);
            if (NamesOf(f.target)(Kind::Building, nameOf(f.building)) &&
                (finished ? found.plain && !heldByItsWork(f.building) : workOver(f.building, found)))
                removeWithJournals(f.building);
        }
    for (const QString& record : set.records)
        removePlain(record);
}

void RemoveWorkLeftOver(const QString& target, const QStringList& names, const QStringList& keep)
{
    const QDir folder(folderOf(target));
    const NamesOf isNamed(target);
    QStringList going;
    for (const QString& name : names) {
        if (!isNamed.mayBeOne(name))
            continue;
        const QString path = folder.filePath(name);
        if (isNamed(Kind::PendingRecord, name)) {
            const FileIdentity found = IdentityOf(path);
            if (found.plain && olderThanAMinute(found))
                going << path; // a record whose writing was killed
            continue;
        }
        if (isNamed(Kind::Unlocked, name)) {
            if (workOver(path, IdentityOf(path)))
                going << path; // a save died before it locked its file
            continue;
        }
        // A journal, or the note of an exchange, belongs to the building
        // file whose name it extends.
        QString owner = path;
        for (const QString& suffix :
             {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"), kFoundNoteSuffix})
            if (name.endsWith(suffix) && isNamed(Kind::Building, name.chopped(suffix.size())))
                owner = path.chopped(suffix.size());
        if (!isNamed(Kind::Building, nameOf(owner)) || keep.contains(owner))
            continue;
        const FileIdentity found = IdentityOf(path);
        if (!found.plain)
            continue;
        // The file found at the target that a stopped exchange left there
        // (FinishStoppedExchanges could not keep it aside), and its note.
        if (holdsFileFound(owner))
            continue;
        const FileIdentity ownerFound = owner == path ? found : IdentityOf(owner);
        const bool over = ownerFound.exists ? workOver(owner, ownerFound) : olderThanAMinute(found);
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
