// What a connection of the program writes into its file, as its file layer
// notes it, against what a comparison of the file's bytes before and after
// shows: every page that changed is among those noted, also a page taken
// from the free list of an earlier transaction, a page of a file cut short
// and grown again, and a page a checkpoint copies from the log. What the
// layer reads, how often a write through it syncs, which call tells the
// engine of a gathered write the system refused, and that no commit is told
// done with a change missing whichever write the system refuses.
#include "LogPages.h"
#include "TestEnvironment.h"

#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/OwnWrites.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using OwnWritesTest = TempDirTest;

namespace {
constexpr std::uint32_t kPage = 4096;

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pages (from 1) at which two images of a file differ, those beyond the
// shorter one's end included.
std::set<std::uint32_t> differingPages(const QByteArray& a, const QByteArray& b)
{
    std::set<std::uint32_t> pages;
    const qsizetype longest = std::max(a.size(), b.size());
    for (qsizetype at = 0; at < longest; at += kPage)
        if (a.mid(at, kPage) != b.mid(at, kPage))
            pages.insert(std::uint32_t(at / kPage + 1));
    return pages;
}

void run(sqlite3* db, const std::string& sql)
{
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

const std::string kFill = "INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', '', 'cm', 'TL', 10, 1, '');"
                          "WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < 20000) "
                          "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, i % 97 FROM r;";
// Takes pages from the free list that a deletion of an earlier transaction left.
const std::string kGrowIntoFreed =
    "WITH RECURSIVE r(i) AS (SELECT 12000 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < 16000) "
    "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, i % 89 FROM r;";
} // namespace

TEST_F(OwnWritesTest, EveryPageThatChangedIsAmongThoseNoted)
{
    const struct {
        const char* name;
        std::string before; // committed before the mark
        std::string write;  // the write whose pages are noted
    } cases[] = {
        {"pages taken from the free list", "DELETE FROM \"GLF_Measures\" WHERE rowid > 12000;", kGrowIntoFreed},
        {"the file cut short by a compaction, then grown", "DELETE FROM \"GLF_Measures\" WHERE rowid > 2000;",
         "VACUUM;" + kGrowIntoFreed},
        {"one value changed", "", "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'one';"},
    };
    int n = 0;
    for (const bool logMode : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (logMode ? ", write-ahead-log mode" : ", rollback mode"));
            const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("noted%1").arg(++n));
            EngineConnection connection;
            ASSERT_EQ(connection.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX), SQLITE_OK);
            sqlite3* db = connection.handle();
            run(db, "PRAGMA wal_autocheckpoint = 0;");
            if (logMode)
                run(db, "PRAGMA journal_mode = WAL;");
            run(db, "BEGIN;" + kFill + c.before + "COMMIT;");
            if (logMode)
                run(db, "PRAGMA wal_checkpoint(TRUNCATE);");
            if (HasFatalFailure())
                return;
            const QByteArray before = bytesOf(file);
            MarkOwnWrites(db);
            run(db, c.write);
            // The log's frames are the log's: in the file only once checked in.
            std::vector<std::uint32_t> framesInLog;
            if (logMode) {
                const QByteArray log = bytesOf(file + "-wal");
                framesInLog = PagesInLog([&](qint64 at, qint64 count) { return log.mid(at, count); }, log.size(),
                                         log.left(kLogHeaderBytes));
                ASSERT_FALSE(framesInLog.empty());
                run(db, "PRAGMA wal_checkpoint(TRUNCATE);");
            }
            const QByteArray after = bytesOf(file);
            const OwnWrites noted = OwnWritesSince(db, kPage, std::uint32_t((after.size() + kPage - 1) / kPage));
            ASSERT_TRUE(noted.known);
            const std::set<std::uint32_t> filePages(noted.filePages.begin(), noted.filePages.end());
            const std::set<std::uint32_t> logPages(noted.logPages.begin(), noted.logPages.end());
            const std::set<std::uint32_t> changed = differingPages(before, after);
            EXPECT_FALSE(changed.empty());
            for (const std::uint32_t page : changed) {
                if (page <= after.size() / kPage) {
                    EXPECT_TRUE(filePages.count(page)) << "page " << page << " changed, not noted";
                }
            }
            for (const std::uint32_t page : framesInLog)
                EXPECT_TRUE(logPages.count(page)) << "page " << page << " in the log, not noted";
            // Only what was written: a one-value change notes a few pages.
            if (std::string(c.name) == "one value changed") {
                EXPECT_LE(filePages.size(), 3u);
            }
        }
}

