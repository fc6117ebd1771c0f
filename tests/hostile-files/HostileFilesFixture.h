#pragma once
// Hostile and damaged files built in code: a copy of a template filled with a
// small valid content, then altered with SQL as an attacker or a damaged
// disk would leave it.
#include "TestEnvironment.h"
#include "WorkerProcess.h"

#include "storage/TemplateFileSave.h"

#include <QString>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <vector>

#include <sys/types.h>

// A grouped length-frequency file of 3 samples (numbers 1, 2, 3, dated
// 15/1, 14/2 and 16/3/1990) by 5 classes (smallest midlength 10, interval
// 2), frequency 100 * sample + class, with the damage statements applied.
QString WriteLfq(const QString& folder, const QString& name, const QStringList& damage = {});

// The grouped file with the remarks given and no sample, built from the
// template as the editor's save builds it.
TemplateFileWriter GroupedWriter(const QString& remarks);

// A grouped file of 3 samples by 6,000 classes, every frequency with a
// fraction (so that a change of one is made in place, the record keeping its
// size), filling many pages.
QString WriteLargeLfq(const QString& folder, const QString& name);
// The statements that make the grouped file of WriteLfq one of 3 samples by
// classes classes, every frequency with a fraction (WriteLargeLfq: 6,000).
QStringList LargeLfqStatements(int classes);
// What those statements leave, as a save of a template writes it.
TemplateFileWriter LargeGroupedWriter(int classes);

// The program's hidden files in a folder (every name with ".tanvo" in it).
QStringList HiddenFilesIn(const QString& folder);

// Runs the statements on a file.
void Alter(const QString& file, const QStringList& statements);

// Makes the file's database use a write-ahead log, with nothing beside it
// once done (the engine's last connection checks the log in and removes it
// and its index).
void UseLog(const QString& file);

// What a write to source (SQL run inside a transaction, with so small a page
// cache that changed pages reach the file) leaves if it is killed before its
// commit: the file and its hot journal are copied to copy and copy-journal
// (replacing what is there) while the write runs, which is then rolled back.
void CopyMidWrite(const QString& source, const QString& copy, const char* sql);

// What a write to the grouped file at target by another program leaves when
// it is killed before its commit: the file itself half-written (the write
// grew it, its cache spilling changed pages), the original pages, page 1
// among them, in its journal beside it. scratch: a folder for the work.
void LeaveOwnHotJournal(const QString& target, const QString& scratch);

// A write by the engine (sql, run inside one transaction with so small a page
// cache that changed pages reach the file) in a child process, killed
// (SIGKILL) once the statements have run, before its commit: the file and
// its hot journal are left as a real kill leaves them.
void KillMidWrite(const QString& file, const char* sql);

// The page numbers of the records of the rollback journal at path, in their
// order (read from its records: page number, page, checksum, after each
// header padded to its sector size).
std::vector<quint32> JournalPageNumbers(const QString& journal, int pageSize);
// Whether it holds an original of page 1.
bool JournalHoldsPageOne(const QString& journal, int pageSize);

// A process of the program, forked, that reports to the test through a pipe
// (WorkerProcess.h): work is given report, which sends one letter for each
// event. With asNobody, the work runs as the user nobody when the test runs
// as root (whose rights would list and write any folder). For work that
// shows no window and starts no thread (the files' own routines): a window
// needs a FreshWorker.
class ForkedWorker : public WorkerProcess {
public:
    ForkedWorker(const std::function<QString(const std::function<void(char event)>& report)>& work, bool asNobody);
};

// Waits until a file is at path (another process's latch); false when none
// came within the guard.
bool WaitForFile(const QString& path);
// Gives the file or folder to the user nobody, when the test runs as root.
void GiveToNobody(const QString& path);

// Mounts a tmpfs of the given size (options such as "ro" appended) on the
// folder; false when the system does not allow it (not root, no mount
// namespace). The destructor unmounts it.
class ScopedTmpfs {
public:
    ScopedTmpfs(const QString& folder, const QString& options);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    // Makes a mounted tmpfs read-only (remount).
    bool makeReadOnly();

private:
    QString folder_;
    bool mounted_ = false;
};

// Fills the disk that holds file with it (made anew), to its last byte.
void FillDisk(const QString& file);

// The writes that the pass-through file system fails, as a failing disk
// fails them while its files still read: those of every file whose name
// begins with a dot (the program's new files) with hidden, and of every
// file named as one of names (the last part of its path: "catch.lfq",
// "catch.lfq-journal"); with error: EIO (every write and sync), ENOSPC
// (every write and sync, as a full disk) or EROFS (as a read-only disk: the
// file cannot be opened or made for writing, removed or renamed either).
struct FailingWrites {
    bool hidden = false;
    QStringList names;
    int error = EIO;
    // The files whose every read fails with an input/output error, by name
    // as names: a disk that can no longer read them.
    QStringList unreadable = {};
    // And every time of a file given in whole seconds (as FAT keeps them).
    bool wholeSecondTimes = false;
    // The error every sync of a folder fails with (EINVAL: a file system
    // that cannot sync one; EIO), its names kept as they are; 0: none fails.
    int folderSyncs = 0;
    // With a path (outside the mount), the writes chosen by hidden and names
    // fail only while a file is there: a test makes it at the call it
    // chooses, as a disk fills up or starts failing in the middle of a save.
    QString onlyWhile = {};
    // One call refused with error, as a disk refuses it: the nth write (or
    // sync, with sync) of the file named as name, counted from the mount;
    // with onward, every one after it too, until a file named mended is put
    // in the folder under the mount (the disk mended; a mount anew would
    // give every file another identity). Empty name: none.
    struct OneCall {
        QString name;
        bool sync = false;
        int nth = 1;
        bool onward = false;
        QString mended = {};
    };
    OneCall call = {};
};

// The pass-through file system of the tests (tanvo_passthrough_fs, built
// from libfuse3-dev) mounted on mountPoint over folder while it lives, in a
// fresh process (the test program has threads), failing the writes that
// failing names. Not mounted without the program, root rights or /dev/fuse.
class PassThroughMount {
public:
    PassThroughMount(const QString& folder, const QString& mountPoint, const FailingWrites& failing = {});
    // With failHiddenWrites, the program's new files fail with an input/output error.
    PassThroughMount(const QString& folder, const QString& mountPoint, bool failHiddenWrites)
        : PassThroughMount(folder, mountPoint, FailingWrites{failHiddenWrites, {}})
    {
    }
    ~PassThroughMount();
    PassThroughMount(const PassThroughMount&) = delete;
    PassThroughMount& operator=(const PassThroughMount&) = delete;
    bool mounted() const { return mounted_; }
    // Why it could not be mounted, for a test that skips.
    static QString unavailable();

private:
    bool isMountPoint() const;

    QString mountPoint_;
    pid_t pid_ = -1;
    bool mounted_ = false;
};
