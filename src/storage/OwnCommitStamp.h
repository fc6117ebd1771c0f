#pragma once
// The stamp of what the program's own commit leaves in a data file, for the
// next write that rests on it (ReadBasis.h): taken from what the commit
// wrote, so that a later check costs what changed since, not the size of
// the file, and the program's own write is never taken for another
// program's.
//
// The pages of the file are those of the stamp the write rested on (its
// bytes found in the file by the check under the write lock) with the pages
// the connection wrote since read again: known from the writes themselves
// (OwnWrites.h), those written into the file (a page taken from the free
// list, moved by auto-vacuum or copied from the log by a checkpoint as much
// as one the journal names) and those of the frames written into its log,
// where the engine reads them until a checkpoint copies them into the file.
// Where the check decided by the file's content, the user agreed to write
// over a change, or the writes are not known, the file is read whole. Only
// the main database of the connection is concerned: another file attached
// to it is neither read nor checked into.
#include "storage/FileStamp.h"

#include <QString>

#include <cstdint>
#include <optional>

class SettledDatabase;

class OwnCommitStamp {
public:
    // On db, the connection that is to write, before it takes its write
    // lock: the connection's writes are noted from now on.
    OwnCommitStamp(SettledDatabase& db, const QString& target);

    // Under the write lock, once the check of what the write rests on
    // (CheckReadBasis) has found it held: the stamp the pages start from,
    // and the engine's data version as the lock found it (which a commit of
    // another connection moves; another program may have committed while
    // the write waited for its lock). Within the engine's copy of a database
    // into db (its backup), db may not be asked anything until the copy
    // ends: there the version read at the construction stands where the
    // engine's pager has seen no commit since (canAsk false), and false
    // where it has, the stamp then of a content not known.
    bool restOnCheck(SettledDatabase& db, bool canAsk);

    // Right after the commit (and whatever the connection wrote after it,
    // such as a compaction), on the same connection: the stamp of the file
    // holding that commit; of a content not known when another connection
    // committed in between or the file could not be read. A file in
    // write-ahead-log mode first has its log checked into it and emptied
    // where nothing is in the way (nothing waits). Waits, holding no lock,
    // for the file system's clock to pass the commit's times (a tick of a
    // few milliseconds), so that the next check can trust them.
    FileStamp afterCommit(SettledDatabase& db) const;

private:
    QString target_;
    bool writeAheadLog_ = false;
    std::int64_t dataVersion_ = 0;
    std::optional<unsigned> pagerVersion_; // the pager's own count, which the connection's commits move too
    bool known_ = false;
    // The stamp the write rested on, as the check found the file holding it.
    std::optional<FileStamp> before_;
};
