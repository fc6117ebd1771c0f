#include "storage/SetSave.h"

#include "core/MessageService.h"

#include "storage/BuiltBeside.h"
#include "storage/Compaction.h"
#include "storage/ContentReplace.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/FileStamp.h"
#include "storage/HiddenFiles.h"
#include "storage/JournalBeside.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {
const QString kReplaced = QStringLiteral("replaced");

struct Placement {
    SetTarget* part = nullptr;
    SetFile::Put put = SetFile::Put::Rename;
    QString schema;   // Put::Content: the target's schema on the set's connection ("main", "t1", ...)
    QString incoming; // Put::Content: its new file's schema ("n0", ...)
    FileKey file;     // Put::Content: the file locked
    qint64 userVersion = 0;
    bool log = false; // Put::Content: the target is in write-ahead-log mode
    QByteArray before;
    QByteArray after;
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

// Opens the connection that holds every database target (the first as its
// own file, the others attached) with every new file attached beside them.
void connectAll(const std::vector<Placement*>& contents, std::optional<Database>& db)
{
    Placement& first = *contents.front();
    db.emplace(first.part->target, Database::Mode::ReadWrite, Database::Settling::Journal, kReplaced);
    first.schema = QStringLiteral("main");
    first.file = db->file();
    for (std::size_t k = 1; k < contents.size(); ++k) {
        Placement& p = *contents[k];
        p.schema = QStringLiteral("t%1").arg(k);
        const FileIdentity there = IdentityOf(p.part->target, Links::Followed);
        p.file = {dev_t(there.device), ino_t(there.inode)};
        db->attach(p.part->target, p.schema, true);
    }
    for (std::size_t k = 0; k < contents.size(); ++k) {
        contents[k]->incoming = QStringLiteral("n%1").arg(k);
        db->attach(contents[k]->part->built->path(), contents[k]->incoming, false);
    }
    // As a change in place (InPlaceWrite.h): every page stays in the
    // engine's cache until the commit.
    db->execute(QStringLiteral("PRAGMA cache_spill = OFF"));
}

// The write lock of the target, taken on the set's connection inside its
// transaction (a write of the value its user version has: the engine's
// write lock is had by a write, and the content is replaced after it).
void takeWriteLock(Database& db, const Placement& p)
{
    db.execute(QStringLiteral("PRAGMA %1.user_version = %2").arg(QuoteIdentifier(p.schema)).arg(p.userVersion));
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

// Takes the engine's write lock of every database target, all or none, on
// the one connection that holds them all: one target's is waited for as the
// engine waits, holding no other (the wait names that target), and the
// others are then tried without a wait; where another connection holds one
// of them, every lock is let go and that one is waited for first at the
// next turn, within the engine's patience and kStartAgainLimit turns. False,
// with the refusal naming the target held and who holds it, when they
// cannot all be had.
bool lockAll(const std::vector<Placement*>& contents, std::optional<Database>& db, QString* error)
{
    const auto began = std::chrono::steady_clock::now();
    std::size_t first = 0; // the target waited for
    StartedAgain why = StartedAgain::Writing;
    for (int turn = 0; turn < kStartAgainLimit; ++turn) {
        try {
            if (!db) {
                connectAll(contents, db);
                // Read outside the transaction, which begins by the writes.
                for (Placement* p : contents)
                    p->userVersion = db->scalar(QStringLiteral("PRAGMA %1.user_version").arg(QuoteIdentifier(p->schema)))
                                         .toLongLong();
            }
            db->rollback();
            db->execute(QStringLiteral("BEGIN"));
            db->waitForLocks(PatienceLeft(began), contents[first]->part->target);
            try {
                takeWriteLock(*db, *contents[first]);
            } catch (const FileBusyError&) {
                const bool cancelled = db->waitCancelled();
                db.reset();
                return refuse(*contents[first], busyRefusal(*contents[first], cancelled), error);
            }
            db->waitForLocks(false);
            std::size_t busy = contents.size();
            for (std::size_t k = 0; k < contents.size() && busy == contents.size(); ++k) {
                if (k == first)
                    continue;
                try {
                    takeWriteLock(*db, *contents[k]);
                } catch (const FileBusyError&) {
                    busy = k;
                }
            }
            if (busy < contents.size()) {
                first = busy;
                why = StartedAgain::Writing;
                continue;
            }
            for (Placement* p : contents)
                p->log = db->scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(QuoteIdentifier(p->schema)))
                             .toString()
                             .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        } catch (const DatabaseError& e) {
            db.reset();
            return refuse(*contents[first], e.message(), error);
        }
        // Another program may have put another file under a name while this
        // save waited: that file is the one to lock.
        const auto movedOne = std::find_if(contents.begin(), contents.end(),
                                           [](const Placement* p) { return !IsFileAt(p->file, p->part->target); });
        if (movedOne == contents.end())
            return true;
        first = std::size_t(movedOne - contents.begin());
        why = StartedAgain::Renamed;
        db.reset();
    }
    db.reset();
    return refuse(*contents[first], startedAgainRefusal(*contents[first], why), error);
}

// Commits the set's transaction without waiting for a lock: a wait there
// would keep every target whose lock the commit has taken by then from its
// readers. Null when committed; else the first target in the rollback mode
// whose readers kept the commit out (its exclusive lock not had), nothing
// written and the transaction still open. Throws DatabaseError on any other
// failure.
Placement* commitOrHeldBack(Database& db, const std::vector<Placement*>& contents)
{
    db.waitForLocks(false);
    try {
        db.commit();
        return nullptr;
    } catch (const DatabaseError&) {
        if ((sqlite3_errcode(db.handle()) & 0xff) != SQLITE_BUSY)
            throw;
        // The engine takes every file's exclusive lock, in the order of the
        // files, before it writes any of them.
        for (Placement* p : contents) {
            int lock = SQLITE_LOCK_NONE;
            const QByteArray schema = p->schema.toUtf8();
            if (!p->log &&
                sqlite3_file_control(db.handle(), schema.constData(), SQLITE_FCNTL_LOCKSTATE, &lock) == SQLITE_OK &&
                lock < SQLITE_LOCK_EXCLUSIVE)
                return p;
        }
        throw;
    }
}

// Waits until the readers of the target in the rollback mode let it go,
// holding nothing of the set (its connection gone): the file's exclusive
// lock is taken as the engine takes it for a commit, on a connection of its
// own, for patience at most, and let go at once. Empty once it was had;
// else the refusal, naming the target and the party in the way.
QString readersRefusal(const Placement& p, std::chrono::milliseconds patience)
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
    JournalBeside held(use == EngineUse::Writing ? JournalBeside::State::Busy : JournalBeside::State::Reading, {});
    held.ours = use == EngineUse::Ours;
    held.cancelled = cancelled;
    return JournalBesideMessage(target, held, kReplaced);
}

