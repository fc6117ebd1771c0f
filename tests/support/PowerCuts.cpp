/*
 * Notes what this program does to the files of one folder, then lays out the states a power cut
 * could have left there. The C library's calls for opening, writing, cutting, syncing, renaming
 * and removing files are defined here in front of the library's own, and note what succeeds while
 * a recording runs. start takes the folder as the base; stop ends the noting and checks the replay
 * against the folder; the states are asked for and laid out after that. Names and file contents
 * are separate units: a state keeps a first part of a unit's changes, at least up to its last
 * sync.
 */
#include "PowerCuts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// ------------------------------------------------------------- the record

namespace {
// The recording under way (one at a time), and its lock: the calls of
// every thread are noted as they return.
std::mutex recordingMutex;
// Set by start and cleared by stop under the lock. A hook must look at it again once it holds the
// lock, since a stop may have come after its test of recordingOn.
RecordedChanges* recording = nullptr;
// Lets a call pass straight to the library, without the lock, when nothing is recorded.
std::atomic<bool> recordingOn{false};
// The folder is known by device and inode, so another spelling of its path still matches. Both are
// set before recordingOn turns true, which is why the hooks read them without the lock.
dev_t folderDevice = 0;
ino_t folderInode = 0;
// A call noted is made by the hook itself, not noted again.
thread_local bool insideHook = false;

using Kind = RecordedChanges::Change::Kind;

// The program's building files, and the journals of one (HiddenFiles.h):
// nobody's file until it takes another name.
bool isBuildingName(const QString& name)
{
    // Matches ".a.db.tanvo-Ab12Cd" and ".a.db.tanvo-Ab12Cd-wal", but not "a.db-wal", which has no
    // leading dot and no such middle part.
    static const QRegularExpression building(
        QStringLiteral("^\\..+\\.tanvo[-~][A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
    return building.match(name).hasMatch();
}

// The engine's shared-memory index of its log is written through a memory mapping, which no hook
// here sees, and the engine builds it again from the log. So it is left out of the comparisons and
// of the states laid out.
bool isLogIndex(const QString& name) { return name.endsWith(QLatin1String("-shm")); }

QByteArray allBytes(const QString& path)
{
    // A file that cannot be opened gives the same empty bytes as an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The modification time of the file open on fd, in nanoseconds; -1 when
// it cannot be had.
qint64 modifiedNsOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
}
} // namespace

// What the hooks below call: whether a descriptor or a name is the
// recording's, and the notes. Each holds the recording's lock only for its
// own bookkeeping, never across the library's call.
struct RecordingHook {
    // The file unit of the descriptor, 0 when it is no file of the folder;
    // -1 when it is the folder itself.
    static int unitOf(int fd)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return 0;
        // A sync of the folder comes through a descriptor of the directory, so the folder needs an
        // answer of its own; other directories count as no file of the recording.
        if (S_ISDIR(st.st_mode))
            return st.st_dev == folderDevice && st.st_ino == folderInode ? -1 : 0;
        const std::lock_guard<std::mutex> lock(recordingMutex);
        if (!recording)
            return 0;
        // Looked up by identity, so a descriptor opened before a rename still leads to the same
        // unit. A file the record has not met gives 0, and its writes are not noted.
        const auto it = recording->units_.find({st.st_dev, st.st_ino});
        return it == recording->units_.end() ? 0 : it->second;
    }

    // Whether path (relative to dirfd) names an entry of the folder: its
    // name there in *name. Its folder is looked up, not spelt.
    static bool inFolder(int dirfd, const char* path, QString* name)
    {
        if (!path)
            return false;
        const std::string p(path);
        // "a.db" gives the parent "." (taken from dirfd), "/a.db" gives "/", and "/tmp/w/a.db"
        // gives "/tmp/w" with the base "a.db". A path that ends in a slash leaves an empty base
        // and is refused below.
        const std::size_t slash = p.find_last_of('/');
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
        const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
        struct stat st {};
        if (base.empty() || ::fstatat(dirfd, parent.c_str(), &st, 0) != 0 || st.st_dev != folderDevice ||
            st.st_ino != folderInode)
            return false;
        *name = QFile::decodeName(QByteArray::fromStdString(base));
        return true;
    }

    static void note(RecordedChanges::Change change)
    {
        const std::lock_guard<std::mutex> lock(recordingMutex);
        if (recording)
            recording->note(std::move(change));
    }
    // Notes a file made under name, open on fd.
    static void made(int fd, const QString& name)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return;
        // The new unit and the change that names it are made under one lock, so no other thread's
        // change can be noted between them.
        const std::lock_guard<std::mutex> lock(recordingMutex);
        if (!recording)
            return;
        RecordedChanges::Change c;
        c.kind = Kind::Create;
        c.name = name;
        // file is the unit the name leads to. The new file starts with no bytes, so its content
        // needs no change of its own.
        c.file = recording->unitOfNewFile(st.st_dev, st.st_ino);
        recording->note(std::move(c));
    }
    // The test's seam, before a call of the folder's is made.
    static void before()
    {
        // The function is copied under the lock and called without it: the mutex is not recursive,
        // and a seam that reached stop with the lock held would wait for itself. The hook's guard
        // is still set meanwhile, so what the seam does on this thread is not recorded.
        std::function<void()> seam;
        {
            const std::lock_guard<std::mutex> lock(recordingMutex);
            if (recording)
                seam = recording->beforeEach_;
        }
        if (seam)
            seam();
    }
    // Collects what the replay cannot model, so that a test can see that the record is incomplete.
    static void unfollowed(const QString& what)
    {
        const std::lock_guard<std::mutex> lock(recordingMutex);
        if (recording)
            recording->unfollowed_ << what;
    }
};

