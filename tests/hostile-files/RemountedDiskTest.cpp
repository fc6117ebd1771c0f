// A disk mounted again under another device number (a disk plugged into
// another port, an image attached to another loop device, a file system in
// user space reconnected) holds the same files: a save killed on it is
// finished at the next read as it would be on the disk as first mounted,
// and a journal of the program's own write is never taken for another
// file's.
#include "FileContents.h"
#include "GillnetSet.h"
#include "HostileFilesFixture.h"
#include "KilledSave.h"

#include "core/MessageService.h"
#include "storage/Database.h"
#include "storage/StorageMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// An image of a small ext4 file system, attached to a loop device and
// mounted; mounted again through another loop device on asking.
class LoopDisk {
public:
    LoopDisk(const QString& image, const QString& mountPoint) : image_(image), mountPoint_(mountPoint)
    {
        QDir().mkpath(mountPoint);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(16 << 20)) {
            why_ = "cannot make the disk's image";
            return;
        }
        file.close();
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), {"/sbin", "/usr/sbin"});
        if (mkfs.isEmpty()) {
            why_ = "needs mkfs.ext4 (e2fsprogs)";
            return;
        }
        if (QProcess::execute(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}) != 0) {
            why_ = "mkfs.ext4 failed";
            return;
        }
        mounted_ = attachAndMount();
    }
    ~LoopDisk()
    {
        unmount();
        detach();
    }
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Unmounts the disk and mounts it again through another loop device
    // (the image attached to a free one while the first still holds it).
    bool mountAgainElsewhere()
    {
        unmount();
        const int first = loop_;
        loop_ = -1;
        const bool again = attachAndMount();
        if (first >= 0) {
            const int fd = ::open(deviceName(first).c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0) {
                ::ioctl(fd, LOOP_CLR_FD, 0);
                ::close(fd);
            }
        }
        mounted_ = again;
        return again;
    }

    dev_t device() const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(mountPoint_).constData(), &st) == 0 ? st.st_dev : 0;
    }

private:
    static std::string deviceName(int n) { return "/dev/loop" + std::to_string(n); }

    bool attachAndMount()
    {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0) {
            why_ = "needs loop devices (root, /dev/loop-control)";
            return false;
        }
        const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
        ::close(control);
        const int device = n >= 0 ? ::open(deviceName(n).c_str(), O_RDWR | O_CLOEXEC) : -1;
        const int backing = ::open(QFile::encodeName(image_).constData(), O_RDWR | O_CLOEXEC);
        const bool attached = device >= 0 && backing >= 0 && ::ioctl(device, LOOP_SET_FD, backing) == 0;
        for (const int fd : {device, backing})
            if (fd >= 0)
                ::close(fd);
        if (!attached) {
            why_ = "cannot attach a loop device";
            return false;
        }
        loop_ = n;
        if (::mount(deviceName(n).c_str(), QFile::encodeName(mountPoint_).constData(), "ext4", 0, nullptr) != 0) {
            why_ = "cannot mount an ext4 file system";
            return false;
        }
        return true;
    }

    void unmount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(mountPoint_).constData(), 0);
        mounted_ = false;
    }

    void detach()
    {
        if (loop_ < 0)
            return;
        const int fd = ::open(deviceName(loop_).c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::ioctl(fd, LOOP_CLR_FD, 0);
            ::close(fd);
        }
        loop_ = -1;
    }

    QString image_, mountPoint_;
    int loop_ = -1;
    bool mounted_ = false;
    std::string why_;
};

class RemountedDiskTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: mounts a file system from a loop device";
        disk_ = std::make_unique<LoopDisk>(path(QStringLiteral("disk.img")), path(QStringLiteral("mnt")));
        if (!disk_->mounted())
            GTEST_SKIP() << disk_->why();
    }
    void TearDown() override { disk_.reset(); }

    std::unique_ptr<LoopDisk> disk_;
};

