// The stamp a window keeps of the file its results came from: stale after
// any change of the stored bytes, also one that keeps the size and the
// modification time, and current after a save of the same content or a
// commit that changes no stored value.
#include "TestEnvironment.h"

#include "FileContents.h"
#include "OwnWritesInTurn.h"
#include "WorkerProcess.h"

#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/FilePages.h"
#include "storage/FileStamp.h"
#include "storage/ReadBasis.h"
#include "storage/ReadStamp.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FileStampTest = TempDirTest;

namespace {
bool write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

TEST_F(FileStampTest, AStampIsCurrentExactlyWhileTheFileHoldsTheSameBytes)
{
    const QByteArray original("points 1 2 3 4");
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
        bool current;
    };
    const Case cases[] = {
        {"untouched", [](const QString&) {}, true},
        {"rewritten with the same bytes", [&](const QString& f) { write(f, original); }, true},
        {"replaced by a copy of the same bytes",
         [&](const QString& f) {
             write(f + ".new", original);
             CopyFileReplacing(f + ".new", f);
         },
         true},
        {"one byte changed, same size and modification time",
         [](const QString& f) {
             QFile file(f);
             const QDateTime modified = QFileInfo(f).lastModified();
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(7);
             file.write("9");
             file.setFileTime(modified, QFileDevice::FileModificationTime);
         },
         false},
        {"grown", [&](const QString& f) { write(f, original + " 5"); }, false},
        {"emptied", [](const QString& f) { write(f, QByteArray()); }, false},
        {"removed", [](const QString& f) { QFile::remove(f); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("data%1.xyf").arg(++n));
        ASSERT_TRUE(write(file, original));
        const FileStamp stamp(file);
        EXPECT_EQ(stamp.path(), file);
        ASSERT_TRUE(stamp.isCurrent());
        c.change(file);
        EXPECT_EQ(stamp.isCurrent(), c.current);
    }

    // A file that could not be read, and no file at all, are never current.
    EXPECT_FALSE(FileStamp(path(QStringLiteral("missing.xyf"))).isCurrent());
    EXPECT_FALSE(FileStamp().isCurrent());
}

namespace {
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grouped length-frequency file with a header and a few frequencies.
QString filledLfq(const QString& folder, const QString& name)
{
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    Database db(file);
    Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', '', 'cm', 'Total length (TL)', 10, 2, '')"));
    for (int c = 1; c <= 20; ++c)
        db.execute(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (1, ?1, ?2)"), {10.0 + 2 * c, 3.0 * c});
    t.commit();
    return file;
}

// The offsets at which two files of one size differ.
std::vector<int> differingOffsets(const QByteArray& a, const QByteArray& b)
{
    std::vector<int> offsets;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            offsets.push_back(i);
    return offsets;
}
} // namespace

TEST_F(FileStampTest, ACommitThatChangesNoStoredValueLeavesResultsCurrent)
{
    const auto sameSpecies = [](Database& db) {
        db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Sardinella'"));
    };
    const auto otherSpecies = [](Database& db) {
        db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Sardinellb'"));
    };
    // Every record taken out and put back as it was: the pages come out the
    // same, but the commit moves the change counters.
    const auto sameRecords = [](Database& db) {
        const auto records = db.rows(QStringLiteral("SELECT * FROM \"GLF_Measures\" ORDER BY rowid"));
        db.execute(QStringLiteral("DELETE FROM \"GLF_Measures\""));
        for (const QVariantList& r : records)
            db.execute(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)"), r);
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> write;
        bool current;
    } cases[] = {
        {"in-place commit of the same records",
         [&](const QString& f) {
             Database db(f);
             Transaction t(db);
             sameRecords(db);
             t.commit();
         },
         true},
        {"all-or-nothing update with the same records",
         [&](const QString& f) { ASSERT_TRUE(ChangeFileInPlace(f, sameRecords)); }, true},
        {"in-place commit of the same value",
         [&](const QString& f) {
             Database db(f);
             Transaction t(db);
             sameSpecies(db);
             t.commit();
         },
         true},
        {"all-or-nothing update with the same value", [&](const QString& f) { ASSERT_TRUE(ChangeFileInPlace(f, sameSpecies)); },
         true},
        {"all-or-nothing update that changes nothing",
         [](const QString& f) { ASSERT_TRUE(ChangeFileInPlace(f, [](Database&) {})); }, true},
        {"in-place commit of a value of the same length",
         [&](const QString& f) {
             Database db(f);
             Transaction t(db);
             otherSpecies(db);
             t.commit();
         },
         false},
        {"all-or-nothing update of a value of the same length",
         [&](const QString& f) { ASSERT_TRUE(ChangeFileInPlace(f, otherSpecies)); }, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = filledLfq(dir_.path(), QStringLiteral("catch%1").arg(++n));
        const QByteArray before = bytesOf(file);
        const FileStamp stamp(file);
        c.write(file);
        const QByteArray after = bytesOf(file);
        ASSERT_EQ(after.size(), before.size());
        const std::vector<int> changed = differingOffsets(before, after);
        // Only the bytes that record a write (change counters, engine version)
        // differ where no value changed; the stamp leaves out those alone.
        const bool onlyWriteRecord = std::all_of(changed.begin(), changed.end(), [](int i) {
            return (i >= 24 && i < 28) || (i >= 92 && i < 100);
        });
        EXPECT_EQ(onlyWriteRecord, c.current);
        if (std::string(c.name).find("same records") != std::string::npos) {
            EXPECT_FALSE(changed.empty()); // the counters did move
        }
        EXPECT_EQ(stamp.isCurrent(), c.current);
    }
}

// Once the file's times lie a clock tick in the past, a check compares them
// and the file's identity before reading it: a file swapped for another of
// the same size and times, or changed in place with its time put back, is
// still found out.
TEST_F(FileStampTest, AFileChangedBehindUnchangedSizeAndTimeIsFoundOut)
{
    const QByteArray original("points 1 2 3 4");
    const QByteArray other("points 4 3 2 1");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const auto keepTime = [&](const QString& f) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    };
    const auto renameOver = [&](const QString& f, const QByteArray& bytes) {
        ASSERT_TRUE(write(f + ".new", bytes));
        keepTime(f + ".new");
        ASSERT_EQ(::rename(QFile::encodeName(f + ".new").constData(), QFile::encodeName(f).constData()), 0);
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool current;
    } cases[] = {
        {"untouched", [](const QString&) {}, true},
        {"renamed over by other bytes of the same size and time", [&](const QString& f) { renameOver(f, other); }, false},
        {"renamed over by the same bytes", [&](const QString& f) { renameOver(f, original); }, true},
        {"changed in place, time put back",
         [&](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(7);
             file.write("9");
             file.close();
             keepTime(f);
         },
         false},
    };
    std::vector<QString> files;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        files.push_back(path(QStringLiteral("old%1.xyf").arg(i)));
        ASSERT_TRUE(write(files.back(), original));
        keepTime(files.back());
    }
    // Let the status-change times of the files fall a clock tick behind.
    QThread::msleep(2100);
    std::vector<FileStamp> stamps;
    for (const QString& f : files) {
        stamps.emplace_back(f);
        ASSERT_TRUE(stamps.back().isCurrent());
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].change(files[i]);
        EXPECT_EQ(stamps[i].isCurrent(), cases[i].current);
        EXPECT_EQ(stamps[i].isCurrent(), cases[i].current); // and so it stays
    }
}

