#include "storage/TemplateFileSave.h"

#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/EngineFailures.h"
#include "storage/EngineWriteLock.h"
#include "storage/FilePaths.h"
#include "storage/HiddenFiles.h"
#include "storage/InterruptedSaves.h"
#include "storage/JournalSettle.h"
#include "storage/LockWait.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"
#include "storage/TemplatePath.h"
#include "storage/WriteHooks.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString folderOf(const QString& target) { return QFileInfo(target).absolutePath(); }

QString cannotBeWritten(int err, const QString& target)
{
    return WriteFailureReason(err, target, QStringLiteral("written"));
}

// The writer's own reason, unless the engine said the disk was full; a
// reason that names the building file names the target it was built for.
QString describeWriteFailure(const QString& reason, const QString& building = QString(),
                             const QString& target = QString())
{
    if (reason.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)), Qt::CaseInsensitive) || SaysDiskFull(reason))
        return cannotBeWritten(ENOSPC, target.isEmpty() ? building : target);
    QString said = reason;
    if (!building.isEmpty())
        said.replace(QDir::toNativeSeparators(building), QDir::toNativeSeparators(target));
    return said;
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
        if (e.systemErrno() != 0)
            return QStringLiteral("The file %1 cannot be read: %2.")
                .arg(source, QString::fromLocal8Bit(std::strerror(e.systemErrno())));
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

// A building file of the target, filled from a source and locked while the
// save runs, and removed unless it was renamed over the target.
class Building {
public:
    // Creates the file beside target with the content of source (none: an
    // empty file); sync puts it on the disk before it may replace the target
    // (where no database commit will do so later). A data file given a verb
    // ("copied") is copied as the engine says it is committed, inside one
    // read transaction of the engine (a write under way is waited for as the
    // engine waits, and beyond that the copy is refused, saying so with the
    // verb): of a file in rollback mode its bytes, read through a descriptor
    // of the file locked, which no other program may write while the read
    // lasts; of one in write-ahead-log mode, whose latest commits may lie in
    // its log, every page through the engine's backup (LockedSource).
    bool start(const QString& target, const QString& source, bool sync, QString* error,
               const QString& busyVerb = QString())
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
            if (!locked->isDatabase())
                locked.reset();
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
        // The new file takes the target's permissions (made writable), or the
        // usual ones for a new file.
        QFile::setPermissions(file_.path(), QFile::exists(target) ? QFile::permissions(target) | QFile::WriteOwner
                                                                  : QFile::ReadOwner | QFile::WriteOwner |
                                                                        QFile::ReadGroup | QFile::ReadOther);
        NoteSaveStep(SaveStep::Begun, target);
        return true;
    }

    const QString& path() const { return file_.path(); }

    // Puts what was written into the file, by any path, on the disk.
    bool sync(const QString& target, QString* error) const
    {
        if (::fsync(file_.handle()) != 0 && errno != EINVAL)
            return FailWith(error, cannotBeWritten(errno, target));
        return true;
    }

    // The file stays where it is when this object goes (a save of several
    // files interrupted after its record was written: the next save or read
    // puts it in place).
    void keep() { file_.keep(); }

    // Replaces target in one step; the last of two simultaneous saves wins.
    // A journal that an interrupted write left beside the target belongs to
    // the file there now: it is rolled back into that file first, for beside
    // the new file the engine would roll it back into the new one and damage
    // it. One that cannot be rolled back (no file left for it, a live writer)
    // is named, and the target left as it is. The last check and the rename
    // are one step for every process of the program (FolderReplaceLock).
    bool replace(const QString& target, QString* error)
    {
        const auto rename = [&] {
            int err = 0;
            return file_.renameOver(target, &err) ? 0 : err;
        };
        if (!SettledThenUnderLocks(target, true, QStringLiteral("replaced"), rename, error))
            return false;
        NoteSaveStep(SaveStep::Replaced, target);
        return true;
    }

private:
    // Every page of the database open in source, as its read transaction
    // sees it, into the building file through the engine's backup.
    bool backUp(Database& source, QString* error, const QString& target, const QString& sourcePath)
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

    // Every page in one step of the backup, tried again while a lock it
    // needs is held, as the engine waits for a lock; the engine's result.
    static int stepWhileBusy(sqlite3_backup* backup, const QString& source)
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

    BuildingFile file_;
};

