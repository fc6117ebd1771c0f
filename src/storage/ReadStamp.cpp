#include "storage/ReadStamp.h"

#include "storage/Database.h"

FileStamp StampForRead(const QString& path)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
        FileStamp stamp(path);
        const ReadTransaction snapshot(db);
        stamp.keepContent(db.handle());
        return stamp;
    } catch (const DatabaseError&) {
        return FileStamp(path, FileStamp::WithContent::Kept);
    }
}
