#include "storage/EngineFailures.h"

#include "storage/FileIdentity.h"
#include "storage/JournalBeside.h"
#include "storage/OwnWrites.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The system's own words for its error number ("Input/output error").
QString systemWords(int error)
{
    char buffer[256] = {};
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// Whether the system's error number is the disk's refusal of a write: an
// input/output error, a full disk, a read-only one.
bool refusedByDisk(int systemErrno) { return systemErrno == EIO || systemErrno == EROFS || IsDiskFull(systemErrno); }

// The engine's writes: of pages into the file, its journal or its log, their
// syncs, cuts and removals (its reads, locks and maps are none).
bool isWriteFailure(int engineCode)
{
    switch (engineCode) {
    case SQLITE_IOERR:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_COMMIT_ATOMIC: return true;
    default: return false;
    }
}

// The system's error number of a write the disk refused, as the engine's
// codes tell it (0: no such write): one it could not make (its journal or log
// on a full or read-only disk), or a failed write (an input/output error where
// the system's number was not kept).
int refusedWrite(int engineCode, int systemErrno)
{
    const int primary = engineCode & 0xff;
    if (primary == SQLITE_CANTOPEN)
        return refusedByDisk(systemErrno) && systemErrno != EIO ? systemErrno : 0;
    if (!isWriteFailure(engineCode))
        return 0;
    if (systemErrno == 0)
        return EIO;
    return refusedByDisk(systemErrno) ? systemErrno : 0;
}

// A name beside the file that the engine must write and may not: its
// owner, when another user owns it.
QString notWritable(const QString& what, const QString& name)
{
    const FileIdentity id = IdentityOf(name);
    if (id.exists && id.owner != ::geteuid())
        return QStringLiteral("%1 %2 belongs to the user %3 and may not be written")
            .arg(what, native(name), UserName(id.owner));
    return QStringLiteral("%1 %2 may not be written").arg(what, native(name));
}

// The engine could not write, or could not open a file it must write: the
// name in its way, and why.
QString writeProtectionCause(const QString& file, int engineCode, int primary)
{
    const QString folder = QFileInfo(file).absolutePath();
    // A disk mounted read-only refuses every write, whoever may write the
    // names on it.
    const bool readOnlyDisk = OnReadOnlyDisk(file);
    const bool logMode = InWriteAheadLogMode(file);
    const QString index = LogIndexOf(file);
    const QString log = LogOf(file);
    // A file in write-ahead-log mode is read through its log's index, which
    // the engine makes beside it; a file in rollback mode is written through
    // a journal it makes there.
    if (engineCode == SQLITE_READONLY_DIRECTORY ||
        ((logMode || primary == SQLITE_READONLY) && !MayBeWritten(folder) && (!logMode || !IdentityOf(index).exists))) {
        if (logMode)
            return QStringLiteral("it is in write-ahead-log mode, and ") +
                   (readOnlyDisk ? DiskReadOnlyCause(file)
                                 : QStringLiteral("the folder %1 may not be written").arg(native(folder)));
        if (readOnlyDisk)
            return DiskReadOnlyCause(file);
        return QStringLiteral("the folder %1 may not be written, and the database engine keeps the file's journal "
                              "there while it writes the file")
            .arg(native(folder));
    }
    if (logMode && IdentityOf(index).exists && !MayBeWritten(index))
        return QStringLiteral("it is in write-ahead-log mode, and ") + notWritable(QStringLiteral("its index"), index);
    if (logMode && IdentityOf(log).exists && !MayBeWritten(log))
        return QStringLiteral("it is in write-ahead-log mode, and ") + notWritable(QStringLiteral("its log"), log);
    if (primary == SQLITE_READONLY && !MayBeWritten(file))
        return readOnlyDisk ? DiskReadOnlyCause(file) : QStringLiteral("it is write-protected");
    if (primary == SQLITE_READONLY)
        return QStringLiteral("the database engine could open it for reading only");
    return {};
}
} // namespace

QString UserName(std::uint32_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

bool IsDiskFull(int systemErrno)
{
#ifdef EDQUOT
    if (systemErrno == EDQUOT)
        return true;
#endif
    return systemErrno == ENOSPC;
}

EngineFailureKind KindOfEngineCodes(int code, int systemErrno)
{
    using Kind = EngineFailureKind;
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL)
        return Kind::DiskFull;
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) {
        // A call of the system failed: its reason first.
        if (IsDiskFull(systemErrno))
            return Kind::DiskFull;
        switch (systemErrno) {
        case EROFS: return Kind::WriteProtected;
        case EACCES:
        case EPERM: return Kind::NotReadable;
        case EMFILE:
        case ENFILE: return Kind::NoDescriptors;
        case ENOMEM: return Kind::NoMemory;
        default: return code == SQLITE_IOERR_NOMEM ? Kind::NoMemory : Kind::InputOutput;
        }
    }
    switch (primary) {
    case SQLITE_NOMEM: return Kind::NoMemory;
    case SQLITE_PERM: return Kind::NotReadable;
    case SQLITE_READONLY: return Kind::WriteProtected;
    case SQLITE_NOTADB: return Kind::NotADatabase;
    case SQLITE_CORRUPT: return Kind::Damaged;
    case SQLITE_BUSY: return Kind::Busy;
    case SQLITE_ERROR: return Kind::Refused;
    default: return Kind::Other;
    }
}

