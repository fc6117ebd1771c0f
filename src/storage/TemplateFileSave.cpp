#include "storage/TemplateFileSave.h"

#include "storage/BuiltBeside.h"
#include "storage/ContentReplace.h"
#include "storage/Database.h"
#include "storage/FilePaths.h"
#include "storage/FileStamp.h"
#include "storage/FolderSync.h"
#include "storage/HiddenFiles.h"
#include "storage/InPlaceWrite.h"
#include "storage/InterruptedSaves.h"
#include "storage/JournalSettle.h"
#include "storage/LockedSource.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/SetSave.h"
#include "storage/StorageMessages.h"
#include "storage/TemplatePath.h"
#include "storage/WriteHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
QString folderOf(const QString& target) { return QFileInfo(target).absolutePath(); }

QString cannotBeWritten(int err, const QString& target)
{
    return WriteFailureReason(err, target, QStringLiteral("written"));
}

bool checkTarget(const QString& target, QString* error, const QString& verb = QStringLiteral("written"))
{
    const QFileInfo info(target);
    if (!info.dir().exists())
        return FailWith(error, QStringLiteral("The file %1 cannot be %2: the folder %3 does not exist.")
                                   .arg(target, SaidVerb(QStringLiteral("written")),
                                        QDir::toNativeSeparators(info.absolutePath())));
    if (info.exists() && !info.isFile())
        return FailWith(error, NotAFileReason(target, verb));
    if (info.exists() && ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) != 0) {
        // A disk mounted read-only is named as every refusal by the disk is.
        if (errno == EROFS)
            return FailWith(error, WriteFailureReason(EROFS, target, verb));
        return FailWith(error, QStringLiteral("The file %1 cannot be %2: it is write-protected.")
                                   .arg(QDir::toNativeSeparators(target), SaidVerb(verb)));
    }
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


const QString kCopied = QStringLiteral("copied");

// A copy over the existing data file at target, without a copy built beside
// it: the pages of source, read inside the read transaction locked takes,
// put straight into target's own write transaction (PagesInPlace). A source
// that cannot be opened is refused first, naming it; target is opened next,
// so that the wait for the source's lock holds nothing of it. Failed where
// the source cannot be read (error says why); NotCopied or NoDatabase where
// the copy does not fit, locked then holding the source's read lock where
// it holds a database.
InPlaceResult copyPagesOver(const QString& target, const QString& source, LockedSource& locked, QString* error)
{
    if (!SourceOpens(source, error))
        return InPlaceResult::Failed;
    PagesInPlace into;
    QString reason;
    switch (OpenPagesInPlace(into, target, QStringLiteral("replaced"), &reason)) {
    case InPlaceResult::Done: break;
    case InPlaceResult::Failed: FailWith(error, reason); return InPlaceResult::Failed;
    default: return InPlaceResult::NoDatabase; // replaced as a file, as a save replaces it
    }
    if (!locked.take(source, kCopied, error))
        return InPlaceResult::Failed;
    if (!locked.isDatabase() || into.copyFrom(locked.database().handle()) != InPlaceResult::Done)
        return InPlaceResult::NotCopied;
    NoteSaveStep(SaveStep::Replaced, target);
    return InPlaceResult::Done;
}

