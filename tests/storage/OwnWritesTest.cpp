// What a connection of the program writes into its file, as its file layer
// notes it, against what a comparison of the file's bytes before and after
// shows: every page that changed is among those noted, also a page taken
// from the free list of an earlier transaction, a page of a file cut short
// and grown again, and a page a checkpoint copies from the log.
#include "LogPages.h"
#include "TestEnvironment.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/OwnWrites.h"

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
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
const std::string kGrowIntoFreed = "WITH RECURSIVE r(i) AS (SELECT 12000 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < 16000) "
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