bool checkTarget(const QString& target, QString* error)
{
    const QFileInfo info(target);
    if (!info.dir().exists())
        return FailWith(error, QStringLiteral("The file %1 cannot be %2: the folder %3 does not exist.")
                                   .arg(target, SaidVerb(QStringLiteral("written")),
                                        QDir::toNativeSeparators(info.absolutePath())));
    if (info.exists() && !info.isFile())
        return FailWith(error, QStringLiteral("%1 is not a file.").arg(target));
    if (info.exists() && !info.isWritable())
        return FailWith(error, QStringLiteral("The file %1 is write-protected.").arg(target));
    return true;
}

// Whether a write puts new content in place of what the file holds, changes
// the file in place and keeps the rest of it, or deletes it (which the user
// has just asked for).
enum class Writes { NewContent, InPlace, Deletion };

// The one way into a data file: an existing file that new content would
// replace is asked about unless the user has agreed already, the windows
// that hold it are asked next (a refusal writes nothing), and they read it
// again once write has replaced it.
bool writeInto(const QString& path, QString* error, const std::function<bool()>& write,
               Writes writes = Writes::NewContent)
{
    const bool deletion = writes == Writes::Deletion;
    if (writes == Writes::NewContent && !MayReplaceDataFile(path, error))
        return false;
    if (!(deletion ? MayDeleteDataFile(path) : MayWriteIntoDataFile(path)))
        return FailWith(error, DeclinedWriteReason());
    if (!write())
        return false;
    if (deletion)
        DataFileDeleted(path);
    else
        DataFileWritten(path);
    return true;
}

// What lies beside the source of a copy is settled as a read settles it: a
// journal or log that a live connection of another program holds is that
// program's, which the copy's read lock waits for as the engine waits, or
// reads as the engine does (the log of a file in write-ahead-log mode that
// another program keeps open holds its commits). Anything else that cannot
// be settled refuses the copy, naming it.
bool sourceAllowsCopy(const QString& source, QString* error)
{
    const JournalBeside beside = SettleJournalWaiting(source, true);
    if (ReadableAsItLies(beside))
        return true;
    return FailWith(error, JournalBesideMessage(source, beside, QStringLiteral("copied")));
}

// The stamp of the file just committed through db, for the next write to
// rest on, taken from what the commit left (ContentDigest and the bytes are
// not read where the version tells): under the read lock taken right after
// the commit, when no other connection committed in between (the engine's
// data version, read inside the write transaction, is the same). In the
// rollback mode the read lock keeps every writer out. A file in
// write-ahead-log mode first has the log checked into it and emptied, where
// no other connection is in the way (nothing waits for one): the file then
// holds the commit, and its version moves at the next commit into the log.
// Where that cannot be done, the content the read transaction sees is the
// stamp. Else of a content not known.
FileStamp stampAfterCommit(SettledDatabase& db, const QString& target, qint64 version, bool writeAheadLog)
{
    try {
        bool logEmptied = false;
        if (writeAheadLog) {
            db.waitForLocks(false);
            int logFrames = -1, checkedIn = -1;
            logEmptied = sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                                   &checkedIn) == SQLITE_OK &&
                         logFrames == 0;
            db.waitForLocks(true);
        }
        const ReadTransaction read(db);
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != version)
            return FileStamp::OfWrittenContent(target, {});
        if (!writeAheadLog)
            return FileStamp::OfOwnCommit(target);
        if (logEmptied) {
            // A writer of another program may commit into the log meanwhile:
            // the version is of this commit only while the log holds none.
            FileStamp stamp = FileStamp::OfOwnCommit(target);
            if (stamp.isKnown())
                return stamp;
        }
        return FileStamp::OfWrittenContent(target, ContentDigest(db.handle()));
    } catch (const DatabaseError&) {
    }
    return FileStamp::OfWrittenContent(target, {});
}

