#include "storage/InterruptedSaves.h"

#include "core/MessageService.h"
#include "core/WindowThread.h"
#include "storage/ContentReplace.h"
#include "storage/ContentState.h"
#include "storage/EngineConnections.h"
#include "storage/FileIdentity.h"
#include "storage/FilePages.h"
#include "storage/FileStamp.h"
#include "storage/FilePaths.h"
#include "storage/HiddenFiles.h"
#include "storage/PagesInPlace.h"
#include "storage/JournalBeside.h"
#include "storage/JournalSettle.h"
#include "storage/OwnChange.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveEvidence.h"
#include "storage/SaveSteps.h"
#include "storage/SettledDatabase.h"
#include "storage/StorageMessages.h"
#include "storage/WriteHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

#include <cerrno>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// What the finish of a killed set did with one of its files.
enum class Finished {
    Written,     // its new content or file put in place now
    AlreadyNew,  // it held the new content already
    LeftAsFound, // another program wrote it, or made a file at its name, since: left as that program left it
    NotNow,      // it could not be written now: the set is left for a later read
};

// How the target of a file of a killed set is found once what lay beside
// it is settled (SetFinish::settleBeside).
enum class Found {
    AsSettled,      // as the settle left it: written only while it holds what it held before the save
    PutInPlace,     // another program put a file under the name, beside which the set's own journal lay
    WrittenInPlace, // another program wrote the file in place since the set's own write into it was stopped
};
// PutInPlace and WrittenInPlace: the file as found was kept aside (or was
// damaged) before the settle undid the set's journal into it; what is there
// is that undo's, the program's own, written whatever it holds.

// What the record of a file keeps of its target's content before the save.
RecordedContent RecordedOf(const SetFile& f)
{
    RecordedContent recorded;
    recorded.newFile = f.building;
    if (f.beforeIsState) {
        recorded.state = f.before;
        recorded.undoneState = f.undoneState;
        recorded.pagesBefore = f.pagesBefore;
    } else {
        recorded.rowsBefore = f.before;
        recorded.rowsNew = f.after;
    }
    return recorded;
}

// The same, for the settle of what lies beside the target: a log beside it
// that holds the save's write into the file that was at the name before
// another program put this one there is named the save's (OwnChange.h).
RecordedContent RecordedForSettle(const SetFile& f)
{
    RecordedContent recorded = RecordedOf(f);
    recorded.logOfAnotherFile = f.beforeIsState && OwnLogBesideAnotherFile(f.target, f.before, f.building);
    return recorded;
}

// Whether a target of a killed set holds the new content already (the
// save's own commit went in before the kill or the disk's refusal).
bool holdsNewContent(const SetFile& f)
{
    RecordedContent recorded;
    recorded.newFile = f.building;
    return MeasureHeld(f.target, recorded) == HeldContent::New;
}

// Of a target that no longer holds what it held before the save: whether it
// holds the new content already; else another program wrote it since,
// whatever it holds now.
Finished newOrLeft(const SetFile& f) { return holdsNewContent(f) ? Finished::AlreadyNew : Finished::LeftAsFound; }

// Whether the target, looked at under the engine's write lock on it, still
// holds what it held before the save: its state, or the one the program's
// own undo of the set's write left, or where both moved its pages (of a
// small target). At a cost that grows with the file only where the states
// moved.
bool holdsWhatItHeld(const SetFile& f)
{
    if (RecordedStateHolds(f.target, RecordedOf(f)))
        return true;
    // Its bytes, read without a connection of the engine's (which would
    // wait for the lock this write holds).
    const FilePages pages = f.pagesBefore.isEmpty() ? FilePages() : FilePages::Read(f.target);
    return pages.isKnown() && pages.digest() == f.pagesBefore;
}