namespace {
// Whether a call is to be looked at: a recording runs, and the call is not
// one the hooks make themselves.
class Hooked {
public:
    Hooked() : active_(recordingOn.load() && !insideHook)
    {
        if (active_)
            insideHook = true;
    }
    ~Hooked()
    {
        // Only the guard that set the flag clears it. A hook reached from within another hook must
        // leave it set, or the rest of the outer one would begin to note its own calls.
        if (active_)
            insideHook = false;
    }
    explicit operator bool() const { return active_; }

private:
    bool active_;
};

// RTLD_NEXT finds the definition after this program's own, which is the library's; a plain call by
// name would come back to the hook. Each hook keeps the result in a static, so the lookup is made
// once.
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// An open through the library's call real: a file made in the folder, or
// one whose content the open cut, is noted.
template <typename Open>
int hookedOpen(Open real, int dirfd, const char* path, int flags, mode_t mode)
{
    Hooked hooked;
    QString name;
    if (!hooked || !RecordingHook::inFolder(dirfd, path, &name))
        return real(dirfd, path, flags, mode);
    // Asked before the open, since afterwards a file just made looks like one that was there. A
    // symbolic link is not followed: the name itself counts as existing.
    struct stat before {};
    const bool existed = ::fstatat(dirfd, path, &before, AT_SYMLINK_NOFOLLOW) == 0;
    // The seam is for calls that change something: an open that only reads, or opens an existing
    // file without cutting it, does not reach it.
    if ((!existed && (flags & O_CREAT)) || ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY))
        RecordingHook::before();
    const int fd = real(dirfd, path, flags, mode);
    if (fd < 0)
        return fd;
    // The notes make system calls of their own, which may change errno; the caller must find the
    // value the real call left.
    const int saved = errno;
    if (!existed && (flags & O_CREAT)) {
        RecordingHook::made(fd, name);
    } else if ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY) {
        // A file that existed and was opened with O_TRUNC is noted as a cut to length 0. One just
        // made needs no such note, as it starts empty.
        if (const int unit = RecordingHook::unitOf(fd); unit > 0)
            RecordingHook::note({Kind::Cut, unit, 0, {}, {}, {}, 0, modifiedNsOf(fd)});
    }
    errno = saved;
    return fd;
}

