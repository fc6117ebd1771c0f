/*
 * Builds length-frequency files in whole, altered or interrupted states, and provides the
 * processes and mounts through which tests meet a refusing disk. Content starts from a template,
 * gets a few known rows in one transaction, and can then be altered by SQL through a second
 * connection. Interrupted writes go to sqlite3 directly, because they need a transaction held open
 * while its journal is on disk. Child processes report through pipes, and waits for files and
 * mounts wake on kernel events, bounded by kWaitGuardMs. An ASSERT that fails in a helper ends
 * only that helper, so its caller runs on unless it checks.
 */
#include "HostileFilesFixture.h"

#include "FileContents.h"
#include "WaitGuard.h"

#include "core/ProgramFolder.h"
#include "storage/Database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The rows of the grouped file that WriteLfq makes, put into db.
void PutLfqRows(Database& db)
{
    // The 10 and 2 are the smallest midlength and the interval; the loop below and
    // LargeLfqStatements compute their midlengths from the same numbers, so change them together.
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', 'Manila Bay', 'cm', "
                              "'Total length (TL)', 10, 2, '')"));
    const int months[3] = {1, 2, 3};
    const int days[3] = {15, 14, 16};
    for (int s = 1; s <= 3; ++s) {
        db.execute(QStringLiteral("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                  "\"Sampling_Year\") VALUES (?1, ?2, ?3, 1990)"),
                   {s, days[s - 1], months[s - 1]});
        // Sample 2, class 3 gets midlength 10 + 2 * 2 = 14 and frequency 203. The frequencies run
        // from 101 to 305 without a repeat, so a value tells which sample and class it came from.
        for (int c = 1; c <= 5; ++c)
            db.execute(QStringLiteral("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)"),
                       {s, 10.0 + 2.0 * (c - 1), 100.0 * s + c});
    }
}
} // namespace

QString WriteLfq(const QString& folder, const QString& name, const QStringList& damage)
{
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    {
        // The block ends this connection before Alter opens its own, so the damage meets committed
        // rows and no lock held from here.
        Database db(path);
        Transaction t(db);
        PutLfqRows(db);
        t.commit();
    }
    Alter(path, damage);
    return path;
}

QStringList LargeLfqStatements(int classes)
{
    // The old measures go first, then the cross join gives each sample the full run of classes.
    // With 6000 classes and 3 samples that makes 18,000 rows, and sample 3 ends at midlength 12008
    // with frequency 6300.25. The samples must already be in the file, since none are made here,
    // and a count below 1 still yields one class, because the recursion starts with a row before
    // it tests the limit.
    return {QStringLiteral("DELETE FROM \"GLF_Measures\""),
            QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                           "INSERT INTO \"GLF_Measures\" SELECT s.\"SampleNo\", 10 + 2 * (i - 1), "
                           "100 * s.\"SampleNo\" + i + 0.25 FROM \"Sample_LF\" s, c")
                .arg(classes)};
}

QString WriteLargeLfq(const QString& folder, const QString& name)
{
    return WriteLfq(folder, name, LargeLfqStatements(6000));
}

TemplateFileWriter LargeGroupedWriter(int classes)
{
    // The count is captured by value, since the writer may run after this call has returned. The
    // small rows come first because the statements take their sample numbers from them.
    return WriterInOneTransaction([classes](Database& db) {
        PutLfqRows(db);
        for (const QString& sql : LargeLfqStatements(classes))
            db.execute(sql);
    });
}

QStringList HiddenFilesIn(const QString& folder)
{
    // QDir leaves out names that begin with a dot unless Hidden is given.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).filter(".tanvo");
}

void Alter(const QString& file, const QStringList& statements)
{
    // With nothing to run, the file is not even opened, so its bytes stay as they were.
    if (statements.isEmpty())
        return;
    // Altered below the program's own layer: the damage must reach the file
    // even where that layer would refuse it.
    Database db(file);
    for (const QString& sql : statements)
        db.execute(sql);
}

TemplateFileWriter GroupedWriter(const QString& remarks)
{
    // The remarks are bound as a parameter, so quotes or SQL in them arrive as plain text.
    return WriterInOneTransaction([remarks](Database& db) {
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', 'Manila Bay', 'cm', "
                                  "'Total length (TL)', 10, 2, ?1)"),
                   {remarks});
    });
}

