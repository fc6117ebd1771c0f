#include "storage/ContentState.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FileIdentity.h"

#include <sqlite3.h>

#include <QDataStream>
#include <QIODevice>

#include <fcntl.h>

namespace {
// States of the first version name the file by device and inode alone.
constexpr quint32 kStateVersion = 2;
constexpr quint32 kDeviceStateVersion = 1;

struct State {
    bool writeAheadLog = false;
    DiskFileKey file;
    qint64 size = 0, modifiedNs = 0;
    QByteArray header;
    LogCommit lastCommit; // of the log, checked into the file whole
};

QByteArray encoded(const State& s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kStateVersion << s.writeAheadLog << quint64(s.file.device) << quint64(s.file.volume)
        << quint64(s.file.inode) << s.size << s.modifiedNs << s.header << qint64(s.lastCommit.frame)
        << s.lastCommit.frameHeader;
    return bytes;
}

bool decoded(const QByteArray& bytes, State& s)
{
    QDataStream in(bytes);
    quint32 version = 0;
    qint64 frame = -1;
    quint64 device = 0, volume = 0, inode = 0;
    in >> version >> s.writeAheadLog >> device;
    if (version == kStateVersion)
        in >> volume;
    in >> inode >> s.size >> s.modifiedNs >> s.header >> frame >> s.lastCommit.frameHeader;
    s.file = {device, volume, inode};
    s.lastCommit.frame = frame;
    return in.status() == QDataStream::Ok && (version == kStateVersion || version == kDeviceStateVersion) &&
           s.header.size() == kDatabaseHeaderBytes;
}

// The file's header, identity, size and time, read together; false when it
// is no database.
bool readFile(const QString& path, State& s)
{
    const FileIdentity file = IdentityOf(path, Links::Followed);
    s.header = FirstBytesOf(path, kDatabaseHeaderBytes, Links::Followed);
    if (!file.plain || ParseDatabaseHeader(s.header, file.size).pageSize == 0 ||
        !(IdentityOf(path, Links::Followed) == file))
        return false;
    s.writeAheadLog = ParseDatabaseHeader(s.header, file.size).writeAheadLog;
    s.file = DiskKeyOf(file, path);
    s.size = file.size;
    s.modifiedNs = file.modifiedNs;
    return true;
}
} // namespace

QByteArray ContentStateOf(const QString& path)
{
    State s;
    if (!readFile(path, s))
        return {};
    if (!s.writeAheadLog)
        return encoded(s);
    // The log checked into the file whole, on a connection of this
    // process's own beside the one that holds the write lock: a passive
    // checkpoint takes no lock a writer holds. The connection opens the log
    // as it first reads the file.
    int logFrames = -1, checkedIn = -1;
    {
        EngineConnection checkpoint;
        if (checkpoint.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK ||
            sqlite3_exec(checkpoint.handle(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_wal_checkpoint_v2(checkpoint.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                      &checkedIn) != SQLITE_OK ||
            logFrames != checkedIn || logFrames < 0)
            return {};
    }
    // The frame that ends the log's last commit, the log's last frame.
    if (logFrames > 0) {
        const PlainFile log(LogOf(path), O_RDONLY, Links::Followed);
        const QByteArray logHeader = log.bytesAt(0, kLogHeaderBytes);
        if (!IsLogHeader(logHeader))
            return {};
        const qint64 frame = logFrames - 1;
        s.lastCommit = {frame, log.bytesAt(kLogHeaderBytes + frame * (kLogFrameHeaderBytes + LogPageSize(logHeader)),
                                           kLogFrameHeaderBytes)};
        if (FrameCommitSize(s.lastCommit.frameHeader) == 0)
            return {};
    }
    return readFile(path, s) ? encoded(s) : QByteArray();
}

bool ContentStateHolds(const QString& path, const QByteArray& state)
{
    State was, now;
    if (!decoded(state, was) || !readFile(path, now) || now.header != was.header || now.size != was.size ||
        now.writeAheadLog != was.writeAheadLog || !SameDiskFile(was.file, now.file) ||
        now.modifiedNs != was.modifiedNs)
        return false;
    if (!was.writeAheadLog)
        return true;
    // No commit in the log past the one the state was taken with.
    const PlainFile log(LogOf(path), O_RDONLY, Links::Followed);
    const FileIdentity logFile = IdentityOf(LogOf(path), Links::Followed);
    if (!logFile.exists || logFile.size <= 0)
        return true;
    if (!log.isOpen())
        return false;
    const QByteArray logHeader = log.bytesAt(0, kLogHeaderBytes);
    const auto bytesAt = [&](qint64 offset, qint64 count) { return log.bytesAt(offset, count); };
    bool committed = false;
    const auto each = [&](qint64, QByteArrayView frameHeader, QByteArrayView) {
        committed = committed || FrameCommitSize(frameHeader) != 0;
    };
    if (was.lastCommit.frame >= 0) {
        switch (ForEachFrameInLogAfter(bytesAt, logFile.size, logHeader, was.lastCommit, each)) {
        case LogRun::Continued: return !committed;
        case LogRun::Unreadable: return false;
        case LogRun::OtherRun: break;
        }
    }
    // Another run of the log (or the first): none of its frames committed.
    return ForEachFrameInLog(bytesAt, logFile.size, logHeader, each) && !committed;
}

bool SameFileAndHeader(const QByteArray& a, const QByteArray& b)
{
    State x, y;
    return decoded(a, x) && decoded(b, y) && x.writeAheadLog == y.writeAheadLog && SameDiskFile(x.file, y.file) &&
           x.header == y.header && x.size == y.size;
}

bool StateIsOfFile(const QByteArray& state, const QString& path)
{
    State was;
    return decoded(state, was) && SameDiskFile(was.file, DiskKeyOf(path));
}
