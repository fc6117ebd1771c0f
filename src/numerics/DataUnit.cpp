#include "numerics/DataUnit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace {
// A thousand, or a million: a file is taken smaller at most twice.
constexpr int kMostScalings = 2;
// The narrowest class the rules of whole units take as they are: a quarter,
// with 4 % of room for a width taken from 32-bit lengths (0.2499 for 0.25).
constexpr double kQuarter = 0.24;

bool Positive(double value)
{
    return value > 0 && std::isfinite(value);
}

// The power of ten in which a whole-unit rule takes data of the given size:
// 0 for a size of 1 or more, or one that is no positive finite number; else
// that of its first figure (-2 for 0.0515).
int WholeUnitPower(double size)
{
    if (!Positive(size) || size >= 1)
        return 0;
    auto power = static_cast<int>(std::floor(std::log10(size)));
    // log10 of an exact power of ten may fall a hair short of the whole number.
    if (std::pow(10.0, power + 1) <= size)
        ++power;
    return power;
}

// The rule on the numbers as the file holds them: a file that measures as
// finely as `least` or coarser (classes of a quarter or wider; without
// classes, lengths of 1 or more) as it is, a finer one a thousand or a
// million times smaller; the whole-unit rules then count data of the given
// size in their own power of ten.
LengthScale ByMeasureAndSize(double measure, double least, double size)
{
    LengthScale scale;
    if (Positive(measure))
        while (scale.finer < 3 * kMostScalings && measure * std::pow(10.0, scale.finer) < least)
            scale.finer += 3;
    scale.taken = std::pow(10.0, scale.finer);
    scale.unit.power = WholeUnitPower(size * std::pow(10.0, scale.finer)) - scale.finer;
    return scale;
}

// The rule for a file that measures as finely as `measure` (its classes, or
// without classes its lengths) against the `least` the whole-unit rules take
// as it is, on data of the given size.
LengthScale ScaleOf(double measure, double least, double size, UnitOfLength unit)
{
    // Millimetres, and a unit the program does not know, by the numbers
    // alone; so too lengths that the whole-unit rules take as they are.
    if (!unit.known() || unit.millimetres == 1 || !(Positive(measure) && measure < least))
        return ByMeasureAndSize(measure, least, size);
    // The same data in millimetres, and what the rule makes of them there.
    const double mm = unit.millimetres;
    const LengthScale inMm = ByMeasureAndSize(measure * mm, least, size * mm);
    LengthScale scale;
    // The decimals of a millimetre in the file's unit, rounded up (1 in
    // centimetres, 3 in metres, 2 in inches), and the power of ten nearest
    // to a millimetre there, which the whole-unit rules count in (a tenth of
    // an inch, 2.54 mm, as millimetres count whole millimetres).
    const double digits = std::log10(mm);
    scale.finer = inMm.finer + static_cast<int>(std::ceil(digits - 1e-9));
    scale.taken = inMm.taken * mm;
    scale.unit.power = inMm.unit.power - static_cast<int>(std::nearbyint(digits));
    return scale;
}

std::string Lowered(std::string_view name)
{
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!name.empty() && blank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && blank(name.back()))
        name.remove_suffix(1);
    std::string lowered(name);
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}
} // namespace

UnitOfLength UnitNamed(std::string_view name)
{
    struct Known {
        std::string_view name;
        double millimetres;
    };
    static constexpr std::array<Known, 20> kKnown{{
        {"mm", 1},    {"millimetre", 1},  {"millimetres", 1},  {"millimeter", 1},  {"millimeters", 1},
        {"cm", 10},   {"centimetre", 10}, {"centimetres", 10}, {"centimeter", 10}, {"centimeters", 10},
        {"m", 1000},  {"metre", 1000},    {"metres", 1000},    {"meter", 1000},    {"meters", 1000},
        {"in", 25.4}, {"in.", 25.4},      {"inch", 25.4},      {"inches", 25.4},   {"\"", 25.4},
    }};
    const std::string lowered = Lowered(name);
    const auto found = std::find_if(kKnown.begin(), kKnown.end(), [&](const Known& k) { return k.name == lowered; });
    return found == kKnown.end() ? kUnnamedUnit : UnitOfLength{found->millimetres};
}

double InCentimetres(double length, UnitOfLength unit)
{
    return unit.known() ? length * (unit.millimetres / 10) : length;
}

