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
SingleArray SolveClassF(double Nnext, double catchInClass, double M, double dt);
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