// The locks of a save of several files, taken all or none: every target
// folder's replace lock and every target's engine write lock. Each is tried
// without a wait; where one is held by another party, every lock taken is
// let go, that one is waited for (holding nothing else) and the others are
// tried again without a wait, within the engine's patience for the
// engine's locks, so that no wait holds a lock another party needs (another
// program that takes the same files in another order is never kept waiting
// for this save's patience, nor this save for its). The engine's locks are
// then checked to hold the files at the names.
class SetLocks {
public:
    // False, with the target whose lock could not be taken and the reason,
    // when they could not all be taken; nothing is held then.
    bool take(const std::vector<QString>& targets, QString* failedTarget, QString* error)
    {
        std::vector<QString> files = targets;
        std::sort(files.begin(), files.end());
        std::vector<QString> folders;
        for (const QString& file : files)
            folders.push_back(folderOf(file));
        std::sort(folders.begin(), folders.end());
        folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
        // The locks in one order: the folders', then the files'.
        const std::size_t count = folders.size() + files.size();
        const auto began = std::chrono::steady_clock::now();
        std::size_t waitFor = count; // count: none to wait for
        for (int replaced = 0;;) {
            letGo();
            const auto takeOne = [&](std::size_t n, bool wait) {
                if (n < folders.size()) {
                    folders_.push_back(std::make_unique<FolderReplaceLock>(folders[n], wait));
                    return folders_.back()->held() ? Taken::Held : folders_.back()->busy() ? Taken::Busy : Taken::Failed;
                }
                const QString& file = files[n - folders.size()];
                engines_.emplace_back(file, std::make_unique<EngineWriteLock>(
                                                file, wait ? PatienceLeft(began) : std::chrono::milliseconds(0)));
                const EngineWriteLock& lock = *engines_.back().second;
                return lock.held() ? Taken::Held : lock.busy() && !wait ? Taken::Busy : Taken::Failed;
            };
            const auto refuse = [&](std::size_t n) {
                if (n < folders.size()) {
                    const FolderReplaceLock& lock = *folders_.back();
                    *failedTarget = *std::find_if(files.begin(), files.end(),
                                                  [&](const QString& f) { return folderOf(f) == folders[n]; });
                    FailWith(error, FolderLockRefusal(lock, *failedTarget));
                } else {
                    *failedTarget = files[n - folders.size()];
                    FailWith(error, engines_.back().second->refusalMessage(QStringLiteral("replaced")));
                }
                letGo();
                return false;
            };
            if (waitFor < count && takeOne(waitFor, true) != Taken::Held)
                return refuse(waitFor);
            std::size_t busy = count;
            for (std::size_t n = 0; n < count && busy == count; ++n) {
                if (n == waitFor)
                    continue;
                switch (takeOne(n, false)) {
                case Taken::Held: break;
                case Taken::Busy: busy = n; break;
                case Taken::Failed: return refuse(n);
                }
            }
            if (busy < count) {
                waitFor = busy;
                continue;
            }
            // Another save may have renamed its file over a name meanwhile:
            // the locks are taken again on the files now there.
            const bool moved = std::any_of(engines_.begin(), engines_.end(), [](const auto& held) {
                return held.second->connection() && !IsFileAt(held.second->file(), held.first);
            });
            if (!moved)
                return true;
            waitFor = count;
            if (++replaced == 5) {
                *failedTarget = files.front();
                letGo();
                return FailWith(error, JournalBesideMessage(*failedTarget, {JournalBeside::State::Busy, QString()},
                                                            QStringLiteral("replaced")));
            }
        }
    }

    // The connection that holds target's lock (null when nothing was locked).
    sqlite3* connectionOf(const QString& target) const
    {
        for (const auto& held : engines_)
            if (held.first == target)
                return held.second->connection();
        return nullptr;
    }

private:
    enum class Taken { Held, Busy, Failed };
    void letGo()
    {
        engines_.clear();
        folders_.clear();
    }

    std::vector<std::unique_ptr<FolderReplaceLock>> folders_;
    std::vector<std::pair<QString, std::unique_ptr<EngineWriteLock>>> engines_;
};

// A part of a save: its target and how its new file is built.
struct PartPlan {
    QString target;       // the file the path resolves to
    QString templatePath; // empty: built from nothing
};