// A save of the three files killed at every change of the engine to the
// first file once its records are written (its journal hot, or its log
// holding frames), in both journal modes; the disk mounted again through
// another loop device; the next read ends the set all new and says nothing:
// no file is taken for another program's, nothing is kept beside it.
TEST_F(RemountedDiskTest, AKilledSetIsFinishedAllNewOnTheDiskMountedAgain)
{
    ScopedScriptedResponder messages;
    int kills = 0;
    for (const bool logMode : {false, true})
        for (int tick = 1;; ++tick) {
            SCOPED_TRACE(std::string(logMode ? "write-ahead-log mode" : "rollback mode") + ", killed at change " +
                         std::to_string(tick));
            const QString folder = path(QStringLiteral("mnt/set-%1-%2").arg(int(logMode)).arg(tick));
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(WritePRBFiles(GillnetFiles(folder, kOld), ComputedFrom::NoFile()));
            if (logMode)
                for (const QString& name : kGillnet)
                    Alter(QDir(folder).filePath(name), {QStringLiteral("PRAGMA journal_mode = WAL")});
            const ChildEnd end = RunDyingAtTick(tick, [&](const std::function<void()>& die) {
                TickAtEveryEngineFileChange(die);
                WritePRBFiles(GillnetFiles(folder, kNew), ComputedFrom::NoFile());
            });
            if (end == ChildEnd::Finished)
                break;
            ASSERT_EQ(end, ChildEnd::DiedAtTick);
            ++kills;
            const dev_t before = disk_->device();
            ASSERT_TRUE(disk_->mountAgainElsewhere()) << disk_->why();
            ASSERT_NE(disk_->device(), before);
            messages->clear();
            std::vector<float> scales;
            for (int k = 0; k < kGillnet.size(); ++k)
                scales.push_back(ScaleReadFrom(QDir(folder).filePath(kGillnet[k]), k));
            const bool allNew = scales == std::vector<float>(3, kNew), allOld = scales == std::vector<float>(3, kOld);
            EXPECT_TRUE(allNew || allOld) << scales[0] << " " << scales[1] << " " << scales[2];
            EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
            EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files), QStringList());
            ASSERT_LT(tick, 400);
        }
    EXPECT_GT(kills, 0);
}

// A change of one file in place killed half-way (its journal hot, with the
// mark of the program's write into that file), the disk mounted again: the
// read undoes it as the program's own, keeps no copy and never tells of
// another file put under the name.
TEST_F(RemountedDiskTest, AKilledChangeInPlaceIsTheFilesOwnOnTheDiskMountedAgain)
{
    ScopedScriptedResponder messages;
    const QString folder = path(QStringLiteral("mnt"));
    QString file;
    QByteArray old;
    // The first kill that leaves the journal hot and the file half written.
    for (int tick = 1;; ++tick) {
        ASSERT_LT(tick, 100) << "no kill left the file half written";
        QFile::remove(QDir(folder).filePath(QStringLiteral("catch.lfq")));
        file = WriteLargeLfq(folder, QStringLiteral("catch"));
        old = FileBytes(file);
        const ChildEnd end = RunDyingAtTick(tick, [&](const std::function<void()>& die) {
            Database db(file);
            db.execute(QStringLiteral("PRAGMA cache_size = 1"));
            db.begin();
            TickAtEveryEngineFileChange(die, file);
            db.execute(QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1"));
            db.commit();
        });
        ASSERT_EQ(end, ChildEnd::DiedAtTick);
        if (QFileInfo(file + QStringLiteral("-journal")).size() > 0 && FileBytes(file) != old)
            break;
        Database(file, Database::Mode::ReadOnly); // the journal undone before the next kill
    }
    ASSERT_TRUE(disk_->mountAgainElsewhere()) << disk_->why();

    messages->clear();
    Database(file, Database::Mode::ReadOnly);
    EXPECT_EQ(FileBytes(file), old);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files), QStringList());
    ASSERT_EQ(messages->messages().size(), 1u);
    const QString said = messages->lastText();
    EXPECT_TRUE(said.contains(QStringLiteral("this program's write to this very file"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("put here"))) << said.toStdString();
}

} // namespace
