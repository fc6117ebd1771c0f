#include "storage/FilePages.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FileLocks.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The blocks of a file that is no database, and of a log.
constexpr std::uint32_t kPlainPage = 4096;
constexpr std::uint32_t kLogBlock = 1 << 16;
// Read in runs of about this many bytes.
constexpr qint64 kReadBytes = 1 << 20;
constexpr std::size_t kSeed = 0x9e3779b97f4a7c15ull;

std::atomic<std::uint64_t> hashed{0};

constexpr char kDatabaseMagic[] = "SQLite format 3"; // with its terminating zero: 16 bytes
constexpr struct {
    int from, to;
} kWriteRecordBytes[] = {{24, 28}, {92, 100}};

quint64 hashOf(const char* bytes, qsizetype size)
{
    hashed.fetch_add(1, std::memory_order_relaxed);
    return qHashBits(bytes, std::size_t(size), kSeed);
}

// A database's first page without the bytes that only record a write.
quint64 hashOfFirstPage(const char* bytes, qsizetype size)
{
    if (size < kDatabaseHeaderBytes || std::memcmp(bytes, kDatabaseMagic, sizeof kDatabaseMagic) != 0)
        return hashOf(bytes, size);
    QByteArray page(bytes, size);
    for (const auto& range : kWriteRecordBytes)
        std::fill(page.begin() + range.from, page.begin() + range.to, '\0');
    return hashOf(page.constData(), page.size());
}

qint64 sizeOf(const PlainFile& file)
{
    struct stat st {};
    return file.isOpen() && ::fstat(file.fd(), &st) == 0 ? qint64(st.st_size) : -1;
}

qsizetype pagesIn(qint64 size, std::uint32_t pageSize) { return qsizetype((size + pageSize - 1) / pageSize); }

// The page size of a database (its header), else the plain block.
std::uint32_t pageSizeOf(const PlainFile& file, qint64 size)
{
    const std::uint32_t pageSize = ParseDatabaseHeader(file.bytesAt(0, kDatabaseHeaderBytes), size).pageSize;
    return pageSize >= 512 && pageSize <= 65536 ? pageSize : kPlainPage;
}

// Hashes the pages from (numbered from 0) up to to of the file held open,
// of size bytes, each given to each with its number; false when the file
// cannot be read so far or each says stop. firstPage: the first page is a
// database's, without the bytes that only record a write.
bool forEachPage(const PlainFile& file, qint64 size, std::uint32_t pageSize, qsizetype from, qsizetype to,
                 bool firstPage, const std::function<bool(qsizetype, quint64)>& each)
{
    const qsizetype run = std::max<qsizetype>(1, qsizetype(kReadBytes / pageSize));
    for (qsizetype start = from; start < to; start += run) {
        const qint64 offset = qint64(start) * pageSize;
        const qint64 count = std::min<qint64>(qint64(std::min(run, to - start)) * pageSize, size - offset);
        const QByteArray bytes = BytesAt(file.fd(), offset, count);
        if (count <= 0 || bytes.size() != count)
            return false;
        for (qint64 at = 0; at < count; at += pageSize) {
            const qsizetype page = start + qsizetype(at / pageSize);
            const qsizetype length = qsizetype(std::min<qint64>(pageSize, count - at));
            const char* p = bytes.constData() + at;
            if (!each(page, firstPage && page == 0 ? hashOfFirstPage(p, length) : hashOf(p, length)))
                return false;
        }
    }
    return true;
}

// Every page of the file held open into pages; false when it cannot be read.
bool hashWhole(const PlainFile& file, qint64 size, std::uint32_t pageSize, bool firstPage, QList<quint64>& pages)
{
    pages.resize(pagesIn(size, pageSize));
    return forEachPage(file, size, pageSize, 0, pages.size(), firstPage, [&](qsizetype page, quint64 hash) {
        pages[page] = hash;
        return true;
    });
}

