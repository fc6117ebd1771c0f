#include "datafiles/TemplateFileSave.h"

#include "datafiles/Database.h"
#include "datafiles/EngineConnections.h"
#include "datafiles/EngineWriteLock.h"
#include "datafiles/FileLocks.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/HiddenFiles.h"
#include "datafiles/WriteHooks.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString folderOf(const QString& target) { return QFileInfo(target).absolutePath(); }

// The program may open no more files (its own limit, or the system's).
QString noDescriptorLeft(const QString& file, int err)
{
    return QStringLiteral("The file %1 cannot be used now: no more files can be opened (%2). Please close some "
                          "windows or other programs and try again.")
        .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(err)));
}

// What the user can act on, from the system's error number: a full disk, a
// folder the program may not write to, or else the plain fallback (which
// names the target, never the building file).
QString describeFailure(int err, const QString& target, const QString& fallback)
{
    switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("The disk is full.");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("The folder %1 is write-protected.").arg(QDir::toNativeSeparators(folderOf(target)));
    case EMFILE:
    case ENFILE: return noDescriptorLeft(target, err);
    default: return fallback;
    }
}

// A replace that cannot take the folder's replace lock renames nothing.
QString cannotLock(const FolderReplaceLock& lock, const QString& target)
{
    const QString lockFile = QDir::toNativeSeparators(lock.lockFile());
    if (lock.error() == ENXIO)
        return JournalBesideMessage(target, {JournalBeside::State::Obstacle, lock.lockFile()},
                                    QStringLiteral("replaced"));
    if (lock.error() == ETIMEDOUT)
        return QStringLiteral("The file %1 cannot be replaced now: another program has held the lock of the folder "
                              "(%2) for a minute. Please close that program and try again.")
            .arg(target, lockFile);
    if (lock.error() == ECANCELED)
        return QStringLiteral("The file %1 was not replaced: the wait for the lock of the folder (%2), which another "
                              "program holds, was cancelled.")
            .arg(target, lockFile);
    if (lock.lockFileOfAnotherUser())
        return QStringLiteral("The file %1 cannot be replaced: the lock of the folder, %2, belongs to another user, "
                              "who lets nobody else use it. If no program of that user is at work in the folder, "
                              "please have %2 removed and try again.")
            .arg(target, lockFile);
    return describeFailure(lock.error(), target,
                           QStringLiteral("The file %1 cannot be replaced: the folder %2 takes no lock that keeps two "
                                          "programs from replacing it at once (%3).")
                               .arg(target, QDir::toNativeSeparators(folderOf(target)),
                                    QString::fromLocal8Bit(std::strerror(lock.error()))));
}

QString cannotBeWritten(int err, const QString& target)
{
    return describeFailure(err, target, QStringLiteral("The file %1 cannot be written.").arg(target));
}

// The writer's own reason, unless the engine said the disk was full.
QString describeWriteFailure(const QString& reason)
{
    if (reason.contains(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)), Qt::CaseInsensitive))
        return QStringLiteral("The disk is full.");
    return reason;
}

