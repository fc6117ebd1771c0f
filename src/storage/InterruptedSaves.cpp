#include "storage/InterruptedSaves.h"

#include "core/MessageService.h"
#include "core/WindowThread.h"
#include "storage/ContentReplace.h"
#include "storage/ContentState.h"
#include "storage/EngineConnections.h"
#include "storage/FileIdentity.h"
#include "storage/FileStamp.h"
#include "storage/FilePaths.h"
#include "storage/HiddenFiles.h"
#include "storage/PagesInPlace.h"
#include "storage/JournalBeside.h"
#include "storage/JournalSettle.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/SettledDatabase.h"
#include "storage/StorageMessages.h"
#include "storage/WriteHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

#include <map>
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

// Whether a target of a killed set holds the new content already (the
// save's own commit went in before the kill or the disk's refusal), by the
// digests of its content and of its new file's. Read only where the target
// no longer holds what it held, or where the set cannot be finished now, and
// so at a cost that grows with the file only there.
bool holdsNewContent(const SetFile& f)
{
    const QByteArray now = ContentDigestOf(f.target);
    return !now.isEmpty() && now == ContentDigestOf(f.building);
}

// Of a target that no longer holds what it held before the save: whether it
// holds the new content already; else another program wrote it since,
// whatever it holds now.
Finished newOrLeft(const SetFile& f) { return holdsNewContent(f) ? Finished::AlreadyNew : Finished::LeftAsFound; }

// How the target of a file of a killed set is found once what lay beside
// it is settled (finishSet).
enum class Found {
    AsSettled,  // as the settle left it: written only while it holds what it held before the save
    OwnUndone,  // the same, but its time may be that of the undo of the set's own write into it
    PutAside,   // another program's file that was under the name, into which the settle undid the set's
                // own journal, was kept aside (or was damaged): what is there is that undo's, written whatever
                // it holds
};

