#include "storage/EngineHeaders.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {
constexpr std::uint32_t kLogMagic = 0x377f0682; // the low bit gives the checksum byte order
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

std::uint32_t bigEndian32(QByteArrayView bytes, int offset)
{
    return qFromBigEndian<std::uint32_t>(bytes.data() + offset);
}

bool validPageSize(std::uint32_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

bool startsWithJournalMagic(const QByteArray& bytes)
{
    return bytes.size() >= qsizetype(std::size(kJournalMagic)) &&
           std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                      reinterpret_cast<const unsigned char*>(bytes.constData()));
}
} // namespace

DatabaseHeader ParseDatabaseHeader(const QByteArray& bytes, qint64 fileSize)
{
    DatabaseHeader header;
    if (bytes.size() < kDatabaseHeaderBytes || !bytes.startsWith(QByteArray("SQLite format 3", 16)))
        return header;
    // Bytes 16-17: the page size, big-endian, 1 for 65536. Bytes 18-19: the
    // write and read versions, 2 in write-ahead-log mode. Bytes 24-27: the
    // change counter; 28-31: the size in pages, valid when bytes 92-95 hold
    // the same change counter.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::uint32_t size = (std::uint32_t(p[16]) << 8) | p[17];
    header.pageSize = size == 1 ? 65536 : size;
    header.writeAheadLog = p[18] == 2 && p[19] == 2;
    header.changeCounter = bigEndian32(bytes, 24);
    header.pagesOnDisk = fileSize / std::max<std::uint32_t>(header.pageSize, 1);
    const std::uint32_t counted = bigEndian32(bytes, 28);
    header.pageCount = counted != 0 && bigEndian32(bytes, 92) == header.changeCounter
                           ? counted
                           : static_cast<std::uint32_t>(header.pagesOnDisk);
    return header;
}

// A journal's header: the magic, the record count, the checksum nonce, the
// original page count, the sector size and the page size, each 4 bytes
// big-endian after the 8 of the magic.
bool IsJournalHeader(const QByteArray& header)
{
    return header.size() == kJournalHeaderBytes && startsWithJournalMagic(header) &&
           validPageSize(JournalPageSize(header));
}

bool IsJournalHeaderAsBegun(const QByteArray& header)
{
    return header.size() == kJournalHeaderBytes &&
           (startsWithJournalMagic(header) || header.left(8) == QByteArray(8, '\0')) &&
           validPageSize(JournalPageSize(header));
}

bool IsUnsyncedJournalHeader(const QByteArray& header)
{
    return header.size() >= 12 && bigEndian32(header, 8) == 0xffffffffu;
}

bool IsHotJournal(const QByteArray& header) { return !header.isEmpty() && header[0] != '\0'; }

std::uint32_t JournalPageSize(const QByteArray& header) { return bigEndian32(header, 24); }

std::uint32_t JournalOriginalPageCount(const QByteArray& header) { return bigEndian32(header, 16); }

bool IsLogHeader(const QByteArray& header)
{
    return header.size() == kLogHeaderBytes && (bigEndian32(header, 0) & ~1u) == kLogMagic &&
           validPageSize(LogPageSize(header));
}

std::uint32_t LogPageSize(const QByteArray& header) { return bigEndian32(header, 8); }

namespace {
// Log frames are read in runs of about this many bytes.
constexpr qint64 kLogReadBytes = 1 << 20;

// The checksums of a write-ahead log: two 32-bit sums over the bytes taken
// as 32-bit words, two at a time (x0, x1): s1 += x0 + s2, then s2 += x1 + s1.
// The words are big-endian where the log's magic number ends in 1, else
// little-endian (the byte order of the machine that began the log).
class LogChecksum {
public:
    explicit LogChecksum(bool bigEndian) : bigEndian_(bigEndian) {}
    // Running on from the two big-endian words at sums (a frame header's).
    LogChecksum(bool bigEndian, const char* sums)
        : bigEndian_(bigEndian), s1_(qFromBigEndian<std::uint32_t>(sums)), s2_(qFromBigEndian<std::uint32_t>(sums + 4))
    {
    }
    // size a multiple of 8.
    void add(const char* bytes, qsizetype size)
    {
        if (bigEndian_)
            addWords<true>(bytes, size);
        else
            addWords<false>(bytes, size);
    }
    // Whether the sums are the two big-endian words at bytes.
    bool equals(const char* bytes) const
    {
        return s1_ == qFromBigEndian<std::uint32_t>(bytes) && s2_ == qFromBigEndian<std::uint32_t>(bytes + 4);
    }

private:
    template <bool BigEndian>
    void addWords(const char* bytes, qsizetype size)
    {
        std::uint32_t s1 = s1_, s2 = s2_;
        for (const char* p = bytes; p + 8 <= bytes + size; p += 8) {
            s1 += word<BigEndian>(p) + s2;
            s2 += word<BigEndian>(p + 4) + s1;
        }
        s1_ = s1;
        s2_ = s2;
    }
    template <bool BigEndian>
    static std::uint32_t word(const char* p)
    {
        return BigEndian ? qFromBigEndian<std::uint32_t>(p) : qFromLittleEndian<std::uint32_t>(p);
    }
    bool bigEndian_;
    std::uint32_t s1_ = 0, s2_ = 0;
};
} // namespace

