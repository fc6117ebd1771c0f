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

#include <cerrno>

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

// Of a target that no longer holds what it held before the save: whether it
// holds the new content already (the save's own commit went in before the
// kill), by the digests of its content and of its new file's; else another
// program wrote it since, whatever it holds now. Read only on this path,
// and so at a cost that grows with the file only here.
Finished newOrLeft(const SetFile& f)
{
    const QByteArray now = ContentDigestOf(f.target);
    return !now.isEmpty() && now == ContentDigestOf(f.building) ? Finished::AlreadyNew : Finished::LeftAsFound;
}

// The new content of a file of a killed set put into its target, a
// database, in one write transaction of the engine, while the target still
// holds what it held before that save: by its state, ContentState.h (the
// very file, of the same time, header and size; with ownWriteUndone, the
// time may be that of the undo of the set's own write into it, stopped by
// the kill: finishSet), or by the digest of its content. One that holds the
// new content already, or that another program changed since, is left as
// it is. Its pages where they can be copied as they are, as a save of that
// file alone puts them, else its rows.
Finished finishContent(const SetFile& f, bool ownWriteUndone)
{
    const QString verb = QStringLiteral("replaced");
    const StateTime time = ownWriteUndone ? StateTime::OwnWriteUndone : StateTime::Same;
    if (f.beforeIsState) {
        EngineConnection from; // outlives the copy
        PagesInPlace into;
        try {
            // What lies beside the target is settled (finishSet).
            SettledDatabase db;
            db.open(f.target, SettledDatabase::Mode::ReadWrite, verb);
            into.take(std::move(db), f.target, verb);
        } catch (const DatabaseError&) {
            return Finished::NotNow;
        }
        if (from.open(f.building, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
            return Finished::NotNow;
        switch (into.lock(from.handle())) {
        case PagesInPlace::Lock::Held:
            if (!ContentStateHolds(f.target, f.before, time)) {
                into.release();
                return newOrLeft(f);
            }
            return into.copy() == InPlaceResult::Done ? Finished::Written : Finished::NotNow;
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
            if (!ContentStateHolds(f.target, f.before, time)) {
                db.rollback();
                return newOrLeft(f);
            }
        } else {
            const QByteArray now = ContentDigest(db.handle());
            if (now.isEmpty()) {
                db.rollback();
                return Finished::NotNow;
            }
            if (now == f.after || (!f.before.isEmpty() && now != f.before)) {
                db.rollback();
                return now == f.after ? Finished::AlreadyNew : Finished::LeftAsFound;
            }
        }
        ReplaceContent(db, QStringLiteral("main"), QStringLiteral("incoming"));
        NoteSaveStep(SaveStep::Committing, f.target);
        db.commit();
        return Finished::Written;
    } catch (const DatabaseError&) {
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
// that ends all new, or with none new, says nothing). A set whose record
// was not complete is undone (nothing of it was put in place). False when
// the set is left as it is (its save still runs, or a target may not be
// written now). The editors are asked, and the windows told, on the window
// thread only: a read on another thread leaves the set for the next read
// there.
bool finishSet(const OwnSet& set)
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
            newFiles << QDir::toNativeSeparators(f.target); // put in place by its name
    }
    if (!waiting.empty() && !OnWindowThread())
        return false;
    for (const SetFile& f : waiting)
        if (!MayWriteIntoDataFile(f.target))
            return false;
    // The one write that may have changed a target's time while it still
    // holds what it held: the set's own write into it, stopped by the kill
    // with its journal hot (this program's mark for that very file in it),
    // whose undo by the settle below writes the file again. Noted before
    // the settle, which removes the journal. What this cannot tell apart:
    // another program that wrote over that file in place (a copy of a
    // look-alike into it) while the journal lay there; the engine's undo
    // writes the journal's pages into that program's file in any case.
    std::vector<bool> ownWriteUndone;
    for (const SetFile& f : waiting)
        ownWriteUndone.push_back(f.put == SetFile::Put::Content && f.beforeIsState &&
                                 OwnWriteStoppedIn(f.target, f.before));
    // Such a target's journal is undone last, once nothing beside the others
    // leaves the set for later, and its new content written first: the next
    // read, finding the journal gone, could no longer tell its time changed
    // by that undo from another program's write (only a failure of its own
    // write in between leaves it so, and that read then says so).
    std::vector<std::size_t> order;
    for (const bool own : {true, false})
        for (std::size_t k = 0; k < waiting.size(); ++k)
            if (ownWriteUndone[k] == own)
                order.push_back(k);
    // What lies beside a target is settled first: as a read settles it for a
    // database whose content is written (the log of a file that another
    // program keeps open is that program's), wholly for one renamed over.
    // The journal of a target's write that the kill stopped is undone
    // without a word: the target's new content is written next.
    const OwnSettlesUntold untold;
    for (auto k = order.rbegin(); k != order.rend(); ++k) {
        const SetFile& f = waiting[*k];
        if (!IdentityOf(f.target, Links::Followed).exists)
            continue;
        if (f.put == SetFile::Put::Content ? !ReadableAsItLies(SettleJournalWaiting(f.target, true))
                                           : !JournalAllows(f.target, QStringLiteral("replaced"), nullptr))
            return false;
    }
    std::vector<QString> written;
    bool finished = true;
    for (const std::size_t k : order) {
        const SetFile& f = waiting[k];
        if (!SetFileMayBePlaced(f)) {
            finished = false;
            break;
        }
        // Its content written into the target, or the file put in place by its name.
        const Finished done = f.put == SetFile::Put::Content ? finishContent(f, ownWriteUndone[k]) : placeByName(f);
        if (done == Finished::NotNow) {
            finished = false;
            break;
        }
        (done == Finished::LeftAsFound ? leftFiles : newFiles) << QDir::toNativeSeparators(f.target);
        if (done != Finished::Written)
            continue;
        written.push_back(f.target);
        NoteSaveStep(SaveStep::Replaced, f.target);
    }
    if (finished)
        RemoveSet(set, false, true);
    for (const QString& target : written)
        DataFileWritten(target);
    // Named in the set's order.
    const auto inSetOrder = [&set](const QStringList& names) {
        QStringList ordered;
        for (const SetFile& f : set.files)
            if (names.contains(QDir::toNativeSeparators(f.target)))
                ordered << QDir::toNativeSeparators(f.target);
        return ordered;
    };
    if (finished && !newFiles.isEmpty() && !leftFiles.isEmpty())
        ShowMessage(SetFinishedInPartMessage(inSetOrder(newFiles), inSetOrder(leftFiles)), MsgButtons::OK,
                    MsgIcon::Exclamation, SettledMessageTitle());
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
            if (set && !finishSet(*set))
                for (const SetFile& f : set->files)
                    keep << f.building;
        }
        RemoveWorkLeftOver(target, names, keep);
    }
}

void SettleInterruptedSaves(const QString& path) { SettleLeftBeside(QStringList{FileBehindLinks(path)}); }
