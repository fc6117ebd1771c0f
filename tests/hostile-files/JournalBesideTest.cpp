// Journals and write-ahead logs beside a data file, made for real by the
// engine: the file's own (rolled back or checked in, as the engine would),
// another database's (refused, naming it, the file left byte for byte), one
// that is not hot and a log holding no commit (no reason to refuse), and an
// idle empty log with its index (removed). Every way into the file is tried: replacing it, changing it in
// place, and reading it.
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs SQL on a raw connection of the engine, as an outside tool would (the
// fixtures' own connections skip the syncs to the disk, which only slow them).
void Exec(sqlite3* db, const char* sql)
{
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << " in " << sql;
}

sqlite3* OpenRaw(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr), SQLITE_OK);
    return db;
}

// What the file holds, read from a copy of it alone in a folder of its own
// (so that nothing beside it takes part): the integrity check, the species
// and the number of frequency records.
struct Stored {
    std::string integrity;
    std::string species;
    int measures = -1;
};

Stored StoredAlone(const QString& file, const QString& scratch, const char* withJournal = nullptr)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const QString alone = scratch + QStringLiteral("/alone.lfq");
    Stored stored;
    if (!QFile::copy(file, alone))
        return stored;
    // With the journal beside it, the state the engine makes of the pair.
    if (withJournal && (!QFile::copy(file + withJournal, alone + withJournal) ||
                        !QFile::setPermissions(alone + withJournal, QFile::ReadOwner | QFile::WriteOwner)))
        return stored;
    sqlite3* db = OpenRaw(alone, SQLITE_OPEN_READWRITE);
    auto text = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<failed>";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    stored.integrity = text("PRAGMA integrity_check");
    stored.species = text("SELECT \"Speciesname\" FROM \"Grouped_LF\"");
    stored.measures = std::atoi(text("SELECT count(*) FROM \"GLF_Measures\"").c_str());
    sqlite3_close(db);
    return stored;
}

// Another database, in a folder of its own, with a page size other than
// the data file's and enough rows that a change spills pages to the disk.
QString OtherDatabase(const QString& folder, const char* pageSize)
{
    QDir().mkpath(folder);
    const QString other = folder + QStringLiteral("/other.db");
    sqlite3* db = OpenRaw(other);
    Exec(db, (std::string("PRAGMA synchronous = OFF; PRAGMA page_size = ") + pageSize + ";").c_str());
    Exec(db, "CREATE TABLE t(x TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
             "INSERT INTO t SELECT printf('%0200d', i) FROM n;");
    sqlite3_close(db);
    return other;
}