// The new content of a file of a killed set put into its target, a
// database, in one write transaction of the engine, while the target still
// holds what it held before that save: by what the record keeps of it
// (OwnChange.h: its state, its pages, or in records of earlier versions the
// digest of its rows), measured before the lock is taken and checked again
// under it. One that holds the new content already, or that another program
// changed since, is left as it is. Its pages where they can be copied as
// they are, as a save of that file alone puts them, else its rows. NotNow,
// with why, where it could not be written now.
Finished finishContent(const SetFile& f, Found found, QString* why)
{
    const QString verb = QStringLiteral("replaced");
    if (found == Found::AsSettled && f.beforeIsState) {
        switch (WhoseTargetNow(f.target, RecordedOf(f))) {
        case Whose::Untouched: break;
        case Whose::NewContent: return Finished::AlreadyNew;
        case Whose::NotProven: return Finished::NotNow; // a write of another program's under way
        default: return Finished::LeftAsFound;
        }
    }
    const auto holds = [&] { return found != Found::AsSettled || holdsWhatItHeld(f); };
    if (f.beforeIsState) {
        EngineConnection from; // outlives the copy
        PagesInPlace into;
        try {
            // What lies beside the target is settled (SetFinish::settleBeside).
            SettledDatabase db;
            db.open(f.target, SettledDatabase::Mode::ReadWrite, verb);
            into.take(std::move(db), f.target, verb);
        } catch (const DatabaseError& e) {
            *why = e.message();
            return Finished::NotNow;
        }
        if (from.open(f.building, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
            return Finished::NotNow;
        switch (into.lock(from.handle())) {
        case PagesInPlace::Lock::Held:
            if (!holds()) {
                into.release();
                return newOrLeft(f);
            }
            return into.copy(why) == InPlaceResult::Done ? Finished::Written : Finished::NotNow;
        case PagesInPlace::Lock::Busy: return Finished::NotNow;
        case PagesInPlace::Lock::NotCopied: break;
        }
    }
    try {
        SettledDatabase db;
        db.open(f.target, SettledDatabase::Mode::ReadWrite, verb);
        db.attach(f.building, QStringLiteral("incoming"), false);
        db.execute(QStringLiteral("PRAGMA cache_spill = OFF"));
        // The write lock first: no other program commits while the target
        // is looked at.
        db.begin();
        if (f.beforeIsState) {
            if (!holds()) {
                db.rollback();
                return newOrLeft(f);
            }
        } else {
            const QByteArray now = ContentDigest(db.handle());
            if (now.isEmpty()) {
                db.rollback();
                return Finished::NotNow;
            }
            if (now == f.after || (found == Found::AsSettled && !f.before.isEmpty() && now != f.before)) {
                db.rollback();
                return now == f.after ? Finished::AlreadyNew : Finished::LeftAsFound;
            }
        }
        ReplaceContent(db, QStringLiteral("main"), QStringLiteral("incoming"));
        NoteSaveStep(SaveStep::Committing, f.target);
        db.commit();
        return Finished::Written;
    } catch (const DatabaseError& e) {
        *why = e.message();
        return Finished::NotNow;
    }
}

// A file of a killed set put in place by its name: a new name taken only
// while no file has it (one that came since is kept, and the new file goes);
// a rename over the target under the engine's write lock on it, and only
// while the engine finds no data file there where the target held none as
// the save began, and (records of this version) while it is the very file
// the save found, unchanged (one that another program made a data file of,
// or changed, since is left as that program left it, and the new file
// goes). Where the save's own exchange of the two names was stopped, the
// file found is removed, or kept aside (found says where).
Finished placeByName(const SetFile& f, FoundFileEnd* found)
{
    bool taken = false; // another program's file has the new name
    const auto place = [&f, &taken](const FoundUnchanged& unchanged) {
        const FileIdentity there = IdentityOf(f.target);
        if (f.put == SetFile::Put::Rename && f.identitiesKept && there.exists &&
            !FoundFileUnchanged(there, f.foundAtRecord))
            return kFoundPutBack; // nothing renamed: left as that program left it
        int err = 0;
        bool putBack = false; // a file found that another program was making a data file of
        if (PlaceSetFile(f, &err, unchanged, &putBack))
            return 0;
        if (putBack)
            return kFoundPutBack;
        taken = f.put == SetFile::Put::NewName && err == EEXIST;
        return taken ? 0 : -1;
    };
    switch ((*found = FinishStoppedExchange(f)).end) {
    case FoundFileEnd::End::Removed:
    case FoundFileEnd::End::Kept: return Finished::Written;
    case FoundFileEnd::End::NotNow: return Finished::NotNow;
    case FoundFileEnd::End::None: break;
    }
    if (f.put == SetFile::Put::NewName) {
        if (place({}) != 0)
            return Finished::NotNow;
        return taken ? Finished::LeftAsFound : Finished::Written;
    }
    switch (ActUnderLocks(f.target, true, QStringLiteral("replaced"), place, nullptr,
                          f.overNoDataFileOnly ? RenameOver::NoDataFile : RenameOver::AnyFile)) {
    case UnderLocks::Done: return Finished::Written;
    case UnderLocks::DataFile: return Finished::LeftAsFound;
    default: return Finished::NotNow;
    }
}

// One file of a killed set as its finish goes on.
struct FileToFinish {
    SetFile file;
    bool waiting = false; // its new file is still to be put in place (else it was, by its name)
    // Put by its name: its new file gone and another file at the name, which
    // the save itself left to another program and told then.
    bool toldBySave = false;
    FoundFileEnd foundEnd; // of a file found that a stopped exchange of names left
    Found found = Found::AsSettled;
    QString keptAs;       // Found::PutInPlace, WrittenInPlace: where the file found went (empty: not kept)
    std::optional<Finished> end;
};

// The finish of the set of a save of several files that was killed once its
// record was beside every target, as that save would have finished it, in
// named steps over its files: a set that never began to write its targets
// and whose records were not all complete is undone (nothing of it was put
// in place); else the editors holding unsaved changes of a target are
// asked, a journal beside a target is settled (or leaves the set for later),
// every file still waiting is put in place, and the windows holding a
// target read it again. Where another program wrote some of its files since
// (or made a file at a new name of it), those are left as that program left
// them, and the user is told at this read which files hold the new content
// and which were left so (a set that ends all new, or with none new, says
// nothing), where a file that another program put in the place of one, or
// wrote in place under the set's own journal, went, and of a record's name
// that holds something else. run() is false when the set is left as it is
// (its save still runs, or a target may not be written now: a target that
// the disk refuses is told, with the files that still hold what they held,
// unless the caller tells that refusal itself: opened are the files it opens
// next, every open of which meets it). The editors are asked, and the
// windows told, on the window thread only: a read on another thread leaves
// the set for the next read there.
class SetFinish {
public:
    SetFinish(const OwnSet& set, const QStringList& opened) : set_(set), opened_(opened)
    {
        for (const SetFile& f : set.files) {
            FileToFinish file;
            file.file = f;
            file.waiting = IdentityOf(f.building).exists;
            const FileIdentity there = IdentityOf(f.target);
            file.toldBySave =
                !file.waiting && f.identitiesKept && !(there.plain && there.inode == f.builtAtRecord.inode);
            files_.push_back(file);
        }
    }

    bool run()
    {
        if (set_.running)
            return false;
        if (!set_.complete && !set_.begun) {
            RemoveSet(set_, true);
            return true;
        }
        if (!mayGoOn() || !settleBeside())
            return false;
        putInPlace();
        if (finished_)
            RemoveSet(set_, false, true);
        else
            noteNewAlready();
        for (const FileToFinish& f : files_)
            if (f.end == Finished::Written)
                DataFileWritten(f.file.target);
        tell();
        return finished_;
    }

private:
    // 1. The set is finished on the window thread, once the editors that
    // hold unsaved changes of a target let it be written.
    bool mayGoOn() const
    {
        const bool anyWaiting =
            std::any_of(files_.begin(), files_.end(), [](const FileToFinish& f) { return f.waiting; });
        if (anyWaiting && !OnWindowThread())
            return false;
        for (const FileToFinish& f : files_)
            if (f.waiting && !MayWriteIntoDataFile(f.file.target))
                return false;
        return true;
    }

    // 2. What lies beside each target waiting is settled: as a read settles
    // it for a database whose content is written (the log of a file that
    // another program keeps open is that program's), wholly for one renamed
    // over. The settle measures the journal of the set's own write against
    // what the record keeps of the target (OwnChange.h): that write's undo
    // is said nothing of (the target's new content is written next); where
    // another program put a file in its place or wrote it in place since,
    // the file as found is kept before the journal is undone into it, and
    // the user told where it went (the settle says nothing of it here: one
    // account). A journal the disk keeps from being undone leaves the set
    // for a later read, told; anything else in the way leaves it untold
    // (the read of that target tells it).
    bool settleBeside()
    {
        const OwnSettlesUntold untold;
        // A target with a journal of the program's own beside it (the set's
        // write stopped half-way) is settled last, once nothing beside the
        // others leaves the set for later: the journal stays the evidence of
        // that write until the set can be finished.
        std::vector<FileToFinish*> order;
        for (const bool ownJournal : {false, true})
            for (FileToFinish& f : files_) {
                const QString file = EngineFileOf(f.file.target);
                if ((JournalEvidence(file, JournalOf(file)).mark != JournalMark::None) == ownJournal)
                    order.push_back(&f);
            }
        for (FileToFinish* each : order) {
            FileToFinish& f = *each;
            if (!f.waiting || !IdentityOf(f.file.target, Links::Followed).exists)
                continue;
            if (f.file.put != SetFile::Put::Content) {
                if (!JournalAllows(f.file.target, QStringLiteral("replaced"), nullptr))
                    return false;
                continue;
            }
            const RecordedContent recorded = RecordedForSettle(f.file);
            const JournalBeside settled = SettleJournalWaiting(f.file.target, true, &recorded);
            // The set's own write undone: the state it left is noted, so
            // that a later read still knows the target as holding what the
            // save found, should this one not finish the set.
            if (settled.undidOwnWrite && f.file.beforeIsState) {
                f.file.undoneState = ContentStateOf(f.file.target);
                NoteOwnUndo(set_.records, f.file.target, f.file.undoneState);
            }
            if (settled.undidOtherFilesJournal || settled.undidOverAnother) {
                f.found = settled.undidOtherFilesJournal ? Found::PutInPlace : Found::WrittenInPlace;
                f.keptAs = settled.keptAs;
            }
            // A log the disk keeps from the file is read through as it
            // lies, and nothing writes the file meanwhile: where it holds the
            // save's commit, the file holds the new content already.
            if (settled.readThroughLog && holdsNewContent(f.file)) {
                f.end = Finished::AlreadyNew;
                continue;
            }
            if (ReadableAsItLies(settled) && !settled.readThroughLog)
                continue;
            // Another program at work on it (or the user who cancelled the
            // wait for it): the set waits, and that target's read tells.
            if (settled.state == JournalBeside::State::Busy || settled.state == JournalBeside::State::Reading)
                return false;
            // What the disk refused, or what lies beside the target that
            // the settle refuses: the set is told unfinished, never left
            // in silence. A log that holds the set's own write into the
            // file that was at the name is named as the set's.
            why_ = settled.state == JournalBeside::State::Foreign && settled.journal == LogOf(EngineFileOf(f.file.target)) &&
                           LogHoldsWriteOf(settled.journal, f.file.building)
                       ? SetsLogBesideAnotherFileReason(f.file.target, settled.journal)
                       : JournalBesideMessage(f.file.target, settled, QStringLiteral("replaced"));
            // That refusal is the caller's own, of a file it opens next,
            // which every open of that file meets: told there, and once.
            toldByCaller_ = !ReadableAsItLies(settled) &&
                            std::any_of(opened_.begin(), opened_.end(),
                                        [&f](const QString& file) { return IsSameFile(file, f.file.target); });
            finished_ = false;
            break;
        }
        return true;
    }

    // 3. Each file still waiting put in place, in the set's order: its
    // content written into its target, or the file put in place by its name.
    void putInPlace()
    {
        for (FileToFinish& f : files_) {
            if (!finished_)
                return;
            if (!f.waiting || f.end)
                continue;
            if (!SetFileMayBePlaced(f.file)) {
                finished_ = false;
                return;
            }
            const Finished done = f.file.put == SetFile::Put::Content ? finishContent(f.file, f.found, &why_)
                                                                       : placeByName(f.file, &f.foundEnd);
            if (done == Finished::NotNow) {
                finished_ = false;
                return;
            }
            f.end = done;
            if (done == Finished::Written)
                NoteSaveStep(SaveStep::Replaced, f.file.target);
        }
    }

    // Of a set left for later, the files that hold the new content already
    // (the save's commit went into them, into the file or its log, before
    // the disk refused another) are told so, not as holding what they held.
    void noteNewAlready()
    {
        for (FileToFinish& f : files_)
            if (f.waiting && !f.end && holdsNewContent(f.file))
                f.end = Finished::AlreadyNew;
    }

    // 4. One account of every file, in the set's order: a set left for
    // later is told, unless every file holds the new content already or the
    // caller tells the refusal that stops it.
    void tell() const
    {
        QStringList all, notYet;
        std::vector<SetFileEnd> ends;
        for (const FileToFinish& f : files_) {
            const QString name = QDir::toNativeSeparators(f.file.target);
            all << name;
            const bool holdsNew =
                (!f.waiting && !f.toldBySave) || f.end == Finished::Written || f.end == Finished::AlreadyNew;
            if (!holdsNew && f.end != Finished::LeftAsFound && !f.toldBySave)
                notYet << name;
            SetFileEnd end;
            end.file = name;
            end.holdsNew = holdsNew;
            end.aside = f.found == Found::PutInPlace       ? SetFileEnd::Aside::PutInPlace
                        : f.found == Found::WrittenInPlace ? SetFileEnd::Aside::WrittenInPlace
                                                           : SetFileEnd::Aside::None;
            end.keptAs = QDir::toNativeSeparators(f.keptAs);
            if (f.foundEnd.end == FoundFileEnd::End::Kept) {
                end.foundKeptAs = QDir::toNativeSeparators(f.foundEnd.keptAs);
                end.foundChange = f.foundEnd.change;
            }
            end.toldBySave = f.toldBySave;
            ends.push_back(end);
        }
        QStringList notRecords;
        for (const QString& name : set_.notRecords)
            notRecords << QDir::toNativeSeparators(name);
        if (!finished_ && !why_.isEmpty()) {
            if (!toldByCaller_ && !notYet.isEmpty())
                ShowMessage(SetNotFinishedMessage(all, notYet, why_), MsgButtons::OK, MsgIcon::Exclamation,
                            SetNotFinishedTitle());
        } else if (const QString text = finished_ ? SetFinishedMessage(ends, notRecords) : QString(); !text.isEmpty())
            ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, SettledMessageTitle());
    }

    const OwnSet& set_;
    const QStringList& opened_;
    std::vector<FileToFinish> files_;
    bool finished_ = true;
    bool toldByCaller_ = false; // the refusal that stops the set is the caller's to tell
    QString why_; // what the disk refused, that keeps a target from being written now
};
} // namespace

