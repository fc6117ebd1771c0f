#include "storage/WriteMark.h"

#include "storage/EngineHeaders.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {
// The mark: its magic (16 bytes), the file's device, file system number and
// inode (8 each, big-endian) and 8 bytes of the SHA-1 of the header's fields
// after the journal's magic and the count of its records (bytes 12-27: the
// checksum nonce, the page count before the write, the sector and page
// sizes) and of the mark before them. The engine writes a journal's first
// header with the magic and the count zero (unless it syncs nothing), and
// both as it first syncs the journal, making it hot: the mark covers what
// stays. The mark of the earlier version (its own magic) names no file
// system: device and inode, its digest right after them.
constexpr int kMagicBytes = 16;
constexpr int kDigestBytes = 8;
static_assert(kWriteMarkEnd - kWriteMarkAt == kMagicBytes + 3 * 8 + kDigestBytes);
const QByteArray kMagic("Tanvo II write\2\0", kMagicBytes);
const QByteArray kEarlierMagic("Tanvo II write\1\0", kMagicBytes);
constexpr int kEarlierMarkBytes = kMagicBytes + 2 * 8 + kDigestBytes;
constexpr int kFieldsAt = 12;
static_assert(kWriteMarkEnd <= kSmallestJournalHeader);

void appendBigEndian(QByteArray& bytes, std::uint64_t value)
{
    char big[8];
    qToBigEndian(value, big);
    bytes.append(big, 8);
}

QByteArray withDigest(const QByteArray& header, const QByteArray& mark)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(header.mid(kFieldsAt, kJournalHeaderBytes - kFieldsAt));
    hash.addData(mark);
    return mark + hash.result().left(kDigestBytes);
}

QByteArray markOf(const QByteArray& header, const DiskFileKey& file)
{
    QByteArray mark = kMagic;
    for (const std::uint64_t value : {file.device, file.volume, file.inode})
        appendBigEndian(mark, value);
    return withDigest(header, mark);
}

// The file the mark in firstBytes names, when a whole mark of either
// version is there, written in this header.
std::optional<DiskFileKey> markedFile(const QByteArray& firstBytes)
{
    if (firstBytes.size() < kWriteMarkEnd || !IsJournalHeader(firstBytes.left(kJournalHeaderBytes)) ||
        !IsHotJournal(firstBytes))
        return std::nullopt;
    const QByteArray mark = firstBytes.mid(kWriteMarkAt, kWriteMarkEnd - kWriteMarkAt);
    const auto at = [&](int field) { return qFromBigEndian<std::uint64_t>(mark.constData() + kMagicBytes + 8 * field); };
    if (mark.startsWith(kMagic)) {
        const DiskFileKey file{at(0), at(1), at(2)};
        return mark == markOf(firstBytes, file) ? std::optional(file) : std::nullopt;
    }
    if (mark.startsWith(kEarlierMagic)) {
        // No file system's number: the device's must be the same.
        const DiskFileKey file{at(0), 0, at(1)};
        const QByteArray earlier = mark.left(kEarlierMarkBytes);
        return earlier == withDigest(firstBytes, earlier.left(kEarlierMarkBytes - kDigestBytes)) ? std::optional(file)
                                                                                                : std::nullopt;
    }
    return std::nullopt;
}

bool earlierMark(const QByteArray& firstBytes) { return firstBytes.mid(kWriteMarkAt).startsWith(kEarlierMagic); }

bool sameFile(const QByteArray& firstBytes, const DiskFileKey& marked, const DiskFileKey& file)
{
    return earlierMark(firstBytes) ? marked.device == file.device && marked.inode == file.inode
                                   : SameDiskFile(marked, file);
}
} // namespace

bool PutWriteMark(char* header, int amount, const DiskFileKey& file)
{
    if (amount < kSmallestJournalHeader)
        return false;
    const QByteArray found = QByteArray::fromRawData(header, kWriteMarkEnd);
    if (!IsJournalHeaderAsBegun(found.left(kJournalHeaderBytes)) ||
        found.mid(kJournalHeaderBytes) != QByteArray(kWriteMarkEnd - kJournalHeaderBytes, '\0'))
        return false;
    const QByteArray mark = markOf(found, file);
    std::copy(mark.begin(), mark.end(), header + kWriteMarkAt);
    return true;
}

bool HoldsWriteMark(const QByteArray& firstBytes, const DiskFileKey& file)
{
    const std::optional<DiskFileKey> marked = markedFile(firstBytes);
    return marked && sameFile(firstBytes, *marked, file);
}

bool HoldsWriteMarkOfAnotherFile(const QByteArray& firstBytes, const DiskFileKey& file)
{
    const std::optional<DiskFileKey> marked = markedFile(firstBytes);
    return marked && !sameFile(firstBytes, *marked, file);
}
