#pragma once
// Grouped files for the benchmarks of saves and copies: a small one, alone
// in its folder or among other files, and one grown to many records.
#include "datafiles/FileTemplates.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>

// A small grouped file named name in a folder with `others` other files beside it.
inline QString smallFileAmong(const QString& folder, int others, const QString& name = QStringLiteral("catch.LFQ"))
{
    const QString path = QDir(folder).filePath(name);
    CopyTemplate(QStringLiteral("LFQ"), path);
    {
        Database db(path);
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Bench', '', 'cm', 'TL', 5, 1, '')"));
    }
    for (int k = 0; k < others; ++k) {
        QFile other(QDir(folder).filePath(QStringLiteral("other%1.txt").arg(k)));
        other.open(QIODevice::WriteOnly);
    }
    return path;
}

// The small file grown to `records` frequency records (1,000 samples of
// records / 1,000 classes each); frequencies shifted by offset.
inline QString largeFile(const QString& folder, int records, const QString& name = QStringLiteral("catch.LFQ"),
                         int offset = 0)
{
    const QString path = smallFileAmong(folder, 0, name);
    Database db(path);
    Transaction transaction(db);
    // In statements of 100,000 records, each well inside the steps the
    // engine allows one statement.
    constexpr int kChunk = 100000;
    for (int from = 0; from < records; from += kChunk)
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?2) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 1000, 5 + i % 1000, (i + ?3) % 97 FROM r"),
                   {from, std::min(from + kChunk, records), offset});
    transaction.commit();
    return path;
}