// A write of bytes at offset (-1: where the descriptor stands) through fd.
template <typename Write>
ssize_t hookedWrite(int fd, const QByteArray& bytes, off_t offset, Write write)
{
    Hooked hooked;
    const int unit = hooked ? RecordingHook::unitOf(fd) : 0;
    if (unit <= 0)
        return write();
    off_t at = offset;
    // The place must be found before the write, which moves the position. With O_APPEND the bytes
    // go to the end whatever the position is, so the size is taken: in a file of 100 bytes, 20
    // more are noted at 100.
    if (at < 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        struct stat st {};
        at = (flags >= 0 && (flags & O_APPEND) && ::fstat(fd, &st) == 0) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    }
    RecordingHook::before();
    const ssize_t n = write();
    const int saved = errno;
    if (n > 0) // a copy: bytes may be the caller's buffer
        RecordingHook::note(
            {Kind::Write, unit, qint64(at), QByteArray(bytes.constData(), qsizetype(n)), {}, {}, 0, modifiedNsOf(fd)});
    errno = saved;
    return n;
}

// Joins the pieces of a vectored write in their order, so that it is noted as one write. If the
// call wrote less than all of them, hookedWrite keeps just the first n bytes.
QByteArray gathered(const struct iovec* iov, int count)
{
    QByteArray bytes;
    for (int k = 0; k < count; ++k)
        bytes.append(static_cast<const char*>(iov[k].iov_base), qsizetype(iov[k].iov_len));
    return bytes;
}

int hookedCut(int fd, off_t size, int (*real)(int, off_t))
{
    Hooked hooked;
    const int unit = hooked ? RecordingHook::unitOf(fd) : 0;
    if (unit > 0)
        RecordingHook::before();
    const int rc = real(fd, size);
    const int saved = errno;
    // Only a cut that succeeded is noted; a failed one left the file as it was and would spoil the
    // replay.
    if (rc == 0 && unit > 0)
        RecordingHook::note({Kind::Cut, unit, qint64(size), {}, {}, {}, 0, modifiedNsOf(fd)});
    errno = saved;
    return rc;
}

int hookedSync(int fd, int (*real)(int))
{
    Hooked hooked;
    const int unit = hooked ? RecordingHook::unitOf(fd) : 0;
    if (unit != 0)
        RecordingHook::before();
    const int rc = real(fd);
    const int saved = errno;
    // A sync is noted only on success, because statesAt takes everything before it as certain to
    // survive. The folder's sync goes to unit 0, the unit of the names, and a file's to its own.
    if (rc == 0 && unit != 0)
        RecordingHook::note({unit < 0 ? Kind::FolderSync : Kind::Sync, unit < 0 ? 0 : unit, 0, {}, {}, {}, 0});
    errno = saved;
    return rc;
}

// A rename (or, with link, a second name) from one name to another.
int hookedRename(int fromDir, const char* from, int toDir, const char* to, bool link, bool exchange,
                 const std::function<int()>& real)
{
    Hooked hooked;
    QString fromName, toName;
    const bool fromIn = hooked && RecordingHook::inFolder(fromDir, from, &fromName);
    const bool toIn = hooked && RecordingHook::inFolder(toDir, to, &toName);
    if (fromIn || toIn)
        RecordingHook::before();
    const int rc = real();
    const int saved = errno;
    if (rc == 0 && (fromIn || toIn)) {
        // With one end outside the folder the replay lacks either the file that came in or the
        // place it went to, so the call is reported instead of modelled.
        if (fromIn != toIn)
            RecordingHook::unfollowed(QStringLiteral("%1 %2 -> %3").arg(link ? "link" : "rename", from, to));
        else
            RecordingHook::note(
                {link ? Kind::Link : exchange ? Kind::Exchange : Kind::Rename, 0, 0, {}, fromName, toName, 0});
    }
    errno = saved;
    return rc;
}

int hookedRemove(int dirfd, const char* path, const std::function<int()>& real)
{
    Hooked hooked;
    QString name;
    struct stat st {};
    // The name is looked at before the call, as it is gone afterwards. Directories are passed
    // over, because the record holds names of files only.
    const bool in = hooked && RecordingHook::inFolder(dirfd, path, &name) &&
                    ::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
    if (in)
        RecordingHook::before();
    const int rc = real();
    const int saved = errno;
    if (rc == 0 && in)
        RecordingHook::note({Kind::Remove, 0, 0, {}, name, {}, 0});
    errno = saved;
    return rc;
}