// A save through a symbolic link replaces the file the link points to and
// keeps the link.
QString resolveTarget(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

std::function<void(SaveStep, const QString&)>& stepObserver()
{
    static std::function<void(SaveStep, const QString&)> observer;
    return observer;
}

void step(SaveStep s, const QString& target)
{
    if (const auto& observer = stepObserver())
        observer(s, target);
}

// A journal that an interrupted write left beside path is put back into
// the file first (only when it proves to be the file's own, see
// SettleJournal). One that cannot be (a foreign one, one with no file left,
// one that a live writer holds, a folder under its name) is named, and the
// file left as it is.
bool journalAllows(const QString& path, const QString& verb, QString* error)
{
    const JournalBeside beside = SettleJournalWaiting(path);
    return beside.state == JournalBeside::State::None || fail(error, JournalBesideMessage(path, beside, verb));
}

// Nothing lies beside target that the engine would apply to the file put in
// its place: checked under the locks, just before the rename.
bool nothingToApplyBeside(const QString& target) { return InspectJournalBeside(target).state == JournalBeside::State::None; }

// What a step taken under the locks came to.
enum class UnderLocks {
    Done,
    Refused, // the reason in error
    Recheck, // something came beside the file that must be settled first
};

// The one way a file takes a data file's place, or a data file goes: under
// the engine's write lock on the file there (EngineWriteLock.h: no other
// program is writing it, and none will until the step is done), then, for a
// rename, the folder's replace lock (no other process of the program renames
// there between the last check and the rename), then the last check that
// nothing lies beside the file that the engine would apply to the new one.
// act renames or removes; it returns 0, -1 when it declined (error left as
// it is), or the system's error number.
UnderLocks underLocks(const QString& target, bool rename, const QString& verb, const std::function<int()>& act,
                      QString* error)
{
    EngineWriteLock engine(target);
    if (!engine.held()) {
        fail(error, JournalBesideMessage(target, engine.refusal(), verb));
        return UnderLocks::Refused;
    }
    std::optional<FolderReplaceLock> folder;
    if (rename) {
        folder.emplace(folderOf(target));
        if (!folder->held()) {
            fail(error, cannotLock(*folder, target));
            return UnderLocks::Refused;
        }
    }
    if (!nothingToApplyBeside(target))
        return UnderLocks::Recheck;
    // Certain now: a file in write-ahead-log mode leaves it (EngineWriteLock.h).
    if (!engine.readyForReplace()) {
        fail(error, JournalBesideMessage(target, engine.refusal(), verb));
        return UnderLocks::Refused;
    }
    if (const int err = act(); err != 0) {
        if (err > 0)
            fail(error, describeFailure(err, target,
                                        QStringLiteral("The file %1 cannot be %2: %3")
                                            .arg(target, verb, QString::fromLocal8Bit(std::strerror(err)))));
        return UnderLocks::Refused;
    }
    return UnderLocks::Done;
}

// act under the locks, once what lies beside target is settled (or refuses
// it): a journal that comes beside the file meanwhile is settled and the
// step tried again, a few times; then another program is at work on it.
bool settledThenUnderLocks(const QString& target, bool rename, const QString& verb, const std::function<int()>& act,
                           QString* error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!journalAllows(target, verb, error))
            return false;
        switch (underLocks(target, rename, verb, act, error)) {
        case UnderLocks::Done: return true;
        case UnderLocks::Refused: return false;
        case UnderLocks::Recheck: break; // another program wrote into it meanwhile: settled again
        }
    }
    return fail(error, JournalBesideMessage(target, {JournalBeside::State::Busy, JournalOf(target)}, verb));
}

// Finishes the set of a save of several files that was killed once its new
// files were all complete (its record beside every target), as that save
// would have: the editors holding unsaved changes of a target are asked, a
// journal beside a target is settled or refuses the set, every target is
// replaced, and the windows holding one read it again. A set whose new files
// were not all complete is undone. False when the set is left as it is (its
// save still runs, or a target may not be replaced now). The editors are
// asked, and the windows told, on the window thread only: a read on another
// thread leaves the set for the next read there.
bool finishSet(const OwnSet& set)
{
    if (set.running)
        return false;
    if (!set.complete) {
        RemoveSet(set, true);
        return true;
    }
    std::vector<SetFile> waiting;
    for (const SetFile& f : set.files)
        if (IdentityOf(f.building).exists)
            waiting.push_back(f);
    if (!waiting.empty() && !OnWindowThread())
        return false;
    for (const SetFile& f : waiting)
        if (!MayWriteIntoDataFile(f.target))
            return false;
    for (const SetFile& f : waiting)
        if (!journalAllows(f.target, QStringLiteral("replaced"), nullptr))
            return false;
    std::vector<QString> replaced;
    bool finished = true;
    for (const SetFile& f : waiting) {
        const auto place = [&f] {
            int err = 0;
            return PlaceSetFile(f, &err) ? 0 : -1;
        };
        if (underLocks(f.target, true, QStringLiteral("replaced"), place, nullptr) != UnderLocks::Done) {
            finished = false;
            break;
        }
        replaced.push_back(f.target);
        step(SaveStep::Replaced, f.target);
    }
    if (finished)
        RemoveSet(set, false);
    for (const QString& target : replaced)
        DataFileWritten(target);
    return finished;
}