// sync: every new file is flushed to the disk before it replaces its target.
bool savePartsFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, bool sync,
                           QString* error)
{
    QString firstFailure;
    const auto failAt = [&](TemplateFilePart& part, const QString& reason) {
        part.error = reason;
        if (firstFailure.isEmpty())
            firstFailure = reason;
    };
    std::vector<PartPlan> plans(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TemplateFilePart& part = parts[i];
        part.written = false;
        part.error.clear();
        plans[i].templatePath = TemplateFilePath(part.fileType);
        if (!QFileInfo(plans[i].templatePath).isFile()) {
            failAt(part, QStringLiteral("The template %1 cannot be found.").arg(plans[i].templatePath));
            continue;
        }
        plans[i].target = FileBehindLinks(part.path);
        QString reason;
        if (!checkTarget(plans[i].target, &reason))
            failAt(part, reason);
    }
    if (!firstFailure.isEmpty())
        return FailWith(error, firstFailure);
    QStringList targets;
    for (const PartPlan& plan : plans)
        targets << plan.target;
    SettleLeftBeside(targets);

    // Every file is asked about before any is built: an existing file that
    // nobody agreed to replace, then the windows that hold it.
    std::vector<std::size_t> going;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TemplateFilePart& part = parts[i];
        const WritesFileType type(part.fileType);
        QString reason;
        if (!MayReplaceDataFile(part.path, &reason))
            part.error = reason;
        else if (!MayWriteIntoDataFile(part.path))
            part.error = DeclinedWriteReason();
        else {
            going.push_back(i);
            continue;
        }
        if (!IsDeclinedWrite(part.error)) {
            failAt(part, part.error);
            return FailWith(error, firstFailure);
        }
        if (whenKept == WhenOneIsKept::WriteNone) {
            if (error)
                *error = part.error;
            return false;
        }
    }

    // A save of several files killed half-way is finished by the next read
    // from the records it leaves, found by listing the folder: in a folder
    // that may not be listed it would stay half done.
    if (going.size() > 1)
        for (const std::size_t i : going)
            if (!FolderCanBeListed(folderOf(plans[i].target))) {
                failAt(parts[i], QStringLiteral("The files cannot be saved together in the folder %1: it may not be "
                                                "listed, and a save of several files interrupted there could not be "
                                                "finished. Please allow the folder to be read, or choose another "
                                                "folder.")
                                     .arg(QDir::toNativeSeparators(folderOf(plans[i].target))));
                return FailWith(error, firstFailure);
            }

    // Every new file is built; a failure of any leaves every target as it was.
    std::vector<std::unique_ptr<Building>> buildings;
    // What each holds, for a write that rests on a read (ReadBasis.h): the
    // next write rests on it.
    std::vector<FileStamp> built;
    for (const std::size_t i : going) {
        TemplateFilePart& part = parts[i];
        const PartPlan& plan = plans[i];
        auto building = std::make_unique<Building>();
        QString reason;
        if (!building->start(plan.target, plan.templatePath, sync, &reason)) {
            failAt(part, reason);
            return FailWith(error, firstFailure);
        }
        QString writeError;
        if (part.write && !part.write(building->path(), &writeError)) { // an exception leaves no copy behind either
            failAt(part, describeWriteFailure(writeError, building->path(), plan.target));
            return FailWith(error, firstFailure);
        }
        NoteSaveStep(SaveStep::Built, plan.target);
        built.push_back(WritesRestOnAnyRead() ? FileStamp::OfNewFile(plan.target, building->path()) : FileStamp());
        buildings.push_back(std::move(building));
    }
    // A journal beside a target is settled or refused before any is replaced.
    for (const std::size_t i : going) {
        QString reason;
        if (!JournalAllows(plans[i].target, QStringLiteral("replaced"), &reason)) {
            failAt(parts[i], reason);
            return FailWith(error, firstFailure);
        }
    }

    // Every target is taken from other programs before the record makes the
    // set one that must be finished: a target that another program is
    // writing refuses the set now, while nothing is in its place, never
    // later over that program's commit. The locks are taken all or none
    // (SetLocks), and held until the last rename.
    SetLocks setLocks;
    if (going.size() > 1) {
        std::vector<QString> setTargets;
        for (const std::size_t i : going)
            setTargets.push_back(plans[i].target);
        QString failedTarget, reason;
        if (!setLocks.take(setTargets, &failedTarget, &reason)) {
            const auto failed = std::find_if(going.begin(), going.end(),
                                             [&](std::size_t i) { return plans[i].target == failedTarget; });
            failAt(parts[failed == going.end() ? going.front() : *failed], reason);
            return FailWith(error, firstFailure);
        }
        // A set is not asked about half-way: a target that no longer
        // holds what the save rests on refuses it now.
        for (std::size_t k = 0; k < going.size(); ++k) {
            const QString& target = plans[going[k]].target;
            QString refusal;
            if (CheckReadBasis(target, setLocks.connectionOf(target), &refusal) != ReadBasisCheck::Holds) {
                failAt(parts[going[k]], refusal.isEmpty() ? ChangedSinceReadReason(target) : refusal);
                return FailWith(error, firstFailure);
            }
        }
    }

    // All complete: once the record of the set is beside every target, the
    // set is put in place even if this save is killed.
    QStringList records;
    if (going.size() > 1) {
        std::vector<SetFile> files;
        for (std::size_t k = 0; k < going.size(); ++k)
            files.push_back({buildings[k]->path(), plans[going[k]].target});
        QString failedTarget;
        int err = 0;
        records = WriteSetRecords(
            files, [](const QString& target) { NoteSaveStep(SaveStep::Recorded, target); }, &failedTarget, &err);
        if (records.isEmpty()) {
            failAt(parts[going.front()], cannotBeWritten(err, failedTarget));
            return FailWith(error, firstFailure);
        }
    }
    for (std::size_t k = 0; k < going.size(); ++k) {
        TemplateFilePart& part = parts[going[k]];
        QString reason;
        if (!buildings[k]->replace(plans[going[k]].target, &reason)) {
            failAt(part, reason);
            if (!records.isEmpty()) {
                // The rest stays for the next save or read to put in place.
                for (std::size_t rest = k; rest < going.size(); ++rest)
                    buildings[rest]->keep();
            }
            return FailWith(error, firstFailure);
        }
        part.written = true;
        if (!built[k].path().isEmpty())
            NoteWritten(built[k].renamedIntoPlace());
    }
    if (!records.isEmpty()) {
        OwnSet done;
        done.records = records;
        RemoveSet(done, false);
        for (const QString& r : records)
            NoteSaveStep(SaveStep::Settled, r);
    }
    for (const std::size_t i : going) {
        const WritesFileType type(parts[i].fileType);
        DataFileWritten(parts[i].path);
    }
    if (error)
        error->clear();
    return true;
}

