#pragma once
// A grouped length-frequency file of any size, built by the database engine
// itself (a million records in about a second): samples x classes, sample s
// dated 15th of month (s - 1) % 12 + 1 of 1950 + (s - 1) / 12 (a year kept
// below 10000), classes of 1 cm from 5 cm, frequency of sample s in class c
// WideFrequency(s, c). For the tests of the readers' and windows' limits.
// Header only: the programs that use it link the data-file library; the
// benchmark program uses FillWideGroupedFile alone.
#include "TestEnvironment.h"
#include "storage/Database.h"

#include <QString>

#include <algorithm>

inline int WideFrequency(int sample, int cls) { return (sample * 7 + cls * 13) % 50; }

// Fills an empty copy of the grouped template, already at its place.
inline void FillWideGroupedFile(const QString& file, int samples, int classes)
{
    Database db(file);
    Transaction t(db);
    db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Wide', '', 'cm', 'Total length (TL)', 5, 1, '')"));
    // In blocks: the engine stops a single statement that runs long on a small file.
    const qint64 records = static_cast<qint64>(samples) * classes;
    for (qint64 first = 1; first <= samples; first += 100000)
        db.execute(QStringLiteral("WITH RECURSIVE n(s) AS (SELECT ?1 UNION ALL SELECT s + 1 FROM n WHERE s < ?2) "
                                  "INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                  "\"Sampling_Year\") SELECT s, 15, (s - 1) % 12 + 1, 1950 + (s - 1) / 12 % 8000 FROM n"),
                   {first, std::min<qint64>(first + 99999, samples)});
    for (qint64 first = 1; first <= records; first += 100000)
        db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                                  "INSERT INTO \"GLF_Measures\" SELECT (i - 1) / ?3 + 1, 4 + (i - 1) % ?3 + 1, "
                                  "(((i - 1) / ?3 + 1) * 7 + ((i - 1) % ?3 + 1) * 13) % 50 FROM n"),
                   {first, std::min<qint64>(first + 99999, records), classes});
    t.commit();
}

inline QString WriteWideGroupedFile(const QString& folder, const QString& baseName, int samples, int classes)
{
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), folder, baseName);
    FillWideGroupedFile(file, samples, classes);
    return file;
}
