#pragma once
#include <cmath>

// 2 pi as written in the growth routines; results depend on its exact digits.
inline constexpr double kGrowthTwoPi = 6.28318530717958;

// Length-at-age of the von Bertalanffy growth function (von Bertalanffy 1938)
// and of its seasonal form (Pauly and Gaschütz 1979; Somers 1988). Times in
// years, lengths in the unit of Loo. No argument checks: callers keep K > 0.

// Loo * (1 - exp(-K (t - t0))).
double ComputeVBGFLength(double t, double loo, double k, double t0);

// Seasonal form with amplitude C (0..1) and winter point WP (fraction of the
// year at which growth is slowest); ts = WP - 0.5:
// Loo * (1 - exp(-K (t - t0) - (C K / 2 pi) sin(2 pi (t - ts)) + (C K / 2 pi) sin(2 pi (t0 - ts)))).
double ComputeSeasonalVBGFLength(double t, double loo, double k, double t0, double c, double wp);


// The seasonal curve with its parameters fixed, for tracing one curve at many
// times: the term of t0 is computed once. length(t) equals
// ComputeSeasonalVBGFLength(t, loo, k, t0, c, wp) to the last bit.
class SeasonalVBGFCurve {
public:
    SeasonalVBGFCurve() = default;
    SeasonalVBGFCurve(double loo, double k, double t0, double c, double wp)
        : loo_(loo), k_(k), t0_(t0), ts_(wp - 0.5), amplitude_(c * k / kGrowthTwoPi),
          originTerm_(amplitude_ * std::sin(kGrowthTwoPi * (t0 - ts_)))
    {
    }

    double length(double t) const
    {
        return loo_ * (1.0 - std::exp(-k_ * (t - t0_) - amplitude_ * std::sin(kGrowthTwoPi * (t - ts_)) + originTerm_));
    }

private:
    double loo_ = 0, k_ = 0, t0_ = 0, ts_ = 0, amplitude_ = 0, originTerm_ = 0;
};