namespace {
// Runs the statements through a connection of its own, as another program
// would, and closes it; a connection closed last checks a log into the file
// unless keepLog.
void runOwnConnection(const QString& file, const char* sql, bool keepLog = false)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    if (keepLog)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}
} // namespace

// A log that ends in a frame another program was killed while writing (its
// header written, with the log's salts, and its page not: the page there is
// not the one its checksum was taken of) holds no commit more for the
// engine: the pages of the file as the engine reads them are those it held
// without that frame, and a stamp taken before it stays current. The same
// frame whole is a commit of a changed value, which makes the stamp stale.
TEST_F(FileStampTest, AFrameTornAtTheEndOfTheLogLeavesAStampCurrent)
{
    const QString file = filledLfq(dir_.path(), QStringLiteral("torn"));
    runOwnConnection(file, "PRAGMA journal_mode = WAL");
    runOwnConnection(file, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'logged'", true);
    const QByteArray logged = bytesOf(file + "-wal");
    ASSERT_FALSE(logged.isEmpty());
    const QByteArray pages = FilePages::Read(file).digest();
    ASSERT_FALSE(pages.isEmpty());
    const FileStamp stamp(file);
    // One commit more, of one value, which the engine appends to the log.
    runOwnConnection(file, "UPDATE \"GLF_Measures\" SET \"Frequency\" = 7 WHERE \"Midlength\" = 14", true);
    const QByteArray whole = bytesOf(file + "-wal");
    ASSERT_GT(whole.size(), logged.size());
    ASSERT_TRUE(whole.startsWith(logged));
    QByteArray torn = whole;
    torn[torn.size() - 100] = char(torn[torn.size() - 100] ^ 1); // in the last frame's page

    const struct {
        const char* name;
        const QByteArray& log;
        bool current;
    } cases[] = {{"torn", torn, true}, {"whole", whole, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write(file + "-wal", c.log));
        EXPECT_EQ(FilePages::Read(file).digest() == pages, c.current);
        EXPECT_EQ(stamp.isCurrent(), c.current);
    }
}

// Of a file in write-ahead-log mode a stamp taken as a window reads keeps
// the pages as the engine reads them and no row: current where the log is
// checked into the file, stale at any change of a row. A stamp that keeps
// the content as the engine reads it (of a file the program built) stays
// current where the bytes move and no row changes (the pages rewritten),
// and goes stale at any change of a row or its order; under the engine's
// write lock it reads the content through the lock's own connection.
TEST_F(FileStampTest, OfAFileInWriteAheadLogModeTheRowsDecideWhereTheBytesMoved)
{
    const struct {
        const char* name;
        const char* sql;
        bool current;
    } cases[] = {
        {"the log checked into the file by a connection that only read it", "SELECT count(*) FROM sqlite_schema",
         true},
        {"every page rewritten", "VACUUM", true},
        {"a value rewritten as it was",
         "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 0 WHERE \"Midlength\" = 14", true},
        {"a value changed", "UPDATE \"GLF_Measures\" SET \"Frequency\" = 7 WHERE \"Midlength\" = 14", false},
        {"two rows' values swapped",
         "UPDATE \"GLF_Measures\" SET \"Frequency\" = CASE \"Midlength\" WHEN 12 THEN 6 ELSE 3 END "
         "WHERE \"Midlength\" IN (12, 14)",
         false},
        {"a row taken out and put back last",
         "DELETE FROM \"GLF_Measures\" WHERE \"Midlength\" = 12; INSERT INTO \"GLF_Measures\" VALUES (1, 12, 3)",
         false},
        {"a table added", "CREATE TABLE \"Notes\" (\"Text\")", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = filledLfq(dir_.path(), QStringLiteral("logged%1").arg(++n));
        // Its last commit lies in its log.
        runOwnConnection(file, "PRAGMA journal_mode = WAL");
        runOwnConnection(file, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'logged'", true);
        ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
        const FileStamp bytesOnly(file, FileStamp::WithContent::Kept);
        EXPECT_TRUE(bytesOnly.content().isEmpty()); // no row read
        const FileStamp stamp = FileStamp::OfBuiltFile(file, file);
        ASSERT_FALSE(stamp.content().isEmpty());
        const FileStamp underLock = stamp; // checked below as a save checks it
        runOwnConnection(file, c.sql);
        // The log is in the file now: the pages as the engine reads them
        // are those it read before where only the log was checked in; a
        // change of a row is never taken for none.
        EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
        const bool pagesHeld = bytesOnly.isCurrent();
        if (n == 1) {
            EXPECT_TRUE(pagesHeld);
        }
        if (!c.current) {
            EXPECT_FALSE(pagesHeld);
        }
        EXPECT_EQ(stamp.isCurrent(), c.current);

        // Under the write lock, read through its connection.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QByteArray found;
        EXPECT_EQ(underLock.holdsThrough(db, &found), c.current);
        EXPECT_EQ(found.isEmpty(), pagesHeld); // the content read only where the pages differ
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // The content of a file that is not there, or that the engine does not
    // read, is told from any database's.
    const QString text = path(QStringLiteral("text.lfq"));
    ASSERT_TRUE(write(text, "points 1 2 3 4"));
    const QByteArray none = ContentDigestOf(path(QStringLiteral("missing.lfq")));
    EXPECT_FALSE(none.isEmpty());
    EXPECT_FALSE(ContentDigestOf(text).isEmpty());
    EXPECT_NE(ContentDigestOf(text), none);
    EXPECT_NE(ContentDigestOf(text), ContentDigestOf(filledLfq(dir_.path(), QStringLiteral("db"))));
}

namespace {
// A value of the grouped file changed where it lies (the species' name,
// one letter), the file's size, header and every other byte kept: what a
// program that writes the file's bytes itself (a copy of another version of
// the same size) leaves.
void changeValueInPlace(const QString& file)
{
    QByteArray bytes = bytesOf(file);
    const qsizetype at = bytes.indexOf("Sardinella", 100);
    ASSERT_GT(at, 0);
    bytes[at + 9] = 'b';
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
} // namespace

namespace {
// The stamp of what the program itself wrote into file just now (a change
// in place on behalf of a window that read it).
FileStamp ownChange(const QString& file, const QString& remarks)
{
    const WritesRestOnRead basis(FileStamp(file, FileStamp::WithContent::Kept));
    EXPECT_TRUE(ChangeFileInPlace(file, [&](Database& db) {
        db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = ?1"), {remarks});
    }));
    return basis.written();
}
} // namespace

// Every change of the file after a stamp is seen, whether the stamp was
// taken as a window read the file or of what the program wrote itself, in
// either of the engine's journal modes: a commit of another program (two
// within one tick of the file system's clock among them), a rename over the
// file, a copy over it of the same size, a value changed in place with the
// header kept, all at once after the stamp; while nothing changes, or only
// a connection opens and closes, the stamp stays current.
TEST_F(FileStampTest, EveryChangeRightAfterAStampIsSeen)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool current;
    } changes[] = {
        {"untouched", [](const QString&) {}, true},
        {"a connection opened and closed", [](const QString& f) { runOwnConnection(f, "SELECT count(*) FROM sqlite_schema"); },
         true},
        {"a commit of another program",
         [](const QString& f) { runOwnConnection(f, "UPDATE \"GLF_Measures\" SET \"Frequency\" = 7 WHERE \"Midlength\" = 14"); },
         false},
        {"two commits of another program",
         [](const QString& f) {
             runOwnConnection(f, "UPDATE \"GLF_Measures\" SET \"Frequency\" = 7 WHERE \"Midlength\" = 14");
             runOwnConnection(f, "UPDATE \"GLF_Measures\" SET \"Frequency\" = 8 WHERE \"Midlength\" = 16");
         },
         false},
        {"renamed over by a copy with one value changed",
         [](const QString& f) {
             ASSERT_TRUE(QFile::copy(f, f + ".other"));
             runOwnConnection(f + ".other", "UPDATE \"GLF_Measures\" SET \"Frequency\" = 7 WHERE \"Midlength\" = 14");
             ASSERT_EQ(::rename(QFile::encodeName(f + ".other").constData(), QFile::encodeName(f).constData()), 0);
         },
         false},
        {"copied over by a file of the same size",
         [](const QString& f) {
             ASSERT_TRUE(QFile::copy(f, f + ".other"));
             changeValueInPlace(f + ".other");
             ASSERT_EQ(QFileInfo(f + ".other").size(), QFileInfo(f).size());
             ASSERT_TRUE(write(f, bytesOf(f + ".other")));
         },
         false},
        {"a value changed in place, header kept", [](const QString& f) { changeValueInPlace(f); }, false},
    };
    int n = 0;
    for (const bool logMode : {false, true})
        for (const bool ownWrite : {false, true})
            for (const auto& c : changes) {
                SCOPED_TRACE(std::string(c.name) + (logMode ? ", write-ahead-log mode" : ", rollback mode") +
                             (ownWrite ? ", of the program's own write" : ", taken as it was read"));
                const QString file = filledLfq(dir_.path(), QStringLiteral("changed%1").arg(++n));
                if (logMode)
                    runOwnConnection(file, "PRAGMA journal_mode = WAL");
                const FileStamp stamp = ownWrite ? ownChange(file, QStringLiteral("ours"))
                                                 : FileStamp(file, FileStamp::WithContent::Kept);
                ASSERT_TRUE(stamp.isCurrent());
                c.change(file);
                if (HasFatalFailure())
                    return;
                EXPECT_EQ(stamp.isCurrent(), c.current);
            }
}

// The program's own write is stamped from what it wrote: a write that rests
// on the stamp finds it current without reading the file, and the next one
// rests on the stamp of that write in turn (a window writing alone is never
// taken for another program).
TEST_F(FileStampTest, WritesOfAWindowWorkingAloneEachRestOnTheLast)
{
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString file = filledLfq(dir_.path(), logMode ? QStringLiteral("alone-log") : QStringLiteral("alone"));
        if (logMode)
            runOwnConnection(file, "PRAGMA journal_mode = WAL");
        FileStamp read(file, FileStamp::WithContent::Kept);
        for (int i = 0; i < 3; ++i) {
            const WritesRestOnRead basis(read);
            QString error;
            ASSERT_TRUE(ChangeFileInPlace(file, [&](Database& db) {
                db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = ?1"), {QString::number(i)});
            }, &error)) << error.toStdString();
            ASSERT_TRUE(basis.written().isKnown());
            read = basis.written();
            EXPECT_TRUE(read.isCurrent());
        }
        // Nothing of the log is left beside a file written alone.
        EXPECT_LE(QFileInfo(file + "-wal").size(), 0);
    }
}

namespace {
// A grouped file of `rows` frequencies (samples of 200 classes): some tens
// of the engine's pages, so that a one-row commit writes few of them.
void fillLfq(Database& db, int rows)
{
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', '', 'cm', 'Total length (TL)', 10, 1, '')"));
    db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?1) "
                              "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, i % 97 FROM r"),
               {rows});
}

