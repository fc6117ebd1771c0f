// A save that waits for a lock holds no other lock that another party
// needs meanwhile: waiting for another program's write lock, it lets that
// program commit and leaves the file to other programs' reads; a save of
// several files that finds one of them held lets go of the others while it
// waits, so that another program taking them in the other order finishes
// at once; a save of several files whose commit waits for the readers of
// one of them holds none of the others meanwhile, and a refusal names that
// one; and a copy over a file that another program keeps opening and
// closing goes through.
#include "FileContents.h"
#include "HeldLatch.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "WaitGuard.h"

#include "datafiles/PRBWriter.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/HiddenFiles.h"
#include "storage/LockWait.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using WaitsHoldNothingTest = AnotherProgramTest;

// The grouped file with the remarks ours, built from the template as the
// editor's save builds it.
TemplateFileWriter OursWriter()
{
    return WriterInOneTransaction([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', 'Manila Bay', 'cm', 'Total length (TL)', "
                                  "10, 2, 'ours')"));
    });
}

std::string Remarks(const QString& file)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar(QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\"")).toString().toStdString();
}

// Another program that opens the file, commits into it in write-ahead-log
// mode and closes it, again and again, a couple of milliseconds apart, in a
// child process, until stopped; under way once constructed (it has
// committed once).
class OpeningLoop {
public:
    explicit OpeningLoop(const QString& file)
    {
        int stop[2], started[2];
        if (::pipe(stop) != 0 || ::pipe(started) != 0)
            return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(stop[1]);
            ::close(started[0]);
            for (bool first = true;; first = false) {
                sqlite3* db = nullptr;
                sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
                sqlite3_busy_timeout(db, kWorkGuardMs);
                const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL; INSERT INTO \"GLF_Measures\" VALUES (8, 1, 1);",
                                            nullptr, nullptr, nullptr);
                sqlite3_close(db);
                if (first && (rc != SQLITE_OK || ::write(started[1], "s", 1) != 1))
                    ::_exit(1);
                pollfd stopped{stop[0], POLLIN, 0};
                if (::poll(&stopped, 1, 2) > 0) // the pause between commits
                    ::_exit(0);
            }
        }
        ::close(stop[0]);
        ::close(started[1]);
        stop_ = stop[1];
        pollfd first{started[0], POLLIN, 0};
        char said = 0;
        running_ = ::poll(&first, 1, kWaitGuardMs) > 0 && ::read(started[0], &said, 1) == 1;
        ::close(started[0]);
    }
    ~OpeningLoop() { stop(); }
    bool running() const { return running_; }
    // Stops it; true when it ended well.
    bool stop()
    {
        if (pid_ <= 0)
            return false;
        ::close(stop_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool running_ = false;
};

} // namespace