namespace {
// The layer's file object for path, opened as a connection opens its main
// database; closed with the object.
struct LayerFile {
    explicit LayerFile(const QString& path)
        : vfs(sqlite3_vfs_find(OwnWritesLayer())), name(QFile::encodeName(path)),
          filename(sqlite3_create_filename(name.constData(), "", "", 0, nullptr)), room(std::size_t(vfs->szOsFile))
    {
        opened = vfs->xOpen(vfs, filename, file(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
    }
    ~LayerFile()
    {
        if (file()->pMethods)
            file()->pMethods->xClose(file());
        sqlite3_free_filename(filename);
    }
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(room.data()); }
    const sqlite3_io_methods& m() { return *file()->pMethods; }

    sqlite3_vfs* vfs;
    QByteArray name;
    sqlite3_filename filename;
    std::vector<std::max_align_t> room;
    bool opened = false;
};

// Calls of the system of the engine's layer replaced while it lives (those
// the layer was built with: the others are null), given back after.
class ReplacedCalls {
public:
    struct Call {
        const char* name;
        sqlite3_syscall_ptr* real;
        sqlite3_syscall_ptr replacement;
    };
    ReplacedCalls(sqlite3_vfs* vfs, std::vector<Call> calls) : vfs_(vfs), calls_(std::move(calls))
    {
        for (const Call& call : calls_)
            if ((*call.real = vfs_->xGetSystemCall(vfs_, call.name)))
                replaced_ = vfs_->xSetSystemCall(vfs_, call.name, call.replacement) == SQLITE_OK && replaced_;
    }
    ~ReplacedCalls()
    {
        for (const Call& call : calls_)
            if (*call.real)
                vfs_->xSetSystemCall(vfs_, call.name, *call.real);
    }
    ReplacedCalls(const ReplacedCalls&) = delete;
    ReplacedCalls& operator=(const ReplacedCalls&) = delete;
    bool replaced() const { return replaced_; }

private:
    sqlite3_vfs* vfs_;
    std::vector<Call> calls_;
    bool replaced_ = true;
};

// The calls of the system by which the engine's layer reads, counted.
int reads = 0;
sqlite3_syscall_ptr realRead = nullptr, realPread = nullptr, realPread64 = nullptr;
ssize_t countedRead(int fd, void* into, size_t count)
{
    ++reads;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t)>(realRead)(fd, into, count);
}
ssize_t countedPread(int fd, void* into, size_t count, off_t offset)
{
    ++reads;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(realPread)(fd, into, count, offset);
}
ssize_t countedPread64(int fd, void* into, size_t count, off64_t offset)
{
    ++reads;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t, off64_t)>(realPread64)(fd, into, count, offset);
}
} // namespace