// Whether a sound data file lies at target: one the engine opens as a
// database holding plain tables.
bool holdsDataFile(const QString& target)
{
    try {
        const Database probe(target, Database::Mode::ReadWrite, Database::Settling::Journal,
                             QStringLiteral("replaced"));
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

// Puts the complete file built at built in place at target, the file path
// resolves to: an existing database gets its content in one write
// transaction of the engine in the file itself; a name no file has, the
// built file under it, never replacing a file that came there meanwhile
// (which is asked about as one found at the start, or refused off the
// window thread); a file that holds no database, the built file renamed
// over it (the user agreed to replace it). askedAbout: a file that was at
// the name as the save began was asked about (or agreed to); a file found
// there now that was not is asked about first. What the write left is noted
// for a write that rests on a read (ReadBasis.h): the next one rests on it.
bool putInPlace(const QString& path, const QString& target, BuiltBeside& built, bool askedAbout, QString* error)
{
    const QString verb = QStringLiteral("replaced");
    // Why the save starts again; each turn follows another program's work
    // or a Yes of the user, kStartAgainLimit times at most.
    StartedAgain why = StartedAgain::Renamed;
    // Checked where no lock of the engine can be taken (no file there):
    // what the write rests on, asked about on a change.
    const auto basisHolds = [&](bool* again) {
        *again = false;
        switch (CheckReadBasis(target, nullptr, error)) {
        case ReadBasisCheck::Holds: return true;
        case ReadBasisCheck::Refused: return false;
        case ReadBasisCheck::Changed:
            why = StartedAgain::Changed;
            *again = MayWriteOverChange(target, verb, error);
            return false;
        case ReadBasisCheck::SourceBusy:
            why = StartedAgain::SourceHeld;
            *again = WaitForBusySource(error);
            return false;
        }
        return false;
    };
    for (int turn = 0; turn < kStartAgainLimit; ++turn) {
        bool again = false;
        if (!IdentityOf(target, Links::Followed).exists) {
            // A journal of a file that was at the name would be applied to
            // the new one: it is settled first, or refuses the save.
            if (!JournalAllows(target, verb, error))
                return false;
            if (!basisHolds(&again)) {
                if (again)
                    continue;
                return false;
            }
            const FileStamp stamp = WritesRestOnAnyRead() ? FileStamp::OfNewFile(target, built.path()) : FileStamp();
            int err = 0;
            if (built.takeNewName(target, &err)) {
                if (!stamp.path().isEmpty())
                    NoteWritten(stamp.renamedIntoPlace());
                return true;
            }
            if (err != EEXIST)
                return FailWith(error, cannotBeWritten(err, target));
            why = StartedAgain::Renamed;
            continue; // a file came under the name meanwhile
        }
        // A file at the name that was not there as the save began.
        if (!askedAbout) {
            if (!MayReplaceDataFile(path, error))
                return false;
            if (!MayWriteIntoDataFile(path))
                return FailWith(error, DeclinedWriteReason());
            askedAbout = true;
        }
        if (built.holdsDatabase()) {
            // Its pages where they can be copied as they are, else its rows.
            QString reason;
            InPlaceResult result = CopyPagesInPlace(target, built.path(), verb, &reason);
            if (result == InPlaceResult::NotCopied)
                result = WriteInPlace(
                    target, verb, {{built.path(), QStringLiteral("incoming")}},
                    [](Database& db) { ReplaceContent(db, QStringLiteral("main"), QStringLiteral("incoming")); }, &reason);
            switch (result) {
            case InPlaceResult::Done: NoteSaveStep(SaveStep::Replaced, target); return true;
            case InPlaceResult::Failed:
            case InPlaceResult::NotCopied: return FailWith(error, reason);
            case InPlaceResult::NoDatabase: break; // no data file there: replaced as a file
            }
        } else if (holdsDataFile(target)) {
            // A copy of what holds no database never takes a data file's place.
            return FailWith(error, QStringLiteral("The file %1 cannot be replaced by a copy of a file that holds no "
                                                  "database: it is a data file, and was left as it was.")
                                       .arg(QDir::toNativeSeparators(target)));
        }
        // What the write rests on is checked by the replace, under the locks.
        const FileStamp stamp = WritesRestOnAnyRead() ? FileStamp::OfNewFile(target, built.path()) : FileStamp();
        bool dataFile = false;
        if (built.replace(target, error, RenameOver::NoDataFile, &dataFile)) {
            if (!stamp.path().isEmpty())
                NoteWritten(stamp.renamedIntoPlace());
            return true;
        }
        if (!dataFile)
            return false;
        // A data file after all, found under the engine's lock (its read had
        // failed as another program was at work on it): written in place.
        why = StartedAgain::Writing;
    }
    return FailWith(error, StartedAgainMessage(target, verb, why));
}

// The refusal of a save of several files two of whose names, first and
// second, lead to one file, file: named as given (made absolute, spelt as
// typed), and the file they lead to where it is neither.
QString oneFileTwice(const QString& first, const QString& second, const QString& file)
{
    const auto given = [](const QString& name) {
        return QFileInfo(name).isAbsolute() ? name : QDir::currentPath() + QLatin1Char('/') + name;
    };
    const QString a = given(first), b = given(second);
    if (a == b)
        return QStringLiteral("The name %1 is given to two of the files saved together. Nothing was written; please "
                              "give each file a name of its own.")
            .arg(QDir::toNativeSeparators(a));
    const QString leadsTo = file == a || file == b ? QString()
                                                   : QStringLiteral(" (%1)").arg(QDir::toNativeSeparators(file));
    return QStringLiteral("The names %1 and %2 of two of the files saved together lead to one file%3. Nothing was "
                          "written; please give each file a name of its own.")
        .arg(QDir::toNativeSeparators(a), QDir::toNativeSeparators(b), leadsTo);
}

// A part of a save: its target and how its new file is built.
struct PartPlan {
    QString target;       // the file the path resolves to
    QString templatePath; // empty: built from nothing
};

bool savePartsFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, QString* error)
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
        const WriteTarget named = TargetOfWrite(part.path);
        plans[i].target = named.file;
        QString reason = named.refusal;
        if (!reason.isEmpty() || !checkTarget(plans[i].target, &reason))
            failAt(part, reason);
    }
    if (!firstFailure.isEmpty())
        return FailWith(error, firstFailure);
    // Two files of a set that are one would each take the other's place.
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (IsSameFile(plans[i].target, plans[j].target)) {
                const QString reason = oneFileTwice(parts[i].path, parts[j].path, plans[i].target);
                failAt(parts[i], reason);
                failAt(parts[j], reason);
                return FailWith(error, firstFailure);
            }
    QStringList targets;
    for (const PartPlan& plan : plans)
        targets << plan.target;
    SettleLeftBeside(targets);

    // Every file is asked about before any is built: an existing file that
    // nobody agreed to replace, then the windows that hold it.
    std::vector<std::size_t> going;
    std::vector<bool> askedAbout(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TemplateFilePart& part = parts[i];
        const WritesFileType type(part.fileType);
        askedAbout[i] = IdentityOf(plans[i].target, Links::Followed).exists;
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
    std::vector<std::unique_ptr<BuiltBeside>> buildings;
    for (const std::size_t i : going) {
        TemplateFilePart& part = parts[i];
        const PartPlan& plan = plans[i];
        auto building = std::make_unique<BuiltBeside>();
        QString reason;
        if (!building->start(plan.target, plan.templatePath, &reason)) {
            failAt(part, reason);
            return FailWith(error, firstFailure);
        }
        if (askedAbout[i])
            building->takePageSizeOf(plan.target);
        QString writeError;
        if (part.write && !part.write(building->path(), &writeError)) { // an exception leaves no copy behind either
            failAt(part, DescribeWriteFailure(writeError, building->path(), plan.target));
            return FailWith(error, firstFailure);
        }
        // The new files of a set are on the disk before its record names
        // them (a file built for one target is put on the disk as it takes
        // a name, BuiltBeside.h, and needs nothing when its pages go into
        // the target's own transaction).
        if (going.size() > 1 && !building->sync(plan.target, &reason)) {
            failAt(part, reason);
            return FailWith(error, firstFailure);
        }
        NoteSaveStep(SaveStep::Built, plan.target);
        buildings.push_back(std::move(building));
    }

    if (going.size() == 1) {
        TemplateFilePart& part = parts[going.front()];
        QString reason;
        const WritesFileType type(part.fileType);
        if (!putInPlace(part.path, plans[going.front()].target, *buildings.front(), askedAbout[going.front()], &reason)) {
            failAt(part, reason);
            return FailWith(error, firstFailure);
        }
        part.written = true;
    } else if (!going.empty()) {
        std::vector<SetTarget> set;
        for (std::size_t k = 0; k < going.size(); ++k)
            set.push_back({plans[going[k]].target, buildings[k].get(), askedAbout[going[k]], false, QString()});
        QString reason;
        const bool placed = PutSetInPlace(set, &reason);
        for (std::size_t k = 0; k < going.size(); ++k) {
            TemplateFilePart& part = parts[going[k]];
            part.written = set[k].written;
            if (!set[k].written)
                failAt(part, set[k].error.isEmpty() ? reason : set[k].error);
        }
        if (!placed) {
            // The windows of what was put in place read it.
            for (std::size_t k = 0; k < going.size(); ++k)
                if (set[k].written) {
                    const WritesFileType type(parts[going[k]].fileType);
                    DataFileWritten(parts[going[k]].path);
                }
            return FailWith(error, reason);
        }
    }
    for (const std::size_t i : going) {
        const WritesFileType type(parts[i].fileType);
        DataFileWritten(parts[i].path);
    }
    if (error)
        error->clear();
    return true;
}

