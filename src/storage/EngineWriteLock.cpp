#include "storage/EngineWriteLock.h"

#include "storage/EngineFailures.h"
#include "storage/FileIdentity.h"
#include "storage/StorageMessages.h"
#include "storage/LockWait.h"
#include "storage/SaveSteps.h"
#include "storage/SettledDatabase.h"

#include <sqlite3.h>

#include <QDir>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The journal or log that another program's connection keeps beside the
// file, as the refusal names it (empty when none has content).
QString journalOfOther(const QString& file)
{
    for (const QString& name : {LogOf(file), JournalOf(file)})
        if (IdentityOf(name).size > 0)
            return name;
    return {};
}

// Whether the file db holds is in write-ahead-log mode, as the engine
// answers. The engine answers only once it has read the file's table of
// tables: of a database where it finds that table damaged (a file the user
// may replace all the same), the file's header tells it.
bool inLogMode(sqlite3* db, const QString& file, int* rc)
{
    const bool log = InLogModeAfter(db, "PRAGMA journal_mode", rc);
    if ((*rc & 0xff) != SQLITE_CORRUPT)
        return log;
    *rc = SQLITE_OK;
    return InWriteAheadLogMode(file);
}
} // namespace

EngineWriteLock::EngineWriteLock(const QString& file) : EngineWriteLock(file, EnginePatience()) {}

EngineWriteLock::EngineWriteLock(const QString& file, std::chrono::milliseconds patience)
    : file_(file), patience_(patience)
{
    // An empty file holds no database yet: nothing of another program's to lose
    // (and a write transaction of the engine would begin one beside it).
    const FileIdentity there = IdentityOf(file, Links::Followed);
    if (!there.plain || there.size == 0) {
        empty_ = there.plain;
        held_ = true;
        return;
    }
    held_ = take();
}

EngineWriteLock::~EngineWriteLock() { letGo(); }

// Ends the connection's transaction and closes it: nothing of the file held.
void EngineWriteLock::letGo()
{
    if (connection_.isOpen())
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    connection_.close();
    if (noDatabase_.isOpen())
        LetGoEngineLockBytes(noDatabase_.fd());
    noDatabase_.close();
}

bool EngineWriteLock::busy() const
{
    return !held_ && failureCode_ == 0 && refusal_.state == JournalBeside::State::Busy && !refusal_.cancelled;
}

FileKey EngineWriteLock::file() const
{
    return held_ && connection_.isOpen() ? connection_.file() : FileKey{};
}

sqlite3* EngineWriteLock::connection() const
{
    return held_ ? connection_.handle() : nullptr;
}

// A connection that may write the file and waits as the engine waits, for
// patience at most.
int EngineWriteLock::openConnection(std::chrono::milliseconds patience)
{
    EngineConnection::OpenFailure failure;
    const int rc = connection_.openUntrusted(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &failure);
    systemErrno_ = failure.systemErrno;
    if (patience.count() > 0)
        connection_.waitAsTheEngineWaits(patience);
    return rc;
}

// Opens the connection and takes the engine's write lock: BEGIN IMMEDIATE
// in the engine's usual locking mode, in which the engine lets its read
// lock go between its tries (in its exclusive mode it would keep it, and a
// writer of another program could then not commit: each would wait for the
// other). A file in write-ahead-log mode is then held exclusively
// (holdExclusively). True when held, or when the file is no database of the
// engine; else refusal_ says why.
bool EngineWriteLock::take()
{
    const auto began = std::chrono::steady_clock::now();
    int rc = openConnection(patience_);
    if (rc == SQLITE_OK) {
        sqlite3* db = connection_.handle();
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            writeAheadLog_ = inLogMode(db, file_, &rc);
    }
    bool cancelled = rc != SQLITE_OK && connection_.waitCancelled();
    if (rc == SQLITE_OK && writeAheadLog_)
        rc = holdExclusively(began, &cancelled);
    if (rc == SQLITE_OK)
        return true;
    // A file the engine does not take for a database holds nothing of
    // another program's: its lock bytes are held all the same, so that no
    // program of the engine makes a database in it (or reads one, which
    // would then be this file no longer at the name) until the step is done.
    if ((rc & 0xff) == SQLITE_NOTADB) {
        connection_.close();
        noDatabase_ = PlainFile(file_, O_RDWR, Links::Followed);
        if (!noDatabase_.isOpen())
            return true;
        if (HoldEngineLockBytes(noDatabase_.fd())) {
            found_ = IdentityOfOpen(noDatabase_.fd());
            return true;
        }
        noDatabase_.close();
        rc = SQLITE_BUSY;
    }
    refuse(rc, cancelled);
    return false;
}

