#include "storage/FileStamp.h"

#include "storage/EngineConnections.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <algorithm>

#include <fcntl.h>

namespace {
// A change within this long of a confirmation may not move the file's times
// (file systems stamp with a coarse clock; some keep two-second times).
constexpr std::int64_t kClockTickNs = 2'000'000'000;

std::int64_t nowNs() { return QDateTime::currentMSecsSinceEpoch() * 1'000'000; }

bool metadataOf(const QString& path, FileStamp::Metadata& out)
{
    out.file = IdentityOf(path, Links::Followed);
    if (!out.file.plain)
        return false;
    const FileIdentity log = IdentityOf(LogOf(path), Links::Followed);
    out.log = log.plain && log.size > 0 ? log : FileIdentity{};
    return true;
}

// Bytes of a database header that change with every commit whatever it
// changes (SQLite file format): the file change counter (24-27), the change
// counter for which the page count is valid (92-95) and the version number
// of the engine that wrote last (96-99).
constexpr char kDatabaseMagic[] = "SQLite format 3"; // with its terminating zero: 16 bytes
constexpr int kHeaderBytes = 100;
constexpr struct {
    int from, to;
} kWriteRecordBytes[] = {{24, 28}, {92, 100}};

// Reads the plain file held open into file, which never closes it: the
// descriptor goes as PlainFile's (EngineConnections.h), so that reading a
// file that a connection of this process holds drops none of its locks.
bool readThrough(QFile& file, const PlainFile& held)
{
    return held.isOpen() && file.open(held.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

// The digest of the file's content, without the bytes above when it is a
// database; empty when it cannot be read.
QByteArray digestOf(const QString& path)
{
    const PlainFile held(path, O_RDONLY, Links::Followed);
    QFile file;
    if (!readThrough(file, held))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray header = file.read(kHeaderBytes);
    if (header.size() == kHeaderBytes && header.startsWith(QByteArray(kDatabaseMagic, sizeof kDatabaseMagic)))
        for (const auto& range : kWriteRecordBytes)
            std::fill(header.begin() + range.from, header.begin() + range.to, '\0');
    hash.addData(header);
    if (!hash.addData(&file))
        return {};
    hash.addData(QByteArray::number(file.size()));
    // The commits held in the log beside it (none when it is absent or empty).
    const PlainFile heldLog(LogOf(path), O_RDONLY, Links::Followed);
    QFile log;
    if (readThrough(log, heldLog) && log.size() > 0) {
        hash.addData(QByteArrayLiteral("-wal"));
        if (!hash.addData(&log))
            return {};
        hash.addData(QByteArray::number(log.size()));
    }
    return hash.result();
}

bool trustedTimes(const FileStamp::Metadata& metadata, std::int64_t checkedNs)
{
    return std::max({metadata.file.modifiedNs, metadata.file.statusChangedNs, metadata.log.modifiedNs,
                     metadata.log.statusChangedNs}) +
               kClockTickNs <
           checkedNs;
}
} // namespace

FileStamp::FileStamp(const QString& path) : path_(path) { confirm(&digest_); }

bool FileStamp::confirm(QByteArray* digest) const
{
    const std::int64_t checked = nowNs();
    Metadata metadata;
    if (!metadataOf(path_, metadata))
        return false;
    *digest = digestOf(path_);
    if (digest->isEmpty())
        return false;
    confirmed_ = metadata;
    trusted_ = trustedTimes(metadata, checked);
    return true;
}

bool FileStamp::isCurrent() const
{
    if (digest_.isEmpty())
        return false;
    Metadata metadata;
    if (!metadataOf(path_, metadata))
        return false;
    if (trusted_ && metadata == confirmed_)
        return true;
    // The digest leaves out no byte's presence.
    if (metadata.file.size != confirmed_.file.size || metadata.log.size != confirmed_.log.size)
        return false;
    const Metadata before = confirmed_;
    const bool wasTrusted = trusted_;
    QByteArray digest;
    if (confirm(&digest) && digest == digest_)
        return true;
    // Stale: what was confirmed before stays, so that no later check takes the
    // changed file's metadata for the stamp's.
    confirmed_ = before;
    trusted_ = wasTrusted;
    return false;
}
