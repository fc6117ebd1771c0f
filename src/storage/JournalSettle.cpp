#include "storage/JournalSettle.h"

#include "core/MessageService.h"
#include "core/WindowThread.h"
#include "storage/ContentState.h"
#include "storage/EngineConnections.h"
#include "storage/FileIdentity.h"
#include "storage/FileLocks.h"
#include "storage/HiddenFiles.h"
#include "storage/LockWait.h"
#include "storage/SaveEvidence.h"
#include "storage/SettleMark.h"
#include "storage/SettledDatabase.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {
bool writeProtected(const QString& path)
{
    const QFileInfo info(path);
    return !info.isWritable() ||
           !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// applyJournal: the engine found what lay beside the file no journal of it.
constexpr int kNotItsJournal = -1;
// applyJournal: the file at the name is no longer the one found.
constexpr int kFileReplaced = -2;

// The journal or log beside a database file applied to it by the engine, as
// a read-write connection does on its first read (with writeAheadLog, the log
// checked into the file): 0 when nothing is left to apply, kNotItsJournal
// when the engine finds it no journal of the file (or the file damaged by
// it), EBUSY when another connection holds the file beyond the engine's
// wait, else the system's error number that stopped it (a full disk). With
// found, only while the name still leads to that file (kFileReplaced).
int applyJournal(const QString& file, bool writeAheadLog, const FileIdentity* found = nullptr)
{
    EngineConnection connection;
    int rc = connection.openUntrusted(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (rc == SQLITE_OK && found &&
        (connection.file().device != found->device || connection.file().inode != found->inode))
        return kFileReplaced;
    sqlite3* db = connection.handle();
    int systemError = 0;
    if (rc == SQLITE_OK) {
        connection.waitAsTheEngineWaits();
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && writeAheadLog)
            rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && db)
        systemError = EngineSystemErrno(db);
    // The last connection to close checks the log in and removes it.
    const bool closed = connection.close();
    if ((rc & 0xff) == SQLITE_BUSY)
        return EBUSY;
    if (rc == SQLITE_FULL)
        return ENOSPC;
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return kNotItsJournal;
    if (rc != SQLITE_OK)
        return systemError != 0 ? systemError : EIO;
    if (!closed)
        return EIO;
    return IdentityOf(JournalOf(file)).size == 0 && IdentityOf(LogOf(file)).size == 0 ? 0 : kNotItsJournal;
}

StructureCheck& structureCheck()
{
    static StructureCheck check;
    return check;
}

// True when the database open on db is a sound file of its type: the
// engine finds it whole, and it holds the tables and fields that the
// readers of the type of dataFile read (the check the formats installed).
// Throws DatabaseError where the engine could not read it.
bool soundAsOpen(SettledDatabase& db, const QString& dataFile)
{
    for (const QVariantList& row : db.rows(QStringLiteral("PRAGMA integrity_check")))
        if (row.value(0).toString() != QLatin1String("ok"))
            return false;
    const StructureCheck& check = structureCheck();
    return !check || check(db, dataFile).isEmpty();
}

// Whether the copy is a sound file of its type (soundAsOpen): one the
// engine cannot read is none.
bool soundFileOfType(const QString& copy, const QString& dataFile)
{
    try {
        SettledDatabase db;
        db.open(copy);
        return soundAsOpen(db, dataFile);
    } catch (const DatabaseError&) {
        return false;
    }
}

// A connection that reads the file at file through the log beside it as
// the log lies, with its commits, and writes nothing: the file's
// descriptor is opened for reading only, so that the engine neither checks
// the log in nor takes the lock that would let it.
class ReadThroughLogAsItLies : public SettledDatabase {
public:
    ReadThroughLogAsItLies(const QString& file, const QString& log)
    {
        JournalBeside through(JournalBeside::State::Unsettled, log);
        through.readThroughLog = true;
        connect(file, Mode::ReadOnly, through, QStringLiteral("read"));
        refuseForeignSchema();
    }
};

// What the file read through its log as it lies makes (the copy's check,
// where the disk would not take the copy).
enum class AsItLies { Sound, NotSound, NotRead };
AsItLies soundThroughLog(const QString& file, const QString& log, const QString& dataFile)
{
    try {
        ReadThroughLogAsItLies db(file, log);
        return soundAsOpen(db, dataFile) ? AsItLies::Sound : AsItLies::NotSound;
    } catch (const DatabaseError& e) {
        // The file's content at fault, or what keeps the engine from reading
        // it now (the disk, a lock), which says nothing of the log.
        using Kind = DatabaseError::Kind;
        const bool content = e.kind() == Kind::NotADatabase || e.kind() == Kind::Damaged || e.kind() == Kind::Refused;
        return content ? AsItLies::NotSound : AsItLies::NotRead;
    }
}

// Whether a copy refused with the system's error number err was refused by
// the disk (full, failing), not for the rights of the folder or the file.
bool copyRefusedByDisk(int err)
{
    return err > 0 && err != EACCES && err != EPERM && err != EROFS && err != EBUSY;
}

// Whether the engine's integrity check passes on the file at path as it
// lies, read alone (as immutable: nothing beside it is read or made, and no
// lock is taken, so that no descriptor of this process holds one to drop):
// only for a copy this process made, which nothing else holds.
bool passesIntegrityCheck(const QString& path)
{
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("immutable=1"));
    sqlite3* db = nullptr;
    bool whole =
        sqlite3_open_v2(uri.toEncoded().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    sqlite3_stmt* check = nullptr;
    whole = whole && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok" &&
            sqlite3_step(check) == SQLITE_DONE;
    sqlite3_finalize(check);
    sqlite3_close(db);
    return whole;
}

// The digest of every byte of a file; empty when it cannot be read.
QByteArray contentDigest(const QString& path)
{
    const PlainFile read(path, O_RDONLY);
    if (!read.isOpen())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    constexpr qint64 kChunk = 1 << 20;
    for (qint64 at = 0;; at += kChunk) {
        const QByteArray bytes = read.bytesAt(at, kChunk);
        hash.addData(bytes);
        if (bytes.size() < kChunk)
            break;
    }
    return hash.result();
}

// Whether the hot journal at journal names a super-journal that is not
// there (EngineHeaders.h): its transaction committed before it was stopped,
// and the engine removes the journal without undoing anything.
bool namesAGoneSuperJournal(const QString& journal)
{
    const QString super = SuperJournalOf(journal);
    return !super.isEmpty() && !EngineFindsFileAt(super);
}

// The file and the journal and log beside it, as found.
struct Found {
    FileIdentity file;
    FileIdentity journal;
    FileIdentity log;
    bool operator==(const Found&) const = default;
};

Found foundNow(const QString& file)
{
    return {IdentityOf(file), IdentityOf(JournalOf(file)), IdentityOf(LogOf(file))};
}

// Whether the same files (by device and inode, or none) lie at the names,
// whatever was written into them.
bool sameFiles(const Found& a, const Found& b)
{
    const auto same = [](const FileIdentity& x, const FileIdentity& y) {
        return x.exists == y.exists && x.device == y.device && x.inode == y.inode;
    };
    return same(a.file, b.file) && same(a.journal, b.journal) && same(a.log, b.log);
}

// A settle stopped by the file system: the folder's rights, a full disk, a
// connection of another program that holds the file.
JournalBeside cannotSettle(const JournalBeside& beside, int err, const QString& file)
{
    if (err == EACCES || err == EPERM || err == EROFS)
        return {JournalBeside::State::Protected, beside.journal, QFileInfo(file).absolutePath()};
    if (err == EBUSY)
        return {JournalBeside::State::Busy, beside.journal};
    JournalBeside unsettled(JournalBeside::State::Unsettled, beside.journal);
    unsettled.error = err;
    if (err == EEXIST)
        unsettled.blocker = file + QStringLiteral(".before-recovery");
    return unsettled;
}

// A pending journal that another program's connection holds back: a reader
// of the file, whose read lock keeps the engine from undoing a hot journal,
// or a writer, whose journal or log it is.
JournalBeside heldBack(const JournalBeside& beside, EngineUse use, const QString& file)
{
    if (use == EngineUse::Reading && beside.journal == JournalOf(file))
        return {JournalBeside::State::Reading, beside.journal};
    JournalBeside busy(JournalBeside::State::Busy, beside.journal);
    busy.readersOnly = use == EngineUse::Reading;
    busy.ours = use == EngineUse::Ours;
    return busy;
}

std::function<void(SettleStep, const QString&)>& settleObserver()
{
    static std::function<void(SettleStep, const QString&)> observer;
    return observer;
}

void observe(SettleStep step, const QString& file)
{
    if (const auto& observer = settleObserver())
        observer(step, file);
}

// How often a settle starts again when the file or its journal changed
// under it (another program settled or replaced it) before it gives way.
constexpr int kSettleAttempts = 5;

// The file and the log as they were found, kept beside the file under names
// that no file had (empty: not kept). The copies this settle made stay
// locked (the program's own lock, HiddenFiles.h) while it runs: another
// settle takes them for its own only once this one is over, and this one
// may still discard them.
struct Kept {
    QString file;
    QString log;
    FileIdentity fileMade; // what this settle made under the name (none: a copy kept before it)
    FileIdentity logMade;
    std::unique_ptr<BuildingFile> held[2];
};

// The copies a settle that did not go through had kept, while they are still
// the files it made.
void discardKept(const Kept& kept)
{
    for (const auto& [name, made] : {std::pair{kept.log, kept.logMade}, std::pair{kept.file, kept.fileMade}})
        if (!name.isEmpty() && made.plain && IdentityOf(name) == made)
            ::unlink(QFile::encodeName(name).constData());
}

// Whether the plain file at name holds what the building file copy holds,
// byte for byte, and no settle at work holds it (one that may yet discard
// it: Kept).
bool holdsTheSame(const QString& name, const BuildingFile& copy)
{
    const FileIdentity there = IdentityOf(name);
    if (!there.plain || there.size != IdentityOf(copy.path()).size)
        return false;
    const int fd = OpenPlainFile(name, O_RDONLY);
    const bool free = fd >= 0 && TestOwnLock(fd) == LockTest::Free;
    if (fd >= 0)
        ReleaseDescriptor(fd);
    return free && contentDigest(name) == contentDigest(copy.path());
}

// Keeps the file as found (and the log beside it, when it is applied) under
// a name of its own: "T.before-recovery" (with "T.before-recovery.wal"),
// numbered from 2 when one of the names is taken (by anything, also a
// journal's copy that earlier versions kept as "T.before-recovery.journal").
// The journal is not kept: whoever's it was, its pages are what the file
// holds once it is settled. A copy that the engine's integrity check fails
// is no file to go back to, and is not kept (foundSound false). A copy kept
// already under one of the names, byte for byte (by a settle of this very
// journal stopped before its mark), is that copy: nothing more is made.
// Each copy is complete and on the disk before it takes its name, which it
// takes only while no file has it. 0, -1 when the file or a journal changed
// meanwhile, or the system's error number (EEXIST: every name is taken).
int keepAsFound(const QString& file, bool logApplied, const Found& found, Kept* kept, int* number, bool* foundSound)
{
    const QString sources[2] = {file, logApplied ? LogOf(file) : QString()};
    const QString extensions[2] = {QString(), QStringLiteral(".wal")};
    std::unique_ptr<BuildingFile> copies[2];
    for (int k = 0; k < 2; ++k) {
        if (sources[k].isEmpty())
            continue;
        int err = 0;
        copies[k] = std::make_unique<BuildingFile>();
        if (!copies[k]->create(file, &err))
            return err;
        if ((err = copies[k]->copyFrom(sources[k])) == 0 && ::fsync(copies[k]->handle()) != 0 && errno != EINVAL)
            err = errno;
        if (err != 0)
            return foundNow(file) == found ? err : -1; // gone or changed meanwhile: settled by another
        QFile::setPermissions(copies[k]->path(), QFile::permissions(sources[k]));
    }
    if (foundNow(file) != found)
        return -1;
    *foundSound = passesIntegrityCheck(copies[0]->path());
    if (!*foundSound)
        return 0;
    for (int n = 1; n <= kKeptNames; ++n) {
        const QString name = KeptCopyName(file, n);
        bool taken = false;
        for (const QString& extension : {QString(), QStringLiteral(".journal"), QStringLiteral(".wal")})
            taken = taken || IdentityOf(name + extension).exists;
        if (taken) {
            const bool same =
                holdsTheSame(name, *copies[0]) && (logApplied ? holdsTheSame(name + extensions[1], *copies[1])
                                                              : !IdentityOf(name + extensions[1]).exists);
            if (!same)
                continue;
            kept->file = name;
            kept->log = logApplied ? name + extensions[1] : QString();
            *number = n;
            return 0;
        }
        Kept made;
        QString* names[2] = {&made.file, &made.log};
        FileIdentity* identities[2] = {&made.fileMade, &made.logMade};
        int err = 0;
        for (int k = 0; k < 2 && err == 0; ++k) {
            if (sources[k].isEmpty())
                continue;
            if (!copies[k]->renameToNewName(name + extensions[k], &err))
                break;
            *names[k] = name + extensions[k];
            *identities[k] = IdentityOf(*names[k]);
        }
        if (err == 0) {
            *kept = std::move(made);
            for (int k = 0; k < 2; ++k)
                kept->held[k] = std::move(copies[k]);
            *number = n;
            return 0;
        }
        discardKept(made);
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

thread_local bool ownSettlesUntold = false;

// Whether the user is told of what a settle did (OwnSettlesUntold): of the
// program's journal of another file, the finish of the set tells what
// became of the file found.
bool toBeTold(const SettleReport& settled)
{
    if (ownSettlesUntold && (settled.otherFilesJournal || settled.changedSinceOwnWrite))
        return false;
    return !ownSettlesUntold || !settled.keptFile.isEmpty() || settled.committed || settled.logChanged ||
           (settled.journalChanged && !settled.ownJournal);
}
} // namespace

void TellSettled(const QString& text)
{
    const auto show = [text] { ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, SettledMessageTitle()); };
    if (OnWindowThread())
        show();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
}

namespace {

// Applies the journal (copied beside the copy) and then the log found
// beside file to its copy, saying what each changed; 0, or applyJournal's
// failure, or the system's error number of the log's copy.
int applyToCopy(BuildingFile& copy, const QString& file, bool journal, bool log, SettleReport* settled)
{
    QByteArray digest = contentDigest(copy.path());
    if (journal) {
        const int applied = applyJournal(copy.path(), false);
        if (applied != 0)
            return applied;
        const QByteArray after = contentDigest(copy.path());
        settled->journalChanged = after != digest;
        digest = after;
    }
    if (log) {
        // The engine applies the journal first and the log after: so does the copy.
        if (const int err = copy.copyBeside(LogOf(file), QStringLiteral("-wal")); err != 0)
            return err;
        const int applied = applyJournal(copy.path(), true);
        if (applied != 0)
            return applied;
        settled->logChanged = contentDigest(copy.path()) != digest;
    }
    return 0;
}

// How a step of a settle ends: the next step follows, the settle starts
// again from its first step (the file or its journals changed under it:
// another process settled or replaced them meanwhile), or the settle ends
// with its outcome.
struct StepEnd {
    enum class Then { Next, Again, End };
    Then then = Then::Next;
    JournalBeside outcome;

    static StepEnd next() { return {}; }
    static StepEnd again() { return {Then::Again, {}}; }
    static StepEnd end(JournalBeside outcome) { return {Then::End, std::move(outcome)}; }
};

// One attempt of the settle of what lies beside file (resolved; path as the
// caller named it), in its steps. The copy on which the journal is applied
// lives as long as the attempt (unless the disk would not take it whole):
// a building file of the file (HiddenFiles.h), locked, so that no other
// process takes it for a killed save's.
class SettleAttempt {
public:
    SettleAttempt(const QString& file, const QString& path, const RecordedContent* recorded)
        : file_(file), path_(path), journal_(JournalOf(file)), log_(LogOf(file)), recorded_(recorded)
    {
    }

    // The steps in their order, until one ends the attempt.
    StepEnd run()
    {
        for (StepEnd (SettleAttempt::*step)() :
             {&SettleAttempt::inspect, &SettleAttempt::copyAndCheck, &SettleAttempt::keep, &SettleAttempt::lastCheck,
              &SettleAttempt::markJournal, &SettleAttempt::applyInPlace}) {
            StepEnd end = (this->*step)();
            if (end.then != StepEnd::Then::Next)
                return end;
        }
        return StepEnd::end(beside_); // the last step always ends it
    }

    // What was found beside the file (a journal that a live connection is
    // writing being Busy).
    const JournalBeside& beside() const { return beside_; }

private:
    // What was found is said only of the file and journal it was found of:
    // another process may have settled or replaced them meanwhile.
    StepEnd endUnlessChanged(const JournalBeside& outcome) const
    {
        if (outcome.state != JournalBeside::State::None && foundNow(file_) != found_)
            return StepEnd::again();
        return StepEnd::end(outcome);
    }

    // 1. What lies beside the file, and whether it may be settled now: only a
    // pending journal beside a plain file that no connection holds, and
    // nothing write-protected in the way.
    StepEnd inspect()
    {
        found_ = foundNow(file_);
        beside_ = InspectJournalBeside(file_);
        if (beside_.state == JournalBeside::State::None)
            ReleaseIdleLogOf(file_);
        const bool applicable =
            beside_.state == JournalBeside::State::Pending || beside_.state == JournalBeside::State::Foreign;
        const EngineUse use = applicable ? EngineUseOf(file_) : EngineUse::None;
        // A journal that a live connection is writing is that connection's,
        // whatever it looks like half-written: not to be touched, nor moved.
        if (beside_.state == JournalBeside::State::Foreign && (use == EngineUse::Writing || use == EngineUse::Ours)) {
            beside_ = {JournalBeside::State::Busy, beside_.journal};
            beside_.ours = use == EngineUse::Ours;
        }
        if (beside_.state != JournalBeside::State::Pending || !found_.file.plain)
            return endUnlessChanged(beside_);
        // A connection that holds the file is at work on it: the journal is
        // that connection's, or it holds the engine back from undoing it.
        if (use != EngineUse::None)
            return endUnlessChanged(heldBack(beside_, use, file_));
        // A log alone that this user may not check in (the log and index of
        // another user, whose program ended without checking it in; a file
        // that may not be written) holds commits that the engine reads as
        // the file's: once its result proves sound on a copy (made in the
        // folder), the file is read through it as it lies.
        const QString folder = QFileInfo(file_).absolutePath();
        if (beside_.journal == log_ && !writeProtected(folder))
            readOnlyLog_ = LogCheckInBlockers(file_).value(0);
        if (readOnlyLog_.isEmpty())
            for (const QString& protectedOne : {beside_.journal, file_, folder})
                if (writeProtected(protectedOne))
                    return endUnlessChanged({JournalBeside::State::Protected, beside_.journal, protectedOne});
        return StepEnd::next();
    }

    // 2. The journal and the log applied to a copy of the file, which must
    // prove to be a sound file of its type.
    StepEnd copyAndCheck()
    {
        // What is applied: a hot journal (first byte not 0) and a log with content.
        journalApplied_ = found_.journal.size > 0 && FirstBytesOf(journal_, 1) != QByteArray(1, '\0');
        logApplied_ = found_.log.size > 0;
        // A settle of this very journal beside this very file that was
        // stopped half-way left its mark: some of the journal's pages may be
        // back in the file already, which then matches the journal's copies
        // in part and says nothing of whose the journal is. It goes on as
        // the settle that judged the journal before it wrote anything.
        if (journalApplied_) {
            resumed_ = ReadSettleMark(journal_);
            if (resumed_ && !SameDiskFile(resumed_->file, DiskKeyOf(found_.file, file_)))
                resumed_.reset();
        }
        int err = 0;
        if (copy_.emplace().create(file_, &err)) {
            err = copy_->copyFrom(file_);
            if (err == 0 && journalApplied_)
                err = copy_->copyBeside(journal_, QStringLiteral("-journal"));
        }
        report_.journal = journalApplied_ ? journal_ : QString();
        report_.log = logApplied_ ? log_ : QString();
        report_.committed = journalApplied_ && namesAGoneSuperJournal(journal_);
        int applied = err != 0 ? err : applyToCopy(*copy_, file_, journalApplied_, logApplied_, &report_);
        if (foundNow(file_) != found_)
            return StepEnd::again(); // written while it was copied
        if (copyRefusedByDisk(applied) && logApplied_ && !journalApplied_)
            applied = judgeLogAsItLies(applied);
        if (applied > 0)
            return StepEnd::end(cannotSettle(beside_, applied, file_));
        // The journal undone on the copy tells whose the file as it lies is:
        // whether the undo changed it (a write that had not reached the file
        // changes nothing), and where a save's record keeps what the file
        // held before that save, what it holds measured against that.
        if (applied == 0 && journalApplied_ && beside_.evidence.hotJournal) {
            ChangeEvidence evidence = beside_.evidence;
            evidence.undoChangesFile = report_.journalChanged && !resumed_;
            if (recorded_) {
                evidence.stateRecorded = !recorded_->state.isEmpty();
                evidence.stateHolds = evidence.stateRecorded && RecordedStateHolds(file_, *recorded_);
                evidence.contentRecorded = recorded_->contentKept();
                if (evidence.contentRecorded)
                    evidence.content = MeasureHeld(copy_->path(), *recorded_);
                if (!evidence.stateHolds && evidence.content != HeldContent::Other) {
                    const HalfDone halfDone = FileIsWriteHalfDone(file_, journal_, recorded_->newFile);
                    evidence.writeExplains =
                        halfDone.explained && (halfDone.complete || evidence.content == HeldContent::AsBefore);
                }
            }
            beside_.judge(evidence);
        }
        report_.ownJournal = beside_.ownJournal;
        report_.ownByMark = beside_.ownByMark;
        report_.otherFilesJournal = beside_.otherFilesJournal;
        report_.changedSinceOwnWrite = beside_.changedSinceOwnWrite;
        if (applied < 0 ||
            (!settledWhateverItLeaves() && !judgedAsItLies_ && !soundFileOfType(copy_->path(), path_))) {
            // A hot journal that fits the file's header, not proven the
            // file's own, whose result is no sound file: it may yet be the
            // file's own (a file system that lies, a check that is wrong), so
            // it stays where it is, and the refusal says what becomes of the
            // file in either case. Where the engine undid it without changing
            // anything, what makes the result no sound file is the log beside
            // it, which does not belong to the file.
            const bool byTheJournal = journalApplied_ && (applied < 0 || report_.journalChanged);
            JournalBeside unplaced(JournalBeside::State::Foreign,
                                   byTheJournal || !logApplied_ ? beside_.journal : log_);
            unplaced.mayBeOwn = byTheJournal;
            return StepEnd::end(unplaced);
        }
        if (!readOnlyLog_.isEmpty()) {
            JournalBeside readOnly(JournalBeside::State::ReadOnlyLog, log_, readOnlyLog_);
            readOnly.changesNothing = !report_.logChanged;
            return endUnlessChanged(readOnly);
        }
        if (resumed_)
            reportAsMarked(*resumed_);
        observe(SettleStep::CopyReady, file_);
        return StepEnd::next();
    }

    // A log alone whose copy the disk would not take (full, failing): the
    // file read through it as it lies, by a connection that writes nothing,
    // is what the copy would have been. The copy's room is given back for
    // the engine's check-in that follows (applyInPlace), which the disk may
    // take or refuse in its turn; a log the disk keeps from the file is
    // then read through as it lies. 0 where the check-in is to be tried
    // (the result sound, or a log without a commit, which changes nothing);
    // kNotItsJournal where the result is no sound file; the copy's refusal
    // err where the file could not be read either.
    int judgeLogAsItLies(int err)
    {
        copy_.reset();
        judgedAsItLies_ = true;
        report_.logChanged = LogHoldsACommit(log_);
        if (!report_.logChanged)
            return 0;
        const AsItLies read = soundThroughLog(file_, log_, path_);
        // Run by the superuser, the engine hands the log it opens to the
        // file's owner, which moves the log's status time alone: the files
        // are still those found.
        Found now = foundNow(file_);
        now.log.statusChangedNs = found_.log.statusChangedNs;
        if (now == found_)
            found_ = foundNow(file_);
        switch (read) {
        case AsItLies::Sound: return 0;
        case AsItLies::NotSound: return kNotItsJournal;
        case AsItLies::NotRead: break;
        }
        return err;
    }

    // Whether the journal or log is settled as the engine settles it
    // whatever its result is as a file of the type read (another type, an
    // older layout: the read then refuses it for what it is, and a save may
    // replace it). The program's own write, or a settle of this journal that
    // judged it so before it was stopped, is undone, as the engine undoes
    // it: the file before that write was what it was. So is a journal or a
    // log that changes nothing in the file (a write stopped before it wrote
    // the file or before its commit, or one past its commit): the file holds
    // the same with it or without it.
    bool settledWhateverItLeaves() const
    {
        if (journalApplied_ && (resumed_ || beside_.ownJournal))
            return true;
        // A log alone that changes nothing holds no commit the engine reads
        // past what the file holds (a write killed before its commit, or
        // commits checked in already): the engine reads the file through it
        // as it lies.
        const bool changesNothing =
            !(journalApplied_ && report_.journalChanged) && !(logApplied_ && report_.logChanged);
        return (journalApplied_ || logApplied_) && changesNothing;
    }

    // What the stopped settle found and kept, as its mark says: the user is
    // told what that settle would have told.
    void reportAsMarked(const SettleMark& mark)
    {
        report_.journalChanged = mark.journalChanged;
        report_.ownJournal = mark.ownJournal;
        report_.ownByMark = mark.ownByMark;
        report_.foundSound = mark.foundSound;
        if (mark.kept > 0) {
            const QString name = KeptCopyName(file_, mark.kept);
            report_.keptFile = name;
            report_.keptLog = mark.keptLog ? name + QStringLiteral(".wal") : QString();
        }
    }

    // 3. The file as it was found (with the log beside it, when one is
    // applied too) kept beside it where the user may need to go back to it:
    // only when the journal changed the file and is not judged the file's
    // own. A journal whose write reached this very file (the file's first
    // page is the one that write made), or that this program's write into
    // it marked (JournalBeside::ownJournal), is the file's own, and the file as found is that write half done, no
    // file to go back to; one that changed nothing leaves the file as it was
    // found. A log alone, which the engine reads as the file's and whose
    // result is sound, is the file's ordinary state in write-ahead-log mode
    // (another program that had the file open could not check it in at its
    // close): it is read as the engine reads it, nothing kept and nothing
    // said, for going back to the file without it would undo that program's
    // commits. A settle that goes on from one stopped half-way keeps nothing
    // more: the file as it is now is that settle's work half done, and what
    // was found before it was kept by it, if anything was to be. The file as
    // found is kept only when it is a sound database (keepAsFound).
    StepEnd keep()
    {
        // A log of a save's own write into the file that was under the name
        // before another program put this one there (OwnChange.h): the file
        // as found is kept, not the log, which is the save's.
        const bool ownLogOfAnotherFile = ownLogApplied();
        if (!ownLogOfAnotherFile &&
            (resumed_ || !journalApplied_ || !report_.journalChanged || beside_.ownJournal))
            return StepEnd::next();
        if (ownLogOfAnotherFile)
            report_.otherFilesJournal = true;
        const int err = keepAsFound(file_, logApplied_ && !ownLogOfAnotherFile, found_, &kept_, &keptNumber_,
                                    &report_.foundSound);
        if (err < 0)
            return StepEnd::again();
        if (err > 0)
            return StepEnd::end(cannotSettle(beside_, err, file_));
        report_.keptFile = kept_.file;
        report_.keptLog = kept_.log;
        return StepEnd::next();
    }

    // 4. The last check: the files are still as found, and nobody holds them.
    StepEnd lastCheck()
    {
        if (foundNow(file_) != found_) {
            discardKept(kept_);
            return StepEnd::again();
        }
        if (const EngineUse now = EngineUseOf(file_); now != EngineUse::None) {
            discardKept(kept_);
            return StepEnd::end(heldBack(beside_, now, file_));
        }
        observe(SettleStep::Checked, file_);
        return StepEnd::next();
    }

    // 5. The settle's mark in the journal, on the disk before the engine
    // writes any page of it back into the file (SettleMark.h), so that a
    // settle stopped half-way is gone on with as this one. A journal whose
    // header has no room for it is settled unmarked.
    StepEnd markJournal()
    {
        if (!journalApplied_ || resumed_)
            return StepEnd::next();
        SettleMark mark;
        mark.file = DiskKeyOf(found_.file, file_);
        mark.journalChanged = report_.journalChanged;
        mark.ownJournal = report_.ownJournal;
        mark.ownByMark = report_.ownByMark;
        mark.kept = kept_.file.isEmpty() ? 0 : keptNumber_;
        mark.keptLog = !kept_.log.isEmpty();
        mark.foundSound = report_.foundSound;
        const int err = WriteSettleMark(journal_, mark);
        if (err == EINVAL)
            return StepEnd::next();
        if (err != 0) {
            discardKept(kept_);
            if (foundNow(file_) != found_)
                return StepEnd::again(); // settled or replaced by another meanwhile
            return StepEnd::end(cannotSettle(beside_, err, file_));
        }
        marked_ = true;
        found_.journal = IdentityOf(journal_);
        return StepEnd::next();
    }

    // 6. The engine applies the journal to the file itself, and the user is
    // told what was done and kept (of a log alone, nothing: step 3).
    StepEnd applyInPlace()
    {
        // Settled or written by another program since the last check (which
        // a seam or the scheduler may have held): nothing to apply here, and
        // the copies kept for it are of no use.
        if (foundNow(file_) != found_) {
            discardKept(kept_);
            return StepEnd::again();
        }
        // The super-journal the journal names, if any (a write of several
        // files at once): the engine keeps it while any journal it lists
        // names it, also one that is not hot and that nothing will undo.
        const QString super = journalApplied_ ? SuperJournalOf(journal_) : QString();
        const int inPlace = applyJournal(file_, logApplied_ || InWriteAheadLogMode(file_), &found_.file);
        if (inPlace != 0) {
            // Replaced or settled by another program meanwhile, or held:
            // nothing applied, and nothing of this settle is left (a settle
            // that goes on keeps its own copies).
            const Found now = foundNow(file_);
            const bool unchanged = now == found_;
            // The disk refused the engine's undo (full, failing) while the
            // same file and journal lie there: what moved meanwhile is the
            // engine's own work under its exclusive lock (pages written back
            // before the refusal; run by the superuser, the engine hands the
            // journal it opens to the file's owner, which moves the journal's
            // status time). The journal stays hot, and the next settle goes
            // on with it as marked: the disk's refusal is what is told, not
            // another program's work, however often it is tried.
            const bool refusedByDisk = inPlace > 0 && inPlace != EBUSY && sameFiles(now, found_);
            if (marked_ && (inPlace == kFileReplaced || unchanged))
                ClearSettleMark(journal_);
            // The copies a mark left in the journal names stay with it.
            if (!(marked_ && refusedByDisk && !unchanged))
                discardKept(kept_);
            if (refusedByDisk) {
                // A log alone, sound on the copy, is read through as it lies.
                JournalBeside refused = cannotSettle(beside_, inPlace, file_);
                refused.readThroughLog =
                    refused.state == JournalBeside::State::Unsettled && logApplied_ && !journalApplied_;
                return StepEnd::end(refused);
            }
            if (inPlace == kFileReplaced || !unchanged)
                return StepEnd::again();
            if (inPlace == EBUSY || inPlace == kNotItsJournal)
                return StepEnd::end(heldBack(
                    beside_, EngineUseOf(file_) == EngineUse::Reading ? EngineUse::Reading : EngineUse::Writing, file_));
            return StepEnd::end(cannotSettle(beside_, inPlace, file_));
        }
        if ((journalApplied_ || ownLogApplied()) && toBeTold(report_))
            TellSettled(SettledMessage(file_, report_));
        // It goes now, unless a hot journal still names it or a writer holds
        // one of its files, rather than with the next read or save.
        if (!super.isEmpty())
            RemoveColdSuperJournals(QFileInfo(super).absolutePath(), {QFileInfo(super).fileName()});
        JournalBeside after = InspectJournalBeside(file_);
        after.undidOwnWrite = journalApplied_ && report_.ownJournal;
        if ((journalApplied_ && report_.journalChanged) || ownLogApplied()) {
            after.undidOtherFilesJournal = report_.otherFilesJournal;
            after.undidOverAnother = report_.changedSinceOwnWrite;
            if (after.undidOtherFilesJournal || after.undidOverAnother)
                after.keptAs = report_.keptFile;
        }
        return StepEnd::end(after);
    }

    const QString file_;
    const QString path_;
    const QString journal_;
    const QString log_;
    Found found_;
    JournalBeside beside_;
    bool journalApplied_ = false;
    bool logApplied_ = false;
    QString readOnlyLog_; // a log alone this user may not check in: what may not be written (LogCheckInBlockers)
    std::optional<BuildingFile> copy_; // made by copyAndCheck
    bool judgedAsItLies_ = false;      // the log judged on the file itself (judgeLogAsItLies), not on copy_
    Kept kept_;
    int keptNumber_ = 0; // the number of the names kept_ took (KeptCopyName)
    SettleReport report_;
    std::optional<SettleMark> resumed_; // the mark of a settle of this journal stopped half-way
    bool marked_ = false;               // this settle's mark is in the journal
    const RecordedContent* recorded_;   // what a save's record keeps of the file's content (null: none)

    // Whether the log applied alone is the save's own write into another
    // file than the one at the name (recorded_->logOfAnotherFile).
    bool logOfAnotherFile() const
    {
        return logApplied_ && !journalApplied_ && recorded_ && recorded_->logOfAnotherFile;
    }
    // ... and that it changed what the file held: the file as found is kept.
    bool ownLogApplied() const { return logOfAnotherFile() && report_.logChanged; }
};
} // namespace

// A hot journal or a log with content beside a data file comes from a write
// that was killed (another program's, or a change in place of this one), or
// was put there by someone. Whoever left it, the engine would apply it on
// the next read without asking whose it is, and a journal of another database with the same page
// size (every template has 4096, as has the engine's default) would make the
// file that database; one of another copy of the same file would mix the two
// without a trace. So it is applied to a copy of the file first, and only
// when the copy proves to be a sound file of its type, or the journal the
// file's own, does the engine apply it to the file itself; the file as it
// was is kept first where whose the journal was cannot be told, and the user
// is told.
//
// The file itself is settled by the engine, in place, as any program of the
// engine would on its next read: under the engine's own locks (its exclusive
// lock while it undoes a journal), so that no other program's connection
// reads or writes the file half settled, and every name of the file holds
// the same. The engine undoes a journal all or nothing: a kill half-way
// leaves the journal beside the file to be undone again.
//
// The copy is a building file of the file (HiddenFiles.h), locked while the
// settle runs, so that no other process takes it for a killed save's. The
// journal is applied to the file only while the file and its journals are
// those the copy was made from, and nobody holds the file: another process
// may have settled the file meanwhile, or put a new file in its place. Then
// the copies kept go and all starts again.
JournalBeside SettleJournal(const QString& path, const RecordedContent* recorded)
{
    const QString file = EngineFileOf(path);
    JournalBeside beside;
    for (int attempt = 0; attempt < kSettleAttempts; ++attempt) {
        SettleAttempt settle(file, path, recorded);
        const StepEnd end = settle.run();
        if (end.then == StepEnd::Then::End)
            return end.outcome;
        beside = settle.beside();
    }
    // The file kept changing under the settle: someone is at work on it.
    return {JournalBeside::State::Busy, beside.journal};
}

JournalBeside SettleJournalWaiting(const QString& path, bool writerAtWork, const RecordedContent* recorded)
{
    std::optional<LockWait> wait;
    for (;;) {
        JournalBeside beside = SettleJournal(path, recorded);
        const bool heldBack = beside.state == JournalBeside::State::Reading ||
                              (beside.state == JournalBeside::State::Busy && (!writerAtWork || beside.ours));
        if (!heldBack)
            return beside;
        if (!wait)
            wait.emplace(WaitForHolderOf(path, beside.ours), EnginePatience());
        if (!wait->pause()) {
            beside.cancelled = wait->cancelled();
            return beside;
        }
    }
}

void ObserveJournalSettle(std::function<void(SettleStep, const QString&)> observer)
{
    settleObserver() = std::move(observer);
}

void InstallStructureCheck(StructureCheck check) { structureCheck() = std::move(check); }

OwnSettlesUntold::OwnSettlesUntold() : was_(std::exchange(ownSettlesUntold, true)) {}

OwnSettlesUntold::~OwnSettlesUntold() { ownSettlesUntold = was_; }