mode_t modeOf(int flags, va_list args)
{
    // The mode may be read only when the caller passed one, that is with O_CREAT or O_TMPFILE.
    // O_TMPFILE contains the bit of O_DIRECTORY, so the whole mask is compared; a test for any bit
    // would take a plain directory open for it.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}
} // namespace

// The C library's calls that change a file or a name, as this program
// defines them: each notes what it changed in the folder recorded, then
// (or first) calls the library's own.
extern "C" {
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    return hookedOpen([](int, const char* p, int f, mode_t m) { return real(p, f, m); }, AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    return hookedOpen([](int, const char* p, int f, mode_t m) { return real(p, f, m); }, AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return hookedOpen([](int d, const char* p, int f, mode_t m) { return real(d, p, f, m); }, dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    return hookedOpen([](int d, const char* p, int f, mode_t m) { return real(d, p, f, m); }, dirfd, path, flags, mode);
}
// Goes through the open defined above, so the file made or cut is noted there and only once.
int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
int creat64(const char* path, mode_t mode) { return open64(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }
// The checked forms the library's headers call where flags are not known
// when the program is built (never with O_CREAT).
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }
int __openat_2(int dirfd, const char* path, int flags) { return openat(dirfd, path, flags); }
int __openat64_2(int dirfd, const char* path, int flags) { return openat64(dirfd, path, flags); }

ssize_t write(int fd, const void* buffer, size_t count)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    // Tested here as well as in Hooked, so that an ordinary write costs no more than this load and
    // the real call.
    if (!recordingOn.load())
        return real(fd, buffer, count);
    return hookedWrite(fd, QByteArray::fromRawData(static_cast<const char*>(buffer), qsizetype(count)), -1,
                       [&] { return real(fd, buffer, count); });
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (!recordingOn.load())
        return real(fd, buffer, count, offset);
    return hookedWrite(fd, QByteArray::fromRawData(static_cast<const char*>(buffer), qsizetype(count)), offset,
                       [&] { return real(fd, buffer, count, offset); });
}
ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (!recordingOn.load())
        return real(fd, buffer, count, offset);
    return hookedWrite(fd, QByteArray::fromRawData(static_cast<const char*>(buffer), qsizetype(count)), offset,
                       [&] { return real(fd, buffer, count, offset); });
}
ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (!recordingOn.load())
        return real(fd, iov, count);
    // The pieces are copied together before the call, which is why this is reached only while a
    // recording runs.
    return hookedWrite(fd, gathered(iov, count), -1, [&] { return real(fd, iov, count); });
}
ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    if (!recordingOn.load())
        return real(fd, iov, count, offset);
    return hookedWrite(fd, gathered(iov, count), offset, [&] { return real(fd, iov, count, offset); });
}
ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int, off64_t)>("pwritev64");
    if (!recordingOn.load())
        return real(fd, iov, count, offset);
    return hookedWrite(fd, gathered(iov, count), offset, [&] { return real(fd, iov, count, offset); });
}

int ftruncate(int fd, off_t size)
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return recordingOn.load() ? hookedCut(fd, size, real) : real(fd, size);
}
int ftruncate64(int fd, off64_t size)
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate64");
    return recordingOn.load() ? hookedCut(fd, size, real) : real(fd, size);
}
int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    return recordingOn.load() ? hookedSync(fd, real) : real(fd);
}
int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    return recordingOn.load() ? hookedSync(fd, real) : real(fd);
}

