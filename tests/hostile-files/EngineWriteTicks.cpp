#include "EngineWriteTicks.h"

#include <sqlite3.h>

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// The engine's calls that write a file, as its Unix layer makes them:
// each call into the file watched (by its device and inode, whatever the
// descriptor) first calls the tick; a tick that ends the process stops the
// engine at that write, as a kill would.
struct WritesWatched {
    dev_t device = 0;
    ino_t inode = 0;
    std::function<void()> tick;
    sqlite3_syscall_ptr pwrite = nullptr;
    sqlite3_syscall_ptr pwrite64 = nullptr;
    sqlite3_syscall_ptr write = nullptr;
};
WritesWatched& Watched()
{
    static WritesWatched watched;
    return watched;
}

void TickIfWatched(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == Watched().device && st.st_ino == Watched().inode)
        Watched().tick();
}

ssize_t WatchedPwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    TickIfWatched(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(Watched().pwrite)(fd, buffer, count, offset);
}

ssize_t WatchedPwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    TickIfWatched(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(Watched().pwrite64)(fd, buffer, count,
                                                                                                offset);
}

ssize_t WatchedWrite(int fd, const void* buffer, size_t count)
{
    TickIfWatched(fd);
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(Watched().write)(fd, buffer, count);
}

} // namespace

void TickAtEveryWriteInto(const QString& path, std::function<void()> tick)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    WritesWatched& watched = Watched();
    watched.device = st.st_dev;
    watched.inode = st.st_ino;
    watched.tick = std::move(tick);
    sqlite3_vfs* unix = sqlite3_vfs_find(nullptr);
    ASSERT_TRUE(unix && unix->iVersion >= 3 && unix->xSetSystemCall);
    const struct {
        const char* name;
        sqlite3_syscall_ptr* original;
        sqlite3_syscall_ptr replacement;
    } calls[] = {
        {"pwrite", &watched.pwrite, reinterpret_cast<sqlite3_syscall_ptr>(WatchedPwrite)},
        {"pwrite64", &watched.pwrite64, reinterpret_cast<sqlite3_syscall_ptr>(WatchedPwrite64)},
        {"write", &watched.write, reinterpret_cast<sqlite3_syscall_ptr>(WatchedWrite)},
    };
    // Those the engine was built to use (pwrite or pwrite64, and write).
    int watchedCalls = 0;
    for (const auto& call : calls) {
        // The engine's own, from the first call on (a later one finds ours).
        if (!*call.original)
            *call.original = unix->xGetSystemCall(unix, call.name);
        if (!*call.original)
            continue;
        ASSERT_EQ(unix->xSetSystemCall(unix, call.name, call.replacement), SQLITE_OK) << call.name;
        ++watchedCalls;
    }
    ASSERT_GE(watchedCalls, 2);
}