// What the program's work on these targets left behind: the sets each
// belongs to are finished or undone, then the building files of killed
// saves, File New or imports are removed. Records and files that are not the
// program's own stay as they are. Each folder is listed once: a file that
// goes meanwhile is found gone as it is checked.
void settleLeftBeside(const QStringList& targets)
{
    QMap<QString, QStringList> listings;
    for (const QString& target : targets) {
        const QString folder = folderOf(target);
        if (!listings.contains(folder))
            listings.insert(folder, NamesBeside(target));
        const QStringList& names = listings[folder];
        QStringList keep;
        for (const QString& record : SetRecordsBeside(target, names)) {
            const std::optional<OwnSet> set = ReadOwnSet(record);
            if (set && !finishSet(*set))
                for (const SetFile& f : set->files)
                    keep << f.building;
        }
        RemoveWorkLeftOver(target, names, keep);
    }
}

void settleLeftBeside(const QString& target) { settleLeftBeside(QStringList{target}); }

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
    // verb): of a file in rollback mode its bytes, which no other program
    // may write while the read lasts; of one in write-ahead-log mode, whose
    // latest commits may lie in its log, every page through the engine's
    // backup.
    bool start(const QString& target, const QString& source, bool sync, QString* error,
               const QString& busyVerb = QString())
    {
        if (!source.isEmpty()) {
            const PlainFile readable(source, O_RDONLY, Links::Followed);
            if (!readable.isOpen())
                return fail(error, readable.error() == EMFILE || readable.error() == ENFILE
                                       ? noDescriptorLeft(source, readable.error())
                                       : QStringLiteral("The file %1 cannot be read.").arg(source));
        }
        std::optional<Database> reading;
        std::optional<ReadTransaction> readLock;
        bool throughEngine = false;
        if (!busyVerb.isEmpty()) {
            try {
                // The caller has settled what lay beside the source.
                reading.emplace(source, Database::Mode::ReadOnly, Database::Settling::Done, busyVerb);
                readLock.emplace(*reading);
                reading->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
                throughEngine = reading->scalar(QStringLiteral("PRAGMA journal_mode"))
                                    .toString()
                                    .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
            } catch (const ForeignJournalError& e) {
                return fail(error, e.message());
            } catch (const DatabaseError&) {
                // Not a file the engine reads: copied as it is.
                readLock.reset();
                reading.reset();
            }
        }
        int err = 0;
        if (!file_.create(target, &err))
            return fail(error, cannotBeWritten(err, target));
        // The content through the descriptor, so that the cause of a failure is known.
        if (throughEngine) {
            if (!backUp(*reading, error, target))
                return false;
        } else if (!source.isEmpty() && (err = file_.copyFrom(source)) != 0) {
            return fail(error, cannotBeWritten(err, target));
        }
        readLock.reset();
        reading.reset();
        if (sync && !this->sync(target, error))
            return false;
        // The new file takes the target's permissions (made writable), or the
        // usual ones for a new file.
        QFile::setPermissions(file_.path(), QFile::exists(target) ? QFile::permissions(target) | QFile::WriteOwner
                                                                  : QFile::ReadOwner | QFile::WriteOwner |
                                                                        QFile::ReadGroup | QFile::ReadOther);
        step(SaveStep::Begun, target);
        return true;
    }

    const QString& path() const { return file_.path(); }

    // Puts what was written into the file, by any path, on the disk.
    bool sync(const QString& target, QString* error) const
    {
        if (::fsync(file_.handle()) != 0 && errno != EINVAL)
            return fail(error, cannotBeWritten(errno, target));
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
        if (!settledThenUnderLocks(target, true, QStringLiteral("replaced"), rename, error))
            return false;
        step(SaveStep::Replaced, target);
        return true;
    }