// The content of every database target replaced, inside the set's
// transaction. A target in which the engine finds no data file it will
// write into (a damaged database: its pages are read only now) is returned,
// the rest not replaced: as a save of that file alone, it is replaced as a
// file instead. Null once every content is replaced.
Placement* replaceContents(Database& db, const std::vector<Placement*>& contents)
{
    for (Placement* p : contents) {
        try {
            ReplaceContent(db, p->schema, p->incoming);
        } catch (const DatabaseError& e) {
            if (e.engineCode() == 0 || (e.kind() != DatabaseError::Kind::Damaged &&
                                        e.kind() != DatabaseError::Kind::NotADatabase))
                throw;
            return p;
        }
    }
    for (const Placement* p : contents)
        NoteSaveStep(SaveStep::Committing, p->part->target);
    return nullptr;
}

// What the user is told of a set put in place in part: which files were
// saved, which not and why, and that the rest follows at the next read.
QString inPartMessage(const std::vector<Placement>& places, const Placement& failed, const QString& reason)
{
    QStringList saved;
    for (const Placement& p : places)
        if (p.part->written)
            saved << native(p.part->target);
    return QStringLiteral("The files were saved in part (%1 saved). %2 The new %3 is kept beside it and put in "
                          "place the next time the file is read.")
        .arg(saved.isEmpty() ? QStringLiteral("none") : saved.join(QStringLiteral(", ")), WithFinalPeriod(reason),
             native(failed.part->target));
}
// Takes every lock and checks under them what the save rests on, for every
// target (a set is not asked about half-way): nothing refuses the set after
// these checks. A source held by another program is waited for with every
// lock let go, and the locks taken again, kStartAgainLimit times at most.
bool lockAndCheck(std::vector<Placement>& places, const std::vector<Placement*>& contents,
                  std::optional<Database>& db, QString* error)
{
    for (int waited = 0; waited < kStartAgainLimit; ++waited) {
        if (!contents.empty() && !lockAll(contents, db, error))
            return false;
        bool sourceBusy = false;
        for (Placement& p : places) {
            QString reason;
            const bool own = !contents.empty() && &p == contents.front();
            const ReadBasisCheck check = CheckReadBasis(p.part->target, own ? db->handle() : nullptr, &reason);
            if (check == ReadBasisCheck::SourceBusy) {
                sourceBusy = true;
                break;
            }
            if (check != ReadBasisCheck::Holds)
                return refuse(p, reason.isEmpty() ? ChangedSinceReadReason(p.part->target) : reason, error);
        }
        if (!sourceBusy)
            return true;
        db.reset();
        QString reason;
        if (!WaitForBusySource(&reason))
            return refuse(places.front(), reason, error);
    }
    return refuse(places.front(), StartedAgainMessage(places.front().part->target, kReplaced, StartedAgain::SourceHeld),
                  error);
}

