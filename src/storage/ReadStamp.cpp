#include "storage/ReadStamp.h"

#include "storage/Database.h"

FileStamp StampForRead(const QString& path)
{
    try {
        // The open settles what lies beside the file; the stamp is taken
        // while it holds the file open.
        const Database settled(path, Database::Mode::ReadOnly);
        return FileStamp(path);
    } catch (const DatabaseError&) {
        return FileStamp(path, FileStamp::WithContent::Kept);
    }
}