bool saveFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write, bool sync,
                      QString* error)
{
    std::vector<TemplateFilePart> parts;
    parts.emplace_back(path, fileType, write);
    return savePartsFromTemplate(parts, WhenOneIsKept::WriteNone, sync, error);
}
} // namespace

bool SaveFilesFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, QString* error)
{
    return savePartsFromTemplate(parts, whenKept, false, error);
}

bool ReplaceFileWhole(const QString& path, const WholeFileWriter& fill, QString* error)
{
    const QString target = FileBehindLinks(path);
    if (!checkTarget(target, error))
        return false;
    SettleLeftBeside({target});
    Building building;
    if (!building.start(target, QString(), false, error))
        return false;
    QString reason;
    if (!fill(building.path(), &reason))
        return FailWith(error, reason.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(path) : reason);
    if (!building.sync(target, error))
        return false;
    NoteSaveStep(SaveStep::Built, target);
    return building.replace(target, error);
}

bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error)
{
    // The writer's database commit puts the file on the disk.
    return saveFromTemplate(path, fileType, write, false, error);
}

TemplateFileWriter WriterInOneTransaction(std::function<void(Database&)> write)
{
    return [write = std::move(write)](const QString& building, QString* writeError) {
        try {
            Database db(building);
            Transaction transaction(db);
            write(db);
            transaction.commit();
            return true;
        } catch (const DatabaseError& e) {
            if (writeError)
                *writeError = e.message();
            return false;
        }
    };
}

bool WriteFileFromTemplate(const QString& path, const QString& fileType, const std::function<void(Database&)>& write,
                           QString* error)
{
    return SaveFileFromTemplate(path, fileType, WriterInOneTransaction(write), error);
}

