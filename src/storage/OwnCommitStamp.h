#pragma once
// The stamp of what the program's own commit leaves in a data file, for the
// next write that rests on it (ReadBasis.h): taken from what the commit
// wrote, in two steps around the commit of a write transaction of the
// engine, so that a later check costs what changed since, not the size of
// the file, and the program's own write is never taken for another
// program's.
#include "storage/FileStamp.h"

#include <QString>

#include <cstdint>

class SettledDatabase;

class OwnCommitStamp {
public:
    // Inside the write transaction on db, once every change is made and
    // right before its commit: what the commit will write (the journal mode,
    // the engine's data version).
    OwnCommitStamp(SettledDatabase& db, const QString& target);

    // Right after the commit, on the same connection: the stamp of the file
    // holding that commit; of a content not known when another connection
    // committed in between or the file could not be read.
    FileStamp afterCommit(SettledDatabase& db) const;

private:
    QString target_;
    bool writeAheadLog_ = false;
    std::int64_t dataVersion_ = 0;
    bool known_ = false;
};
