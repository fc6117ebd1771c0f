#include "storage/BuiltBeside.h"

#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/EngineFailures.h"
#include "storage/EngineHeaders.h"
#include "storage/JournalBeside.h"
#include "storage/JournalSettle.h"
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

// Why the source of a copy could not be opened (PlainFile's error number).
QString cannotOpenSource(const QString& source, int err)
{
    if (err == EMFILE || err == ENFILE)
        return NoDescriptorLeftReason(source, err);
    return QStringLiteral("The file %1 cannot be read: %2.")
        .arg(source,
             err == ENXIO ? QStringLiteral("it is not a plain file") : QString::fromLocal8Bit(std::strerror(err)));
}

// Why a data file to be copied could not be read through the engine, in
// words the user can act on (never the engine's own).
QString unreadableSource(const DatabaseError& e, const QString& source, const QString& verb)
{
    using Kind = DatabaseError::Kind;
    switch (e.kind()) {
    case Kind::Missing:
    case Kind::ClosedFolder:
    case Kind::NotADatabase: return e.message();
    case Kind::NoDescriptors: return NoDescriptorLeftReason(source, e.systemErrno() != 0 ? e.systemErrno() : EMFILE);
    case Kind::Busy: return JournalBesideMessage(source, {JournalBeside::State::Busy, QString()}, verb);
    case Kind::Damaged:
        return QStringLiteral("The file %1 cannot be %2: the database engine finds it damaged.").arg(source, verb);
    case Kind::InputOutput:
        // A read the disk failed names the disk and folder (EngineFailures.h).
        if (e.systemErrno() != 0)
            return QStringLiteral("The file %1 cannot be read: %2.")
                .arg(source, !e.cause().isEmpty() ? e.cause() : QString::fromLocal8Bit(std::strerror(e.systemErrno())));
        break;
    default: break;
    }
    // A cause the engine's codes and the file's place name (a folder that may
    // not be written, another user's log index, a full disk) is told as such.
    if (!e.cause().isEmpty())
        return e.message();
    return QStringLiteral("The file %1 cannot be read.").arg(source);
}

// A data file to be copied, read as the engine says it is committed: inside
// one read transaction of a connection of the engine, which no other
// program may write through while it lasts, and only through that
// connection or a descriptor of the very file it locked (another program
// may put another file under the name meanwhile).
class LockedSource {
public:
    // Takes the read lock on source (what lay beside it settled by the
    // caller); a write under way is waited for as the engine waits, and
    // beyond that refused, saying so with verb. True also for a file in which
    // the engine finds no database: nothing of the engine's to lock, and
    // isDatabase() false. Else false, with the reason in error.
    bool take(const QString& source, const QString& verb, QString* error)
    {
        // A name that leads to another file each time it is read: another
        // program is replacing it.
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                reading_.emplace(source, Database::Mode::ReadOnly, Database::Settling::Done, verb);
                lock_.emplace(*reading_);
                reading_->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
                log_ = reading_->scalar(QStringLiteral("PRAGMA journal_mode"))
                           .toString()
                           .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
            } catch (const ForeignJournalError& e) {
                letGo();
                return FailWith(error, e.message());
            } catch (const DatabaseError& e) {
                letGo();
                return (e.engineCode() & 0xff) == SQLITE_NOTADB || FailWith(error, unreadableSource(e, source, verb));
            }
            if (log_)
                return true;
            bytes_ = PlainFile(source, O_RDONLY, Links::Followed);
            if (!bytes_.isOpen()) {
                const int err = bytes_.error();
                letGo();
                return FailWith(error, cannotOpenSource(source, err));
            }
            struct stat st {};
            if (::fstat(bytes_.fd(), &st) == 0 && FileKey{st.st_dev, st.st_ino} == reading_->file())
                return true;
            letGo();
        }
        return FailWith(error, JournalBesideMessage(source, {JournalBeside::State::Busy, QString()}, verb));
    }

    bool isDatabase() const { return reading_.has_value(); }
    bool inWriteAheadLogMode() const { return log_; }
    Database& database() { return *reading_; }
    // A descriptor of the file the connection locked (rollback mode).
    const PlainFile& bytes() const { return bytes_; }

private:
    void letGo()
    {
        bytes_.close();
        lock_.reset();
        reading_.reset();
    }

    std::optional<Database> reading_;
    std::optional<ReadTransaction> lock_;
    PlainFile bytes_; // closed with the connection's last descriptor of the file
    bool log_ = false;
};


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

bool BuiltBeside::start(const QString& target, const QString& source, bool sync, QString* error,
                        const QString& busyVerb)
{
    if (!source.isEmpty()) {
        const PlainFile readable(source, O_RDONLY, Links::Followed);
        if (!readable.isOpen())
            return FailWith(error, cannotOpenSource(source, readable.error()));
    }
    // A data file is read under the engine's read lock; one in which the
    // engine finds no database has no lock of the engine to take.
    std::optional<LockedSource> locked;
    if (!busyVerb.isEmpty()) {
        locked.emplace();
        if (!locked->take(source, busyVerb, error))
            return false;
        if (!locked->isDatabase()) {
            locked.reset();
            holdsDatabase_ = false;
        }
    }
    int err = 0;
    if (!file_.create(target, &err))
        return FailWith(error, cannotBeWritten(err, target));
    // The content through the descriptor, so that the cause of a failure is known.
    if (locked && locked->inWriteAheadLogMode()) {
        if (!backUp(locked->database(), error, target, source))
            return false;
    } else if (locked) {
        if ((err = file_.copyFrom(locked->bytes())) != 0)
            return FailWith(error, cannotBeWritten(err, target));
    } else if (!source.isEmpty() && (err = file_.copyFrom(source)) != 0) {
        return FailWith(error, cannotBeWritten(err, target));
    }
    locked.reset();
    if (sync && !this->sync(target, error))
        return false;
    // A new file takes the target's permissions (made writable), or the
    // usual ones for a new file.
    QFile::setPermissions(file_.path(), QFile::exists(target) ? QFile::permissions(target) | QFile::WriteOwner
                                                              : QFile::ReadOwner | QFile::WriteOwner |
                                                                    QFile::ReadGroup | QFile::ReadOther);
    NoteSaveStep(SaveStep::Begun, target);
    return true;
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

bool BuiltBeside::replace(const QString& target, QString* error)
{
    if (!sync(target, error))
        return false;
    const auto rename = [&] {
        int err = 0;
        return file_.renameOver(target, &err) ? 0 : err;
    };
    if (!SettledThenUnderLocks(target, true, QStringLiteral("replaced"), rename, error))
        return false;
    NoteSaveStep(SaveStep::Replaced, target);
    return true;
}

// Every page of the database open in source, as its read transaction sees
// it, into the building file through the engine's backup.
bool BuiltBeside::backUp(SettledDatabase& source, QString* error, const QString& target, const QString& sourcePath)
{
    EngineConnection copy;
    int rc = copy.open(file_.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (rc == SQLITE_OK) {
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
