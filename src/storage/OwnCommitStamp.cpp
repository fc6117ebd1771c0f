#include "storage/OwnCommitStamp.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/OwnWrites.h"
#include "storage/ReadBasis.h"
#include "storage/SettledDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// The engine pager's count of the file's changes, its own commits included
// (unlike the data version of the statement, which leaves them out); none
// when it cannot be had.
std::optional<unsigned> pagerVersion(SettledDatabase& db)
{
    unsigned version = 0;
    if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return version;
}
} // namespace

OwnCommitStamp::OwnCommitStamp(SettledDatabase& db, const QString& target) : target_(target)
{
    try {
        writeAheadLog_ = db.scalar(QStringLiteral("PRAGMA main.journal_mode")).toString().toLower() == QLatin1String("wal");
        dataVersion_ = db.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong();
        pagerVersion_ = pagerVersion(db);
        known_ = true;
    } catch (const DatabaseError&) {
        return;
    }
    MarkOwnWrites(db.handle());
}

bool OwnCommitStamp::restOnCheck(SettledDatabase& db, bool canAsk)
{
    if (!known_)
        return false;
    if (pagerVersion(db) != pagerVersion_) {
        if (!canAsk) {
            known_ = false;
            return false;
        }
        try {
            dataVersion_ = db.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong();
        } catch (const DatabaseError&) {
            known_ = false;
            return false;
        }
    }
    const FileStamp* before = StampWriteRestsOn(target_);
    if (before && before->bytesHeldAtLastCheck())
        before_ = *before;
    return true;
}

// Taken under the read lock that follows the commit, when no other
// connection committed in between (the engine's data version, read before
// the write, is the same): in the rollback mode the read lock keeps every
// writer out; in write-ahead-log mode the pages are those the engine reads
// with the log's commits (FilePages.h), which the read lock keeps from
// moving on.
FileStamp OwnCommitStamp::afterCommit(SettledDatabase& db) const
{
    if (!known_)
        return FileStamp::OfWrittenContent(target_, {});
    try {
        if (writeAheadLog_) {
            db.waitForLocks(false);
            int logFrames = -1, checkedIn = -1;
            sqlite3_wal_checkpoint_v2(db.handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkedIn);
            db.waitForLocks(true);
        }
        FileStamp stamp;
        {
            const ReadTransaction read(db);
            db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_schema"));
            // Another connection's commit in between, or another file put
            // under the name since: what is there is not what was written.
            if (db.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong() != dataVersion_ ||
                !IsFileAt(db.file(), target_))
                return FileStamp::OfWrittenContent(target_, {});
            const qint64 size = IdentityOf(target_, Links::Followed).size;
            const std::uint32_t pageSize = ParseDatabaseHeader(FirstBytesOf(target_, kDatabaseHeaderBytes, Links::Followed),
                                                               size)
                                               .pageSize;
            const OwnWrites writes =
                OwnWritesSince(db.handle(), pageSize, pageSize ? std::uint32_t((size + pageSize - 1) / pageSize) : 0);
            std::vector<std::uint32_t> written = writes.filePages;
            written.insert(written.end(), writes.logPages.begin(), writes.logPages.end());
            const bool fromBefore = before_ && writes.known;
            stamp = FileStamp::OfOwnCommit(target_, fromBefore ? &*before_ : nullptr, fromBefore ? &written : nullptr);
        }
        if (!stamp.isKnown())
            return FileStamp::OfWrittenContent(target_, {});
        stamp.trustOnceTheClockPassed();
        return stamp;
    } catch (const DatabaseError&) {
    }
    return FileStamp::OfWrittenContent(target_, {});
}