// The hot journal of a write to source killed half-way, copied beside target.
void LeaveHotJournal(const QString& source, const QString& target, const char* change)
{
    sqlite3* db = OpenRaw(source, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = 2; BEGIN;");
    Exec(db, change);
    ASSERT_TRUE(QFile::copy(source + "-journal", target + "-journal"));
    Exec(db, "ROLLBACK;");
    sqlite3_close(db);
}

// The kinds of journal beside the target, each made for real.
void ForeignHotJournal(const QString& target, const QString& scratch)
{
    const QString other = OtherDatabase(scratch, "1024");
    LeaveHotJournal(other, target, "UPDATE t SET x = 'changed';");
}

void ForeignLogBesideRollbackFile(const QString& target, const QString& scratch);

// Another database of the file's page size, with as many pages as the file
// (so that its journal's original page count fits the file too).
QString OtherDatabaseOfTheSameSize(const QString& target, const QString& folder)
{
    QDir().mkpath(folder);
    sqlite3* file = OpenRaw(target, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(file, "PRAGMA page_count", -1, &st, nullptr);
    const int pages = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    sqlite3_close(file);
    const QString other = folder + QStringLiteral("/other.db");
    sqlite3* db = OpenRaw(other);
    Exec(db, "PRAGMA page_size = 4096; CREATE TABLE t(x TEXT);");
    for (int count = 0; count < pages;) {
        Exec(db, "INSERT INTO t VALUES (printf('%0500d', random()));");
        sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
        count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : pages;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return other;
}

void ForeignHotJournalSamePageSize(const QString& target, const QString& scratch)
{
    const QString other = OtherDatabase(scratch, "4096");
    LeaveHotJournal(other, target, "UPDATE t SET x = 'changed';");
}

void ForeignHotJournalSamePageCount(const QString& target, const QString& scratch)
{
    const QString other = OtherDatabaseOfTheSameSize(target, scratch);
    LeaveHotJournal(other, target, "UPDATE t SET x = 'changed';");
}

// The journal of a write to an earlier version of the file, killed before
// its commit (the write grew the file: the journal holds page 1), beside the
// file as it is two commits later, with as many pages.
void EarlierVersionsHotJournal(const QString& target, const QString& scratch)
{
    QDir().mkpath(scratch);
    const QString earlier = scratch + QStringLiteral("/earlier.lfq");
    ASSERT_TRUE(QFile::copy(target, earlier));
    LeaveOwnHotJournal(earlier, scratch + QStringLiteral("/killed"));
    if (::testing::Test::HasFatalFailure())
        return;
    const QByteArray before = Bytes(target);
    sqlite3* db = OpenRaw(target, SQLITE_OPEN_READWRITE);
    Exec(db, "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'later'; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'later still';");
    sqlite3_close(db);
    const QByteArray after = Bytes(target);
    ASSERT_EQ(after.size(), before.size()); // as many pages
    ASSERT_EQ(after.mid(28, 4), before.mid(28, 4));
    ASSERT_TRUE(QFile::copy(earlier + "-journal", target + "-journal"));
}

// A file that lacks a table of its type, half written by a write killed
// half-way (its cache spilled pages, never the first), with that write's hot
// journal: applied, the journal makes a whole database (the engine's
// integrity check passes) but no file of the type, and nothing proves it
// the file's own.
void HotJournalOfAFileWithoutItsTables(const QString& target, const QString& scratch)
{
    QDir().mkpath(scratch);
    sqlite3* db = OpenRaw(target, SQLITE_OPEN_READWRITE);
    Exec(db, "DROP TABLE \"GLF_Measures\";");
    sqlite3_close(db);
    const QString twin = scratch + QStringLiteral("/twin.lfq");
    ASSERT_TRUE(QFile::copy(target, twin));
    CopyMidWrite(twin, target,
                 "CREATE TABLE \"GLF_Measures\" (\"Length\" REAL, \"Frequency\" TEXT); "
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO \"GLF_Measures\" SELECT i, printf('%0200d', i) FROM n;");
}

void ForeignLogBesideLogModeFile(const QString& target, const QString& scratch)
{
    sqlite3* file = OpenRaw(target, SQLITE_OPEN_READWRITE);
    Exec(file, "PRAGMA journal_mode = WAL;");
    sqlite3_close(file); // checked in: the file is in write-ahead-log mode with no log beside it
    ASSERT_FALSE(QFile::exists(target + "-wal"));
    ForeignLogBesideRollbackFile(target, scratch);
}

void FolderUnderTheJournalsName(const QString& target, const QString&)
{
    ASSERT_TRUE(QDir().mkpath(target + "-journal"));
}

void WriteProtectedOwnHotJournal(const QString& target, const QString& scratch)
{
    LeaveOwnHotJournal(target, scratch);
    ASSERT_TRUE(QFile::setPermissions(target + "-journal", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
}

// A commit killed after it wrote the file, page 1 included, before it could
// remove its journal (the engine's journal removal fails here, as a kill
// would stop it): the file's header counts the new pages, the journal the
// old ones, and its copy of page 1 is the file's from before the commit.
int FailJournalDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    const std::string file(name);
    if (file.size() > 8 && file.compare(file.size() - 8, 8, "-journal") == 0)
        return SQLITE_IOERR_DELETE;
    return sqlite3_vfs_find(nullptr)->xDelete(vfs, name, syncDir);
}

void OwnJournalOfACommitKilledHalfway(const QString& target, const QString& scratch)
{
    static sqlite3_vfs keepsJournals = [] {
        sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
        vfs.zName = "keeps-journals";
        vfs.xDelete = FailJournalDelete;
        return vfs;
    }();
    if (!sqlite3_vfs_find("keeps-journals")) {
        ASSERT_EQ(sqlite3_vfs_register(&keepsJournals, 0), SQLITE_OK);
    }
    QDir().mkpath(scratch);
    const QString killed = scratch + QStringLiteral("/killed.lfq");
    ASSERT_TRUE(QFile::copy(target, killed));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(killed).constData(), &db, SQLITE_OPEN_READWRITE, "keeps-journals"),
              SQLITE_OK);
    Exec(db, "BEGIN; UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'committed';"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
             "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;");
    EXPECT_NE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(killed, target));
    ASSERT_TRUE(QFile::copy(killed + "-journal", target + "-journal"));
    sqlite3_close(db);
    // The file holds the whole commit, and counts more pages than the journal started from.
    EXPECT_EQ(StoredAlone(target, scratch + "/alone").species, "committed");
    const QByteArray header = Bytes(target).left(32);
    const QByteArray journal = Bytes(target + "-journal").left(20);
    ASSERT_EQ(journal.size(), 20);
    EXPECT_NE(header.mid(28, 4), journal.mid(16, 4));
}

void ForeignLogBesideRollbackFile(const QString& target, const QString& scratch)
{
    const QString other = OtherDatabase(scratch, "4096");
    sqlite3* db = OpenRaw(other, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; UPDATE t SET x = 'logged';");
    ASSERT_TRUE(QFile::copy(other + "-wal", target + "-wal"));
    sqlite3_close(db);
}

// The log of a write to another database killed before its commit (its
// cache spilled pages into the log, no commit among them), beside target:
// the engine reads target through it as it lies, and lets it go.
void UncommittedLogOfAnotherDatabase(const QString& target, const QString& scratch, const char* pageSize)
{
    const QString other = OtherDatabase(scratch, pageSize);
    sqlite3* db = OpenRaw(other, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA cache_size = 2; BEGIN; UPDATE t SET x = 'never committed';");
    ASSERT_GT(QFileInfo(other + "-wal").size(), 0);
    ASSERT_TRUE(QFile::copy(other + "-wal", target + "-wal"));
    Exec(db, "ROLLBACK;");
    sqlite3_close(db);
}

void UncommittedLogBesideRollbackFile(const QString& target, const QString& scratch)
{
    UncommittedLogOfAnotherDatabase(target, scratch, "4096");
}

void UncommittedLogOfAnotherPageSizeBesideLogModeFile(const QString& target, const QString& scratch)
{
    UseLog(target);
    UncommittedLogOfAnotherDatabase(target, scratch, "1024");
}

void OwnLogInLogMode(const QString& target, const QString& scratch)
{
    // An outside tool switched the file to write-ahead logging and was killed
    // with a commit still in its log.
    QDir().mkpath(scratch);
    const QString logged = scratch + QStringLiteral("/logged.lfq");
    ASSERT_TRUE(QFile::copy(target, logged));
    sqlite3* db = OpenRaw(logged, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
             "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Logged';");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(logged, target));
    ASSERT_TRUE(QFile::copy(logged + "-wal", target + "-wal"));
    sqlite3_close(db);
}

void PersistedJournal(const QString& target, const QString&)
{
    // An outside tool in PERSIST mode keeps its journal, header zeroed, after the commit.
    sqlite3* db = OpenRaw(target, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA journal_mode = PERSIST; UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Persisted';");
    sqlite3_close(db);
    ASSERT_GT(QFileInfo(target + "-journal").size(), 0);
    ASSERT_EQ(Bytes(target + "-journal").at(0), '\0');
}

void IdleEmptyLog(const QString& target, const QString& scratch)
{
    // A read-only connection of a file in write-ahead-log mode makes an empty
    // log and its index and cannot remove them; here they lie beside a file
    // in rollback mode, which the engine reads and writes without them.
    QDir().mkpath(scratch);
    const QString logged = scratch + QStringLiteral("/logged.lfq");
    ASSERT_TRUE(QFile::copy(target, logged));
    sqlite3* db = OpenRaw(logged, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA journal_mode = WAL;");
    sqlite3_close(db);
    db = OpenRaw(logged, SQLITE_OPEN_READONLY);
    Exec(db, "SELECT count(*) FROM \"GLF_Measures\";");
    ASSERT_EQ(QFileInfo(logged + "-wal").size(), 0);
    ASSERT_TRUE(QFile::exists(logged + "-shm"));
    ASSERT_TRUE(QFile::copy(logged + "-wal", target + "-wal"));
    ASSERT_TRUE(QFile::copy(logged + "-shm", target + "-shm"));
    sqlite3_close(db);
}

} // namespace

TEST_F(TempDirTest, JournalsBesideAFileAreAppliedOnlyWhenTheyAreItsOwn)
{
    ScopedScriptedResponder messages;
    const struct Kind {
        const char* name;
        void (*leave)(const QString& target, const QString& scratch);
        const char* suffix;  // the journal concerned
        bool foreign;        // refused by every way into the file
        const char* species; // what the file holds once the journal is dealt with
        bool journalStays;   // a journal that is not hot stays where it is
        bool settled = false;                       // applied, and the user is told
        const char* says = "does not belong to it"; // a refusal's words beside the journal's name
        // An empty log and its index beside a file in rollback mode: the
        // engine leaves them there, and the program removes no file of the
        // engine's.
        bool idleLogStays = false;
        // The file as found is kept beside it: only where the journal
        // changed the file and is not judged its own (its write reached the
        // file's first page: the file's own, and no copy kept).
        bool keptAsFound = false;
    } kinds[] = {
        // Its write's cache spilled pages, never the first (the engine keeps
        // it for the commit): whose it is cannot be told, and the file as
        // found is kept.
        {"own hot journal", LeaveOwnHotJournal, "-journal", false, "Sardinella", false, true, "does not belong to it",
         false, true},
        // Its write reached the file's first page: the file's own, nothing kept.
        {"own journal of a commit killed after it wrote the file", OwnJournalOfACommitKilledHalfway, "-journal", false,
         "Sardinella", false, true},
        {"hot journal of another database, other page size", ForeignHotJournal, "-journal", true, nullptr, true},
        {"hot journal of another database, same page size", ForeignHotJournalSamePageSize, "-journal", true, nullptr,
         true},
        // Its header fits the file too: whose it is cannot be told.
        {"hot journal of another database, same page size and count", ForeignHotJournalSamePageCount, "-journal", true,
         nullptr, true, false, "the file is half written without the journal"},
        {"hot journal of an earlier version of the file, same page count", EarlierVersionsHotJournal, "-journal", true,
         nullptr, true},
        // Its header fits the file: whose it is cannot be told, and the
        // refusal says what becomes of the file without it.
        {"hot journal whose result lacks a table of the file's type", HotJournalOfAFileWithoutItsTables, "-journal",
         true, nullptr, true, false, "the file is half written without the journal"},
        {"log of another database beside a rollback-mode file", ForeignLogBesideRollbackFile, "-wal", true, nullptr,
         true},
        {"log of another database beside a write-ahead-log file", ForeignLogBesideLogModeFile, "-wal", true, nullptr,
         true},
        // Logs holding no commit: whatever the file's mode or page size, the
        // engine reads the file through them as it lies, and they go.
        {"log of another database holding no commit, beside a rollback-mode file", UncommittedLogBesideRollbackFile,
         "-wal", false, "Sardinella", false},
        {"log of another page size holding no commit, beside a write-ahead-log file",
         UncommittedLogOfAnotherPageSizeBesideLogModeFile, "-wal", false, "Sardinella", false},
        // The file's ordinary state in that mode: read as the engine reads
        // it, nothing kept, nothing said.
        {"own log of a file in write-ahead-log mode", OwnLogInLogMode, "-wal", false, "Logged", false, false},
        {"journal that is not hot (PERSIST)", PersistedJournal, "-journal", false, "Persisted", true},
        {"idle empty log and its index", IdleEmptyLog, "-wal", false, "Sardinella", false, false,
         "does not belong to it", true},
        {"folder under the journal's name", FolderUnderTheJournalsName, "-journal", true, nullptr, true, false,
         "which is a folder, lies beside it"},
        {"write-protected own hot journal", WriteProtectedOwnHotJournal, "-journal", true, "Sardinella", true, false,
         "is write-protected."},
    };
    QDir().mkpath(path(QStringLiteral("source")));
    const QString copySource = WriteLfq(path(QStringLiteral("source")), QStringLiteral("source"),
                                        {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Copied'")});
    const struct Way {
        const char* name;
        std::function<bool(const QString&, QString*)> run;
        const char* species; // what a successful write leaves (nullptr: the file's own)
    } ways[] = {
        {"replace",
         [](const QString& target, QString* error) {
             return WriteFileFromTemplate(
                 target, QStringLiteral("LFQ"),
                 [](Database& db) {
                     db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Replaced', 'Manila Bay', 'cm', "
                                               "'Total length (TL)', 10, 2, '')"));
                 },
                 error);
         },
         "Replaced"},
        {"in-place update",
         [](const QString& target, QString* error) {
             return ChangeFileInPlace(
                 target,
                 [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Updated'")); },
                 error);
         },
         "Updated"},
        {"copy onto it (Save As)",
         [&copySource](const QString& target, QString* error) { return CopyFileReplacing(copySource, target, error); },
         "Copied"},
        {"read",
         [&messages](const QString& target, QString* error) {
             ReadLFQ(target);
             *error = messages->lastText();
             return !ReadError;
         },
         nullptr},
    };

    int n = 0;
    for (const Kind& kind : kinds) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ", " + way.name);
            ++n;
            const QString folder = path(QStringLiteral("case%1").arg(n));
            QDir().mkpath(folder);
            const QString target = WriteLfq(folder, QStringLiteral("target"));
            const QString scratch = path(QStringLiteral("scratch%1").arg(n));
            kind.leave(target, scratch);
            if (HasFatalFailure())
                return;
            const QString journal = target + kind.suffix;
            const QByteArray fileBefore = Bytes(target);
            const QByteArray journalBefore = Bytes(journal);
            const bool journalWasFolder = QFileInfo(journal).isDir();

            QString error;
            messages->clear();
            const bool done = way.run(target, &error);
            if (kind.foreign) {
                EXPECT_FALSE(done);
                EXPECT_TRUE(error.contains(QDir::toNativeSeparators(journal))) << error.toStdString();
                EXPECT_TRUE(error.contains(QString::fromUtf8(kind.says))) << error.toStdString();
                // The file's own journal is never to be moved: it holds the file's last complete state.
                if (kind.species) {
                    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(journal) + " must stay beside the file"))
                        << error.toStdString();
                    EXPECT_FALSE(error.contains("move")) << error.toStdString();
                }
                EXPECT_EQ(Bytes(target), fileBefore);
                EXPECT_EQ(Bytes(journal), journalBefore);
                EXPECT_EQ(QFileInfo(journal).isDir(), journalWasFolder);
                // The file as the engine finds it: with its own journal, the state that journal puts back.
                const Stored stored = StoredAlone(target, scratch + "/check", kind.species ? kind.suffix : nullptr);
                EXPECT_EQ(stored.integrity, "ok");
                if (kind.species) {
                    EXPECT_EQ(stored.species, kind.species);
                }
                continue;
            }
            ASSERT_TRUE(done) << error.toStdString();
            const Stored stored = StoredAlone(target, scratch + "/check");
            EXPECT_EQ(stored.integrity, "ok");
            const bool replaced = std::string(way.name) == "replace";
            // Nothing of the settling copy is left beside the file either.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(".tanvo-"),
                      QStringList());
            EXPECT_EQ(stored.species, way.species ? way.species : kind.species);
            EXPECT_EQ(stored.measures, replaced ? 0 : 15);
            // Nothing is left beside the file that the engine would apply to it,
            // nor a log through which it would write.
            EXPECT_EQ(InspectJournalBeside(target).state, JournalBeside::State::None);
            EXPECT_EQ(QFile::exists(target + "-wal"), kind.idleLogStays);
            EXPECT_EQ(QFile::exists(target + "-shm"), kind.idleLogStays);
            EXPECT_LE(QFileInfo(target + "-wal").size(), 0);
            // A journal that is not hot stays, but where the program writes
            // the file (every write is a transaction of the engine in the
            // file): the engine's commit removes it, as every commit of the
            // engine in rollback mode does.
            const bool written = std::string(way.name) != "read";
            EXPECT_EQ(QFile::exists(target + "-journal"), kind.journalStays && !written);
            // A journal applied that is not judged the file's own is never
            // the only copy of what was there: the file as found is kept
            // under a name of its own. The user is told once, naming it.
            const QString kept = target + ".before-recovery";
            QStringList told;
            for (const MessageRecord& m : messages->messages())
                if (m.title == "Interrupted Write Finished")
                    told << m.text;
            EXPECT_EQ(QFile::exists(kept), kind.keptAsFound);
            if (kind.settled) {
                ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
                EXPECT_TRUE(told.front().contains(QDir::toNativeSeparators(journal))) << told.front().toStdString();
            } else {
                EXPECT_EQ(told, QStringList());
            }
            if (kind.keptAsFound) {
                EXPECT_EQ(Bytes(kept), fileBefore);
                EXPECT_TRUE(told.value(0).contains(QDir::toNativeSeparators(kept))) << told.value(0).toStdString();
            }
        }
    }
}