// The engine reads through the layer what the file holds, whatever the
// layer reads ahead of it and gathers: reads in order and at random, under
// each lock, between its own writes and cuts (gathered or not), and after
// another program wrote the file while the connection held no lock; pages
// read in their order cost a call of the system for many pages, not one each.
TEST_F(OwnWritesTest, ReadsFindWhatTheFileHoldsWhateverIsReadAheadOrGathered)
{
    ASSERT_NE(OwnWritesLayer(), nullptr);
    const QString path = dir_.filePath(QStringLiteral("pages.db"));
    std::string model(200 * kPage, '\0');
    std::mt19937 random(7);
    for (char& c : model)
        c = char(random());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(model.data(), qint64(model.size()));
    }
    LayerFile layer(path);
    ASSERT_TRUE(layer.opened);
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    const auto checkRead = [&](sqlite3_int64 offset, int amount) {
        std::string read(std::size_t(amount), 'x');
        const int rc = layer.m().xRead(layer.file(), read.data(), amount, offset);
        std::string expected(std::size_t(amount), '\0');
        if (offset < sqlite3_int64(model.size()))
            expected.replace(0, std::min<std::size_t>(std::size_t(amount), model.size() - std::size_t(offset)),
                             model.substr(std::size_t(offset), std::size_t(amount)));
        EXPECT_EQ(rc, offset + amount <= sqlite3_int64(model.size()) ? SQLITE_OK : SQLITE_IOERR_SHORT_READ);
        EXPECT_TRUE(read == expected) << "read of " << amount << " bytes at " << offset;
    };
    const auto otherProgramWrites = [&](sqlite3_int64 at, const std::string& data) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(data.data(), qint64(data.size()));
        f.close();
        if (model.size() < std::size_t(at) + data.size())
            model.resize(std::size_t(at) + data.size(), '\0');
        model.replace(std::size_t(at), data.size(), data);
    };
    const auto readInOrder = [&](int first, int last) {
        for (int page = first; page <= last; ++page)
            checkRead(sqlite3_int64(page) * kPage, int(kPage));
    };
    // What was read ahead, then written by another program between two
    // locks, or cut off by the connection's own cut.
    ASSERT_EQ(layer.m().xLock(layer.file(), SQLITE_LOCK_SHARED), SQLITE_OK);
    readInOrder(0, 3);
    ASSERT_EQ(layer.m().xUnlock(layer.file(), SQLITE_LOCK_NONE), SQLITE_OK);
    otherProgramWrites(2 * kPage, std::string(kPage, 'Z'));
    ASSERT_EQ(layer.m().xLock(layer.file(), SQLITE_LOCK_SHARED), SQLITE_OK);
    readInOrder(0, 3);
    ASSERT_EQ(layer.m().xLock(layer.file(), SQLITE_LOCK_RESERVED), SQLITE_OK);
    ASSERT_EQ(layer.m().xLock(layer.file(), SQLITE_LOCK_EXCLUSIVE), SQLITE_OK);
    readInOrder(4, 6);
    ASSERT_EQ(layer.m().xTruncate(layer.file(), 7 * kPage), SQLITE_OK);
    model.resize(7 * kPage);
    readInOrder(6, 8);
    ASSERT_EQ(layer.m().xUnlock(layer.file(), SQLITE_LOCK_NONE), SQLITE_OK);

    int lock = SQLITE_LOCK_NONE;
    for (int turn = 0; turn < 3000 && !HasFailure(); ++turn) {
        const sqlite3_int64 pages = sqlite3_int64(model.size() / kPage);
        switch (pick(10)) {
        case 0: { // a lock taken or let go, as the engine takes them in turn
            const int next = lock == SQLITE_LOCK_EXCLUSIVE ? pick(2) * SQLITE_LOCK_SHARED
                                                           : lock + 1 + (lock == SQLITE_LOCK_RESERVED);
            if (next > lock)
                ASSERT_EQ(layer.m().xLock(layer.file(), next), SQLITE_OK);
            else
                ASSERT_EQ(layer.m().xUnlock(layer.file(), next), SQLITE_OK);
            lock = next;
            break;
        }
        case 1: // another program's write, while no lock is held
            if (lock == SQLITE_LOCK_NONE)
                otherProgramWrites(pick(int(pages) + 2) * sqlite3_int64(kPage) + pick(100),
                                   std::string(std::size_t(1 + pick(3 * int(kPage))), char('A' + pick(26))));
            break;
        case 2: // the connection's own write, in pages or not
        case 3:
            if (lock >= SQLITE_LOCK_RESERVED) {
                const bool page = pick(3) != 0;
                const sqlite3_int64 at =
                    page ? pick(int(pages) + 2) * sqlite3_int64(kPage) : pick(int(pages) * int(kPage) + 5000);
                const std::string data(page ? kPage : std::size_t(1 + pick(5000)), char('a' + pick(26)));
                ASSERT_EQ(layer.m().xWrite(layer.file(), data.data(), int(data.size()), at), SQLITE_OK);
                if (model.size() < std::size_t(at) + data.size())
                    model.resize(std::size_t(at) + data.size(), '\0');
                model.replace(std::size_t(at), data.size(), data);
            }
            break;
        case 4: // cut
            if (lock >= SQLITE_LOCK_RESERVED && pick(4) == 0) {
                const sqlite3_int64 size = std::max<sqlite3_int64>(1, pages - pick(20)) * kPage;
                ASSERT_EQ(layer.m().xTruncate(layer.file(), size), SQLITE_OK);
                model.resize(std::size_t(size), '\0');
            }
            break;
        case 5: { // a run of pages in their order
            const int first = pick(int(pages));
            readInOrder(first, first + pick(40));
            break;
        }
        default: // a read anywhere, up to beyond the end
            checkRead(pick(int(model.size()) + 3 * int(kPage)), 1 + pick(3 * int(kPage)));
        }
        if (lock >= SQLITE_LOCK_SHARED && pick(20) == 0) {
            sqlite3_int64 size = 0;
            ASSERT_EQ(layer.m().xFileSize(layer.file(), &size), SQLITE_OK);
            EXPECT_EQ(size, sqlite3_int64(model.size()));
        }
    }

    // Pages in their order under a shared lock: one call for many pages.
    ASSERT_EQ(layer.m().xUnlock(layer.file(), SQLITE_LOCK_NONE), SQLITE_OK);
    otherProgramWrites(0, std::string(200 * kPage, 'p'));
    ASSERT_EQ(layer.m().xLock(layer.file(), SQLITE_LOCK_SHARED), SQLITE_OK);
    int pageReads = 0;
    {
        const ReplacedCalls counted(layer.vfs, {{"read", &realRead, reinterpret_cast<sqlite3_syscall_ptr>(countedRead)},
                                                {"pread", &realPread, reinterpret_cast<sqlite3_syscall_ptr>(countedPread)},
                                                {"pread64", &realPread64,
                                                 reinterpret_cast<sqlite3_syscall_ptr>(countedPread64)}});
        ASSERT_TRUE(counted.replaced());
        reads = 0;
        readInOrder(0, 63);
        pageReads = reads;
    }
    EXPECT_GT(pageReads, 0);
    EXPECT_LE(pageReads, 8);
    EXPECT_EQ(layer.m().xUnlock(layer.file(), SQLITE_LOCK_NONE), SQLITE_OK);
}

