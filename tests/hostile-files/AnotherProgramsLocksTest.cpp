// Another program that uses a data file through the database engine while
// the program reads, saves, copies or changes it: whatever lock the other
// program holds, its commit never goes into a file the program has already
// replaced, and the program's save is never undone by what the other leaves
// beside the file. The program's own descriptors never drop the engine's
// locks that a connection of the program holds.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "WaitGuard.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/FileIdentity.h"
#include "storage/FileLocks.h"
#include "storage/FileStamp.h"
#include "storage/JournalBeside.h"
#include "storage/LockWait.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

// The species the file holds and its remarks, or the reason it could not be read.
std::string Held(const QString& file)
{
    try {
        Database db(file, Database::Mode::ReadOnly);
        const std::vector<QVariantList> rows =
            db.rows(QStringLiteral("SELECT \"Speciesname\", \"Remarks\" FROM \"Grouped_LF\""));
        return rows.empty() ? "<none>"
                            : (rows[0].value(0).toString() + QStringLiteral(" / ") + rows[0].value(1).toString())
                                  .toStdString();
    } catch (const DatabaseError& e) {
        return e.message().toStdString();
    }
}

void FillAsOurs(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', 'Manila Bay', 'cm', 'Total length (TL)', 10, "
                              "2, 'ours')"));
}

// The program's ways of writing into a data file: empty, or the reason it
// refused. Each is one write transaction of the engine in the file itself.
struct Write {
    const char* name;
    std::function<QString(const QString& file, const QString& folder)> write;
};

const Write kWrites[] = {
    {"the editor's save",
     [](const QString& file, const QString&) {
         QString error;
         return WriteFileFromTemplate(file, QStringLiteral("LFQ"), FillAsOurs, &error) ? QString() : error;
     }},
    {"Save As by copy",
     [](const QString& file, const QString& folder) {
         const QString ours = QDir(folder).filePath(QStringLiteral("ours.lfq"));
         QString error;
         if (!WriteFileFromTemplate(ours, QStringLiteral("LFQ"), FillAsOurs, &error))
             return error;
         return CopyFileReplacing(ours, file, &error) ? QString() : error;
     }},
    {"a save of several files",
     [](const QString& file, const QString& folder) {
         std::vector<TemplateFilePart> parts;
         for (const QString& path : {file, QDir(folder).filePath(QStringLiteral("second.lfq"))})
             parts.emplace_back(path, QStringLiteral("LFQ"), WriterInOneTransaction(FillAsOurs));
         QString error;
         return SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error) ? QString() : error;
     }},
    {"a change in place",
     [](const QString& file, const QString&) {
         QString error;
         return ChangeFileInPlace(
                    file,
                    [](Database& db) {
                        db.execute(QStringLiteral(
                            "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Ours', \"Remarks\" = 'ours'"));
                    },
                    &error)
                    ? QString()
                    : error;
     }},
};

// The grouped file "catch" in a folder of its own, using a write-ahead log
// when log says so.
QString CatchFileIn(const QString& folder, bool log)
{
    QDir().mkpath(folder);
    const QString file = WriteLfq(folder, QStringLiteral("catch"));
    if (log)
        UseLog(file);
    return file;
}

const char* const kOtherChange = "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';";
// So many records that a cache of two pages spills them into the file.
const char* const kLargeChange = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                 "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;";

using AnotherProgramsLocksTest = AnotherProgramTest;

} // namespace

