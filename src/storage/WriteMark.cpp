#include "storage/WriteMark.h"

#include "storage/EngineHeaders.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>

namespace {
// The mark: its magic (16 bytes), the file's device and inode (8 each,
// big-endian) and 8 bytes of the SHA-1 of the header's fields after the
// journal's magic and the count of its records (bytes 12-27: the checksum
// nonce, the page count before the write, the sector and page sizes) and of
// the mark before them. The engine writes a journal's first header with the
// magic and the count zero (unless it syncs nothing), and both as it first
// syncs the journal, making it hot: the mark covers what stays.
constexpr int kMagicBytes = 16;
constexpr int kDigestBytes = 8;
static_assert(kWriteMarkEnd - kWriteMarkAt == kMagicBytes + 8 + 8 + kDigestBytes);
const QByteArray kMagic("Tanvo II write\1\0", kMagicBytes);
constexpr int kFieldsAt = 12;
static_assert(kWriteMarkEnd <= kSmallestJournalHeader);

QByteArray markOf(const QByteArray& header, std::uint64_t device, std::uint64_t inode)
{
    QByteArray mark = kMagic;
    for (const std::uint64_t value : {device, inode}) {
        char bytes[8];
        qToBigEndian(value, bytes);
        mark.append(bytes, 8);
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(header.mid(kFieldsAt, kJournalHeaderBytes - kFieldsAt));
    hash.addData(mark);
    return mark + hash.result().left(kDigestBytes);
}
} // namespace

bool PutWriteMark(char* header, int amount, std::uint64_t device, std::uint64_t inode)
{
    if (amount < kSmallestJournalHeader)
        return false;
    const QByteArray found = QByteArray::fromRawData(header, kWriteMarkEnd);
    if (!IsJournalHeaderAsBegun(found.left(kJournalHeaderBytes)) ||
        found.mid(kJournalHeaderBytes) != QByteArray(kWriteMarkEnd - kJournalHeaderBytes, '\0'))
        return false;
    const QByteArray mark = markOf(found, device, inode);
    std::copy(mark.begin(), mark.end(), header + kWriteMarkAt);
    return true;
}

bool HoldsWriteMark(const QByteArray& firstBytes, std::uint64_t device, std::uint64_t inode)
{
    return firstBytes.size() >= kWriteMarkEnd && IsJournalHeader(firstBytes.left(kJournalHeaderBytes)) &&
           IsHotJournal(firstBytes) &&
           firstBytes.mid(kWriteMarkAt, kWriteMarkEnd - kWriteMarkAt) == markOf(firstBytes, device, inode);
}

bool HoldsWriteMarkOfAnotherFile(const QByteArray& firstBytes, std::uint64_t device, std::uint64_t inode)
{
    if (firstBytes.size() < kWriteMarkEnd || firstBytes.mid(kWriteMarkAt, kMagicBytes) != kMagic)
        return false;
    const char* named = firstBytes.constData() + kWriteMarkAt + kMagicBytes;
    const auto markedDevice = qFromBigEndian<std::uint64_t>(named);
    const auto markedInode = qFromBigEndian<std::uint64_t>(named + 8);
    return (markedDevice != device || markedInode != inode) &&
           HoldsWriteMark(firstBytes, markedDevice, markedInode);
}