// The log beside the file at path held open into log, its size into size
// (0 when it is absent, empty or no plain file); false when one with content
// cannot be read.
bool openLog(const QString& path, PlainFile& log, qint64& size)
{
    log = PlainFile(LogOf(path), O_RDONLY, Links::Followed);
    size = std::max<qint64>(0, sizeOf(log));
    if (log.isOpen())
        return true;
    const FileIdentity there = IdentityOf(LogOf(path), Links::Followed);
    return !there.plain || there.size <= 0;
}

// The log beside the file at path into size and blocks.
bool hashLog(const QString& path, qint64& size, QList<quint64>& blocks)
{
    PlainFile log;
    blocks.clear();
    return openLog(path, log, size) && hashWhole(log, size, kLogBlock, false, blocks);
}
} // namespace

FilePages FilePages::Read(const QString& path)
{
    FilePages read;
    const PlainFile file(path, O_RDONLY, Links::Followed);
    read.fileSize_ = sizeOf(file);
    if (read.fileSize_ < 0)
        return {};
    read.pageSize_ = pageSizeOf(file, read.fileSize_);
    if (!hashWhole(file, read.fileSize_, read.pageSize_, true, read.pages_) ||
        !hashLog(path, read.logSize_, read.log_))
        return {};
    read.known_ = true;
    return read;
}

FilePages FilePages::afterWrite(const QString& path, const std::vector<std::uint32_t>& written) const
{
    if (!known_)
        return Read(path);
    const PlainFile file(path, O_RDONLY, Links::Followed);
    const qint64 size = sizeOf(file);
    if (size < 0 || pageSizeOf(file, size) != pageSize_)
        return Read(path);
    const qsizetype count = pagesIn(size, pageSize_);
    // The pages written, and every one from the old end on (a partial last
    // page of the old file among them).
    std::vector<qsizetype> again;
    for (const std::uint32_t number : written)
        if (number >= 1 && qsizetype(number) <= count)
            again.push_back(qsizetype(number) - 1);
    for (qsizetype page = qsizetype(fileSize_ / pageSize_); page < count; ++page)
        again.push_back(page);
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    // Most of the file changed: one run through it costs less than a read
    // of each page.
    if (qsizetype(again.size()) * 2 > count)
        return Read(path);
    FilePages next = *this;
    next.fileSize_ = size;
    next.pages_.resize(count);
    for (std::size_t i = 0; i < again.size();) {
        std::size_t end = i + 1;
        while (end < again.size() && again[end] == again[end - 1] + 1)
            ++end;
        if (!forEachPage(file, size, pageSize_, again[i], again[end - 1] + 1, true, [&](qsizetype page, quint64 hash) {
                next.pages_[page] = hash;
                return true;
            }))
            return {};
        i = end;
    }
    if (!hashLog(path, next.logSize_, next.log_))
        return {};
    return next;
}

bool FilePages::heldBy(const QString& path) const
{
    if (!known_)
        return false;
    const PlainFile file(path, O_RDONLY, Links::Followed);
    if (sizeOf(file) != fileSize_)
        return false;
    const auto same = [](const QList<quint64>& kept) {
        return [&kept](qsizetype page, quint64 hash) { return kept[page] == hash; };
    };
    if (!forEachPage(file, fileSize_, pageSize_, 0, pages_.size(), true, same(pages_)))
        return false;
    PlainFile log;
    qint64 logSize = 0;
    return openLog(path, log, logSize) && logSize == logSize_ &&
           forEachPage(log, logSize, kLogBlock, 0, log_.size(), false, same(log_));
}

QByteArray FilePages::digest() const
{
    if (!known_)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const qint64 sizes[] = {qint64(pageSize_), fileSize_, logSize_};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(sizes), sizeof sizes));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(pages_.constData()), pages_.size() * qsizetype(sizeof(quint64))));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(log_.constData()), log_.size() * qsizetype(sizeof(quint64))));
    return hash.result();
}

std::uint64_t PagesHashed() { return hashed.load(std::memory_order_relaxed); }
