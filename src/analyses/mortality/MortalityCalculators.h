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
// The root of ((Loo - L')/(Loo - Lmax))^(Z/K) = (Z(Lmax - Lmean) + K(Loo - Lmean)) /
// (Z(L' - Lmean) + K(Loo - Lmean)), searched in steps of 0.01 from the Beverton
// and Holt value. No value when 32,767 steps find none.
inline constexpr int kAultEhrhardtMaxSteps = 32767;
std::optional<double> AultEhrhardtZ(double Loo, double K, double Lmean, double Lcut, double Lmax);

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
