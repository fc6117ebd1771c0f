// A wait for a file that another party holds, and the refusal that ends it,
// name the party really in the way: a wait the user cancelled says so, the
// program's own work on the file is not called another program, nothing
// modal opens in the middle of a wait, and the descriptors the program keeps
// for a file its connections hold stay few.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "WaitGuard.h"

#include "core/MessageService.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/FileLocks.h"
#include "storage/FileStamp.h"
#include "storage/HiddenFiles.h"
#include "storage/LockWait.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void FillAsOurs(Database& db)
{
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" (\"Speciesname\") VALUES ('Ours')"));
}

QString Save(const QString& file)
{
    QString error;
    return WriteFileFromTemplate(file, QStringLiteral("LFQ"), FillAsOurs, &error) ? QString() : error;
}

QString Change(const QString& file)
{
    QString error;
    return ChangeFileInPlace(
               file, [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = 'ours'")); },
               &error)
               ? QString()
               : error;
}

// The descriptors this process has open.
int OpenDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

// A worker thread of the program that takes something (a read transaction
// of a file, the lock of a folder) and holds it until it is let go.
class HoldingWorker {
public:
    explicit HoldingWorker(std::function<std::shared_ptr<void>()> take)
        : thread_([this, take] {
              const std::shared_ptr<void> held = take();
              std::unique_lock<std::mutex> lock(mutex_);
              holding_ = true;
              changed_.notify_all();
              changed_.wait(lock, [this] { return letGo_; });
          })
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return holding_; });
    }
    ~HoldingWorker()
    {
        letGo();
        thread_.join();
    }
    void letGo()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool letGo_ = false;
    std::thread thread_;
};

// The worker's read of the file in one read transaction.
std::shared_ptr<void> ReadingOf(const QString& file)
{
    struct Reading {
        Database db;
        std::optional<ReadTransaction> transaction;
    };
    auto reading = std::make_shared<Reading>();
    reading->db.open(file, Database::Mode::ReadOnly);
    reading->transaction.emplace(reading->db);
    reading->db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\""));
    return reading;
}

using WaitingPartiesTest = AnotherProgramTest;

} // namespace

// The user cancels the wait for another program's write lock: the refusal
// says the wait was cancelled, and does not ask to close the other program.
TEST_F(WaitingPartiesTest, ACancelledWaitSaysItWasCancelled)
{
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs); // until the window shows and is cancelled
    InstallLockWaitView([](const QString&) -> std::unique_ptr<LockWaitView> {
        struct Cancel : LockWaitView {
            bool keepWaiting() override { return false; }
        };
        return std::make_unique<Cancel>();
    });
    const struct Way {
        const char* name;
        std::function<QString(const QString&)> write;
        const char* verb;
    } ways[] = {{"a save", Save, "replaced"}, {"a change in place", Change, "changed"}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString file = WriteLfq(dir_.path(), QString::fromLatin1(way.name).replace(' ', '_'));
        const QByteArray before = FileBytes(file);
        OtherProgram other(file);
        ASSERT_EQ(other.run("BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other';"), SQLITE_OK);
        const QString refused = way.write(file);
        EXPECT_EQ(refused, QStringLiteral("The file %1 was not %2: the wait for another program to let go of it was "
                                          "cancelled.")
                               .arg(QDir::toNativeSeparators(file), QString::fromLatin1(way.verb)));
        EXPECT_EQ(other.run("COMMIT;"), SQLITE_OK);
        EXPECT_NE(FileBytes(file), before); // the other program's commit, and nothing of the program's
        EXPECT_EQ(Database(file, Database::Mode::ReadOnly)
                      .scalar(QStringLiteral("SELECT \"Remarks\" FROM \"Grouped_LF\""))
                      .toString(),
                  "other");
    }
}