QString largerLfq(const QString& folder, const QString& name, int rows)
{
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    Database db(file);
    Transaction t(db);
    fillLfq(db, rows);
    t.commit();
    return file;
}

// One value changed and 300 rows added beyond the file's old end.
void changeAndGrow(Database& db, const QString& remarks)
{
    db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = ?1"), {remarks});
    db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM r WHERE i < 299) "
                              "INSERT INTO \"GLF_Measures\" SELECT 999, i, 1 FROM r"));
}

// A twin of the file, the same but for one letter of a value (its size and
// header, change counter included, the same), copied over it with its times
// set to the file's: what the file system says of it differs only in the
// status-change time, which no program can set.
void copyTwinOver(const QString& file)
{
    const QString twin = file + ".twin";
    ASSERT_TRUE(QFile::copy(file, twin));
    changeValueInPlace(twin);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(twin).constData(), times, 0), 0);
    const QByteArray header = bytesOf(file).left(100);
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("--preserve=timestamps"), twin, file}), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    ASSERT_EQ(after.st_size, st.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    ASSERT_EQ(bytesOf(file).left(100), header);
}
} // namespace

// A change of the file's times, its mode, its owner or an extended
// attribute alone leaves the stamp current, whether it was taken as a
// window read the file, of a save of the program's own or of a commit of
// its own (its pages those of the read with the pages the commit wrote read
// again), in either journal mode, and a write that rests on it goes
// through. A copy over the file of a twin of the same size, header and
// times is found, and the write refused.
TEST_F(FileStampTest, AChangeOfTimesModeOwnerOrAttributesAloneLeavesAStampCurrent)
{
    const struct {
        const char* name;
        std::optional<MetadataChange> change; // none: the twin copied over
    } changes[] = {
        {"touched", MetadataChange::Touched},
        {"its mode set as it was", MetadataChange::SameModeSet},
        {"its owner set as it was", MetadataChange::SameOwnerSet},
        {"an extended attribute set", MetadataChange::AttributeSet},
        {"copied over by a twin of the same size, header and times", std::nullopt},
    };
    enum class Taken { AsRead, OfSave, OfCommit };
    const struct {
        const char* name;
        Taken taken;
    } stamps[] = {{"taken as it was read", Taken::AsRead},
                  {"of the program's save", Taken::OfSave},
                  {"of the program's commit", Taken::OfCommit}};
    int n = 0;
    for (const bool logMode : {false, true})
        for (const auto& s : stamps)
            for (const auto& c : changes) {
                SCOPED_TRACE(std::string(c.name) + ", " + s.name + (logMode ? ", write-ahead-log mode" : ", rollback mode"));
                const QString file = largerLfq(dir_.path(), QStringLiteral("meta%1").arg(++n), 5000);
                if (logMode)
                    runOwnConnection(file, "PRAGMA journal_mode = WAL");
                FileStamp stamp = StampForRead(file);
                if (s.taken != Taken::AsRead) {
                    const WritesRestOnRead basis(stamp);
                    QString error;
                    if (s.taken == Taken::OfSave) {
                        RecordReplaceConsent(file);
                        ASSERT_TRUE(WriteFileFromTemplate(file, QStringLiteral("LFQ"),
                                                          [](Database& db) { fillLfq(db, 5100); }, &error))
                            << error.toStdString();
                    } else {
                        ASSERT_TRUE(ChangeFileInPlace(file, [](Database& db) { changeAndGrow(db, QStringLiteral("ours")); },
                                                      &error))
                            << error.toStdString();
                    }
                    stamp = basis.written();
                }
                ASSERT_TRUE(stamp.isCurrent());
                if (c.change) {
                    QString why;
                    if (!ChangeMetadataOnly(file, *c.change, &why)) {
                        // Not every file system keeps extended attributes.
                        if (*c.change != MetadataChange::AttributeSet)
                            ADD_FAILURE() << "the file system refused the change: " << why.toStdString();
                        continue;
                    }
                } else {
                    copyTwinOver(file);
                    if (HasFatalFailure())
                        return;
                }
                const bool current = c.change.has_value();
                EXPECT_EQ(stamp.isCurrent(), current);
                const WritesRestOnRead basis(stamp);
                QString error;
                EXPECT_EQ(ChangeFileInPlace(file, [](Database& db) { changeAndGrow(db, QStringLiteral("again")); }, &error),
                          current);
                EXPECT_EQ(IsChangedSinceRead(error), !current) << error.toStdString();
            }
}