void UseLog(const QString& file)
{
    sqlite3* db = nullptr;
    // Opened without the create flag: a wrong path fails here and does not make a new, empty
    // database.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The mode is recorded in the database file itself, so it outlasts this connection. The result
    // is kept and asserted after the close, because a failed assertion would return with the
    // connection still open.
    const int rc = sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
}

void CopyMidWrite(const QString& source, const QString& copy, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Turning syncs off only saves time: the copies are read through the system's file cache,
    // which already has the written pages. The two-page cache is what forces changed pages out
    // before a commit, provided the SQL changes more pages than that.
    const std::string write = std::string("PRAGMA synchronous = OFF; PRAGMA cache_size = 2; BEGIN; ") + sql;
    ASSERT_EQ(sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Copied while the transaction is open, since a commit or rollback would end the journal's
    // use. QFile::copy does not overwrite, hence the removal first.
    for (const char* suffix : {"", "-journal"}) {
        QFile::remove(copy + suffix);
        ASSERT_TRUE(QFile::copy(source + suffix, copy + suffix));
        // The copy takes over the source's permissions; recovery from the journal has to write to
        // the file, so the owner is given that right.
        QFile::setPermissions(copy + suffix, QFile::ReadOwner | QFile::WriteOwner);
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void LeaveOwnHotJournal(const QString& target, const QString& scratch)
{
    // The scratch folder must not hold this name already, or the copy below fails.
    const QString killed = scratch + QStringLiteral("/killed.lfq");
    QDir().mkpath(scratch);
    ASSERT_TRUE(QFile::copy(target, killed));
    const QByteArray whole = FileBytes(target);
    // The write runs on the scratch copy, and its half-written state then replaces target. The
    // 4000 added rows are there to overflow the small cache, so that pages reach the file.
    CopyMidWrite(killed, target,
                 "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'half-written';"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                 "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;");
    ASSERT_NE(FileBytes(target), whole); // without its journal the file is half-written
}

void KillMidWrite(const QString& file, const char* sql)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        const std::string write = std::string("PRAGMA cache_size = 2; BEGIN; ") + sql;
        const char done = 'W';
        // The letter is sent only after the statements have succeeded, so the kill that follows it
        // finds the transaction open and the journal in place.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK || ::write(ready[1], &done, 1) != 1)
            ::_exit(2);
        // The child keeps its connection until the signal comes; closing it would roll the
        // transaction back and take the journal away.
        for (;;)
            ::pause();
    }
    char written = 0;
    const bool wrote = ::read(ready[0], &written, 1) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_TRUE(wrote) << "the write failed before it could be killed";
    // Tells a child ended by the signal from one that left through _exit(2).
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(QFileInfo(file + "-journal").size(), 0);
}

std::vector<quint32> JournalPageNumbers(const QString& journal, int pageSize)
{
    std::vector<quint32> pages;
    const QByteArray bytes = FileBytes(journal);
    // Numbers in the journal are big-endian whatever the machine: the bytes 0, 0, 1, 2 give 258.
    const auto number = [&](qint64 at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    };
    // A header takes 28 bytes, so the loop condition keeps the reads of its fields inside the
    // data.
    for (qint64 header = 0; header + 28 <= bytes.size();) {
        const qint64 sector = number(header + 20);
        // Too small to hold the header itself, so this is no usable header. Stopping here also
        // keeps a zero out of the division below.
        if (sector < 28)
            break;
        qint64 at = header + sector;
        const quint32 records = number(header + 8);
        const bool toTheEnd = records == 0 || records == 0xffffffffu; // "up to the end of the journal"
        qint64 read = 0;
        // A record is the page number (4 bytes), the page and a checksum (4 bytes): 4104 bytes for
        // a page of 4096. One cut off at the end of the file is not counted.
        for (; at + pageSize + 8 <= bytes.size() && (toTheEnd || read < records); at += pageSize + 8, ++read)
            pages.push_back(number(at));
        if (toTheEnd || read < records)
            break;
        // The next header starts on a sector boundary. With sectors of 512 and two records of 4104
        // bytes, at is 512 + 8208 = 8720, which rounds up to 9216.
        header = (at + sector - 1) / sector * sector;
    }
    return pages;
}

bool JournalHoldsPageOne(const QString& journal, int pageSize)
{
    const std::vector<quint32> pages = JournalPageNumbers(journal, pageSize);
    return std::find(pages.begin(), pages.end(), 1u) != pages.end();
}

// Only the parent returns from this constructor; the child runs work and leaves by _exit, so the
// test program's own cleanup does not run twice.
ForkedWorker::ForkedWorker(const std::function<QString(const std::function<void(char)>&)>& work, bool asNobody)
{
    const bool dropRights = asNobody && ::geteuid() == 0;
    // Worked out before the fork, while the process still has root's rights.
    const QString programFolder = dropRights ? ProgramFolderNobodyReads() : QString();
    int events[2];
    if (::pipe(events) != 0)
        return;
    std::fflush(nullptr);
    pid_ = ::fork();
    // A failed fork (-1) takes this branch too. The parent gives up its writing end so that the
    // child's exit can show as the end of the pipe.
    if (pid_ != 0) {
        ::close(events[1]);
        events_ = events[0];
        return;
    }
    ::close(events[0]);
    if (dropRights) {
        SetProgramFolder(programFolder);
        // The group goes first: once the user is changed, the process has no right left to change
        // its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    }
    const auto report = [&events](char event) {
        if (::write(events[1], &event, 1) != 1)
            ::_exit(2);
    };
    const QByteArray said = work(report).toUtf8();
    // Marks the end of the work's own letters; the bytes after it, up to the end of the pipe, are
    // the returned text in UTF-8.
    report('E');
    if (::write(events[1], said.constData(), said.size()) != said.size())
        ::_exit(2);
    ::_exit(0);
}

namespace {
// The guard's time left, for poll().
int guardLeft(std::chrono::steady_clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // Held at 0 once the time is past, because poll takes a negative timeout as a wait without
    // end.
    return static_cast<int>(std::max<long long>(left.count(), 0));
}
} // namespace

// The folder must exist already, as it is what gets watched. True means that the name is there,
// not that its content is complete.
bool WaitForFile(const QString& path)
{
    // Woken by the system when a name comes into the folder: watched before
    // the first look, so that none is missed in between.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    ::inotify_add_watch(watch, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                        IN_CREATE | IN_MOVED_TO);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitGuardMs);
    bool there = QFile::exists(path);
    for (pollfd event{watch, POLLIN, 0}; !there && ::poll(&event, 1, guardLeft(until)) > 0;) {
        char events[4096];
        // Reads until nothing is left, which the non-blocking descriptor allows; events left
        // unread would make the next poll return at once. They may concern other names, so the
        // path is looked up again.
        while (::read(watch, events, sizeof events) > 0) {
        }
        there = QFile::exists(path);
    }
    ::close(watch);
    return there;
}

void GiveToNobody(const QString& path)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
}

void FillDisk(const QString& file)
{
    QFile filler(file);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Large blocks fill most of the space quickly. The first write that does not fit whole ends
    // its size, and the smaller sizes take up what remains.
    for (const qint64 block : {qint64(1) << 16, qint64(512), qint64(1)}) {
        const QByteArray zeros(block, '\0');
        while (filler.write(zeros) == block) {
        }
    }
}

ScopedTmpfs::ScopedTmpfs(const QString& folder, const QString& options) : folder_(folder)
{
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                       options.toLatin1().constData()) == 0;
}

