#pragma once
// The NORMSEP fit of a normal mixture (NormalMixture.h) to one
// length-frequency sample. The minimiser is the bounded simplex
// (BoundedSimplex.h) with a local search (NormalMixtureLocalSearch.h: EM
// steps, then Newton's method) that takes the start to the nearest maximum;
// the simplex runs look around it for a higher one, and the fit ends at a
// maximum that they no longer improve on.
#include "numerics/NormalMixture.h"

#include <atomic>
#include <string>
#include <vector>

// Why a fit gave no result.
enum class MixtureFitFailure {
    None,
    UnusableStartMeans, // no mean, a mean <= 0, or neighbouring means too close or not increasing
    EmptySample,        // no class with a positive frequency
    BadClassWidth,      // class width not positive
    UnknownModel,       // model number other than 1 and 2
    InfeasibleStart,    // start values outside their bounds or constraints
    NotConverged,       // a simplex run reached its evaluation cap, or no maximum could be confirmed
    Cancelled,          // the caller asked the fit to stop
};

inline constexpr const char* kMixtureFitFailedMessage =
    "The routine could not find a set of acceptable parameter estimates with the starting "
    " estimates provided. Please check and provide another set of starting estimates.";
inline constexpr const char* kMixtureUnusableMeansMessage =
    "The start estimates of the means are not usable: every mean must be greater than 0 and each mean must "
    "exceed the one before it by at least 1 % of their sum. Please check and provide another set of starting "
    "estimates.";
inline constexpr const char* kMixtureEmptySampleMessage =
    "The sample holds no length class with a positive frequency. Please select another sample.";
inline constexpr const char* kMixtureBadClassWidthMessage =
    "The class interval of the sample must be greater than 0. Please check the data.";

struct MixtureFitResult {
    bool fitted = false;
    MixtureFitFailure failure = MixtureFitFailure::None;
    // The texts the calling window shows, in this order (empty on success).
    std::vector<std::string> messages;
    // One row per component (from 0), columns 0 mean, 1 s.d., 2 proportion,
    // 3 number; written only on success.
    Array2<double> components;
    double negLogLikelihood = 0.0;
    int restarts = 0;
    long evaluations = 0; // of the likelihood, by the simplex and by the local search
};

// Fits k = means.size() components to the class frequencies. sds and
// proportions are completed (ValidateMixtureStart) and written back even when
// the fit fails. The caller passes 0.15 as default c.v. and 1e-8 as tolerance.
// cancel, when given, is polled at every evaluation of the simplex and every
// step of the local search (from any thread); once it is set the fit stops
// and fails with Cancelled, without messages.
MixtureFitResult FitNormalMixture(const Array1<double>& means, Array1<double>& sds, Array1<double>& proportions,
                                  const Array1<double>& frequencies, double defaultCv, double lowerLimit,
                                  double classWidth, double tolerance, int model,
                                  const std::atomic<bool>* cancel = nullptr);