bool ChangeFileInPlace(const QString& path, const std::function<void(Database&)>& change, QString* error,
                       const QString& verb)
{
    const QString target = FileBehindLinks(path);
    if (!QFileInfo(target).isFile())
        return FailWith(error, QStringLiteral("The file %1 cannot be found.").arg(target));
    if (!checkTarget(target, error))
        return false;
    SettleLeftBeside({target});
    enum class Change { Done, Failed, Changed, Replaced };
    const auto changeOnce = [&] {
        Database db;
        try {
            // What a killed write left is settled first (the engine's own
            // journal of a change killed half-way among it); a writer at work
            // is waited for by the transaction, as the engine waits.
            db.open(target, Database::Mode::ReadWrite, Database::Settling::Journal, verb);
            // The change stays in the engine's cache until its commit, which
            // writes the file's first page before any other: a kill leaves a
            // journal that changed nothing, or one whose write the file's
            // first page shows, which the next settle judges the file's own
            // (JournalBeside.h) and undoes without a copy to go back to.
            db.execute(QStringLiteral("PRAGMA cache_spill = OFF"));
            Transaction transaction(db);
            // The file locked is the one at the name: a save that renamed
            // another file over it while this one waited for the lock has
            // put that file in its place, which is opened and locked again.
            if (!IsFileAt(db.file(), target))
                return Change::Replaced;
            // Under the write lock no other program commits: the change is
            // made only into the file it rests on (ReadBasis.h).
            switch (CheckReadBasis(target, db.handle(), error)) {
            case ReadBasisCheck::Holds: break;
            case ReadBasisCheck::Refused: return Change::Failed;
            case ReadBasisCheck::Changed: return Change::Changed; // asked once the lock is let go
            }
            change(db);
            if (!WritesRestOnAnyRead()) {
                transaction.commit();
                return Change::Done;
            }
            // What the change leaves the file holding, for the next write to
            // rest on: in write-ahead-log mode the content (the log moves
            // bytes at every close); else the bytes, read right after the
            // commit when the engine says that no other program committed
            // in between.
            const bool writeAheadLog = db.scalar(QStringLiteral("PRAGMA journal_mode"))
                                           .toString()
                                           .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
            const qint64 version = db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
            transaction.commit();
            NoteWritten(stampAfterCommit(db, target, version, writeAheadLog));
            return Change::Done;
        } catch (const ForeignJournalError& e) {
            FailWith(error, e.message());
        } catch (const DatabaseError& e) {
            // A failure of the engine, in the open or in the change, names
            // the file and what is in the way (the folder, the log's index,
            // the disk, its other names: EngineFailures.h); the change's own
            // reason (a value the file refuses) stands as it is.
            FailWith(error, e.message());
        }
        return Change::Failed;
    };
    return writeInto(path, error, [&] {
        for (int replaced = 0;;) {
            switch (changeOnce()) {
            case Change::Done: return true;
            case Change::Failed: return false;
            case Change::Changed:
                if (!MayWriteOverChange(target, verb, error))
                    return false;
                break;
            case Change::Replaced:
                // Replaced at every turn: another program is at work on it.
                if (++replaced == 3)
                    return FailWith(error, JournalBesideMessage(target, {JournalBeside::State::Busy, QString()}, verb));
                break;
            }
        }
    }, Writes::InPlace);
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return FailWith(error, QStringLiteral("The file %1 cannot be found.").arg(source));
    const QString resolved = FileBehindLinks(target);
    const QFileInfo to(resolved);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    if (!checkTarget(resolved, error))
        return false;
    // The source is read as its readers read it: what a save killed there
    // left is settled first, with the target's (a folder of both listed
    // once), and an interrupted write into it is rolled back, or the copy
    // would hold its half.
    SettleLeftBeside({resolved, FileBehindLinks(source)});
    if (!sourceAllowsCopy(source, error))
        return false;
    return writeInto(target, error, [&] {
        Building building;
        return building.start(resolved, source, true, error, QStringLiteral("copied")) &&
               building.replace(resolved, error);
    });
}

bool CreateEmptyFileFromTemplate(const QString& path, const QString& fileType, QString* error)
{
    return saveFromTemplate(
        path, fileType, [](const QString&, QString*) { return true; }, true, error);
}

bool DeleteDataFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return FailWith(error, QStringLiteral("The file %1 cannot be found.").arg(path));
    if (!info.isSymLink() && !info.isFile())
        return FailWith(error, QStringLiteral("%1 is not a file.").arg(path));
    return writeInto(path, error, [&] {
        const QString name = info.absoluteFilePath();
        const auto remove = [&] {
            if (::remove(QFile::encodeName(name).constData()) == 0)
                return 0;
            const int err = errno;
            FailWith(error, WriteFailureReason(err, name, QStringLiteral("deleted")));
            return -1;
        };
        // A link goes alone: the file it points to, and its journals, stay.
        if (info.isSymLink())
            return remove() == 0;
        // A file that another program is writing is not deleted under it.
        return SettledThenUnderLocks(name, false, QStringLiteral("deleted"), remove, error);
    }, Writes::Deletion);
}