// The exclusive hold of a file in write-ahead-log mode, once no other
// writer was at work on it: the file's exclusive lock, taken by a connection
// in the engine's exclusive locking mode, which has it only while no other
// connection has the file open. Each try is one connection that asks once
// (no wait of the engine, which would hold the file's read lock meanwhile)
// and is closed when refused, so that nothing is held between tries; the
// tries are paced as the engine paces its own, within what is left of the
// patience since the wait began. The engine's result code; cancelled says
// that the user cancelled the wait.
int EngineWriteLock::holdExclusively(std::chrono::steady_clock::time_point began, bool* cancelled)
{
    std::optional<LockWait> wait;
    for (;;) {
        letGo();
        int rc = connection_.openUntrusted(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        if (rc == SQLITE_OK) {
            sqlite3* db = connection_.handle();
            rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Another program may have taken it out of that mode meanwhile:
            // then this is its write lock, and readers read on.
            if (rc == SQLITE_OK)
                writeAheadLog_ = inLogMode(db, file_, &rc);
        }
        if ((rc & 0xff) != SQLITE_BUSY)
            return rc;
        letGo();
        if (!wait)
            wait.emplace(WaitForHolderOf(file_, ConnectionOfThisProcessOn(file_)), PatienceLeft(began, patience_));
        if (!wait->pause()) {
            *cancelled = wait->cancelled();
            return rc;
        }
    }
}

void EngineWriteLock::refuse(int rc, bool cancelled)
{
    if (connection_.isOpen())
        systemErrno_ = sqlite3_system_errno(connection_.handle());
    connection_.close();
    const int primary = rc & 0xff;
    // Not another connection in the way: what kept the engine from the file
    // (a folder or file it may not write, a full disk, a failing device) is
    // told as every read and change tells it.
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && !cancelled) {
        failureCode_ = rc;
        refusal_ = {JournalBeside::State::Protected, QString(), file_};
        return;
    }
    refusal_ = {JournalBeside::State::Busy, journalOfOther(file_)};
    const EngineUse use = EngineUseOf(file_);
    refusal_.readersOnly = primary == SQLITE_BUSY && use == EngineUse::Reading;
    refusal_.ours = use == EngineUse::Ours;
    refusal_.cancelled = cancelled;
}

bool EngineWriteLock::holdsDataFile()
{
    if (empty_)
        return true;
    // No database, and none made since under its lock bytes; but a file
    // emptied since is what the engine takes for an empty database.
    if (noDatabase_.isOpen()) {
        struct stat st {};
        return ::fstat(noDatabase_.fd(), &st) != 0 || st.st_size == 0;
    }
    if (!held_ || !connection_.isOpen())
        return false;
    sqlite3* db = connection_.handle();
    const auto first = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        QByteArray value;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return value;
    };
    return first("PRAGMA integrity_check") == "ok" && first(kForeignSchemaCount) == "0";
}

bool EngineWriteLock::foundUnchanged() const
{
    if (!noDatabase_.isOpen())
        return true;
    const FileIdentity now = IdentityOfOpen(noDatabase_.fd());
    return now.exists && now.size > 0 && now.size == found_.size && now.modifiedNs == found_.modifiedNs;
}

FileIdentity EngineWriteLock::found() const
{
    return noDatabase_.isOpen() ? found_ : IdentityOf(file_, Links::Followed);
}

bool EngineWriteLock::readyForReplace()
{
    if (!held_ || !connection_.isOpen() || !writeAheadLog_)
        return held_;
    // The exclusive hold ends for the engine to change the mode in its usual
    // locking mode, so that it removes the log and its index as it checks
    // the log in (in exclusive mode it would keep a journal beside the file
    // until the connection closed, beside the new file by then). A connection
    // that came in between makes the change fail with nothing changed.
    sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    connection_.close();
    writeAheadLog_ = false;
    NoteSaveStep(SaveStep::LeavingLog, file_);
    // Nothing is waited for with the caller's other locks held: a connection
    // in the way makes the caller let go of them all and try again.
    int rc = openConnection(std::chrono::milliseconds(0));
    if (rc == SQLITE_OK) {
        sqlite3* db = connection_.handle();
        if (InLogModeAfter(db, "PRAGMA journal_mode = DELETE", &rc))
            rc = SQLITE_BUSY; // the mode kept: another connection has the file open
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Another program may have put it back into that mode meanwhile.
        if (rc == SQLITE_OK && InLogModeAfter(db, "PRAGMA journal_mode", &rc))
            rc = SQLITE_BUSY;
    }
    if (rc == SQLITE_OK) {
        leftLog_ = true;
        return true;
    }
    refuse(rc, connection_.waitCancelled());
    held_ = false;
    return false;
}

void EngineWriteLock::replaceFailed()
{
    if (!leftLog_ || !connection_.isOpen())
        return;
    leftLog_ = false;
    held_ = false;
    sqlite3* db = connection_.handle();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    int rc = SQLITE_OK;
    InLogModeAfter(db, "PRAGMA journal_mode = WAL", &rc);
    letGo();
}

QString EngineWriteLock::refusalMessage(const QString& step) const
{
    if (failureCode_ == 0)
        return JournalBesideMessage(file_, refusal_, step);
    const QString verb = SaidVerb(step);
    const QString file = QDir::toNativeSeparators(file_);
    const EngineFailureCause found = EngineFailureOn(file_, failureCode_, systemErrno_);
    if (!found.cause.isEmpty())
        return QStringLiteral("The file %1 cannot be %2: %3.").arg(file, verb, found.cause);
    const int primary = failureCode_ & 0xff;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH)
        return QStringLiteral("The file %1 cannot be %2: %3.")
            .arg(file, verb,
                 OnReadOnlyDisk(file_) ? DiskReadOnlyCause(file_) : QStringLiteral("it is write-protected"));
    return QStringLiteral("The file %1 cannot be %2: the database engine could not take its write lock (%3).")
        .arg(file, verb, QString::fromUtf8(sqlite3_errstr(failureCode_)));
}
