#include "storage/SetSave.h"

#include "core/MessageService.h"

#include "storage/BuiltBeside.h"
#include "storage/ContentReplace.h"
#include "storage/Database.h"
#include "storage/EngineConnections.h"
#include "storage/FileStamp.h"
#include "storage/HiddenFiles.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/StorageMessages.h"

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
// cancelled the wait).
QString busyRefusal(const Placement& p, bool cancelled)
{
    const QString& target = p.part->target;
    QString journal;
    for (const QString& name : {JournalOf(target), LogOf(target)})
        if (IdentityOf(name).size > 0)
            journal = name;
    JournalBeside busy(JournalBeside::State::Busy, journal);
    busy.cancelled = cancelled;
    // The set's own connection holds it once.
    busy.ours = ConnectionsOfThisProcessOn(target) > 1;
    return JournalBesideMessage(target, busy, kReplaced);
}

// Takes the engine's write lock of every database target, all or none, on
// the one connection that holds them all: one target's is waited for as the
// engine waits, holding no other, and the others are then tried without a
// wait; where another connection holds one of them, every lock is let go
// and that one is waited for first at the next turn, within the engine's
// patience. False, with the refusal, when they cannot all be had.
bool lockAll(const std::vector<Placement*>& contents, std::optional<Database>& db, QString* error)
{
    const auto began = std::chrono::steady_clock::now();
    std::size_t first = 0; // the target waited for
    for (int moved = 0;;) {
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
            db->waitForLocks(PatienceLeft(began));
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
                continue;
            }
        } catch (const DatabaseError& e) {
            db.reset();
            return refuse(*contents[first], e.message(), error);
        }
        // The commit waits for readers as the engine waits.
        db->waitForLocks(true);
        // Another program may have put another file under a name while this
        // save waited: that file is the one to lock.
        const auto movedOne = std::find_if(contents.begin(), contents.end(),
                                           [](const Placement* p) { return !IsFileAt(p->file, p->part->target); });
        if (movedOne == contents.end())
            return true;
        db.reset();
        if (++moved == kStartAgainLimit)
            return refuse(**movedOne, StartedAgainMessage((*movedOne)->part->target, kReplaced, StartedAgain::Renamed),
                          error);
    }
}

bool inWriteAheadLogMode(Database& db, const QString& schema)
{
    return db.scalar(QStringLiteral("PRAGMA %1.journal_mode").arg(QuoteIdentifier(schema)))
               .toString()
               .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

// The content of every database target replaced, inside the set's transaction.
void replaceContents(Database& db, const std::vector<Placement*>& contents)
{
    for (const Placement* p : contents)
        ReplaceContent(db, p->schema, p->incoming);
    for (const Placement* p : contents)
        NoteSaveStep(SaveStep::Committing, p->part->target);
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
} // namespace

bool PutSetInPlace(std::vector<SetTarget>& targets, QString* error)
{
    std::vector<Placement> places(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        places[i].part = &targets[i];
    for (Placement& p : places)
        if (!classify(p, error))
            return false;
    std::vector<Placement*> contents;
    for (Placement& p : places)
        if (p.put == SetFile::Put::Content)
            contents.push_back(&p);

    std::optional<Database> db;
    for (int waited = 0;;) {
        if (!contents.empty() && !lockAll(contents, db, error))
            return false;
        // Under every lock: what the save rests on, for every target (a set
        // is not asked about half-way). Nothing refuses the set after these
        // checks. A source held by another program is waited for with every
        // lock let go, and the locks taken again.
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
            break;
        db.reset();
        QString reason;
        if (!WaitForBusySource(&reason))
            return refuse(places.front(), reason, error);
        if (++waited == kStartAgainLimit)
            return refuse(places.front(),
                          StartedAgainMessage(places.front().part->target, kReplaced, StartedAgain::SourceHeld), error);
    }
    try {
        bool engineAtomic = contents.size() == places.size();
        for (const Placement* p : contents)
            engineAtomic = engineAtomic && !inWriteAheadLogMode(*db, p->schema);
        if (engineAtomic) {
            // The engine's own journals make the transaction over the files
            // all or nothing.
            replaceContents(*db, contents);
            db->commit();
            db.reset();
            for (Placement& p : places) {
                p.part->written = true;
                NoteSaveStep(SaveStep::Replaced, p.part->target);
            }
            return true;
        }
    } catch (const DatabaseError& e) {
        db.reset(); // rolled back: nothing written
        return refuse(*contents.front(), e.message(), error);
    }

    // The program's own record. A new name that another program took
    // meanwhile is never replaced in silence.
    for (Placement& p : places)
        if (p.put == SetFile::Put::NewName && IdentityOf(p.part->target, Links::Followed).exists)
            return refuse(p, cameMeanwhile(p.part->target), error);
    for (Placement* p : contents) {
        p->before = ContentDigestOf(p->part->target);
        p->after = ContentDigestOf(p->part->built->path());
        if (p->before.isEmpty() || p->after.isEmpty())
            return refuse(*p, QStringLiteral("The file %1 cannot be replaced: its content cannot be read.")
                                  .arg(native(p->part->target)),
                          error);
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
                return refuse(p, WriteFailureReason(err, failedTarget, QStringLiteral("written")), error);
        return refuse(places.front(), WriteFailureReason(err, failedTarget, QStringLiteral("written")), error);
    }

    // From here the set is put in place, by this save or, should it be
    // killed or the disk fail it half-way, by the next read.
    const auto inPart = [&](Placement& failed, const QString& reason) {
        for (Placement& p : places)
            p.part->built->keep();
        return refuse(failed, inPartMessage(places, failed, reason), error);
    };
    if (!contents.empty()) {
        QString reason;
        try {
            replaceContents(*db, contents);
            db->commit();
        } catch (const DatabaseError& e) {
            reason = e.message();
        }
        db.reset();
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
                return refuse(*contents.front(), reason, error);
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
        const bool placed = p.put == SetFile::Put::NewName ? p.part->built->takeNewName(p.part->target, &renameErr)
                                                           : p.part->built->replace(p.part->target, &reason);
        if (!placed)
            return inPart(p, reason.isEmpty() ? WriteFailureReason(renameErr, p.part->target, kReplaced) : reason);
        p.part->written = true;
    }
    RemoveSet(set, false);
    for (const QString& record : set.records)
        NoteSaveStep(SaveStep::Settled, record);
    return true;
}