// Every hold another program can take on the file, against every way the
// program writes into it (a save, a copy over it, a save of several files,
// a change in place): each is a transaction of the engine in the file, that
// either commits, and then every later commit the engine allows the other
// program comes after it, or is refused, naming what the other program
// does, and changes nothing.
TEST_F(AnotherProgramsLocksTest, NoCommitOfAnotherProgramGoesIntoAReplacedFileAndNoSaveIsUndone)
{
    ScopedScriptedResponder messages; // every question answered Yes
    const struct Hold {
        const char* name;
        bool log;          // the file uses a write-ahead log
        const char* hold;  // what the other program runs and holds
        const char* after; // what it runs once the program is done
        bool readRefused;  // a read of the file is refused while it holds
        const char* refusal; // empty: the program writes the file; else what its refusal says
    } holds[] = {
        {"a read transaction", false, "BEGIN; SELECT count(*) FROM \"GLF_Measures\";",
         "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other'; COMMIT;", false, "another program is reading it"},
        {"BEGIN IMMEDIATE, nothing changed yet", false, "BEGIN IMMEDIATE;",
         "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other'; COMMIT;", false, "another program is writing it"},
        {"BEGIN IMMEDIATE with a change", false, "BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';",
         "COMMIT;", false, "another program is writing it"},
        {"BEGIN EXCLUSIVE before a spill", false, "BEGIN EXCLUSIVE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';",
         "COMMIT;", true, "another program is writing it"},
        {"BEGIN EXCLUSIVE after a spill", false,
         "PRAGMA cache_size = 2; BEGIN EXCLUSIVE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
         "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;",
         "COMMIT;", true, "another program is writing it"},
        {"a connection to a file with a write-ahead log that reads nothing yet", true, "",
         "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';", false, ""},
        {"a reader of a file with a write-ahead log", true, "BEGIN; SELECT count(*) FROM \"GLF_Measures\";",
         "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other'; COMMIT;", false, ""},
        {"a writer of a file with a write-ahead log", true,
         "BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';", "COMMIT;", false,
         "another program is writing it"},
    };
    int n = 0;
    for (const Hold& h : holds) {
        for (const Write& w : kWrites) {
            SCOPED_TRACE(std::string(h.name) + ", " + w.name);
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            const QString file = CatchFileIn(folder, h.log);
            if (HasFatalFailure())
                return;
            const QByteArray before = FileBytes(file);
            OtherProgram other(file);
            ASSERT_EQ(other.run(h.hold), SQLITE_OK);

            messages->clear();
            ReadLFQ(file);
            EXPECT_EQ(bool(ReadError), h.readRefused) << messages->lastText().toStdString();
            if (h.readRefused) {
                EXPECT_TRUE(messages->lastText().contains("another program is writing it"))
                    << messages->lastText().toStdString();
            }

            const QString refused = w.write(file, folder);
            const bool written = refused.isEmpty();
            const std::string refusal = h.refusal;
            EXPECT_EQ(written, refusal.empty()) << refused.toStdString();
            if (!written) {
                EXPECT_TRUE(refused.contains(QString::fromStdString(refusal))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(QDir::toNativeSeparators(file))) << refused.toStdString();
                // Never the journal of the program's own transaction, as if another's.
                EXPECT_FALSE(refusal == "another program is reading it" && refused.contains("-journal"))
                    << refused.toStdString();
            }
            const int committed = other.run(h.after);
            if (written) {
                // Written in the file: whatever the engine then lets the
                // other program commit comes after the write, and nothing
                // else of it is lost (a reader's old snapshot cannot write).
                EXPECT_EQ(Held(file), committed == SQLITE_OK ? "Ours / other" : "Ours / ours");
            } else {
                EXPECT_EQ(committed, SQLITE_OK);
                EXPECT_EQ(Held(file), "Sardinella / other");
            }
            other.run("ROLLBACK;");
        }
    }
    // Nothing of the other program's, nor of the program's work, is left beside any file.
    for (int k = 1; k <= n; ++k) {
        const QString folder = path(QStringLiteral("case%1").arg(k));
        EXPECT_EQ(HiddenFilesIn(folder), QStringList()) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("catch.lfq-shm")))) << folder.toStdString();
        for (const char* suffix : {"-journal", "-wal"})
            EXPECT_LE(QFileInfo(QDir(folder).filePath(QStringLiteral("catch.lfq") + suffix)).size(), 0)
                << folder.toStdString() << suffix;
    }
}

