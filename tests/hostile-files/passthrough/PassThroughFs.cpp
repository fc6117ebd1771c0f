// A file system in user space that passes every call through to a folder:
//   tanvo_passthrough_fs FOLDER MOUNTPOINT [--fail-hidden-writes]
//                        [--fail-writes-of NAME]... [--fail-with EIO|ENOSPC|EROFS]
//                        [--fail-reads-of NAME]... [--whole-second-times]
//                        [--fail-folder-syncs EINVAL|EIO] [--fail-while PATH]
//                        [--fail-folder-syncs EINVAL|EIO]
//                        [--fail-call write|sync NAME N [--fail-onward] [--fail-until MENDED]]
//                        [fuse options ...]
// With --fail-hidden-writes, every write and sync of a file whose name
// begins with a dot fails with an input/output error, as a failing disk
// fails the new files written on it while the old ones still read. With
// --fail-writes-of, the same of every file with that name (its last part:
// "catch.lfq", "catch.lfq-journal"), in every folder; --fail-with chooses
// the error: an input/output error (the default), a full disk (every write
// and every growth refused), or a read-only file system (the file cannot
// even be opened or made for writing). With --fail-reads-of, every read of
// a file of that name fails with an input/output error, as a disk that can
// no longer read a file fails it.
// With --whole-second-times, every time it gives of a file is of whole
// seconds, as the file systems that keep no finer times (FAT, older network
// file systems) give them.
// With --fail-folder-syncs, every sync of a folder fails with the error
// given, its names as they are: EINVAL, as the file systems that cannot sync
// a folder answer (some network and user-space ones), or EIO, as a failing
// disk. Without it a folder's sync is passed through to the folder.
// With --fail-while, the writes chosen above fail only while a file is at
// PATH (outside the mount): a test makes it at the call it chooses, as a disk
// fills up or starts failing in the middle of a save.
// With --fail-call, only the N-th write (or sync) of a file of that name
// fails, with the error --fail-with gives, as a disk that refuses one call
// (the writes and syncs of that name counted from the mount, under any
// descriptor); with --fail-onward, every such call after it fails too;
// with --fail-until, no call fails once a file named MENDED is in the
// folder passed through (the disk mended, its files keeping their nodes).
// It runs in the foreground on one thread until it is unmounted. Its names
// are the folder's, hard links included, and the kernel keeps their
// attributes (sizes among them) for the library's default time, as the
// pass-through file systems users mount do: each name of a file is a node of
// its own to the kernel, so a size learnt under one name lags a write made
// under another. The tests of files on such a file system mount it.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
int folder = -1; // the folder passed through
bool failHiddenWrites = false;
std::vector<std::string> failingNames; // the last parts of the names whose writes fail
int failure = EIO;                     // what they fail with
bool wholeSecondTimes = false;
std::vector<std::string> unreadableNames; // the last parts of the names whose reads fail
int folderSyncFailure = 0;                // what every sync of a folder fails with, or 0
std::string failWhile;                    // with it, writes fail only while a file is there

// Whether the chosen writes fail now.
bool failing() { return failWhile.empty() || ::access(failWhile.c_str(), F_OK) == 0; }
// --fail-call: the name whose N-th write or sync fails (empty: none).
std::string failingCallName;
bool failingCallIsSync = false;
long failingCallNumber = 0;
bool failingCallOnward = false;
std::string mendedName; // --fail-until
long callsSeen = 0;                      // of that kind, of files of that name
std::set<std::uint64_t> failingCallHandles; // the descriptors opened on that name

// Whether this write (or sync) of the file of path, through fi, is the one
// chosen to fail (or one after it, onward).
bool chosenCallFails(const char* path, const fuse_file_info* fi, bool sync)
{
    if (failingCallName.empty() || sync != failingCallIsSync)
        return false;
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    const char* name = slash ? slash + 1 : path;
    const bool named = (name && failingCallName == name) || (fi && failingCallHandles.count(fi->fh) != 0);
    if (!named || (!mendedName.empty() && ::faccessat(folder, mendedName.c_str(), F_OK, 0) == 0))
        return false;
    ++callsSeen;
    return callsSeen == failingCallNumber || (failingCallOnward && callsSeen > failingCallNumber);
}

bool failingCallNamed(const char* path)
{
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    const char* name = slash ? slash + 1 : path;
    return !failingCallName.empty() && name && failingCallName == name;
}

// Whether a write to the file at path (a path of the mount) fails.
bool failsWrites(const char* path)
{
    if (!path)
        return false;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (failHiddenWrites && name[0] == '.')
        return true;
    return std::find(failingNames.begin(), failingNames.end(), name) != failingNames.end();
}

// The descriptors opened on a file whose writes fail: a file keeps failing
// under any name it takes, and when the library no longer gives its path
// (its name renamed or removed while it is open). The same of reads.
std::set<std::uint64_t> failingHandles;
std::set<std::uint64_t> unreadableHandles;

