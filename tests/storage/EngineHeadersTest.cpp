// The reading of the database engine's headers and journal pages, on bytes:
// those the engine itself wrote (a database, its write-ahead log, the
// journal of a write under way) and bytes made here field by field from the
// file format.
#include "KilledSave.h"
#include "LogPages.h"
#include "TestEnvironment.h"

#include "storage/EngineHeaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put32(QByteArray& bytes, int offset, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = char((value >> (8 * (3 - k))) & 0xff);
}

// A connection of the engine, for the engine's own files; each statement must succeed.
class Engine {
public:
    explicit Engine(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    ~Engine() { sqlite3_close(db_); }
    void run(const char* sql)
    {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << message;
    }
    std::int64_t number(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        const std::int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return value;
    }

private:
    sqlite3* db_ = nullptr;
};

JournalBytes over(const QByteArray& bytes)
{
    return [&bytes](qint64 offset, qint64 count) { return bytes.mid(offset, count); };
}
} // namespace

using EngineHeadersTest = TempDirTest;

TEST_F(EngineHeadersTest, TheHeadersTheEngineWroteSayWhatTheEngineSays)
{
    const QString file = path("data.db");
    Engine engine(file);
    engine.run("PRAGMA page_size = 1024");
    engine.run("CREATE TABLE t(x)");
    engine.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
               "INSERT INTO t SELECT randomblob(100) FROM n");
    QByteArray bytes = bytesOf(file);
    DatabaseHeader header = ParseDatabaseHeader(bytes.left(kDatabaseHeaderBytes), bytes.size());
    EXPECT_EQ(header.pageSize, 1024u);
    EXPECT_FALSE(header.writeAheadLog);
    EXPECT_EQ(header.pageCount, std::uint32_t(engine.number("PRAGMA page_count")));
    EXPECT_EQ(header.pagesOnDisk, bytes.size() / 1024);
    // Every commit raises the change counter by one.
    engine.run("INSERT INTO t VALUES (1)");
    bytes = bytesOf(file);
    EXPECT_EQ(ParseDatabaseHeader(bytes, bytes.size()).changeCounter, header.changeCounter + 1);

    // In write-ahead-log mode the header says so, and the log's header
    // carries the page size.
    engine.run("PRAGMA journal_mode = WAL");
    engine.run("INSERT INTO t VALUES (1)");
    bytes = bytesOf(file);
    EXPECT_TRUE(ParseDatabaseHeader(bytes, bytes.size()).writeAheadLog);
    const QByteArray log = bytesOf(file + "-wal").left(kLogHeaderBytes);
    ASSERT_TRUE(IsLogHeader(log));
    EXPECT_EQ(LogPageSize(log), 1024u);
    QByteArray notALog = log;
    notALog[0] = 0;
    EXPECT_FALSE(IsLogHeader(notALog));
    EXPECT_FALSE(IsLogHeader(log.left(kLogHeaderBytes - 1)));
}

