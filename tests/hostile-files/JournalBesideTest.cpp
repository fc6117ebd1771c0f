// Journals and write-ahead logs beside a data file, made for real by the
// engine: the file's own (rolled back or checked in, as the engine would),
// another database's (refused, naming it, the file left byte for byte), one
// that is not hot (no reason to refuse), and an idle empty log with its index
// (removed). Every way into the file is tried: replacing it, changing it in
// place, and reading it.
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/Database.h"
#include "datafiles/SharedData.h"
#include "datafiles/TemplateFileSave.h"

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

Stored StoredAlone(const QString& file, const QString& scratch)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const QString alone = scratch + QStringLiteral("/alone.lfq");
    Stored stored;
    if (!QFile::copy(file, alone))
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
void OwnHotJournal(const QString& target, const QString& scratch)
{
    // The killed write reaches the file itself; its journal holds the old pages.
    const QString killed = scratch + QStringLiteral("/killed.lfq");
    QDir().mkpath(scratch);
    ASSERT_TRUE(QFile::copy(target, killed));
    sqlite3* db = OpenRaw(killed, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = 2; BEGIN; UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'half-written';"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
             "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;");
    const QByteArray whole = Bytes(target);
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(killed, target));
    ASSERT_TRUE(QFile::copy(killed + "-journal", target + "-journal"));
    Exec(db, "ROLLBACK;");
    sqlite3_close(db);
    ASSERT_NE(Bytes(target), whole); // without its journal the file is half-written
}

void ForeignHotJournal(const QString& target, const QString& scratch)
{
    const QString other = OtherDatabase(scratch, "1024");
    LeaveHotJournal(other, target, "UPDATE t SET x = 'changed';");
}

void ForeignLogBesideRollbackFile(const QString& target, const QString& scratch)
{
    const QString other = OtherDatabase(scratch, "4096");
    sqlite3* db = OpenRaw(other, SQLITE_OPEN_READWRITE);
    Exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; UPDATE t SET x = 'logged';");
    ASSERT_TRUE(QFile::copy(other + "-wal", target + "-wal"));
    sqlite3_close(db);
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
    // in rollback mode, through whose log the engine would then write.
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
    } kinds[] = {
        {"own hot journal", OwnHotJournal, "-journal", false, "Sardinella", false},
        {"hot journal of another database, other page size", ForeignHotJournal, "-journal", true, nullptr, true},
        {"log of another database beside a rollback-mode file", ForeignLogBesideRollbackFile, "-wal", true, nullptr, true},
        {"own log of a file in write-ahead-log mode", OwnLogInLogMode, "-wal", false, "Logged", false},
        {"journal that is not hot (PERSIST)", PersistedJournal, "-journal", false, "Persisted", true},
        {"idle empty log and its index", IdleEmptyLog, "-wal", false, "Sardinella", false},
    };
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
             return UpdateFileBeside(
                 target,
                 [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Updated'")); },
                 error);
         },
         "Updated"},
        {"read",
         [&messages](const QString& target, QString* error) {
             messages->clear();
             ReadLFQ(target);
             *error = messages->lastText();
             return !ReadError && messages->messages().empty();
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

            QString error;
            const bool done = way.run(target, &error);
            if (kind.foreign) {
                EXPECT_FALSE(done);
                EXPECT_TRUE(error.contains(QDir::toNativeSeparators(journal))) << error.toStdString();
                EXPECT_EQ(Bytes(target), fileBefore);
                EXPECT_EQ(Bytes(journal), journalBefore);
                EXPECT_EQ(StoredAlone(target, scratch + "/check").integrity, "ok");
                continue;
            }
            ASSERT_TRUE(done) << error.toStdString();
            const Stored stored = StoredAlone(target, scratch + "/check");
            EXPECT_EQ(stored.integrity, "ok");
            const bool replaced = std::string(way.name) == "replace";
            EXPECT_EQ(stored.species, way.species ? way.species : kind.species);
            EXPECT_EQ(stored.measures, replaced ? 0 : 15);
            // Nothing is left beside the file that the engine would apply to it,
            // nor a log through which it would write.
            EXPECT_EQ(InspectJournalBeside(target).state, JournalBeside::State::None);
            EXPECT_FALSE(QFile::exists(target + "-wal"));
            EXPECT_FALSE(QFile::exists(target + "-shm"));
            EXPECT_EQ(QFile::exists(target + "-journal"), kind.journalStays);
        }
    }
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
        EXPECT_FALSE(UpdateFileBeside(text, [](Database&) {}, &error));
        EXPECT_TRUE(error.contains(text + "-journal")) << error.toStdString();
        EXPECT_THROW(Database(text, Database::Mode::ReadOnly), ForeignJournalError);
        EXPECT_EQ(Bytes(text), content);
        EXPECT_EQ(Bytes(text + "-journal"), journal);
    }
}
