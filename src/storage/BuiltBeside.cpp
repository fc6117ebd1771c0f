#include "storage/BuiltBeside.h"

#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/EngineFailures.h"
#include "storage/EngineHeaders.h"
#include "storage/JournalBeside.h"
#include "storage/JournalSettle.h"
#include "storage/LockedSource.h"
#include "storage/LockWait.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString cannotBeWritten(int err, const QString& target)
{
    return WriteFailureReason(err, target, QStringLiteral("written"));
}

// Every page in one step of the backup, tried again while a lock it needs
// is held, as the engine waits for a lock; the engine's result.
int stepWhileBusy(sqlite3_backup* backup, const QString& source)
{
    std::optional<LockWait> wait;
    for (;;) {
        const int rc = sqlite3_backup_step(backup, -1);
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED)
            return rc;
        if (!wait)
            wait.emplace(WaitForHolderOf(source, false), EnginePatience());
        if (!wait->pause())
            return rc;
    }
}
} // namespace

QString DescribeWriteFailure(const QString& reason, const QString& building, const QString& target)
{
    if (reason.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)), Qt::CaseInsensitive) || SaysDiskFull(reason))
        return cannotBeWritten(ENOSPC, target.isEmpty() ? building : target);
    QString said = reason;
    if (!building.isEmpty())
        said.replace(QDir::toNativeSeparators(building), QDir::toNativeSeparators(target));
    return said;
}

bool BuiltBeside::start(const QString& target, const QString& source, QString* error)
{
    if (!source.isEmpty() && !SourceOpens(source, error))
        return false;
    int err = 0;
    if (!file_.create(target, &err))
        return FailWith(error, cannotBeWritten(err, target));
    // The content through the descriptor, so that the cause of a failure is known.
    if (!source.isEmpty() && (err = file_.copyFrom(source)) != 0)
        return FailWith(error, cannotBeWritten(err, target));
    finish(target);
    return true;
}

bool BuiltBeside::startCopyOf(const QString& target, LockedSource& source, QString* error)
{
    holdsDatabase_ = source.isDatabase();
    int err = 0;
    if (!file_.create(target, &err))
        return FailWith(error, cannotBeWritten(err, target));
    if (source.isDatabase() && source.inWriteAheadLogMode()) {
        if (!backUp(source.database(), error, target, source.path()))
            return false;
    } else if (source.isDatabase()) {
        if ((err = file_.copyFrom(source.bytes())) != 0)
            return FailWith(error, cannotBeWritten(err, target));
    } else if ((err = file_.copyFrom(source.path())) != 0) {
        return FailWith(error, cannotBeWritten(err, target));
    }
    source.letGo();
    finish(target);
    return true;
}

void BuiltBeside::finish(const QString& target)
{
    // A new file takes the target's permissions (made writable), or the
    // usual ones for a new file.
    QFile::setPermissions(file_.path(), QFile::exists(target) ? QFile::permissions(target) | QFile::WriteOwner
                                                              : QFile::ReadOwner | QFile::WriteOwner |
                                                                    QFile::ReadGroup | QFile::ReadOther);
    NoteSaveStep(SaveStep::Begun, target);
}

void BuiltBeside::takePageSizeOf(const QString& target)
{
    const auto pageSizeOf = [](const QString& file, Links links) {
        return ParseDatabaseHeader(FirstBytesOf(file, kDatabaseHeaderBytes, links), kDatabaseHeaderBytes).pageSize;
    };
    const std::uint32_t wanted = pageSizeOf(target, Links::Followed), built = pageSizeOf(path(), Links::NotFollowed);
    if (wanted == 0 || built == 0 || wanted == built)
        return;
    // Where it cannot be, the rows are written instead (CopyPagesInPlace).
    try {
        Database db(path());
        db.execute(QStringLiteral("PRAGMA page_size = %1").arg(wanted));
        db.execute(QStringLiteral("VACUUM"));
    } catch (const DatabaseError&) {
    }
}

bool BuiltBeside::sync(const QString& target, QString* error) const
{
    if (::fsync(file_.handle()) != 0 && errno != EINVAL)
        return FailWith(error, cannotBeWritten(errno, target));
    return true;
}

QString BuiltBeside::shortWriteReason(const QString& target) const
{
    const int fd = file_.handle();
    int err = 0;
    if (::lseek(fd, 0, SEEK_END) < 0) {
        err = errno;
    } else {
        // A disk with a few blocks left takes part of it: the writes go on
        // until one is refused or 64 KiB are taken.
        static const char block[4096] = {};
        for (int written = 0; written < 16 && err == 0; ++written) {
            errno = 0;
            if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block))
                err = errno != 0 ? errno : ENOSPC; // a short write: the disk had no more room
        }
        if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL)
            err = errno;
    }
    return WriteFailureReason(err, target, QStringLiteral("written"));
}

bool BuiltBeside::takeNewName(const QString& target, int* err)
{
    if (::fsync(file_.handle()) != 0 && errno != EINVAL) {
        *err = errno;
        return false;
    }
    if (!file_.renameToNewName(target, err))
        return false;
    NoteSaveStep(SaveStep::Replaced, target);
    return true;
}

bool BuiltBeside::replace(const QString& target, QString* error, RenameOver over, bool* dataFile,
                          const FileIdentity* asFound)
{
    if (dataFile)
        *dataFile = false;
    if (!sync(target, error))
        return false;
    const auto rename = [&](const FoundUnchanged& unchanged) {
        if (const FileIdentity there = IdentityOf(target);
            asFound && there.exists && !FoundFileUnchanged(there, *asFound))
            return kFoundPutBack; // nothing renamed: another program's file now
        int err = 0;
        if (file_.renameOver(target, &err, unchanged))
            return 0;
        return err == 0 ? kFoundPutBack : err;
    };
    switch (SettledThenUnderLocks(target, true, QStringLiteral("replaced"), rename, error, over)) {
    case UnderLocks::Done: NoteSaveStep(SaveStep::Replaced, target); return true;
    case UnderLocks::DataFile:
        if (dataFile)
            *dataFile = true;
        return false;
    default: return false;
    }
}

// Every page of the database open in source, as its read transaction sees
// it, into the building file through the engine's backup.
bool BuiltBeside::backUp(SettledDatabase& source, QString* error, const QString& target, const QString& sourcePath)
{
    EngineConnection copy;
    int rc = copy.open(file_.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (rc == SQLITE_OK) {
        // Put on the disk as it takes a name, or read by a target's own write.
        WriteWithoutSyncs(copy.handle());
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        rc = backup ? stepWhileBusy(backup, sourcePath) : sqlite3_errcode(copy.handle());
        const int finished = sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE)
            rc = finished;
    }
    const int systemError = copy.isOpen() ? sqlite3_system_errno(copy.handle()) : 0;
    if (!copy.close() && rc == SQLITE_OK)
        rc = SQLITE_IOERR;
    if (rc == SQLITE_OK)
        return true;
    if ((rc & 0xff) == SQLITE_FULL)
        return FailWith(error, cannotBeWritten(ENOSPC, target));
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return FailWith(error, JournalBesideMessage(sourcePath, {JournalBeside::State::Busy, QString()},
                                                    QStringLiteral("copied")));
    return FailWith(error, cannotBeWritten(systemError, target));
}
