// A sound data file that the database engine cannot read or change for what
// lies around it is refused naming the file and that cause, by the grouped
// reader and by a change in place alike: a file in write-ahead-log mode in a
// folder that may not be written or on a read-only mount (the engine needs
// the log's index beside it), the index left there by another user, a disk
// with too little room for the index (which a read does without), a file
// in rollback mode in a folder where the engine may make no journal, and a
// file reached through a second name after a write through its first was
// killed (its journal lies beside the first). None is called corrupted, and none shows the engine's own
// words or the statement that failed. The work runs as the user nobody
// where a folder or an index must be another user's.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileFault.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>

#include <unistd.h>

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

constexpr auto kEveryoneWrites =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
constexpr auto kFolderEveryoneEnters = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Fills the disk of the folder, then gives back room bytes of it.
void FillLeaving(const QString& folder, qint64 room)
{
    QFile fill(QDir(folder).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (fill.write(block) == block.size() && fill.flush()) {
    }
    fill.close();
    ASSERT_TRUE(fill.resize(std::max<qint64>(0, fill.size() - room)));
}

// What the grouped reader said of the file ("(read)" when it took it), and
// what a change in place of it said ("(changed)" when it went through), in
// a worker, as the user nobody when asked.
struct Told {
    QString read;
    QString changed;
};

Told ReadAndChange(const QString& file, bool asNobody)
{
    ForkedWorker worker(
        [&](const std::function<void(char)>&) {
            ScopedScriptedResponder responder;
            ReadLFQ(file);
            const QString read = ReadError ? responder->lastText() : QStringLiteral("(read)");
            QString error;
            const bool changed = ChangeFileInPlace(
                file,
                [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'changed'")); },
                &error);
            return read + QLatin1Char('\n') + (changed ? QStringLiteral("(changed)") : error);
        },
        asNobody);
    EXPECT_EQ(worker.next(), 'E');
    bool well = false;
    const QStringList said = worker.ended(&well).split(QLatin1Char('\n'));
    EXPECT_TRUE(well);
    if (said.size() != 2)
        return {said.join(QLatin1Char('|')), QString()};
    return {said[0], said[1]};
}

class EngineFailuresTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The workers run as nobody: the temporary folder lets them through.
        ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    }
};

} // namespace

