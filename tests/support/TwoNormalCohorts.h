#pragma once
// One sample of two normal cohorts (18 +- 2 cm, 3000 fish; 36 +- 3 cm, 2000
// fish) in 1-cm classes from 10 cm to 52 cm, each class holding the fish the
// normal distribution function puts between its limits, and a few large
// fish in the last class, so that the sample runs to 51.5 cm: the file a
// user separates with NORMSEP or Bhattacharya. Header only: the programs
// that use it link the data-file library.
#include "TestEnvironment.h"
#include "datafiles/LFQWriter.h"
#include "datafiles/SharedData.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

struct NormalCohort {
    double mean, sd, number;
};
inline constexpr NormalCohort kTwoNormalCohorts[] = {{18.0, 2.0, 3000.0}, {36.0, 3.0, 2000.0}};

// Written as baseName.LFQ in folder; its path.
inline QString WriteTwoNormalCohorts(const QString& folder, const QString& baseName)
{
    constexpr int kClasses = 42;
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Selar crumenophthalmus");
    h.OtherID = QStringLiteral("Purse seine");
    h.Unit = QStringLiteral("cm");
    h.SmallestML = 10.5;
    h.LowerLimit = 10;
    h.ClassInterval = 1;
    h.NumClasses = kClasses;
    h.LargestML = 51.5;
    h.UpperLimit = 52;
    h.NumSamples = 1;
    const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    Array2<double> f(1, 1, 1, kClasses, 0.0);
    for (int c = 1; c <= kClasses; ++c) {
        const double lower = 10.0 + (c - 1);
        double n = 0;
        for (const NormalCohort& k : kTwoNormalCohorts)
            n += k.number * (phi((lower + 1 - k.mean) / k.sd) - phi((lower - k.mean) / k.sd));
        f(1, c) = std::round(n);
    }
    f(1, kClasses) = 3;
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, baseName);
    QString error;
    if (!WriteLFQFile(path, h, std::vector<SampleDate>{{1994, 4, 15}}, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}