void SettleLeftBeside(const QStringList& targets, std::optional<RecordedContent>* leftOfFirst)
{
    // A set of files a killed save left is put in place as that save began
    // it, whatever the write under way here rests on.
    const ReadBasesSuspended independent;
    QMap<QString, QStringList> listings;
    for (const QString& target : targets) {
        const QString folder = QFileInfo(target).absolutePath();
        if (!listings.contains(folder)) {
            listings.insert(folder, NamesBeside(target));
            // The super-journal of a killed save of several files (the
            // engine's own transaction over them) that no journal names any
            // more, which the engine would leave there for good.
            RemoveColdSuperJournals(folder, listings[folder]);
        }
        const QStringList& names = listings[folder];
        QStringList keep;
        for (const QString& record : SetRecordsBeside(target, names)) {
            const std::optional<OwnSet> set = ReadOwnSet(record);
            if (set && !SetFinish(*set, targets).run())
                for (const SetFile& f : set->files) {
                    keep << f.building;
                    if (leftOfFirst && f.put == SetFile::Put::Content && IsSameFile(f.target, targets.front()) &&
                        IdentityOf(f.building).exists)
                        *leftOfFirst = RecordedForSettle(f);
                }
        }
        // A save of one file stopped as it exchanged its new file's name with
        // the file found there: that file, changed, is kept aside and named.
        for (const auto& [over, end] : FinishStoppedExchanges(target, names, keep))
            if (end.end == FoundFileEnd::End::Kept)
                TellSettled(StoppedExchangeMessage(over, end.keptAs, end.change, end.newInPlace));
        RemoveWorkLeftOver(target, names, keep);
    }
}

std::optional<RecordedContent> SettleInterruptedSaves(const QString& path)
{
    std::optional<RecordedContent> left;
    SettleLeftBeside(QStringList{FileBehindLinks(path)}, &left);
    return left;
}
