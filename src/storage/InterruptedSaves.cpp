#include "storage/InterruptedSaves.h"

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
#include "storage/WriteHooks.h"

#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

#include <cerrno>

#include <optional>
#include <vector>

namespace {
// The new content of a file of a killed set put into its target, a
// database, in one write transaction of the engine, while the target still
// holds what it held before that save (by its state, ContentState.h, or by
// the digest of its content); one that holds the new content already, or
// that another program changed since, is left as it is. Its pages where they
// can be copied as they are, as a save of that file alone puts them, else
// its rows. True when the file is done with (either way); false when the
// target could not be written now (the set is left for a later read).
bool finishContent(const SetFile& f)
{
    const QString verb = QStringLiteral("replaced");
    if (f.beforeIsState) {
        EngineConnection from; // outlives the copy
        PagesInPlace into;
        try {
            // What lies beside the target is settled (finishSet).
            SettledDatabase db;
            db.open(f.target, SettledDatabase::Mode::ReadWrite, verb);
            into.take(std::move(db), f.target, verb);
        } catch (const DatabaseError&) {
            return false;
        }
        if (from.open(f.building, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
            return false;
        switch (into.lock(from.handle())) {
        case PagesInPlace::Lock::Held:
            if (!ContentStateHolds(f.target, f.before))
                return true;
            return into.copy() == InPlaceResult::Done;
        case PagesInPlace::Lock::Busy: return false;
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
            if (!ContentStateHolds(f.target, f.before)) {
                db.rollback();
                return true;
            }
        } else {
            const QByteArray now = ContentDigest(db.handle());
            if (now.isEmpty()) {
                db.rollback();
                return false;
            }
            if (now == f.after || (!f.before.isEmpty() && now != f.before)) {
                db.rollback();
                return true;
            }
        }
        ReplaceContent(db, QStringLiteral("main"), QStringLiteral("incoming"));
        NoteSaveStep(SaveStep::Committing, f.target);
        db.commit();
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

// A file of a killed set put in place by its name: a new name taken only
// while no file has it (one that came since is kept, and the new file goes);
// a rename over the target under the engine's write lock on it, and only
// while the engine finds no data file there where the target held none as
// the save began (a data file that another program made of it since is
// left as that program left it, and the new file goes).
bool placeByName(const SetFile& f)
{
    const auto place = [&f] {
        int err = 0;
        return PlaceSetFile(f, &err) || (f.put == SetFile::Put::NewName && err == EEXIST) ? 0 : -1;
    };
    if (f.put == SetFile::Put::NewName)
        return place() == 0;
    const UnderLocks done = ActUnderLocks(f.target, true, QStringLiteral("replaced"), place, nullptr,
                                          f.overNoDataFileOnly ? RenameOver::NoDataFile : RenameOver::AnyFile);
    return done == UnderLocks::Done || done == UnderLocks::DataFile;
}

// Finishes the set of a save of several files that was killed once its
// record was beside every target, as that save would have: the editors
// holding unsaved changes of a target are asked, a journal beside a target
// is settled or leaves the set for later, every file still waiting is put
// in place, and the windows holding a target read it again. A set whose
// record was not complete is undone (nothing of it was put in place). False
// when the set is left as it is (its save still runs, or a target may not
// be written now). The editors are asked, and the windows told, on the
// window thread only: a read on another thread leaves the set for the next
// read there.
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
    // What lies beside a target is settled first: as a read settles it for a
    // database whose content is written (the log of a file that another
    // program keeps open is that program's), wholly for one renamed over.
    // The journal of a target's write that the kill stopped is undone
    // without a word: the target's new content is written next.
    const OwnSettlesUntold untold;
    for (const SetFile& f : waiting) {
        if (!IdentityOf(f.target, Links::Followed).exists)
            continue;
        if (f.put == SetFile::Put::Content ? !ReadableAsItLies(SettleJournalWaiting(f.target, true))
                                           : !JournalAllows(f.target, QStringLiteral("replaced"), nullptr))
            return false;
    }
    std::vector<QString> written;
    bool finished = true;
    for (const SetFile& f : waiting) {
        if (!SetFileMayBePlaced(f)) {
            finished = false;
            break;
        }
        // Its content written into the target, or the file put in place by its name.
        const bool done = f.put == SetFile::Put::Content ? finishContent(f) : placeByName(f);
        if (!done) {
            finished = false;
            break;
        }
        written.push_back(f.target);
        NoteSaveStep(SaveStep::Replaced, f.target);
    }
    if (finished)
        RemoveSet(set, false, true);
    for (const QString& target : written)
        DataFileWritten(target);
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