std::uint32_t FramePageNumber(QByteArrayView frameHeader) { return bigEndian32(frameHeader, 0); }

std::uint32_t FrameCommitSize(QByteArrayView frameHeader) { return bigEndian32(frameHeader, 4); }

namespace {
// The frames of the run from frame first on, the checksums standing at sums
// after the frame before it; false when the log could not be read as far as
// its size says.
bool framesFrom(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader, qint64 first,
                LogChecksum sums, const EachLogFrame& each)
{
    const qint64 pageSize = LogPageSize(logHeader);
    const qint64 frameSize = kLogFrameHeaderBytes + pageSize;
    const QByteArrayView salts(logHeader.constData() + 16, 8);
    const qint64 frames = std::max<qint64>(0, (logSize - kLogHeaderBytes) / frameSize);
    const qint64 framesARead = std::max<qint64>(1, kLogReadBytes / frameSize);
    for (qint64 from = first; from < frames; from += framesARead) {
        const qint64 count = std::min(framesARead, frames - from);
        const QByteArray run = bytesAt(kLogHeaderBytes + from * frameSize, count * frameSize);
        for (qint64 k = 0; k < count; ++k) {
            if ((k + 1) * frameSize > run.size())
                return false;
            const char* at = run.constData() + k * frameSize;
            const QByteArrayView header(at, kLogFrameHeaderBytes);
            if (header.sliced(8, 8) != salts || FramePageNumber(header) == 0)
                return true;
            sums.add(at, 8);
            sums.add(at + kLogFrameHeaderBytes, pageSize);
            if (!sums.equals(at + 16))
                return true;
            each(from + k, header, QByteArrayView(at + kLogFrameHeaderBytes, pageSize));
        }
    }
    return true;
}

bool logBigEndian(const QByteArray& logHeader) { return (bigEndian32(logHeader, 0) & 1) != 0; }
} // namespace

bool ForEachFrameInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader,
                       const EachLogFrame& each)
{
    if (!IsLogHeader(logHeader))
        return true;
    LogChecksum sums(logBigEndian(logHeader));
    sums.add(logHeader.constData(), 24);
    if (!sums.equals(logHeader.constData() + 24))
        return true;
    return framesFrom(bytesAt, logSize, logHeader, 0, sums, each);
}

LogRun ForEachFrameInLogAfter(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader,
                              const LogCommit& after, const EachLogFrame& each)
{
    if (after.frame < 0)
        return ForEachFrameInLog(bytesAt, logSize, logHeader, each) ? LogRun::Continued : LogRun::Unreadable;
    if (!IsLogHeader(logHeader) || after.frameHeader.size() != kLogFrameHeaderBytes)
        return LogRun::OtherRun;
    LogChecksum headerSums(logBigEndian(logHeader));
    headerSums.add(logHeader.constData(), 24);
    if (!headerSums.equals(logHeader.constData() + 24))
        return LogRun::OtherRun; // the engine reads no frame of it
    const qint64 frameSize = kLogFrameHeaderBytes + qint64(LogPageSize(logHeader));
    const qint64 at = kLogHeaderBytes + after.frame * frameSize;
    if (at + frameSize > logSize || bytesAt(at, kLogFrameHeaderBytes) != after.frameHeader ||
        after.frameHeader.mid(8, 8) != logHeader.mid(16, 8))
        return LogRun::OtherRun;
    const LogChecksum sums(logBigEndian(logHeader), after.frameHeader.constData() + 16);
    return framesFrom(bytesAt, logSize, logHeader, after.frame + 1, sums, each) ? LogRun::Continued
                                                                                 : LogRun::Unreadable;
}

std::optional<LogCommit> LastCommitInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader)
{
    LogCommit last;
    if (!ForEachFrameInLog(bytesAt, logSize, logHeader, [&](qint64 frame, QByteArrayView header, QByteArrayView) {
            if (FrameCommitSize(header) != 0)
                last = {frame, header.toByteArray()};
        }))
        return std::nullopt;
    return last;
}

// A journal is a run of segments, each a header padded to the sector size,
// followed by its records (page number, the page, a checksum); a record
// count of 0 or 0xffffffff means "up to the end of the journal".
namespace {
// The page records of a journal, each as its number's offset, in order.
void forEachRecord(const JournalBytes& bytesAt, qint64 journalSize, std::uint32_t pageSize,
                   const std::function<void(std::uint32_t number, qint64 pageAt)>& each)
{
    const qint64 recordSize = qint64(pageSize) + 8;
    qint64 offset = 0;
    while (offset + kJournalHeaderBytes <= journalSize) {
        const QByteArray header = bytesAt(offset, kJournalHeaderBytes);
        if (header.size() < kJournalHeaderBytes || !startsWithJournalMagic(header))
            break;
        const std::uint32_t sector = bigEndian32(header, 20);
        if (sector < std::uint32_t(kJournalHeaderBytes) || sector > 65536 || JournalPageSize(header) != pageSize)
            break;
        const std::uint32_t records = bigEndian32(header, 8);
        const qint64 start = offset + sector;
        const qint64 fitting = std::max<qint64>(0, (journalSize - start) / recordSize);
        const qint64 count = records == 0 || records == 0xffffffffu ? fitting : std::min<qint64>(records, fitting);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 at = start + i * recordSize;
            const QByteArray number = bytesAt(at, 4);
            if (number.size() < 4)
                return;
            each(bigEndian32(number, 0), at + 4);
        }
        if (count == fitting)
            break;
        // The next segment starts at the next sector boundary.
        const qint64 end = start + count * recordSize;
        offset = (end + sector - 1) / sector * sector;
    }
}
} // namespace

