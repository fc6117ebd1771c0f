// The memory of copies of pages into an existing data file through a large
// cache: taken from the system once for a burst of copies, given back to it
// in one call once the program is idle (and no sooner than the last block in
// use comes back), and never held by a copy that could not begin.
#include "TestEnvironment.h"
#include "WaitGuard.h"

#include "storage/CopyPageMemory.h"
#include "storage/Database.h"
#include "storage/EngineMemory.h"
#include "storage/InPlaceWrite.h"
#include "storage/PagesInPlace.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// The memory tests start with no mapping of copies, a cache of 1 MiB for a
// copy and a wait before the give-back that no test outlasts; each test sets
// what it needs, and everything goes back as it was.
class CopyPageMemoryTest : public TempDirTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KeepEnginePageMemory());
        GiveBackCopyPageMemory();
        ASSERT_EQ(CopyPageMemoryNow().base, nullptr);
        PageCopyCacheBytes() = 1 << 20;
        CopyPageMemoryKeptFor() = std::chrono::hours(1);
    }
    void TearDown() override
    {
        PageCopyCacheBytes() = cacheBytes_;
        CopyPageMemoryKeptFor() = keptFor_;
        GiveBackCopyPageMemory();
    }

private:
    const std::int64_t cacheBytes_ = PageCopyCacheBytes();
    const std::chrono::milliseconds keptFor_ = CopyPageMemoryKeptFor();
};

void run(sqlite3* db, const std::string& sql)
{
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// A database in the rollback mode of `rows` rows of about 1 KB, each
// carrying seed, in pages of pageSize bytes.
void makeFile(const QString& file, int rows, int seed, int pageSize = 4096)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const auto closed = qScopeGuard([&] { sqlite3_close(db); });
    run(db, "PRAGMA page_size = " + std::to_string(pageSize) +
                "; CREATE TABLE t(seed INTEGER, n INTEGER, b BLOB);"
                "WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < " +
                std::to_string(rows) + ") INSERT INTO t SELECT " + std::to_string(seed) +
                ", i, zeroblob(1000) FROM r");
}

// What the file holds, in brief: its rows and the seeds they carry.
QString holds(const QString& file)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar(QStringLiteral("SELECT count(*) || ' rows of ' || group_concat(DISTINCT seed) FROM t")).toString();
}

// The pages of [base, base + bytes) the system holds resident for the
// process (mincore), or -1 with errno where the range is not mapped.
long residentPages(const void* base, std::size_t bytes)
{
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (::mincore(const_cast<void*>(base), resident.size() * page, resident.data()) != 0)
        return -1;
    long n = 0;
    for (const unsigned char r : resident)
        n += r & 1;
    return n;
}

// Runs the application's event loop until done() holds; false where it did
// not within the guard against a hang.
bool eventsUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer guard(kWaitGuardMs);
    while (!done()) {
        if (guard.hasExpired())
            return false;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}
} // namespace

// Copies of 3.3 MB files through a cache of 1 MiB (larger than the engine's
// usual 2 MB cache, so the large one is set): the first takes its pages from
// the system into the copies' mapping, the next take the same pages again
// and nothing more; none stays in use once a copy is done; once the program
// is idle, one pass of its event loop gives the whole mapping back.
TEST_F(CopyPageMemoryTest, ABurstOfCopiesTakesItsPagesOnceAndGivesThemBackWhenIdle)
{
    const QString sources[2] = {path(QStringLiteral("one.lfq")), path(QStringLiteral("two.lfq"))};
    const QString target = path(QStringLiteral("target.lfq"));
    makeFile(sources[0], 3000, 1);
    makeFile(sources[1], 3000, 2);
    makeFile(target, 3000, 3);
    const auto copy = [&](int k) {
        QString error;
        ASSERT_EQ(CopyPagesInPlace(target, sources[k % 2], QStringLiteral("replaced"), &error), InPlaceResult::Done)
            << error.toStdString();
        ASSERT_EQ(holds(target), holds(sources[k % 2]));
    };

    copy(0);
    const CopyPageMapping first = CopyPageMemoryNow();
    ASSERT_NE(first.base, nullptr);
    EXPECT_GE(first.carved, std::size_t(1) << 20); // the cache filled, at least
    // Between copies: nothing in use, and the system's pages still the
    // process's, as the system itself says.
    const auto keptForTheNext = [&] {
        const CopyPageMapping now = CopyPageMemoryNow();
        ASSERT_EQ(now.base, first.base);
        EXPECT_EQ(now.carved, first.carved);
        EXPECT_EQ(now.inUse, 0u);
        EXPECT_GE(residentPages(now.base, now.carved) * ::sysconf(_SC_PAGESIZE), 1 << 20);
    };
    keptForTheNext();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        copy(k);
        keptForTheNext();
    }

    // Idle: the wait set to nothing, the next copy's end starts it, and the
    // next pass of the event loop gives the mapping back.
    CopyPageMemoryKeptFor() = 0ms;
    copy(5);
    ASSERT_NE(CopyPageMemoryNow().base, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(CopyPageMemoryNow().base, nullptr);
    errno = 0;
    EXPECT_EQ(residentPages(first.base, first.reserved), -1);
    EXPECT_EQ(errno, ENOMEM); // unmapped
}