namespace {
// The calls of the system by which the engine's layer writes, counted, and
// refused as a disk refuses them (errno error): the first-th to the last-th
// since calls was set (first 0: none).
struct Refusals {
    int calls = 0;
    int first = 0;
    int last = 0;
    int error = ENOSPC;
};
Refusals refusals;
bool refuseThisWrite()
{
    ++refusals.calls;
    if (refusals.first == 0 || refusals.calls < refusals.first || refusals.calls > refusals.last)
        return false;
    errno = refusals.error;
    return true;
}
sqlite3_syscall_ptr realWrite = nullptr, realPwrite = nullptr, realPwrite64 = nullptr;
ssize_t refusedWrite(int fd, const void* data, size_t count)
{
    if (refuseThisWrite())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(realWrite)(fd, data, count);
}
ssize_t refusedPwrite(int fd, const void* data, size_t count, off_t offset)
{
    if (refuseThisWrite())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(realPwrite)(fd, data, count, offset);
}
ssize_t refusedPwrite64(int fd, const void* data, size_t count, off64_t offset)
{
    if (refuseThisWrite())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(realPwrite64)(fd, data, count, offset);
}
std::vector<ReplacedCalls::Call> refusedWrites()
{
    return {{"write", &realWrite, reinterpret_cast<sqlite3_syscall_ptr>(refusedWrite)},
            {"pwrite", &realPwrite, reinterpret_cast<sqlite3_syscall_ptr>(refusedPwrite)},
            {"pwrite64", &realPwrite64, reinterpret_cast<sqlite3_syscall_ptr>(refusedPwrite64)}};
}
} // namespace

