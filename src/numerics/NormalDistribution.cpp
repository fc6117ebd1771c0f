/*
 * Evaluates the normal density and distribution function, their truncated variants and the plotted
 * curves of mixture components. The 64-bit functions work straight through in double, while the
 * 32-bit ones compute in double but round intermediate stages to float, so the two families can
 * differ in the last digits and are not interchangeable. The array functions loop over the scalar
 * ones, and the curve functions at the end pick a density by curve type and scale it. Nothing is
 * kept between calls.
 */
#include "numerics/NormalDistribution.h"

#include "numerics/ArrayHelpers.h"

#include <cmath>

namespace {

// Constants as the method writes them.
constexpr double kTwoPi = 6.28318530717958;
constexpr double kInvSqrt2 = 0.707106781;
constexpr double kTwoOverSqrtPi = 1.12837917;

// Abramowitz and Stegun 7.1.26, coefficients multiplied by sqrt(pi)/2 so that
// the factor 2/sqrt(pi) is applied once, to the exponential.
constexpr double kP = 0.3275911;
constexpr double kA1 = 0.225836846;
constexpr double kA2 = -0.252128668;
constexpr double kA3 = 1.25969513;
constexpr double kA4 = -1.28782245;
constexpr double kA5 = 0.94064607;

float ToSingle(double v)
{
    return static_cast<float>(v);
}

// Degenerate distribution (s <= 0): all mass at the mean.
double StepCdf(double x, double m)
{
    return x >= m ? 1.0 : 0.0;
}

} // namespace

// The test is written as !(s > 0) so that a NaN standard deviation also returns 0 instead of
// spreading through the sums of a caller.
double ComputeNormalPdf(double x, double m, double s)
{
    if (!(s > 0.0))
        return 0.0;
    const double factor = 1.0 / (s * std::sqrt(kTwoPi));
    const double d = x - m;
    // The divisor s² + s² is 2s². One standard deviation from the mean the exponent is -0.5, so
    // with s = 1 the result is 0.3989 × 0.6065 = 0.2420.
    const double e = std::exp(-(d * d) / (s * s + s * s));
    return factor * e;
}

float ComputeNormalPdfSingle(float x, float m, float s)
{
    if (!(s > 0.0f))
        return 0.0f;
    // The factor is rounded to a float before it meets the exponential. Rounding the 64-bit
    // density once at the end could give a different last digit.
    const float factor = ToSingle(1.0 / (static_cast<double>(s) * std::sqrt(kTwoPi)));
    const double d = static_cast<double>(x) - static_cast<double>(m);
    const double sd = s;
    const double e = std::exp(-(d * d) / (sd * sd + sd * sd));
    return ToSingle(static_cast<double>(factor) * e);
}

// Works on |z| and mirrors the result, because the polynomial holds for non-negative arguments. At
// z = 1, x is 0.7071, h comes to about 0.3413 and the result to about 0.8413; z = -1 flips h and
// gives 0.1587.
double ComputeStandardNormalCdf(double z)
{
    const double x = z * kInvSqrt2;
    const double t = 1.0 / (1.0 + kP * std::fabs(x));
    const double e = std::exp(-(z * z) / 2.0) * kTwoOverSqrtPi;
    const double p = t * (kA1 + t * (kA2 + t * (kA3 + t * (kA4 + t * kA5))));
    // p e approximates the complementary error function of |z|/√2, so h is half the error
    // function: the probability between the mean and |z|.
    double h = (1.0 - p * e) * 0.5;
    if (z < 0.0)
        h = -h;
    return h + 0.5;
}

