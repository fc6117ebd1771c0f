#pragma once
// Ault and Ehrhardt's equation solved here without the program's walk: the
// sides compared in logarithms, in long double, on a fine logarithmic grid of
// Z, each change of sign halved to the last bit.
#include <optional>
#include <vector>

struct MeanLengthEntries {
    double Loo, K, Lm, Lc, Lmax;
};

// Every positive root of ((Loo - L')/(Loo - Lmax))^(Z/K) =
// (Z(Lmax - Lm) + K(Loo - Lm)) / (Z(L' - Lm) + K(Loo - Lm)), smallest first,
// for Lm < Lmax < Loo. Its right side is negative above K(Loo - Lm)/(Lm - L'),
// so every root lies below that value, or at it (to a double's precision)
// where the left side outgrows every double (Lmax = Loo among them).
std::vector<double> MeanLengthRoots(const MeanLengthEntries& e);

// How far apart the two sides are, in logarithms: (Z/K) ln((Loo - L')/(Loo - Lmax))
// less the logarithm of the right side, for Z between 0 and the right side's pole.
double MeanLengthSidesApart(const MeanLengthEntries& e, double Z);

// K(Loo - Lm)/(Lm - L'), where the right side's denominator vanishes.
double MeanLengthPole(const MeanLengthEntries& e);

// The model the equation stands for, solved here by another route: the mean
// length of the fish between L' and Lmax (L' < Lmax < Loo), recruited evenly,
// growing by von Bertalanffy's curve and dying at Z, is
//   L' + (Loo - L') ∫ (1 - e^-Kt) e^-Zt dt / ∫ e^-Zt dt over the ages 0 to ln((Loo - L')/(Loo - Lmax))/K
// after L', both integrals by Gauss-Legendre quadrature in long double. The
// root is the Z at which that mean is Lm, by bisection on ln Z; none when the
// mean at Z near 0 is not above Lm.
std::optional<double> MeanLengthRootByAges(const MeanLengthEntries& e);
