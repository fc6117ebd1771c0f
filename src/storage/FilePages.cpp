#include "storage/FilePages.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FileLocks.h"
#include "storage/FileTimes.h"

#include <QCryptographicHash>
#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <unordered_map>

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

// What the system says of the file held open: its identity, size and times,
// and whether those times lie a step before the file system's clock as read
// just before (FileTimes.h), so that any write after them moves them.
template <typename Seen>
Seen seenOf(const PlainFile& file)
{
    const std::int64_t clock = CoarseClockNs();
    struct stat st {};
    if (!file.isOpen() || ::fstat(file.fd(), &st) != 0)
        return {};
    const auto ns = [](const struct timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    const qint64 modified = ns(st.st_mtim), statusChanged = ns(st.st_ctim);
    return {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), qint64(st.st_size), modified, statusChanged,
            TimesLieBeforeClock({modified, statusChanged}, clock)};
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

// The commits of a log of a database of pages of pageSize bytes: the hash
// of each page as the last commit has it, the size of the database in pages
// at that commit, the log's header and that commit.
struct LogCommits {
    std::uint32_t pageCount = 0;
    std::unordered_map<std::uint32_t, quint64> pages;
    QByteArray header;
    LogCommit last;
};

// What the log held open, of size bytes, holds: Pages, its commits into
// commits; NoCommit, a log with nothing committed (the file alone holds the
// database); NotItsLog, no log of pages of pageSize bytes; Unreadable, a
// log that could not be read to its end. With after (a commit of this log
// found earlier), only the commits after it: NoCommit where there is none,
// OtherRun where another run of the log began since.
enum class LogHolds { Pages, NoCommit, NotItsLog, Unreadable, OtherRun };
LogHolds readLogCommits(const PlainFile& log, qint64 size, std::uint32_t pageSize, LogCommits& commits,
                        const LogCommit* after = nullptr)
{
    if (size <= 0)
        return after ? LogHolds::OtherRun : LogHolds::NoCommit;
    commits.header = log.bytesAt(0, kLogHeaderBytes);
    if (!IsLogHeader(commits.header) || LogPageSize(commits.header) != pageSize)
        return after ? LogHolds::OtherRun : LogHolds::NotItsLog;
    // The checksums read every page of the run: each is hashed as it is
    // read, and the hashes of a commit's frames kept once the frame that
    // ends it is found.
    std::vector<std::pair<std::uint32_t, quint64>> uncommitted;
    bool committed = false;
    const auto each = [&](qint64 frame, QByteArrayView frameHeader, QByteArrayView page) {
        const std::uint32_t number = FramePageNumber(frameHeader);
        uncommitted.emplace_back(number, number == 1 ? hashOfFirstPage(page.data(), page.size())
                                                     : hashOf(page.data(), page.size()));
        const std::uint32_t pageCount = FrameCommitSize(frameHeader);
        if (pageCount == 0)
            return;
        for (const auto& [written, hash] : uncommitted)
            commits.pages[written] = hash;
        uncommitted.clear();
        commits.pageCount = pageCount;
        commits.last = {frame, frameHeader.toByteArray()};
        committed = true;
    };
    const auto bytesAt = [&](qint64 offset, qint64 count) { return log.bytesAt(offset, count); };
    if (after) {
        switch (ForEachFrameInLogAfter(bytesAt, size, commits.header, *after, each)) {
        case LogRun::Continued: break;
        case LogRun::OtherRun: return LogHolds::OtherRun;
        case LogRun::Unreadable: return LogHolds::Unreadable;
        }
    } else if (!ForEachFrameInLog(bytesAt, size, commits.header, each)) {
        return LogHolds::Unreadable;
    }
    return committed ? LogHolds::Pages : LogHolds::NoCommit;
}

// The page numbers of the commits, sorted.
std::vector<std::uint32_t> numbersOf(const LogCommits& commits)
{
    std::vector<std::uint32_t> numbers;
    numbers.reserve(commits.pages.size());
    for (const auto& [number, hash] : commits.pages)
        numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool among(const std::vector<std::uint32_t>& sorted, std::uint32_t number)
{
    return std::binary_search(sorted.begin(), sorted.end(), number);
}

// The hash of the page numbered from 0 as the engine reads it: from the
// log's commits, else from the file; false when it cannot be read.
bool hashPage(const PlainFile& file, qint64 fileSize, const LogCommits& commits, std::uint32_t pageSize,
              qsizetype page, quint64& hash)
{
    if (const auto inLog = commits.pages.find(std::uint32_t(page + 1)); inLog != commits.pages.end()) {
        hash = inLog->second;
        return true;
    }
    const QByteArray bytes =
        BytesAt(file.fd(), qint64(page) * pageSize, std::min<qint64>(pageSize, fileSize - qint64(page) * pageSize));
    if (bytes.isEmpty())
        return false;
    hash = page == 0 ? hashOfFirstPage(bytes.constData(), bytes.size()) : hashOf(bytes.constData(), bytes.size());
    return true;
}
} // namespace

FilePages FilePages::Read(const QString& path)
{
    FilePages read;
    const PlainFile file(path, O_RDONLY, Links::Followed);
    read.seen_ = seenOf<Seen>(file);
    read.fileSize_ = sizeOf(file);
    if (read.fileSize_ < 0)
        return {};
    read.pageSize_ = pageSizeOf(file, read.fileSize_);
    if (!hashWhole(file, read.fileSize_, read.pageSize_, true, read.pages_))
        return {};
    PlainFile log;
    qint64 logSize = 0;
    if (!openLog(path, log, logSize))
        return {};
    LogCommits commits;
    switch (readLogCommits(log, logSize, read.pageSize_, commits)) {
    case LogHolds::NoCommit:
    case LogHolds::OtherRun: break;
    case LogHolds::Unreadable: return {};
    case LogHolds::NotItsLog:
        read.logSize_ = logSize;
        if (!hashWhole(log, logSize, kLogBlock, false, read.log_))
            return {};
        break;
    case LogHolds::Pages:
        // The pages as the last commit in the log has them.
        read.withLog_ = true;
        read.pages_.resize(commits.pageCount);
        read.fileSize_ = qint64(commits.pageCount) * read.pageSize_;
        for (const auto& [number, hash] : commits.pages)
            if (number >= 1 && number <= commits.pageCount)
                read.pages_[number - 1] = hash;
        read.logHeader_ = commits.header;
        read.lastCommit_ = commits.last;
        read.logPages_ = numbersOf(commits);
        break;
    }
    read.known_ = true;
    return read;
}

FilePages FilePages::afterWrite(const QString& path, const std::vector<std::uint32_t>& written) const
{
    if (!known_ || !log_.isEmpty())
        return Read(path);
    const PlainFile file(path, O_RDONLY, Links::Followed);
    const qint64 size = sizeOf(file);
    if (size < 0 || pageSizeOf(file, size) != pageSize_)
        return Read(path);
    PlainFile log;
    qint64 logSize = 0;
    LogCommits commits;
    if (!openLog(path, log, logSize))
        return {};
    // The commits after those these pages include, where the log runs on
    // from them; else every commit of its present run.
    LogHolds inLog = LogHolds::OtherRun;
    if (withLog_ && log.bytesAt(0, kLogHeaderBytes) == logHeader_)
        inLog = readLogCommits(log, logSize, pageSize_, commits, &lastCommit_);
    const bool runsOn = inLog == LogHolds::Pages || inLog == LogHolds::NoCommit;
    if (!runsOn) {
        commits = {};
        inLog = readLogCommits(log, logSize, pageSize_, commits);
    }
    if (inLog == LogHolds::Unreadable)
        return {};
    if (inLog == LogHolds::NotItsLog)
        return Read(path);
    const bool withLog = runsOn || inLog == LogHolds::Pages;
    const qsizetype count = inLog == LogHolds::Pages ? qsizetype(commits.pageCount)
                            : runsOn                 ? pages_.size()
                                                     : pagesIn(size, pageSize_);
    // The pages written, the pages of the commits read, and every one from
    // the old end on (a partial last page of the old file among them).
    std::vector<qsizetype> again;
    for (const std::uint32_t number : written)
        if (number >= 1 && qsizetype(number) <= count)
            again.push_back(qsizetype(number) - 1);
    if (runsOn)
        for (const auto& [number, hash] : commits.pages)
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
    next.seen_ = seenOf<Seen>(file);
    next.withLog_ = withLog;
    next.fileSize_ = withLog ? qint64(count) * pageSize_ : size;
    next.pages_.resize(count);
    if (withLog) {
        if (runsOn) {
            if (inLog == LogHolds::Pages)
                next.lastCommit_ = commits.last;
            std::vector<std::uint32_t> numbers = numbersOf(commits);
            next.logPages_.insert(next.logPages_.end(), numbers.begin(), numbers.end());
            std::sort(next.logPages_.begin(), next.logPages_.end());
            next.logPages_.erase(std::unique(next.logPages_.begin(), next.logPages_.end()), next.logPages_.end());
        } else {
            next.logHeader_ = commits.header;
            next.lastCommit_ = commits.last;
            next.logPages_ = numbersOf(commits);
        }
        for (const qsizetype page : again) {
            // A page of the commits read before, which the log still holds
            // as it held it, keeps its hash.
            const std::uint32_t number = std::uint32_t(page + 1);
            if (runsOn && !commits.pages.count(number) && among(logPages_, number) && page < pages_.size())
                continue;
            if (!hashPage(file, size, commits, pageSize_, page, next.pages_[page]))
                return {};
        }
        return next;
    }
    next.logHeader_.clear();
    next.lastCommit_ = {};
    next.logPages_.clear();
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
    return next;
}

std::optional<bool> FilePages::heldSince(const QString& path) const
{
    if (!log_.isEmpty())
        return std::nullopt;
    const PlainFile file(path, O_RDONLY, Links::Followed);
    PlainFile log;
    qint64 logSize = 0;
    if (!file.isOpen() || !openLog(path, log, logSize))
        return std::nullopt;
    // The commits after those these pages include, where the log runs on
    // from them; with none before, every commit of the log, where the file
    // is as the system said it was then, and its times then could be
    // trusted (a write within the tick they were read in leaves them as they
    // were: the file is read again).
    LogCommits commits;
    LogHolds inLog = LogHolds::OtherRun;
    const Seen now = seenOf<Seen>(file);
    if (withLog_) {
        // The same file under the log, whatever a checkpoint wrote into it.
        if (now.inode == seen_.inode && now.device == seen_.device && log.bytesAt(0, kLogHeaderBytes) == logHeader_)
            inLog = readLogCommits(log, logSize, pageSize_, commits, &lastCommit_);
    } else if (seen_.trusted && now.sameFile(seen_)) {
        inLog = readLogCommits(log, logSize, pageSize_, commits);
    }
    switch (inLog) {
    case LogHolds::Unreadable: return false;
    case LogHolds::OtherRun:
    case LogHolds::NotItsLog: return std::nullopt;
    case LogHolds::NoCommit: return true;
    case LogHolds::Pages: break;
    }
    if (qsizetype(commits.pageCount) != pages_.size())
        return false;
    for (const auto& [number, hash] : commits.pages)
        if (number >= 1 && number <= commits.pageCount && pages_[number - 1] != hash)
            return false;
    return true;
}

bool FilePages::heldBy(const QString& path) const
{
    if (!known_)
        return false;
    // With a log of commits, before or now, the pages as the engine reads them.
    if (withLog_ || !log_.isEmpty() || IdentityOf(LogOf(path), Links::Followed).size > 0) {
        if (const std::optional<bool> held = heldSince(path))
            return *held;
        const FilePages now = Read(path);
        return now.known_ && now.pageSize_ == pageSize_ && now.fileSize_ == fileSize_ && now.pages_ == pages_ &&
               now.logSize_ == logSize_ && now.log_ == log_;
    }
    const PlainFile file(path, O_RDONLY, Links::Followed);
    if (sizeOf(file) != fileSize_)
        return false;
    return forEachPage(file, fileSize_, pageSize_, 0, pages_.size(), true,
                       [&](qsizetype page, quint64 hash) { return pages_[page] == hash; });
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