TEST_F(EngineHeadersTest, ADatabaseHeaderIsReadFieldByField)
{
    // A header of 4096-byte pages, change counter 7 and 5 pages, valid for
    // counter 7, of a file of 6 pages.
    QByteArray sound(kDatabaseHeaderBytes, '\0');
    sound.replace(0, 16, QByteArray("SQLite format 3", 16));
    sound[16] = 0x10;
    sound[17] = 0x00;
    sound[18] = sound[19] = 1;
    put32(sound, 24, 7);
    put32(sound, 28, 5);
    put32(sound, 92, 7);
    const qint64 sixPages = 6 * 4096;

    struct Case {
        const char* what;
        QByteArray bytes;
        std::uint32_t pageSize;
        bool writeAheadLog;
        std::uint32_t pageCount;
    };
    const auto with = [&](auto change) {
        QByteArray bytes = sound;
        change(bytes);
        return bytes;
    };
    const std::vector<Case> cases = {
        {"sound", sound, 4096, false, 5},
        {"page size 1 is 65536", with([](QByteArray& b) { b[16] = 0, b[17] = 1; }), 65536, false, 5},
        {"versions 2 and 2: write-ahead log", with([](QByteArray& b) { b[18] = b[19] = 2; }), 4096, true, 5},
        {"count of another commit: the size counts", with([](QByteArray& b) { put32(b, 92, 6); }), 4096, false, 6},
        {"count 0: the size counts", with([](QByteArray& b) { put32(b, 28, 0); }), 4096, false, 6},
        {"no magic", with([](QByteArray& b) { b[0] = 'X'; }), 0, false, 0},
        {"cut short", sound.left(kDatabaseHeaderBytes - 1), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DatabaseHeader header = ParseDatabaseHeader(c.bytes, sixPages);
        EXPECT_EQ(header.pageSize, c.pageSize);
        EXPECT_EQ(header.writeAheadLog, c.writeAheadLog);
        EXPECT_EQ(header.pageCount, c.pageCount);
        if (c.pageSize != 0) {
            EXPECT_EQ(header.changeCounter, 7u);
        }
    }
}

TEST_F(EngineHeadersTest, TheJournalOfAWriteUnderWayHoldsItsPagesAndTheFirstPageAsItWasAndFitsTheFile)
{
    const QString file = path("data.db");
    Engine engine(file);
    engine.run("PRAGMA page_size = 1024");
    engine.run("CREATE TABLE t(x)");
    engine.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
               "INSERT INTO t SELECT randomblob(100) FROM n");
    const QByteArray before = bytesOf(file);
    const std::uint32_t pagesBefore = std::uint32_t(before.size() / 1024);

    // A write under way: its journal holds the originals of the pages it
    // changed (page 1 among them: a new table changes the schema's page),
    // and the file on the disk is still as it was. (Without syncs the engine
    // writes the journal's header whole at once, as a hot journal's; else
    // only when it syncs the journal before it writes the file.)
    engine.run("PRAGMA synchronous = OFF");
    engine.run("BEGIN");
    engine.run("CREATE TABLE u(y)");
    engine.run("UPDATE t SET x = randomblob(100)");
    const QByteArray journal = bytesOf(file + "-journal");
    const QByteArray journalHeader = journal.left(kJournalHeaderBytes);
    ASSERT_TRUE(IsJournalHeader(journalHeader));
    EXPECT_TRUE(IsHotJournal(journalHeader));
    EXPECT_EQ(JournalPageSize(journalHeader), 1024u);
    EXPECT_EQ(JournalOriginalPageCount(journalHeader), pagesBefore);
    const JournalPages pages = ReadJournalPages(over(journal), journal.size(), 1024);
    ASSERT_FALSE(pages.numbers.empty());
    for (const std::uint32_t number : pages.numbers)
        EXPECT_TRUE(number >= 1 && number <= pagesBefore) << number;
    EXPECT_EQ(pages.pageOne, before.left(1024));
    const QByteArray onDisk = bytesOf(file);
    ASSERT_EQ(onDisk, before);

    // It fits the file by its first page; a file whose header the write
    // moved on once (a commit killed half-way) by its counter; no other.
    const DatabaseHeader file0 = ParseDatabaseHeader(onDisk, onDisk.size());
    const auto pageOne = [&] { return onDisk.left(1024); };
    EXPECT_EQ(FitOfJournal(journalHeader, pages, file0, pageOne), JournalFit::FirstPage);
    DatabaseHeader moved = file0;
    ++moved.changeCounter;
    EXPECT_EQ(FitOfJournal(journalHeader, pages, moved, [] { return QByteArray(); }), JournalFit::FirstPageWritten);
    ++moved.changeCounter;
    EXPECT_EQ(FitOfJournal(journalHeader, pages, moved, pageOne), JournalFit::No);
    QByteArray otherPageOne = onDisk.left(1024);
    otherPageOne[200] = char(otherPageOne[200] ^ 1);
    EXPECT_EQ(FitOfJournal(journalHeader, pages, file0, [&] { return otherPageOne; }), JournalFit::No);
    DatabaseHeader otherPageSize = file0;
    otherPageSize.pageSize = 4096;
    EXPECT_EQ(FitOfJournal(journalHeader, pages, otherPageSize, pageOne), JournalFit::No);
    for (const std::uint32_t number : {pagesBefore + 1, 0u}) {
        JournalPages beyond = pages;
        beyond.numbers.push_back(number);
        EXPECT_EQ(FitOfJournal(journalHeader, beyond, file0, pageOne), JournalFit::No) << number;
    }

    // Without a first page only the counts tell: the file still counts the
    // pages the journal started from, and holds them all.
    JournalPages withoutPageOne = pages;
    withoutPageOne.pageOne.clear();
    std::erase(withoutPageOne.numbers, 1u);
    EXPECT_EQ(FitOfJournal(journalHeader, withoutPageOne, file0, pageOne), JournalFit::PageCounts);
    DatabaseHeader grown = file0;
    grown.pageCount = pagesBefore + 1;
    EXPECT_EQ(FitOfJournal(journalHeader, withoutPageOne, grown, pageOne), JournalFit::No);
    DatabaseHeader cut = file0;
    cut.pagesOnDisk = pagesBefore - 1;
    EXPECT_EQ(FitOfJournal(journalHeader, withoutPageOne, cut, pageOne), JournalFit::No);
    engine.run("ROLLBACK");
}

