#pragma once
// Fish measured without classes (the means of a means file, the lengths of a
// growth-increment or a length-at-age file), each set written in
// millimetres, centimetres, metres and in a file naming no unit (holding
// the numbers of millimetres), with the decimals a window shows their
// lengths with: two in whole units; those of the same lengths in
// millimetres where a file in centimetres or metres holds lengths below one
// unit (0.01 mm: three decimals in cm, five in m), whatever its largest; a
// file in millimetres, or naming no unit, by its largest length alone (two
// decimals from 1 mm on, five for lengths all below it). Header only.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

struct FileUnit {
    const char* name;
    double perMm; // units in a millimetre
};
inline constexpr std::array<FileUnit, 4> kFileUnits{{{"mm", 1}, {"cm", 0.1}, {"m", 0.001}, {"", 1}}};

struct FishWithoutClasses {
    const char* what;
    std::array<double, 4> lengthsMm; // rising
    std::array<int, 4> decimals;     // by kFileUnits
};

inline const std::array<FishWithoutClasses, 7>& FishSetsWithoutClasses()
{
    static const std::array<FishWithoutClasses, 7> sets{{
        {"all below 1 mm", {0.41, 0.55, 0.72, 0.93}, {5, 6, 8, 5}},
        {"across 1 mm", {0.91, 1.5, 2.14, 2.31}, {2, 3, 5, 2}},
        {"above 1 mm, below 1 cm", {1.5, 2.14, 2.31, 4.5}, {2, 3, 5, 2}},
        {"across 1 cm", {4.72, 9.41, 10.53, 14.1}, {2, 3, 5, 2}},
        {"above 1 cm, below 1 m", {15, 21.4, 23.1, 45}, {2, 2, 5, 2}},
        {"across 1 m", {910, 1500, 2140, 2310}, {2, 2, 5, 2}},
        {"above 1 m", {1500, 2140, 2310, 4500}, {2, 2, 2, 2}},
    }};
    return sets;
}

// The set's lengths in the unit's numbers, as a 32-bit file holds them.
inline std::array<float, 4> LengthsIn(const FishWithoutClasses& fish, const FileUnit& unit)
{
    std::array<float, 4> lengths{};
    for (std::size_t i = 0; i < lengths.size(); ++i)
        lengths[i] = static_cast<float>(fish.lengthsMm[i] * unit.perMm);
    return lengths;
}

// The finest length `decimals` show in the unit, in millimetres.
inline double ShownMm(int decimals, const FileUnit& unit)
{
    return std::pow(10.0, -decimals) / unit.perMm;
}

// True where the file is taken as the same lengths in millimetres (some of
// them below one unit of a unit coarser than a millimetre): there it shows
// the resolution the millimetre file shows.
inline bool TakenAsMillimetres(const FishWithoutClasses& fish, const FileUnit& unit)
{
    return unit.perMm < 1 && fish.lengthsMm[0] * unit.perMm < 1;
}

inline std::string FishTrace(const FishWithoutClasses& fish, const FileUnit& unit)
{
    return std::string(fish.what) + " in " + (*unit.name ? unit.name : "no unit");
}
