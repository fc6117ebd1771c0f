#pragma once
// Length-at-age of the von Bertalanffy growth function (von Bertalanffy 1938)
// and of its seasonal form (Pauly and Gaschütz 1979; Somers 1988). Times in
// years, lengths in the unit of Loo. No argument checks: callers keep K > 0.

// Loo * (1 - exp(-K (t - t0))).
double ComputeVBGFLength(double t, double loo, double k, double t0);

// Seasonal form with amplitude C (0..1) and winter point WP (fraction of the
// year at which growth is slowest); ts = WP - 0.5:
// Loo * (1 - exp(-K (t - t0) - (C K / 2 pi) sin(2 pi (t - ts)) + (C K / 2 pi) sin(2 pi (t0 - ts)))).
double ComputeSeasonalVBGFLength(double t, double loo, double k, double t0, double c, double wp);

// 2 pi as written in the growth routines; results depend on its exact digits.
inline constexpr double kGrowthTwoPi = 6.28318530717958;
