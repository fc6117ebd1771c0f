#pragma once
// Opening the names beside a data file without ever waiting on them, and the
// locks the program takes there, the way the database engine takes its own.
//
// A name beside a data file may be anything another program or user put
// there: a FIFO or a device under the name of a journal, a record or a
// building file would hold an ordinary open until someone writes to it. So
// every such name is opened non-blocking, and used only when the descriptor
// is a plain file.
//
// The program's locks are open-file-description byte-range locks (fcntl
// F_OFD_*, Linux 3.15): they belong to the descriptor that took them, so a
// thread's lock excludes the other threads too, and closing another
// descriptor of the file drops nothing. They lie on bytes no data reaches (a
// database of the largest page size and page count ends below 2^48 bytes,
// and the engine's own locks lie at 1 GB), so that they never stop a read or
// a write of the data, also where the file system makes byte-range locks
// mandatory (SMB). A lock is taken on a descriptor opened for reading and
// writing (NFS sends a write lock only for one), a descriptor that nothing
// writes through; where only a test is needed, the lock is tested, never
// taken.
#include "storage/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <chrono>

#include <sys/types.h>

// Opens path (flags of open(2); O_NONBLOCK, O_CLOEXEC and, unless links are
// followed, O_NOFOLLOW are added) and returns the descriptor only when it is
// a plain file; else -1 with errno set (ENXIO when the name is anything but
// a plain file).
int OpenPlainFile(const QString& path, int flags, Links links = Links::NotFollowed);

// Reads up to count bytes at offset of the descriptor; fewer at its end.
QByteArray BytesAt(int fd, qint64 offset, qint64 count);

enum class LockTest {
    Free,    // nobody holds a lock that conflicts with a write lock there
    Held,    // someone does (this process too, through another descriptor)
    Unknown, // the file system cannot tell
};
// Whether a write lock on length bytes from start could be placed on the
// file of fd (length 0: to the end and beyond); nothing is taken.
LockTest TestWriteLock(int fd, off_t start, off_t length);
// The type of a lock that conflicts with such a write lock (F_RDLCK or
// F_WRLCK; F_UNLCK: none), or -1 when the file system cannot tell.
int ConflictingLock(int fd, off_t start, off_t length);

// The program's own lock: a write lock on the bytes the program keeps for
// it, on fd (opened for reading and writing). Without wait, false at once
// when another holds it; with it, waits for it (LockWait.h: on the window
// thread, showing after half a second that it waits for waitingFor, with
// Cancel), but never longer than OwnLockPatience() (a process of the program
// holds it for a rename; one that holds it longer is stopped, or no process
// of the program), and then gives ETIMEDOUT; ECANCELED when the user
// cancelled the wait. False, with the system's error number in err, when it
// is not taken.
bool TakeOwnLock(int fd, bool wait, int* err, const QString& waitingFor = QString());
// The longest wait for the program's lock: a minute. Tests of a holder that
// never lets go shorten it.
std::chrono::milliseconds& OwnLockPatience();
// Whether anyone holds the program's own lock on the file of fd.
LockTest TestOwnLock(int fd);