// A worker of the program reads the file while the window's thread saves or
// changes it: the save waits for the worker, as for any holder, and goes
// through once it is done; a worker that stays beyond the wait is named as
// the program's own work, never as another program, in the wait as after it.
TEST_F(WaitingPartiesTest, TheProgramsOwnWorkIsWaitedForAndNamed)
{
    const struct Case {
        const char* name;
        bool log; // the file in write-ahead-log mode
        std::function<QString(const QString&)> write;
    } cases[] = {
        {"a save over a file in rollback mode, whose every reader holds its commit back", false, Save},
        {"a change in place of a file in rollback mode", false, Change},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool workEnds : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (workEnds ? ", the work ends meanwhile" : ", the work stays"));
            const QString file = WriteLfq(dir_.path(), QStringLiteral("file%1").arg(++n));
            if (c.log)
                Alter(file, {QStringLiteral("PRAGMA journal_mode = WAL")});
            const QByteArray before = FileBytes(file);
            // Work that ends is waited for however long it takes; work that
            // stays, for the usual fifth of a second.
            EnginePatience() = std::chrono::milliseconds(workEnds ? kWaitGuardMs : 200);
            QString refused;
            {
                HoldingWorker worker([&file] { return ReadingOf(file); });
                QStringList waitedFor; // what the window of each wait says it waits for
                ObserveLockWaits([&](const QString& what) {
                    waitedFor << what;
                    if (workEnds)
                        worker.letGo();
                });
                refused = c.write(file);
                ObserveLockWaits({});
                EXPECT_FALSE(waitedFor.isEmpty());
                for (const QString& what : waitedFor) {
                    EXPECT_TRUE(what.startsWith("this program's own work on the file")) << what.toStdString();
                    EXPECT_FALSE(what.contains("another program")) << what.toStdString();
                }
            }
            if (workEnds) {
                EXPECT_EQ(refused, QString());
                continue;
            }
            EXPECT_TRUE(refused.contains("this program is still at work on it")) << refused.toStdString();
            EXPECT_FALSE(refused.contains("another program")) << refused.toStdString();
            EXPECT_EQ(FileBytes(file), before);
        }
    }
}

// A computation's completion message queued while the window of a wait is
// up waits until the wait is over: it does not hold the wait or the locks,
// and it is shown once, afterwards.
TEST_F(WaitingPartiesTest, AMessageQueuedDuringAWaitIsShownAfterIt)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    // The wait lasts until its window, shown after half a second, has let
    // the windows work three times, and the user then cancels it.
    EnginePatience() = std::chrono::milliseconds(kWaitGuardMs);
    bool viewUp = false;
    InstallLockWaitView([&viewUp](const QString&) -> std::unique_ptr<LockWaitView> {
        struct Shown : LockWaitView {
            explicit Shown(bool* up) : up_(up) { *up_ = true; }
            ~Shown() override { *up_ = false; }
            bool keepWaiting() override
            {
                QCoreApplication::processEvents();
                return ++turns_ < 3;
            }
            bool* up_;
            int turns_ = 0;
        };
        return std::make_unique<Shown>(&viewUp);
    });
    struct Seen {
        QString text;
        bool duringWait;
    };
    std::vector<Seen> seen;
    ScopedScriptedResponder messages;
    const MessageTap tap([&](const MessageRecord& m) { seen.push_back({m.text, viewUp}); });

    const QString file = WriteLfq(dir_.path(), QStringLiteral("catch"));
    OtherProgram other(file);
    ASSERT_EQ(other.run("BEGIN IMMEDIATE;"), SQLITE_OK);
    bool completedDuringWait = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            completedDuringWait = viewUp;
            ShowMessage(QStringLiteral("The simulation was successfully completed."));
        },
        Qt::QueuedConnection);
    const QString refused = Change(file);
    EXPECT_TRUE(completedDuringWait);
    EXPECT_TRUE(refused.contains("the wait for another program to let go of it was cancelled")) << refused.toStdString();
    EXPECT_TRUE(seen.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "The simulation was successfully completed.");
    EXPECT_FALSE(seen[0].duringWait);
}

// Stamps and copies of a file that a connection of the program holds open
// keep no more than a few descriptors for it, however many are taken; and
// where no descriptor is left at all, the refusal says so.
TEST_F(WaitingPartiesTest, DescriptorsKeptForAHeldFileStayFewAndTheirLackIsNamed)
{
    ScopedScriptedResponder messages; // Yes to every replace question
    const QString file = WriteLfq(dir_.path(), QStringLiteral("catch"));
    const QString copy = path(QStringLiteral("copy.LFQ"));
    {
        Database held(file, Database::Mode::ReadOnly);
        held.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\""));
        const int before = OpenDescriptors();
        for (int k = 0; k < 500; ++k)
            EXPECT_TRUE(FileStamp(file).isCurrent());
        for (int k = 0; k < 500; ++k) {
            QString error;
            ASSERT_TRUE(CopyFileReplacing(file, copy, &error)) << error.toStdString();
        }
        EXPECT_LE(OpenDescriptors(), before + 4);
    }

    // A process of the program with no descriptor left.
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(said[0]);
        std::vector<int> taken;
        for (int fd; (fd = ::dup(said[1])) >= 0;)
            taken.push_back(fd);
        QString error;
        const bool copied = CopyFileReplacing(file, copy, &error);
        const QByteArray text = (copied ? QStringLiteral("copied") : error).toUtf8();
        [[maybe_unused]] const auto written = ::write(said[1], text.constData(), std::size_t(text.size()));
        ::_exit(0);
    }
    ::close(said[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(said[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(text.contains("no more files can be opened")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file).toUtf8())) << text.toStdString();
}