// The engine looks for a file's journal beside the file a symbolic link
// points to, not beside the link: so does the check of whose it is.
TEST_F(TempDirTest, TheJournalOfAFileReachedThroughALinkIsTheOneBesideTheFile)
{
    ScopedScriptedResponder messages;
    QDir().mkpath(path("files"));
    QDir().mkpath(path("links"));
    const QString foreignTarget = WriteLfq(path("files"), QStringLiteral("foreign"));
    ForeignHotJournalSamePageSize(foreignTarget, path("scratch1"));
    const QString ownTarget = WriteLfq(path("files"), QStringLiteral("own"));
    LeaveOwnHotJournal(ownTarget, path("scratch2"));
    if (HasFatalFailure())
        return;
    const QString foreignLink = path("links/foreign.lfq");
    const QString ownLink = path("links/own.lfq");
    ASSERT_TRUE(QFile::link(foreignTarget, foreignLink));
    ASSERT_TRUE(QFile::link(ownTarget, ownLink));

    const QByteArray before = Bytes(foreignTarget);
    ReadLFQ(foreignLink);
    EXPECT_TRUE(ReadError);
    EXPECT_TRUE(messages->lastText().contains(QDir::toNativeSeparators(foreignTarget + "-journal")))
        << messages->lastText().toStdString();
    EXPECT_EQ(Bytes(foreignTarget), before);

    messages->clear();
    ReadLFQ(ownLink);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    EXPECT_FALSE(QFile::exists(ownTarget + "-journal"));
    EXPECT_TRUE(QFileInfo(ownLink).isSymLink()); // the link stays a link to the settled file
    const Stored stored = StoredAlone(ownTarget, path("check"));
    EXPECT_EQ(stored.integrity, "ok");
    EXPECT_EQ(stored.species, "Sardinella");
    EXPECT_EQ(stored.measures, 15);
}