// Writes the layer gathered, refused by the system as it writes them before
// another call. The engine ignores what most file controls answer (its
// end-of-checkpoint hint, after which a checkpoint cuts and syncs the file
// and takes its log for copied), so the failure reaches it by the next call
// whose result it acts on, and by that one only; the announcement of a
// commit's sync, whose answer the engine heeds before it syncs (and in place
// of the sync where syncs are off), and a read that needs the pages written
// (a read of pages in their order, whose window ahead holds them) return
// it themselves.
TEST_F(OwnWritesTest, AGatheredWriteTheSystemRefusesIsToldByTheNextCallTheEngineHeeds)
{
    ASSERT_NE(OwnWritesLayer(), nullptr);
    const std::string page(kPage, 'n');
    sqlite3_int64 sizeHint = 12 * kPage;
    std::string read(kPage, '\0');
    const auto control = [](int op, void* argument) {
        return [=](LayerFile& l) { return l.m().xFileControl(l.file(), op, argument); };
    };
    const auto readPage = [&](LayerFile& l, int p) {
        return l.m().xRead(l.file(), read.data(), int(kPage), p * sqlite3_int64(kPage));
    };
    const struct {
        const char* name;
        std::function<int(LayerFile&)> refusedIn; // the call in which the system refuses the writes
        std::function<int(LayerFile&)> next;      // the call the failure must reach; none: refusedIn
    } cases[] = {
        {"a checkpoint's cut after its end", control(SQLITE_FCNTL_CKPT_DONE, nullptr),
         [](LayerFile& l) { return l.m().xTruncate(l.file(), 5 * kPage); }},
        {"a write after a size hint", control(SQLITE_FCNTL_SIZE_HINT, &sizeHint),
         [&](LayerFile& l) { return l.m().xWrite(l.file(), page.data(), int(kPage), 9 * kPage); }},
        {"the unlock after a commit's second phase", control(SQLITE_FCNTL_COMMIT_PHASETWO, nullptr),
         [](LayerFile& l) { return l.m().xUnlock(l.file(), SQLITE_LOCK_SHARED); }},
        {"a read in order after a size hint",
         [&](LayerFile& l) {
             EXPECT_EQ(readPage(l, 0), SQLITE_OK);
             return control(SQLITE_FCNTL_SIZE_HINT, &sizeHint)(l);
         },
         [&](LayerFile& l) { return readPage(l, 1); }},
        {"the announcement of a commit's sync", control(SQLITE_FCNTL_SYNC, nullptr), {}},
        {"a read in order whose window ahead holds the pages",
         [&](LayerFile& l) {
             EXPECT_EQ(readPage(l, 0), SQLITE_OK);
             return readPage(l, 1);
         },
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_.filePath(QStringLiteral("refused%1.db").arg(++n));
        const QByteArray before(8 * int(kPage), 'o');
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        LayerFile layer(path);
        ASSERT_TRUE(layer.opened);
        for (const int lock : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE})
            ASSERT_EQ(layer.m().xLock(layer.file(), lock), SQLITE_OK);
        // Pages written under the exclusive lock: gathered, not yet written.
        for (int p = 2; p < 5; ++p)
            ASSERT_EQ(layer.m().xWrite(layer.file(), page.data(), int(kPage), p * sqlite3_int64(kPage)), SQLITE_OK);
        int rc = SQLITE_OK;
        {
            const ReplacedCalls refused(layer.vfs, refusedWrites());
            ASSERT_TRUE(refused.replaced());
            refusals = {0, 1, std::numeric_limits<int>::max(), ENOSPC};
            rc = c.refusedIn(layer);
            refusals = {};
        }
        EXPECT_EQ(bytesOf(path), before); // the pages never reached the file
        EXPECT_EQ(c.next ? c.next(layer) : rc, SQLITE_FULL);
        EXPECT_EQ(layer.m().xSync(layer.file(), SQLITE_SYNC_NORMAL), SQLITE_OK); // told once
        EXPECT_EQ(layer.m().xUnlock(layer.file(), SQLITE_LOCK_NONE), SQLITE_OK);
    }
}

