/*
 * Kills a save at one point after another and checks what the files hold afterwards.
 * RunDyingAtTick runs the save in a forked child that ends itself at the n-th tick, and
 * KillAtEveryStep raises n until the save outlives its ticks. Ticks come from the save itself,
 * from its observed steps and, if asked, from SQLite's file calls, which
 * TickAtEveryEngineFileChange replaces by wrappers. The wrappers find their tick, their filter and
 * the original calls in the one object Watched() returns, so a process has one such watch at a
 * time.
 */
#include "KilledSave.h"

#include "FileContents.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Exit codes by which the child tells its two expected ends apart; another code, or death by a
// signal, counts as a crash.
constexpr int kDiedAtTick = 77;
constexpr int kFinished = 78;
} // namespace

ChildEnd RunDyingAtTick(int n, const std::function<void(const std::function<void()>& tick)>& save)
{
    // Output still in the buffers would be copied into the child and could then be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return ChildEnd::Crashed;
    if (child == 0) {
        int ticks = 0;
        save([&] {
            // Ticks count from 1, so n = 3 lets two pass and dies at the third. _exit runs no
            // destructors or exit handlers, so nothing gets the chance to tidy up, as in a real
            // kill.
            if (++ticks == n)
                ::_exit(kDiedAtTick);
        });
        ::_exit(kFinished);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return ChildEnd::Crashed;
    switch (WEXITSTATUS(status)) {
    case kDiedAtTick:
        return ChildEnd::DiedAtTick;
    case kFinished:
        return ChildEnd::Finished;
    default:
        return ChildEnd::Crashed;
    }
}

namespace {
// The engine's calls that change a file, as its Unix layer makes them
// (through its table of system calls, which a test may replace), each
// replaced by one that first calls the tick.
struct FileChangesWatched {
    std::function<void()> tick;
    // Only the writes into these files (device, inode); empty: every change.
    std::vector<std::pair<dev_t, ino_t>> only;
    // The calls as they were before the replacement, which the wrappers go on to; null where none
    // was taken over.
    sqlite3_syscall_ptr open = nullptr;
    sqlite3_syscall_ptr write = nullptr;
    sqlite3_syscall_ptr pwrite = nullptr;
    sqlite3_syscall_ptr pwrite64 = nullptr;
    sqlite3_syscall_ptr ftruncate = nullptr;
    sqlite3_syscall_ptr unlink = nullptr;
};
// The engine's table takes plain function pointers, which can carry no data of their own, so the
// wrappers look up their state here.
FileChangesWatched& Watched()
{
    static FileChangesWatched watched;
    return watched;
}

// Called before the write or truncation goes ahead, so a death at the tick leaves that change
// undone. A descriptor carries no name, hence the look-up by device and inode; if fstat fails
// while a filter is set, there is no tick.
void TickAt(int fd)
{
    FileChangesWatched& watched = Watched();
    if (!watched.tick)
        return;
    struct stat st {};
    if (watched.only.empty() ||
        (::fstat(fd, &st) == 0 && std::find(watched.only.begin(), watched.only.end(),
                                            std::pair<dev_t, ino_t>(st.st_dev, st.st_ino)) != watched.only.end()))
        watched.tick();
}

// For calls that have only a path. The filter works on descriptors, so creations and removals
// count only when no filter is set.
void TickAtName()
{
    if (Watched().tick && Watched().only.empty())
        Watched().tick();
}

int WatchedOpen(const char* path, int flags, int mode)
{
    // Opening without O_CREAT makes no file and so is not counted.
    if ((flags & O_CREAT) != 0)
        TickAtName();
    // The table keeps all calls under one general pointer type; each must be cast back to its own
    // signature before it is called.
    return reinterpret_cast<int (*)(const char*, int, int)>(Watched().open)(path, flags, mode);
}

ssize_t WatchedWrite(int fd, const void* buffer, size_t count)
{
    TickAt(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(Watched().write)(fd, buffer, count);
}

ssize_t WatchedPwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    TickAt(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(Watched().pwrite)(fd, buffer, count, offset);
}

ssize_t WatchedPwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    TickAt(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(Watched().pwrite64)(fd, buffer, count,
                                                                                                offset);
}

int WatchedFtruncate(int fd, off_t size)
{
    TickAt(fd);
    return reinterpret_cast<int (*)(int, off_t)>(Watched().ftruncate)(fd, size);
}

int WatchedUnlink(const char* path)
{
    TickAtName();
    return reinterpret_cast<int (*)(const char*)>(Watched().unlink)(path);
}
} // namespace

void TickAtEveryEngineFileChange(std::function<void()> tick, const QString& only)
{
    // An empty name must become an empty list, which means every change; a list of one empty name
    // would fail at the stat in the other overload.
    TickAtEveryEngineFileChange(std::move(tick), only.isEmpty() ? QStringList() : QStringList{only});
}

void TickAtEveryEngineFileChange(std::function<void()> tick, const QStringList& only)
{
    sqlite3_vfs* unix = sqlite3_vfs_find(nullptr);
    // The table of system calls belongs to version 3 of the VFS structure, so the version is
    // tested before the member is read.
    ASSERT_TRUE(unix && unix->iVersion >= 3 && unix->xSetSystemCall);
    FileChangesWatched& watched = Watched();
    const struct {
        const char* name;
        sqlite3_syscall_ptr* original;
        sqlite3_syscall_ptr replacement;
    } calls[] = {
        {"open", &watched.open, reinterpret_cast<sqlite3_syscall_ptr>(WatchedOpen)},
        {"write", &watched.write, reinterpret_cast<sqlite3_syscall_ptr>(WatchedWrite)},
        {"pwrite", &watched.pwrite, reinterpret_cast<sqlite3_syscall_ptr>(WatchedPwrite)},
        {"pwrite64", &watched.pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(WatchedPwrite64)},
        {"ftruncate", &watched.ftruncate, reinterpret_cast<sqlite3_syscall_ptr>(WatchedFtruncate)},
        {"unlink", &watched.unlink, reinterpret_cast<sqlite3_syscall_ptr>(WatchedUnlink)},
    };
    // An empty tick ends the watch. Only calls taken over earlier are given back, so ending a
    // watch that was never begun does nothing.
    if (!tick) {
        watched.tick = {};
        // The engine's own calls back (a null pointer restores each default).
        for (const auto& call : calls)
            if (*call.original)
                unix->xSetSystemCall(unix, call.name, nullptr);
        return;
    }
    // Files are noted by inode, so they must exist now, and one later put in place under the same
    // name is not followed.
    watched.only.clear();
    for (const QString& file : only) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        watched.only.emplace_back(st.st_dev, st.st_ino);
    }
    watched.tick = std::move(tick);
    // Those the engine was built to use (pwrite or pwrite64, and the others).
    int replaced = 0;
    for (const auto& call : calls) {
        // A second watch finds the wrappers still in place. Saving a wrapper as the original would
        // make it call itself without end.
        if (unix->xGetSystemCall(unix, call.name) == call.replacement) {
            ++replaced; // replaced already
            continue;
        }
        *call.original = unix->xGetSystemCall(unix, call.name);
        // The engine was built without this call, as happens with pwrite64.
        if (!*call.original)
            continue;
        ASSERT_EQ(unix->xSetSystemCall(unix, call.name, call.replacement), SQLITE_OK) << call.name;
        ++replaced;
    }
    // Six names are tried, and a build may lack one of pwrite and pwrite64, so five is the least
    // that covers the changes.
    ASSERT_GE(replaced, 5);
}

bool IsSuperJournalName(const QString& name)
{
    // Six hex digits, a 9 and two more hex digits at the very end: "a.db-mj0A1B2C93F" matches,
    // "a.db-mj0A1B2C83F" does not.
    static const QRegularExpression engineName(QStringLiteral("-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    return engineName.match(name).hasMatch();
}

void AgeHiddenFiles(const QString& folder)
{
    // Sets the files' times an hour back, so that the next save meets them as old leavings and not
    // as files just written. A file that cannot be opened keeps its time.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains(QStringLiteral(".tanvo")) || IsSuperJournalName(name)) {
            QFile file(QDir(folder).filePath(name));
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(hourAgo, QFileDevice::FileModificationTime);
        }
}

namespace {
// Building files and records of sets: every hidden ".tanvo-" name.
QStringList LeftBuildings(const QString& folder)
{
    QStringList left;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.contains(QStringLiteral(".tanvo-")))
            left << name;
    return left;
}

// What the engine left in the folder that a read or save must have done
// with: hot journals (first byte not 0) of the files (those of building
// files go with them) and super-journals ("-mj" names).
QStringList LeftByTheEngine(const QString& folder)
{
    QStringList left;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = QDir(folder).filePath(name);
        if (name.contains(QStringLiteral(".tanvo")))
            continue;
        // An empty journal needs its own test below: its left(1) is empty, which also differs from
        // a zero byte.
        if (IsSuperJournalName(name))
            left << name;
        else if (name.endsWith(QStringLiteral("-journal")) && FileBytes(path).left(1) != QByteArray(1, '\0') &&
                 !FileBytes(path).isEmpty())
            left << name;
    }
    return left;
}

const char* HeldName(Held h)
{
    return h == Held::Old ? "old" : h == Held::New ? "new" : "DAMAGED";
}
} // namespace

