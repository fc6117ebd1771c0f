#include "storage/OwnCommitStamp.h"

#include "storage/SettledDatabase.h"

#include <sqlite3.h>

OwnCommitStamp::OwnCommitStamp(SettledDatabase& db, const QString& target) : target_(target)
{
    try {
        writeAheadLog_ = db.scalar(QStringLiteral("PRAGMA journal_mode"))
                             .toString()
                             .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        dataVersion_ = db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
        known_ = true;
    } catch (const DatabaseError&) {
    }
}

// Taken under the read lock that follows the commit, when no other
// connection committed in between (the engine's data version, read inside
// the write transaction, is the same). In the rollback mode the read lock
// keeps every writer out. A file in write-ahead-log mode first has the log
// checked into it and emptied, where no other connection is in the way
// (nothing waits for one): the file then holds the commit, and its version
// moves at the next commit into the log. Where that cannot be done, the
// content the read transaction sees is the stamp.
FileStamp OwnCommitStamp::afterCommit(SettledDatabase& db) const
{
    if (!known_)
        return FileStamp::OfWrittenContent(target_, {});
    try {
        bool logEmptied = false;
        if (writeAheadLog_) {
            db.waitForLocks(false);
            int logFrames = -1, checkedIn = -1;
            logEmptied = sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                                   &checkedIn) == SQLITE_OK &&
                         logFrames == 0;
            db.waitForLocks(true);
        }
        const ReadTransaction read(db);
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong() != dataVersion_)
            return FileStamp::OfWrittenContent(target_, {});
        if (!writeAheadLog_)
            return FileStamp::OfOwnCommit(target_);
        if (logEmptied) {
            // A writer of another program may commit into the log meanwhile:
            // the version is of this commit only while the log holds none.
            FileStamp stamp = FileStamp::OfOwnCommit(target_);
            if (stamp.isKnown())
                return stamp;
        }
        return FileStamp::OfWrittenContent(target_, ContentDigest(db.handle()));
    } catch (const DatabaseError&) {
    }
    return FileStamp::OfWrittenContent(target_, {});
}