TEST_F(EngineHeadersTest, AJournalOfSeveralSegmentsIsReadSegmentBySegmentToItsEnd)
{
    // Two segments of 512-byte pages in 512-byte sectors: the first of one
    // record (page 2), the second, from the next sector boundary, of records
    // up to the end (a count of 0): page 1, then page 3 and a page cut short.
    constexpr std::uint32_t kPage = 512;
    const auto segmentHeader = [&](std::uint32_t records) {
        QByteArray header(kJournalHeaderBytes, '\0');
        const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        header.replace(0, 8, QByteArray(reinterpret_cast<const char*>(magic), 8));
        put32(header, 8, records);
        put32(header, 16, 3); // the original page count
        put32(header, 20, 512);
        put32(header, 24, kPage);
        return header.leftJustified(512, '\0');
    };
    const auto record = [&](std::uint32_t number, char fill) {
        QByteArray bytes(4, '\0');
        put32(bytes, 0, number);
        return bytes + QByteArray(kPage, fill) + QByteArray(4, '\0');
    };
    QByteArray journal = segmentHeader(1) + record(2, 'b');
    journal = journal.leftJustified(1536, '\0'); // the next sector boundary after 512 + 520
    journal += segmentHeader(0) + record(1, 'a') + record(3, 'c') + record(4, 'd').left(300);

    const JournalPages pages = ReadJournalPages(over(journal), journal.size(), kPage);
    EXPECT_EQ(pages.numbers, (std::vector<std::uint32_t>{2, 1, 3}));
    EXPECT_EQ(pages.pageOne, QByteArray(kPage, 'a'));
    // A page size other than the file's ends the reading at that segment.
    EXPECT_TRUE(ReadJournalPages(over(journal), journal.size(), 1024).numbers.empty());
    // A journal that is not hot (first byte 0) is no journal to apply.
    QByteArray cold = journal.left(kJournalHeaderBytes);
    cold[0] = 0;
    EXPECT_FALSE(IsHotJournal(cold));
    EXPECT_FALSE(IsJournalHeader(cold));
}