EngineFailureCause EngineFailureOn(const QString& path, int engineCode, int systemErrno)
{
    using Kind = EngineFailureKind;
    const int primary = engineCode & 0xff;
    const QString file = EngineFileOf(path);
    EngineFailureCause found{KindOfEngineCodes(engineCode, systemErrno), QString()};
    if (found.kind == Kind::DiskFull) {
        found.cause = DiskFullCause(file);
        return found;
    }
    // The engine may not write what it must, or could not open it for that:
    // a read of a file in write-ahead-log mode needs its log's index too.
    if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) {
        if (const QString cause = writeProtectionCause(file, engineCode, primary); !cause.isEmpty())
            return {Kind::WriteProtected, cause};
    }
    // A write the disk refused, into the file, its journal or its log, or a
    // journal or log it could not make: named by the file's folder, in the
    // words of every write the system refuses (a write the engine calls an
    // input/output error without the system's number is one).
    if (const QString disk = WriteRefusalCause(refusedWrite(engineCode, systemErrno), file); !disk.isEmpty())
        return {found.kind, disk};
    switch (found.kind) {
    case Kind::NotReadable: found.cause = QStringLiteral("you are not allowed to open it"); break;
    case Kind::InputOutput:
        // A read the disk failed, in the words of a write it failed; else
        // the system's words, the engine's only where the system gave no
        // reason.
        if (systemErrno == EIO || (systemErrno == 0 && engineCode == SQLITE_IOERR_READ))
            found.cause = DiskNotReadCause(file, EIO);
        else
            found.cause = systemErrno != 0 ? systemWords(systemErrno) : QString::fromUtf8(sqlite3_errstr(engineCode));
        break;
    case Kind::NoMemory: found.cause = systemWords(ENOMEM); break;
    case Kind::NoDescriptors: found.cause = systemWords(systemErrno); break;
    case Kind::NotADatabase:
    case Kind::Damaged: {
        // The engine reads a hot journal beside the name it was given only:
        // one beside another name of the file (a write through it killed)
        // is not seen, and the file reads half written.
        const FileIdentity id = IdentityOf(file);
        if (id.plain && id.links > 1)
            return {Kind::OtherName,
                    QStringLiteral("the database engine finds it damaged, and it has %1 names (hard links): if a write "
                                   "through another of them was interrupted, that write's journal lies beside that "
                                   "name, in its folder, and holds the file's last complete state. Please open the "
                                   "file once by that name, which undoes the write, and try again")
                        .arg(id.links)};
        break;
    }
    default: break;
    }
    return found;
}

QString DiskNotWrittenCause(const QString& path, int systemErrno)
{
    return QStringLiteral("the disk that holds the folder %1 could not be written (%2)")
        .arg(native(QFileInfo(path).absolutePath()), systemWords(systemErrno));
}

QString DiskNotReadCause(const QString& path, int systemErrno)
{
    return QStringLiteral("the disk that holds the folder %1 could not be read (%2)")
        .arg(native(QFileInfo(path).absolutePath()), systemWords(systemErrno));
}

bool OnReadOnlyDisk(const QString& path)
{
    // The file, or where it would be made.
    struct statvfs disk {};
    const QString there = QFileInfo::exists(path) ? path : QFileInfo(path).absolutePath();
    return ::statvfs(QFile::encodeName(there).constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
}

QString DiskReadOnlyCause(const QString& path)
{
    return QStringLiteral("the disk that holds the folder %1 is read-only").arg(native(QFileInfo(path).absolutePath()));
}

QString WriteRefusalCause(int systemErrno, const QString& path)
{
    if (IsDiskFull(systemErrno))
        return DiskFullCause(path);
    if (systemErrno == EROFS || ((systemErrno == EACCES || systemErrno == EPERM) && OnReadOnlyDisk(path)))
        return DiskReadOnlyCause(path);
    if (systemErrno == EACCES || systemErrno == EPERM)
        return QStringLiteral("the folder %1 is write-protected").arg(native(QFileInfo(path).absolutePath()));
    if (systemErrno == EIO)
        return DiskNotWrittenCause(path, systemErrno);
    return {};
}

int EngineSystemErrno(sqlite3* db)
{
    if (!db)
        return 0;
    if (const int kept = sqlite3_system_errno(db); kept != 0)
        return kept;
    // A write the program's file layer made late, refused as the commit
    // synced (OwnWrites.h).
    if (const int refused = OwnWriteRefused(db); refused != 0)
        return refused;
    // The last error of the file's own descriptor, then of its journal's or
    // log's (the one open now).
    int last = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &last) == SQLITE_OK && refusedByDisk(last))
        return last;
    sqlite3_file* beside = nullptr;
    last = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &beside) == SQLITE_OK && beside &&
        beside->pMethods && beside->pMethods->xFileControl(beside, SQLITE_FCNTL_LAST_ERRNO, &last) == SQLITE_OK &&
        refusedByDisk(last))
        return last;
    return 0;
}

QString DiskFullCause(const QString& path)
{
    return QStringLiteral("the disk that holds the folder %1 is full").arg(native(QFileInfo(path).absolutePath()));
}

bool SaysDiskFull(const QString& reason)
{
    const qsizetype at = reason.indexOf(QLatin1String(": the disk that holds the folder "));
    return at >= 0 && reason.endsWith(QLatin1String(" is full."));
}

QString CorruptedFileMessage(const QString& path)
{
    return QStringLiteral("The file %1 is corrupted or has the wrong data format. Please check and try again.")
        .arg(native(path));
}
