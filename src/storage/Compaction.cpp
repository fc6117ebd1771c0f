#include "storage/Compaction.h"

#include "storage/Database.h"

void compactIfMostlyFree(Database& db)
{
    // Fewer free pages than this are not worth a rewrite of the file.
    constexpr qint64 kFewPages = 16;
    try {
        const qint64 free = db.scalar(QStringLiteral("PRAGMA main.freelist_count")).toLongLong();
        const qint64 all = db.scalar(QStringLiteral("PRAGMA main.page_count")).toLongLong();
        if (free < kFewPages || free * 2 < all)
            return;
        db.waitForLocks(false);
        db.execute(QStringLiteral("VACUUM"));
    } catch (const DatabaseError&) {
    }
    db.waitForLocks(true);
}
