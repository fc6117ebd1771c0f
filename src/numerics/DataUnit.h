#pragma once
// The one rule for the digits, offsets, steps and scales of lengths.
//
// The program's rules were set for files whose classes are a quarter of a
// unit or wider, in centimetres, millimetres or inches (every class the
// editors make): a length computed from the classes (a mean, an s.d., Loo)
// carries two decimals, a growth curve is traced half a unit of the second
// decimal high, a search steps Loo by a tenth of a unit, an axis runs from
// the whole number below its data to the whole number above with ticks of 1,
// 2, 10 or 25. Data below one unit are taken by those whole-unit rules in
// their own power of ten (5.15 hundredths for 0.0515).
//
// A file whose lengths are finer than that (classes below a quarter of its
// unit; without classes, lengths below one unit) is taken as the same data
// in millimetres where it names a unit the program knows as a length: ten
// times larger in centimetres, a thousand in metres, 25.4 in inches. A file
// in millimetres, or naming no unit the program knows, is taken by its
// classes and size alone: a thousand (or a million) times smaller where its
// classes would still be below a quarter (or, without classes, its largest
// length below one unit), as millimetres are taken for metres. Such a file
// computes, prints, searches and draws as that file would, and what the
// rules give there is read back in the file's unit. Everything here follows
// from the file's unit, the classes' width and the size the rule works on,
// so that no analysis, printout or plot keeps a rule of its own.
#include <string_view>

// The unit a file names for its lengths, as far as the program knows it as
// a length: the millimetres one of it holds.
struct UnitOfLength {
    double millimetres = 0; // 0: no unit the program knows as a length
    bool known() const { return millimetres > 0; }
};
// A file naming no unit the program knows as a length (no file at all:
// lengths typed in, tables without a unit); the rule takes it by its
// classes and size alone.
inline constexpr UnitOfLength kUnnamedUnit{};
// The unit of a name as the files hold it, trimmed, in any case: "mm",
// "cm", "m", "in" and their names in words (millimetre, millimeter,
// centimetres, metre, inches, ...); any other name (none, "g", "kg") is
// kUnnamedUnit.
UnitOfLength UnitNamed(std::string_view name);
inline UnitOfLength UnitNamed(const char* name)
{
    return UnitNamed(std::string_view(name));
}
// A length in centimetres, as the published indices take Loo (Pauly and
// Munro 1984): from the unit the file names; as it is where the file names
// none the program knows.
double InCentimetres(double length, UnitOfLength unit);
// The growth performance index phi' = log10 K + 2 log10 Loo, Loo in cm
// (Pauly and Munro 1984), of a Loo in the given unit.
double GrowthPerformanceIndex(double K, double Loo, UnitOfLength unit);

// The unit in which a whole-unit rule counts: 10^power of the file's unit.
struct DataUnit {
    int power = 0; // 0 for whole units; -3 for thousandths
    // 10^power.
    double size() const;
    // A value in the unit (51.5 for 0.0515 in thousandths) and back. In a
    // unit other than the file's own a value keeps the six figures a 32-bit
    // length holds, so that a length that the same file in that unit holds
    // exactly is read as it (0.775 m, stored as 0.77499998 or, summed from
    // classes, 0.77500004, is 775 thousandths), and the rules see the whole
    // numbers that file sees.
    double toUnits(double value) const;
    double fromUnits(double value) const { return value * size(); }
    // The decimals a text of the rule's result needs beyond those it has in
    // whole units (3 for thousandths).
    int extraDecimals() const { return -power; }
};

// How the program takes the lengths of one file (LengthScaleOf).
struct LengthScale {
    // The decimals a length of the file needs beyond those of whole units:
    // 0 for the classes the editors make, 1 for centimetres and 3 for
    // metres taken as millimetres, 2 for inches (0.0001 in is finer than the
    // 0.01 mm of the same data in millimetres), 3 more where those would
    // still be finer than a quarter.
    int finer = 0;
    // One unit of the file in the unit it is taken in: 10^finer, or
    // 25.4 (times a power of ten) for inches taken as millimetres.
    double taken = 1;
    // The unit the whole-unit rules (axes, ticks, default ranges and steps)
    // count the file's lengths in: that of the scaled file, read back in the
    // file's unit (thousandths for fish of 0.1 to 1 m in classes of 0.025 m,
    // as a file in millimetres counts whole millimetres).
    DataUnit unit;

