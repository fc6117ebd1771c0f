#pragma once
// What the file system says of a file, without reading it: compared to tell
// whether a file is still the one found earlier (the same file, of the same
// size, not written or renamed since). And the names the database engine
// gives the files it keeps beside a database file.
#include <QString>

#include <cstdint>

struct FileIdentity {
    bool exists = false;
    bool plain = false; // a regular file (not a link, a folder or a device)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::uint64_t links = 0; // its names (hard links)
    std::uint32_t owner = 0; // the user who owns it
    std::int64_t modifiedNs = 0;
    std::int64_t statusChangedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Of the file at path itself (a link is a link), or of the file a link leads to.
enum class Links { NotFollowed, Followed };
FileIdentity IdentityOf(const QString& path, Links links = Links::NotFollowed);
// Of the file open on fd, whatever name it has now, or none.
FileIdentity IdentityOfOpen(int fd);

// What names a file on its disk across mounts of that disk: its device and
// inode, and the file system's own number for itself (statfs's f_fsid: of
// most disk file systems drawn from their identifier, kept when the disk is
// mounted again under another device number, as a disk plugged into another
// port or a network or user-space file system reconnected is; 0 where the
// file system gives none). A key recorded for later is compared with
// SameDiskFile.
struct DiskFileKey {
    std::uint64_t device = 0;
    std::uint64_t volume = 0;
    std::uint64_t inode = 0;
    bool operator==(const DiskFileKey&) const = default;
};
// Of the file at path (a link followed), or of the file open on fd; all 0
// where there is none.
DiskFileKey DiskKeyOf(const QString& path);
DiskFileKey DiskKeyOfOpen(int fd);
// The key of a file whose identity is known, its file system's number read
// at path (a link followed).
DiskFileKey DiskKeyOf(const FileIdentity& identity, const QString& path);
// Whether now is the file recorded as recorded: the same inode of the same
// device, or of the same file system mounted again (the same volume number,
// the device's number changed).
bool SameDiskFile(const DiskFileKey& recorded, const DiskFileKey& now);

// Whether this process may write the file or folder at path, as the system
// judges it when the file is opened (a read-only mount refuses everyone).
bool MayBeWritten(const QString& path);

// The database engine's rollback journal, write-ahead log and log index of
// the database file at file.
QString JournalOf(const QString& file);
QString LogOf(const QString& file);
QString LogIndexOf(const QString& file);