TEST_F(EngineFailuresTest, EachFailureOfTheEngineNamesTheFileAndItsCause)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the cases give folders and indexes to other users and mount small file systems";
    const struct Case {
        const char* name;
        bool asNobody;
        // Makes the grouped file at file (in folder, a folder of its own)
        // and what is around it; false when the system does not allow it.
        std::function<bool(const QString& folder, const QString& file)> make;
        // The cause after "The file F cannot be read: " and "... cannot be
        // changed: " (D: the folder); empty: the file was read, or changed.
        std::function<QString(const QString& folder, const QString& file)> readCause, changeCause;
    } cases[] = {
        {"a write-ahead-log file in a folder that may not be written", true,
         [](const QString& folder, const QString& file) {
             UseLog(file);
             return QFile::setPermissions(file, kEveryoneWrites) &&
                    QFile::setPermissions(folder, kFolderEveryoneEnters);
         },
         [](const QString& folder, const QString&) {
             return QStringLiteral("it is in write-ahead-log mode, and the folder %1 may not be written").arg(Native(folder));
         },
         [](const QString& folder, const QString&) {
             return QStringLiteral("it is in write-ahead-log mode, and the folder %1 may not be written").arg(Native(folder));
         }},
        {"a file in rollback mode in a folder that may not be written", true,
         [](const QString& folder, const QString& file) {
             return QFile::setPermissions(file, kEveryoneWrites) &&
                    QFile::setPermissions(folder, kFolderEveryoneEnters);
         },
         [](const QString&, const QString&) { return QString(); },
         [](const QString& folder, const QString&) {
             return QStringLiteral("the folder %1 may not be written, and the database engine keeps the file's "
                                   "journal there while it writes the file")
                 .arg(Native(folder));
         }},
        {"a write-ahead-log file whose index another user's read left", true,
         [](const QString& folder, const QString& file) {
             UseLog(file);
             // A shared folder (anyone writes, only the owner removes), and
             // the index an earlier reader made, that user's alone.
             sqlite3* reader = nullptr;
             const QByteArray uri = QFile::encodeName(QStringLiteral("file:") + file + QStringLiteral("?mode=ro"));
             if (sqlite3_open_v2(uri.constData(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
                 return false;
             const bool read = sqlite3_exec(reader, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
             sqlite3_close(reader);
             const auto ownersOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
             return read && QFile::exists(file + "-shm") && QFile::setPermissions(file + "-shm", ownersOnly) &&
                    QFile::setPermissions(file + "-wal", ownersOnly) && QFile::setPermissions(file, kEveryoneWrites) &&
                    ::chmod(QFile::encodeName(folder).constData(), 01777) == 0;
         },
         [](const QString&, const QString&) { return QString(); },
         [](const QString&, const QString& file) {
             return QStringLiteral("it is in write-ahead-log mode, and its index %1 belongs to the user root and may "
                                   "not be written")
                 .arg(Native(file + "-shm"));
         }},
        // Too little room for the log's index: the file is read as it lies,
        // the index kept in the engine's memory; a change needs the room.
        {"a write-ahead-log file on a disk with 16 KB free", false,
         [](const QString& folder, const QString& file) {
             UseLog(file);
             FillLeaving(folder, 16 * 1024);
             return true;
         },
         [](const QString&, const QString&) { return QString(); },
         [](const QString& folder, const QString&) {
             return QStringLiteral("the disk that holds the folder %1 is full").arg(Native(folder));
         }},
        // The engine reads a journal beside the name it was given only: a
        // file it finds damaged through one name may be whole with the
        // journal of a write through another name (a kill after a spill).
        {"a file with a second name in another folder, damaged as the engine reads it", false,
         [](const QString& folder, const QString& file) {
             const QString first = QDir(folder).filePath(QStringLiteral("first/catch.lfq"));
             QDir().mkpath(QFileInfo(first).path());
             if (::link(QFile::encodeName(file).constData(), QFile::encodeName(first).constData()) != 0)
                 return false;
             sqlite3* db = nullptr;
             if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                 return false;
             sqlite3_stmt* st = nullptr;
             sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'Grouped_LF'", -1, &st, nullptr);
             const int root = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
             sqlite3_finalize(st);
             sqlite3_close(db);
             QFile damaged(first);
             return root > 1 && damaged.open(QIODevice::ReadWrite) && damaged.seek(qint64(root - 1) * 4096) &&
                    damaged.write(QByteArray(4096, '\xff')) == 4096;
         },
         [](const QString&, const QString&) {
             return QStringLiteral("the database engine finds it damaged, and it has 2 names (hard links): if a "
                                   "write through another of them was interrupted, that write's journal lies beside "
                                   "that name, in its folder, and holds the file's last complete state. Please open "
                                   "the file once by that name, which undoes the write, and try again");
         },
         [](const QString&, const QString&) {
             return QStringLiteral("the database engine finds it damaged, and it has 2 names (hard links): if a "
                                   "write through another of them was interrupted, that write's journal lies beside "
                                   "that name, in its folder, and holds the file's last complete state. Please open "
                                   "the file once by that name, which undoes the write, and try again");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        ScopedTmpfs small(folder, QStringLiteral("size=1m"));
        ASSERT_TRUE(small.mounted()) << "a tmpfs could not be mounted";
        const QString file = WriteLfq(folder, QStringLiteral("catch"));
        ASSERT_TRUE(c.make(folder, file));
        if (HasFatalFailure())
            return;
        const QByteArray before = FileBytes(file);

        const Told told = ReadAndChange(file, c.asNobody);
        const QString readCause = c.readCause(folder, file), changeCause = c.changeCause(folder, file);
        EXPECT_EQ(told.read.toStdString(),
                  (readCause.isEmpty() ? QStringLiteral("(read)") : FileRefusalMessage(file, readCause)).toStdString());
        EXPECT_EQ(told.changed.toStdString(),
                  (changeCause.isEmpty() ? QStringLiteral("(changed)")
                                         : QStringLiteral("The file %1 cannot be changed: %2.").arg(Native(file), changeCause))
                      .toStdString());
        for (const QString& said : {told.read, told.changed}) {
            for (const char* raw : {"corrupted", "Statement failed", "Cannot prepare", "Cannot open", "disk I/O error",
                                    "readonly database", "malformed", ".)."})
                EXPECT_FALSE(said.contains(QLatin1String(raw))) << raw << "\n" << said.toStdString();
        }
        EXPECT_EQ(FileBytes(file), before);
    }
}

// The same causes reach the user through the read-only mount of a file in
// write-ahead-log mode: the engine cannot make its index there either.
TEST_F(EngineFailuresTest, AWriteAheadLogFileOnAReadOnlyMountIsRefusedForItsFolder)
{
    const QString folder = path(QStringLiteral("mounted"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ScopedTmpfs mount(folder, QStringLiteral("size=256k"));
    if (!mount.mounted())
        GTEST_SKIP() << "needs root: mounts a small tmpfs (run the tests as root to include it)";
    const QString file = WriteLfq(folder, QStringLiteral("catch"));
    UseLog(file);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(mount.makeReadOnly());
    const QByteArray before = FileBytes(file);

    const Told told = ReadAndChange(file, false);
    EXPECT_EQ(told.read.toStdString(),
              FileRefusalMessage(file, QStringLiteral("it is in write-ahead-log mode, and the disk that holds the "
                                                      "folder %1 is read-only")
                                           .arg(Native(folder)))
                  .toStdString());
    // The change is refused before the engine is asked: the disk may not be written.
    EXPECT_EQ(told.changed.toStdString(),
              QStringLiteral("The file %1 cannot be changed: the disk that holds the folder %2 is read-only.")
                  .arg(file, Native(folder))
                  .toStdString());
    EXPECT_EQ(FileBytes(file), before);
}

// A replace whose file the engine may not lock for writing, though its folder
// lets the user rename over it, is refused for that cause, not for a journal
// that is not there; the file stays as it was.
TEST_F(EngineFailuresTest, AReplaceTheEngineCannotLockNamesTheRealCause)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the file must belong to another user than the one the program runs as (nobody)";
    const QString folder = path(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0); // anyone renames there, no sticky bit
    for (const bool log : {false, true}) {
        SCOPED_TRACE(log ? "write-ahead-log mode" : "rollback mode");
        const QString file = WriteLfq(folder, log ? QStringLiteral("logged") : QStringLiteral("plain"));
        if (log)
            UseLog(file);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = FileBytes(file);
        ForkedWorker worker(
            [&](const std::function<void(char)>&) {
                QString error;
                const bool written = WriteFileFromTemplate(
                    file, QStringLiteral("LFQ"),
                    [](Database& db) { db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('New')")); },
                    &error);
                return written ? QStringLiteral("(replaced)") : error;
            },
            true);
        EXPECT_EQ(worker.next(), 'E');
        bool well = false;
        const QString said = worker.ended(&well);
        EXPECT_TRUE(well);
        EXPECT_EQ(
            said.toStdString(),
            QStringLiteral("The file %1 cannot be written: it is write-protected.").arg(Native(file)).toStdString());
        for (const char* wrong : {"interrupted", "journal", "another program", ".)."})
            EXPECT_FALSE(said.contains(QLatin1String(wrong))) << wrong << "\n" << said.toStdString();
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tanvo")).isEmpty());
    }
}

// A file in write-ahead-log mode that everyone may write, in a folder that
// everyone may write to, whose log holds a commit of another user's program
// that ended without checking the log in (the log and its index that user's
// alone): the engine, run as this user, reads the file with that commit, and
// so does the program, and a copy of it holds the commit too. A save and a
// change in place are refused, naming that user's log and index and what to
// do, never as an interrupted write to be undone; the file and the log stay
// as they were. A log whose commit the engine's recovery does not find (its
// last frame torn) is read past as the engine reads it, and the refusal says
// that it holds no change, not that it holds commits.
TEST_F(EngineFailuresTest, AnotherUsersCommittedLogIsReadAndAWriteIsRefusedNamingThatUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the log must belong to another user than the one the program runs as (nobody)";
    const struct {
        const char* name;
        bool tornCommit;    // the commit frame's page damaged: its checksum fails
        const char* head;   // what the refusal says the log holds
        const char* askTo;  // what the other user's program does on its close
    } cases[] = {
        {"a committed log", false, "holds changes committed to the file that are not yet written into it",
         "writes %1 into the file and removes it"},
        {"a log whose commit is torn", true, "holds no change to the file", "removes %1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QStringLiteral("shared%1").arg(n));
        const QString copies = path(QStringLiteral("copies%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(copies));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        GiveToNobody(copies);
        const QString file = WriteLfq(folder, QStringLiteral("catch"));
        UseLog(file);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::setPermissions(file, kEveryoneWrites));
        {
            OtherProgram other(file);
            ASSERT_EQ(other.run("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'committed by root';"), SQLITE_OK);
            other.kill();
        }
        const auto ownersOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        const QString log = file + "-wal", index = file + "-shm";
        ASSERT_GT(QFileInfo(log).size(), 0);
        if (c.tornCommit) {
            // The log ends with the commit's frame: a byte of its page turned.
            QFile torn(log);
            ASSERT_TRUE(torn.open(QIODevice::ReadWrite));
            ASSERT_TRUE(torn.seek(torn.size() - 1));
            const char last = torn.read(1).at(0);
            ASSERT_TRUE(torn.seek(torn.size() - 1));
            ASSERT_EQ(torn.write(QByteArray(1, char(last ^ 0x5a))), 1);
        }
        ASSERT_TRUE(QFile::setPermissions(log, ownersOnly) && QFile::setPermissions(index, ownersOnly));
        const QByteArray fileBefore = FileBytes(file), logBefore = FileBytes(log);
        const QString copy = QDir(copies).filePath(QStringLiteral("copy.lfq"));

        ForkedWorker worker(
            [&](const std::function<void(char)>&) {
                ScopedScriptedResponder responder;
                const auto remarks = [](const QString& of) {
                    try {
                        Database db(of, Database::Mode::ReadOnly);
                        return db.scalar(QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")).toString();
                    } catch (const DatabaseError& e) {
                        return e.message();
                    }
                };
                ReadLFQ(file);
                const QString read = ReadError ? responder->lastText() : remarks(file);
                QString saved, changed, copyRefused;
                if (!WriteFileFromTemplate(
                        file, QStringLiteral("LFQ"),
                        [](Database& db) {
                            db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('New')"));
                        },
                        &saved))
                    saved = QStringLiteral("(refused) ") + saved;
                if (!ChangeFileInPlace(
                        file,
                        [](Database& db) {
                            db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'mine'"));
                        },
                        &changed))
                    changed = QStringLiteral("(refused) ") + changed;
                const QString copied = CopyFileReplacing(file, copy, &copyRefused) ? remarks(copy) : copyRefused;
                return QStringList{read, saved, changed, copied}.join(QLatin1Char('\n'));
            },
            true);
        EXPECT_EQ(worker.next(), 'E');
        bool well = false;
        const QStringList said = worker.ended(&well).split(QLatin1Char('\n'));
        EXPECT_TRUE(well);
        ASSERT_EQ(said.size(), 4) << said.join('|').toStdString();
        EXPECT_EQ(said[0] == "committed by root", !c.tornCommit) << said[0].toStdString();
        EXPECT_EQ(said[3], said[0]); // a copy under another name holds what the file was read to hold
        const struct {
            const char* what;
            const QString& told;
            const char* verb;
        } refusals[] = {{"a save", said[1], "replaced"}, {"a change in place", said[2], "changed"}};
        for (const auto& r : refusals) {
            SCOPED_TRACE(r.what);
            EXPECT_TRUE(r.told.startsWith(QStringLiteral("(refused) The file %1 cannot be %2: %3 beside it %4")
                                              .arg(Native(file), QString::fromLatin1(r.verb), Native(log),
                                                   QString::fromLatin1(c.head))))
                << r.told.toStdString();
            EXPECT_TRUE(
                r.told.contains(QStringLiteral("%1 and %2 belong to the user root").arg(Native(log), Native(index))))
                << r.told.toStdString();
            EXPECT_TRUE(r.told.contains(QStringLiteral("Please ask root to open the file once and close it again, in "
                                                       "this program or any other program of the database engine, "
                                                       "which %1;")
                                            .arg(QString::fromLatin1(c.askTo).arg(Native(log)))))
                << r.told.toStdString();
            for (const char* wrong : {"interrupted", "undone", "corrupted", "readonly database"})
                EXPECT_FALSE(r.told.contains(QLatin1String(wrong))) << wrong << "\n" << r.told.toStdString();
            if (c.tornCommit) {
                EXPECT_FALSE(r.told.contains("committed")) << r.told.toStdString();
            }
        }
        EXPECT_EQ(FileBytes(file), fileBefore);
        EXPECT_EQ(FileBytes(log), logBefore);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tanvo")).isEmpty());
    }
}
