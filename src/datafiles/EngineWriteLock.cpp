#include "datafiles/EngineWriteLock.h"

#include "datafiles/FileIdentity.h"
#include "datafiles/HiddenFiles.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace {
// The files whose lock this thread holds.
thread_local QStringList heldFiles;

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
} // namespace

EngineWriteLock::~EngineWriteLock()
{
    if (connection_.isOpen())
        heldFiles.removeOne(file_);
}

EngineWriteLock::EngineWriteLock(const QString& file) : file_(file)
{
    if (heldFiles.contains(file)) {
        held_ = nested_ = true;
        return;
    }
    // An empty file holds no database yet: nothing of another program's to lose
    // (and a write transaction of the engine would begin one beside it).
    const FileIdentity there = IdentityOf(file, Links::Followed);
    if (!there.plain || there.size == 0) {
        held_ = true;
        return;
    }
    int rc = connection_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (rc == SQLITE_OK) {
        sqlite3* db = connection_.handle();
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        connection_.waitAsTheEngineWaits();
        // Out of write-ahead-log mode: the engine checks the log in and
        // removes it and its index, or says BUSY while another connection has
        // the file open. A file in the other mode stays as it is.
        const QString mode = single(db, "PRAGMA journal_mode", &rc);
        if (rc == SQLITE_OK && mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0 &&
            single(db, "PRAGMA journal_mode = DELETE", &rc).compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0 &&
            rc == SQLITE_OK)
            rc = SQLITE_BUSY; // the mode kept: another connection has the file open
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        cancelled_ = connection_.waitCancelled();
    }
    const int primary = rc & 0xff;
    // A file the engine does not take for a database holds nothing of
    // another program's: there is no lock of the engine to take.
    if (rc == SQLITE_OK || primary == SQLITE_NOTADB) {
        held_ = true;
        if (rc != SQLITE_OK)
            connection_.close();
        else
            heldFiles << file_;
        return;
    }
    connection_.close();
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH) {
        refusal_ = {JournalBeside::State::Protected, QString(), file};
        return;
    }
    refusal_ = {JournalBeside::State::Busy, journalOfOther(file)};
    refusal_.readersOnly = primary == SQLITE_BUSY && EngineUseOf(file) == EngineUse::Reading;
}
