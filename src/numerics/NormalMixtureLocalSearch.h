#pragma once
// The local search that takes a NORMSEP fit to the nearest maximum of its
// likelihood (NormalMixture.h), in the fit's own parameters, bounds and
// constraints:
//
// 1. Up to 20 steps of the EM algorithm (ComputeMixtureEmStep, Hasselblad
//    1966; Dempster, Laird and Rubin 1977), fewer once a step gains less than
//    1e-6 of the value. Each step shares the fish of every class among the
//    components and raises the likelihood of normal components (model 1);
//    from rough start values it leads each component to the fish nearest
//    it, where Newton's method on its own may jump to another maximum
//    (Redner and Walker 1984). The step's target is the proposal moved onto
//    the bounds where it lies beyond them; the step towards it is halved
//    until it meets the other constraints, and taken only while it raises
//    the model's own likelihood (for truncated components, model 2, the
//    proposal is that of untruncated ones).
// 2. Newton's method on the negative log-likelihood with exact derivatives,
//    damped as Levenberg (1944) and Marquardt (1963) proposed, the damping
//    updated as Nielsen (1999) does, to the maximum itself.
//
// The constraints are linear: each parameter's bounds, the least separation
// of neighbouring means ((1 - r) m_j >= (1 + r) m_j-1, r = 0.01) and the sum
// of the free proportions (below 1 - 1e-4). One that a Newton step runs into
// is held (an active set, Gill, Murray and Wright 1981): the next steps lie
// in the directions that keep it, and it is let go when the gradient pulls
// the point back inside. Every point is checked by the fit's own tests (the
// bounds and CheckModelConstraints) before it is evaluated.
//
// The search stops where the undamped Newton step within the held
// constraints is negligible (1e-10 of every parameter's scale), or where
// five such steps in a row have promised gains below what the value resolves
// (1e-13 of it), and no held constraint pulls inward: a local maximum to
// working precision. Newton's method converges quadratically there, so starts
// that differ in their last digits end at the same point to far more digits
// than any result shows.
#include "numerics/NormalMixture.h"

#include <atomic>

struct MixtureLocalResult {
    Array1<double> parameters; // the end point, from 0 (the start when nothing better was found)
    double negLogLikelihood = 0.0;
    bool converged = false; // the end point is a local maximum of the likelihood within the constraints
    bool cancelled = false;
    int emSteps = 0;
    long evaluations = 0; // of the likelihood; an EM step (model 1), or one with its derivatives, counts once
};

// From a start that lies within bounds (one row per parameter from 0, columns
// 0 lower and 1 upper, inclusive) and meets CheckModelConstraints, for models
// 1 and 2. A start that does not, or any other model, comes back unchanged and
// not converged. cancel, when given, is polled at every step.
MixtureLocalResult MinimiseMixtureLocally(const Array1<double>& start, const Array2<double>& bounds,
                                          const MixtureSample& sample, int model,
                                          const std::atomic<bool>* cancel = nullptr);
