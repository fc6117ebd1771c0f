#include "storage/SettleMark.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/WriteMark.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The mark: its magic (16 bytes), the file's device, file system number and
// inode (8 each), the flags and the number of the names kept under (4 each),
// and 8 bytes of the SHA-1 of the journal's header (its first 28 bytes) and
// of the mark before them; big-endian, right after the header the engine
// reads. The earlier version's (its own magic) has no file system number.
constexpr int kMarkAt = kJournalHeaderBytes;
constexpr int kMagicBytes = 16;
constexpr int kDigestBytes = 8;
constexpr int kMarkBytes = kMagicBytes + 8 + 8 + 8 + 4 + 4 + kDigestBytes;
constexpr int kEarlierMarkBytes = kMarkBytes - 8;
const QByteArray kMagic("Tanvo II settle\2", kMagicBytes);
const QByteArray kEarlierMagic("Tanvo II settle\1", kMagicBytes);

// The mark must lie in what the engine rewrites of every header.
static_assert(kMarkAt + kMarkBytes <= kWriteMarkAt && kWriteMarkEnd <= kSmallestJournalHeader,
              "the two marks lie apart, in padding every header has");

// Bits 2 and 8 said, in earlier versions, that the journal's copy of the
// first page fitted the file and that the journal was kept: no longer read.
enum Flag : std::uint32_t {
    kJournalChanged = 1,
    kOwnJournal = 4, // the journal was judged the file's own

    kKeptLog = 16,
    kFoundSound = 32,
    kOwnByMark = 64, // by the mark of this program's write alone
};

void putBigEndian(QByteArray& bytes, std::uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

std::uint64_t bigEndian(const QByteArray& bytes, int offset, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | std::uint8_t(bytes[offset + i]);
    return value;
}

QByteArray digest(const QByteArray& header, const QByteArray& mark, int markBytes = kMarkBytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(header.left(kJournalHeaderBytes));
    hash.addData(mark.left(markBytes - kDigestBytes));
    return hash.result().left(kDigestBytes);
}

// The journal's first bytes up to the end of the mark, when its header is a
// hot journal's whose padding holds the mark's place whole.
QByteArray headerWithRoom(const QString& journal)
{
    const QByteArray bytes = FirstBytesOf(journal, kMarkAt + kMarkBytes);
    if (bytes.size() < kMarkAt + kMarkBytes)
        return {};
    const QByteArray header = bytes.left(kJournalHeaderBytes);
    const std::uint32_t sector = std::uint32_t(bigEndian(header, 20, 4));
    if (!IsJournalHeader(header) || !IsHotJournal(header) || sector < std::uint32_t(kSmallestJournalHeader) ||
        JournalPageSize(header) < std::uint32_t(kSmallestJournalHeader))
        return {};
    return bytes;
}

int writeAt(const QString& journal, const QByteArray& bytes)
{
    const PlainFile file(journal, O_RDWR);
    if (!file.isOpen())
        return file.error();
    if (::pwrite(file.fd(), bytes.constData(), size_t(bytes.size()), kMarkAt) != bytes.size())
        return errno != 0 ? errno : EIO;
    // On the disk before the engine writes the first page back into the file.
    return ::fdatasync(file.fd()) == 0 ? 0 : errno;
}
} // namespace

int WriteSettleMark(const QString& journal, const SettleMark& mark)
{
    const QByteArray found = headerWithRoom(journal);
    if (found.isEmpty())
        return EINVAL;
    const QByteArray place = found.mid(kMarkAt, kMarkBytes);
    if (place != QByteArray(kMarkBytes, '\0') && !place.startsWith(kMagic) && !place.startsWith(kEarlierMagic))
        return EINVAL; // not the engine's padding
    std::uint32_t flags = 0;
    for (const auto& [set, flag] :
         {std::pair{mark.journalChanged, kJournalChanged}, std::pair{mark.ownJournal, kOwnJournal},
          std::pair{mark.ownByMark, kOwnByMark}, std::pair{mark.keptLog, kKeptLog},
          std::pair{mark.foundSound, kFoundSound}})
        if (set)
            flags |= flag;
    QByteArray bytes = kMagic;
    putBigEndian(bytes, mark.file.device, 8);
    putBigEndian(bytes, mark.file.volume, 8);
    putBigEndian(bytes, mark.file.inode, 8);
    putBigEndian(bytes, flags, 4);
    putBigEndian(bytes, std::uint32_t(mark.kept), 4);
    bytes += digest(found, bytes);
    return writeAt(journal, bytes);
}

std::optional<SettleMark> ReadSettleMark(const QString& journal)
{
    const QByteArray found = headerWithRoom(journal);
    const bool earlier = found.mid(kMarkAt).startsWith(kEarlierMagic);
    const int markBytes = earlier ? kEarlierMarkBytes : kMarkBytes;
    const QByteArray bytes = found.mid(kMarkAt, markBytes);
    if (found.isEmpty() || (!bytes.startsWith(kMagic) && !earlier) ||
        bytes.right(kDigestBytes) != digest(found, bytes, markBytes))
        return std::nullopt;
    SettleMark mark;
    int at = kMagicBytes;
    mark.file.device = bigEndian(bytes, at, 8);
    at += 8;
    if (!earlier) {
        mark.file.volume = bigEndian(bytes, at, 8);
        at += 8;
    }
    mark.file.inode = bigEndian(bytes, at, 8);
    at += 8;
    const std::uint64_t flags = bigEndian(bytes, at, 4);
    mark.journalChanged = flags & kJournalChanged;
    mark.ownJournal = flags & kOwnJournal;
    mark.ownByMark = flags & kOwnByMark;
    mark.keptLog = flags & kKeptLog;
    mark.foundSound = flags & kFoundSound;
    mark.kept = int(bigEndian(bytes, at + 4, 4));
    return mark;
}

void ClearSettleMark(const QString& journal)
{
    if (ReadSettleMark(journal))
        writeAt(journal, QByteArray(kMarkBytes, '\0'));
}
