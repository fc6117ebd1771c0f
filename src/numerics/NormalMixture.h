#pragma once
// NORMSEP: separation of one length-frequency sample into normal components
// by maximum likelihood (Hasselblad 1966; Tomlinson 1971), as used in modal
// progression analysis. Given start estimates of the component means, and
// optionally of their standard deviations and proportions, the means,
// standard deviations and proportions are found that minimise the negative
// log-likelihood of the class frequencies, within bounds derived from the
// start estimates and with a least separation of neighbouring means. This
// file holds the model: its start values, bounds, constraints and
// likelihood; the fit itself is FitNormalMixture (NormalMixtureFit.h).
// Double precision throughout.
//
// Parameter vector (indexed from its lower bound, normally 0), length 3k - 1
// for k components: component j (from 1) has its mean at offset 3(j - 1), its
// standard deviation at 3(j - 1) + 1 and, for j < k, its proportion at
// 3(j - 1) + 2. The last proportion is 1 minus the sum of the others.
#include "numerics/BoundedArray.h"

#include <vector>

// Model numbers.
inline constexpr int kNormalMixtureModel = 1;    // normal components
inline constexpr int kTruncatedMixtureModel = 2; // components truncated to the observed range [L0, U]

// Constants of the fit.
struct MixtureFitControls {
    double minCv = 0.01;         // least s.d. / start mean; least mean c.v. when filling s.d.s
    double maxCv = 0.6;          // largest s.d. / start mean
    double minProportion = 1e-4; // least proportion; the first k - 1 sum to less than 1 - this
    double maxProportion = 0.99; // largest proportion
    double minSeparation = 0.01; // least (m_j - m_j-1) / (m_j-1 + m_j)
    double meanMargin = 0.005;   // a mean stays this fraction inside its neighbours' start means
    double maxMeanFactor = 1.5;  // the last mean stays below this multiple of U
    double step = 0.4;           // initial simplex step, relative to the start value
    int evaluationCap = 100000;  // per simplex run
};
const MixtureFitControls& InitMixtureFitControls();

// The sample the objective sees: class frequencies (one per class, consecutive
// classes of width w), the lower limit L0 of the first class and w. Class i
// (counted from 0) has its midpoint at L0 + w/2 + i w; the observed range ends
// at U = L0 + nc w.
struct MixtureSample {
    Array1<double> frequencies;
    double lowerLimit = 0.0;
    double classWidth = 0.0;
};

struct MixtureComponentParams {
    double mean = 0.0;
    double sd = 0.0;
    double proportion = 0.0;
};

// True when the start means are usable: every mean > 0 and each further mean
// above the previous one by a relative separation of at least 0.01.
bool ValidateMixtureParams(const Array1<double>& means);

// Fills the missing (0) standard deviations and proportions and writes them
// back: s.d.s from the default coefficient of variation (none given) or from
// the mean c.v. of the given ones (at least 0.01), every s.d. at least w;
// missing proportions share what the given ones leave. sds is resized to k
// elements and proportions to k - 1 (1 for a single component, which gets 1).
// Returns ValidateMixtureParams(means); the filling is done in any case.
bool ValidateMixtureStart(const Array1<double>& means, Array1<double>& sds, Array1<double>& proportions,
                          double lowerLimit, double classWidth, double defaultCv);

// Bounds fixed for the whole fit; each matrix has one row per component
// (proportions: per component but the last) from 0 and the columns 0 lower,
// 1 upper.
struct MixtureStartBounds {
    Array2<double> means;
    Array2<double> sds;
    Array2<double> proportions; // empty for one component
};
MixtureStartBounds BuildMixtureStart(const Array1<double>& means, const Array1<double>& sds,
                                     const Array1<double>& proportions, double lowerLimit, double classWidth,
                                     const Array1<double>& frequencies);

// The start parameter vector (from 0) and its bounds matrix (rows from 0,
// columns 0 lower and 1 upper).
struct MixtureStartVector {
    Array1<double> parameters;
    Array2<double> bounds;
};
MixtureStartVector ExpandBoundsForModel(const Array1<double>& means, const Array1<double>& sds,
                                        const Array1<double>& proportions, const MixtureStartBounds& bounds);

// False for model numbers outside 1 to 9, else CheckMixtureConstraints.
bool CheckModelConstraints(const Array1<double>& parameters, const MixtureSample& sample, int model);
// One component: always true. Otherwise the first k - 1 proportions sum to
// less than 1 - 1e-4 and neighbouring means are separated by at least 0.01.
bool CheckMixtureConstraints(const Array1<double>& parameters, int model);

// -sum f_i ln P_i over the classes with f_i > 0 and mixture density P_i > 0.
double ComputeMixtureNegLogLikelihood(const Array1<double>& parameters, const MixtureSample& sample, int model);
// The same value, with its gradient (n values) and Hessian (n x n, row by
// row) with respect to the n parameters, for models 1 and 2 (other models:
// 0 and zeros). The value equals ComputeMixtureNegLogLikelihood's to the last
// bit; the derivatives are those of the same densities (for model 2, of the
// approximate distribution function that truncates them).
double ComputeMixtureNegLogLikelihoodDerivatives(const Array1<double>& parameters, const MixtureSample& sample,
                                                 int model, std::vector<double>& gradient,
                                                 std::vector<double>& hessian);
// One step of the EM algorithm (Dempster, Laird and Rubin 1977) for model 1,
// the iteration of Hasselblad (1966): the class frequencies taken as weighted
// observations at the class midpoints, each shared among the components in
// proportion to their densities there. Returns the value at parameters (as
// ComputeMixtureNegLogLikelihood) and writes into proposal (resized like
// parameters) the means, s.d.s and proportions of those shares, which lower
// the value unless parameters is a stationary point. A component with no
// share keeps its values; proposal may lie outside the fit's bounds.
double ComputeMixtureEmStep(const Array1<double>& parameters, const MixtureSample& sample, Array1<double>& proposal);
// The mixture density at each class midpoint (array from 0).
Array1<double> ComputeMixtureClassProbabilities(const Array1<double>& parameters, const MixtureSample& sample,
                                                int model);
// p_j times the (model 2: truncated) density of component j at each class
// midpoint; rows classes from 0, columns components from 0. Zero for models
// other than 1 and 2.
Array2<double> ComputeComponentClassProbabilities(const Array1<double>& parameters, const MixtureSample& sample,
                                                  int model);
// Mean, s.d. and proportion of component j (from 1); the last component's
// proportion is 1 minus the others', at least 0 (1 for a single component).
MixtureComponentParams SplitMixtureParams(const Array1<double>& parameters, int j, int model);
// (length + 1) / 3 for model numbers 1 to 10, else 0.
int CountMixtureComponents(const Array1<double>& parameters, int model);
// One row per component (from 0): mean, s.d., proportion, proportion x total.
Array2<double> UnpackMixtureParams(const Array1<double>& parameters, double totalFrequency);
