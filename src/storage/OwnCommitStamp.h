#pragma once
// The stamp of what the program's own commit leaves in a data file, for the
// next write that rests on it (ReadBasis.h): taken from what the commit
// wrote, in two steps around the commit of a write transaction of the
// engine, so that a later check costs what changed since, not the size of
// the file, and the program's own write is never taken for another
// program's.
//
// The pages of the file are those of the stamp the write rested on (its
// bytes found in the file by the check under the write lock) with the pages
// the commit wrote read again: in the rollback mode the journal names,
// right before the commit, every page the transaction changed (the engine
// copies a page there before it first changes it), and the pages beyond the
// file's old end are new; in write-ahead-log mode the frames of the log name
// them until the checkpoint that follows the commit writes them into the
// file. Where the check decided by the file's content, the user agreed to
// write over a change, or the journal cannot be read, the file is read
// whole. Only the main database of the connection is concerned: another
// file attached to it is neither read nor checked into.
#include "storage/FileStamp.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class SettledDatabase;

class OwnCommitStamp {
public:
    // Inside the write transaction on db, once every change is made and
    // right before its commit: what the commit will write (the journal mode,
    // the engine's data version, the pages the journal names).
    OwnCommitStamp(SettledDatabase& db, const QString& target);

    // Right after the commit, on the same connection: the stamp of the file
    // holding that commit; of a content not known when another connection
    // committed in between or the file could not be read. Waits, holding no
    // lock, for the file system's clock to pass the commit's times (a tick
    // of a few milliseconds), so that the next check can trust them.
    FileStamp afterCommit(SettledDatabase& db) const;

private:
    QString target_;
    bool writeAheadLog_ = false;
    std::int64_t dataVersion_ = 0;
    bool known_ = false;
    // The stamp the write rested on, as the check found the file holding it.
    std::optional<FileStamp> before_;
    // In the rollback mode, the pages the journal names.
    std::optional<std::vector<std::uint32_t>> journalPages_;
};
