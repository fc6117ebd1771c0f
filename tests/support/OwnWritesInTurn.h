#pragma once
// Writes of a window working alone into a grouped file, each resting on the
// stamp of the one before (the first on a read of the file), as an editor
// saves again and again: for tests that the program never takes its own
// writes for another program's. Header only: for test programs that link
// the storage layer.
#include "core/ReplaceConsent.h"
#include "storage/Database.h"
#include "storage/FileStamp.h"
#include "storage/ReadBasis.h"
#include "storage/ReadStamp.h"
#include "storage/TemplateFileSave.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// One write into file: true when it went through, else false with the reason.
using OwnWrite = std::function<bool(const QString& file, QString* error)>;

// Frequencies from `from` up to rows (samples of 200 classes).
inline void AddFrequencies(Database& db, int from, int rows)
{
    // In statements of 50,000, each well inside the steps the engine allows one.
    for (; from < rows; from += 50000)
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?2) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 200, 10 + i % 200, i % 97 FROM r"),
                   {from, std::min(from + 50000, rows)});
}

// A save of a grouped file of rows frequencies over the file, the user having agreed.
inline OwnWrite SaveOfRows(int rows)
{
    return [rows](const QString& file, QString* error) {
        RecordReplaceConsent(file);
        return WriteFileFromTemplate(file, QStringLiteral("LFQ"), [rows](Database& db) {
            db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Sardinella', '', 'cm', 'TL', 10, 1, '')"));
            AddFrequencies(db, 0, rows);
        }, error);
    };
}

// A change in place that keeps the first rows frequencies (the pages of the
// others go to the file's free list) or adds frequencies up to rows (taking
// pages from that free list, which the engine writes without naming them in
// its journal).
inline OwnWrite ChangeToRows(int rows)
{
    return [rows](const QString& file, QString* error) {
        return ChangeFileInPlace(file, [rows](Database& db) {
            db.execute(QStringLiteral("DELETE FROM \"GLF_Measures\" WHERE rowid > ?1"), {rows});
            AddFrequencies(db, db.scalar(QStringLiteral("SELECT count(*) FROM \"GLF_Measures\"")).toInt(), rows);
        }, error);
    };
}

// The writes made in turn into file, each resting on the stamp of the one
// before, the first on the file as read now: the stamp of the last (a
// failure added where one is refused or leaves no stamp).
inline FileStamp WritesInTurn(const QString& file, const std::vector<OwnWrite>& writes)
{
    FileStamp stamp = StampForRead(file);
    for (const OwnWrite& write : writes) {
        const WritesRestOnRead basis(stamp);
        QString error;
        EXPECT_TRUE(write(file, &error)) << error.toStdString();
        stamp = basis.written();
        EXPECT_TRUE(stamp.isKnown());
    }
    return stamp;
}
