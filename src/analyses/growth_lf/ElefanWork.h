#pragma once
// How much work ELEFAN I scores are, so that a computation spreads over as
// many worker threads as pay for their start and no more: a few hundred
// scores finish sooner on two or three threads than on eight that must
// first be woken and scheduled.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRunControl.h"

#include <vector>

// The curve evaluations of one score of a curve of a given Loo, about: per
// sample, the years the curve takes to cross the sample's range of lengths
// (up to 95 % of Loo where the file reaches beyond Loo) at growth constant K,
// but at most one evaluation per class crossed, since the score steps over
// the years a slow curve stays in one class; and a few to enter and leave
// the range.
class ElefanWorkEstimate {
public:
    ElefanWorkEstimate(const ElefanData& data, float loo);
    double evaluations(float k) const;

private:
    // Per sample with a range below Loo: ln(1 - lo/Loo) - ln(1 - hi/Loo), the
    // exponent the curve crosses, and the classes of the range.
    std::vector<double> exponents_, classes_;
    double fixed_ = 0; // the evaluations of every score whatever K
};

// Worker threads for `pieces` pieces of work that together make about
// `evaluations` curve evaluations: at most control.threads (every core when
// 0) and one per piece, and no more than give each worker a share worth far
// more than waking it.
int ElefanWorkerCountForWork(const ElefanRunControl& control, int pieces, double evaluations);

// Curve evaluations that pay for one more worker: about a quarter of a
// millisecond of scoring on one core (some 12 to 20 ns an evaluation),
// several times what waking a waiting worker costs even on a busy machine.
// The 21 x 21 response surface of 25 samples (about 80,000) gets four.
inline constexpr double kEvaluationsPerWorker = 20000.0;
