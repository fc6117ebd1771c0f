#include "storage/OwnCommitStamp.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/ReadBasis.h"
#include "storage/SettledDatabase.h"

#include <sqlite3.h>

#include <QFile>

#include <cerrno>

#include <fcntl.h>

namespace {
// The names the engine gives the journal and the log of the connection's
// main database.
QString journalOf(sqlite3* db) { return QFile::decodeName(sqlite3_filename_journal(sqlite3_db_filename(db, "main"))); }
QString logOf(sqlite3* db) { return QFile::decodeName(sqlite3_filename_wal(sqlite3_db_filename(db, "main"))); }

using Pages = std::optional<std::vector<std::uint32_t>>;

// The pages the rollback journal at journal names, the transaction that
// writes it still open (its records are written as pages change): none when
// there is no journal or its header is zeroed or cut off (the engine writes
// a header as a transaction changes its first page); not known when it
// cannot be read, its pages are of another size, or it names so many pages
// that reading the file whole costs less.
Pages pagesInJournal(const QString& journal, std::uint32_t pageSize, qint64 fileSize)
{
    const PlainFile held(journal, O_RDONLY);
    if (!held.isOpen())
        return held.error() == ENOENT ? Pages(std::vector<std::uint32_t>()) : std::nullopt;
    const qint64 size = IdentityOf(journal).size;
    const QByteArray header = held.bytesAt(0, kJournalHeaderBytes);
    if (header.size() < kJournalHeaderBytes || JournalPageSize(header) == 0)
        return std::vector<std::uint32_t>();
    if (pageSize == 0 || JournalPageSize(header) != pageSize || size / (qint64(pageSize) + 8) * 2 > fileSize / pageSize)
        return std::nullopt;
    return ReadOpenJournalPages([&](qint64 offset, qint64 count) { return held.bytesAt(offset, count); }, size,
                                pageSize)
        .numbers;
}

// The pages the frames of the log at log name up to its last commit.
Pages pagesInLog(const QString& log)
{
    const PlainFile held(log, O_RDONLY);
    const qint64 size = IdentityOf(log).size;
    std::vector<std::uint32_t> pages = PagesInLog([&](qint64 offset, qint64 count) { return held.bytesAt(offset, count); },
                                                  size, held.bytesAt(0, kLogHeaderBytes));
    if (pages.empty())
        return std::nullopt; // checked in by another connection already: which pages moved is not known
    return pages;
}
} // namespace

OwnCommitStamp::OwnCommitStamp(SettledDatabase& db, const QString& target) : target_(target)
{
    QString mode;
    try {
        mode = db.scalar(QStringLiteral("PRAGMA main.journal_mode")).toString().toLower();
        writeAheadLog_ = mode == QLatin1String("wal");
        dataVersion_ = db.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong();
        known_ = true;
    } catch (const DatabaseError&) {
        return;
    }
    const FileStamp* before = StampWriteRestsOn(target);
    if (!before || !before->bytesHeldAtLastCheck())
        return;
    const FileStamp::Version& checked = before->version();
    if (writeAheadLog_) {
        // The log's frames are read after the commit: they name every page a
        // checkpoint writes, those of earlier commits still in the log too,
        // but not those an earlier commit's checkpoint may have written
        // meanwhile (no lock keeps a checkpoint out): only a log that held
        // nothing at the check is followed.
        if (checked.log.size == 0)
            before_ = *before;
        return;
    }
    // A journal kept in memory, or none, names nothing on the disk.
    if (mode != QLatin1String("delete") && mode != QLatin1String("truncate") && mode != QLatin1String("persist"))
        return;
    try {
        // Full auto-vacuum moves pages into the free ones at the commit.
        if (db.scalar(QStringLiteral("PRAGMA main.auto_vacuum")).toInt() == 1 &&
            db.scalar(QStringLiteral("PRAGMA main.freelist_count")).toLongLong() > 0)
            return;
    } catch (const DatabaseError&) {
        return;
    }
    journalPages_ = pagesInJournal(journalOf(db.handle()),
                                   ParseDatabaseHeader(checked.header, checked.file.size).pageSize, checked.file.size);
    if (!journalPages_)
        return;
    // The commit writes the first page (its change counter and page count)
    // after every other change.
    journalPages_->push_back(1);
    before_ = *before;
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
    FileStamp stamp;
    try {
        Pages written = journalPages_;
        bool logEmptied = false;
        if (writeAheadLog_) {
            if (before_)
                written = pagesInLog(logOf(db.handle()));
            db.waitForLocks(false);
            int logFrames = -1, checkedIn = -1;
            logEmptied = sqlite3_wal_checkpoint_v2(db.handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                                   &checkedIn) == SQLITE_OK &&
                         logFrames == 0;
            db.waitForLocks(true);
        }
        const FileStamp* before = before_ && written ? &*before_ : nullptr;
        {
            const ReadTransaction read(db);
            db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_schema"));
            if (db.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong() != dataVersion_)
                return FileStamp::OfWrittenContent(target_, {});
            // A writer of another program may commit into the log once the
            // read lock is let go: the version is of this commit only while
            // the log holds none.
            if (!writeAheadLog_ || logEmptied)
                stamp = FileStamp::OfOwnCommit(target_, before, before ? &*written : nullptr);
            if (writeAheadLog_ && !stamp.isKnown())
                return FileStamp::OfWrittenContent(target_, ContentDigest(db.handle()));
        }
        stamp.trustOnceTheClockPassed();
        return stamp;
    } catch (const DatabaseError&) {
    }
    return FileStamp::OfWrittenContent(target_, {});
}
