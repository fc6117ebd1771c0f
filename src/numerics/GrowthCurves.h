#pragma once
// A seasonal von Bertalanffy growth curve (Pauly and Gaschütz 1979; Somers
// 1988) with its parameters fixed, for tracing one curve at many times: the
// term of t0 is computed once. length(t) equals
// ComputeSeasonalVBGFLength(t, loo, k, t0, c, wp) to the last bit.
#include "numerics/StockFormulas.h"

#include <cmath>

// 2 pi as written in the growth routines; results depend on its exact digits.
inline constexpr double kGrowthTwoPi = 6.28318530717958;

class SeasonalVBGFCurve {
public:
    SeasonalVBGFCurve() = default;
    SeasonalVBGFCurve(double loo, double k, double t0, double c, double wp)
        : loo_(loo), k_(k), t0_(t0), ts_(wp - 0.5), amplitude_(c * k / kGrowthTwoPi),
          originTerm_(amplitude_ * std::sin(kGrowthTwoPi * (t0 - ts_)))
    {
    }

    double length(double t) const { return lengthWithSine(t, seasonSine(t)); }

    // The two halves of length(t), for a caller that keeps the sine of the
    // times it traces: length(t) == lengthWithSine(t, seasonSine(t)).
    double seasonSine(double t) const { return std::sin(kGrowthTwoPi * (t - ts_)); }
    double lengthWithSine(double t, double sine) const { return loo_ * (1.0 - std::exp(exponentWithSine(t, sine))); }
    // The exponent of the curve: length = loo (1 - exp(exponent)).
    double exponentWithSine(double t, double sine) const { return -k_ * (t - t0_) - amplitude_ * sine + originTerm_; }
    // amplitude * sin(2 pi (t0 - ts)), the seasonal term at the curve's origin.
    double originTerm() const { return originTerm_; }
    double amplitude() const { return amplitude_; }

private:
    double loo_ = 0, k_ = 0, t0_ = 0, ts_ = 0, amplitude_ = 0, originTerm_ = 0;
};