namespace {
// Two one-row commits into file on behalf of a window that read it, the
// second resting on the stamp of the first, then a check of the second's
// stamp: the pages hashed by the second commit and by the check, and
// whether the stamp is current, as "commit check current"; else what failed.
QString costOfOwnCommits(const QString& file)
{
    FileStamp read = StampForRead(file);
    std::uint64_t commit = 0;
    for (int i = 1; i <= 2; ++i) {
        const WritesRestOnRead basis(read);
        const std::uint64_t before = PagesHashed();
        QString error;
        if (!ChangeFileInPlace(file, [&](Database& db) {
                db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = ?1 WHERE rowid = 2500"), {i});
            }, &error))
            return error;
        commit = PagesHashed() - before;
        read = basis.written();
    }
    const std::uint64_t before = PagesHashed();
    const bool current = read.isCurrent();
    return QStringLiteral("%1 %2 %3").arg(commit).arg(PagesHashed() - before).arg(current ? 1 : 0);
}

const TestWorkerRole kOwnCommitsOfAnotherUser("own-commits-of-another-user",
                                              [](const QStringList& args) { return costOfOwnCommits(args.value(0)); });
} // namespace

// The stamp of a one-row commit of the program's own is the stamp it rested
// on with the pages the commit wrote read again, and its times are trusted
// once the clock has passed them, for the file's owner and for another
// user allowed to write the file alike (a shared folder): neither the
// commit nor the next check reads the file whole. The other user is the
// test program started again as nobody, on a file anyone may write in a
// folder anyone may write.
TEST_F(FileStampTest, AOneRowCommitHashesThePagesItWroteForEveryUserAllowedToWrite)
{
    int n = 0;
    for (const bool otherUser : {false, true})
        for (const bool logMode : {false, true}) {
            SCOPED_TRACE(std::string(otherUser ? "another user" : "the owner") +
                         (logMode ? ", write-ahead-log mode" : ", rollback mode"));
            if (otherUser && ::geteuid() != 0) {
                std::printf("Not run as another user: the tests do not run as root.\n");
                continue;
            }
            const QString file = largerLfq(dir_.path(), QStringLiteral("shared%1").arg(++n), 50000);
            if (logMode)
                runOwnConnection(file, "PRAGMA journal_mode = WAL");
            ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
            QString said;
            if (otherUser) {
                FreshWorker worker(kOwnCommitsOfAnotherUser, {file}, true);
                ASSERT_EQ(worker.next(), 'E');
                bool well = false;
                said = worker.ended(&well);
                ASSERT_TRUE(well) << said.toStdString();
            } else {
                said = costOfOwnCommits(file);
            }
            const QStringList figures = said.split(QLatin1Char(' '));
            ASSERT_EQ(figures.size(), 3) << said.toStdString();
            bool numbers[2] = {};
            const qint64 commit = figures[0].toLongLong(&numbers[0]), check = figures[1].toLongLong(&numbers[1]);
            ASSERT_TRUE(numbers[0] && numbers[1]) << said.toStdString();
            const qsizetype pages = FilePages::Read(file).pageCount();
            ASSERT_GT(pages, 100);
            // The page of the row and the first page; never the file whole.
            EXPECT_GE(commit, 1);
            EXPECT_LT(commit, pages / 10) << "pages hashed by the commit, of " << pages;
            EXPECT_EQ(check, 0) << "pages hashed by the check";
            EXPECT_EQ(figures[2], QStringLiteral("1"));
        }
}