int rename(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (!recordingOn.load())
        return real(from, to);
    return hookedRename(AT_FDCWD, from, AT_FDCWD, to, false, false, [&] { return real(from, to); });
}
int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    if (!recordingOn.load())
        return real(fromDir, from, toDir, to);
    return hookedRename(fromDir, from, toDir, to, false, false, [&] { return real(fromDir, from, toDir, to); });
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (!recordingOn.load())
        return real(fromDir, from, toDir, to, flags);
    // Only an exchange needs a kind of its own. With RENAME_NOREPLACE a call that succeeds has
    // moved the name as a plain rename does.
    return hookedRename(fromDir, from, toDir, to, false, (flags & RENAME_EXCHANGE) != 0,
                        [&] { return real(fromDir, from, toDir, to, flags); });
}
int link(const char* from, const char* to)
{
    static const auto real = next<int (*)(const char*, const char*)>("link");
    if (!recordingOn.load())
        return real(from, to);
    return hookedRename(AT_FDCWD, from, AT_FDCWD, to, true, false, [&] { return real(from, to); });
}
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (!recordingOn.load())
        return real(fromDir, from, toDir, to, flags);
    return hookedRename(fromDir, from, toDir, to, true, false, [&] { return real(fromDir, from, toDir, to, flags); });
}
int unlink(const char* path)
{
    static const auto real = next<int (*)(const char*)>("unlink");
    if (!recordingOn.load())
        return real(path);
    return hookedRemove(AT_FDCWD, path, [&] { return real(path); });
}
int unlinkat(int dirfd, const char* path, int flags)
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    if (!recordingOn.load())
        return real(dirfd, path, flags);
    return hookedRemove(dirfd, path, [&] { return real(dirfd, path, flags); });
}
int remove(const char* path)
{
    static const auto real = next<int (*)(const char*)>("remove");
    if (!recordingOn.load())
        return real(path);
    // If the library's remove comes back through unlink, the guard is already set and the removal
    // is still noted once.
    return hookedRemove(AT_FDCWD, path, [&] { return real(path); });
}
int mkdir(const char* path, mode_t mode)
{
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    Hooked hooked;
    QString name;
    // The replay knows files but no directories inside the folder, so one made there is reported
    // as not followed.
    const bool in = hooked && RecordingHook::inFolder(AT_FDCWD, path, &name);
    const int rc = real(path, mode);
    if (rc == 0 && in)
        RecordingHook::unfollowed(QStringLiteral("mkdir %1").arg(path));
    return rc;
}
} // extern "C"

// ------------------------------------------------------ RecordedChanges

RecordedChanges::~RecordedChanges()
{
    // Ends a recording still under way, so that no hook is left with a pointer to an object that
    // is gone.
    stop();
    if (!keptAs_.empty())
        QDir(folder_ + QStringLiteral("-kept")).removeRecursively();
}

int RecordedChanges::unitOfNewFile(dev_t device, ino_t inode)
{
    const int unit = int(byUnit_.size());
    byUnit_.emplace_back();
    // Overwrites the entry of an earlier file with the same inode: the file system may give a
    // removed file's number to a new one, and later writes must go to the new unit.
    units_[{device, inode}] = unit;
    return unit;
}

// Each change is held once, in the order of all calls, and its index is added to its unit's list.
// Those lists therefore rise, which statesAt relies on. The hooks call this with the lock held.
void RecordedChanges::note(Change change)
{
    const int index = int(changes_.size());
    byUnit_[std::size_t(change.unit)].push_back(index);
    changes_.push_back(std::move(change));
}

void RecordedChanges::start(const QString& folder, std::function<void()> beforeEach)
{
    folder_ = QDir(folder).absolutePath();
    beforeEach_ = std::move(beforeEach);
    changes_.clear();
    // Unit 0 is made first and belongs to the folder's names; files get numbers from 1.
    byUnit_.assign(1, {});
    initialNames_.clear();
    initialBytes_.clear();
    initialTimes_.clear();
    units_.clear();
    unfollowed_.clear();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder_).constData(), &st), 0);
    // The files as they lie now: a name each (two names of one file, one unit).
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat file {};
        const QString path = QDir(folder_).filePath(name);
        if (::lstat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        const auto known = units_.find({file.st_dev, file.st_ino});
        const int unit = known != units_.end() ? known->second : unitOfNewFile(file.st_dev, file.st_ino);
        // What lies in the folder now is the base of every state: a cut is taken to lose none of
        // it, whether or not it was ever synced.
        initialNames_[name] = unit;
        initialBytes_[unit] = allBytes(path);
        initialTimes_[unit] = qint64(file.st_mtim.tv_sec) * 1000000000 + file.st_mtim.tv_nsec;
    }
    // Made known to the hooks last, when the base is complete, so that the reads above are not
    // recorded and no hook meets a half-filled record.
    const std::lock_guard<std::mutex> lock(recordingMutex);
    ASSERT_EQ(recording, nullptr) << "one recording at a time";
    folderDevice = st.st_dev;
    folderInode = st.st_ino;
    recording = this;
    recordingOn = true;
}