double GrowthPerformanceIndex(double K, double Loo, UnitOfLength unit)
{
    return std::log10(K) + 2.0 * std::log10(InCentimetres(Loo, unit));
}

double DataUnit::size() const
{
    return std::pow(10.0, power);
}

double DataUnit::toUnits(double value) const
{
    if (power == 0)
        return value;
    const double inUnits = value / size();
    if (inUnits == 0 || !std::isfinite(inUnits))
        return inUnits;
    // Rounded to whole units of the sixth figure, by an exact power of ten
    // (a division by 10^3 gives the nearest double of 775.125; a product by
    // 10^-3, which no double holds, may not).
    constexpr int kFigures = 6;
    const int shift = kFigures - 1 - static_cast<int>(std::floor(std::log10(std::fabs(inUnits))));
    if (shift >= 0) {
        const double scale = std::pow(10.0, shift);
        return std::nearbyint(inUnits * scale) / scale;
    }
    const double scale = std::pow(10.0, -shift);
    return std::nearbyint(inUnits / scale) * scale;
}

LengthScale LengthScaleOf(double classWidth, double size, UnitOfLength unit)
{
    // Classes tell how finely the file measures; without them its largest
    // length does.
    return Positive(classWidth) ? ScaleOf(classWidth, kQuarter, size, unit) : ScaleOf(size, 1.0, size, unit);
}

LengthScale LengthScaleOfLengths(double smallest, double largest, UnitOfLength unit)
{
    // Lengths some of which lie below one unit and some not (larvae below
    // 1 cm, one of them grown to 1.05 cm) are lengths below one unit, taken
    // as lengths just below one unit are: one length of 1 or more changes
    // nothing of the others' digits. That is a rule of a unit coarser than
    // a millimetre, whose lengths below one unit are taken as the same
    // lengths in millimetres: in millimetres those are the file's own
    // lengths, which the rule takes by its largest (1.5 mm shows 0.01 mm, as
    // 0.15 cm does, and 0.91 mm beside it the same), as it takes a file
    // naming no unit it knows by the numbers alone.
    const bool coarserThanMm = unit.known() && unit.millimetres > 1;
    const bool someBelowOne = coarserThanMm && Positive(smallest) && smallest < 1 && largest >= 1;
    return ScaleOf(someBelowOne ? std::nextafter(1.0, 0.0) : largest, 1.0, largest, unit);
}

namespace {
// The smallest of 1, 2, 2.5 and 5 times a power of ten above step that
// gives at most `most` steps over span; whole: only whole numbers of them.
double RoundStepOfAtMostTicks(double step, double span, bool whole, int most = kMostTicks)
{
    if (!Positive(step) || !Positive(span) || span / step <= most)
        return step;
    const double least = span / most;
    double power = std::pow(10.0, std::floor(std::log10(least)));
    // The multiples grow by at least twice a decade: the loop ends within
    // two decades of `least`.
    for (int decades = 0; decades < 400; ++decades, power *= 10)
        for (const double multiple : {1.0, 2.0, 2.5, 5.0}) {
            const double candidate = multiple * power;
            if (whole && candidate != std::floor(candidate))
                continue;
            if (candidate >= least && candidate > step)
                return candidate;
        }
    return least;
}
} // namespace

double StepOfAtMostTicks(double step, double span)
{
    return RoundStepOfAtMostTicks(step, span, false);
}

namespace {
// WholeStepOfAtMostTicks with at most `most` steps over span.
int WholeStepOfAtMost(int step, double span, int most)
{
    if (step < 1)
        return step;
    // Whole multiples of powers of ten at or above 1 are exact in double.
    const double chosen = RoundStepOfAtMostTicks(step, span, true, most);
    return chosen >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(std::ceil(chosen));
}
} // namespace

int WholeStepOfAtMostTicks(int step, double span)
{
    return WholeStepOfAtMost(step, span, kMostTicks);
}

int WholeUnitTickStep(int top)
{
    int step = 25;
    if (top < 10)
        step = 1;
    else if (top <= 30)
        step = 2;
    else if (top <= 80)
        step = 10;
    // The axis is ticked at 0, at every step and at the top: one tick more
    // than its steps, and one more again where the top is no multiple of the
    // step. At most kMostTicks - 1 steps keep them within kMostTicks (a top
    // of 1000 by 25 would carry 41).
    return WholeStepOfAtMost(step, top, kMostTicks - 1);
}
