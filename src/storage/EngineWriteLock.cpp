#include "storage/EngineWriteLock.h"

#include "storage/FileIdentity.h"

#include <sqlite3.h>

#include <map>

namespace {
// The holds this thread took first, by file.
thread_local std::map<QString, EngineWriteLock*> heldFiles;

// The journal or log that another program's connection keeps beside the
// file, as the refusal names it (empty when none has content).
QString journalOfOther(const QString& file)
{
    for (const QString& name : {LogOf(file), JournalOf(file)})
        if (IdentityOf(name).size > 0)
            return name;
    return {};
}

// The first column of the statement's only row, or empty; the engine's code in rc.
QString single(sqlite3* db, const char* sql, int* rc)
{
    sqlite3_stmt* st = nullptr;
    QString value;
    *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (*rc == SQLITE_OK) {
        *rc = sqlite3_step(st);
        if (*rc == SQLITE_ROW) {
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            *rc = SQLITE_OK;
        } else if (*rc == SQLITE_DONE) {
            *rc = SQLITE_OK;
        }
    }
    if (*rc != SQLITE_OK && st)
        *rc = sqlite3_errcode(db);
    sqlite3_finalize(st);
    return value;
}

bool isWriteAheadLog(const QString& mode) { return mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0; }
} // namespace

EngineWriteLock::EngineWriteLock(const QString& file) : file_(file)
{
    if (const auto it = heldFiles.find(file); it != heldFiles.end()) {
        outer_ = it->second;
        held_ = true;
        return;
    }
    // An empty file holds no database yet: nothing of another program's to lose
    // (and a write transaction of the engine would begin one beside it).
    const FileIdentity there = IdentityOf(file, Links::Followed);
    if (!there.plain || there.size == 0) {
        held_ = true;
        return;
    }
    held_ = take();
    if (held_ && connection_.isOpen()) {
        heldFiles[file_] = this;
        registered_ = true;
    }
}

EngineWriteLock::~EngineWriteLock()
{
    if (connection_.isOpen())
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    connection_.close();
    if (registered_)
        heldFiles.erase(file_);
}

sqlite3* EngineWriteLock::connection() const
{
    if (outer_)
        return outer_->connection();
    return held_ ? connection_.handle() : nullptr;
}

// A connection that may write the file and waits as the engine waits.
int EngineWriteLock::openConnection()
{
    const int rc = connection_.openUntrusted(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    connection_.waitAsTheEngineWaits();
    return rc;
}

// Opens the connection and takes the engine's write lock, in the engine's
// exclusive locking mode (above). True when held, or when the
// file is no database of the engine; else refusal_ says why.
bool EngineWriteLock::take()
{
    int rc = openConnection();
    if (rc == SQLITE_OK) {
        sqlite3* db = connection_.handle();
        rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            writeAheadLog_ = isWriteAheadLog(single(db, "PRAGMA journal_mode", &rc));
    }
    // A file the engine does not take for a database holds nothing of
    // another program's: there is no lock of the engine to take.
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_NOTADB) {
        if (rc != SQLITE_OK)
            connection_.close();
        return true;
    }
    refuse(rc);
    return false;
}

void EngineWriteLock::refuse(int rc)
{
    const bool cancelled = connection_.waitCancelled();
    connection_.close();
    const int primary = rc & 0xff;
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH) {
        refusal_ = {JournalBeside::State::Protected, QString(), file_};
        return;
    }
    refusal_ = {JournalBeside::State::Busy, journalOfOther(file_)};
    const EngineUse use = EngineUseOf(file_);
    refusal_.readersOnly = primary == SQLITE_BUSY && use == EngineUse::Reading;
    refusal_.ours = use == EngineUse::Ours;
    refusal_.cancelled = cancelled;
}

bool EngineWriteLock::readyForReplace()
{
    if (outer_)
        return outer_->readyForReplace();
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
    int rc = openConnection();
    if (rc == SQLITE_OK) {
        sqlite3* db = connection_.handle();
        const QString mode = single(db, "PRAGMA journal_mode = DELETE", &rc);
        if (rc == SQLITE_OK && isWriteAheadLog(mode))
            rc = SQLITE_BUSY; // the mode kept: another connection has the file open
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Another program may have put it back into that mode meanwhile.
        if (rc == SQLITE_OK && isWriteAheadLog(single(db, "PRAGMA journal_mode", &rc)) && rc == SQLITE_OK)
            rc = SQLITE_BUSY;
    }
    if (rc == SQLITE_OK)
        return true;
    refuse(rc);
    held_ = false;
    return false;
}