bool failsReads(const char* path)
{
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    const char* name = slash ? slash + 1 : path;
    return name && std::find(unreadableNames.begin(), unreadableNames.end(), name) != unreadableNames.end();
}

// The error of a failing write of path; 0 when it goes through.
int writeFailure(const char* path) { return failing() && failsWrites(path) ? failure : 0; }
int writeFailure(const char* path, const fuse_file_info* fi)
{
    return fi && failingHandles.count(fi->fh) != 0 && failing() ? failure : writeFailure(path);
}

// A read-only file system refuses an open for writing, and a removal or a
// rename of the name; asked, it says the name may not be written.
int openFailure(const char* path, int flags)
{
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
    return writes && failure == EROFS && failing() && failsWrites(path) ? EROFS : 0;
}
int nameFailure(const char* path) { return failure == EROFS && failing() && failsWrites(path) ? EROFS : 0; }

// The name inside the folder of a path of the mount ("/a/b" -> "a/b", "/" -> ".").
std::string inside(const char* path)
{
    while (*path == '/')
        ++path;
    return *path ? std::string(path) : std::string(".");
}

int result(int rc) { return rc < 0 ? -errno : rc; }

int getattrOf(const char* path, struct stat* st, fuse_file_info* fi)
{
    const int rc = result(fi ? ::fstat(int(fi->fh), st) : ::fstatat(folder, inside(path).c_str(), st, AT_SYMLINK_NOFOLLOW));
    if (rc == 0 && wholeSecondTimes)
        st->st_atim.tv_nsec = st->st_mtim.tv_nsec = st->st_ctim.tv_nsec = 0;
    return rc;
}

int accessOf(const char* path, int mask)
{
    if (const int err = (mask & W_OK) != 0 ? nameFailure(path) : 0)
        return -err;
    return result(::faccessat(folder, inside(path).c_str(), mask, 0));
}

int readlinkOf(const char* path, char* buffer, size_t size)
{
    const ssize_t n = ::readlinkat(folder, inside(path).c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int readdirOf(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    const int fd = ::openat(folder, inside(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return -errno;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)))
            break;
    }
    ::closedir(dir);
    return 0;
}

int mkdirOf(const char* path, mode_t mode) { return result(::mkdirat(folder, inside(path).c_str(), mode)); }
int unlinkOf(const char* path)
{
    if (const int err = nameFailure(path))
        return -err;
    return result(::unlinkat(folder, inside(path).c_str(), 0));
}
int rmdirOf(const char* path) { return result(::unlinkat(folder, inside(path).c_str(), AT_REMOVEDIR)); }
int symlinkOf(const char* to, const char* path) { return result(::symlinkat(to, folder, inside(path).c_str())); }

int renameOf(const char* from, const char* to, unsigned int flags)
{
    if (flags != 0)
        return -EINVAL;
    if (const int err = std::max(nameFailure(from), nameFailure(to)))
        return -err;
    return result(::renameat(folder, inside(from).c_str(), folder, inside(to).c_str()));
}

int linkOf(const char* from, const char* to)
{
    return result(::linkat(folder, inside(from).c_str(), folder, inside(to).c_str(), 0));
}

int chmodOf(const char* path, mode_t mode, fuse_file_info* fi)
{
    if (fi)
        return result(::fchmod(int(fi->fh), mode));
    return result(::fchmodat(folder, inside(path).c_str(), mode, 0));
}

int chownOf(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi)
{
    if (fi)
        return result(::fchown(int(fi->fh), uid, gid));
    return result(::fchownat(folder, inside(path).c_str(), uid, gid, AT_SYMLINK_NOFOLLOW));
}

int truncateOf(const char* path, off_t size, fuse_file_info* fi)
{
    // A full disk still lets a file be cut (or grown with a hole).
    if (const int err = writeFailure(path, fi); err != 0 && err != ENOSPC)
        return -err;
    if (fi)
        return result(::ftruncate(int(fi->fh), size));
    const int fd = ::openat(folder, inside(path).c_str(), O_WRONLY);
    if (fd < 0)
        return -errno;
    const int rc = result(::ftruncate(fd, size));
    ::close(fd);
    return rc;
}

