#pragma once
// The three probability files of a gillnet selection, saved together as one
// set, for the tests of sets killed half-way: each file's probabilities are
// its position's multiple of a scale, so that which save a file holds (the
// old one or the new) is read off its last probability.
#include "datafiles/PRBWriter.h"
#include "storage/Database.h"

#include <QDir>
#include <QStringList>

#include <vector>

inline const QStringList kGillnet = {QStringLiteral("gill.prb"), QStringLiteral("gill1.prb"),
                                     QStringLiteral("gill2.prb")};
constexpr float kOld = 0.1f, kNew = 0.2f;

inline std::vector<PRBFileToWrite> GillnetFiles(const QString& folder, float scale, const QStringList& names = kGillnet)
{
    std::vector<PRBFileToWrite> files;
    for (int k = 0; k < names.size(); ++k) {
        PRBFileContents c;
        c.Speciesname = QStringLiteral("Oreochromis");
        c.Unit_Of_Measurement = QStringLiteral("cm");
        for (int i = 0; i < 20; ++i)
            c.records.push_back({5.0 + i, scale * static_cast<float>(k + 1) * static_cast<float>(i) / 20.0f});
        files.push_back({QDir(folder).filePath(names[k]), c});
    }
    return files;
}

// Which save the k-th file holds by its last probability: kOld, kNew or -1
// (neither).
inline float ScaleOfLast(double last, int k)
{
    for (const float scale : {kOld, kNew})
        if (last == static_cast<double>(scale * static_cast<float>(k + 1) * 19.0f / 20.0f))
            return scale;
    return -1;
}

// Which save the k-th file at file holds, read as a window reads it (what a
// killed save left beside it settled first): kOld, kNew, or -1 (neither, or
// it cannot be read).
inline float ScaleReadFrom(const QString& file, int k)
{
    try {
        Database db(file, Database::Mode::ReadOnly);
        return ScaleOfLast(
            db.scalar(QStringLiteral("SELECT \"Probability\" FROM \"PRB_Measures\" ORDER BY rowid DESC LIMIT 1"))
                .toDouble(),
            k);
    } catch (const DatabaseError&) {
    }
    return -1;
}
