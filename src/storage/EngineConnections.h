#pragma once
// The database engine's connections of this process, by the file they hold,
// and every descriptor the program itself opens on a data file or a name
// beside one.
//
// The engine locks a file with POSIX record locks (fcntl F_SETLK). Those
// belong to the process, not to the descriptor or the connection that took
// them: closing any descriptor of the file in the process drops every one of
// them, the engine's read lock in the middle of a read transaction included,
// whichever thread opened the descriptor. Another program could then commit
// in the middle of that read, or take the file for writing while this
// process believes it holds it. The engine's own Unix layer therefore keeps
// a descriptor it no longer needs open until its last connection of that
// file closes, and the program does the same: a descriptor opened through
// PlainFile is closed at once only while no connection of this process holds
// the file (by device and inode, whatever name it was opened by); else it is
// kept and closed with that file's last connection.
//
// Every connection of the engine the program opens goes through
// EngineConnection, which notes it before the engine can take any lock.
#include "storage/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

#include <sys/types.h>

struct sqlite3;

// A file on the disk, whatever its names.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileKey&) const = default;
    auto operator<=>(const FileKey&) const = default;
};

// A descriptor of a plain file (OpenPlainFile, FileLocks.h: never waits on
// what lies under the name), closed only when no connection of the engine
// in this process holds its file. While one does, a descriptor kept for the
// file (opened plainly for reading, or for reading and writing, as flags
// ask) is reused before another is opened, so that the descriptors kept for
// a file are never more than were in use at once.
class PlainFile {
public:
    PlainFile() = default;
    PlainFile(const QString& path, int flags, Links links = Links::NotFollowed);
    ~PlainFile() { close(); }
    PlainFile(PlainFile&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }
    PlainFile& operator=(PlainFile&& other) noexcept;
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The system's error number when it could not be opened (ENXIO: not a plain file).
    int error() const { return error_; }
    // Up to count bytes at offset; fewer at its end, none when it is not open.
    QByteArray bytesAt(qint64 offset, qint64 count) const;
    // Lets go of the descriptor (kept while a connection of this process holds the file).
    void close();

private:
    int fd_ = -1;
    int error_ = 0;
};

// The first count bytes of the plain file at path (fewer when it is
// shorter); empty when it is no plain file or cannot be read. Its descriptor
// goes as PlainFile's.
QByteArray FirstBytesOf(const QString& path, qint64 count, Links links = Links::NotFollowed);

// The first count bytes of the main database file of the connection db, read
// through the engine's own descriptor of the file it opened (whatever came
// under its name since); empty when they cannot be read.
QByteArray FirstBytesThrough(sqlite3* db, int count);

// Lets go of a descriptor the program opened on a data file or beside one:
// closed now, or, while a connection of this process holds its file, kept
// until the last of them closes.
void ReleaseDescriptor(int fd);

// Whether file is still the file at path (a link followed), as the file
// system itself says: a connection's file, which another file renamed over
// its name has taken the place of, is not.
bool IsFileAt(const FileKey& file, const QString& path);

// One connection of the engine, noted by the file it opened from its open
// to its close.
class EngineConnection {
public:
    EngineConnection();
    ~EngineConnection();
    EngineConnection(EngineConnection&& other) noexcept;
    EngineConnection& operator=(EngineConnection&& other) noexcept;
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    // What the engine said of an open that failed, before its handle closed:
    // its extended result code and the system's error number (0 when none).
    struct OpenFailure {
        int engineCode = 0;
        int systemErrno = 0;
    };
    // sqlite3_open_v2 of path with flags; the engine's result code. The
    // file noted is the one the connection opened: a name replaced during
    // the open is opened again. A failed open is told in failure, if given.
    int open(const QString& path, int flags, OpenFailure* failure = nullptr);
    // open, then the connection made safe for a file from anyone: the file's
    // schema is not trusted (nothing stored in it runs with more rights than
    // plain data) and the engine's defensive mode is on (no schema writes).
    int openUntrusted(const QString& path, int flags, OpenFailure* failure = nullptr);
    // openUntrusted of a read-only connection that writes nothing beside the
    // file either: the index of the file's log, where there is one, is
    // opened for reading only, and where no other connection keeps it the
    // engine builds it in its own memory. A reader of the engine would
    // otherwise make the index anew in place, which a full disk refuses:
    // the file is read through its log as it lies, whatever the disk takes.
    int openReadingAsItLies(const QString& path, OpenFailure* failure = nullptr);
    // openUntrusted of a read-only connection, as any reader of the engine
    // opens one; where the disk refuses it the index of the file's log
    // (full, failing), openReadingAsItLies.
    int openReading(const QString& path, OpenFailure* failure = nullptr);
    sqlite3* handle() const { return db_; }
    bool isOpen() const { return db_ != nullptr; }
    // Attaches the database file at path (an absolute path) to the
    // connection as schema, read-only unless writable, noted by its file as
    // the connection's own file is (it is held by this connection until the
    // connection closes); the engine's result code. Only outside a
    // transaction.
    int attach(const QString& path, const QString& schema, bool writable);
    // Closes the connection (its statements must be finalized); the
    // descriptors kept for its file are closed with the last one. False when
    // the engine could not close it.
    bool close();
    const FileKey& file() const { return file_; }
    // True while another connection of this process holds its file too.
    bool fileSharedInProcess() const;

