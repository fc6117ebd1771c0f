// A save that waits for a lock holds no other lock that another party
// needs meanwhile: waiting for another program's write lock, it lets that
// program commit and leaves the file to other programs' reads; a save of
// several files that finds one of them held lets go of the others while it
// waits, so that another program taking them in the other order finishes
// at once; and a copy over a file that another program keeps opening and
// closing goes through.
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "WaitGuard.h"

#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/HiddenFiles.h"
#include "storage/LockWait.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <cstdio>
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