TEST_F(WaitsHoldNothingTest, ASaveWaitingForAnotherProgramsWriteLeavesTheFileToOtherPrograms)
{
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    int n = 0;
    for (const bool logMode : {false, true}) {
        SCOPED_TRACE(logMode ? "write-ahead-log mode" : "rollback mode");
        const QString folder = path(QStringLiteral("folder%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = WriteLfq(folder, QStringLiteral("catch"));
        if (logMode)
            Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
        // Another program is writing the file as the save begins.
        OtherProgram writer(file);
        ASSERT_EQ(writer.run("BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Other_ID\" = 'writer';"), SQLITE_OK);
        int read = -1, committed = -1;
        ObserveLockWaits([&](const QString&) {
            if (read != -1)
                return;
            // While the save waits, a third program reads, and the writer commits.
            OtherProgram reader(file);
            read = reader.run("SELECT count(*) FROM \"GLF_Measures\";");
            committed = writer.run("COMMIT;");
        });
        QString error;
        EXPECT_TRUE(SaveFileFromTemplate(file, QStringLiteral("LFQ"), OursWriter(), &error)) << error.toStdString();
        ObserveLockWaits({});
        EXPECT_EQ(read, SQLITE_OK);
        EXPECT_EQ(committed, SQLITE_OK);
        EXPECT_EQ(Remarks(file), "ours");
    }
}

TEST_F(WaitsHoldNothingTest, ASaveOfSeveralFilesLetsGoOfTheOthersWhileItWaitsForOne)
{
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    const QString a = WriteLfq(dir_.path(), QStringLiteral("a"));
    const QString b = WriteLfq(dir_.path(), QStringLiteral("b"));
    // Another program holds b and, once the save waits for it, asks for a
    // (without a wait of its own: refused at once were a held).
    OtherProgram holdingB(b);
    ASSERT_EQ(holdingB.run("BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';"), SQLITE_OK);
    int tookA = -1, committedB = -1;
    ObserveLockWaits([&](const QString&) {
        if (tookA != -1)
            return;
        OtherProgram takingA(a);
        tookA = takingA.run("BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other'; COMMIT;");
        committedB = holdingB.run("COMMIT;");
    });
    std::vector<TemplateFilePart> parts;
    for (const QString& file : {a, b})
        parts.emplace_back(file, QStringLiteral("LFQ"), OursWriter());
    QString error;
    EXPECT_TRUE(SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error)) << error.toStdString();
    ObserveLockWaits({});
    EXPECT_EQ(tookA, SQLITE_OK);
    EXPECT_EQ(committedB, SQLITE_OK);
    EXPECT_EQ(Remarks(a), "ours");
    EXPECT_EQ(Remarks(b), "ours");
}

// Three probability files in the rollback mode saved as one (the gillnet's)
// while another program reads the second or the third: the commit waits for
// that file's reader alone, so that the other two stay readable by other
// programs throughout the wait (a reader of each is let in at every wait);
// a reader that lets go lets the set through, one that keeps reading has it
// refused, naming the file it reads, nothing written or left beside.
TEST_F(WaitsHoldNothingTest, ASetWaitingForTheReadersOfOneFileLeavesTheOthersToTheirReadersAndNamesIt)
{
    const struct Case {
        const char* name;
        std::size_t read; // the file another program reads
        bool letsGo;      // it ends its read once the set waits
    } cases[] = {
        {"the second read throughout", 1, false},
        {"the third read throughout", 2, false},
        {"the third read until the set waits", 2, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reader that lets go is waited for however long the machine takes.
        EnginePatience() = std::chrono::milliseconds(c.letsGo ? kWaitGuardMs : 200);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<PRBFileToWrite> files(3);
        std::map<QString, QByteArray> before;
        for (std::size_t k = 0; k < files.size(); ++k) {
            files[k].path = QDir(folder).filePath(QStringLiteral("net%1.prb").arg(k));
            files[k].contents.Speciesname = QStringLiteral("Old");
            files[k].contents.records = {{10, 0.25f}};
            QString error;
            ASSERT_TRUE(WritePRBFile(files[k].path, files[k].contents, ComputedFrom::NoFile(), &error))
                << error.toStdString();
            before[files[k].path] = FileBytes(files[k].path);
            files[k].contents.Speciesname = QStringLiteral("New");
        }
        const QString held = files[c.read].path;
        OtherProgram reader(held);
        ASSERT_EQ(reader.run("BEGIN; SELECT count(*) FROM \"PRB_Measures\";"), SQLITE_OK);
        QStringList waitedFor;
        std::vector<int> othersRead;
        ObserveLockWaits([&](const QString& what) {
            waitedFor << what;
            for (const PRBFileToWrite& f : files)
                if (f.path != held) {
                    OtherProgram other(f.path);
                    othersRead.push_back(other.run("SELECT count(*) FROM \"PRB_Measures\";"));
                }
            if (c.letsGo)
                reader.run("COMMIT;");
        });
        QString error;
        bool saved = false;
        {
            const HangGuard guard("a set waiting for the readers of one of its files");
            saved = WritePRBFiles(files, ComputedFrom::NoFile(), &error);
        }
        ObserveLockWaits({});
        EXPECT_FALSE(waitedFor.isEmpty());
        for (const QString& what : waitedFor)
            EXPECT_EQ(what.toStdString(), WaitForHolderOf(held, false).toStdString());
        EXPECT_FALSE(othersRead.empty());
        for (const int rc : othersRead)
            EXPECT_EQ(rc, SQLITE_OK);
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
        if (c.letsGo) {
            EXPECT_TRUE(saved) << error.toStdString();
            for (const PRBFileToWrite& f : files)
                EXPECT_EQ(Database(f.path, Database::Mode::ReadOnly)
                              .scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"PRB\""))
                              .toString(),
                          QStringLiteral("New"));
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(error.toStdString(), QStringLiteral("The file %1 cannot be replaced now: another program is reading "
                                                      "it. Close the other program or try again.")
                                           .arg(QDir::toNativeSeparators(held))
                                           .toStdString());
        for (const PRBFileToWrite& f : files)
            EXPECT_EQ(FileBytes(f.path), before[f.path]) << f.path.toStdString();
    }
}

TEST_F(WaitsHoldNothingTest, ACopyOverAFileThatAnotherProgramKeepsOpeningWaitsForItsInstant)
{
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    const QString source = WriteLfq(dir_.path(), QStringLiteral("source"));
    Alter(source, {QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'ours'")});
    const QString target = WriteLfq(dir_.path(), QStringLiteral("target"));
    for (int copy = 0; copy < 5; ++copy) {
        SCOPED_TRACE(copy);
        Alter(target, {QStringLiteral("PRAGMA journal_mode = WAL")});
        // Another program opens the file, commits and closes it again every
        // couple of milliseconds: the file is its own for most of the time.
        OpeningLoop other(target);
        ASSERT_TRUE(other.running());
        QString error;
        ASSERT_TRUE(CopyFileReplacing(source, target, &error)) << error.toStdString();
        EXPECT_EQ(Remarks(target), "ours");
        EXPECT_TRUE(other.stop());
    }
}
