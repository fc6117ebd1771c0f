#include "storage/FileLocks.h"

#include "storage/LockWait.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The program's lock byte: above the largest database (4294967294 pages of
// 64 KiB end below 2^48 bytes), far from the engine's lock bytes at 1 GB.
constexpr off_t kOwnLockOffset = off_t(1) << 48;
} // namespace

int OpenPlainFile(const QString& path, int flags, Links links)
{
    flags |= O_NONBLOCK | O_CLOEXEC;
    if (links == Links::NotFollowed)
        flags |= O_NOFOLLOW;
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    return fd;
}

QByteArray BytesAt(int fd, qint64 offset, qint64 count)
{
    QByteArray bytes(static_cast<qsizetype>(count), '\0');
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<size_t>(count - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(static_cast<qsizetype>(done));
    return bytes;
}

int ConflictingLock(int fd, off_t start, off_t length)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return -1;
    return probe.l_type;
}

LockTest TestWriteLock(int fd, off_t start, off_t length)
{
    const int type = ConflictingLock(fd, start, length);
    return type < 0 ? LockTest::Unknown : type == F_UNLCK ? LockTest::Free : LockTest::Held;
}

bool TakeOwnLock(int fd, bool wait, int* err, const QString& waitingFor)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kOwnLockOffset;
    lock.l_len = 1;
    // Asked again and again rather than waited for in the system, so that
    // the wait ends: a process stopped while it holds the lock, or anyone
    // else who may open the lock file, must not hold the program for ever;
    // and so that a wait on the window thread shows what it waits for.
    std::optional<LockWait> waiting;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR)
            continue;
        if (!wait || (errno != EAGAIN && errno != EACCES)) {
            *err = errno;
            return false;
        }
        if (!waiting)
            waiting.emplace(waitingFor, OwnLockPatience());
        if (!waiting->pause()) {
            *err = waiting->cancelled() ? ECANCELED : ETIMEDOUT;
            return false;
        }
    }
    return true;
}

std::chrono::milliseconds& OwnLockPatience()
{
    static std::chrono::milliseconds patience{60'000};
    return patience;
}

LockTest TestOwnLock(int fd)
{
    return TestWriteLock(fd, kOwnLockOffset, 1);
}
