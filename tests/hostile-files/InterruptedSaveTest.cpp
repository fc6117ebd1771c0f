// Saves that change part of a file (a scenario's header, lists and pairs,
// the sample weights of a grouped file): one transaction of the engine in
// the file, so that a save killed half-way or refused leaves the file whole;
// and a file that an older in-place write left with a hot journal is rolled
// back by its readers instead of being refused.
#include "HostileFilesFixture.h"
#include "ScenarioParts.h"

#include "core/MessageService.h"
#include "datafiles/ScenarioFile.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

const std::vector<CatchRecord> kCatches = {{10, 100}, {15, 300}, {20, 500}};

// A scenario of one species and one fleet with three catch records.
QString MakeScenario(const QString& folder, const QString& name)
{
    const QString path = CopyTemplateTo(QStringLiteral("SCE"), folder, name);
    PutScenarioHeader(path, {QStringLiteral("Coastal"), QStringLiteral("kept")});
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), QStringLiteral("/d/sardine.spc")}});
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/d/trawl.flt")}});
    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50},
                     kCatches);
    return path;
}

void ExpectOriginalScenario(const QString& path)
{
    const ScenarioContents c = ReadScenario(path);
    EXPECT_EQ(c.header.title, "Coastal");
    ASSERT_EQ(c.species.size(), 1u);
    EXPECT_EQ(c.species[0].name, "Sardine");
    const auto catches = ReadScenarioCatches(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"));
    ASSERT_EQ(catches.size(), kCatches.size());
    for (std::size_t i = 0; i < catches.size(); ++i)
        EXPECT_EQ(catches[i].catchValue, kCatches[i].catchValue) << i;
}

// What a write killed before its commit leaves: a plain connection with a
// tiny page cache rewrites the catches, so that changed pages reach the
// file itself while the journal holds the old ones; file and journal are
// copied to copy and copy-journal at that moment, and the original write is
// rolled back.
void CopyWithHotJournal(const QString& source, const QString& copy)
{
    CopyMidWrite(source, copy,
                 "DELETE FROM \"Catches\";"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                 "INSERT INTO \"Catches\" SELECT 'Gillnet', 'Anchovy ' || i, i, i * 1.5 FROM n;"
                 "UPDATE \"Header\" SET \"Title\" = 'half-written';");
}

// What an outside tool leaves that switched the file to write-ahead logging:
// committed pages in copy-wal only, copied while its connection was open.
void CopyWithUncheckpointedLog(const QString& source, const QString& copy)
{
    const QString logged = source + QStringLiteral(".logged");
    ASSERT_TRUE(QFile::copy(source, logged));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(logged).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                           "INSERT INTO \"Catches\" SELECT 'Gillnet', 'Anchovy ' || i, i, i * 1.5 FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_TRUE(QFile::copy(logged, copy));
    ASSERT_TRUE(QFile::copy(logged + "-wal", copy + "-wal"));
    sqlite3_close(db);
    QFile::remove(logged);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(copy + "-wal", QFile::ReadOwner | QFile::WriteOwner);
}

QString IntegrityCheck(const QString& path)
{
    try {
        return Database(path, Database::Mode::ReadOnly).scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

TEST_F(TempDirTest, ASaveOverAFileWithAJournalBesideItLeavesTheNewFileWhole)
{
    const QString original = MakeScenario(dir_.path(), QStringLiteral("original"));
    const QString other = MakeScenario(dir_.path(), QStringLiteral("other"));
    PutScenarioHeader(other, {QStringLiteral("Offshore"), QStringLiteral("copied")});
    PutScenarioCatches(other, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {{10, 7}});
    // What a killed write or an outside tool left beside the file, and the
    // name of that leftover.
    const struct {
        const char* name;
        void (*leave)(const QString&, const QString&);
        const char* suffix;
    } leftovers[] = {{"a hot journal", CopyWithHotJournal, "-journal"},
                     {"an unchecked-in log", CopyWithUncheckpointedLog, "-wal"}};
    // The saves that build a new file and rename it over the old one, with
    // the title (none for an empty new file) and the number of catch records
    // the new file has.
    const struct {
        const char* name;
        std::function<bool(const QString&, QString*)> save;
        const char* title;
        int catches;
    } saves[] = {
        {"Save As from the template",
         [](const QString& target, QString* error) {
             return WriteFileFromTemplate(
                 target, QStringLiteral("SCE"),
                 [](Database& db) {
                     db.execute(QStringLiteral("INSERT INTO \"Header\" VALUES ('Estuary', '')"));
                 },
                 error);
         },
         "Estuary", 0},
        {"Save As by copying", [&](const QString& target, QString* error) { return CopyFileReplacing(other, target, error); },
         "Offshore", 1},
        {"File New", [](const QString& target, QString* error) { return CreateEmptyFileFromTemplate(target, QStringLiteral("SCE"), error); },
         nullptr, 0},
    };
    int n = 0;
    for (const auto& leftover : leftovers) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(leftover.name) + ", " + save.name);
            const QString target = path(QStringLiteral("target%1.sce").arg(++n));
            leftover.leave(original, target);
            ASSERT_TRUE(QFileInfo(target + leftover.suffix).size() > 0);
            QString error;
            ASSERT_TRUE(save.save(target, &error)) << error.toStdString();
            EXPECT_FALSE(QFile::exists(target + "-journal"));
            EXPECT_FALSE(QFile::exists(target + "-wal"));
            EXPECT_EQ(IntegrityCheck(target), "ok");
            try {
                if (save.title) {
                    EXPECT_EQ(ReadScenario(target).header.title, QString::fromLatin1(save.title));
                }
                EXPECT_EQ(Database(target, Database::Mode::ReadOnly)
                              .scalar(QStringLiteral("SELECT count(*) FROM \"Catches\""))
                              .toInt(),
                          save.catches);
            } catch (const DatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }

    // A copy of a file with a hot journal is a copy of its last complete state.
    for (const auto& leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        const QString source = path(QStringLiteral("source%1.sce").arg(++n));
        const QString copy = path(QStringLiteral("copy%1.sce").arg(n));
        leftover.leave(original, source);
        QString error;
        ASSERT_TRUE(CopyFileReplacing(source, copy, &error)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(copy + "-journal"));
        EXPECT_FALSE(QFile::exists(copy + "-wal"));
        EXPECT_EQ(IntegrityCheck(copy), "ok");
        EXPECT_EQ(Database(copy, Database::Mode::ReadOnly)
                      .scalar(QStringLiteral("SELECT count(*) FROM \"Catches\""))
                      .toInt(),
                  std::string(leftover.suffix) == "-wal" ? 4003 : 3);
    }

    // A journal whose file is gone has nothing to be rolled back into: the
    // save is refused, naming it, and neither file is made or removed.
    const QString orphan = path(QStringLiteral("orphan.sce"));
    CopyWithHotJournal(original, orphan);
    ASSERT_TRUE(QFile::remove(orphan));
    const QByteArray journal = Bytes(orphan + "-journal");
    QString error;
    EXPECT_FALSE(CreateEmptyFileFromTemplate(orphan, QStringLiteral("SCE"), &error));
    EXPECT_TRUE(error.contains(orphan + "-journal")) << error.toStdString();
    // It may yet be needed, once its file is back: it is never to be moved.
    EXPECT_TRUE(error.contains(orphan + "-journal must stay where it is")) << error.toStdString();
    EXPECT_FALSE(error.contains("move")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_EQ(Bytes(orphan + "-journal"), journal);
}

TEST_F(TempDirTest, AScenarioWithAHotJournalOpensWithItsData)
{
    const QString original = MakeScenario(dir_.path(), QStringLiteral("original"));
    const QString killed = path("killed.sce");
    CopyWithHotJournal(original, killed);
    // The interrupted write did reach the file: without the journal its data are damaged.
    ASSERT_NE(Bytes(killed), Bytes(original));

    ExpectOriginalScenario(killed);
    EXPECT_FALSE(QFile::exists(killed + "-journal"));

    // A save onto such a file starts from the rolled-back state as well.
    const QString killedAgain = path("killed-again.sce");
    CopyWithHotJournal(original, killedAgain);
    PutScenarioHeader(killedAgain, {QStringLiteral("Coastal"), QStringLiteral("saved after the crash")});
    ExpectOriginalScenario(killedAgain);
    EXPECT_EQ(ReadScenario(killedAgain).header.remarks, "saved after the crash");
}

TEST_F(TempDirTest, ScenarioSavesChangeTheFileInPlaceAndAFailedOneChangesNothing)
{
    const QString file = MakeScenario(dir_.path(), QStringLiteral("fishery"));
    const QStringList before = FilesIn(dir_.path());
    // Each kind of scenario save that changes a value changes the file
    // itself, in one transaction of the engine, and leaves nothing beside it
    // (the values checked below stay as they were).
    std::vector<CatchRecord> shifted = kCatches;
    for (CatchRecord& c : shifted)
        c.lengthGroup += 1;
    const std::function<void()> saves[] = {
        [&] { PutScenarioHeader(file, {QStringLiteral("Coastal"), QStringLiteral("kept again")}); },
        [&] { PutScenarioSpecies(file, {{QStringLiteral("Sardine"), QStringLiteral("/e/sardine.spc")}}); },
        [&] { PutScenarioFleets(file, {{QStringLiteral("Trawl"), QStringLiteral("/e/trawl.flt")}}); },
        [&] {
            PutScenarioPair(file, QStringLiteral("Trawl"), QStringLiteral("Sardine"),
                             {16, 20, kNegligibleR75, kNegligibleR50}, shifted);
        },
        [&] {
            PutScenarioSelection(file, QStringLiteral("Trawl"), QStringLiteral("Sardine"),
                                  {15, 20, kNegligibleR75, kNegligibleR50});
        },
        [&] { PutScenarioCatches(file, QStringLiteral("Trawl"), QStringLiteral("Sardine"), kCatches); },
    };
    for (std::size_t i = 0; i < std::size(saves); ++i) {
        const ino_t inode = Inode(file);
        const QByteArray was = Bytes(file);
        saves[i]();
        EXPECT_EQ(Inode(file), inode) << i;
        EXPECT_NE(Bytes(file), was) << i;
        ExpectOriginalScenario(file);
        EXPECT_EQ(FilesIn(dir_.path()), before) << i;
    }
    // The values the file holds now again (all but the pair save, which the
    // two after it overwrote): the file is not touched at all.
    {
        const ino_t inode = Inode(file);
        const QByteArray same = Bytes(file);
        for (std::size_t i : {0, 1, 2, 4, 5})
            saves[i]();
        EXPECT_EQ(Inode(file), inode);
        EXPECT_EQ(Bytes(file), same);
    }

    // A change that fails half-way leaves the file byte for byte and no building file.
    const QByteArray bytes = Bytes(file);
    QString error;
    EXPECT_FALSE(ChangeFileInPlace(
        file,
        [](Database& db) {
            db.execute(QStringLiteral("DELETE FROM \"Catches\""));
            db.execute(QStringLiteral("INSERT INTO \"Catches\" (\"Catch\") VALUES ('not a number')"));
        },
        &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Bytes(file), bytes);
    EXPECT_EQ(FilesIn(dir_.path()), before);

    // A write-protected file is named and left alone.
    QFile::setPermissions(file, QFile::ReadOwner);
    if (::access(QFile::encodeName(file).constData(), W_OK) != 0) {
        try {
            PutScenarioHeader(file, {QStringLiteral("Other"), QString()});
            ADD_FAILURE() << "a write-protected scenario was saved";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The file %1 cannot be ").arg(file)) &&
                        e.message().endsWith(QStringLiteral(": it is write-protected.")))
                << e.message().toStdString();
        }
        EXPECT_EQ(Bytes(file), bytes);
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(TempDirTest, AScenarioSaveKilledHalfWayLeavesTheFileAsItWas)
{
    // Killed while its change lay in the engine's cache: a small change, and
    // one far larger than the cache, which the engine would spill into the
    // file before the commit were the change not kept whole until then (its
    // journal then ties nothing to the file).
    const struct Kill {
        const char* name;
        const char* change;
    } kills[] = {
        {"a small change", "DELETE FROM \"Catches\""},
        {"a change larger than the engine's cache",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
         "INSERT INTO \"Catches\" SELECT 'Trawl', 'Sardine', i, i FROM n"},
    };
    for (const Kill& k : kills) {
        SCOPED_TRACE(k.name);
        const QString folder = path(QString::fromLatin1(k.name).left(5));
        QDir().mkpath(folder);
        const QString file = MakeScenario(folder, QStringLiteral("fishery"));
        const QByteArray bytes = Bytes(file);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The change is made in its transaction, which waits to be killed.
            ChangeFileInPlace(file, [&](Database& db) {
                db.execute(QStringLiteral("PRAGMA cache_size = 2"));
                db.execute(QString::fromLatin1(k.change));
                const char go = 1;
                [[maybe_unused]] const auto written = ::write(ready[1], &go, 1);
                ::pause();
            });
            ::_exit(0);
        }
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);

        // The engine's journal of the killed change lies beside the file,
        // which the change never reached: the next read finds the file as it
        // was, with nothing to say and no copy to keep.
        EXPECT_TRUE(QFile::exists(file + "-journal"));
        EXPECT_EQ(Bytes(file), bytes);
        {
            ScopedScriptedResponder messages;
            ExpectOriginalScenario(file);
            EXPECT_EQ(messages->messages().size(), 0u) << messages->lastText().toStdString();
            EXPECT_FALSE(QFile::exists(file + ".before-recovery"));
        }
        // The next save goes through.
        PutScenarioCatches(file, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {{10, 7}});
        EXPECT_EQ(ReadScenarioCatches(file, QStringLiteral("Trawl"), QStringLiteral("Sardine")).size(), 1u);
    }
}

} // namespace