namespace {
// A table of rows whose text fills most of a page in a dozen rows, and what
// a transaction does to it, step by step, as the engine's statements and as
// the same arithmetic here.
constexpr int kRows = 300;
constexpr int kAddedRows = 120;
constexpr int kPadDigits = 300;

struct Row {
    long long value;
    long long padded; // the number the row's text spells in kPadDigits digits
};
bool operator==(const Row& a, const Row& b) { return a.value == b.value && a.padded == b.padded; }
using Rows = std::map<long long, Row>;

long long sumOf(const Rows& rows)
{
    long long sum = 0;
    for (const auto& [id, row] : rows)
        sum += row.value;
    return sum;
}

struct Step {
    std::string sql; // a statement, or a query of one number
    std::function<void(Rows&)> change;
    bool query = false;
};

const std::vector<Step>& spillingTransaction()
{
    static const std::vector<Step> steps = {
        {"UPDATE t SET v = v + 1000, pad = printf('%0300d', id * 7)",
         [](Rows& rows) {
             for (auto& [id, row] : rows)
                 row = {row.value + 1000, id * 7};
         }},
        {"SELECT sum(v) FROM t", {}, true},
        {"WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " + std::to_string(kAddedRows) +
             ") INSERT INTO t SELECT " + std::to_string(kRows) + " + i, 5 * i, printf('%0300d', i * 11) FROM r",
         [](Rows& rows) {
             for (long long i = 1; i <= kAddedRows; ++i)
                 rows[kRows + i] = {5 * i, i * 11};
         }},
        {"UPDATE t SET v = v * 2 WHERE id % 3 = 0",
         [](Rows& rows) {
             for (auto& [id, row] : rows)
                 if (id % 3 == 0)
                     row.value *= 2;
         }},
        {"SELECT sum(v) FROM t", {}, true},
    };
    return steps;
}

Rows rowsBefore()
{
    Rows rows;
    for (long long id = 1; id <= kRows; ++id)
        rows[id] = {id, id};
    return rows;
}

// The rows of the file, read through the engine's own layer (a hot journal
// undone as it reads), and what its integrity check says.
Rows rowsOf(const QString& path, std::string* integrity)
{
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            *integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        if (sqlite3_prepare_v2(db, "SELECT id, v, pad FROM t", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::string pad = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                // A text that is no padded number is kept as -1: it matches no row.
                const bool digits = pad.size() == std::size_t(kPadDigits) &&
                                    pad.find_first_not_of("0123456789") == std::string::npos;
                rows[sqlite3_column_int64(st, 0)] = {sqlite3_column_int64(st, 1), digits ? std::stoll(pad) : -1};
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}
} // namespace

// A transaction in the rollback mode whose later statements read back the
// pages its earlier ones changed (the file layer reads ahead of them and
// gathers the engine's writes), with one write call of the system refused
// (a full disk's or a failing disk's error) at each call of the transaction
// in turn, or every one from it on: with syncs and the journal beside the
// file, without syncs and with the journal in memory, as the program builds
// a file, and without syncs and with the journal beside the file (where no
// sync writes the journal's records before the pages they undo); a cache of
// 10 pages, which the transaction spills into the file, or one that holds
// every page until the commit writes them. A commit told done holds every
// change, and a query the transaction answers counts the rows as they
// stand. A commit refused leaves the old rows, whole, wherever the engine
// keeps what undoes it: in a journal on the disk; in memory, once the disk
// takes writes again, where the commit itself wrote the file (the engine
// gives up its undo in memory where a spill of its cache is refused, as it
// does without the layer).
TEST_F(OwnWritesTest, NoCommitIsToldDoneWithAChangeMissingWhicheverWriteTheSystemRefuses)
{
    ASSERT_NE(OwnWritesLayer(), nullptr);
    const QString original = dir_.filePath(QStringLiteral("original.db"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(original).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        run(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, v INTEGER, pad TEXT);"
                "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < " +
                    std::to_string(kRows) + ") INSERT INTO t SELECT i, i, printf('%0300d', i) FROM r;");
        sqlite3_close(db);
    }
    const Rows before = rowsBefore();
    Rows after = before;
    for (const Step& step : spillingTransaction())
        if (step.change)
            step.change(after);
    std::string integrity;
    ASSERT_TRUE(rowsOf(original, &integrity) == before);

    enum class Writing { Synced, Building, Unsynced };
    const struct {
        const char* name;
        Writing writing;
        int cachePages;
        bool undoneAfterOne;    // a refused commit leaves the old rows, one write refused
        bool undoneAfterOnward; // and every write from it on
    } cases[] = {
        {"syncs, the journal beside the file, the cache spilled", Writing::Synced, 10, true, true},
        {"no syncs, the journal in memory, the cache spilled", Writing::Building, 10, false, false},
        {"no syncs, the journal in memory, every page written by the commit", Writing::Building, 2000, true, false},
        {"no syncs, the journal beside the file, the cache spilled", Writing::Unsynced, 10, true, true},
    };
    const ReplacedCalls refused(sqlite3_vfs_find(OwnWritesLayer()), refusedWrites());
    ASSERT_TRUE(refused.replaced());
    int n = 0;
    int calls = 0; // the write calls of the last transaction
    // The transaction on a fresh copy of the file, refusing as refusal says
    // from BEGIN to the connection's close; whether the commit was told done.
    const auto transaction = [&](const auto& c, const Refusals& refusal, QString* path) {
        *path = dir_.filePath(QStringLiteral("case%1.db").arg(++n));
        EXPECT_TRUE(QFile::copy(original, *path));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(*path).constData(), &db, SQLITE_OPEN_READWRITE, OwnWritesLayer()),
                  SQLITE_OK);
        run(db, "PRAGMA cache_size = " + std::to_string(c.cachePages));
        if (c.writing == Writing::Building)
            WriteWithoutSyncs(db);
        else if (c.writing == Writing::Unsynced)
            run(db, "PRAGMA synchronous = OFF");
        refusals = refusal;
        Rows rows = before;
        bool done = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const Step& step : spillingTransaction()) {
            if (!done)
                break;
            if (step.query) {
                sqlite3_stmt* st = nullptr;
                done = sqlite3_prepare_v2(db, step.sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
                       sqlite3_step(st) == SQLITE_ROW;
                if (done) {
                    EXPECT_EQ(sqlite3_column_int64(st, 0), sumOf(rows)) << step.sql;
                }
                sqlite3_finalize(st);
            } else {
                done = sqlite3_exec(db, step.sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
                step.change(rows);
            }
        }
        done = done && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!done)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        calls = refusals.calls;
        refusals = {};
        return done;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString path;
        ASSERT_TRUE(transaction(c, {}, &path));
        const int made = calls;
        ASSERT_TRUE(rowsOf(path, &integrity) == after);
        ASSERT_GT(made, 1);
        for (const int error : {ENOSPC, EIO})
            for (const bool onward : {false, true})
                for (int call = 1; call <= made && !HasFailure(); ++call) {
                    SCOPED_TRACE(std::string(error == ENOSPC ? "full disk" : "failing disk") + ", write call " +
                                 std::to_string(call) + " of " + std::to_string(made) +
                                 (onward ? " and every one after" : " alone"));
                    const bool done =
                        transaction(c, {0, call, onward ? std::numeric_limits<int>::max() : call, error}, &path);
                    integrity.clear();
                    const Rows found = rowsOf(path, &integrity);
                    if (done) {
                        EXPECT_TRUE(found == after) << "told done with changes missing";
                        EXPECT_EQ(integrity, "ok");
                    } else if (onward ? c.undoneAfterOnward : c.undoneAfterOne) {
                        EXPECT_TRUE(found == before) << "refused, not as it was";
                        EXPECT_EQ(integrity, "ok");
                    }
                    QFile::remove(path);
                }
    }
}