    // The decimals of a length computed from the file (a mean, an s.d., Loo,
    // a rate, a printed midlength) where a file of the editors' classes has
    // `wholeUnitDecimals` (two for "0.00"): five for "0.00" in metres.
    int decimals(int wholeUnitDecimals) const { return wholeUnitDecimals + finer; }
    // The decimals of a text of a whole-unit rule's result (a tick label, a
    // default range or step) where whole units have `wholeUnitDecimals`.
    int unitDecimals(int wholeUnitDecimals) const { return wholeUnitDecimals + unit.extraDecimals(); }
    // What a traced growth curve's length is raised by before its class is
    // found: half a unit of the second decimal (0.005), 0.000005 m in metres;
    // in inches the 0.005 mm of the same data in millimetres.
    double curveOffset() const { return 0.005 / taken; }
    // The step of the maximum-length curves: 0.5, 0.0005 m in metres.
    double lengthStep() const { return 0.5 / taken; }
    // The step of Loo a search takes by default: a tenth of the unit.
    double searchStep() const { return unit.fromUnits(0.1); }
};

// The most ticks, or labels, an axis carries: a few dozen, whatever the file.
inline constexpr int kMostTicks = 40;
// The tick step of a length axis from 0 to `top` whole units: 1, 2, 10 or
// 25 (below 10, to 30, to 80, beyond), and where that would give more than
// kMostTicks ticks (fish of metres counted in millimetres), as few more as
// WholeStepOfAtMostTicks gives. The ticks counted are those at 0, at every
// step and at the top itself (at most kMostTicks - 1 steps to the top).
int WholeUnitTickStep(int top);
// The step of ticks or labels `step` apart over `span` (both in the same
// units: lengths, classes), or, where that would give more than kMostTicks
// of them, the smallest of 1, 2, 2.5 and 5 times a power of ten above it
// that gives at most so many. A step or span that is no positive finite
// number is returned as it is.
double StepOfAtMostTicks(double step, double span);
// The same for ticks that count whole things (length classes, groups, whole
// units): a whole number of them, 1, 2, 5, 10, 20, 25, 50, ... (2.5 is left
// out below 10, never rounded to 3), so that every tick stands on one of
// the things counted, as the first does. A step of 2.5 classes would put
// every other tick on a class limit (0.5, 3.0, 5.5, 8.0 for classes of 1).
// A step below 1, or a span that is no positive finite number, gives step.
int WholeStepOfAtMostTicks(int step, double span);

// A width that is no positive number: the file has no classes (LengthScaleOf
// then scales by its largest length).
inline constexpr double kNoClasses = 0;

// The rule for a file in the given unit whose classes have the given width
// (kNoClasses for a file without classes), where the whole-unit rules work
// on data of the given size (the largest length, or the span, the rule
// takes). A size that is no positive finite number counts as whole units.
LengthScale LengthScaleOf(double classWidth, double size, UnitOfLength unit);
// The rule for a file of lengths without classes (a means file) whose
// lengths run from `smallest` to `largest`: that of its largest length
// (LengthScaleOf with kNoClasses), but where some of its lengths lie below
// one unit of a unit coarser than a millimetre, as a file of lengths below
// one unit, whatever its largest (a means file of larvae in centimetres
// with one mean of 1.05 cm is taken as the same means in millimetres, as
// are those below 1 cm). A file in millimetres, or naming no unit the
// program knows, is taken by its largest length alone: 0.91 to 2.31 mm show
// two decimals, the 0.01 mm the same means show in centimetres and metres.
// A smallest length that is no positive number counts as the largest.
LengthScale LengthScaleOfLengths(double smallest, double largest, UnitOfLength unit);