int utimensOf(const char* path, const struct timespec times[2], fuse_file_info* fi)
{
    if (fi)
        return result(::futimens(int(fi->fh), times));
    return result(::utimensat(folder, inside(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int openOf(const char* path, fuse_file_info* fi)
{
    if (const int err = openFailure(path, fi->flags))
        return -err;
    const int fd = ::openat(folder, inside(path).c_str(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = std::uint64_t(fd);
    if (failsWrites(path))
        failingHandles.insert(fi->fh);
    if (failsReads(path))
        unreadableHandles.insert(fi->fh);
    if (failingCallNamed(path))
        failingCallHandles.insert(fi->fh);
    return 0;
}

int createOf(const char* path, mode_t mode, fuse_file_info* fi)
{
    if (const int err = openFailure(path, fi->flags | O_CREAT))
        return -err;
    const int fd = ::openat(folder, inside(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = std::uint64_t(fd);
    if (failsWrites(path))
        failingHandles.insert(fi->fh);
    if (failingCallNamed(path))
        failingCallHandles.insert(fi->fh);
    return 0;
}

int readOf(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    if (unreadableHandles.count(fi->fh) != 0)
        return -EIO;
    return result(int(::pread(int(fi->fh), buffer, size, offset)));
}

int writeOf(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi)
{
    if (const int err = writeFailure(path, fi))
        return -err;
    if (chosenCallFails(path, fi, false))
        return -failure;
    return result(int(::pwrite(int(fi->fh), buffer, size, offset)));
}

int statfsOf(const char*, struct statvfs* st) { return result(::fstatvfs(folder, st)); }

int releaseOf(const char*, fuse_file_info* fi)
{
    failingHandles.erase(fi->fh);
    unreadableHandles.erase(fi->fh);
    failingCallHandles.erase(fi->fh);
    ::close(int(fi->fh));
    return 0;
}

int fsyncOf(const char* path, int dataOnly, fuse_file_info* fi)
{
    if (const int err = writeFailure(path, fi))
        return -err;
    if (chosenCallFails(path, fi, true))
        return -failure;
    return result(dataOnly ? ::fdatasync(int(fi->fh)) : ::fsync(int(fi->fh)));
}

int fsyncdirOf(const char* path, int dataOnly, fuse_file_info*)
{
    if (folderSyncFailure != 0)
        return -folderSyncFailure;
    const int fd = ::openat(folder, inside(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -errno;
    const int rc = result(dataOnly ? ::fdatasync(fd) : ::fsync(fd));
    ::close(fd);
    return rc;
}

// The kernel's defaults are kept (attributes cached for a second), but each
// name is a node of its own: the inode numbers of the folder are not passed
// on, as a pass-through mounted without use_ino does.
void* initOf(fuse_conn_info*, fuse_config* config)
{
    config->use_ino = 0;
    config->hard_remove = 1; // an open file unlinked goes at once, as on the folder itself
    return nullptr;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER MOUNTPOINT [fuse options]\n", argv[0]);
        return 2;
    }
    folder = ::open(argv[1], O_RDONLY | O_DIRECTORY);
    if (folder < 0) {
        std::perror(argv[1]);
        return 2;
    }
    fuse_operations operations{};
    operations.getattr = getattrOf;
    operations.access = accessOf;
    operations.readlink = readlinkOf;
    operations.readdir = readdirOf;
    operations.mkdir = mkdirOf;
    operations.unlink = unlinkOf;
    operations.rmdir = rmdirOf;
    operations.symlink = symlinkOf;
    operations.rename = renameOf;
    operations.link = linkOf;
    operations.chmod = chmodOf;
    operations.chown = chownOf;
    operations.truncate = truncateOf;
    operations.utimens = utimensOf;
    operations.open = openOf;
    operations.create = createOf;
    operations.read = readOf;
    operations.write = writeOf;
    operations.statfs = statfsOf;
    operations.release = releaseOf;
    operations.fsync = fsyncOf;
    operations.fsyncdir = fsyncdirOf;
    operations.init = initOf;
    // The program's name, the mount point, foreground and one thread, then
    // what the caller adds.
    std::string name = argv[0], mountPoint = argv[2], foreground = "-f", single = "-s";
    char* args[64] = {name.data(), mountPoint.data(), foreground.data(), single.data()};
    int count = 4;
    int first = 3;
    for (; first < argc; ++first) {
        const std::string option = argv[first];
        if (option == "--fail-hidden-writes") {
            failHiddenWrites = true;
        } else if (option == "--fail-writes-of" && first + 1 < argc) {
            failingNames.push_back(argv[++first]);
        } else if (option == "--whole-second-times") {
            wholeSecondTimes = true;
        } else if (option == "--fail-reads-of" && first + 1 < argc) {
            unreadableNames.push_back(argv[++first]);
        } else if (option == "--fail-folder-syncs" && first + 1 < argc) {
            folderSyncFailure = std::string(argv[++first]) == "EINVAL" ? EINVAL : EIO;
        } else if (option == "--fail-while" && first + 1 < argc) {
            failWhile = argv[++first];
        } else if (option == "--fail-call" && first + 3 < argc) {
            failingCallIsSync = std::string(argv[++first]) == "sync";
            failingCallName = argv[++first];
            failingCallNumber = std::strtol(argv[++first], nullptr, 10);
        } else if (option == "--fail-onward") {
            failingCallOnward = true;
        } else if (option == "--fail-until" && first + 1 < argc) {
            mendedName = argv[++first];
        } else if (option == "--fail-with" && first + 1 < argc) {
            const std::string error = argv[++first];
            failure = error == "ENOSPC" ? ENOSPC : error == "EROFS" ? EROFS : EIO;
        } else {
            break;
        }
    }
    for (int i = first; i < argc && count < 63; ++i)
        args[count++] = argv[i];
    return fuse_main(count, args, &operations, nullptr);
}
