#pragma once
// Closed-form growth, selection and cohort formulas shared by the analyses:
// the von Bertalanffy growth function (von Bertalanffy 1938) and its seasonal
// form (Pauly and Gaschütz 1979; Somers 1988), growth times through length
// classes, logistic selection ogives, the steps of length-structured cohort
// analysis (Pope 1972; Jones 1984), the weight integral over a class and the
// growth constant of the Fabens (1965) method for a fixed asymptotic length.
//
// Units are the caller's: lengths in the length classes' unit, times in years,
// rates per year (ComputeKForFixedLoo alone takes growth rates per day).
// Length class i (from 0) covers [first + i·width, first + (i + 1)·width).
//
// Sentinels: -9999 for an age (or K) that does not exist, -1 for a growth time
// that does not exist. Inputs that leave a formula undefined (K = 0, width = 0,
// dt = 0, a zero spread, b = -1, Z·dt = 0, F = 0) never fail: they give the
// sentinel where one is defined and 0 otherwise; callers validate first.
#include "numerics/ArrayHelpers.h"

#include <cstdint>

inline constexpr double kMissingValue = -9999.0;
inline constexpr double kNoGrowthTime = -1.0;

// Growth
double ComputeVBGFLength(double t, double Loo, double K, double t0);
double ComputeSeasonalVBGFLength(double t, double Loo, double K, double t0, double C, double WP);
double ComputeAgeFromLength(double L, double Loo, double K, double t0);
float ComputeRelativeAge(float L, float Loo, float K);
double ComputeGrowthTime(double L1, double L2, double Loo, double K);

// Length classes
std::int32_t ComputeClassIndex(double first, double width, double L);
std::int32_t CountClassesAboveLength(double first, double width, std::int32_t n, double L);
DoubleArray ComputeClassMidpointAges(double first, double width, std::int32_t n, double Loo, double K, double t0);
DoubleArray ComputeClassGrowthTimes(double first, double width, std::int32_t n, double Loo, double K);

// Selection
double ComputeLogisticOgive(double L, double a, double b);
// Product of an ascending and (with a negative spread) a descending logistic
// limb; each limb passes 0.5 at its L50 and 0.25/0.75 at L50 -/+ spread/2.
DoubleArray ComputeTwoLimbSelection(const DoubleArray& lengths, double L50First, double spreadFirst,
                                    double L50Second, double spreadSecond);

// Cohort analysis of one length class
double ComputePopeCohortStep(double Nnext, double catchInClass, double M, double dt);
// Element 0: number at the start of the class; element 1: F per year.
// Pope's start refined by the fixed-point iteration on the exploitation rate
// (Jones 1984) and finished by SolveCatchEquation, so that F solves the catch
// equation to its last digits even where the iteration creeps (it stops on a
// change of 1e-5, which leaves F up to 1e-4 of itself from the root).
SingleArray SolveClassF(double Nnext, double catchInClass, double M, double dt);

// The fishing mortality f over one interval (f = F·dt, per interval) under
// which a cohort that leaves the interval with Nnext survivors lost the catch
// C > 0, with natural mortality m = M·dt over the interval: the root of the
// catch equation C = (f / Z)·Nnext·(e^Z - 1), Z = m + f (Baranov 1918), by
// Newton's method from fStart (Pope's start, or one closer). Newton works on
// the equation multiplied by e^-Z, r(f) = (f / Z)·Nnext·(1 - e^-Z) - C·e^-Z,
// and stops only when a step moves f by no more than 1e-9 of itself; the f
// kept is the one whose residual was evaluated last. A clause on the residual
// (the catch reproduced to 1e-6 of itself) would stop at Pope's start where
// M·dt is small, f up to 1e-6 of itself from the root.
struct CatchEquationRoot {
    enum class Status { Settled, NotSettled, NotFinite };
    Status status = Status::NotSettled; // NotSettled: still moving after maxPasses
    double f = 0;
    int passes = 0;
};
CatchEquationRoot SolveCatchEquation(double Nnext, double C, double m, double fStart, int maxPasses = 100);
float ComputeNumberDying(float catchInClass, float M, float F);
float ComputeMeanNumberInClass(float N1, float N2, float Z, float dt);

// Weight and growth constant
float IntegrateClassWeight(float L, float width, float a, float b);
// K per year from growth rates per day and mean lengths for the fixed
// asymptotic length currentLoo (the shared CurrentLoo); the result is also
// stored in currentK (the shared CurrentK). -9999 when the mean length is not
// below currentLoo or an array is empty.
float ComputeKForFixedLoo(float currentLoo, const SingleArray& growthRatesPerDay, const SingleArray& meanLengths,
                          float& currentK);
