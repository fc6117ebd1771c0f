#include "storage/FileIdentity.h"

#include <QFile>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// A file system may answer from attributes it keeps for a while (a file
// system in user space keeps them a second by default, and for each name of
// a file apart): a size learnt under one name then lags a write made under
// another, or through a descriptor opened before the name was given. The
// attributes are asked of the file system itself, which also brings those
// it keeps for the name up to date, for every later look at them (the
// engine's among them). Local file systems answer as they always do.
namespace {
FileIdentity identityAt(int dirfd, const char* name, int flags)
{
    FileIdentity id;
    struct statx st {};
    if (::statx(dirfd, name, flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &st) != 0)
        return id;
    id.exists = true;
    id.plain = S_ISREG(st.stx_mode);
    id.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    id.inode = st.stx_ino;
    id.size = std::int64_t(st.stx_size);
    id.links = st.stx_nlink;
    id.owner = st.stx_uid;
    id.modifiedNs = std::int64_t(st.stx_mtime.tv_sec) * 1'000'000'000 + st.stx_mtime.tv_nsec;
    id.statusChangedNs = std::int64_t(st.stx_ctime.tv_sec) * 1'000'000'000 + st.stx_ctime.tv_nsec;
    return id;
}
} // namespace

FileIdentity IdentityOf(const QString& path, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    return identityAt(AT_FDCWD, name.constData(), links == Links::Followed ? 0 : AT_SYMLINK_NOFOLLOW);
}

FileIdentity IdentityOfOpen(int fd) { return identityAt(fd, "", AT_EMPTY_PATH); }

namespace {
std::uint64_t volumeOf(const struct statfs& fs)
{
    std::uint64_t volume = 0;
    static_assert(sizeof(fs.f_fsid) == sizeof(volume));
    std::memcpy(&volume, &fs.f_fsid, sizeof(volume));
    return volume;
}
} // namespace

DiskFileKey DiskKeyOf(const FileIdentity& identity, const QString& path)
{
    if (!identity.exists)
        return {};
    struct statfs fs {};
    const std::uint64_t volume =
        ::statfs(QFile::encodeName(path).constData(), &fs) == 0 ? volumeOf(fs) : 0;
    return {identity.device, volume, identity.inode};
}

DiskFileKey DiskKeyOf(const QString& path) { return DiskKeyOf(IdentityOf(path, Links::Followed), path); }

DiskFileKey DiskKeyOfOpen(int fd)
{
    const FileIdentity identity = IdentityOfOpen(fd);
    struct statfs fs {};
    if (!identity.exists)
        return {};
    return {identity.device, ::fstatfs(fd, &fs) == 0 ? volumeOf(fs) : 0, identity.inode};
}

bool SameDiskFile(const DiskFileKey& recorded, const DiskFileKey& now)
{
    return recorded.inode == now.inode && (recorded.device == now.device || recorded.volume == now.volume);
}

bool MayBeWritten(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

QString JournalOf(const QString& file) { return file + QStringLiteral("-journal"); }
QString LogOf(const QString& file) { return file + QStringLiteral("-wal"); }
QString LogIndexOf(const QString& file) { return file + QStringLiteral("-shm"); }
