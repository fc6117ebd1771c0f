// Data files on a file system in user space that passes every call through
// to a folder and keeps attributes for a second, as such file systems do by
// default, each name of a file apart (hard links on): a size learnt under one
// name lags a write made under another. The program's copies are written
// through a descriptor opened before they take their name (a second link,
// where the file system cannot rename without replacing), and the engine
// then opens them by that name. A killed write's own hot journal is still
// judged and settled as the file's own, and a save goes through.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"
#include "WaitGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <chrono>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pass-through file system of the tests mounted on mountPoint over
// folder while it lives; a fresh process (the test program has threads).
class PassThroughMount {
public:
    PassThroughMount(const QString& folder, const QString& mountPoint) : mountPoint_(mountPoint)
    {
#ifdef TANVO_PASSTHROUGH_FS
        const QByteArray program = TANVO_PASSTHROUGH_FS;
        const QByteArray from = QFile::encodeName(folder), on = QFile::encodeName(mountPoint);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(program.constData(), program.constData(), from.constData(), on.constData(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Seen mounted, or the program ended without mounting; a hang is
        // ended by the guard.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitGuardMs);
        while (pid_ > 0 && !mounted_ && std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            mounted_ = isMountPoint();
            if (!mounted_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
#endif
    }
    ~PassThroughMount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
        if (pid_ > 0) {
            // It ends once unmounted; a file system that does not is ended.
            if (!mounted_)
                ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PassThroughMount(const PassThroughMount&) = delete;
    PassThroughMount& operator=(const PassThroughMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    bool isMountPoint() const
    {
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        if (!info.open(QIODevice::ReadOnly))
            return false;
        const QString target = QFileInfo(mountPoint_).canonicalFilePath();
        for (const QString& line : QString::fromLocal8Bit(info.readAll()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char(' '));
            if (fields.size() > 4 && fields[4] == target && line.contains(QLatin1String("fuse")))
                return true;
        }
        return false;
    }

    QString mountPoint_;
    pid_t pid_ = -1;
    bool mounted_ = false;
};

// The file's species and the count of its records, read as the program reads.
QString Content(const QString& file)
{
    try {
        Database db(file, Database::Mode::ReadOnly);
        return db.scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"Grouped_LF\"")).toString() + QLatin1Char('|') +
               db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toString();
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

class CachingFileSystemTest : public TempDirTest {
protected:
    void SetUp() override
    {
#ifndef TANVO_PASSTHROUGH_FS
        GTEST_SKIP() << "needs libfuse3-dev (scripts/setup.sh installs it): the pass-through file system was not built";
#else
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: mounts a file system in user space (run the tests as root to include it)";
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            GTEST_SKIP() << "needs /dev/fuse: the system offers no file systems in user space";
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder"))) && QDir().mkpath(path(QStringLiteral("mounted"))));
        mount_ = std::make_unique<PassThroughMount>(path(QStringLiteral("folder")), path(QStringLiteral("mounted")));
        if (!mount_->mounted())
            GTEST_SKIP() << "the system did not allow the file system in user space to be mounted";
#endif
    }
    void TearDown() override { mount_.reset(); }

    std::unique_ptr<PassThroughMount> mount_;
};

} // namespace

TEST_F(CachingFileSystemTest, AKilledWritesOwnJournalIsSettledAsTheFilesOwn)
{
    const QString folder = path(QStringLiteral("mounted"));
    const QString file = WriteLfq(folder, QStringLiteral("catch"));
    const QString whole = Content(file);
    ASSERT_EQ(whole.toStdString(), "Sardinella|15");
    // A change killed after its cache spilled: the file half written, its
    // originals in its journal.
    KillMidWrite(file, "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'half-written';"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                       "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;");
    if (HasFatalFailure())
        return;

    ScopedScriptedResponder messages;
    ReadLFQ(file);
    ASSERT_FALSE(ReadError) << messages->lastText().toStdString();
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages().front().title, "Interrupted Write Finished");
    EXPECT_TRUE(messages->lastText().contains("the write was undone")) << messages->lastText().toStdString();
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    EXPECT_EQ(Content(file), whole);
    // What was kept is the file as found, byte for byte.
    EXPECT_TRUE(QFile::exists(file + ".before-recovery"));
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}

TEST_F(CachingFileSystemTest, ASaveAndAChangeInPlaceGoThrough)
{
    const QString folder = path(QStringLiteral("mounted"));
    const QString file = WriteLfq(folder, QStringLiteral("catch"));
    QString error;
    ASSERT_TRUE(WriteFileFromTemplate(
        file, QStringLiteral("LFQ"),
        [](Database& db) {
            db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Saved', 'Manila Bay', 'cm', "
                                      "'Total length (TL)', 10, 2, '')"));
        },
        &error))
        << error.toStdString();
    EXPECT_EQ(Content(file).toStdString(), "Saved|0");
    ASSERT_TRUE(ChangeFileInPlace(
        file, [](Database& db) { db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'Changed'")); },
        &error))
        << error.toStdString();
    EXPECT_EQ(Content(file).toStdString(), "Changed|0");
    EXPECT_EQ(HiddenFilesIn(folder), QStringList());
}
