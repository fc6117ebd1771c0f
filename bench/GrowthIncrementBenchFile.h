#pragma once
// The synthetic growth-increment records of the growth benchmarks, and a
// file of them written once per size. Deterministic.
#include "analyses/growth_tagging/Appeldoorn.h"
#include "analyses/growth_tagging/GrowthIncrements.h"
#include "datafiles/GINWriter.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <map>

// n records on Loo, K (seasonal when C > 0), tagged through the years with a
// small deterministic scatter; times at liberty from minDays.
inline GinData MakeRecords(int n, double loo, double k, double c, double wp, int minDays, double scatter)
{
    GinData d;
    d.unit = QStringLiteral("cm");
    for (int i = 0; i < n; ++i) {
        GinRecord r;
        r.day1 = static_cast<float>(1 + i % 28);
        r.month1 = static_cast<float>(1 + i % 12);
        r.year1 = static_cast<float>(2000 + i % 5);
        r.length1 = static_cast<float>(loo * (0.1 + 0.8 * ((i * 37) % 101) / 100.0));
        const int days = minDays + (i * 53) % 400;
        r.day2 = r.day1, r.month2 = 0;
        const double t2 = TaggingDay(r) + days;
        r.year2 = static_cast<float>(std::floor(t2 / 365.0));
        r.day2 = static_cast<float>(t2 - 365.0 * r.year2);
        const double inc = AppeldoornIncrement(TaggingDay(r) / 365.0, RecaptureDay(r) / 365.0, r.length1,
                                               static_cast<float>(loo), static_cast<float>(k), static_cast<float>(c),
                                               static_cast<float>(wp));
        r.length2 = static_cast<float>(r.length1 + inc * (1 + scatter * std::sin(i * 1.7)));
        d.records.push_back(r);
    }
    return d;
}

// A growth-increment file of MakeRecords' n records, written once per size;
// empty when it could not be written.
inline QString GrowthIncrementFile(int n)
{
    static QTemporaryDir folder;
    static std::map<int, QString> written;
    if (const auto it = written.find(n); it != written.end())
        return it->second;
    const GinData d = MakeRecords(n, 100, 0.4, 0, 0, 400, 0.02);
    GINFileContents contents;
    contents.Speciesname = QStringLiteral("Bench");
    contents.Unit_Of_Measurement = QStringLiteral("cm");
    contents.Type_Of_Measurement = QStringLiteral("TL");
    contents.records.reserve(d.records.size());
    for (const GinRecord& r : d.records)
        contents.records.push_back({static_cast<std::int16_t>(r.day1), static_cast<std::int16_t>(r.month1),
                                    static_cast<std::int32_t>(r.year1), r.length1, static_cast<std::int16_t>(r.day1),
                                    static_cast<std::int16_t>(r.month1), static_cast<std::int32_t>(r.year1) + 1,
                                    r.length2});
    const QString path = folder.filePath(QStringLiteral("tags%1.gin").arg(n));
    if (!WriteGINFile(path, contents, ComputedFrom::NoFile()))
        return {};
    return written[n] = path;
}
