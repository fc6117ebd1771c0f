#pragma once
// Normal density, normal distribution function and the density of a normal
// distribution truncated to an interval, for single values and element by
// element over arrays, in a 64-bit and a 32-bit ("Single") form.
//
// The distribution function uses the error-function approximation 7.1.26 of
// Abramowitz and Stegun (1964), absolute error about 7.5e-8 in Phi.
//
// The 32-bit forms reproduce single-precision arithmetic: each expression is
// evaluated in double precision and its result stored as a float.
//
// Degenerate inputs never fail: a standard deviation that is not positive
// gives a density of 0 and the step function as distribution function (the
// limit of a normal distribution whose spread shrinks to nothing); a
// truncation interval holding no probability gives a density of 0.
#include "numerics/BoundedArray.h"

#include <vector>

// Curve types of a plotted component (ComputeMixtureCurves, ComputeComponentDensity).
inline constexpr int kNormalCurve = 21;          // parameters: mean, s.d., scale
inline constexpr int kTruncatedNormalCurve = 22; // parameters: mean, s.d., lower, upper, scale

// phi(x; m, s).
double ComputeNormalPdf(double x, double m, double s);
float ComputeNormalPdfSingle(float x, float m, float s);

// Phi(z), the standard normal distribution function.
double ComputeStandardNormalCdf(double z);
float ComputeStandardNormalCdfSingle(float z);

// Phi(z) as ComputeStandardNormalCdf gives it, with the first and second
// derivatives of that approximation (not of the exact Phi), so that a
// likelihood built from it can be differentiated exactly.
struct CdfWithSlopes {
    double value = 0.0;
    double slope = 0.0;     // dPhi/dz
    double curvature = 0.0; // d2Phi/dz2
};
CdfWithSlopes ComputeStandardNormalCdfSlopes(double z);

// Phi((x - m) / s); the 32-bit form rounds the standardised value to a float first.
double ComputeNormalCdf(double x, double m, double s);
float ComputeNormalCdfSingle(float x, float m, float s);

// Phi((x2 - m) / s) - Phi((x1 - m) / s): the share of the distribution between
// x1 and x2 (32-bit).
float ComputeNormalProbBetween(float x1, float x2, float m, float s);

// phi(x; m, s) / (Phi((upper - m) / s) - Phi((lower - m) / s)) (32-bit); 0 when
// the interval holds no probability.
float ComputeTruncatedNormalPdf(float x, float m, float s, float lower, float upper);

// Element-wise forms; the result has the bounds of the x array.
Array1<double> ComputeNormalPdfs(const Array1<double>& x, double m, double s);
Array1<float> ComputeNormalPdfsSingle(const Array1<float>& x, float m, float s);
Array1<double> ComputeTruncatedNormalPdfs(const Array1<double>& x, double m, double s, double lower, double upper);
Array1<float> ComputeTruncatedNormalPdfsSingle(const Array1<float>& x, float m, float s, float lower, float upper);

// Ordinates of a fitted component over the lengths x, the density times the
// scale (the last parameter). parameters are numbered from 0 as listed at the
// curve types. Any other curve type returns a copy of x. Too few parameters
// give ordinates of 0.
Array1<float> ComputeMixtureCurves(const Array1<float>& x, const std::vector<double>& parameters, int curveType);

// Height of the component curve at its mean, times the scale; 0 for any other
// curve type or too few parameters.
float ComputeComponentDensity(const std::vector<double>& parameters, int curveType);