// A block of the mapping still in use when the program goes idle (a
// connection that outlives its copy) keeps the mapping until it comes back,
// and no longer; the engine's blocks of a thread that copies nothing never
// come from it.
TEST_F(CopyPageMemoryTest, TheMappingGoesBackAsItsLastBlockComesBack)
{
    void* held = nullptr;
    {
        const CopyPageMemory copying(PageCopyCacheBytes());
        held = sqlite3_malloc(6000);
        ASSERT_NE(held, nullptr);
        EXPECT_NE(CopyPageBlockSize(held), 0);
        std::thread([] {
            void* elsewhere = sqlite3_malloc(6000);
            EXPECT_EQ(CopyPageBlockSize(elsewhere), 0);
            sqlite3_free(elsewhere);
        }).join();
        // While the copy runs, the give-back waits for its end.
        void* returned = sqlite3_malloc(6000);
        sqlite3_free(returned);
        GiveBackCopyPageMemory();
        EXPECT_NE(CopyPageMemoryNow().base, nullptr);
    }
    GiveBackCopyPageMemory();
    const CopyPageMapping waiting = CopyPageMemoryNow();
    EXPECT_NE(waiting.base, nullptr);
    EXPECT_GE(waiting.inUse, 6000u);
    sqlite3_free(held);
    EXPECT_EQ(CopyPageMemoryNow().base, nullptr);
}

// Where the copy cannot begin once the large cache was set, the connection
// is back to its usual cache and the copies' memory is no longer held for
// it (it goes back once idle, the source closed), while the caller still
// holds the copy: the engine refusing to begin
// (the source is the target's own connection), and a source the copy would
// change the target's page size by (found under the locks).
TEST_F(CopyPageMemoryTest, ACopyThatCannotBeginGivesItsCacheBackAtOnce)
{
    struct Case {
        const char* name;
        bool sourceIsTarget;
        int sourcePageSize;
    };
    const Case cases[] = {{"the engine does not begin the copy", true, 4096},
                          {"the pages would change the target's page size", false, 8192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("target-%1.lfq").arg(c.sourcePageSize));
        const QString source = path(QStringLiteral("source-%1.lfq").arg(c.sourcePageSize));
        makeFile(target, 200, 3);
        makeFile(source, 200, 1, c.sourcePageSize);
        Database db(target);
        // A usual cache of 10 pages, which the copy of 200 KB outgrows.
        db.execute(QStringLiteral("PRAGMA cache_size = 10"));
        sqlite3* const handle = db.handle();
        PagesInPlace into;
        into.take(std::move(db), target, QStringLiteral("replaced"));
        {
            Database from(source, Database::Mode::ReadOnly);
            EXPECT_EQ(into.lock(c.sourceIsTarget ? handle : from.handle()), PagesInPlace::Lock::NotCopied);
        }
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(handle, "PRAGMA cache_size", -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(statement, 0), 10);
        sqlite3_finalize(statement);
        GiveBackCopyPageMemory();
        EXPECT_EQ(CopyPageMemoryNow().base, nullptr);
        EXPECT_EQ(holds(target), QStringLiteral("200 rows of 3"));
    }
}

namespace {
// A copy in memory: the engine's page copy of the database source into one
// of its own in memory, its pages in the copies' memory, as a copy's into a
// file through a large cache are; whether it holds source's rows, in the
// copies' memory.
bool copyIntoMemory(const QString& source, int rows)
{
    const CopyPageMemory memory(PageCopyCacheBytes());
    sqlite3* from = nullptr;
    sqlite3* into = nullptr;
    sqlite3_stmt* count = nullptr;
    bool copied =
        sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open(":memory:", &into) == SQLITE_OK;
    if (sqlite3_backup* backup = copied ? sqlite3_backup_init(into, "main", from, "main") : nullptr) {
        copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    } else {
        copied = false;
    }
    copied = copied && sqlite3_prepare_v2(into, "SELECT count(*) FROM t", -1, &count, nullptr) == SQLITE_OK &&
             sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == rows &&
             CopyPageMemoryNow().inUse >= std::size_t(rows) * 1000;
    sqlite3_finalize(count);
    sqlite3_close(into);
    sqlite3_close(from);
    return copied;
}
} // namespace

