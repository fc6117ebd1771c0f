#pragma once
// The growth performance indices of Pauly (1979) and Pauly and Munro (1984):
// phi' = log10 K + 2 log10 Loo from the asymptotic length and
// phi = log10 K + 2/3 log10 Woo from the asymptotic weight, and each missing
// value of Loo, Woo or K from an index and the other parameter. Usual units:
// Loo in cm (total length), Woo in g (live weight), K per year.
#include <QString>

#include <array>
#include <optional>

// Boxes of the calculator, in window order.
enum PhiBox { kPhiLoo = 0, kPhiWoo = 1, kPhiK = 2, kPhiPrimeBox = 3, kPhiBox = 4 };

// What a computation writes: the new text of each box it fills.
struct PhiResults {
    std::array<std::optional<QString>, 5> written;
};

// The six rules on the values read once (0 or negative: not given). The
// phi rules come first; a rule whose result is not finite writes nothing.
// When both K rules apply, the K from phi and Woo is the one left.
PhiResults ComputeGrowthIndices(const std::array<double, 5>& values);
