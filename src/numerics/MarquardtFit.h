#pragma once
// Bounded nonlinear least squares of von Bertalanffy growth models by
// Marquardt's (1963) damped Gauss-Newton method: forward-difference
// derivatives, scaled normal equations, a damping factor that grows while a
// step fails and, after a success, shrinks as far as the linearised model
// proved right (Moré 1978), and the angle between step and gradient as a
// second stopping signal. A parameter held by equal constraints, or one on a
// constraint whose gradient points across it, takes no part in the solve:
// the others are solved with it in place, and the convergence test asks
// only of them that their gradient be small. A step that runs into a
// constraint stops on it; where that leaves nothing to move, the damping
// grows. A small step counts as convergence only where the sum of squares
// has stopped falling and the undamped step within the constraints is
// negligible too, or promises less than the 32-bit estimates can resolve: a
// step that heavy damping has shortened is not the optimum. Afterwards:
// constraint marks, asymptotic standard errors from (J'J)^-1 over the
// parameters not held, fitted values, R² and adjusted R².
//
// The seasonal models read WP only as a phase of the year: where its
// constraints take in the whole year (0 and 1), WP wraps into [0, 1) instead
// of stopping on either. At C = 0 on its minimum, where the curve does not
// depend on WP, WP turns to the phase at which the data pull C upwards most.
//
// Parameters by position: 1 Loo, 2 K, 3 C, 4 WP, 5 t0. A parameter is held
// fixed by equal minimum and maximum constraints.
//
// Models (2π taken as 2 × 3.1416):
//   1  length at age x:      Loo (1 - e^(-K (x - t0)))
//   2  seasonal length at x: Loo (1 - e^E), E = -K (x - t0) - D (sin 2π(x - ts) - sin 2π(t0 - ts)),
//                            D = C K / 2π, ts = WP - 0.5 (Somers 1988)
//   3  seasonal growth increment from t1 to t2 of a fish of length L1 at t1
//      (Appeldoorn 1987): (Loo - L1) (1 - e^E), E = -K (t2 - t1) - D (sin 2π(t2 - ts) - sin 2π(t1 - ts))
#include "numerics/ArrayHelpers.h"

#include <functional>
#include <string>

inline constexpr const char* kMarquardtErrorText = "Computational error, adjust limit.";
inline constexpr const char* kMarquardtErrorTitle = "Computational Error";

inline constexpr const char* kNoteConvergenceMet = "NOTE: Convergence criterion met.";
inline constexpr const char* kNoteLambdaLarge = "NOTE: Convergence criterion met, but lambda is large.";
inline constexpr const char* kNoteNoImprovement = "NOTE: No further improvement impossible.  Convergence assumed.";
inline constexpr const char* kNoteAssumptionsNotMet = "NOTE: Assumptions not met";
inline constexpr const char* kNoteDampingLimit =
    "NOTE: The fit stopped at its damping limit without meeting its convergence criterion.";

// True for the notes that say the fit reached the least-squares optimum
// (kNoteConvergenceMet, kNoteLambdaLarge, kNoteNoImprovement).
bool NoteSaysConverged(const std::string& note);

inline constexpr int kMarquardtMaxIterations = 1000;

// The iteration cap in force: kMarquardtMaxIterations unless a test has set a
// lower one (SetMarquardtIterationCap), so that small data can reach the cap.
// A cap of 0 or less restores kMarquardtMaxIterations.
int MarquardtIterationCap();
void SetMarquardtIterationCap(int cap);

// The damping factor at or above which a further failed trial ends the fit:
// kMarquardtDampingLimit unless a test has set a lower one
// (SetMarquardtDampingLimit), so that a fit can reach it; 0 or less restores
// kMarquardtDampingLimit.
inline constexpr double kMarquardtDampingLimit = 1e10;
double MarquardtDampingLimit();
void SetMarquardtDampingLimit(double limit);

// Receives the iteration count (1 to 1000) after each iteration.
using MarquardtProgress = std::function<void(int iteration)>;

// Columns of the data matrix (rows 1 to n are the observations; row 0 and
// column 0 are not read).
enum MarquardtDataColumn {
    kColumnX = 1,           // age (models 1, 2) or time at tagging t1 (model 3)
    kColumnY = 2,           // observed length, or the growth increment (model 3)
    kColumnTimeRecapture = 3, // model 3: time at recapture t2
    kColumnLengthTagging = 4, // model 3: length at tagging L1 of this observation
};

// Fits model 1, 2 or 3 with p parameters (5 for models 1 and 2, 4 for model
// 3; more than five stop with kNoteAssumptionsNotMet) to n observations.
//   note               set to one of the kNote texts; left as passed when the
//                      iteration cap (1000 iterations) ends the fit;
//                      kNoteDampingLimit when no damping found a better point
//                      while the free parameters still had somewhere to go
//   marks(1..p)        "*" for an estimate on its minimum, "**" on its maximum;
//                      other entries left as passed
//   estimates(1..p)    start values in, estimates out
//   standardErrors     (1..p) out
//   fittedValues       (1..n) out: the model at the estimates
//   minima, maxima     (1..p) inclusive constraints
//   fitStatistic       1 - SSE / Syy; adjustedFitStatistic its adjusted form
//                      (NaN, not available, when n = p + 1)
// Arrays that do not cover the indices above (marks, standard errors, fitted
// values) are resized to them.
// Returns false when the arguments do not describe a fit (unknown model, too
// few parameters for the model, n <= p, data or constraint arrays too
// small) or when a computational failure (overflow, a zero divisor, a negative
// variance) ended it; the caller then shows kMarquardtErrorText with the title
// kMarquardtErrorTitle, a warning icon and an OK button. The arguments keep
// what was written before the failure: the estimates and fitted values always
// describe the last accepted parameter vector.
[[nodiscard]] bool FitMarquardt(int model, std::string& note, int p, int n, const SingleMatrix& data,
                                StringArray& marks, SingleArray& estimates, SingleArray& standardErrors,
                                SingleArray& fittedValues, const SingleArray& minima, const SingleArray& maxima,
                                const MarquardtProgress& progress, double& fitStatistic,
                                double& adjustedFitStatistic);
