#include "storage/SetSave.h"

#include "core/MessageService.h"

#include "storage/BuiltBeside.h"
#include "storage/Compaction.h"
#include "storage/ContentReplace.h"
#include "storage/ContentState.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FilePages.h"
#include "storage/FileStamp.h"
#include "storage/HiddenFiles.h"
#include "storage/InPlaceWrite.h"
#include "storage/JournalBeside.h"
#include "storage/OwnChange.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveEvidence.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

namespace {
const QString kReplaced = QStringLiteral("replaced");

// The write of a target's new content into it, a database, on a connection
// of its own that holds the target's write lock from the checks to the
// commit: its pages where they can be copied as they are (as a save of
// that file alone copies them), else its rows.
struct ContentWrite {
    EngineConnection source; // the new file, which the pages are copied from (outlives their copy)
    PagesInPlace pages;
    std::optional<Database> rows; // else: the rows' connection, the new file attached as "incoming"
};

struct Placement {
    SetTarget* part = nullptr;
    SetFile::Put put = SetFile::Put::Rename;
    std::unique_ptr<ContentWrite> write; // Put::Content, while its lock is held
    // Put::Content: what the record keeps of the target before the save.
    QByteArray before;
    QByteArray after;
    bool beforeIsState = false;
    QByteArray pagesBefore; // of a state of a small file: the digest of its pages (FilePages.h)
    // Put by its name: another program's file stands at the name (made
    // there, or the file found changed as it was being replaced), which is
    // left as that program left it; its new file goes with the save, told.
    bool left = false;
};

bool refuse(Placement& p, const QString& reason, QString* error)
{
    p.part->error = reason;
    return FailWith(error, reason);
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A file that another program made under a new name of the set while the
// set was built is never replaced in silence.
QString cameMeanwhile(const QString& target)
{
    return QStringLiteral("The file %1 was made by another program while the files were being saved: nothing was "
                          "saved, and that file was kept.")
        .arg(native(target));
}

// How the target's new file is put in place; false, with the reason, when
// what is found at the target refuses the set.
bool classify(Placement& p, QString* error)
{
    const QString& target = p.part->target;
    if (!IdentityOf(target, Links::Followed).exists) {
        // A journal of a file that was at the name would be applied to the
        // new one: it is settled first, or refuses the set.
        QString reason;
        if (!JournalAllows(target, kReplaced, &reason))
            return refuse(p, reason, error);
        p.put = SetFile::Put::NewName;
        return true;
    }
    if (!p.part->askedAbout)
        return refuse(p, cameMeanwhile(target), error);
    try {
        // What lies beside the file is settled as a read settles it.
        const Database probe(target, Database::Mode::ReadWrite, Database::Settling::Journal, kReplaced);
        p.put = SetFile::Put::Content;
    } catch (const ForeignJournalError& e) {
        return refuse(p, e.message(), error);
    } catch (const DatabaseError& e) {
        // A file that holds no data file is replaced by the new one.
        if (e.kind() != DatabaseError::Kind::NotADatabase && e.kind() != DatabaseError::Kind::Damaged)
            return refuse(p, e.message(), error);
        p.put = SetFile::Put::Rename;
    }
    return true;
}

// Whether a target whose write failed still holds, provably, what it held
// before the save: a commit may be on the disk before its failure is told
// (a sync refused after the log's commit frame, or after the journal went),
// so only a database that holds what the record keeps of it (OwnChange.h:
// its state, or where that moved its content, as the next read measures it)
// is taken as not written, and a file put in place by its name while its
// new file still has its own. The engine undoes a write the disk refused in
// the rollback mode, which writes the file again: once that undo is done (no
// hot journal left beside it) its content is measured; a journal left there
// (the undo refused too) is undone by the next read.
bool stillAsRecorded(Placement& p, const QStringList& records)
{
    if (p.put != SetFile::Put::Content)
        return IdentityOf(p.part->built->path()).exists;
    RecordedContent recorded;
    recorded.newFile = p.part->built->path();
    recorded.pagesBefore = p.pagesBefore;
    if (p.beforeIsState)
        recorded.state = p.before;
    else
        recorded.rowsBefore = p.before;
    if (WhoseTargetNow(p.part->target, recorded) == Whose::Untouched)
        return true;
    // The engine's own undo of the write the disk refused, in the rollback
    // mode, which writes the file again: the very file, its header and size
    // those of its state, no hot journal left beside it. The state it left
    // is noted in the target's record, so that the next read knows the file
    // as holding what the save found.
    if (!p.beforeIsState)
        return false;
    const QString& target = p.part->target;
    const QByteArray now = ContentStateOf(target);
    if (now.isEmpty() || IsHotJournal(FirstBytesOf(JournalOf(EngineFileOf(target)), 1)) ||
        !SameFileAndHeader(p.before, now))
        return false;
    return NoteOwnUndo(records, target, now) == 0;
}

// What another program did to a target put by its name that is left as it
// left it, by what the target holds now: a file made at a new name, a file
// emptied (the first step of a program that makes a data file of it), a
// database, or a file changed otherwise.
QString leftToAnotherProgram(const QString& target, SetFile::Put put)
{
    const qint64 size = IdentityOf(target).size;
    const QString what = put == SetFile::Put::NewName ? QStringLiteral("was made by another program")
                         : size == 0                  ? QStringLiteral("was emptied by another program")
                         : ParseDatabaseHeader(FirstBytesOf(target, kDatabaseHeaderBytes), size).pageSize != 0
                             ? QStringLiteral("holds a data file that another program wrote")
                             : QStringLiteral("was changed by another program");
    return QStringLiteral("The file %1 %2 while the files were being saved, and was left as it was.")
        .arg(native(target), what);
}

// What the user is told of a set put in place in part: why, which files
// were saved, and that the others (every one but those left as another
// program left them, which the reason names) are put in place the next time
// any of them is read. uncommitted: none was saved, and the one that failed
// provably holds no commit of the save.
QString inPartMessage(const std::vector<Placement>& places, const QString& reason, bool uncommitted = false)
{
    QStringList saved, rest;
    for (const Placement& p : places)
        if (p.part->written)
            saved << native(p.part->target);
        else if (!p.left)
            rest << native(p.part->target);
    const QString restPut = QStringLiteral("%1 %2 put in place the next time any of the files is read")
                                .arg(ListedNames(rest), rest.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    if (saved.isEmpty() && uncommitted)
        return WithFinalPeriod(reason) + QStringLiteral(" None of the files was saved: ") + restPut + QLatin1Char('.');
    // None saved for certain: the one that failed may hold its commit.
    if (saved.isEmpty())
        return WithFinalPeriod(reason) + QStringLiteral(" The files may not all have been saved: ") + restPut +
               QLatin1Char('.');
    QString text = WithFinalPeriod(reason) + QStringLiteral(" The files were saved in part: %1 %2 saved")
                                                 .arg(ListedNames(saved), saved.size() == 1 ? QStringLiteral("was")
                                                                                            : QStringLiteral("were"));
    if (!rest.isEmpty())
        text += QStringLiteral(", and ") + restPut;
    return text + QLatin1Char('.');
}
// Why the set was refused when the write lock of the target could not be
// had: another program writes it (or this program's own work, or the user
// cancelled the wait). Told once the set's connection is gone.
QString busyRefusal(const Placement& p, bool cancelled)
{
    const QString& target = p.part->target;
    QString journal;
    for (const QString& name : {JournalOf(target), LogOf(target)})
        if (IdentityOf(name).size > 0)
            journal = name;
    JournalBeside busy(JournalBeside::State::Busy, journal);
    busy.cancelled = cancelled;
    busy.ours = ConnectionOfThisProcessOn(target);
    return JournalBesideMessage(target, busy, kReplaced);
}

// The refusal once kStartAgainLimit turns each found the target held, or
// put under its name anew: what happened each time; a hold of this
// program's own work is named as such. Told once the set's connection is gone.
QString startedAgainRefusal(const Placement& p, StartedAgain why)
{
    if (why != StartedAgain::Renamed && ConnectionOfThisProcessOn(p.part->target))
        return busyRefusal(p, false);
    return StartedAgainMessage(p.part->target, kReplaced, why);
}

// What the engine makes of a target's write lock tried at once.
enum class Locked { Held, Busy, NoDatabase, Moved, Failed };

// Opens the write of p's content and takes the target's write lock at once:
// its pages' copy, else (where they cannot be copied as they are) its rows,
// in a transaction that takes the lock (in the rollback mode the exclusive
// one, which readers could keep from the commit) before anything is read.
// Failed with the reason in error; NoDatabase where the engine finds no data
// file there (it is then replaced as a file, as a save of that file alone).
Locked lockContent(Placement& p, QString* error)
{
    const QString& target = p.part->target;
    p.write = std::make_unique<ContentWrite>();
    ContentWrite& w = *p.write;
    switch (OpenPagesInPlace(w.pages, target, kReplaced, error)) {
    case InPlaceResult::Done: break;
    case InPlaceResult::NoDatabase: return Locked::NoDatabase;
    default: return Locked::Failed;
    }
    if (w.source.open(p.part->built->path(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) == SQLITE_OK)
        switch (w.pages.lock(w.source.handle())) {
        case PagesInPlace::Lock::Held: return Locked::Held;
        case PagesInPlace::Lock::Busy: return Locked::Busy;
        case PagesInPlace::Lock::NotCopied: break;
        }
    try {
        w.rows.emplace(target, Database::Mode::ReadWrite, Database::Settling::Done, kReplaced);
        w.rows->attach(p.part->built->path(), QStringLiteral("incoming"), false);
        w.rows->execute(QStringLiteral("PRAGMA cache_spill = OFF"));
        w.rows->waitForLocks(false);
        w.rows->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // Another program may have put another file under the name.
        if (!IsFileAt(w.rows->file(), target))
            return Locked::Moved;
        return Locked::Held;
    } catch (const FileBusyError&) {
        return Locked::Busy;
    } catch (const DatabaseError& e) {
        FailWith(error, e.message());
        return e.kind() == DatabaseError::Kind::NotADatabase || e.kind() == DatabaseError::Kind::Damaged
                   ? Locked::NoDatabase
                   : Locked::Failed;
    }
}

// Waits for the write lock of p's target as the engine waits, for patience
// at most, holding nothing of the set (every other target let go): the lock
// the commit takes, on a connection of its own, let go at once. Empty once
// it was had; else the refusal, naming the target and the party in the way.
QString waitAlone(const Placement& p, std::chrono::milliseconds patience)
{
    const QString& target = p.part->target;
    EngineConnection alone;
    // A file the engine cannot open now is told by the set's next turn.
    if (alone.openUntrusted(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return {};
    alone.waitAsTheEngineWaits(patience);
    const int rc = sqlite3_exec(alone.handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    const bool cancelled = alone.waitCancelled();
    sqlite3_exec(alone.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    alone.close();
    if ((rc & 0xff) != SQLITE_BUSY)
        return {};
    const EngineUse use = EngineUseOf(target);
    if (use != EngineUse::Reading)
        return busyRefusal(p, cancelled);
    JournalBeside held(JournalBeside::State::Reading, {});
    held.cancelled = cancelled;
    return JournalBesideMessage(target, held, kReplaced);
}

// Lets go of every target's lock, nothing written.
void letGo(std::vector<Placement>& places)
{
    for (Placement& p : places)
        p.write.reset();
}

// What a turn of the set came to: put in place, refused, or let go of
// entirely (nothing written) to start again.
enum class Turn { Done, Refused, Again };

// Takes the write lock of every database target, each at once, and checks
// under them what the save rests on, for every target (a set is not asked
// about half-way): nothing refuses the set after this. Again, every lock let
// go, where one could not be had at once (waitFor is then that target),
// another file came under a target's name, a target proved no database to
// write into (it is then replaced as a file), or a source was held by
// another program (waited for here, holding nothing).
Turn lockAndCheck(std::vector<Placement>& places, Placement** waitFor, StartedAgain* why, QString* error)
{
    *waitFor = nullptr;
    for (Placement& p : places) {
        if (p.put != SetFile::Put::Content)
            continue;
        QString reason;
        switch (lockContent(p, &reason)) {
        case Locked::Held: continue;
        case Locked::Busy:
            *waitFor = &p;
            *why = StartedAgain::Writing;
            break;
        case Locked::Moved: *why = StartedAgain::Renamed; break;
        case Locked::NoDatabase: p.put = SetFile::Put::Rename; break;
        case Locked::Failed:
            letGo(places);
            refuse(p, reason, error);
            return Turn::Refused;
        }
        letGo(places);
        return Turn::Again;
    }
    for (Placement& p : places) {
        // A page copy that holds its lock found what the save rests on held
        // by the file's version or bytes.
        if (p.write && !p.write->rows)
            continue;
        QString reason;
        switch (CheckReadBasis(p.part->target, p.write ? p.write->rows->handle() : nullptr, &reason)) {
        case ReadBasisCheck::Holds: continue;
        case ReadBasisCheck::SourceBusy:
            letGo(places);
            if (!WaitForBusySource(&reason)) {
                refuse(places.front(), reason, error);
                return Turn::Refused;
            }
            *why = StartedAgain::SourceHeld;
            return Turn::Again;
        case ReadBasisCheck::Refused:
        case ReadBasisCheck::Changed:
            letGo(places);
            refuse(p, reason.isEmpty() ? ChangedSinceReadReason(p.part->target) : reason, error);
            return Turn::Refused;
        }
    }
    return Turn::Done;
}

// Writes p's new content into its target under the lock held, and lets go
// of it; false, with the reason, when nothing was written.
bool writeContent(Placement& p, QString* reason)
{
    ContentWrite& w = *p.write;
    bool written = false;
    if (!w.rows) {
        written = w.pages.copy(reason) == InPlaceResult::Done;
    } else {
        try {
            ReplaceContent(*w.rows, QStringLiteral("main"), QStringLiteral("incoming"));
            NoteSaveStep(SaveStep::Committing, p.part->target);
            w.rows->commit();
            compactIfMostlyFree(*w.rows);
            written = true;
        } catch (const DatabaseError& e) {
            FailWith(reason, e.message());
        }
    }
    p.write.reset();
    return written;
}

// The set put in place once every check is passed: the program's own record
// is written beside every target first (HiddenFiles.h: of a database target
// what it held, by its state or its content's digest), then each target
// written, a database's content in a write transaction of its own, a file
// renamed into place; then the record goes. Should the save be killed or
// the disk fail it half-way, the next read finishes it.
Turn putWithRecord(std::vector<Placement>& places, QString* error)
{
    const auto refused = [&](Placement& p, const QString& reason) {
        letGo(places);
        refuse(p, reason, error);
        return Turn::Refused;
    };
    // A new name that another program took meanwhile is never replaced in
    // silence.
    for (Placement& p : places)
        if (p.put == SetFile::Put::NewName && IdentityOf(p.part->target, Links::Followed).exists)
            return refused(p, cameMeanwhile(p.part->target));
    for (Placement& p : places) {
        if (p.put != SetFile::Put::Content)
            continue;
        // Its state, under its lock; where none can be taken (a log another
        // program's read keeps from being checked in), its content, which a
        // connection of its own reads beside the write lock.
        p.before = ContentStateOf(p.part->target);
        p.beforeIsState = !p.before.isEmpty();
        // And its pages, which its content is measured against should a
        // kill or the disk stop the set after its write into it began.
        if (p.beforeIsState && IdentityOf(p.part->target, Links::Followed).size <= kContentKeptUpTo)
            p.pagesBefore = FilePages::Read(p.part->target).digest();
        if (!p.beforeIsState) {
            p.before = ContentDigestOf(p.part->target);
            p.after = ContentDigestOf(p.part->built->path());
        }
        if (p.before.isEmpty() || (!p.beforeIsState && p.after.isEmpty()))
            return refused(p, QStringLiteral("The file %1 cannot be replaced: its content cannot be read.")
                                  .arg(native(p.part->target)));
    }
    OwnSet set;
    for (const Placement& p : places) {
        SetFile f;
        f.building = p.part->built->path();
        f.target = p.part->target;
        f.put = p.put;
        f.before = p.before;
        f.after = p.after;
        f.beforeIsState = p.beforeIsState;
        f.pagesBefore = p.pagesBefore;
        // A file put by its name: the new file, and the file found, as they are.
        if (p.put != SetFile::Put::Content) {
            f.identitiesKept = true;
            f.builtAtRecord = IdentityOf(p.part->built->path());
            if (p.put == SetFile::Put::Rename)
                f.foundAtRecord = IdentityOf(p.part->target);
        }
        set.files.push_back(f);
    }
    QString failedTarget;
    int err = 0;
    set.records = WriteSetRecords(
        set.files, [](const QString& target) { NoteSaveStep(SaveStep::Recorded, target); }, &failedTarget, &err);
    if (set.records.isEmpty()) {
        for (Placement& p : places)
            if (p.part->target == failedTarget)
                return refused(p, WriteFailureReason(err, failedTarget, QStringLiteral("written")));
        return refused(places.front(), WriteFailureReason(err, failedTarget, QStringLiteral("written")));
    }

    // From here the set is put in place, by this save or, should it be
    // killed or the disk fail it half-way, by the next read. A failure ends
    // with every file old, the records gone, only where no file was written
    // and the one that failed is provably as it was; else every file is
    // new once the next read has put the others in place. A file left as
    // another program left it is told here, once: its new file goes with
    // this save, and the next read leaves it too, saying nothing more.
    QStringList leftWords;
    const auto inPart = [&](Placement& failed, const QString& failure) {
        letGo(places);
        const QString reason =
            leftWords.isEmpty() ? failure : leftWords.join(QLatin1Char(' ')) + QLatin1Char(' ') + failure;
        const bool mayBeWritten = !stillAsRecorded(failed, set.records);
        // A new file renamed into place is there, whatever failed after.
        failed.part->written = mayBeWritten && failed.put != SetFile::Put::Content;
        if (!mayBeWritten &&
            std::none_of(places.begin(), places.end(), [](const Placement& p) { return p.part->written; })) {
            RemoveSet(set, false);
            refuse(failed,
                   RefusalWithWhatWasLeft(failed.part->target, {}, reason,
                                          QStringLiteral("nothing was saved, and every file was left as it was")),
                   error);
            return Turn::Refused;
        }
        for (Placement& p : places)
            if (!p.left)
                p.part->built->keep();
        // Its write's own journal still beside it (the engine's undo refused
        // too): that write was never committed, and the next read undoes it.
        const bool uncommitted = failed.put == SetFile::Put::Content &&
                                 IdentityOf(JournalOf(failed.part->target)).size > 0;
        refuse(failed, inPartMessage(places, reason, uncommitted), error);
        return Turn::Refused;
    };
    // Every record notes that the set begins to write its targets: should
    // one of them go (or something else come to its name), any other says
    // that the set is to be finished, never undone. Nothing is written yet
    // where this fails.
    if (const int err = NoteSetWriteBegins(set.records); err != 0) {
        letGo(places);
        RemoveSet(set, false);
        return refused(places.front(),
                       RefusalWithWhatWasLeft(places.front().part->target, {},
                                              WriteFailureReason(err, places.front().part->target, kReplaced),
                                              QStringLiteral("nothing was saved, and every file was left as it was")));
    }
    for (Placement& p : places) {
        if (p.put != SetFile::Put::Content)
            continue;
        QString reason;
        if (!writeContent(p, &reason))
            return inPart(p, reason);
        p.part->written = true;
        NoteSaveStep(SaveStep::Replaced, p.part->target);
    }
    for (std::size_t k = 0; k < places.size(); ++k) {
        Placement& p = places[k];
        if (p.put == SetFile::Put::Content)
            continue;
        QString reason;
        int renameErr = 0;
        bool dataFile = false;
        // Over the very file the record keeps, unchanged: the next read
        // would leave any other as it finds it.
        const bool placed = p.put == SetFile::Put::NewName
                                ? p.part->built->takeNewName(p.part->target, &renameErr)
                                : p.part->built->replace(p.part->target, &reason, RenameOver::NoDataFile, &dataFile,
                                                         &set.files[k].foundAtRecord);
        // Another program's file that came to the name meanwhile, or that
        // it made of the file found, stays; the others go on.
        if (dataFile || (!placed && p.put == SetFile::Put::NewName && renameErr == EEXIST)) {
            p.left = true;
            p.part->error = leftToAnotherProgram(p.part->target, p.put);
            leftWords << p.part->error;
            continue;
        }
        if (!placed)
            return inPart(p, reason.isEmpty() ? WriteFailureReason(renameErr, p.part->target, kReplaced) : reason);
        p.part->written = true;
    }
    RemoveSet(set, false);
    for (const QString& record : set.records)
        NoteSaveStep(SaveStep::Settled, record);
    if (leftWords.isEmpty())
        return Turn::Done;
    // Every other file is saved: the set ends here, told once.
    const bool anySaved = std::any_of(places.begin(), places.end(), [](const Placement& p) { return p.part->written; });
    const QString told = leftWords.join(QLatin1Char(' '));
    FailWith(error, anySaved ? inPartMessage(places, told) : told + QStringLiteral(" No file was saved."));
    return Turn::Refused;
}
} // namespace

bool PutSetInPlace(std::vector<SetTarget>& targets, QString* error)
{
    std::vector<Placement> places(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        places[i].part = &targets[i];
    for (Placement& p : places)
        if (!classify(p, error))
            return false;

    // A turn that lets go of everything starts again, kStartAgainLimit times
    // at most: after the target whose lock could not be had at once is
    // waited for alone, within the engine's patience from the first such
    // wait; after another file came under a target's name, or a source held
    // by another program was waited for; or once with each target found no
    // database to write into, which is then replaced as a file.
    const auto began = std::chrono::steady_clock::now();
    Placement* waitFor = nullptr;
    StartedAgain why = StartedAgain::Writing;
    int startedAgain = 0;
    for (std::size_t turn = 0; turn < std::size_t(kStartAgainLimit) + places.size(); ++turn) {
        if (waitFor) {
            if (const QString refusal = waitAlone(*waitFor, PatienceLeft(began)); !refusal.isEmpty())
                return refuse(*waitFor, refusal, error);
        }
        std::vector<SetFile::Put> puts;
        for (const Placement& p : places)
            puts.push_back(p.put);
        switch (lockAndCheck(places, &waitFor, &why, error)) {
        case Turn::Done: return putWithRecord(places, error) == Turn::Done;
        case Turn::Refused: return false;
        case Turn::Again: break;
        }
        // A target found no database to write into (once each at most) is
        // no turn of the limit's.
        bool becameFile = false;
        for (std::size_t k = 0; k < places.size(); ++k)
            becameFile = becameFile || places[k].put != puts[k];
        if (!becameFile && ++startedAgain == kStartAgainLimit)
            break;
    }
    Placement& p = waitFor ? *waitFor : places.front();
    return refuse(p, startedAgainRefusal(p, why), error);
}