// The super-journal a journal names: in the record the engine writes at the
// end of each journal of a transaction over several files (the lock page's
// number, the name, its length, the sum of its bytes, the magic), made here
// field by field; and in the journals the engine itself left, killed at each
// of its writes, unlinks and cuts of a commit over two files: every hot
// journal that names one names the super-journal the engine made beside the
// first file, while it is there.
TEST_F(EngineHeadersTest, AJournalNamesTheSuperJournalOfItsTransaction)
{
    const QByteArray name = "/data/catch.lfq-mj0A1B2C9D3";
    const auto journalNaming = [&](const QByteArray& named, std::uint32_t sum, bool magic) {
        QByteArray bytes(512, '\0'); // a header and records before it
        QByteArray record(4, '\0');
        put32(record, 0, 0x40000000u / 4096 + 1);
        record += named;
        QByteArray tail(16, '\0');
        put32(tail, 0, std::uint32_t(named.size()));
        put32(tail, 4, sum);
        const unsigned char journalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        for (int k = 0; k < 8; ++k)
            tail[8 + k] = char(magic ? journalMagic[k] : 0);
        return bytes + record + tail;
    };
    std::uint32_t sum = 0;
    for (const char c : name)
        sum += std::uint32_t(c);
    const QByteArray whole = journalNaming(name, sum, true);
    EXPECT_EQ(SuperJournalNamedBy(over(whole), whole.size()), name);
    for (const QByteArray& other : {journalNaming(name, sum + 1, true), journalNaming(name, sum, false),
                                    whole.left(whole.size() - 1), QByteArray(600, '\0')})
        EXPECT_EQ(SuperJournalNamedBy(over(other), other.size()), QByteArray());

    int named = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const QString folder = path(QStringLiteral("kill%1").arg(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString first = folder + "/first.db", second = folder + "/second.db";
        for (const QString& file : {first, second}) {
            Engine engine(file);
            engine.run("CREATE TABLE t(x); INSERT INTO t VALUES (1)");
        }
        const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
            Engine engine(first);
            engine.run(("ATTACH '" + second.toStdString() + "' AS other").c_str());
            engine.run("BEGIN; UPDATE t SET x = 2; UPDATE other.t SET x = 2");
            TickAtEveryEngineFileChange(tick);
            engine.run("COMMIT");
        });
        ASSERT_NE(end, ChildEnd::Crashed);
        if (end == ChildEnd::Finished)
            break;
        const QStringList supers = QDir(folder).entryList({QStringLiteral("first.db-mj*")}, QDir::Files);
        for (const QString& file : {first, second}) {
            const QByteArray journal = bytesOf(file + "-journal");
            if (journal.isEmpty() || journal[0] == '\0')
                continue;
            const QByteArray super = SuperJournalNamedBy(over(journal), journal.size());
            if (super.isEmpty())
                continue;
            ++named;
            const QString canonical = QFileInfo(first).canonicalFilePath();
            EXPECT_TRUE(super.startsWith(QFile::encodeName(canonical) + "-mj")) << super.constData();
            if (!supers.isEmpty()) {
                EXPECT_EQ(QString::fromUtf8(super), QFileInfo(folder + "/" + supers.front()).canonicalFilePath());
            }
        }
        ASSERT_LT(n, 200);
    }
    EXPECT_GT(named, 0);
}