namespace {
// Applies the changes of one file to its bytes.
void applyToFile(QByteArray& bytes, const RecordedChanges::Change& c)
{
    if (c.kind == Kind::Write) {
        // A write beyond the end leaves zeros in the gap, as in a real file: 2 bytes at 6 in a
        // file of 4 make end 8, so 4 zeros are added and the last two are then overwritten.
        const qint64 end = c.at + c.bytes.size();
        if (bytes.size() < end)
            bytes.append(QByteArray(end - bytes.size(), '\0'));
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.at);
    } else if (c.kind == Kind::Cut) {
        // A cut can also lengthen a file: from 10 bytes to 4 it drops the last 6, from 4 to 10 it
        // adds 6 zeros.
        if (bytes.size() > c.at)
            bytes.truncate(c.at);
        else
            bytes.append(QByteArray(c.at - bytes.size(), '\0'));
    }
}

// Applies a change of names.
void applyToNames(std::map<QString, int>& names, const RecordedChanges::Change& c)
{
    switch (c.kind) {
    case Kind::Create: names[c.name] = c.file; break;
    case Kind::Rename:
        // A file that had the target name loses it: with a=1 and b=2, renaming a to b leaves b=1.
        // The unit is read before the old name is erased, so a rename onto itself changes nothing.
        if (names.count(c.name)) {
            const int file = names[c.name];
            names.erase(c.name);
            names[c.to] = file;
        }
        break;
    case Kind::Link:
        if (names.count(c.name))
            names[c.to] = names[c.name];
        break;
    case Kind::Exchange:
        if (names.count(c.name) && names.count(c.to))
            std::swap(names[c.name], names[c.to]);
        break;
    case Kind::Remove: names.erase(c.name); break;
    default: break;
    }
}
} // namespace

void RecordedChanges::stop()
{
    {
        const std::lock_guard<std::mutex> lock(recordingMutex);
        // A second stop, or one without a recording of its own, does nothing; the destructor
        // counts on this.
        if (recording != this)
            return;
        recording = nullptr;
        recordingOn = false;
    }
    // Which files a cut's choice of writes matters for.
    relevant_.assign(byUnit_.size(), false);
    // The names matter in every record. A file's unit is added when it bears a name other than a
    // building file's or the log index's at some time, or when it is synced.
    relevant_[0] = true;
    const auto named = [&](int unit, const QString& name) {
        if (unit > 0 && !isBuildingName(name) && !isLogIndex(name))
            relevant_[std::size_t(unit)] = true;
    };
    for (const auto& [name, unit] : initialNames_)
        named(unit, name);
    std::map<QString, int> names = initialNames_;
    for (const Change& c : changes_) {
        if (c.kind == Kind::Sync)
            relevant_[std::size_t(c.unit)] = true;
        applyToNames(names, c);
        if (c.kind == Kind::Create)
            named(c.file, c.name);
        // The names are already changed here, so the target leads to the file that has just
        // arrived. A building file renamed over "a.db" becomes relevant at this point, with all
        // its earlier writes.
        if ((c.kind == Kind::Rename || c.kind == Kind::Link || c.kind == Kind::Exchange) && names.count(c.to))
            named(names[c.to], c.to);
        // An exchange gives both names another file, so the first name is looked at too.
        if (c.kind == Kind::Exchange && names.count(c.name))
            named(names[c.name], c.name);
    }
    // The record replayed whole must leave the folder as it is.
    QDir kept(folder_ + QStringLiteral("-kept"));
    // Links left by an earlier run would make the new links fail, as link does not replace a name.
    kept.removeRecursively();
    QDir().mkpath(kept.path());
    std::set<QString> actual;
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!isLogIndex(name))
            actual.insert(name);
    std::set<QString> modelled;
    for (const auto& [name, unit] : names)
        if (!isLogIndex(name))
            modelled.insert(name);
    if (actual != modelled)
        unfollowed_ << QStringLiteral("the names replayed are not the folder's");
    std::map<int, QByteArray> bytes = initialBytes_;
    for (const Change& c : changes_)
        if (c.unit > 0)
            applyToFile(bytes[c.unit], c);
    for (const auto& [name, unit] : names) {
        if (isLogIndex(name))
            continue;
        const QString path = QDir(folder_).filePath(name);
        // A difference here means that the file was changed by a way the hooks do not see, or that
        // a change was noted wrongly; the states built from the record would then not be
        // trustworthy.
        if (allBytes(path) != bytes[unit])
            unfollowed_ << QStringLiteral("%1 replayed is not the file").arg(name);
        // Another name of each file there, for its identity in every state.
        const QString keptName = kept.filePath(QString::number(unit));
        // One link for each unit, even if it has several names. A file removed before the end has
        // no name left to link and gets no entry; layOut then makes it anew.
        if (!keptAs_.count(unit) && ::link(QFile::encodeName(path).constData(), QFile::encodeName(keptName).constData()) == 0)
            keptAs_[unit] = keptName;
    }
}

