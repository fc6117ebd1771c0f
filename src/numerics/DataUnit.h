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
// A file whose classes are finer than a quarter unit (0.001 or 0.025 m) is
// taken as the same data in a unit a thousand times smaller (metres as
// millimetres), or a million times smaller where its classes would still be
// below a quarter: it computes, prints, searches and draws as that file
// would, and what the rules give there is read back in the file's unit. A
// file without classes (means and s.d.s, growth increments, lengths at age,
// lengths typed in) is so taken when its largest length is below one unit.
// Everything here follows from the classes' width and the size the rule
// works on, so that no analysis, printout or plot keeps a rule of its own.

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
    // The powers of ten by which the file is taken smaller: 0 for the classes
    // the editors make, 3 as millimetres for metres, 6.
    int finer = 0;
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
    // found: half a unit of the second decimal (0.005), 0.000005 m in metres.
    double curveOffset() const;
    // The step of the maximum-length curves: 0.5, 0.0005 m in metres.
    double lengthStep() const;
    // The step of Loo a search takes by default: a tenth of the unit.
    double searchStep() const { return unit.fromUnits(0.1); }
};

// A width that is no positive number: the file has no classes (LengthScaleOf
// then scales by its largest length).
inline constexpr double kNoClasses = 0;

// The rule for a file whose classes have the given width (kNoClasses for a
// file without classes), where the whole-unit rules work on data of the
// given size (the largest length, or the span, the rule takes). A size that
// is no positive finite number counts as whole units.
LengthScale LengthScaleOf(double classWidth, double size);