// A copy of a grouped file over another, each of about 8 MB (four times the
// engine's usual cache of 2 MB), in either journal mode: the copy's syncs,
// as the program's file layer passes them to the system, are the handful
// its commit needs, not one or two for every cache's worth of pages.
TEST_F(OwnWritesTest, ACopyOverAFileSeveralTimesTheEnginesCacheSyncsAHandfulOfTimes)
{
    const auto grouped = [&](const QString& name, int offset) {
        const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), name);
        Database db(file);
        Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', '', 'cm', 'TL', 10, 1, '')"));
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < 600000) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, (i + ?1) % 97 FROM r"),
                   {offset});
        t.commit();
        return file;
    };
    const QString source = grouped(QStringLiteral("source"), 0);
    ASSERT_GT(QFileInfo(source).size(), 7 << 20);
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString target = grouped(logMode ? QStringLiteral("log") : QStringLiteral("rollback"), 1);
        if (logMode)
            Database(target).execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        RecordReplaceConsent(target);
        const std::uint64_t before = OwnSyncs();
        QString error;
        ASSERT_TRUE(CopyFileReplacing(source, target, &error)) << error.toStdString();
        EXPECT_LE(OwnSyncs() - before, 6u);
        EXPECT_EQ(Database(target, Database::Mode::ReadOnly).scalar(QStringLiteral("SELECT sum(\"Frequency\") FROM "
                                                                                     "\"GLF_Measures\"")),
                  Database(source, Database::Mode::ReadOnly).scalar(QStringLiteral("SELECT sum(\"Frequency\") FROM "
                                                                                     "\"GLF_Measures\"")));
    }
}