// The new content of a file of a killed set put into its target, a
// database, in one write transaction of the engine, while the target still
// holds what it held before that save: by its state, ContentState.h (the
// very file, of the same time, header and size; found OwnUndone, the time
// may be that of the undo of the set's own write into it: finishSet), or by
// the digest of its content. One that holds the new content already, or
// that another program changed since, is left as it is. Its pages where
// they can be copied as they are, as a save of that file alone puts them,
// else its rows. NotNow, with why, where it could not be written now.
Finished finishContent(const SetFile& f, Found found, QString* why)
{
    const QString verb = QStringLiteral("replaced");
    const StateTime time = found == Found::OwnUndone ? StateTime::OwnWriteUndone : StateTime::Same;
    const auto holds = [&] { return found == Found::PutAside || ContentStateHolds(f.target, f.before, time); };
    if (f.beforeIsState) {
        EngineConnection from; // outlives the copy
        PagesInPlace into;
        try {
            // What lies beside the target is settled (finishSet).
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
            if (now == f.after || (found != Found::PutAside && !f.before.isEmpty() && now != f.before)) {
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
// the save began (a data file that another program made of it since is
// left as that program left it, and the new file goes).
Finished placeByName(const SetFile& f)
{
    bool taken = false; // another program's file has the new name
    const auto place = [&f, &taken](const FoundUnchanged& unchanged) {
        int err = 0;
        bool putBack = false; // a file found that another program was making a data file of
        if (PlaceSetFile(f, &err, unchanged, &putBack))
            return 0;
        if (putBack)
            return kFoundPutBack;
        taken = f.put == SetFile::Put::NewName && err == EEXIST;
        return taken ? 0 : -1;
    };
    if (FinishStoppedExchange(f))
        return Finished::Written;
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

// Finishes the set of a save of several files that was killed once its
// record was beside every target, as that save would have: the editors
// holding unsaved changes of a target are asked, a journal beside a target
// is settled or leaves the set for later, every file still waiting is put
// in place, and the windows holding a target read it again. Where another
// program wrote some of its files since (or made a file at a new name of
// it), those are left as that program left them, and the user is told at
// this read which files hold the new content and which were left so (a set
// that ends all new, or with none new, says nothing), and where a file that
// another program put in the place of one went. A set whose record was not
// complete is undone (nothing of it was put in place). False when the set
// is left as it is (its save still runs, or a target may not be written
// now: a target that the disk refuses is told, with the files that still
// hold what they held). The editors are asked, and the windows told, on the window
// thread only: a read on another thread leaves the set for the next read
// there. opened: the files that the caller opens next (SettleLeftBeside).
bool finishSet(const OwnSet& set, const QStringList& opened)
{
    if (set.running)
        return false;
    if (!set.complete) {
        RemoveSet(set, true);
        return true;
    }
    std::vector<SetFile> waiting;
    QStringList newFiles, leftFiles;
    for (const SetFile& f : set.files) {
        if (IdentityOf(f.building).exists)
            waiting.push_back(f);
        else
            newFiles << f.target; // put in place by its name
    }
    if (!waiting.empty() && !OnWindowThread())
        return false;
    for (const SetFile& f : waiting)
        if (!MayWriteIntoDataFile(f.target))
            return false;
    // The writes that may have changed a target's time while it still holds
    // what it held: the set's own write into it, and that write's undo. One
    // stopped by the kill with its journal hot (this program's mark for that
    // very file in it) is undone by the settle below, which writes the file
    // again; one whose undo is done already (the engine's own, of a write the
    // disk refused, or any program's of the journal after the kill) is known
    // by the note in its record that the write began. Noted before the
    // settle, which removes the journal. What this cannot tell apart:
    // another program that wrote over that file in place (a copy of a
    // look-alike into it) after that write began; the engine's undo writes
    // the journal's pages into that program's file in any case.
    std::vector<Found> found;
    for (const SetFile& f : waiting)
        found.push_back(f.put == SetFile::Put::Content && f.beforeIsState &&
                                (f.writeBegan || OwnWriteStoppedIn(f.target, f.before))
                            ? Found::OwnUndone
                            : Found::AsSettled);
    // Such a target's journal is undone last, once nothing beside the others
    // leaves the set for later, and its new content written first.
    std::vector<std::size_t> order;
    for (const Found first : {Found::OwnUndone, Found::AsSettled})
        for (std::size_t k = 0; k < waiting.size(); ++k)
            if (found[k] == first)
                order.push_back(k);
    // What lies beside a target is settled first: as a read settles it for a
    // database whose content is written (the log of a file that another
    // program keeps open is that program's), wholly for one renamed over.
    // The journal of a target's write that the kill stopped is undone
    // without a word: the target's new content is written next. Where the
    // set's own journal lay beside a file that another program put under the
    // name since, the file as found is kept before the journal is undone
    // into it (SettleJournal); what the undo leaves there is this program's,
    // and the new content is written into it, the user told where the file
    // found went (the settle says nothing of it here: one account).
    std::map<QString, QString> keptAs; // of the targets found put aside: where the file found went (or empty)
    std::vector<bool> newAlready(waiting.size(), false); // read through a log that holds the save's commit
    bool finished = true;
    QString why; // what the disk refused, that keeps a target from being written now
    // That refusal is the caller's own, of a file it opens next, which every
    // open of that file meets: told there, and once.
    bool toldByCaller = false;
    {
        const OwnSettlesUntold untold;
        for (auto k = order.rbegin(); finished && k != order.rend(); ++k) {
            const SetFile& f = waiting[*k];
            if (!IdentityOf(f.target, Links::Followed).exists)
                continue;
            if (f.put != SetFile::Put::Content) {
                if (!JournalAllows(f.target, QStringLiteral("replaced"), nullptr))
                    return false;
                continue;
            }
            const JournalBeside settled = SettleJournalWaiting(f.target, true);
            if (settled.undidOtherFilesJournal) {
                found[*k] = Found::PutAside;
                keptAs[f.target] = settled.keptAs;
            }
            // A log the disk keeps from the file is read through as it
            // lies, and nothing writes the file meanwhile: where it holds the
            // save's commit, the file holds the new content already.
            if (settled.readThroughLog && holdsNewContent(f)) {
                newAlready[*k] = true;
                continue;
            }
            if (ReadableAsItLies(settled) && !settled.readThroughLog)
                continue;
            // A journal the disk keeps from being undone, or a log from being
            // written in: the set waits, told.
            if (settled.state != JournalBeside::State::Unsettled && settled.state != JournalBeside::State::Protected)
                return false;
            why = JournalBesideMessage(f.target, settled, QStringLiteral("replaced"));
            toldByCaller = !ReadableAsItLies(settled) &&
                           std::any_of(opened.begin(), opened.end(),
                                       [&f](const QString& file) { return IsSameFile(file, f.target); });
            finished = false;
        }
    }
    std::vector<QString> written;
    for (std::size_t at = 0; finished && at < order.size(); ++at) {
        const std::size_t k = order[at];
        const SetFile& f = waiting[k];
        if (newAlready[k]) {
            newFiles << f.target;
            continue;
        }
        if (!SetFileMayBePlaced(f)) {
            finished = false;
            break;
        }
        // Its content written into the target, or the file put in place by its name.
        const Finished done = f.put == SetFile::Put::Content ? finishContent(f, found[k], &why) : placeByName(f);
        if (done == Finished::NotNow) {
            finished = false;
            break;
        }
        (done == Finished::LeftAsFound ? leftFiles : newFiles) << f.target;
        if (done != Finished::Written)
            continue;
        written.push_back(f.target);
        NoteSaveStep(SaveStep::Replaced, f.target);
    }
    if (finished)
        RemoveSet(set, false, true);
    // Of a set left for later, the files that hold the new content already
    // (the save's commit went into them, into the file or its log, before
    // the disk refused another) are told so, not as holding what they held.
    for (const SetFile& f : waiting)
        if (!finished && !newFiles.contains(f.target) && !leftFiles.contains(f.target) && holdsNewContent(f))
            newFiles << f.target;
    for (const QString& target : written)
        DataFileWritten(target);
    // One account of every file, in the set's order.
    QStringList all, notYet;
    std::vector<SetFileEnd> ends;
    for (const SetFile& f : set.files) {
        const QString name = QDir::toNativeSeparators(f.target);
        all << name;
        if (!newFiles.contains(f.target) && !leftFiles.contains(f.target))
            notYet << name;
        const auto aside = keptAs.find(f.target);
        ends.push_back({name, newFiles.contains(f.target), aside != keptAs.end(),
                        aside != keptAs.end() ? QDir::toNativeSeparators(aside->second) : QString()});
    }
    // A set left for later is told, unless every file holds the new content
    // already or the caller tells the refusal that stops it.
    if (!finished && !why.isEmpty()) {
        if (!toldByCaller && !notYet.isEmpty())
            ShowMessage(SetNotFinishedMessage(all, notYet, why), MsgButtons::OK, MsgIcon::Exclamation,
                        SetNotFinishedTitle());
    } else if (const QString text = finished ? SetFinishedMessage(ends) : QString(); !text.isEmpty())
        ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, SettledMessageTitle());
    return finished;
}
} // namespace

void SettleLeftBeside(const QStringList& targets)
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
            if (set && !finishSet(*set, targets))
                for (const SetFile& f : set->files)
                    keep << f.building;
        }
        RemoveWorkLeftOver(target, names, keep);
    }
}

void SettleInterruptedSaves(const QString& path) { SettleLeftBeside(QStringList{FileBehindLinks(path)}); }