CutState RecordedChanges::first() const
{
    // Nothing kept of any unit: the folder as start found it.
    return {0, std::vector<int>(byUnit_.size(), 0), false};
}

CutState RecordedChanges::last() const
{
    CutState all{moments(), {}, true};
    for (const std::vector<int>& changes : byUnit_)
        all.kept.push_back(int(changes.size()));
    // Everything kept of every unit: the folder as it lay at stop.
    return all;
}

// Adds to found the states of a cut just before the change numbered moment. States whose key is
// already in seen are left out. More than most combinations fail the test and return false.
bool RecordedChanges::statesAt(int moment, long most, std::set<std::vector<int>>& seen,
                               std::vector<CutState>& found) const
{
    const int units = int(byUnit_.size());
    // Of each unit: its changes before the moment, and those up to its last sync.
    std::vector<int> made(std::size_t(units), 0), synced(std::size_t(units), 0);
    for (int u = 0; u < units; ++u) {
        const std::vector<int>& changes = byUnit_[std::size_t(u)];
        // The unit's indexes rise, so those below the moment are a first part of the list: with
        // changes 2, 5 and 9 and moment 6, n is 2.
        int n = 0;
        while (n < int(changes.size()) && changes[std::size_t(n)] < moment)
            ++n;
        made[std::size_t(u)] = n;
        // Searched backwards for the last sync: if change 2 of that example is a sync and 5 a
        // write, synced is 1, and the cut may keep 1 or 2 changes.
        for (int k = n; k > 0; --k) {
            const Kind kind = changes_[std::size_t(changes[std::size_t(k - 1)])].kind;
            if (kind == Kind::Sync || kind == Kind::FolderSync) {
                synced[std::size_t(u)] = k;
                break;
            }
        }
        // A unit that does not matter keeps all it has, and so multiplies the states by one.
        if (!relevant_[std::size_t(u)])
            synced[std::size_t(u)] = n;
    }
    long count = 1;
    // Units are cut independently, so their choices multiply: 2 unsynced changes of names and 3 of
    // a file give 3 * 4 = 12 states. The loop ends once the limit is passed, before the product
    // grows further.
    for (int u = 0; u < units && count <= most; ++u)
        count *= made[std::size_t(u)] - synced[std::size_t(u)] + 1;
    if (count > most) {
        ADD_FAILURE() << "more than " << most << " states at moment " << moment;
        return false;
    }
    // Every choice of each unit's kept changes, in turn.
    std::vector<int> kept = synced;
    for (;;) {
        // Units that do not matter are blanked in the key. Their counts grow from moment to
        // moment, and the same state would otherwise be taken for a new one.
        std::vector<int> key = kept;
        for (int u = 0; u < units; ++u)
            if (!relevant_[std::size_t(u)])
                key[std::size_t(u)] = -1;
        if (seen.insert(key).second)
            found.push_back({moment, kept, false});
        int u = 0;
        // Counts like an odometer, with unit 0 turning fastest: from synced {0, 1} to made {1, 2}
        // it gives {0, 1}, {1, 1}, {0, 2}, {1, 2}. When every unit is at its end, u reaches units
        // and the choices are used up.
        while (u < units && kept[std::size_t(u)] == made[std::size_t(u)]) {
            kept[std::size_t(u)] = synced[std::size_t(u)];
            ++u;
        }
        if (u == units)
            return true;
        ++kept[std::size_t(u)];
    }
}