CdfWithSlopes ComputeStandardNormalCdfSlopes(double z)
{
    // With u = |z|, t = 1 / (1 + c u) (c = kP kInvSqrt2), E = exp(-u^2/2) 2/sqrt(pi)
    // and the polynomial P(t) above, G(u) = P(t) E; Phi is 1 - G(u)/2 for z >= 0
    // and G(u)/2 below 0. Hence Phi' = -G'(u)/2 and Phi'' = -sign(z) G''(u)/2,
    // where G' = E (-c t^2 P' - u P) and
    //       G'' = E ((u^2 - 1) P + 2 c u t^2 P' + 2 c^2 t^3 P' + c^2 t^4 P'').
    const double c = kP * kInvSqrt2;
    const double u = std::fabs(z);
    const double t = 1.0 / (1.0 + c * u);
    const double e = std::exp(-(u * u) / 2.0) * kTwoOverSqrtPi;
    const double poly = t * (kA1 + t * (kA2 + t * (kA3 + t * (kA4 + t * kA5))));
    // P has no constant term (P = a1 t + a2 t² + ... + a5 t⁵), so P' has the factors 1 to 5 and
    // P'' below has 2, 6, 12 and 20. A change to the polynomial must be carried into both.
    const double dPoly = kA1 + t * (2.0 * kA2 + t * (3.0 * kA3 + t * (4.0 * kA4 + t * 5.0 * kA5)));
    const double d2Poly = 2.0 * kA2 + t * (6.0 * kA3 + t * (12.0 * kA4 + t * 20.0 * kA5));
    const double t2 = t * t;
    const double g1 = e * (-c * t2 * dPoly - u * poly);
    const double g2 =
        e * ((u * u - 1.0) * poly + 2.0 * c * u * t2 * dPoly + 2.0 * c * c * t2 * t * dPoly + c * c * t2 * t2 * d2Poly);
    CdfWithSlopes r;
    // Taken from the plain function instead of 1 - G/2, so that the value matches a separate call
    // to it bit for bit.
    r.value = ComputeStandardNormalCdf(z);
    r.slope = -0.5 * g1;
    // The slope is the same on both sides of 0, but the curvature changes sign there: positive
    // below, negative above. Exactly 0 is treated as the upper side.
    r.curvature = z < 0.0 ? 0.5 * g2 : -0.5 * g2;
    return r;
}

// The constants are rounded to float and then widened again, so products and sums run in double on
// float values. Merging stages or dropping a ToSingle changes the rounding and with it the result.
float ComputeStandardNormalCdfSingle(float z)
{
    // Every constant held as a float, every stage stored as a float.
    const double invSqrt2 = static_cast<float>(kInvSqrt2);
    const double p = static_cast<float>(kP);
    const double twoOverSqrtPi = static_cast<float>(kTwoOverSqrtPi);
    const double a1 = static_cast<float>(kA1);
    const double a2 = static_cast<float>(kA2);
    const double a3 = static_cast<float>(kA3);
    const double a4 = static_cast<float>(kA4);
    const double a5 = static_cast<float>(kA5);

    const double zd = z;
    const float x = ToSingle(zd * invSqrt2);
    const double t = ToSingle(1.0 / (1.0 + p * std::fabs(static_cast<double>(x))));
    const double e = ToSingle(std::exp(-(zd * zd) / 2.0) * twoOverSqrtPi);
    // Horner's scheme from the highest coefficient down, rounded after each multiply and add,
    // unlike the single expression of the 64-bit form.
    double poly = ToSingle(a4 + t * a5);
    poly = ToSingle(a3 + t * poly);
    poly = ToSingle(a2 + t * poly);
    poly = ToSingle(a1 + t * poly);
    poly = ToSingle(t * poly);
    float h = ToSingle((1.0 - poly * e) * 0.5);
    if (z < 0.0f)
        h = -h;
    return ToSingle(static_cast<double>(h) + 0.5);
}

double ComputeNormalCdf(double x, double m, double s)
{
    // Also catches a NaN standard deviation, and keeps the division below from meeting a zero
    // divisor.
    if (!(s > 0.0))
        return StepCdf(x, m);
    return ComputeStandardNormalCdf((x - m) / s);
}

float ComputeNormalCdfSingle(float x, float m, float s)
{
    if (!(s > 0.0f))
        return static_cast<float>(StepCdf(x, m));
    const float z = ToSingle((static_cast<double>(x) - static_cast<double>(m)) / static_cast<double>(s));
    return ComputeStandardNormalCdfSingle(z);
}

// Far in a tail both values can round to the same float: between 6 and 8 standard deviations above
// the mean both are 1, and the difference is 0. Limits given in reverse order give a result of 0
// or less.
float ComputeNormalProbBetween(float x1, float x2, float m, float s)
{
    const double upper = ComputeNormalCdfSingle(x2, m, s);
    const double lower = ComputeNormalCdfSingle(x1, m, s);
    return ToSingle(upper - lower);
}

