#pragma once
// A grouped length-frequency file kept in metres with classes of a
// millimetre (midlengths 0.0125, 0.0135, 0.0145, ... m), which two or three
// decimals show alike, files of larger fish in classes of 0.025 and 0.05 m,
// each also written in another unit, and the check that a length printed or
// drawn as text names its own class. Header only: the programs that use it link the
// data-file library.
#include "TestEnvironment.h"

#include "datafiles/LFQWriter.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

inline constexpr double kMetreFirstMidlength = 0.0125; // m
inline constexpr double kMetreClassWidth = 0.001;      // m
inline constexpr int kMetreClasses = 40;

// A steady state (Loo 0.06 m, K 0.5 and Z 1.5 a year) caught by a gear that
// takes half the fish of class 4 and nearly all from class 8 on: the catch of
// class c is P(c) 10^6 exp(-Z t(c)) dt(c), t the age at its midlength and dt
// the time a fish spends in it. Three samples (15/1, 15/4 and 15/7/2001)
// share it 5:3:2, their largest fish one, two and three classes apart (the
// second ends two classes, the third four classes short of the last).
// The same fish are written in another unit when one is given, its lengths
// times perMetre (1000 for millimetres).
struct LengthUnit {
    const char* name;
    double perMetre;
};
// The growth and classes of such a stock, in metres.
struct SteadyStock {
    double loo = 0.06;
    double firstMidlength = kMetreFirstMidlength;
    double classWidth = kMetreClassWidth;
    int classes = kMetreClasses;
};
// Fish up to 0.9 m in classes of 0.025 m from the midlength 0.1 m, and of
// 0.05 m; and small fish in classes of 1 and 2 mm from 0.013 m. Their
// midlengths are whole tenths of a millimetre, so that a length derived from
// them (1.05 times the largest) falls on no half of a last decimal shown.
inline constexpr SteadyStock kLargeFish25{0.9, 0.1, 0.025, 30};
inline constexpr SteadyStock kLargeFish50{0.9, 0.1, 0.05, 15};
inline constexpr SteadyStock kSmallFish1{0.06, 0.013, 0.001, 40};
inline constexpr SteadyStock kSmallFish2{0.06, 0.013, 0.002, 20};
// Fish up to 0.2595 m in classes of 1 mm from 0.0205 m: 1.05 times the
// largest midlength is a half of the last decimal shown (272.475 mm, shown
// 272.48), which the 32-bit 0.2595 m (0.25949999) takes below the half.
inline constexpr SteadyStock kHalfSeedFish{0.3, 0.0205, 0.001, 240};

inline QString WriteSteadyStockFile(const QString& folder, const QString& name, const SteadyStock& stock,
                                    const LengthUnit& unit)
{
    const double Loo = stock.loo, K = 0.5, Z = 1.5;
    const auto age = [&](double length) { return -std::log(1 - length / Loo) / K; };
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Stolephorus");
    h.OtherID = QStringLiteral("Lift net");
    h.Unit = QString::fromLatin1(unit.name);
    h.SmallestML = static_cast<float>(stock.firstMidlength * unit.perMetre);
    h.ClassInterval = static_cast<float>(stock.classWidth * unit.perMetre);
    h.NumClasses = stock.classes;
    h.NumSamples = 3;
    const double share[3] = {0.5, 0.3, 0.2};
    Array2<double> f(1, 3, 1, stock.classes, 0.0);
    for (int c = 1; c <= stock.classes; ++c) {
        const double mid = stock.firstMidlength + (c - 1) * stock.classWidth;
        const double selected = 1 / (1 + std::exp(-1.5 * (c - 4)));
        const double dt = age(mid + stock.classWidth / 2) - age(mid - stock.classWidth / 2);
        const double catches = selected * 1e6 * std::exp(-Z * age(mid)) * dt;
        for (int s = 1; s <= 3; ++s)
            if (c <= stock.classes - 2 * (s - 1))
                f(s, c) = std::round(share[s - 1] * catches);
    }
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, name);
    QString error;
    EXPECT_TRUE(WriteLFQFile(path, h, std::vector<SampleDate>{{2001, 1, 15}, {2001, 4, 15}, {2001, 7, 15}}, f, &error))
        << error.toStdString();
    return path;
}

// The stock of fish up to 0.0515 m in classes of a millimetre.
inline QString WriteMetreClassesFile(const QString& folder, const QString& name = QStringLiteral("metres"),
                                     const LengthUnit& unit = {"m", 1})
{
    return WriteSteadyStockFile(folder, name, SteadyStock{}, unit);
}

// The class (from 1) of midlength first + (c - 1) * width that the number
// the text reads (in the user's locale, as the program writes it) lies
// within a quarter of a width of: a label of that class, told apart from its
// neighbours'. 0 when none is (a text that is no number, or rounded so far
// that it could be a neighbour's: 0.013 for 0.0125).
inline int ClassNamedBy(const QString& text, double first, double width)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        return 0;
    const double steps = (value - first) / width;
    const double nearest = std::round(steps);
    return std::fabs(steps - nearest) < 0.25 ? static_cast<int>(nearest) + 1 : 0;
}