// Another program's write transaction is open as the program begins to
// save, copy over, delete or change the file, and commits once the program
// is seen waiting (from inside the wait): the commit goes through while the
// program waits, for the wait holds nothing the commit needs (a read lock
// kept between tries would make each wait for the other), and the program's
// action goes through after it. A change in place keeps both changes; a file
// in write-ahead-log mode is replaced once the other program, its commit
// made, has closed it.
TEST_F(AnotherProgramsLocksTest, AnActionStartedDuringAnotherProgramsWriteWaitsForItsCommitAndThenGoesThrough)
{
    ScopedScriptedResponder messages; // every question answered Yes
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs); // nothing here rests on the machine's speed
    const struct Hold {
        const char* name;
        bool log;           // the file uses a write-ahead log
        const char* open;   // the other program's transaction, open as the action starts
        const char* commit; // what it runs once the program waits
        bool closes;        // and then it closes the file
    } holds[] = {
        {"BEGIN IMMEDIATE, the change made at the commit", false, "BEGIN IMMEDIATE;",
         "UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other'; COMMIT;", false},
        {"BEGIN IMMEDIATE with a change", false, "BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';",
         "COMMIT;", false},
        {"a writer of a file with a write-ahead log that closes it after its commit", true,
         "BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';", "COMMIT;", true},
    };
    enum class After { Replaced, Deleted, BothChanges };
    const struct Action {
        const char* name;
        std::function<QString(const QString& file, const QString& folder)> act;
        After after;
    } actions[] = {
        {kWrites[0].name, kWrites[0].write, After::Replaced},
        {kWrites[1].name, kWrites[1].write, After::Replaced},
        {kWrites[2].name, kWrites[2].write, After::Replaced},
        {"a deletion",
         [](const QString& file, const QString&) {
             QString error;
             return DeleteDataFile(file, &error) ? QString() : error;
         },
         After::Deleted},
        {"a change in place of another field",
         [](const QString& file, const QString&) {
             QString error;
             return ChangeFileInPlace(
                        file,
                        [](Database& db) {
                            db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Ours'"));
                        },
                        &error)
                        ? QString()
                        : error;
         },
         After::BothChanges},
    };
    int n = 0;
    for (const Hold& h : holds) {
        for (const Action& a : actions) {
            SCOPED_TRACE(std::string(h.name) + ", " + a.name);
            const QString folder = path(QStringLiteral("waits%1").arg(++n));
            const QString file = CatchFileIn(folder, h.log);
            if (HasFatalFailure())
                return;
            std::optional<OtherProgram> other(std::in_place, file);
            ASSERT_EQ(other->run(h.open), SQLITE_OK);
            int waits = 0;
            int committed = -1;
            ObserveLockWaits([&](const QString&) {
                if (++waits > 1)
                    return;
                committed = other->run(h.commit);
                if (committed != SQLITE_OK)
                    other->run("ROLLBACK;"); // so that the action's wait ends all the same
                if (h.closes)
                    other.reset();
            });
            const QString refused = a.act(file, folder);
            ObserveLockWaits({});
            EXPECT_GE(waits, 1) << "the action did not wait";
            EXPECT_EQ(committed, SQLITE_OK) << "the other program's commit was held up by the wait";
            EXPECT_EQ(refused.toStdString(), "");
            switch (a.after) {
            case After::Replaced: EXPECT_EQ(Held(file), "Ours / ours"); break;
            case After::Deleted: EXPECT_FALSE(QFileInfo::exists(file)); break;
            case After::BothChanges: EXPECT_EQ(Held(file), "Ours / other"); break;
            }
            other.reset();
            EXPECT_EQ(HiddenFilesIn(folder), QStringList());
            for (const char* suffix : {"-journal", "-wal"})
                EXPECT_LE(QFileInfo(file + suffix).size(), 0) << suffix;
        }
    }
}

// A writer that began before the save and is killed once its cache spilled
// into the file, while the save waits for its lock: the save then writes
// the file (the dead writer's pages undone first), and the next read leaves
// the save in place. A writer that begins after the save writes into the
// saved file, and its kill mid-write leaves the save as it was.
TEST_F(AnotherProgramsLocksTest, AWriterKilledAfterItsCacheSpilledLeavesTheSaveInPlace)
{
    ScopedScriptedResponder messages;
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    {
        SCOPED_TRACE("killed while the save waits");
        QDir().mkpath(path("waiting"));
        const QString file = WriteLfq(path("waiting"), QStringLiteral("catch"));
        OtherProgram other(file);
        ASSERT_EQ(other.run("PRAGMA cache_size = 2; BEGIN IMMEDIATE;"), SQLITE_OK);
        // Once the save waits for its lock, the other program writes so much
        // that its cache spills into the file whenever the save's tries leave
        // it the lock, and is killed.
        std::atomic<bool> waiting{false}, saved{false};
        ObserveLockWaits([&](const QString&) { waiting = true; });
        int changed = -1;
        std::thread writer([&] {
            while (!waiting && !saved)
                std::this_thread::yield();
            if (saved)
                return;
            changed = other.run(std::string(kOtherChange) + kLargeChange);
            other.kill();
        });
        const QString refused = kWrites[0].write(file, path("waiting"));
        saved = true;
        writer.join();
        EXPECT_TRUE(waiting) << "the save did not wait";
        EXPECT_EQ(changed, SQLITE_OK);
        EXPECT_EQ(refused.toStdString(), "");
        EXPECT_EQ(Held(file), "Ours / ours");
        // Nothing lies beside the new file that the engine would apply to it.
        EXPECT_EQ(InspectJournalBeside(file).state, JournalBeside::State::None);
    }
    {
        SCOPED_TRACE("begun after the save");
        QDir().mkpath(path("after"));
        const QString file = WriteLfq(path("after"), QStringLiteral("catch"));
        OtherProgram other(file);
        ASSERT_EQ(other.value("SELECT \"Speciesname\" FROM \"Grouped_LF\""), "Sardinella");
        EXPECT_EQ(kWrites[0].write(file, path("after")).toStdString(), "");
        EXPECT_EQ(other.run(std::string("PRAGMA cache_size = 2; BEGIN; ") + kOtherChange + kLargeChange), SQLITE_OK);
        other.kill();
        EXPECT_EQ(Held(file), "Ours / ours");
        EXPECT_LE(QFileInfo(file + "-journal").size(), 0);
    }
}