// A log the engine itself wrote, checkpoints off, the frame that ends each
// commit noted as it was written (from the log's size after each), then
// damaged as a kill or a disk may leave it: the frames read stop before the
// first frame whose checksum fails (a torn frame: its header written, its
// page not), and so does the last commit. Each damaged log is also given to
// the engine, beside a copy of its file: the rows it reads are those of the
// commit the case expects. Read on from the first commit as an earlier look
// found it, the log gives the same last commit; a commit of another run
// (other salts), or a header whose checksum fails, gives nothing.
TEST_F(EngineHeadersTest, ALogIsReadUpToItsFirstFrameWhoseChecksumFailsAsTheEngineRecoversIt)
{
    constexpr qint64 kPage = 1024;
    constexpr qint64 kFrame = kLogFrameHeaderBytes + kPage;
    const QString file = path("data.db");
    QByteArray database, log;
    std::vector<qint64> commitEnds; // the last frame of each commit, from 0: the table, then three of ten rows
    {
        Engine engine(file);
        engine.run("PRAGMA page_size = 1024");
        engine.run("PRAGMA journal_mode = WAL");
        engine.run("PRAGMA wal_autocheckpoint = 0");
        engine.run("CREATE TABLE t(x)");
        commitEnds.push_back((QFileInfo(file + "-wal").size() - kLogHeaderBytes) / kFrame - 1);
        for (int commit = 1; commit <= 3; ++commit) {
            engine.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                       "INSERT INTO t SELECT randomblob(300) FROM n");
            commitEnds.push_back((QFileInfo(file + "-wal").size() - kLogHeaderBytes) / kFrame - 1);
        }
        // Read while the connection lives: its close would check the log in.
        database = bytesOf(file);
        log = bytesOf(file + "-wal");
    }
    ASSERT_EQ(log.size(), kLogHeaderBytes + (commitEnds.back() + 1) * kFrame);
    ASSERT_GT(commitEnds[2], commitEnds[1] + 1); // the second insert writes more than one frame

    const auto frameAt = [&](qint64 frame) { return kLogHeaderBytes + frame * kFrame; };
    const auto flip = [](qint64 offset) {
        return [offset](QByteArray& bytes) { bytes[offset] = char(bytes[offset] ^ 1); };
    };
    const struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        int lastCommit; // of the commits above; -1: none
    } cases[] = {
        {"as the engine wrote it", [](QByteArray&) {}, 3},
        {"the page of the last frame", flip(frameAt(commitEnds[3]) + kLogFrameHeaderBytes + 100), 2},
        {"the checksum in the last frame's header", flip(frameAt(commitEnds[3]) + 20), 2},
        {"the page of the second insert's first frame", flip(frameAt(commitEnds[1] + 1) + kLogFrameHeaderBytes + 500),
         1},
        {"a salt of the third insert's first frame", flip(frameAt(commitEnds[2] + 1) + 12), 2},
        {"the log header's checksum", flip(24), -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray damaged = log;
        c.damage(damaged);
        const QByteArray header = damaged.left(kLogHeaderBytes);
        const std::optional<LogCommit> found = LastCommitInLog(over(damaged), damaged.size(), header);
        ASSERT_TRUE(found.has_value());
        const LogCommit last = *found;
        const std::vector<std::uint32_t> pages = PagesInLog(over(damaged), damaged.size(), header);
        if (c.lastCommit < 0) {
            EXPECT_EQ(last.frame, -1);
            EXPECT_TRUE(pages.empty());
        } else {
            const qint64 end = commitEnds[std::size_t(c.lastCommit)];
            EXPECT_EQ(last.frame, end);
            EXPECT_EQ(last.frameHeader, damaged.mid(frameAt(end), kLogFrameHeaderBytes));
            ASSERT_EQ(pages.size(), std::size_t(end + 1));
            for (qint64 frame = 0; frame <= end; ++frame) {
                EXPECT_EQ(pages[std::size_t(frame)], qFromBigEndian<std::uint32_t>(damaged.constData() + frameAt(frame))) << frame;
            }
        }
        const LogCommit first{commitEnds[0], log.mid(frameAt(commitEnds[0]), kLogFrameHeaderBytes)};
        LogCommit readOn = first;
        const auto onFrom = [&](const LogCommit& from) {
            return ForEachFrameInLogAfter(over(damaged), damaged.size(), header, from,
                                          [&](qint64 frame, QByteArrayView frameHeader, QByteArrayView) {
                                              if (FrameCommitSize(frameHeader) != 0)
                                                  readOn = {frame, frameHeader.toByteArray()};
                                          });
        };
        if (c.lastCommit < 0) {
            EXPECT_EQ(onFrom(first), LogRun::OtherRun);
        } else {
            EXPECT_EQ(onFrom(first), LogRun::Continued);
            EXPECT_EQ(readOn, last);
        }
        LogCommit otherRun = first;
        otherRun.frameHeader[12] = char(otherRun.frameHeader[12] ^ 1);
        EXPECT_EQ(onFrom(otherRun), LogRun::OtherRun);
        // The engine, recovering the log beside a copy of the file, reads
        // the rows of that commit (none, and no table, before the first).
        const QString folder = path(QStringLiteral("engine%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("/data.db"), database},
                                          std::pair{QStringLiteral("/data.db-wal"), damaged}}) {
            QFile out(folder + name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        }
        Engine engine(folder + "/data.db");
        EXPECT_EQ(engine.number("SELECT count(*) FROM t"), c.lastCommit < 0 ? -1 : 10 * c.lastCommit);
    }

    // A log that cannot be read as far as its size says gives no last
    // commit, neither "none" nor the last one read before the failure: the
    // frames not read may end later commits.
    const QByteArray header = log.left(kLogHeaderBytes);
    const struct {
        const char* name;
        qint64 readable; // the bytes a read gets, from the start
    } shortReads[] = {
        {"within the first frame", frameAt(0) + 10},
        {"within the frames of the second insert", frameAt(commitEnds[1] + 1) + 10},
        {"the last byte", log.size() - 1},
    };
    for (const auto& r : shortReads) {
        SCOPED_TRACE(r.name);
        const JournalBytes failingBeyond = [&](qint64 offset, qint64 count) {
            return log.mid(offset, std::clamp<qint64>(r.readable - offset, 0, count));
        };
        EXPECT_FALSE(LastCommitInLog(failingBeyond, log.size(), header).has_value());
    }
    // Cut meanwhile: the size taken before the read says a frame more.
    EXPECT_FALSE(LastCommitInLog(over(log), log.size() + kFrame, header).has_value());
}