    // A lock that another connection holds is waited for as the engine
    // waits by itself (its busy timeout), for patience at most (a wait of
    // the engine's patience: EnginePatience()), and on the window thread with
    // what it waits for shown after half a second (LockWait.h); without it
    // the engine does not wait.
    void waitAsTheEngineWaits();
    void waitAsTheEngineWaits(std::chrono::milliseconds patience);
    // The same for the lock of the file at path, one attached to the
    // connection, which the wait names.
    void waitAsTheEngineWaits(std::chrono::milliseconds patience, const QString& path);
    // True when the user cancelled the last wait.
    bool waitCancelled() const;

    struct Waiting; // the state of its waits, for the engine's busy handler

private:
    int open(const QString& path, int flags, bool indexReadOnly, OpenFailure* failure);

    sqlite3* db_ = nullptr;
    FileKey file_;
    QString path_;
    std::vector<FileKey> attached_;
    std::unique_ptr<Waiting> waiting_;
};

// How long a connection waits for a lock another connection holds: two
// seconds. Tests of a holder that never lets go shorten it.
std::chrono::milliseconds& EnginePatience();
// What is left of patience since began, never below nothing: the wait of a
// step that has spent some of it already.
std::chrono::milliseconds PatienceLeft(std::chrono::steady_clock::time_point began,
                                       std::chrono::milliseconds patience = EnginePatience());

// A connection to a building file of the program's own (BuiltBeside.h),
// written for reading alone until the file is complete: no syncs, and its
// journal in memory (a failed write still rolls back) unless the file is in
// write-ahead-log mode. Its file is put on the disk, whole, as it takes a
// name.
void WriteWithoutSyncs(sqlite3* db);

// True while a connection of the engine in this process holds the file at
// path (a link followed).
bool ConnectionOfThisProcessOn(const QString& path);

// Holds, through fd (open for reading and writing) of a file in which the
// engine finds no database, every byte of the engine's locks as its writer
// holds them to commit (the pending and reserved bytes and the shared
// range), as a lock of that descriptor (F_OFD_SETLK: closing another
// descriptor of the file drops nothing): no connection of the engine, of
// any program, can read or write a database in the file while it is held.
// False at once when a connection holds a lock there (the system's error
// number in errno). LetGoEngineLockBytes lets go of it (a descriptor kept
// for a connection of this process, ReleaseDescriptor, would keep it).
bool HoldEngineLockBytes(int fd);
void LetGoEngineLockBytes(int fd);

// Runs a journal_mode pragma on db (the query, or a change of the mode) and
// says whether the file is in write-ahead-log mode after it, as the engine
// answers; false, with the engine's code in rc, when it could not answer.
bool InLogModeAfter(sqlite3* db, const char* journalModePragma, int* rc);

// What other connections of the engine do with a database file, by the
// locks the engine places on it and on its log index. A connection of this
// process holds the file: Ours, and its locks are not tested (a test's
// descriptor would have to be closed).
enum class EngineUse {
    None,    // no connection holds a lock on it
    Reading, // connections hold only read locks (a read transaction; or the file open in write-ahead-log mode)
    Writing, // a connection holds the write lock or waits for it, or the file system cannot tell
    Ours,
};
EngineUse EngineUseOf(const QString& file);