bool saveFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write, QString* error)
{
    std::vector<TemplateFilePart> parts;
    parts.emplace_back(path, fileType, write);
    return savePartsFromTemplate(parts, WhenOneIsKept::WriteNone, error);
}
} // namespace

bool SaveFilesFromTemplate(std::vector<TemplateFilePart>& parts, WhenOneIsKept whenKept, QString* error)
{
    return savePartsFromTemplate(parts, whenKept, error);
}

bool ReplaceFileWhole(const QString& path, const WholeFileWriter& fill, QString* error)
{
    const WriteTarget named = TargetOfWrite(path);
    if (!named.refusal.isEmpty())
        return FailWith(error, named.refusal);
    const QString& target = named.file;
    if (!checkTarget(target, error))
        return false;
    SettleLeftBeside({target});
    BuiltBeside building;
    if (!building.start(target, QString(), error))
        return false;
    QString reason;
    if (!fill(building.path(), &reason))
        return FailWith(error, reason.isEmpty() ? building.shortWriteReason(target) : reason);
    // Put on the disk as it takes the name (BuiltBeside.h).
    NoteSaveStep(SaveStep::Built, target);
    int err = 0;
    if (!IdentityOf(target, Links::Followed).exists) {
        if (building.takeNewName(target, &err))
            return true;
        if (err != EEXIST)
            return FailWith(error, cannotBeWritten(err, target));
    }
    return building.replace(target, error, RenameOver::AnyFile);
}

bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error)
{
    // The building file is put on the disk as it takes a name (BuiltBeside.h).
    return saveFromTemplate(path, fileType, write, error);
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
    const WriteTarget named = TargetOfWrite(path, verb);
    if (!named.refusal.isEmpty())
        return FailWith(error, named.refusal);
    const QString& target = named.file;
    if (!QFileInfo(target).isFile())
        return FailWith(error, QStringLiteral("The file %1 cannot be found.").arg(target));
    if (!checkTarget(target, error, verb))
        return false;
    SettleLeftBeside({target});
    return writeInto(path, error, [&] { return WriteInPlace(target, verb, {}, change, error) == InPlaceResult::Done; },
                     Writes::InPlace);
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    const QFileInfo from(source);
    if (!from.isFile())
        return FailWith(error, QStringLiteral("The file %1 cannot be found.").arg(source));
    const WriteTarget named = TargetOfWrite(target);
    if (!named.refusal.isEmpty())
        return FailWith(error, named.refusal);
    const QString& resolved = named.file;
    const QFileInfo to(resolved);
    if (to.exists() && IsSameFile(source, resolved))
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
    const bool askedAbout = IdentityOf(resolved, Links::Followed).exists;
    return writeInto(target, error, [&] {
        LockedSource locked;
        if (askedAbout) {
            switch (copyPagesOver(resolved, source, locked, error)) {
            case InPlaceResult::Done: return true;
            case InPlaceResult::Failed: return false;
            case InPlaceResult::NoDatabase:
            case InPlaceResult::NotCopied: break;
            }
        }
        // Put on the disk only where it takes a name (BuiltBeside.h).
        BuiltBeside building;
        return (locked.isDatabase() || locked.take(source, kCopied, error)) &&
               building.startCopyOf(resolved, locked, error) && putInPlace(target, resolved, building, askedAbout, error);
    });
}

bool CreateEmptyFileFromTemplate(const QString& path, const QString& fileType, QString* error)
{
    return saveFromTemplate(
        path, fileType, [](const QString&, QString*) { return true; }, error);
}

bool DeleteDataFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return FailWith(error, QStringLiteral("The file %1 cannot be found.").arg(path));
    if (!info.isSymLink() && !info.isFile())
        return FailWith(error, NotAFileReason(path, QStringLiteral("deleted")));
    return writeInto(path, error, [&] {
        const QString name = info.absoluteFilePath();
        const auto remove = [&] {
            // Gone for good once it is said to be: the folder synced after.
            if (::remove(QFile::encodeName(name).constData()) == 0) {
                SyncFolderOf(name);
                return 0;
            }
            const int err = errno;
            FailWith(error, WriteFailureReason(err, name, QStringLiteral("deleted")));
            return -1;
        };
        // A link goes alone: the file it points to, and its journals, stay.
        if (info.isSymLink())
            return remove() == 0;
        // A file that another program is writing is not deleted under it.
        return SettledThenUnderLocks(name, false, QStringLiteral("deleted"),
                                     [&](const FoundUnchanged&) { return remove(); }, error) == UnderLocks::Done;
    }, Writes::Deletion);
}
