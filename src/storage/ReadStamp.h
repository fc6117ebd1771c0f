#pragma once
// The stamp of a data file that a read is about to take, for the writes and
// results that rest on that read.
//
// A read first settles what lies beside the file (Database.h): a journal
// that another program's write left when it was killed is rolled back into
// the file, which then holds other bytes than before. A stamp taken before
// that settle holds the half-written bytes, and every later check would
// take the settle for a change made since the read. The stamp is therefore
// taken as the editors take theirs: once the file is opened, and so settled,
// and before anything is read of it, so that a commit in between makes the
// file differ from the stamp, never the other way round. In either journal
// mode the stamp keeps the file's pages, not its rows (FileStamp.h).
#include "storage/FileStamp.h"

#include <QString>

// The stamp of the file at path, taken after the settle of an open (which
// may tell the user of it, as a read does). A file that cannot be opened
// (none there, a journal the settle refuses) is stamped as it lies, with its
// content: the read that follows says what is wrong.
FileStamp StampForRead(const QString& path);