// What a turn of the set came to: put in place, refused, or let go of
// entirely (nothing written) to start again, once the readers of a target
// kept the commit out (HeldBack), or a target proved a damaged database to
// be replaced as a file (Damaged).
enum class Turn { Done, Refused, HeldBack, Damaged };

// How a turn ends that let go of everything.
struct TurnEnd {
    Placement* heldBack = nullptr; // HeldBack: whose readers
    Placement* damaged = nullptr;  // Damaged: which target
};

// The set put in place once every check is passed, where some target is in
// write-ahead-log mode or is no database: the program's own record is
// written beside every target first, then the contents committed, then the
// other files renamed into place. HeldBack (the record removed, every lock
// let go, heldBack the target) when the readers of a target in the rollback
// mode kept the commit out.
Turn putWithRecord(std::vector<Placement>& places, const std::vector<Placement*>& contents,
                   std::optional<Database>& db, TurnEnd* end, QString* error)
{
    const auto refused = [&](Placement& p, const QString& reason) {
        db.reset();
        refuse(p, reason, error);
        return Turn::Refused;
    };
    // A new name that another program took meanwhile is never replaced in
    // silence.
    for (Placement& p : places)
        if (p.put == SetFile::Put::NewName && IdentityOf(p.part->target, Links::Followed).exists)
            return refused(p, cameMeanwhile(p.part->target));
    for (Placement* p : contents) {
        p->before = ContentDigestOf(p->part->target);
        p->after = ContentDigestOf(p->part->built->path());
        if (p->before.isEmpty() || p->after.isEmpty())
            return refused(*p, QStringLiteral("The file %1 cannot be replaced: its content cannot be read.")
                                   .arg(native(p->part->target)));
    }
    OwnSet set;
    for (const Placement& p : places)
        set.files.push_back({p.part->built->path(), p.part->target, p.put, p.before, p.after});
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
    // killed or the disk fail it half-way, by the next read.
    const auto inPart = [&](Placement& failed, const QString& reason) {
        for (Placement& p : places)
            p.part->built->keep();
        refuse(failed, inPartMessage(places, failed, reason), error);
        return Turn::Refused;
    };
    if (!contents.empty()) {
        QString reason;
        try {
            end->damaged = replaceContents(*db, contents);
            if (!end->damaged)
                end->heldBack = commitOrHeldBack(*db, contents);
        } catch (const DatabaseError& e) {
            reason = e.message();
        }
        db->rollback();
        db.reset();
        if (end->damaged || end->heldBack) {
            // Nothing went in: the record goes, and the set starts again.
            RemoveSet(set, false);
            return end->damaged ? Turn::Damaged : Turn::HeldBack;
        }
        if (!reason.isEmpty()) {
            // The commit of files in write-ahead-log mode is one file's after
            // another's: what went in is what the files hold now.
            Placement* notWritten = nullptr;
            bool anyWritten = false;
            for (Placement* p : contents) {
                p->part->written = ContentDigestOf(p->part->target) == p->after;
                anyWritten = anyWritten || p->part->written;
                if (!p->part->written && !notWritten)
                    notWritten = p;
            }
            if (!anyWritten) {
                // Nothing went in: refused, and nothing left to finish.
                RemoveSet(set, false);
                refuse(*contents.front(), reason, error);
                return Turn::Refused;
            }
            if (notWritten)
                return inPart(*notWritten, reason);
        }
        for (Placement* p : contents) {
            p->part->written = true;
            NoteSaveStep(SaveStep::Replaced, p->part->target);
        }
    }
    for (Placement& p : places) {
        if (p.put == SetFile::Put::Content)
            continue;
        QString reason;
        int renameErr = 0;
        bool dataFile = false;
        const bool placed = p.put == SetFile::Put::NewName
                                ? p.part->built->takeNewName(p.part->target, &renameErr)
                                : p.part->built->replace(p.part->target, &reason, RenameOver::NoDataFile, &dataFile);
        if (dataFile)
            reason = QStringLiteral("The file %1 holds a data file that another program wrote while the files were "
                                    "being saved, and was left as it was.")
                         .arg(native(p.part->target));
        if (!placed)
            return inPart(p, reason.isEmpty() ? WriteFailureReason(renameErr, p.part->target, kReplaced) : reason);
        p.part->written = true;
    }
    RemoveSet(set, false);
    for (const QString& record : set.records)
        NoteSaveStep(SaveStep::Settled, record);
    return Turn::Done;
}