JournalPages ReadJournalPages(const JournalBytes& bytesAt, qint64 journalSize, std::uint32_t pageSize)
{
    JournalPages found;
    forEachRecord(bytesAt, journalSize, pageSize, [&](std::uint32_t number, qint64 pageAt) {
        found.numbers.push_back(number);
        if (number == 1 && found.pageOne.isEmpty())
            found.pageOne = bytesAt(pageAt, pageSize);
    });
    if (found.pageOne.size() != qint64(pageSize))
        found.pageOne.clear();
    return found;
}

void ForEachJournalPage(const JournalBytes& bytesAt, qint64 journalSize, std::uint32_t pageSize,
                        const EachJournalPage& each)
{
    forEachRecord(bytesAt, journalSize, pageSize,
                  [&](std::uint32_t number, qint64 pageAt) { each(number, bytesAt(pageAt, pageSize)); });
}

// The engine copies a page into the journal before it first changes it, and
// only pages within the file's size when the write began (the journal's
// original page count): page 1 among them once the write changes the header
// (the page count or the free-page list when the file grows or shrinks, and
// at the latest the change counter, which the engine raises whenever it
// writes page 1 back to the file, at every commit and when it spills page 1
// from its cache before). So, of a write of this file that was killed:
// - every page of the journal lies within the original page count;
// - with no page 1 in the journal, it never changed page 1: the file's header
//   still counts the pages the journal started from (its header bytes 16-19),
//   and the file was never cut below them;
// - with page 1 in the journal and the file's change counter the same as
//   that copy's, it never wrote page 1 back: the file's page 1 is that copy,
//   byte for byte;
// - with the file's counter one above the copy's, it wrote page 1 (killed
//   during its commit, or after a spill).
// Anything else makes it the journal of another file or of another version
// of this one (a write to an earlier copy of it). What passes is not proved
// the file's own: two copies of one file edited alike have the same first
// page, and a write that changed values in place leaves no first page at all.
// Only the last case ties the journal to the file itself: the file holds the
// first page that the journal's write made from the journal's copy, so the
// write reached this very file (another copy's journal fits so only where
// that copy was exactly one commit behind this file, with a first page alike,
// and the journal was moved here by hand).
JournalFit FitOfJournal(const QByteArray& journalHeader, const JournalPages& pages, const DatabaseHeader& file,
                        const std::function<QByteArray()>& filePageOne)
{
    const std::uint32_t original = JournalOriginalPageCount(journalHeader);
    for (const std::uint32_t number : pages.numbers)
        if (number == 0 || number > original)
            return JournalFit::No;
    if (pages.pageOne.isEmpty())
        return original == file.pageCount && file.pagesOnDisk >= original ? JournalFit::PageCounts : JournalFit::No;
    const DatabaseHeader before = ParseDatabaseHeader(pages.pageOne, 0);
    if (before.pageSize != file.pageSize || before.pageCount != original)
        return JournalFit::No;
    if (before.changeCounter == file.changeCounter)
        return filePageOne() == pages.pageOne ? JournalFit::FirstPage : JournalFit::No;
    return before.changeCounter + 1 == file.changeCounter ? JournalFit::FirstPageWritten : JournalFit::No;
}

QByteArray SuperJournalNamedBy(const JournalBytes& bytesAt, qint64 journalSize)
{
    // The record's last 16 bytes: the name's length, its checksum and the magic.
    constexpr qint64 kTail = 16;
    constexpr qint64 kLongestName = 4096;
    if (journalSize < kTail + 4)
        return {};
    const QByteArray tail = bytesAt(journalSize - kTail, kTail);
    if (tail.size() != kTail || !startsWithJournalMagic(tail.mid(8)))
        return {};
    const qint64 length = bigEndian32(tail, 0);
    if (length == 0 || length > kLongestName || length > journalSize - kTail - 4)
        return {};
    const QByteArray name = bytesAt(journalSize - kTail - length, length);
    if (name.size() != length)
        return {};
    std::uint32_t sum = 0;
    for (const char c : name)
        sum += std::uint32_t(c);
    if (sum != bigEndian32(tail, 4))
        return {};
    // The engine takes the name up to its first zero byte.
    const qsizetype end = name.indexOf('\0');
    return end < 0 ? name : name.left(end);
}