// A copy of a file waits for another program that holds it; meanwhile a
// third program renames another file over its name, a file that a fourth
// program is in the middle of writing (its cache spilled into it). The copy
// reads only the file its read lock holds: the one now at the name is read
// under a lock of its own, and while its writer holds it, the copy is
// refused, saying so; it never holds that file half written. So to a new
// name, and over an existing data file, whose pages the copy's pages go
// into, the file keeping its identity (byte for byte as it was when
// refused).
TEST_F(AnotherProgramsLocksTest, ACopyReadsOnlyTheFileItsReadLockHolds)
{
    ScopedScriptedResponder messages;
    for (const bool overExisting : {false, true}) {
        SCOPED_TRACE(overExisting ? "over an existing data file" : "to a new name");
        const QString folder = path(overExisting ? QStringLiteral("over") : QStringLiteral("new"));
        QDir().mkpath(folder);
        const QString file = WriteLfq(folder, QStringLiteral("catch"));
        const QString replacement = WriteLfq(
            folder, QStringLiteral("replacement"), {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Replaced'")});
        const QString copy = overExisting ? WriteLargeLfq(folder, QStringLiteral("copy"))
                                          : QDir(folder).filePath(QStringLiteral("copy.lfq"));
        const QByteArray copyBefore = FileBytes(copy);
        const std::uint64_t copyInode = IdentityOf(copy).inode;
        OtherProgram holder(file);
        ASSERT_EQ(holder.run("BEGIN EXCLUSIVE;"), SQLITE_OK);
        OtherProgram writer(replacement);
        ASSERT_EQ(writer.run(std::string("PRAGMA cache_size = 2; BEGIN; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'half';") +
                             kLargeChange),
                  SQLITE_OK);
        bool swapped = false;
        ObserveLockWaits([&](const QString&) {
            if (swapped)
                return;
            swapped = true;
            EXPECT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
            holder.run("ROLLBACK;");
        });
        QString error;
        const bool copied = CopyFileReplacing(file, copy, &error);
        ObserveLockWaits({});
        EXPECT_TRUE(swapped) << "the copy did not wait";
        EXPECT_FALSE(copied) << Held(copy);
        EXPECT_EQ(error.toStdString(), QStringLiteral("The file %1 cannot be copied while another program is writing "
                                                      "it. Please close that program and try again.")
                                           .arg(QDir::toNativeSeparators(file))
                                           .toStdString());
        EXPECT_EQ(QFileInfo::exists(copy), overExisting);
        EXPECT_EQ(FileBytes(copy), copyBefore);
        // Once its writer lets go, the file at the name is copied as committed.
        writer.run("ROLLBACK;");
        EXPECT_TRUE(CopyFileReplacing(file, copy, &error)) << error.toStdString();
        EXPECT_EQ(Held(copy), "Replaced / ");
        if (overExisting) {
            EXPECT_EQ(IdentityOf(copy).inode, copyInode);
        }
    }
}

// The program's own reads of a file (a stamp, an inspection of what lies
// beside it, a copy) while a connection of the program holds a read
// transaction on it: another program still cannot commit until it ends.
TEST_F(AnotherProgramsLocksTest, TheProgramsOwnReadsOfAFileDropNoLockOfItsConnection)
{
    ScopedScriptedResponder messages;
    const QString file = WriteLfq(dir_.path(), QStringLiteral("catch"));
    OtherProgram other(file);
    {
        Database db(file, Database::Mode::ReadOnly);
        ReadTransaction reading(db);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toInt(), 15);
        EXPECT_EQ(EngineUseOf(file), EngineUse::Ours);
        const struct Read {
            const char* name;
            std::function<void()> read;
        } reads[] = {
            {"a stamp taken and checked",
             [&] {
                 const FileStamp stamp(file);
                 EXPECT_TRUE(stamp.isCurrent());
             }},
            {"what lies beside it", [&] { EXPECT_EQ(InspectJournalBeside(file).state, JournalBeside::State::None); }},
            {"its first bytes", [&] { EXPECT_EQ(FirstBytesOf(file, 16).size(), 16); }},
            {"a copy", [&] { EXPECT_TRUE(CopyFileReplacing(file, path("copy.lfq"))); }},
            {"a read of it through another connection", [&] { EXPECT_EQ(Held(file), "Sardinella / "); }},
        };
        for (const Read& r : reads) {
            SCOPED_TRACE(r.name);
            r.read();
            EXPECT_EQ(other.run(kOtherChange), SQLITE_BUSY);
        }
    }
    EXPECT_EQ(other.run(kOtherChange), SQLITE_OK);
    EXPECT_EQ(Held(file), "Sardinella / other");
}

// The file's own hot journal beside it while another program reads the file
// (the reader's lock keeps the engine from undoing the journal; two readers
// that meet a hot journal at once each hold the file so for an instant):
// every reader says so and changes nothing; once the reader lets go, the
// next read settles the file.
TEST_F(AnotherProgramsLocksTest, AFileThatAnotherProgramReadsWithItsHotJournalBesideItIsNotCalledDamaged)
{
    ScopedScriptedResponder messages;
    const QString file = WriteLfq(dir_.path(), QStringLiteral("catch"));
    const QString journal = file + "-journal";
    LeaveOwnHotJournal(file, path("scratch"));
    if (HasFatalFailure())
        return;
    // The reader takes its lock while the journal is away, and holds it as the journal comes back.
    ASSERT_TRUE(QFile::rename(journal, path("journal.aside")));
    OtherProgram reader(file);
    ASSERT_EQ(reader.run("BEGIN; SELECT count(*) FROM \"GLF_Measures\";"), SQLITE_OK);
    ASSERT_TRUE(QFile::rename(path("journal.aside"), journal));
    const QByteArray fileBefore = FileBytes(file);
    const QByteArray journalBefore = FileBytes(journal);
    const QString said = QStringLiteral("The file %1 cannot be read now: another program is reading it (%2 lies beside "
                                        "it). Close the other program or try again.")
                             .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(journal));
    const struct Reader {
        const char* name;
        std::function<QString()> read;
    } readers[] = {
        {"the record readers",
         [&] {
             ReadLFQ(file);
             return ReadError ? messages->lastText() : QString();
         }},
        {"a connection of the program", [&] { return QString::fromStdString(Held(file)); }},
        {"the grouped editor",
         [&] {
             frmLFQ editor;
             editor.SetCaption(file);
             editor.show();
             return editor.OpenFile() ? QString() : messages->lastText();
         }},
        {"a copy", [&] {
             QString error;
             return CopyFileReplacing(file, path("copy.lfq"), &error) ? QString() : error;
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        messages->clear();
        QString expected = said;
        if (std::string(r.name) == "a copy")
            expected.replace(QStringLiteral("cannot be read now"), QStringLiteral("cannot be copied now"));
        EXPECT_EQ(r.read().toStdString(), expected.toStdString());
        EXPECT_EQ(FileBytes(file), fileBefore);
        EXPECT_EQ(FileBytes(journal), journalBefore);
    }
    reader.run("COMMIT;");
    messages->clear();
    ReadLFQ(file);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    EXPECT_EQ(Held(file), "Sardinella / ");
    EXPECT_FALSE(QFile::exists(journal));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
    EXPECT_EQ(FileBytes(file + ".before-recovery"), fileBefore);
    EXPECT_FALSE(QFile::exists(file + ".before-recovery.journal"));
}
