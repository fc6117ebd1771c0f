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

// Whether this process may write the file or folder at path, as the system
// judges it when the file is opened (a read-only mount refuses everyone).
bool MayBeWritten(const QString& path);

// The database engine's rollback journal, write-ahead log and log index of
// the database file at file.
QString JournalOf(const QString& file);
QString LogOf(const QString& file);
QString LogIndexOf(const QString& file);