float ComputeTruncatedNormalPdf(float x, float m, float s, float lower, float upper)
{
    const float mass = ComputeNormalProbBetween(lower, upper, m, s);
    // A mass of 0, a negative one from reversed limits and NaN all end here, before the division.
    if (!(mass > 0.0f))
        return 0.0f;
    return ToSingle(static_cast<double>(ComputeNormalPdfSingle(x, m, s)) / static_cast<double>(mass));
}

Array1<double> ComputeNormalPdfs(const Array1<double>& x, double m, double s)
{
    Array1<double> y(x.lo(), x.hi());
    for (int i = x.lo(); i <= x.hi(); ++i)
        y(i) = ComputeNormalPdf(x(i), m, s);
    return y;
}

Array1<float> ComputeNormalPdfsSingle(const Array1<float>& x, float m, float s)
{
    Array1<float> y(x.lo(), x.hi());
    for (int i = x.lo(); i <= x.hi(); ++i)
        y(i) = ComputeNormalPdfSingle(x(i), m, s);
    return y;
}

Array1<double> ComputeTruncatedNormalPdfs(const Array1<double>& x, double m, double s, double lower, double upper)
{
    // The denominator once per call.
    const double mass = ComputeNormalCdf(upper, m, s) - ComputeNormalCdf(lower, m, s);
    // Filled with zeros first, so that the early return already holds the densities for an
    // interval without probability.
    Array1<double> y(x.lo(), x.hi(), 0.0);
    if (!(mass > 0.0))
        return y;
    for (int i = x.lo(); i <= x.hi(); ++i)
        y(i) = ComputeNormalPdf(x(i), m, s) / mass;
    return y;
}

Array1<float> ComputeTruncatedNormalPdfsSingle(const Array1<float>& x, float m, float s, float lower, float upper)
{
    // The mass does not depend on x, so it is computed once; the elements then equal those of
    // ComputeTruncatedNormalPdf.
    const float mass = ComputeNormalProbBetween(lower, upper, m, s);
    Array1<float> y(x.lo(), x.hi(), 0.0f);
    if (!(mass > 0.0f))
        return y;
    for (int i = x.lo(); i <= x.hi(); ++i)
        y(i) = ToSingle(static_cast<double>(ComputeNormalPdfSingle(x(i), m, s)) / static_cast<double>(mass));
    return y;
}

Array1<float> ComputeMixtureCurves(const Array1<float>& x, const std::vector<double>& parameters, int curveType)
{
    if (curveType == kNormalCurve) {
        if (parameters.size() < 3)
            return Array1<float>(x.lo(), x.hi(), 0.0f);
        // Mean and standard deviation are narrowed to float for the density, while the scale is
        // handed on as a double.
        const Array1<float> y = ComputeNormalPdfsSingle(x, ToSingle(parameters[0]), ToSingle(parameters[1]));
        // An ordinate of 0 stays 0 whatever the scale.
        return ScaleSingleArray(y, parameters[2], 0.0f);
    }
    if (curveType == kTruncatedNormalCurve) {
        if (parameters.size() < 5)
            return Array1<float>(x.lo(), x.hi(), 0.0f);
        const Array1<float> y = ComputeTruncatedNormalPdfsSingle(x, ToSingle(parameters[0]), ToSingle(parameters[1]),
                                                                 ToSingle(parameters[2]), ToSingle(parameters[3]));
        return ScaleSingleArray(y, parameters[4], 0.0f);
    }
    return x;
}

float ComputeComponentDensity(const std::vector<double>& parameters, int curveType)
{
    if (curveType == kNormalCurve && parameters.size() >= 3) {
        const float m = ToSingle(parameters[0]);
        // Evaluating at x = m leaves the exponential at 1, so the peak is 1 / (s √2π). With s = 2
        // and a scale of 100 the height is 0.1995 × 100, about 19.95.
        const float peak = ComputeNormalPdfSingle(m, m, ToSingle(parameters[1]));
        return ToSingle(static_cast<double>(peak) * parameters[2]);
    }
    if (curveType == kTruncatedNormalCurve && parameters.size() >= 5) {
        const float m = ToSingle(parameters[0]);
        const float peak =
            ComputeTruncatedNormalPdf(m, m, ToSingle(parameters[1]), ToSingle(parameters[2]), ToSingle(parameters[3]));
        return ToSingle(static_cast<double>(peak) * parameters[4]);
    }
    return 0.0f;
}