// Where every target is a database in the rollback mode: the contents of
// all of them replaced in one transaction of the engine, whose own journals
// make it all or nothing across the files. HeldBack (every lock let go,
// heldBack the target) when the readers of a target kept the commit out.
Turn putInOneTransaction(std::vector<Placement>& places, const std::vector<Placement*>& contents,
                         std::optional<Database>& db, TurnEnd* end, QString* error)
{
    try {
        end->damaged = replaceContents(*db, contents);
        if (!end->damaged)
            end->heldBack = commitOrHeldBack(*db, contents);
    } catch (const DatabaseError& e) {
        db.reset(); // rolled back: nothing written
        refuse(*contents.front(), e.message(), error);
        return Turn::Refused;
    }
    db->rollback();
    db.reset();
    if (end->damaged)
        return Turn::Damaged;
    if (end->heldBack)
        return Turn::HeldBack;
    for (Placement& p : places) {
        p.part->written = true;
        NoteSaveStep(SaveStep::Replaced, p.part->target);
    }
    return Turn::Done;
}

// Once the set is in place and every lock of it let go: each target whose
// content was replaced, on a connection of its own (holding no other
// target), made compact where the save left it mostly free, as a save of
// that file alone leaves it. One whose lock another program holds stays as
// it is, and so does another file put under a target's name since.
void compactContents(const std::vector<Placement>& places)
{
    for (const Placement& p : places) {
        if (p.put != SetFile::Put::Content || !p.part->written)
            continue;
        try {
            Database db(p.part->target, Database::Mode::ReadWrite, Database::Settling::Done, kReplaced);
            if (db.file() == p.file)
                compactIfMostlyFree(db);
        } catch (const DatabaseError&) {
        }
    }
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

    // A turn that lets go of everything starts again: after the readers of
    // a target that kept its commit out are waited for alone, within the
    // engine's patience from the first such wait, kStartAgainLimit times at
    // most; or with a target found a damaged database replaced as a file
    // (once for each target at most: it is then no content to replace).
    std::optional<Database> db;
    TurnEnd end;
    std::optional<std::chrono::steady_clock::time_point> readersWaitBegan;
    for (int heldBackTurns = 0; heldBackTurns < kStartAgainLimit;) {
        if (end.heldBack) {
            if (!readersWaitBegan)
                readersWaitBegan = std::chrono::steady_clock::now();
            if (const QString refusal = readersRefusal(*end.heldBack, PatienceLeft(*readersWaitBegan));
                !refusal.isEmpty())
                return refuse(*end.heldBack, refusal, error);
        }
        if (end.damaged)
            end.damaged->put = SetFile::Put::Rename;
        end = {};
        std::vector<Placement*> contents;
        for (Placement& p : places)
            if (p.put == SetFile::Put::Content)
                contents.push_back(&p);
        if (!lockAndCheck(places, contents, db, error))
            return false;
        const bool oneTransaction =
            contents.size() == places.size() && std::none_of(contents.begin(), contents.end(), [](const Placement* p) {
                return p->log;
            });
        switch (oneTransaction ? putInOneTransaction(places, contents, db, &end, error)
                               : putWithRecord(places, contents, db, &end, error)) {
        case Turn::Done:
            compactContents(places);
            return true;
        case Turn::Refused: return false;
        case Turn::HeldBack: ++heldBackTurns; break;
        case Turn::Damaged: break;
        }
    }
    return refuse(*end.heldBack, startedAgainRefusal(*end.heldBack, StartedAgain::Reading), error);
}