// Copies that start and end in quick turns on two threads, the copies'
// memory given back on the application's thread as each round of them ends
// (no wait once idle), while connections of the engine on four other threads
// take and free memory all along: a block those threads free or size is the
// engine's own, never taken for the mapping's as the give-back changes its
// bounds under them (under the sanitizers such a block's size was read
// before its start). After every round nothing of the mapping is counted in
// use, and it goes back whole. Every connection works between two rounds,
// so that the rounds' give-backs fall among their frees however the threads
// are scheduled. Most rounds copy a small file into memory, every
// sixteenth copies a larger one over a file.
TEST_F(CopyPageMemoryTest, ItsGiveBackTakesNoBlockOfConnectionsOnOtherThreadsForItsOwn)
{
    constexpr int kWorkers = 4, kCopiers = 2, kRounds = 200, kSmallRows = 200;
    CopyPageMemoryKeptFor() = 0ms;
    QString read[kWorkers], small[kCopiers], sources[kCopiers], targets[kCopiers];
    for (int w = 0; w < kWorkers; ++w)
        makeFile(read[w] = path(QStringLiteral("read%1.lfq").arg(w)), 200, w);
    // Of 2.7 MB, beyond the engine's usual cache: each copy over a file
    // takes the large one.
    for (int c = 0; c < kCopiers; ++c) {
        makeFile(small[c] = path(QStringLiteral("small%1.lfq").arg(c)), kSmallRows, 30 + c);
        makeFile(sources[c] = path(QStringLiteral("source%1.lfq").arg(c)), 2000, 10 + c);
        makeFile(targets[c] = path(QStringLiteral("target%1.lfq").arg(c)), 2000, 20 + c);
    }

    std::atomic<bool> stop{false};
    std::atomic<int> done[kWorkers] = {}, wrong{0}, copied{0}, failed{0};
    std::mutex mutex;
    std::condition_variable started;
    int round = 0;
    std::vector<std::thread> threads;
    const auto stopAll = [&] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        started.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    };
    const auto stopped = qScopeGuard(stopAll);
    // Each connection opens its file, sorts its rows by their blobs (what
    // the engine takes memory for in blocks of every size) and closes.
    for (int w = 0; w < kWorkers; ++w)
        threads.emplace_back([&, w] {
            const QByteArray file = QFile::encodeName(read[w]);
            while (!stop) {
                sqlite3* db = nullptr;
                sqlite3_stmt* sum = nullptr;
                if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
                    sqlite3_prepare_v2(db, "SELECT sum(n) FROM (SELECT n FROM t ORDER BY b || n DESC)", -1, &sum,
                                       nullptr) != SQLITE_OK ||
                    sqlite3_step(sum) != SQLITE_ROW || sqlite3_column_int(sum, 0) != 199 * 200 / 2)
                    ++wrong;
                sqlite3_finalize(sum);
                sqlite3_close(db);
                ++done[w];
            }
        });
    for (int c = 0; c < kCopiers; ++c)
        threads.emplace_back([&, c] {
            for (int mine = 1;; ++mine) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    started.wait(lock, [&] { return stop || round >= mine; });
                    if (stop)
                        return;
                }
                QString error;
                if (mine % 16 == 1 ? CopyPagesInPlace(targets[c], sources[c], QStringLiteral("replaced"), &error) !=
                                         InPlaceResult::Done
                                   : !copyIntoMemory(small[c], kSmallRows))
                    ++failed;
                ++copied;
            }
        });

    int worked[kWorkers] = {};
    for (int r = 1; r <= kRounds; ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(eventsUntil([&] {
            for (int w = 0; w < kWorkers; ++w)
                if (done[w] == worked[w])
                    return false;
            return true;
        })) << "the connections did not work";
        for (int w = 0; w < kWorkers; ++w)
            worked[w] = done[w];
        {
            const std::lock_guard<std::mutex> lock(mutex);
            round = r;
        }
        started.notify_all();
        ASSERT_TRUE(eventsUntil([&] { return copied == kCopiers * r; })) << "the copies did not end";
        ASSERT_EQ(CopyPageMemoryNow().inUse, 0u);
        ASSERT_TRUE(eventsUntil([] { return CopyPageMemoryNow().base == nullptr; }))
            << "the mapping was not given back; in use: " << CopyPageMemoryNow().inUse;
    }
    // Every thread done, every block freed: none of the mapping is counted
    // in use any more, and none of it is left.
    stopAll();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(failed, 0);
    const CopyPageMapping after = CopyPageMemoryNow();
    EXPECT_EQ(after.base, nullptr);
    EXPECT_EQ(after.inUse, 0u);
    for (int c = 0; c < kCopiers; ++c)
        EXPECT_EQ(holds(targets[c]), holds(sources[c]));
}