// A journal header with no journal magic, or a log without a log header, is
// no journal of the engine's at all: refused, never applied or removed.
TEST_F(TempDirTest, AFileNamedLikeAJournalButHoldingSomethingElseIsRefusedAndKept)
{
    for (const char* suffix : {"-journal", "-wal"}) {
        SCOPED_TRACE(suffix);
        const QString folder = path(QString::fromLatin1(suffix).mid(1));
        QDir().mkpath(folder);
        const QString target = WriteLfq(folder, QStringLiteral("target"));
        const QString notes = target + suffix;
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my notes on the survey, kept beside the file\n");
        f.close();
        const QByteArray before = Bytes(target);
        EXPECT_EQ(InspectJournalBeside(target).state, JournalBeside::State::Foreign);
        try {
            Database db(target, Database::Mode::ReadOnly);
            ADD_FAILURE() << "opened";
        } catch (const ForeignJournalError& e) {
            EXPECT_EQ(e.journal(), notes);
        }
        EXPECT_EQ(Bytes(target), before);
        EXPECT_EQ(Bytes(notes), QByteArray("my notes on the survey, kept beside the file\n"));
    }

    // A real journal beside a file that is no database (or an empty one) is
    // not its own either: the engine would turn the file into the journal's
    // database, or delete the journal.
    const QString other = OtherDatabase(path("other"), "4096");
    for (const QByteArray& content : {QByteArray("plain text, no database\n"), QByteArray()}) {
        SCOPED_TRACE(content.isEmpty() ? "empty file" : "text file");
        const QString text = path(content.isEmpty() ? "empty.lfq" : "text.lfq");
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        LeaveHotJournal(other, text, "UPDATE t SET x = 'changed';");
        const QByteArray journal = Bytes(text + "-journal");
        QString error;
        EXPECT_FALSE(ChangeFileInPlace(text, [](Database&) {}, &error));
        EXPECT_TRUE(error.contains(text + "-journal")) << error.toStdString();
        EXPECT_THROW(Database(text, Database::Mode::ReadOnly), ForeignJournalError);
        EXPECT_EQ(Bytes(text), content);
        EXPECT_EQ(Bytes(text + "-journal"), journal);
    }
}
