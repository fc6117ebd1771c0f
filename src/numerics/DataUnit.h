#pragma once
// Scales and steps set by whole-unit rules: an axis from the whole number
// below the smallest value to the whole number above the largest, tick steps
// of 1, 2, 10 or 25, a search that starts with a step of 0.1. They suit data
// of one unit or more (lengths in centimetres or millimetres). Data below one
// unit (fish of 0.0515 m) would sit within a small part of such an axis, or be
// searched with a step larger than the largest fish: the rule is then applied
// in the data's own power of ten (hundredths for 0.0515, which the rule sees
// as 5.15) and what it gives is read back in units.
struct DataUnit {
    int power = 0; // 0 for data of one unit or more; -2 for 0.0515
    // 10^power.
    double size() const;
    // A value in the data's unit (5.15 for 0.0515) and back.
    double toUnits(double value) const { return value / size(); }
    double fromUnits(double value) const { return value * size(); }
    // The decimals a text of the rule's result needs beyond those it has in
    // whole units (2 for hundredths).
    int extraDecimals() const { return -power; }
};

// The unit in which a whole-unit rule takes data of the given size (the
// largest value, or the span, that the rule works on): units for a size of 1
// or more, or one that is no positive finite number; else the power of ten of
// its first figure.
DataUnit DataUnitOf(double size);