ScopedTmpfs::~ScopedTmpfs()
{
    // Detaching takes the mount off the folder even while files on it are still open, where a
    // plain unmount would be refused as busy.
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool ScopedTmpfs::makeReadOnly()
{
    return mounted_ && ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

PassThroughMount::PassThroughMount(const QString& folder, const QString& mountPoint, const FailingWrites& failing)
    : mountPoint_(mountPoint)
{
#ifdef TANVO_PASSTHROUGH_FS
    if (!unavailable().isEmpty())
        return;
    // The arguments, made before the fork: the child only executes.
    std::vector<QByteArray> arguments = {TANVO_PASSTHROUGH_FS, QFile::encodeName(folder),
                                         QFile::encodeName(mountPoint)};
    if (failing.hidden)
        arguments.push_back("--fail-hidden-writes");
    for (const QString& name : failing.names) {
        arguments.push_back("--fail-writes-of");
        arguments.push_back(QFile::encodeName(name));
    }
    if (failing.wholeSecondTimes)
        arguments.push_back("--whole-second-times");
    for (const QString& name : failing.unreadable) {
        arguments.push_back("--fail-reads-of");
        arguments.push_back(QFile::encodeName(name));
    }
    if (failing.folderSyncs != 0) {
        arguments.push_back("--fail-folder-syncs");
        arguments.push_back(failing.folderSyncs == EINVAL ? "EINVAL" : "EIO");
    }
    if (!failing.onlyWhile.isEmpty()) {
        arguments.push_back("--fail-while");
        arguments.push_back(QFile::encodeName(failing.onlyWhile));
    }
    // The option is followed by three values in fixed order, for example: write, catch.lfq, 2. The
    // name must be set for the other fields of call to have an effect.
    if (!failing.call.name.isEmpty()) {
        arguments.push_back("--fail-call");
        arguments.push_back(failing.call.sync ? "sync" : "write");
        arguments.push_back(QFile::encodeName(failing.call.name));
        arguments.push_back(QByteArray::number(failing.call.nth));
        if (failing.call.onward)
            arguments.push_back("--fail-onward");
        if (!failing.call.mended.isEmpty()) {
            arguments.push_back("--fail-until");
            arguments.push_back(QFile::encodeName(failing.call.mended));
        }
    }
    arguments.push_back("--fail-with");
    // Errors other than ENOSPC and EROFS are passed on as EIO.
    arguments.push_back(failing.error == ENOSPC ? "ENOSPC" : failing.error == EROFS ? "EROFS" : "EIO");
    std::vector<char*> argv;
    // These pointers lead into the byte arrays above, so arguments must not change from here until
    // the child has executed.
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Seen mounted, or the program ended without mounting, each woken by
    // the system (a change of the mount table; the program's end); a hang
    // is ended by the guard.
    const int mounts = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitGuardMs);
    for (;;) {
        // The program ended without a lasting mount and is now reaped. Its number is forgotten,
        // since the system may reuse it and the destructor would signal or wait for a stranger.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        // Looked at after the mount table was opened: a mount made between this look and the poll
        // still wakes the poll.
        mounted_ = isMountPoint();
        // Without a descriptor of its end (an old system), its end is seen
        // at the guard.
        pollfd events[2] = {{mounts, POLLPRI, 0}, {ended, POLLIN, 0}};
        if (mounted_ || mounts < 0 || ::poll(events, ended >= 0 ? 2 : 1, guardLeft(until)) <= 0)
            break;
    }
    for (const int fd : {mounts, ended})
        if (fd >= 0)
            ::close(fd);
#else
    (void)folder;
    (void)failing;
#endif
}

PassThroughMount::~PassThroughMount()
{
    // Unmounting comes before the wait, because the program serves the mount until it is gone and
    // waitpid would otherwise not return.
    if (mounted_)
        ::umount2(QFile::encodeName(mountPoint_).constData(), MNT_DETACH);
    if (pid_ > 0) {
        // It ends once unmounted; a file system that does not is ended.
        if (!mounted_)
            ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// An empty text means that none of these obstacles was found; the mount can still fail, so
// mounted() has the last word.
QString PassThroughMount::unavailable()
{
#ifndef TANVO_PASSTHROUGH_FS
    return QStringLiteral("needs libfuse3-dev (scripts/setup.sh installs it): the pass-through file system was not "
                          "built");
#else
    if (::geteuid() != 0)
        return QStringLiteral("needs root: mounts a file system in user space (run the tests as root to include it)");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("needs /dev/fuse: the system offers no file systems in user space");
    return {};
#endif
}

bool PassThroughMount::isMountPoint() const
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    // The kernel lists mount points with symbolic links resolved, so the path is resolved the same
    // way.
    const QString target = QFileInfo(mountPoint_).canonicalFilePath();
    for (const QString& line : QString::fromLocal8Bit(info.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '));
        // The fifth field is the mount point: "70 29 0:45 / /tmp/m rw" gives /tmp/m. The test for
        // fuse keeps another kind of mount on the same folder from counting.
        if (fields.size() > 4 && fields[4] == target && line.contains(QLatin1String("fuse")))
            return true;
    }
    return false;
}