// Writes of a window working alone, each resting on the stamp of the last,
// in either journal mode: saves of 20,000, 2,000 and 6,000 rows, and changes
// in place that free pages and then take them again from the free list;
// then the file's times moved alone (touch). The last stamp stays current,
// and the next write resting on it goes through without a question.
TEST_F(FileStampTest, AfterAnySequenceOfOwnWritesAChangeOfTimesAloneLeavesTheLastStampCurrent)
{
    const struct {
        const char* name;
        std::vector<OwnWrite> writes;
    } sequences[] = {
        {"saves of 20,000, 2,000 and 6,000 rows", {SaveOfRows(20000), SaveOfRows(2000), SaveOfRows(6000)}},
        {"changes to 12,000 rows, then to 16,000", {ChangeToRows(12000), ChangeToRows(16000)}},
        {"changes to 12,000 rows, to 16,000, to 11,000 and to 19,000",
         {ChangeToRows(12000), ChangeToRows(16000), ChangeToRows(11000), ChangeToRows(19000)}},
    };
    int n = 0;
    for (const bool logMode : {false, true})
        for (const auto& s : sequences) {
            SCOPED_TRACE(std::string(s.name) + (logMode ? ", write-ahead-log mode" : ", rollback mode"));
            const QString file = largerLfq(dir_.path(), QStringLiteral("alone%1").arg(++n), 20000);
            if (logMode)
                runOwnConnection(file, "PRAGMA journal_mode = WAL");
            const FileStamp stamp = WritesInTurn(file, s.writes);
            if (HasFailure())
                return;
            QString why;
            ASSERT_TRUE(ChangeMetadataOnly(file, MetadataChange::Touched, &why)) << why.toStdString();
            EXPECT_TRUE(stamp.isCurrent());
            const WritesRestOnRead basis(stamp);
            QString error;
            EXPECT_TRUE(ChangeFileInPlace(file, [](Database& db) { changeAndGrow(db, QStringLiteral("again")); }, &error))
                << error.toStdString();
        }
}