private:
    // Every page of the database open in source, as its read transaction
    // sees it, into the building file through the engine's backup.
    bool backUp(Database& source, QString* error, const QString& target)
    {
        EngineConnection copy;
        int rc = copy.open(file_.path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy.handle());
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
            return fail(error, QStringLiteral("The disk is full."));
        return fail(error, cannotBeWritten(systemError, target));
    }

    BuildingFile file_;
};

bool checkTarget(const QString& target, QString* error)
{
    const QFileInfo info(target);
    if (!info.dir().exists())
        return fail(error, QStringLiteral("The file %1 cannot be written.").arg(target));
    if (info.exists() && !info.isFile())
        return fail(error, QStringLiteral("%1 is not a file.").arg(target));
    if (info.exists() && !info.isWritable())
        return fail(error, QStringLiteral("The file %1 is write-protected.").arg(target));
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
        return fail(error, DeclinedWriteReason());
    if (!write())
        return false;
    if (deletion)
        DataFileDeleted(path);
    else
        DataFileWritten(path);
    return true;
}

// Why a change in place failed, from what the engine says of it: the
// system's trouble (a full disk, a folder where the engine may make no
// journal, a file that may grow no further) in the words of the saves from
// the template, else the change's own reason (a value the file refuses).
QString changeFailure(const Database& db, const DatabaseError& e, const QString& target)
{
    const int code = db.isOpen() ? sqlite3_extended_errcode(db.handle()) & 0xff : 0;
    const int systemError = db.isOpen() ? sqlite3_system_errno(db.handle()) : 0;
    if (code == SQLITE_FULL)
        return QStringLiteral("The disk is full.");
    if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && systemError != 0)
        return cannotBeWritten(systemError, target);
    if (code == SQLITE_IOERR || code == SQLITE_CANTOPEN)
        return QStringLiteral("The file %1 cannot be written.").arg(target);
    return describeWriteFailure(e.message());
}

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
        plans[i].target = resolveTarget(part.path);
        QString reason;
        if (!checkTarget(plans[i].target, &reason))
            failAt(part, reason);
    }
    if (!firstFailure.isEmpty())
        return fail(error, firstFailure);
    QStringList targets;
    for (const PartPlan& plan : plans)
        targets << plan.target;
    settleLeftBeside(targets);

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
            return fail(error, firstFailure);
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
                return fail(error, firstFailure);
            }

    // Every new file is built; a failure of any leaves every target as it was.
    std::vector<std::unique_ptr<Building>> buildings;
    for (const std::size_t i : going) {
        TemplateFilePart& part = parts[i];
        const PartPlan& plan = plans[i];
        auto building = std::make_unique<Building>();
        QString reason;
        if (!building->start(plan.target, plan.templatePath, sync, &reason)) {
            failAt(part, reason);
            return fail(error, firstFailure);
        }
        QString writeError;
        if (part.write && !part.write(building->path(), &writeError)) { // an exception leaves no copy behind either
            failAt(part, describeWriteFailure(writeError));
            return fail(error, firstFailure);
        }
        step(SaveStep::Built, plan.target);
        buildings.push_back(std::move(building));
    }
    // A journal beside a target is settled or refused before any is replaced.
    for (const std::size_t i : going) {
        QString reason;
        if (!journalAllows(plans[i].target, QStringLiteral("replaced"), &reason)) {
            failAt(parts[i], reason);
            return fail(error, firstFailure);
        }
    }

    // Every target is taken from other programs before the record makes the
    // set one that must be finished: a target that another program is
    // writing refuses the set now, while nothing is in its place, never
    // later over that program's commit. Taken in the order of their names,
    // as every save of several files takes them.
    std::vector<std::unique_ptr<EngineWriteLock>> engineLocks;
    if (going.size() > 1) {
        std::vector<std::size_t> order = going;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return plans[a].target < plans[b].target; });
        for (const std::size_t i : order) {
            engineLocks.push_back(std::make_unique<EngineWriteLock>(plans[i].target));
            if (!engineLocks.back()->held()) {
                failAt(parts[i],
                       JournalBesideMessage(plans[i].target, engineLocks.back()->refusal(), QStringLiteral("replaced")));
                return fail(error, firstFailure);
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
            files, [](const QString& target) { step(SaveStep::Recorded, target); }, &failedTarget, &err);
        if (records.isEmpty()) {
            failAt(parts[going.front()], cannotBeWritten(err, failedTarget));
            return fail(error, firstFailure);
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
            return fail(error, firstFailure);
        }
        part.written = true;
    }
    if (!records.isEmpty()) {
        OwnSet done;
        done.records = records;
        RemoveSet(done, false);
        for (const QString& r : records)
            step(SaveStep::Settled, r);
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

void SettleInterruptedSaves(const QString& path)
{
    settleLeftBeside(resolveTarget(path));
}

void ObserveSaveSteps(std::function<void(SaveStep, const QString&)> observer)
{
    stepObserver() = std::move(observer);
}

bool ReplaceFileWhole(const QString& path, const WholeFileWriter& fill, QString* error)
{
    const QString target = resolveTarget(path);
    if (!checkTarget(target, error))
        return false;
    settleLeftBeside(target);
    Building building;
    if (!building.start(target, QString(), false, error))
        return false;
    QString reason;
    if (!fill(building.path(), &reason))
        return fail(error, reason.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(path) : reason);
    if (!building.sync(target, error))
        return false;
    step(SaveStep::Built, target);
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
    const QString target = resolveTarget(path);
    if (!QFileInfo(target).isFile())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(target));
    if (!checkTarget(target, error))
        return false;
    settleLeftBeside(target);
    return writeInto(path, error, [&] {
        Database db;
        QString failure;
        try {
            // What a killed write left is settled first (the engine's own
            // journal of a change killed half-way among it); a writer at work
            // is waited for by the transaction, as the engine waits.
            db.open(target, Database::Mode::ReadWrite, Database::Settling::Journal, verb);
            Transaction transaction(db);
            try {
                change(db);
                transaction.commit();
                return true;
            } catch (const ForeignJournalError&) {
                throw;
            } catch (const DatabaseError& e) {
                // Told before the transaction is rolled back, while the
                // engine still says what stopped it.
                failure = changeFailure(db, e, target);
            }
        } catch (const ForeignJournalError& e) {
            return fail(error, e.message());
        } catch (const DatabaseError& e) {
            return fail(error, changeFailure(db, e, target));
        }
        return fail(error, failure);
    }, Writes::InPlace);
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(source));
    const QString resolved = resolveTarget(target);
    const QFileInfo to(resolved);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return true;
    if (!checkTarget(resolved, error))
        return false;
    // The source is read as its readers read it: what a save killed there
    // left is settled first, with the target's (a folder of both listed
    // once), and an interrupted write into it is rolled back, or the copy
    // would hold its half.
    settleLeftBeside({resolved, resolveTarget(source)});
    if (!journalAllows(source, QStringLiteral("copied"), error))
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
        return fail(error, QStringLiteral("The file %1 cannot be found.").arg(path));
    if (!info.isSymLink() && !info.isFile())
        return fail(error, QStringLiteral("%1 is not a file.").arg(path));
    return writeInto(path, error, [&] {
        const QString name = info.absoluteFilePath();
        const auto remove = [&] {
            if (::remove(QFile::encodeName(name).constData()) == 0)
                return 0;
            const int err = errno;
            fail(error, describeFailure(err, name, QStringLiteral("The file %1 cannot be deleted.").arg(path)));
            return -1;
        };
        // A link goes alone: the file it points to, and its journals, stay.
        if (info.isSymLink())
            return remove() == 0;
        // A file that another program is writing is not deleted under it.
        return settledThenUnderLocks(name, false, QStringLiteral("deleted"), remove, error);
    }, Writes::Deletion);
}
