#pragma once
// The small mortality calculators: Pauly's (1980) natural-mortality
// equation, Z from mean length by Beverton and Holt (1956) and by Ault and
// Ehrhardt (1991), Rikhter and Efanov's (1976) M from the age at massive
// maturation, and Hoenig's (1983) Z from the maximum age.
#include <QString>

#include <cstdint>
#include <optional>

// Temperatures at or below 3.5 °C are used as exp(2.4629 - 0.3042 T).
double PaulyEffectiveTemperature(double T);
// The coefficients of Pauly's equation: log M = a + size log(Loo or Woo) +
// k log K + t log T, in natural logarithms for the length form, in base-10
// logarithms for the weight form.
struct PaulyCoefficients {
    double a, size, k, t;
    bool natural; // ln, else log10
};
inline constexpr PaulyCoefficients kPaulyLength{-0.0152, -0.279, 0.6543, 0.463, true};
inline constexpr PaulyCoefficients kPaulyWeight{-0.2107, -0.0824, 0.6757, 0.4687, false};
// M (1/year) from Loo in cm, K per year and T in °C.
double PaulyMFromLength(double Loo, double K, double T);
// M (1/year) from Woo in g.
double PaulyMFromWeight(double Woo, double K, double T);
// The equation the form computes with, as the window shows and prints it:
// "ln(M) = -0.0152 - 0.279 ln(Loo) + 0.6543 ln(K) + 0.463 ln(T)".
QString PaulyEquationText(bool length);

// Z = K(Loo - Lmean)/(Lmean - L').
double BevertonHoltZ(double Loo, double K, double Lmean, double Lcut);
// Z from mean length by Ault and Ehrhardt (1991): the root of
//   ((Loo - L')/(Loo - Lmax))^(Z/K) = (Z(Lmax - Lmean) + K(Loo - Lmean)) / (Z(L' - Lmean) + K(Loo - Lmean)).
// Solved for Lmean, the equation gives the mean length of the fish between L'
// and Lmax under Z,
//   L' + [K(Loo - L') - Z(Lmax - L') / (e^(Z ln((Loo - L')/(Loo - Lmax))/K) - 1)] / (Z + K),
// computed as a sum of positive terms, which falls from
// AultEhrhardtMeanAtZeroZ as Z approaches 0 towards L' as Z grows: Z is where
// it equals Lmean, narrowed by bisection to within kAultEhrhardtTolerance, or
// to neighbouring doubles where those lie farther apart (roots of billions).
// That form has no trivial root at Z = 0 (the equation multiplied out has)
// and keeps its digits where Lmax lies close to L' (both sides of the
// equation are then 1 - O(1e-8), and the mean length hardly moves with Z) and
// next to the Beverton and Holt value. No value when Lmax <= Lmean or Lmean
// <= L', when Lmean is not below the mean length at Z near 0, or when the
// root lies below kAultEhrhardtMinZ.
// The smallest Z the result shows as other than 0.000/year.
inline constexpr double kAultEhrhardtMinZ = 0.001;
inline constexpr double kAultEhrhardtTolerance = 1e-6;
std::optional<double> AultEhrhardtZ(double Loo, double K, double Lmean, double Lcut, double Lmax);
// The mean length of the fish between L' and Lmax as Z approaches 0 (ages
// evenly spread between those lengths): Loo - (Lmax - L') / ln((Loo - L')/(Loo - Lmax)),
// Loo when Lmax = Loo. A mean length at or above it has no positive Z.
double AultEhrhardtMeanAtZeroZ(double Loo, double Lcut, double Lmax);
// Why AultEhrhardtZ found no root for these entries (Lmax > Lmean), as the
// window says it: Lmean not below AultEhrhardtMeanAtZeroZ, or else a root
// below the smallest Z shown.
QString AultEhrhardtNoRootMessage(double Loo, double Lmean, double Lcut, double Lmax);

// M = 1.52/tm^0.72 - 0.16.
double RikhterEfanovM(double tm);

// Model 1: ln Z = 1.44 - 0.984 ln tmax.
double HoenigModel1(double tmax);
// c1 and c2 of Model 2 for a sample of N (5 or more) large animals; from
// 1000 on the last row of the table.
struct HoenigCoefficients {
    float c1 = 0, c2 = 0;
};
HoenigCoefficients HoenigC1C2(std::int64_t N);
struct HoenigModel2Result {
    float Z = 0, se = 0; // Z rounded to three decimals, and its standard error from that Z
};
HoenigModel2Result HoenigModel2(float tmax, float tc, std::int64_t N);