std::vector<CutState> RecordedChanges::states(long most) const
{
    // Those of a cut after the last call first: each is marked so.
    std::set<std::vector<int>> seen;
    std::vector<CutState> found;
    // seen is shared with the earlier moments below, and the first to reach a state keeps it. In
    // the other order, a state also possible at the end would be listed without its mark.
    if (!statesAt(moments(), most, seen, found))
        return {};
    for (CutState& state : found)
        state.atTheEnd = true;
    std::vector<CutState> before;
    for (int moment = 0; moment < moments(); ++moment)
        if (!statesAt(moment, most, seen, before))
            return {};
    found.insert(found.end(), before.begin(), before.end());
    return found;
}

// Replaces the files of the folder with those of the state. It works from the record alone, so
// states may be laid out in any order, one after another.
void RecordedChanges::layOut(const CutState& state) const
{
    const QDir folder(folder_);
    // Removes names only: a file with a link in the kept folder lives on there with its inode.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    std::map<QString, int> names = initialNames_;
    // Names follow unit 0's kept changes whatever was kept of the contents. A name can thus
    // survive without its bytes, and the file is then laid out empty.
    for (int k = 0; k < state.kept[0]; ++k)
        applyToNames(names, changes_[std::size_t(byUnit_[0][std::size_t(k)])]);
    std::map<int, QString> madeAs; // file unit -> the first name it was laid out under
    for (const auto& [name, unit] : names) {
        if (isLogIndex(name))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // Two names of one file must share it again, so the second is a link to the first and not
        // a copy.
        if (const auto first = madeAs.find(unit); first != madeAs.end()) {
            ASSERT_EQ(::link(QFile::encodeName(first->second).constData(), path.constData()), 0) << name.toStdString();
            continue;
        }
        QByteArray bytes = initialBytes_.count(unit) ? initialBytes_.at(unit) : QByteArray();
        const std::vector<int>& changes = byUnit_[std::size_t(unit)];
        for (int k = 0; k < state.kept[std::size_t(unit)]; ++k)
            applyToFile(bytes, changes_[std::size_t(changes[std::size_t(k)])]);
        int fd = -1;
        if (const auto kept = keptAs_.find(unit); kept != keptAs_.end()) {
            ASSERT_EQ(::link(QFile::encodeName(kept->second).constData(), path.constData()), 0) << name.toStdString();
            // The file gets back the inode it had during the recording, so code that knows files
            // by identity meets the same one. Its content is shared with the kept link and
            // rewritten here, so the kept folder is no store of the old bytes.
            fd = ::open(path.constData(), O_WRONLY | O_TRUNC);
        } else {
            // No link was kept for this unit, so the file is new and has another inode. O_EXCL
            // makes the call fail if the name is still there.
            fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        }
        ASSERT_GE(fd, 0) << name.toStdString();
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        // The time is that of the last kept change that has one, else the one found at start.
        // Syncs and the like carry none that should replace it.
        qint64 modified = initialTimes_.count(unit) ? initialTimes_.at(unit) : -1;
        for (int k = 0; k < state.kept[std::size_t(unit)]; ++k)
            if (const qint64 at = changes_[std::size_t(changes[std::size_t(k)])].modifiedNs; at >= 0)
                modified = at;
        if (modified >= 0) {
            // Must come after the write, which sets the time to now. The access time is left
            // alone, and the nanoseconds are split again: 1000000005 gives 1 s and 5 ns.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified / 1000000000), long(modified % 1000000000)}};
            ASSERT_EQ(::futimens(fd, times), 0) << name.toStdString();
        }
        ::close(fd);
        madeAs[unit] = folder.filePath(name);
    }
}