// For each n, old files are made in a new folder, a child saves over them and dies at tick n, and
// the targets are looked at three times: at once, after a read and after a further save. A save
// with 5 ticks dies for n = 1 to 5 and finishes at n = 6, which ends the loop.
void KillAtEveryStep(const KilledSaveCase& c, const QString& work)
{
    // The steps of a save that goes through, to name each n.
    const QString reference = QDir(work).filePath(QStringLiteral("reference-%1").arg(QString::fromLatin1(c.name)));
    ASSERT_TRUE(QDir().mkpath(reference));
    c.old(reference);
    QStringList steps;
    // Every step, and with everyFileChange every call of the engine that
    // changes a file, ticks.
    const auto watch = [&c](const std::function<void(const QString& step)>& onStep) {
        // An empty onStep must reach the engine's watch as an empty tick, which ends it; wrapped
        // in the lambda it would count as a tick and throw when called.
        c.observeSteps(onStep);
        if (c.everyFileChange)
            TickAtEveryEngineFileChange(
                onStep ? std::function<void()>([onStep] { onStep(QStringLiteral("a file changed by the engine")); })
                       : std::function<void()>());
    };
    watch([&](const QString& step) { steps << step; });
    c.save(reference, [&] { steps << QStringLiteral("in the middle of writing"); });
    // The watch must end here: later saves in this process would go on adding steps, through a
    // reference to a list that dies with this function.
    watch({});
    ASSERT_FALSE(steps.isEmpty());

    const bool several = c.targets.size() > 1;
    for (int n = 1;; ++n) {
        const QString folder =
            QDir(work).filePath(QStringLiteral("%1-kill-%2").arg(QString::fromLatin1(c.name)).arg(n));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.old(folder);
        // Taken before the kill, since c.held needs the old bytes to tell an old file from a new
        // or damaged one.
        std::vector<QByteArray> oldBytes;
        for (const QString& t : c.targets)
            oldBytes.push_back(FileBytes(QDir(folder).filePath(t)));
        const auto heldNow = [&](QStringList& names) {
            std::vector<Held> held;
            for (int i = 0; i < c.targets.size(); ++i) {
                held.push_back(c.held(QDir(folder).filePath(c.targets[i]), oldBytes[static_cast<std::size_t>(i)]));
                names << QString::fromLatin1(HeldName(held.back()));
            }
            return held;
        };

        // The watch is set inside the child, so it ends with the child, and the reads and saves
        // below run unwatched. Steps, engine calls and the save's own ticks all advance the same
        // count.
        const ChildEnd end = RunDyingAtTick(n, [&](const std::function<void()>& tick) {
            watch([&](const QString&) { tick(); });
            c.save(folder, tick);
        });
        ASSERT_NE(end, ChildEnd::Crashed) << c.name << " n=" << n;

        // The order matters: the targets are judged and the building files counted before c.read,
        // which may change what the kill left. Ageing comes after the second look and before the
        // next save, whose leavings are checked.
        QStringList raw, settled;
        const std::vector<Held> atKill = heldNow(raw);
        const int buildingsLeft = static_cast<int>(LeftBuildings(folder).size());
        c.read(QDir(folder).filePath(c.targets.back()));
        const std::vector<Held> after = heldNow(settled);
        AgeHiddenFiles(folder);
        c.save(folder, [] {});
        QStringList saved;
        const std::vector<Held> afterSave = heldNow(saved);
        // The second list skips names with ".tanvo", so no file is counted twice.
        const QStringList leftAfterSave = LeftBuildings(folder) + LeftByTheEngine(folder);

        // n counts from 1 and the list from 0; a tick beyond those of the reference save is shown
        // as "?".
        const QString stepName = end == ChildEnd::Finished ? QStringLiteral("(none: the save finished)")
                                                           : steps.value(n - 1, QStringLiteral("?"));
        std::cout << c.name << " | kill " << n << ": " << stepName.toStdString()
                  << " | at the kill: " << raw.join(' ').toStdString() << ", " << buildingsLeft << " building file(s)"
                  << " | after the next read: " << settled.join(' ').toStdString()
                  << " | left after the next save: " << leftAfterSave.size() << std::endl;

        for (Held h : atKill)
            EXPECT_NE(h, Held::Other) << c.name << " n=" << n << ": " << raw.join(' ').toStdString();
        for (Held h : after)
            EXPECT_NE(h, Held::Other) << c.name << " n=" << n << ": " << settled.join(' ').toStdString();
        // Right after the kill a set may be part old and part new; once its last file has been
        // read, all must be the same.
        if (several) {
            EXPECT_TRUE(std::all_of(after.begin(), after.end(), [&](Held h) { return h == after.front(); }))
                << c.name << " n=" << n << ": " << settled.join(' ').toStdString();
        }
        EXPECT_TRUE(leftAfterSave.isEmpty()) << c.name << " n=" << n << ": " << leftAfterSave.join(' ').toStdString();
        for (Held h : afterSave)
            EXPECT_EQ(h, Held::New) << c.name << " n=" << n << ", after the next save: " << saved.join(' ').toStdString();
        if (end == ChildEnd::Finished) {
            // The runs before this one all died at their ticks, so finishing at n = 3 means two
            // kills.
            EXPECT_GE(n, 3) << c.name << ": the save was never killed";
            for (Held h : after)
                EXPECT_EQ(h, Held::New) << c.name;
            break;
        }
        // Ends the test if the save keeps dying: with 5 reference steps, n must stay below 110.
        ASSERT_LT(n, 2 * steps.size() + 100) << c.name;
    }
}
